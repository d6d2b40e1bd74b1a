#include "template_engine/tag_reader.h"

namespace zv::te {

namespace {

bool IsWordDelimiter(char c) {
    return c == ' ' || c == '>';
}

} // namespace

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
    const std::size_t found = text_.find_first_of(" >", static_cast<std::size_t>(from - 1));
    cacheFrom_ = from;
    cacheDelim_ = found == std::string_view::npos ? static_cast<Pos>(text_.size()) + 1
                                                  : static_cast<Pos>(found) + 1;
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
        ++i;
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
    return tag;
}

} // namespace zv::te
