#include "storage/safe_save.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "storage/app_dir.h"
#include "storage/file_io.h"
#include "storage/file_lock.h"

namespace zerkalon {
namespace {

SaveWriteLimiter g_limiter = nullptr;
bool g_unnamedFiles = true;  // whether O_TMPFILE is tried (a test turns it off)

struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    explicit OwnedFd(int f) : fd(f) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { Close(); }
    int Close() {
        const int r = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return r;
    }
};

// Signals that would end the program mid-save wait until it is done; they are
// delivered when the mask is restored.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

// Writes all of `bytes` at `offset` (or at the file position when offset is
// negative). Returns 0 or the errno of the failure (ENOSPC for a short write).
int WriteAll(int fd, std::string_view bytes, off_t offset = -1) {
    std::size_t budget = g_limiter ? g_limiter(bytes.size()) : bytes.size();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (budget == 0) return ENOSPC;
        const std::size_t chunk = std::min(left, budget);
        const ssize_t n = offset < 0 ? ::write(fd, p, chunk) : ::pwrite(fd, p, chunk, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= static_cast<std::size_t>(n);
        budget -= static_cast<std::size_t>(n);
        if (offset >= 0) offset += n;
    }
    return 0;
}

// What writing a content did: 0 or the errno of the failure, the bytes
// written, and the exception the content raised, if any.
struct ContentWritten {
    int err = 0;
    off_t size = 0;
    std::exception_ptr raised;
    bool Failed() const { return err != 0 || raised; }
};

// Writes every piece of `content` at the file position, or from offset 0
// when `fromStart` (the file's own handle, read before).
ContentWritten WriteContent(int fd, const ContentPieces& content, bool fromStart = false) {
    ContentWritten done;
    try {
        content([&](std::string_view piece) {
            done.err = WriteAll(fd, piece, fromStart ? done.size : -1);
            if (done.err) return false;
            done.size += static_cast<off_t>(piece.size());
            return true;
        });
    } catch (...) {
        done.raised = std::current_exception();
    }
    return done;
}

// Raises what stopped the content: its own exception, else a write error.
[[noreturn]] void RaiseFailure(const ContentWritten& done) {
    if (done.raised) std::rethrow_exception(done.raised);
    throw SaveWriteError(done.err);
}

ContentPieces Whole(std::string_view bytes) {
    return [bytes](const ContentWriter& write) { write(bytes); };
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool UnderProc(const std::string& path) {
    return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/fd/", 0) == 0 || path == "/dev/stdin" ||
           path == "/dev/stdout" || path == "/dev/stderr";
}

// Temporary and backup names end in this many of these characters.
constexpr std::string_view kSuffixChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 6;

std::string RandomSuffix() {
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
    std::string s(kSuffixLength, 'x');
    for (char& c : s) c = kSuffixChars[random() % kSuffixChars.size()];
    return s;
}

// The backup of a file's old content during an in-place save is named
// ".NAME.zerkalon-old-" and a random suffix.
std::string BackupPrefix(const std::string& base) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + string&&.
    std::string prefix = ".";
    prefix += base;
    prefix += ".zerkalon-old-";
    return prefix;
}

bool IsBackupName(std::string_view name, const std::string& prefix) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return name.size() == kSuffixLength && name.find_first_not_of(kSuffixChars) == std::string_view::npos;
}

constexpr std::string_view kTempPrefix = ".zerkalon-save-";

