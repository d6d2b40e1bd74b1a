#pragma once
// The small text routines that both passes of the engine use. Every index is 1-based, as the
// template language counts characters; 0 or -1 mean "none" where stated. Text is 8-bit and
// may hold any byte, NUL included.
#include <string>
#include <string_view>

namespace zv::te {

using Pos = long long;

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

inline bool IsLineBreakChar(char c) {
    return c == CR || c == LF;
}
inline bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

/// Reads the word of `s` at `index`: skips characters of `delimiters`, then takes characters up
/// to the next delimiter or the end, and leaves `index` one past that delimiter (two past the
/// end when the text ended). `word` is empty when the text ends first.
void GetWord(std::string_view s, Pos& index, std::string_view delimiters, std::string& word);

/// Position of the first occurrence of `sub` lying wholly within s[first..last] (last below 1:
/// the end of s), counted from the start of s; 0 when there is none.
Pos PosEx(std::string_view sub, std::string_view s, Pos first, Pos last = 0);

/// Index right after the first line break (CR, LF, CR LF or LF CR) at or after `index`; -1
/// when the text ends before such a character.
Pos SkipLineBreak(std::string_view s, Pos index);

/// 1-based line and character of `position` in `s`. Throws EngineError "Error while detecting
/// position in line. Index (%d) out of range (%d)." when the position lies beyond the text.
void GetLineCol(std::string_view s, Pos position, Pos& line, Pos& column);

/// The value with every "#" plus one or two hexadecimal digits replaced by that character;
/// invalid escapes stay as written.
std::string DecodeEscapes(std::string_view value);
/// The same into `out` (whose storage is reused); `value` must not lie inside `out`.
void DecodeEscapesTo(std::string_view value, std::string& out);
/// The same in place.
void DecodeEscapesInPlace(std::string& value);

/// The position after the rest of the line at `position` when only blanks and tabs stand there
/// (past the line break, or one past the end of the text); otherwise `position` itself.
Pos SkipLineRest(std::string_view s, Pos position);

} // namespace zv::te
