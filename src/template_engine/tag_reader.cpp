#include "template_engine/tag_reader.h"

namespace zv::te {

namespace {

bool IsWordDelimiter(char c) {
    return c == ' ' || c == '>';
}

} // namespace

TagKind ClassifyTagWord(std::string_view w) {
    switch (w.size()) {
    case 2:
        return w == "if" ? TagKind::If : TagKind::Other;
    case 3:
        return w == "/if" ? TagKind::IfEnd : TagKind::Other;
    case 4:
        if (w == "else")
            return TagKind::Else;
        return w == "code" ? TagKind::Code : TagKind::Other;
    case 5:
        if (w == "macro")
            return TagKind::Macro;
        if (w == "/code")
            return TagKind::CodeEnd;
        return w == "param" ? TagKind::Param : TagKind::Other;
    case 6:
        if (w == "repeat")
            return TagKind::Repeat;
        if (w == "params")
            return TagKind::Params;
        return w == "/param" ? TagKind::ParamEnd : TagKind::Other;
    case 7:
        if (w == "comment")
            return TagKind::Comment;
        if (w == "/repeat")
            return TagKind::RepeatEnd;
        if (w == "/params")
            return TagKind::ParamsEnd;
        return w == "replace" ? TagKind::Replace : TagKind::Other;
    case 8:
        if (w == "/comment")
            return TagKind::CommentEnd;
        return w == "/replace" ? TagKind::ReplaceEnd : TagKind::Other;
    case 11:
        return w == "translation" ? TagKind::Translation : TagKind::Other;
    case 12:
        return w == "/translation" ? TagKind::TranslationEnd : TagKind::Other;
    default:
        return TagKind::Other;
    }
}

void TagReader::Reset(std::string_view text, std::string_view prefix) {
    text_ = text;
    prefix_ = prefix;
    cacheFrom_ = 0;
    cacheDelim_ = -1;
    blankedFrom_ = 0;
    blankedDelim_ = -1;
}

Pos TagReader::FindNext(Pos from) const {
    if (from < 1)
        from = 1;
    if (from > static_cast<Pos>(text_.size()))
        return 0;
    const std::size_t found = text_.find('<', static_cast<std::size_t>(from - 1));
    return found == std::string_view::npos ? 0 : static_cast<Pos>(found) + 1;
}

Pos TagReader::NextDelimiter(Pos from) {
    if (from >= cacheFrom_ && from <= cacheDelim_)
        return cacheDelim_;
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* p = begin + (from - 1);
    while (p != end && !IsWordDelimiter(*p))
        ++p;
    cacheFrom_ = from;
    cacheDelim_ = static_cast<Pos>(p - begin) + 1;
    return cacheDelim_;
}

// The text from `from` (at or after cacheFrom_) up to the cached delimiter, with one blank
// appended. All words that end at this delimiter are tails of one copy.
std::string_view TagReader::WithBlank(Pos from) {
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
    const Pos len = static_cast<Pos>(text_.size());
    Pos i = start + 1;
    while (i <= len && IsWordDelimiter(text_[static_cast<std::size_t>(i - 1)]))
        ++i; // blanks and ">" right after the "<" are passed over
    if (i <= len) {
        const Pos end = NextDelimiter(i);
        if (end + 1 <= len && text_[static_cast<std::size_t>(end)] == ' ')
            tag.Word = WithBlank(i);
        else
            tag.Word =
                text_.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(end - i));
    }
    if (!tag.Word.starts_with(prefix_))
        return tag;
    tag.PrefixMatched = true;
    tag.Word.remove_prefix(prefix_.size());
    if (stripSlash && tag.Word.ends_with('/'))
        tag.Word.remove_suffix(1);
    tag.Kind = ClassifyTagWord(tag.Word);
    return tag;
}

} // namespace zv::te
