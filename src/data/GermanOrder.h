#pragma once

#include <string_view>

struct sqlite3;

// The order of text as a German reader expects it: letters compared without regard to case and
// accents (Ä as A, ß as ss), then unaccented before accented, then lower case before upper case.
// Texts are UTF-8; a byte that is no part of a valid sequence counts as a character of its own.
// Returns < 0, 0 or > 0; 0 only for equal bytes.
int CompareGerman(std::string_view a, std::string_view b);

// The collation that orders by CompareGerman, available on every connection of the engine.
inline constexpr const char* kGermanCollation = "zvgerman";
void RegisterGermanCollation(sqlite3* db);
