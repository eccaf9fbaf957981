#include "file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errors.h"

namespace zerkalon {
namespace {

WriteLimiter g_writeLimiter = nullptr;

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

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t budget = g_writeLimiter ? g_writeLimiter(bytes.size()) : bytes.size();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (budget == 0) return false;
        const std::size_t chunk = left < budget ? left : budget;
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
        budget -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

void SetWriteLimiterForTesting(WriteLimiter limiter) { g_writeLimiter = limiter; }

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
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limits.maxBytes));
        AdviseHugePages(bytes.data(), bytes.capacity());
    }
    std::vector<char> buffer(kReadPiece);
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
    return result;
}

FileRead ReadWholeFile(const std::string& path, const ReadLimits& limits) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, errno};
    FileRead result = ReadWholeDescriptor(fd, limits);
    ::close(fd);
    return result;
}

std::string ReadFileBytes(const std::string& path, const ReadLimits& limits) {
    FileRead read = ReadWholeFile(path, limits);
    if (read.error != 0) throw EFOpenError(CannotOpenMessage(path));
    return std::move(read.bytes);
}

void WriteFileBytes(const std::string& requested, std::string_view bytes) {
    // A link is followed so the file it names is replaced, not the link.
    std::string path = requested;
    if (char* real = ::realpath(requested.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    mode_t mode = 0666;
    bool exists = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        exists = true;
        // Permission bits refuse the write even to root: a read-only file is
        // the user's statement that it must not change.
        if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) throw EFCreateError(CannotCreateMessage(requested));
        mode = st.st_mode & 07777;
    }
    // The same for a folder without any write permission: nothing new may
    // appear in it, even for root.
    const std::string folder = FolderOf(path);
    if (struct stat fst{}; ::stat(folder.c_str(), &fst) == 0 && S_ISDIR(fst.st_mode) && (fst.st_mode & 0222) == 0)
        throw EFCreateError(CannotCreateMessage(requested));
    std::string temp = folder + "/.zerkalon-save-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EFCreateError(CannotCreateMessage(requested));
    // The temporary file is removed through its folder's handle, so it goes
    // even when the folder was moved away during the save.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto removeTemp = [&] {
        const std::string name = temp.substr(temp.find_last_of('/') + 1);
        if (folderFd < 0 || ::unlinkat(folderFd, name.c_str(), 0) != 0) ::unlink(temp.c_str());
        if (folderFd >= 0) ::close(folderFd);
    };
    if (exists) {
        ::fchmod(fd, mode);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, mode & ~mask);
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        removeTemp();
        throw EWriteError(kStreamWriteMessage);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        removeTemp();
        throw EFCreateError(CannotCreateMessage(requested));
    }
    // The rename itself reaches the disk only with its folder; without this a
    // power cut soon after a save could bring the old file back.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

}  // namespace zerkalon
