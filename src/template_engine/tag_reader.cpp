/*
 * Reads the word after a "<" and classifies it. Read passes over blanks and ">" after the "<",
 * takes the word up to the delimiter given by NextDelimiter, removes the prefix set by Reset and,
 * on request, a trailing "/", and maps the rest to a TagKind. Words ending at a delimiter followed
 * by a blank are served as views into blanked_, one copy per cached delimiter; views returned that
 * way refer to blanked_ and so depend on it staying unchanged.
 */
#include "template_engine/tag_reader.h"

#include <cstring>

namespace zv::te {

namespace {

// Only a blank and ">" are passed over after the "<"; a tab or line break there is not.
bool IsWordDelimiter(char c) {
    return c == ' ' || c == '>';
}

// Whether `w`, whose length is that of the literal, equals it (a fixed-length comparison the
// compiler expands inline).
template <std::size_t N> bool Same(std::string_view w, const char (&literal)[N]) {
    return std::memcmp(w.data(), literal, N - 1) == 0;
}

} // namespace

// Switches on the length first, so that each candidate needs one fixed-length memcmp; Same depends
// on that length match. Matching is case-sensitive, so "If" gives Other.
TagKind ClassifyTagWord(std::string_view w) {
    switch (w.size()) {
    case 2:
        return Same(w, "if") ? TagKind::If : TagKind::Other;
    case 3:
        return Same(w, "/if") ? TagKind::IfEnd : TagKind::Other;
    case 4:
        if (Same(w, "else"))
            return TagKind::Else;
        return Same(w, "code") ? TagKind::Code : TagKind::Other;
    case 5:
        if (Same(w, "macro"))
            return TagKind::Macro;
        if (Same(w, "/code"))
            return TagKind::CodeEnd;
        return Same(w, "param") ? TagKind::Param : TagKind::Other;
    case 6:
        if (Same(w, "repeat"))
            return TagKind::Repeat;
        if (Same(w, "params"))
            return TagKind::Params;
        return Same(w, "/param") ? TagKind::ParamEnd : TagKind::Other;
    case 7:
        if (Same(w, "comment"))
            return TagKind::Comment;
        if (Same(w, "/repeat"))
            return TagKind::RepeatEnd;
        if (Same(w, "/params"))
            return TagKind::ParamsEnd;
        return Same(w, "replace") ? TagKind::Replace : TagKind::Other;
    case 8:
        if (Same(w, "/comment"))
            return TagKind::CommentEnd;
        return Same(w, "/replace") ? TagKind::ReplaceEnd : TagKind::Other;
    case 11:
        return Same(w, "translation") ? TagKind::Translation : TagKind::Other;
    case 12:
        return Same(w, "/translation") ? TagKind::TranslationEnd : TagKind::Other;
    default:
        return TagKind::Other;
    }
}

// Called for each new text or prefix, since every cached position and copy refers to the text
// given last.
void TagReader::Reset(std::string_view text, std::string_view prefix) {
    text_ = text;
    prefix_ = prefix;
    cacheFrom_ = 0;
    cacheDelim_ = -1;
    blankedFrom_ = 0;
    blankedDelim_ = -1;
}

// The text from `from` (at or after cacheFrom_) up to the cached delimiter, with one blank
// appended. All words that end at this delimiter are tails of one copy.
std::string_view TagReader::WithBlank(Pos from) {
    // Rebuilt only when the delimiter cache has moved since the last copy; reads that start at
    // different points before the same delimiter take tails of one copy, at offset from -
    // cacheFrom_.
    if (blankedFrom_ != cacheFrom_ || blankedDelim_ != cacheDelim_) {
        blanked_.assign(text_.substr(static_cast<std::size_t>(cacheFrom_ - 1),
                                     static_cast<std::size_t>(cacheDelim_ - cacheFrom_)));
        blanked_ += ' ';
        blankedFrom_ = cacheFrom_;
        blankedDelim_ = cacheDelim_;
    }
    return std::string_view(blanked_).substr(static_cast<std::size_t>(from - cacheFrom_));
}

TagWord TagReader::Read(Pos start, bool stripSlash) {
    TagWord tag;
    tag.Start = start;
    const char* const data = text_.data();
    const auto len = static_cast<Pos>(text_.size());
    // Positions are 1-based, so data[i - 1] is the character at i, and i starts right after the
    // "<" at start.
    Pos i = start + 1;
    while (i <= len && IsWordDelimiter(data[i - 1]))
        ++i; // blanks and ">" right after the "<" are passed over
    // When only blanks and ">" follow the "<", the word stays empty.
    if (i <= len) {
        const Pos end = NextDelimiter(i);
        if (end + 1 <= len && data[end] == ' ')
            tag.Word = WithBlank(i);
        else
            tag.Word = std::string_view(data + (i - 1), static_cast<std::size_t>(end - i));
    }
    // A word lacking the prefix returns unclassified with PrefixMatched not set; an empty prefix
    // matches every word.
    if (!prefix_.empty()) {
        if (!tag.Word.starts_with(prefix_))
            return tag;
        tag.Word.remove_prefix(prefix_.size());
    }
    tag.PrefixMatched = true;
    // With stripSlash, a word read as "else/" becomes "else" and is classified Else.
    if (stripSlash && !tag.Word.empty() && tag.Word.back() == '/')
        tag.Word.remove_suffix(1);
    tag.Kind = ClassifyTagWord(tag.Word);
    return tag;
}

} // namespace zv::te
