#pragma once
// Text is code page 1252 inside the program and UTF-8 only where it meets the outside.
#include <string>

namespace rtl {

// Code page 1252 to UTF-8 and back; characters 1252 cannot hold become '?'.
std::string Cp1252ToUtf8(const std::string& text);
std::string Utf8ToCp1252(const std::string& text);
// The UTF-8 bytes of one code point below 0x110000.
std::string CodePointToUtf8(char32_t c);

}  // namespace rtl