// A file in `folder` that has no name until Name() gives it one: O_TMPFILE
// where the file system has it, else a file under a temporary name
// (".zerkalon-save-XXXXXX"), removed on failure, which a save killed
// meanwhile leaves and the next save in the folder clears: never under a
// name of `prefix` while it is incomplete.
class UnnamedFile {
public:
    UnnamedFile(const std::string& folder, const std::string& prefix) : folder_(folder), prefix_(prefix) {
        fd_.fd = g_unnamedFiles ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
        if (fd_.fd >= 0) return;
        if (g_unnamedFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
            return;
        }
        // No O_TMPFILE here: an ordinary temporary name, removed on failure.
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = folder + "/" + std::string(kTempPrefix) + RandomSuffix();
            fd_.fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_.fd >= 0) {
                named_ = std::move(name);
                return;
            }
            if (errno != EEXIST) break;
        }
        error_ = errno;
    }
    ~UnnamedFile() {
        if (!named_.empty() && !kept_) ::unlink(named_.c_str());
    }
    int Error() const { return error_; }
    int Fd() const { return fd_.fd; }
    // The name it has while written, where the system makes no unnamed files.
    const std::string& Name() const { return named_; }

    // Gives the complete file the name `target`, failing with EEXIST when
    // that is taken.
    int LinkAs(const std::string& target) {
        if (!named_.empty()) {
            if (::link(named_.c_str(), target.c_str()) != 0) return errno;
            ::unlink(named_.c_str());
            named_.clear();
            return 0;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    // Gives it a fresh name of its own in the folder; returns "" on failure
    // (errno in `err`).
    std::string LinkUnique(int& err) {
        if (!named_.empty() && prefix_ == kTempPrefix) {
            kept_ = true;
            return named_;
        }
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = folder_ + "/" + prefix_ + RandomSuffix();
            err = LinkAs(name);
            if (err == 0) return name;
            if (err != EEXIST) break;
        }
        return {};
    }

private:
    std::string folder_, prefix_;
    OwnedFd fd_;
    std::string named_;
    bool kept_ = false;
    int error_ = 0;
};

void SyncFolder(const std::string& folder) {
    OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// Permission bits refuse a write even to root: a file or folder without any
// write bit is the user's statement that it must not change. So does the
// mark of a program folder installed under a system prefix, which belongs
// to the package manager.
int RefusalOf(const std::string& target, bool& exists, struct stat& st) {
    exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISREG(st.st_mode)) return ::access(target.c_str(), W_OK) == 0 ? 0 : errno;
        if ((st.st_mode & 0222) == 0) return EACCES;
        if (::access(target.c_str(), W_OK) != 0) return errno;
    }
    const std::string folder = FolderOf(target);
    struct stat fst {};
    if (::stat(folder.c_str(), &fst) != 0) return errno;
    if (!S_ISDIR(fst.st_mode)) return ENOTDIR;
    if ((fst.st_mode & 0222) == 0) return EACCES;
    if (IsSystemProgramFolder(folder)) return EROFS;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

// A device, FIFO, socket or /proc name: written through, as a shell's ">" does.
void WriteThrough(const std::string& path, const ContentPieces& content) {
    OwnedFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) throw SaveCreateError(path, errno);
    if (const ContentWritten done = WriteContent(fd.fd, content); done.Failed()) RaiseFailure(done);
    struct stat st {};
    if (::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd.fd) != 0) throw SaveWriteError(errno);
    if (fd.Close() != 0) throw SaveWriteError(errno);
}

// True when a file renamed over `target` would look the same to its users:
// its owner, group and mode applied to the copy stick, and no hard link or
// access control list would be lost.
bool TakesIdentity(int fd, const std::string& target, const struct stat& st) {
    if (st.st_nlink != 1) return false;
    if (::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0) > 0) return false;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) return false;
    if (::fchmod(fd, st.st_mode & 07777) != 0) return false;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid &&
           (now.st_mode & 07777) == (st.st_mode & 07777);
}

