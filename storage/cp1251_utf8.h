// Windows-1251 <-> UTF-8, for the toolkit boundary and for file names.
// Every one of the 256 bytes maps to one Unicode character and back; the
// byte 0x98, unassigned in the code page, maps to U+0098.
#pragma once

#include <string>
#include <string_view>

namespace zerkalon {

// The Unicode character of one Windows-1251 byte.
char32_t Cp1251ToUnicode(unsigned char byte);

// Always succeeds.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Characters the code page lacks, and bytes that are not valid UTF-8,
// become '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// Like Utf8ToCp1251, but false (and `out` unspecified) when any character
// would become '?'.
bool Utf8ToCp1251Exact(std::string_view utf8, std::string& out);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

}  // namespace zerkalon
