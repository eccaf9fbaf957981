// Text, dictionary and rules files read in the encoding they are in and
// written back in it.
//
// A source text goes to its text area in Unicode (UTF-8), so every character
// is kept, even one the program's working code page lacks; it is saved from
// that form, in the file's own encoding and line ends, so a text loaded and
// saved unchanged is the same file. Dictionary and rules files become working
// texts (Windows-1251); one holding a character Windows-1251 lacks is refused
// (its words and rules could not be kept), and they are written with CR LF
// line ends, as the program always wrote them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/errors.h"
#include "storage/text_area.h"
#include "storage/text_encodings.h"

namespace zerkalon {

enum class LineEnds { CrLf, Lf, Cr };

// How a file holds its text.
struct FileFormat {
    Encoding encoding = Encoding::Windows1251;
    LineEnds lineEnds = LineEnds::CrLf;
    bool operator==(const FileFormat&) const = default;
};

// What a new file of each kind gets: UTF-8 for texts; Windows-1251 for
// dictionaries and rules, which other tools read.
inline constexpr FileFormat kNewTextFormat{Encoding::Utf8, LineEnds::CrLf};
inline constexpr FileFormat kNewDataFormat{Encoding::Windows1251, LineEnds::CrLf};

// "UTF-8", "KOI8-R", ... with the line ends when they are not CR LF:
// "UTF-8, LF".
std::string FormatName(const FileFormat& format);

// The line ends a text uses most (ties and a text without any: CR LF).
LineEnds DetectLineEnds(std::string_view text);
// A text whose line breaks are all CR LF with the given line ends instead.
std::string WithLineEnds(std::string_view crlfText, LineEnds lineEnds);

// A file's text or content could not be kept in the encoding asked for.
class EncodingError : public StorageError {
    using StorageError::StorageError;
};

// A source text for a text area: UTF-8, cut at the first NUL character,
// every line break made CR LF. `exact` is false when some bytes were not
// valid in the encoding (saving would then change them); `cut` is true when
// the file went on past a NUL (saving it back would lose the rest).
struct LoadedText {
    std::string utf8;
    FileFormat format;
    bool exact = true;
    bool cut = false;
};

// Reads a text file in `encoding`, or in the one detected (a file of plain
// ASCII: UTF-8). FileOpenError when it cannot be read or is no regular file
// (a FIFO or device is not waited on); TextAreaCapacityError when
// its text would exceed `capacity` characters.
LoadedText ReadTextFile(const std::string& path, std::optional<Encoding> encoding = std::nullopt,
                        std::size_t capacity = kTextAreaCapacity);

// Writes a text area's text (UTF-8, CR LF line breaks) in the format, as
// SaveFile (safe_save.h) does. EncodingError, with nothing written, when the
// encoding lacks some character of the text.
void WriteTextFile(const std::string& path, std::string_view utf8, const FileFormat& format);

// A dictionary or rules file as a working text; `cut` as for LoadedText
// (only ReadDataFile cuts).
struct LoadedData {
    std::string working;
    FileFormat format;
    bool cut = false;
};

// The working text of a dictionary or rules file's bytes, in `encoding` or
// the one detected (plain ASCII: Windows-1251). EncodingError naming `path`
// when a character has no Windows-1251 form or a byte is not valid in the
// encoding.
LoadedData DecodeDataFile(const std::string& path, std::string_view bytes,
                          std::optional<Encoding> encoding = std::nullopt);

// A working text as a dictionary or rules file's bytes in `encoding`.
// EncodingError naming `path` when the encoding lacks some character.
std::string EncodeDataFile(const std::string& path, std::string_view working, Encoding encoding);

// A dictionary or rules file read as the window's text areas and grid take
// it: DecodeDataFile, then cut at the first NUL and every line break made
// CR LF. FileOpenError when it cannot be read; TextAreaCapacityError when the
// text would exceed `capacity`.
LoadedData ReadDataFile(const std::string& path, std::optional<Encoding> encoding = std::nullopt,
                        std::size_t capacity = kTextAreaCapacity);

// Writes a working text as a dictionary or rules file in `encoding`, as
// SaveFile does; EncodingError, with nothing written, when the encoding
// lacks some character.
void WriteDataFile(const std::string& path, std::string_view working, Encoding encoding);

}  // namespace zerkalon
