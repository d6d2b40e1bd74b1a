#pragma once

#include <string>
#include <string_view>

// Text rules of the page files. Values in the tables are UTF-8; a template that declares UTF-8,
// or declares no charset and is valid UTF-8, gets them as they are; any other template is a
// Windows-1252 template and gets them converted, so every page stays in its template's encoding.

bool IsValidUtf8(std::string_view text);

// True when values go into pages of this template in UTF-8: the charset the template declares
// (an XML declaration's encoding, or a meta tag's charset) where it declares UTF-8 or one of
// the Latin-1 family, else whether its bytes are valid UTF-8.
bool IsUtf8Template(std::string_view bytes);

// UTF-8 to Windows-1252; a character the code page lacks becomes "?", a byte that is not part
// of a valid UTF-8 sequence is kept as it is.
std::string Utf8ToCp1252(std::string_view text);

// The value as it goes into a page of a UTF-8 (true) or Windows-1252 (false) template.
std::string ForPage(std::string_view utf8Value, bool utf8Template);

// Accent quoting of a UTF-8 value: every apostrophe becomes one acute accent U+00B4, every
// double quote character two.
std::string AccentQuote(std::string_view utf8Value);