// Writes the new content over the file itself, keeping a synced backup of
// the old content beside it until the new one is complete.
void OverwriteInPlace(const std::string& requested, const std::string& target, const ContentPieces& content,
                      const struct stat& st) {
    OwnedFd fd(::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) throw SaveCreateError(requested, errno);
    std::string old;
    {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw SaveCreateError(requested, errno);
            }
            if (n == 0) break;
            old.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const std::string folder = FolderOf(target);
    UnnamedFile backup(folder, BackupPrefix(BaseOf(target)));
    if (backup.Error()) throw SaveCreateError(requested, backup.Error());
    ::fchmod(backup.Fd(), 0600);
    // The file's owner can then recover it, where the saver may give it away.
    [[maybe_unused]] const int given = ::fchown(backup.Fd(), st.st_uid, st.st_gid);
    if (const int err = WriteAll(backup.Fd(), old)) throw SaveWriteError(err);
    if (::fsync(backup.Fd()) != 0) throw SaveWriteError(errno);
    int err = 0;
    const std::string backupName = backup.LinkUnique(err);
    if (backupName.empty()) throw SaveCreateError(requested, err);
    SyncFolder(folder);

    ContentWritten done = WriteContent(fd.fd, content, true);
    if (!done.Failed() && ::ftruncate(fd.fd, done.size) != 0) done.err = errno;
    if (!done.Failed() && ::fsync(fd.fd) != 0) done.err = errno;
    if (done.Failed()) {
        // Put the old content back; the backup stays if even that fails.
        const SaveWriteLimiter limiter = std::exchange(g_limiter, nullptr);
        const bool restored = WriteAll(fd.fd, old, 0) == 0 && ::ftruncate(fd.fd, static_cast<off_t>(old.size())) == 0 &&
                              ::fsync(fd.fd) == 0;
        g_limiter = limiter;
        if (restored) ::unlink(backupName.c_str());
        RaiseFailure(done);
    }
    ::unlink(backupName.c_str());
    SyncFolder(folder);
}

// A save killed between naming its complete copy and renaming it leaves that
// copy under its temporary name. Under the folder lock no other save is in
// that step, so every such name there is a leftover.
void RemoveLeftoverCopies(const std::string& folder, const std::string& own) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kTempPrefix) && entry.path().string() != own) ::unlink(entry.path().c_str());
    }
}

void Replace(const std::string& requested, const std::string& target, const ContentPieces& content, bool exists,
             const struct stat& st, bool folderLocked) {
    const std::string folder = FolderOf(target);
    UnnamedFile temp(folder, std::string(kTempPrefix));
    if (folderLocked) RemoveLeftoverCopies(folder, temp.Name());
    if (temp.Error()) throw SaveCreateError(requested, temp.Error());
    if (exists && !TakesIdentity(temp.Fd(), target, st)) {
        OverwriteInPlace(requested, target, content, st);
        return;
    }
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.Fd(), 0666 & ~mask);
    }
    // Closed only once named: an unnamed file is reached through its handle.
    ContentWritten done = WriteContent(temp.Fd(), content);
    if (!done.Failed() && ::fsync(temp.Fd()) != 0) done.err = errno;
    if (done.Failed()) RaiseFailure(done);
    int err = 0;

    if (!exists) {
        err = temp.LinkAs(target);
        if (err == 0) {
            SyncFolder(folder);
            return;
        }
        if (err != EEXIST) throw SaveCreateError(requested, err);
    }
    // The copy is complete: give it a name only now, and rename it over the
    // target at once.
    const std::string name = temp.LinkUnique(err);
    if (name.empty()) throw SaveCreateError(requested, err);
    if (::rename(name.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(name.c_str());
        throw SaveCreateError(requested, err);
    }
    // The rename reaches the disk only with its folder.
    SyncFolder(folder);
}

}  // namespace

SaveCreateError::SaveCreateError(const std::string& path, int cause)
    : FileCreateError(CannotCreateMessage(path)), SystemCause(cause) {}
SaveWriteError::SaveWriteError(int cause) : FileWriteError(kIncompleteWriteMessage), SystemCause(cause) {}
ReadOpenError::ReadOpenError(const std::string& path, int cause)
    : FileOpenError(CannotOpenMessage(path)), SystemCause(cause) {}

int CauseOf(const std::exception& e) {
    const auto* cause = dynamic_cast<const SystemCause*>(&e);
    return cause ? cause->Cause() : 0;
}

std::string CauseText(const std::exception& e) {
    const int cause = CauseOf(e);
    if (cause == 0) return {};
    return cause == kNotRegularFile ? "not a regular file" : std::strerror(cause);
}

void SetSaveWriteLimiterForTesting(SaveWriteLimiter limiter) { g_limiter = limiter; }

