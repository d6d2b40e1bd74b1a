#pragma once
#include <cstring>
#include <string>
#include <string_view>

#include "template_engine/byte_scan.h"
#include "template_engine/text_routines.h"

namespace zv::te {

/// The built-in tag words of both passes; Other for any other word.
enum class TagKind : unsigned char {
    Other,
    Comment,
    CommentEnd,
    Macro,
    Repeat,
    RepeatEnd,
    If,
    Else,
    IfEnd,
    Params,
    ParamsEnd,
    Code,
    CodeEnd,
    Param,
    ParamEnd,
    Translation,
    TranslationEnd,
    Replace,
    ReplaceEnd,
};

/// The kind of a word, compared exactly with the built-in tag words.
TagKind ClassifyTagWord(std::string_view word);

/// A candidate tag: the "<" and the word read after it.
struct TagWord {
    Pos Start = 0;              ///< position of the "<"
    bool PrefixMatched = false; ///< false: the word lacks the tag prefix; the "<" is text
    TagKind Kind = TagKind::Other; ///< the built-in word that Word is, if any
    /// The word without prefix (and trailing "/" when stripped). When a blank follows the
    /// word's delimiter, the word ends in one blank, so it matches no built-in tag word.
    std::string_view Word;

    bool Is(std::string_view tagWord) const { return Word == tagWord; }
};

/// Recognises tags in one text: finds each "<" and reads the word after it as far as the next
/// blank or ">". Each word end is found once per forward scan, and the words that end at one
/// delimiter and take a blank share one copy, so many "<" inside one long word cost no more
/// than the word itself.
class TagReader {
public:
    TagReader() = default;
    TagReader(std::string_view text, std::string_view prefix) { Reset(text, prefix); }

    /// Starts on another text (or the same text again), keeping the storage of the copy.
    void Reset(std::string_view text, std::string_view prefix);

    /// Position of the next "<" at or after `from`; 0 when there is none.
    Pos FindNext(Pos from) const {
        if (from < 1)
            from = 1;
        const auto size = static_cast<Pos>(text_.size());
        if (from > size)
            return 0;
        const void* found = std::memchr(text_.data() + (from - 1), '<',
                                        static_cast<std::size_t>(size - from + 1));
        return found ? static_cast<const char*>(found) - text_.data() + 1 : 0;
    }
    /// Reads the word after the "<" at `start`; `stripSlash` removes one trailing "/" (the
    /// execution does, the declarations pass does not). The word stays valid until the next
    /// Read.
    TagWord Read(Pos start, bool stripSlash);

private:
    // Position of the first blank or ">" at or after `from` (one past the end when none).
    Pos NextDelimiter(Pos from) {
        if (from >= cacheFrom_ && from <= cacheDelim_)
            return cacheDelim_;
        const char* const begin = text_.data();
        const char* const end = begin + text_.size();
        const char* p = FindAny<' ', '>'>(begin + (from - 1), end);
        cacheFrom_ = from;
        cacheDelim_ = static_cast<Pos>(p - begin) + 1;
        return cacheDelim_;
    }
    std::string_view WithBlank(Pos from);

    std::string_view text_;
    std::string_view prefix_;
    Pos cacheFrom_ = 0; // the first delimiter at or after cacheFrom_ is at cacheDelim_
    Pos cacheDelim_ = -1;
    std::string blanked_; // text from blankedFrom_ up to cacheDelim_, then one blank
    Pos blankedFrom_ = 0;
    Pos blankedDelim_ = -1;
};

} // namespace zv::te
