// The settings file: INI text in Windows-1251, lines ending in CR LF.
//
// Reading: a "[name]" line opens a section; "key=value" inside a section
// gives a key its value; other lines (";" comments, garbage, lines without
// "=") are ignored. Lines end at CR LF, LF or CR. Section and key names match without regard to letter case;
// blanks around names and values are ignored; a value enclosed in a pair of
// double or single quotes is read without them; the first of repeated
// sections or keys counts; a value is cut at 2047 characters.
//
// Writing replaces the value in the key's line, adds a missing key at the end
// of its section, a missing section at the end of the file, and creates a
// missing file. Lines written end in CR LF (an unterminated last line gets
// one when something follows it); every other byte stays as it was. Each write
// replaces the file whole through a temporary file and a rename, so a failed
// write leaves the old file intact. An existing file that cannot be read is
// never overwritten; neither is one that is no regular file (a FIFO, a
// device) or is longer than kIniFileMax: it reads as unreadable. Writes take
// the folder's FolderLock for their read-modify-write, so concurrent writers
// keep each other's keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/errors.h"

namespace zerkalon {

// "Unable to write to %s" with the settings file's full path.
class SettingsWriteError : public StorageError {
    using StorageError::StorageError;
};
std::string UnableToWriteMessage(const std::string& path);

inline constexpr std::size_t kIniValueMax = 2047;
inline constexpr std::size_t kIniFileMax = std::size_t{64} << 20;

struct IniValue {
    std::string section, key, value;
};

class IniFile {
public:
    // Nothing is read or written yet.
    explicit IniFile(std::string path);

    const std::string& FileName() const { return path_; }

    // The value, or `def` when the key is missing (a present, empty value is
    // an empty text, not the default). A value ends at a NUL byte.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def);
    // Decimal with optional sign after leading blanks, or hexadecimal with
    // 0x or $; anything else, an empty value, or a number outside 32 bits
    // gives `def`.
    int ReadInteger(std::string_view section, std::string_view key, int def);
    // Read as an integer: non-zero true, 0 false, no number gives `def`.
    bool ReadBool(std::string_view section, std::string_view key, bool def);

    // Stores the value at once; SettingsWriteError on failure (file or
    // folder read-only, unreadable existing file, a value holding CR, LF or
    // NUL, an unusable section or key name). A value with blanks at an edge,
    // or one that reading would unquote, is written in double quotes so it
    // reads back unchanged.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Several values stored in order with one replacement of the file: all
    // of them, or on failure none.
    void WriteStrings(const std::vector<IniValue>& values);

private:
    enum class State { NotRead, Missing, Read, Unreadable };
    void Load();
    void Index();

    std::string path_;
    State state_ = State::NotRead;
    std::string bytes_;
    // Where each section's first header line starts, by upper-cased name.
    std::unordered_map<std::string, std::size_t> sections_;
    bool indexed_ = false;
};

// The integer rule of ReadInteger, on a value already trimmed and unquoted.
std::optional<int> ParseIniInteger(std::string_view value);

}  // namespace zerkalon
