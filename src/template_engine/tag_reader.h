#pragma once
#include <string>
#include <string_view>

#include "template_engine/text_routines.h"

namespace zv::te {

/// A candidate tag: the "<" and the word read after it.
struct TagWord {
    Pos Start = 0;              ///< position of the "<"
    bool PrefixMatched = false; ///< false: the word lacks the tag prefix; the "<" is text
    std::string_view Word;      ///< the word without prefix (and trailing "/" when stripped)
    bool TrailingBlank = false; ///< a blank follows the word's delimiter: it matches no tag word

    bool Is(std::string_view tagWord) const { return !TrailingBlank && Word == tagWord; }
};

/// Recognises tags in one text: finds each "<" and reads the word after it as far as the next
/// blank or ">". Each word end is found once per forward scan, so many "<" inside one long word
/// cost no more than the word itself.
class TagReader {
public:
    TagReader(std::string_view text, std::string_view prefix) : text_(text), prefix_(prefix) {}

    /// Position of the next "<" at or after `from`; 0 when there is none.
    Pos FindNext(Pos from) const;
    /// Reads the word after the "<" at `start`; `stripSlash` removes one trailing "/" (the
    /// execution does, the declarations pass does not).
    TagWord Read(Pos start, bool stripSlash);

private:
    Pos NextDelimiter(Pos from);

    std::string_view text_;
    std::string_view prefix_;
    Pos cacheFrom_ = 0; // the first delimiter at or after cacheFrom_ is at cacheDelim_
    Pos cacheDelim_ = -1;
};

} // namespace zv::te
