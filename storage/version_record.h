// The program's version record: the name/value information that describes a
// build (file and product version and a few descriptive strings), stored in
// the executable itself in an ELF section of its own, ".zerkalon.version".
// The build writes it after linking (cmake/ZerkalonVersionRecord.cmake); the
// About window reads it back from the program file, without running it.
//
// Record format. All numbers are 16-bit little-endian. The record is a tree
// of blocks; a block is
//     length       bytes of the whole block, its children included
//     valueLength  bytes of the value
//     type         0 = binary value, 1 = text value
//     key          8-bit text ending in a zero byte
//     (zero bytes up to the next multiple of 4)
//     value        valueLength bytes; a text value ends in a zero byte
//     (zero bytes up to the next multiple of 4)
//     children     blocks, each starting at a multiple of 4
// Offsets are counted from the start of the record, so a record is at most
// 65535 bytes. The root block "VERSION_INFO" holds two blocks:
//   "StringFileInfo": one block per translation, keyed by its language and
//       code page as eight upper-case hex digits ("041904E3"), holding the
//       text values ("FileVersion", "ProductVersion", ...);
//   "VarFileInfo": "Translation", a binary value of (language, code page)
//       pairs, the first one being the record's main translation.
// Text values are in the code page of their translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

inline constexpr std::string_view kVersionRecordSection = ".zerkalon.version";
inline constexpr std::size_t kMaxVersionRecordSize = 0xFFFF;

// The translation of the program's own record: Russian, Windows-1251.
inline constexpr std::uint16_t kRussianLanguage = 0x0419;
inline constexpr std::uint16_t kCodePage1251 = 0x04E3;

// One block of the tree, as built by hand or by StandardVersionRecord.
struct VersionBlock {
    std::string key;
    bool text = false;  // a text value gets its terminating zero when written
    std::string value;
    std::vector<VersionBlock> children;
};

// The bytes of the tree under `root`. std::length_error when it does not fit
// the 16-bit lengths, std::invalid_argument when a key holds a zero byte.
std::string SerializeVersionBlock(const VersionBlock& root);

// The record the build embeds: one translation (Russian, Windows-1251) whose
// strings are the two versions given and empty descriptive strings.
VersionBlock StandardVersionRecord(std::string_view fileVersion, std::string_view productVersion);

// The value found under `path` in the record, such as "\VarFileInfo\Translation"
// or "\StringFileInfo\041904E3\FileVersion" (keys compared ignoring ASCII
// case; "\" is the root). A text value is returned with its terminating zero.
// Nothing when a key is missing or the record is malformed on the way there.
std::optional<std::string_view> QueryVersionValue(std::string_view record, std::string_view path);

// The version record embedded in the program file at `path`, or nothing.
std::optional<std::string> ReadVersionRecord(const std::string& path);

// The FileVersion text of a record under its first translation, up to its
// terminating zero; "0.0" when the record has no translation (or one shorter
// than 4 bytes) or no FileVersion under that translation.
std::string FileVersionFromRecord(std::string_view record);

// The FileVersion text of the file's record under its first translation, up
// to its terminating zero; "0.0" when the file is missing, has no record, the
// record has no translation (or one shorter than 4 bytes), or there is no
// FileVersion under that translation.
std::string FileVersionText(const std::string& path);

}  // namespace zerkalon
