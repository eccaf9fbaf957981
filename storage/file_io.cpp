#include "storage/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "storage/errors.h"
#include "storage/safe_save.h"

namespace zerkalon {
namespace {

// Large reads go through a buffer of this size, so a big file costs few calls.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;

// Large files are read into memory backed by huge pages where the system
// allows it: far fewer page faults for a text of hundreds of megabytes.
void AdviseHugePages(char* data, std::size_t size) {
    const std::uintptr_t huge = std::uintptr_t{2} << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

FileRead ReadWholeDescriptor(int fd, const ReadLimits& limits) {
    FileRead result;
    std::string& bytes = result.bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = EISDIR;
        return result;
    }
    if (limits.regularOnly && !S_ISREG(st.st_mode)) {
        result.error = kNotRegularFile;
        return result;
    }
    if (limits.refuseLarger && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limits.maxBytes) {
        result.error = EFBIG;
        return result;
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limits.maxBytes));
        AdviseHugePages(bytes.data(), bytes.capacity());
    }
    // A regular file's size bounds the buffer (one byte more, to meet its
    // end): a small file's read then costs no large zeroed buffer.
    const std::size_t piece = S_ISREG(st.st_mode)
                                  ? std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 4096, kReadPiece)
                                  : kReadPiece;
    std::vector<char> buffer(piece);
    while (bytes.size() < limits.maxBytes) {
        const std::size_t want = std::min(buffer.size(), limits.maxBytes - bytes.size());
        const ssize_t n = ::read(fd, buffer.data(), want);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            return result;
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (limits.stopAtNul) {
            if (const void* nul = std::memchr(buffer.data(), '\0', got)) {
                bytes.append(buffer.data(), static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data()));
                break;
            }
        }
        bytes.append(buffer.data(), got);
    }
    // A file that grew while it was read.
    if (limits.refuseLarger && bytes.size() == limits.maxBytes) {
        char extra;
        ssize_t n;
        while ((n = ::read(fd, &extra, 1)) < 0 && errno == EINTR) {
        }
        if (n > 0) result.error = EFBIG;
    }
    return result;
}

FileRead ReadWholeFile(const std::string& path, const ReadLimits& limits) {
    // Non-blocking when only a regular file will do, so opening a FIFO with no
    // writer does not wait.
    const int flags = O_RDONLY | O_CLOEXEC | (limits.regularOnly ? O_NONBLOCK | O_NOCTTY : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return {{}, errno};
    FileRead result = ReadWholeDescriptor(fd, limits);
    ::close(fd);
    return result;
}

std::string ReadFileBytes(const std::string& path, const ReadLimits& limits) {
    FileRead read = ReadWholeFile(path, limits);
    if (read.error != 0) throw ReadOpenError(path, read.error);
    return std::move(read.bytes);
}

bool IsExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace zerkalon
