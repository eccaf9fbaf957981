/*
 * Serialises writers to a folder, between threads by a mutex and between processes by flock.
 * FolderLock's constructor resolves the path to its folder, finds the shared entry for that
 * folder's device and inode, takes its mutex, and at depth 0 locks the folder, falling back to the
 * file itself. Nested locks in one thread only raise the depth, and the destructor that brings it
 * back to 0 closes the descriptor. LockWaiting reports long waits to the handler from
 * SetLockWaitHandler, which may cancel them.
 */
#include "storage/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "storage/safe_save.h"

namespace zerkalon {

// One per locked folder in this process: threads take the mutex, the first
// holder takes the lock on the folder (or the file) for the whole process.
struct FolderLock::Entry {
    // Recursive, so a thread already holding the folder can lock it again; it also guards the
    // three fields below.
    std::recursive_mutex mutex;
    int depth = 0;
    int fd = -1;
    bool folder = false;  // fd is the folder's, not the file's
};

namespace {

std::mutex g_entriesMutex;
std::map<std::pair<dev_t, ino_t>, std::unique_ptr<FolderLock::Entry>>& Entries() {
    static std::map<std::pair<dev_t, ino_t>, std::unique_ptr<FolderLock::Entry>> entries;
    return entries;
}

std::mutex g_handlerMutex;
LockWaitHandler& Handler() {
    static LockWaitHandler handler;
    return handler;
}

constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr auto kQuietWait = std::chrono::seconds(1);

// Takes the exclusive lock on `fd`, polling so that a long wait is told of
// and may be given up. False (errno set) when the descriptor cannot be locked.
bool LockWaiting(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    LockWaitHandler handler;
    {
        // Copied out so that the callbacks run without the mutex held; one of them may then call
        // SetLockWaitHandler without deadlock.
        const std::lock_guard guard(g_handlerMutex);
        handler = Handler();
    }
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    // Calls `waited` on every way out, be it success, error or the cancelling throw, but only
    // after `waiting` was called.
    struct Told {
        bool& told;
        const LockWaitHandler& handler;
        ~Told() {
            if (told && handler.waited) handler.waited();
        }
    } toldGuard{told, handler};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        // At one try per 50 ms, about 20 pass before `waiting` is called, once; shorter waits stay
        // silent.
        if (!told && std::chrono::steady_clock::now() - start >= kQuietWait && handler.waiting) {
            told = true;
            handler.waiting(path);
        }
        if (handler.cancelled && handler.cancelled()) throw LockWaitCancelled(path);
        std::this_thread::sleep_for(kPoll);
    }
}

// Locks the file `target` itself: its descriptor, once the name still
// stands for the file locked; -1 (errno set) when it cannot be.
int LockFileItself(const std::string& target, const std::string& path) {
    for (;;) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        if (!LockWaiting(fd, path)) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return -1;
        }
        // A rename can replace the file during the wait, leaving the lock on the old inode; equal
        // device and inode show that the name still leads to the locked one.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(target.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);  // renamed away meanwhile: lock what the name stands for now
    }
}

}  // namespace

LockUnavailableError::LockUnavailableError(const std::string& path, const std::string& reason)
    : Error("cannot lock '" + path + "' against other writers: " + reason) {}

LockWaitCancelled::LockWaitCancelled(const std::string& path)
    : Error("the wait for '" + path + "', locked by another program, was given up") {}

void SetLockWaitHandler(LockWaitHandler handler) {
    const std::lock_guard guard(g_handlerMutex);
    Handler() = std::move(handler);
}

// Links are followed first, so a link and its target lead to the same folder. "/d/a.txt" gives
// "/d", "/a.txt" gives "/" and a bare "a.txt" gives ".".
std::string FolderOfTarget(const std::string& path) {
    std::string target;
    try {
        target = FollowLinks(path).path;
    } catch (const Error&) {
        target = path;
    }
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return target.substr(0, slash);
}

FolderLock::FolderLock(const std::string& path, Need need) {
    const std::string folder = FolderOfTarget(path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (need == kRequired) throw LockUnavailableError(path, std::strerror(errno));
        return;
    }
    {
        const std::lock_guard guard(g_entriesMutex);
        auto& slot = Entries()[{st.st_dev, st.st_ino}];
        if (!slot) slot = std::make_unique<Entry>();
        // The raw pointer outlives the guard: entries are held by unique_ptr and never erased.
        entry_ = slot.get();
    }
    entry_->mutex.lock();
    // flock belongs to the open file description, so a second open here would wait on this
    // process's own lock; a nested holder shares the descriptor instead.
    if (entry_->depth > 0) {
        ++entry_->depth;
        return;
    }
    try {
        entry_->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entry_->folder = entry_->fd >= 0;
        int folderError = errno;
        if (entry_->fd >= 0 && !LockWaiting(entry_->fd, path)) {
            folderError = errno;
            ::close(entry_->fd);
            entry_->fd = -1;
            entry_->folder = false;
        }
        if (entry_->fd < 0) {
            std::string target = path;
            try {
                target = FollowLinks(path).path;
            } catch (const Error&) {
            }
            entry_->fd = LockFileItself(target, path);
            // Unless the lock is required, the constructor goes on with fd -1: Held() is false,
            // yet the mutex still keeps out this process's other threads.
            if (entry_->fd < 0 && need == kRequired) {
                const int fileError = errno;
                throw LockUnavailableError(path, std::string("its folder cannot be locked (") +
                                                     std::strerror(folderError) + "), nor the file itself (" +
                                                     std::strerror(fileError) + ")");
            }
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the mutex must be released
        // here.
        entry_->mutex.unlock();
        entry_ = nullptr;
        throw;
    }
    entry_->depth = 1;
}

// Probes by opening only, without calling flock, so it never waits for another holder.
std::optional<std::string> LockRefusal(const std::string& path) {
    const std::string folder = FolderOfTarget(path);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::close(dir);
        return std::nullopt;
    }
    const int folderError = errno;
    std::string target = path;
    try {
        target = FollowLinks(path).path;
    } catch (const Error&) {
    }
    const int file = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file >= 0) {
        ::close(file);
        return std::nullopt;
    }
    return std::string("its folder cannot be locked (") + std::strerror(folderError) + "), nor the file itself (" +
           std::strerror(errno) + ")";
}

bool FolderLock::Held() const { return entry_ && entry_->fd >= 0; }

bool FolderLock::FolderHeld() const { return Held() && entry_->folder; }

FolderLock::~FolderLock() {
    if (!entry_) return;
    // From depth 2 to 1 the descriptor stays open for the outer holder. The mutex is unlocked
    // last, so the next thread finds depth and fd already reset.
    if (--entry_->depth == 0 && entry_->fd >= 0) {
        ::close(entry_->fd);  // releases the lock
        entry_->fd = -1;
        entry_->folder = false;
    }
    entry_->mutex.unlock();
}

}  // namespace zerkalon
