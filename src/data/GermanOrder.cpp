#include "data/GermanOrder.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace {

// The code point of the UTF-8 sequence at `i`, advancing `i`; a byte that starts no valid
// sequence is taken alone.
std::uint32_t Next(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (len <= 1 || i + len > s.size()) {
        ++i;
        return c;
    }
    std::uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

// Lower case of the letters of Latin-1 and Latin Extended-A; other code points unchanged.
std::uint32_t Lower(std::uint32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F) {
        // Pairs of upper and lower case; from U+0139 to U+0148 and U+0179 to U+017E the upper
        // case letter has the odd code point.
        const bool oddUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if (cp == 0x130 || cp == 0x138 || cp == 0x149 || cp == 0x17F)
            return cp;
        if (cp == 0x178)
            return 0xFF;
        return (cp % 2 == 1) == oddUpper ? cp + 1 : cp;
    }
    return cp;
}

// The base letters of a lower-case code point: "a" for ä, "ss" for ß; empty when it is none of
// the letters folded here.
const char* Base(std::uint32_t cp) {
    static const char* const kLatin1[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
    if (cp >= 0xC0 && cp <= 0xFF)
        return kLatin1[cp - 0xC0];
    struct TRange {
        std::uint32_t Last;
        const char* Base;
    };
    static const TRange kExtendedA[] = {
        {0x105, "a"}, {0x10D, "c"},  {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"},
        {0x131, "i"}, {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"},
        {0x151, "o"}, {0x153, "oe"}, {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"},
        {0x175, "w"}, {0x178, "y"},  {0x17E, "z"}, {0x17F, "s"}};
    if (cp >= 0x100 && cp <= 0x17F)
        for (const TRange& r : kExtendedA)
            if (cp <= r.Last)
                return r.Base;
    return "";
}

// The text as the level compares it: 1 letters folded to their base, 2 lower case only.
std::u32string Key(std::string_view s, int level) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::uint32_t cp = Lower(Next(s, i));
        const char* base = level == 1 ? Base(cp) : "";
        if (*base == '\0') {
            out.push_back(cp);
            continue;
        }
        for (; *base; ++base)
            out.push_back(static_cast<unsigned char>(*base));
    }
    return out;
}

int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int CollateGerman(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareGerman(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

} // namespace

int CompareGerman(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    for (int level = 1; level <= 2; ++level)
        if (const int order = Key(a, level).compare(Key(b, level)); order != 0)
            return Sign(order);
    // Only the case differs: lower case (the higher byte) first.
    return -Sign(a.compare(b));
}

void RegisterGermanCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, kGermanCollation, SQLITE_UTF8, nullptr, &CollateGerman,
                                nullptr);
}
