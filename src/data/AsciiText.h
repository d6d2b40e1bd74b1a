#pragma once

#include <string>
#include <string_view>

// Letter case of names (tables, fields, files, picture classes) as the program compares them:
// only the letters A-Z count, every other byte (those of UTF-8 sequences among them) stays as it
// is, whatever the locale.

// `text` with the letters A-Z in lower case.
std::string LowerAscii(std::string_view text);

// True when `a` and `b` are equal but for the case of the letters A-Z.
bool SameText(std::string_view a, std::string_view b);
