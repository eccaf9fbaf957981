#include "storage/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "storage/safe_save.h"

namespace zerkalon {

// One per locked folder in this process: threads take the mutex, the first
// holder takes the lock on the folder for the whole process.
struct FolderLock::Entry {
    std::recursive_mutex mutex;
    int depth = 0;
    int fd = -1;
};

namespace {

std::mutex g_entriesMutex;
std::map<std::pair<dev_t, ino_t>, std::unique_ptr<FolderLock::Entry>>& Entries() {
    static std::map<std::pair<dev_t, ino_t>, std::unique_ptr<FolderLock::Entry>> entries;
    return entries;
}

}  // namespace

std::string FolderOfTarget(const std::string& path) {
    std::string target;
    try {
        target = FollowLinks(path).path;
    } catch (const StorageError&) {
        target = path;
    }
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return target.substr(0, slash);
}

FolderLock::FolderLock(const std::string& path) {
    const std::string folder = FolderOfTarget(path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return;
    {
        const std::lock_guard guard(g_entriesMutex);
        auto& slot = Entries()[{st.st_dev, st.st_ino}];
        if (!slot) slot = std::make_unique<Entry>();
        entry_ = slot.get();
    }
    entry_->mutex.lock();
    if (entry_->depth++ == 0) {
        entry_->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (entry_->fd >= 0) {
            while (::flock(entry_->fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
}

bool FolderLock::Held() const { return entry_ && entry_->fd >= 0; }

FolderLock::~FolderLock() {
    if (!entry_) return;
    if (--entry_->depth == 0 && entry_->fd >= 0) {
        ::close(entry_->fd);  // releases the lock
        entry_->fd = -1;
    }
    entry_->mutex.unlock();
}

}  // namespace zerkalon
