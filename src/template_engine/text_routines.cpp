#include "template_engine/text_routines.h"

#include <cstring>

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

// Writes the character an escape stands for, or the escape itself when its digits are no
// hexadecimal number, at `out`; returns the number of characters written. `taken` is the "#"
// and the up to two characters after it (it may lie at or after `out`).
std::size_t WriteEscape(std::string_view taken, char* out) {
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
    if (code < 0) {
        std::memmove(out, taken.data(), taken.size());
        return taken.size();
    }
    *out = static_cast<char>(code);
    return 1;
}

// Decodes `value` to `out`, which may be the start of `value` itself: the result is never
// longer than the value and each piece is written no further on than it was read. Returns the
// length of the result.
std::size_t DecodeEscapesInto(std::string_view value, char* out) {
    const std::size_t size = value.size();
    std::size_t written = 0;
    auto copy = [&](std::size_t from, std::size_t count) {
        std::memmove(out + written, value.data() + from, count);
        written += count;
    };
    if (size < 3) {
        copy(0, size);
        return written;
    }
    std::size_t i = 0;
    while (true) {
        const std::size_t hash = value.find('#', i);
        if (hash == std::string_view::npos) {
            copy(i, size - i);
            return written;
        }
        copy(i, hash - i);
        written += WriteEscape(value.substr(hash, 3), out + written);
        i = hash + 3;
        if (i >= size)
            return written;
        if (size - i < 3) {
            copy(i, size - i);
            return written;
        }
    }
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
    std::string out;
    DecodeEscapesTo(value, out);
    return out;
}

void DecodeEscapesTo(std::string_view value, std::string& out) {
    if (value.size() < 3 || value.find('#') == std::string_view::npos) {
        out.assign(value);
        return;
    }
    out.resize(value.size());
    out.resize(DecodeEscapesInto(value, out.data()));
}

void DecodeEscapesInPlace(std::string& value) {
    if (value.size() < 3 || value.find('#') == std::string::npos)
        return;
    value.resize(DecodeEscapesInto(value, value.data()));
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
