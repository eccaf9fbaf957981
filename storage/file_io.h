// Whole-file reads and safe whole-file writes: the one way the program and
// zerkalon-cli read a file into memory and replace a file's content.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace zerkalon {

// Where a whole-file read may stop early.
struct ReadLimits {
    // Stop before the first NUL byte (a text area ends its text there).
    bool stopAtNul = false;
    // Read at most this many bytes; a caller that must refuse a larger file
    // asks for one byte more than it takes and checks the size.
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
};

// The outcome of a read that reports the system's reason instead of raising.
struct FileRead {
    std::string bytes;
    int error = 0;  // errno of the failed open or read (EISDIR for a folder); 0 on success
};

// All bytes of the file (up to the limits), read in large pieces into a
// string sized from the file.
FileRead ReadWholeFile(const std::string& path, const ReadLimits& limits = {});
// The same from a descriptor already open (standard input); it stays open.
FileRead ReadWholeDescriptor(int fd, const ReadLimits& limits = {});

// ReadWholeFile for the program's own commands: EFOpenError ("Cannot open
// file %s") when the file cannot be opened or read, or is a folder.
std::string ReadFileBytes(const std::string& path, const ReadLimits& limits = {});

// Replaces the file's content with `bytes` without ever leaving a mix of old
// and new: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the target only when complete. On failure
// the target is untouched and the temporary file removed.
//  - EFCreateError ("Cannot create file %s") when the temporary file cannot be
//    made, the target or its folder is read-only (no write permission bit at
//    all, which refuses root too), or the rename fails;
//  - EWriteError ("Stream write error") when the write stops short.
// A new file gets the usual permissions; a replaced file keeps its own.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Test seam for the low-level write: given the bytes asked for, returns how
// many the "disk" accepts (less simulates a full disk). Null restores the
// real behaviour.
using WriteLimiter = std::size_t (*)(std::size_t requested);
void SetWriteLimiterForTesting(WriteLimiter limiter);

}  // namespace zerkalon
