#include "template_engine/text_routines.h"

#include "template_engine/engine_error.h"
#include "template_engine/messages.h"

namespace zv::te {

namespace {

Pos Length(std::string_view s) {
    return static_cast<Pos>(s.size());
}
char At(std::string_view s, Pos index) {
    return s[static_cast<std::size_t>(index - 1)];
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Appends the character an escape stands for, or the escape itself when its digits are no
// hexadecimal number. `taken` is the "#" and the up to two characters after it.
void AppendEscape(std::string_view taken, std::string& out) {
    std::string_view digits = taken.substr(1);
    int code = digits.empty() ? -1 : 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) {
            code = -1;
            break;
        }
        code = code * 16 + d;
    }
    if (code < 0)
        out += taken;
    else
        out += static_cast<char>(code);
}

} // namespace

void GetWord(std::string_view s, Pos& index, std::string_view delimiters, std::string& word) {
    word.clear();
    const Pos len = Length(s);
    if (index > len)
        return;
    if (index < 1)
        index = 1;
    while (index <= len && delimiters.find(At(s, index)) != std::string_view::npos)
        ++index;
    if (index > len)
        return;
    const Pos start = index;
    while (index <= len && delimiters.find(At(s, index)) == std::string_view::npos)
        ++index;
    word.assign(
        s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(index - start)));
    ++index;
}

Pos PosEx(std::string_view sub, std::string_view s, Pos first, Pos last) {
    const Pos len = Length(s);
    if (last < 1 || last > len)
        last = len;
    if (first < 1)
        first = 1;
    if (first > last)
        return 0;
    const std::size_t found = s.find(sub, static_cast<std::size_t>(first - 1));
    if (found == std::string_view::npos)
        return 0;
    const Pos at = static_cast<Pos>(found) + 1;
    return at + Length(sub) - 1 <= last ? at : 0;
}

Pos SkipLineBreak(std::string_view s, Pos index) {
    const Pos len = Length(s);
    if (index < 1)
        index = 1;
    while (index <= len && !IsLineBreakChar(At(s, index)))
        ++index;
    if (index > len)
        return -1;
    const char first = At(s, index++);
    if (index <= len && IsLineBreakChar(At(s, index)) && At(s, index) != first)
        ++index;
    return index > len ? -1 : index;
}

void GetLineCol(std::string_view s, Pos position, Pos& line, Pos& column) {
    const Pos len = Length(s);
    if (position > len)
        throw EngineError(msg::PositionOutOfRange(position, len));
    line = 1;
    column = 1;
    Pos i = 1;
    while (i < position && i <= len) {
        if (IsLineBreakChar(At(s, i))) {
            ++line;
            column = 1;
            i = SkipLineBreak(s, i);
            if (i < 0)
                break;
        } else {
            ++column;
            ++i;
        }
    }
}

std::string DecodeEscapes(std::string_view value) {
    if (value.size() < 3)
        return std::string(value);
    std::string out;
    out.reserve(value.size());
    std::size_t i = 0;
    while (true) {
        const std::size_t hash = value.find('#', i);
        if (hash == std::string_view::npos) {
            out += value.substr(i);
            return out;
        }
        out += value.substr(i, hash - i);
        AppendEscape(value.substr(hash, 3), out);
        i = hash + 3;
        if (i >= value.size())
            return out;
        if (value.size() - i < 3) {
            out += value.substr(i);
            return out;
        }
    }
}

Pos SkipLineRest(std::string_view s, Pos position) {
    const Pos len = Length(s);
    Pos i = position < 1 ? 1 : position;
    while (i <= len && IsBlankOrTab(At(s, i)))
        ++i;
    if (i > len)
        return len + 1;
    if (!IsLineBreakChar(At(s, i)))
        return position;
    const Pos next = SkipLineBreak(s, i);
    return next < 0 ? len + 1 : next;
}

} // namespace zv::te