LinkTarget FollowLinks(const std::string& path) {
    LinkTarget t{path, UnderProc(path)};
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(t.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return t;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(t.path.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return t;
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        // A /proc link names an open file ("pipe:[…]", "… (deleted)"): stop here.
        if (t.throughProc) return t;
        t.path = next.front() == '/' ? next : FolderOf(t.path) + "/" + next;
        t.throughProc = UnderProc(t.path);
    }
    throw SaveCreateError(path, ELOOP);
}

void CheckSavable(const std::string& path) {
    const LinkTarget target = FollowLinks(path);
    if (target.throughProc) {
        if (::access(path.c_str(), W_OK) != 0) throw SaveCreateError(path, errno);
        return;
    }
    bool exists = false;
    struct stat st {};
    if (const int err = RefusalOf(target.path, exists, st)) throw SaveCreateError(path, err);
}

void SaveFile(const std::string& path, std::string_view bytes) { SaveFile(path, Whole(bytes)); }

void SaveFile(const std::string& path, const ContentPieces& content) {
    const LinkTarget target = FollowLinks(path);
    // Written through like any program writes there: nothing to clean up, and
    // a FIFO without a reader may wait, so signals stay free.
    if (target.throughProc) return WriteThrough(path, content);
    bool exists = false;
    struct stat st {};
    if (const int err = RefusalOf(target.path, exists, st)) throw SaveCreateError(path, err);
    if (exists && !S_ISREG(st.st_mode)) return WriteThrough(target.path, content);
    const FolderLock lock(target.path);
    const SignalsHeld held;
    // Looked at again under the lock: another writer may have made the file.
    if (const int err = RefusalOf(target.path, exists, st)) throw SaveCreateError(path, err);
    Replace(path, target.path, content, exists, st, lock.FolderHeld());
}

std::vector<std::string> InterruptedSaveBackups(const std::string& path) {
    LinkTarget target;
    try {
        target = FollowLinks(path);
    } catch (const StorageError&) {
        return {};  // a loop of links: no file there to have a backup
    }
    if (target.throughProc) return {};
    const std::string prefix = BackupPrefix(BaseOf(target.path));
    const auto slash = target.path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.path.substr(0, slash + 1);
    std::vector<std::string> backups;
    // Under the lock every in-place save holds: a backup there now is no
    // live save's.
    const FolderLock lock(target.path);
    std::error_code ec;
    // Stepped with error codes: a folder that cannot be listed has none to show.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (IsBackupName(name, prefix) && it->symlink_status(typeError).type() == std::filesystem::file_type::regular)
            backups.push_back(folder + name);
    }
    std::sort(backups.begin(), backups.end());
    return backups;
}

std::string RecoverInterruptedSave(const std::string& path) {
    const FolderLock lock(path);
    std::vector<std::string> backups = InterruptedSaveBackups(path);
    if (backups.empty()) return {};
    // Of several, the earliest holds what the file had before the first
    // killed save; later ones may hold a partly rewritten file.
    const auto modified = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec) : std::pair(0L, 0L);
    };
    const std::string earliest = *std::min_element(
        backups.begin(), backups.end(), [&](const auto& a, const auto& b) { return modified(a) < modified(b); });
    SaveFile(path, ReadFileBytes(earliest));
    for (const std::string& backup : backups) ::unlink(backup.c_str());
    SyncFolder(FolderOf(FollowLinks(path).path));
    return earliest;
}

std::vector<std::string> DiscardInterruptedSaveBackups(const std::string& path) {
    const FolderLock lock(path);
    std::vector<std::string> backups = InterruptedSaveBackups(path);
    for (const std::string& backup : backups)
        if (::unlink(backup.c_str()) != 0) throw SaveCreateError(backup, errno);
    if (!backups.empty()) SyncFolder(FolderOf(FollowLinks(path).path));
    return backups;
}

void SetUnnamedFilesForTesting(bool available) { g_unnamedFiles = available; }

std::string ReadRegularFile(const std::string& path, std::size_t limit) {
    return ReadFileBytes(path, {.maxBytes = limit, .regularOnly = true, .refuseLarger = true});
}

}  // namespace zerkalon
