// Advisory locks that let several programs (and several windows) write the
// same files without losing each other's changes.
//
// The lock is taken on the folder that holds the file a path names (after
// its symbolic links): saves replace a file by renaming another one over it,
// so a lock on the file itself would be left behind on the old copy, and a
// file that does not exist yet has nothing to lock. Every writer of the
// program takes it around its read-merge-write; a save takes it too.
//
// Where the folder cannot be opened to be locked (a folder one may write
// but not read, mode 0333), the file itself is locked instead, and the lock
// counts only once the name still stands for the file locked: a writer
// that waited on a copy another writer has since renamed away takes the
// new one's lock.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/errors.h"

namespace zerkalon {

// Neither the folder nor the file could be locked (kRequired only).
class LockUnavailableError : public Error {
public:
    LockUnavailableError(const std::string& path, const std::string& reason);
};

// The user gave up waiting for a lock another program holds.
class LockWaitCancelled : public Error {
public:
    explicit LockWaitCancelled(const std::string& path);
};

// How a process waits for a lock another program holds: after a second
// `waiting` is called once with the path asked for, `cancelled` is asked
// every 50 ms (true gives up with LockWaitCancelled), and `waited` is
// called when such a told wait ends either way. Without a handler a wait
// goes on silently until the lock is free.
struct LockWaitHandler {
    std::function<void(const std::string& path)> waiting;
    std::function<bool()> cancelled;
    std::function<void()> waited;
};
// Sets the handler of the whole process (none: an empty one).
void SetLockWaitHandler(LockWaitHandler handler);

class FolderLock {
public:
    enum Need {
        kBestEffort,  // where nothing can be locked, go on without a lock
        kRequired,    // ... refuse with LockUnavailableError
    };

    // Waits until the lock is free (see LockWaitHandler). Within one
    // process the lock nests: a thread holding it may take it again (a save
    // inside a merge), whatever file of the folder it names.
    explicit FolderLock(const std::string& path, Need need = kBestEffort);
    ~FolderLock();
    // Whether a lock is held: on the folder, or on the file itself.
    bool Held() const;
    // Whether the folder itself is locked (its leftovers may be tidied).
    bool FolderHeld() const;

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    struct Entry;  // the process's share of one folder's lock

private:
    Entry* entry_ = nullptr;
};

// Why a kRequired lock of `path` could surely not be taken (neither its
// folder nor the file can be opened to be locked), or nullopt. Waits for
// nothing.
std::optional<std::string> LockRefusal(const std::string& path);

// The folder holding the file `path` names, its symbolic links followed
// (a dangling link names the file it would create).
std::string FolderOfTarget(const std::string& path);

}  // namespace zerkalon
