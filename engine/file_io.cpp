#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "errors.h"

namespace zerkalon {
namespace {

WriteLimiter g_writeLimiter = nullptr;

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

std::string ReadFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(CannotOpenMessage(path));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(CannotOpenMessage(path));
    }
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw EFOpenError(CannotOpenMessage(path));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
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
