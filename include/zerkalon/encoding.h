// Telling a text's encoding from its bytes, as zerkalon-cli does with
// --encoding auto: a byte-order mark, else plain ASCII (Windows-1251), else
// valid UTF-8, else CP866 or KOI8-R where the text makes it clear, else
// Windows-1251.
//
//   std::string bytes = ReadMyFile();
//   zerkalon::TextEncoding e = zerkalon::DetectEncoding(bytes);
//   zerkalon::Options o;
//   o.encoding = e;
//   auto words = zerkalon::FindWords(bytes, rules, {}, o);
//   std::cout << zerkalon::EncodingName(e) << '\n';  // "KOI8-R", say
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zerkalon/export.h"
#include "zerkalon/options.h"

namespace zerkalon {

// The encoding the bytes are in. With `start` set the bytes are only the
// beginning of a longer text, so a character cut at their end does not
// count against its encoding (zerkalon-cli reads the first 16 MB so).
ZERKALON_API TextEncoding DetectEncoding(std::string_view bytes, bool start = false);

// A text file as zerkalon-cli reads one: its bytes, and the encoding
// DetectEncoding tells in them. FileError ("cannot read 'PATH': REASON")
// when it cannot be read. A large file is read faster than most callers'
// own reads do (its memory is asked for in huge pages).
//
//   const zerkalon::TextFile file = zerkalon::ReadTextFile("chat.log");
//   zerkalon::Options o;
//   o.encoding = file.encoding;
//   std::string restored = zerkalon::Restore(file.bytes, rules, {}, o);  // in the file's encoding
struct TextFile {
    std::string bytes;
    TextEncoding encoding = TextEncoding::Windows1251;
};
ZERKALON_API TextFile ReadTextFile(const std::string& path);

// `length` bytes of a file from byte `offset` (fewer where the file ends
// first), read the same way: a shard of a large text for Partial.
// FileError when the file cannot be read.
ZERKALON_API std::string ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t length);

}  // namespace zerkalon
