/*
 * Condenses one stat call into a comparable value; seconds and nanoseconds of the modification
 * time become one count, so 2 s and 5 ns give 2000000005.
 */
#include "storage/file_stamp.h"

#include <sys/stat.h>

namespace zerkalon {

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace zerkalon
