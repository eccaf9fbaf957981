// What a file was when the program last read or wrote it, to notice that
// another program (another window, zerkalon-cli --add) changed it since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zerkalon {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;  // a save by renaming gives a new one
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` names (links followed); nothing when there is
// no such file or it cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace zerkalon
