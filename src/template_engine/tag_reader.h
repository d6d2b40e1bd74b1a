#pragma once
#include <string>
#include <string_view>

#include "template_engine/text_routines.h"

namespace zv::te {

/// A candidate tag: the "<" and the word read after it.
struct TagWord {
    Pos Start = 0;              ///< position of the "<"
    bool PrefixMatched = false; ///< false: the word lacks the tag prefix; the "<" is text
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
    TagReader(std::string_view text, std::string_view prefix) : text_(text), prefix_(prefix) {}

    /// Position of the next "<" at or after `from`; 0 when there is none.
    Pos FindNext(Pos from) const;
    /// Reads the word after the "<" at `start`; `stripSlash` removes one trailing "/" (the
    /// execution does, the declarations pass does not). The word stays valid until the next
    /// Read.
    TagWord Read(Pos start, bool stripSlash);

private:
    Pos NextDelimiter(Pos from);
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
