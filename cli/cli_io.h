// What every mode of zerkalon-cli reads, writes and reports: files read
// within their bounds, saves refused over an interrupted save's backup,
// standard output, warnings on standard error, and the interruption.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/safe_save.h"
#include "storage/text_area.h"
#include "storage/text_encodings.h"
#include "storage/text_files.h"

namespace zerkalon::cli {

// A file problem: exit status 2 with a message naming the file and the reason.
struct FileProblem {
    std::string message;
};

// strerror's text for `err`.
std::string Reason(int err);

// How much of each kind of file zerkalon-cli reads whole: past it the file
// is refused before memory runs out (a device such as /dev/zero never ends).
// A rules file: 64 MiB; a dictionary: what the window's text area holds
// (256 Mi characters of up to 4 bytes, and a byte-order mark); a part file:
// 16 GiB. A text for --mirror, --restore and --detect is read whole as named.
struct ReadBound {
    std::size_t bytes;
    const char* kind;  // "a rules file"; null: not bounded
    const char* limit;
};
inline constexpr ReadBound kRulesBound{std::size_t{64} << 20, "a rules file", "64 MiB"};
inline constexpr ReadBound kDictionaryBound{kTextAreaCapacity * 4 + 4, "a dictionary", "1 GiB"};
inline constexpr ReadBound kPartBound{std::size_t{16} << 30, "a part file", "16 GiB"};
inline constexpr ReadBound kWhole{static_cast<std::size_t>(-1), nullptr, nullptr};

// A path as messages name it ("standard input" for "-").
std::string ShownName(const std::string& path);

// The FileProblem of a read of `path` that failed with `error`.
[[noreturn]] void ThrowReadProblem(const std::string& path, int error, const ReadBound& bound);

// All bytes of a file, or of standard input for "-", at most the bound's.
// With `missing`, a file that does not exist sets it and reads as empty.
std::string ReadAll(const std::string& path, const ReadBound& bound, bool* missing = nullptr);

// A save of `path` killed while it wrote in place left the file's earlier
// content in a backup beside it: the user is told once per file, since the
// file itself may be partly rewritten and nothing removes the backup.
void WarnOfInterruptedSaves(const std::string& path);

// A safe save of `bytes` over `path`. Such a file is not written over until
// the user chose: writing would bury the question of which content is the
// right one.
void WriteFile(const std::string& path, std::string_view bytes);
// The same for content made piece by piece as it is written.
void WriteFile(const std::string& path, const ContentPieces& content);

// Refuses an output that could surely not be written, before anything is.
void CheckWritable(const std::string& path);

// A rules or dictionary file as the program works on it.
LoadedData ReadDataFileAt(const std::string& path, const std::string& bytes);

// Writes `bytes` to standard output.
void WriteOut(std::string_view bytes);

// A Windows-1251 text for the terminal.
std::string Utf8(std::string_view cp1251);

// A text read in `encoding` that holds pieces not valid in it: told once,
// with where they are and what became of them.
void WarnOfInvalidPieces(const std::string& shownName, Encoding encoding, const InvalidPieces& invalid,
                         const char* fate);

// The handler of SIGINT and SIGTERM: sets TerminalProgress::interrupted.
extern "C" void OnInterrupt(int);

// Says that an interruption left nothing written; gives the exit status.
int Interruption();

}  // namespace zerkalon::cli
