// Reads one named section out of an ELF file (an executable or a library),
// without loading or running it. Used to find the program's version record.
//
// Every size and offset in the file is checked against the file's length, so
// a damaged or hostile file gives "no section", never a crash or a huge
// allocation. Both ELF classes (32/64 bit) and both byte orders are read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zerkalon {

// The contents of the first section called `name` in the ELF file at `path`.
// Nothing (std::nullopt) when the file is missing or unreadable, is not a
// well-formed ELF file, has no such section, the section has no bytes in the
// file (SHT_NOBITS), or it is larger than `maxSize` bytes.
std::optional<std::string> ReadElfSection(const std::string& path, std::string_view name, std::size_t maxSize);

// The same for an ELF image already in memory.
std::optional<std::string> ReadElfSectionFromImage(std::string_view image, std::string_view name, std::size_t maxSize);

}  // namespace zerkalon
