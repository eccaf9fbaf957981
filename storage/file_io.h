// Whole-file reads: the one way the program and zerkalon-cli read a file
// into memory. (Writing a whole file is SaveFile's, safe_save.h.)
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
    // Refuse what is no regular file (kNotRegularFile, safe_save.h) without
    // waiting on it: a FIFO with no writer, a device.
    bool regularOnly = false;
    // Refuse (EFBIG) a file holding more than maxBytes bytes instead of
    // giving its first maxBytes.
    bool refuseLarger = false;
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

// ReadWholeFile for the program's own commands: ReadOpenError, an
// FileOpenError ("Cannot open file %s") with the system's reason, when the file
// cannot be opened or read, or is a folder.
std::string ReadFileBytes(const std::string& path, const ReadLimits& limits = {});

// True when a regular file (not a folder) exists at the path.
bool IsExistingFile(const std::string& path);

}  // namespace zerkalon
