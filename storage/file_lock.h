// Advisory locks that let several programs (and several windows) write the
// same files without losing each other's changes.
//
// The lock is taken on the folder that holds the file a path names (after
// its symbolic links): saves replace a file by renaming another one over it,
// so a lock on the file itself would be left behind on the old copy, and a
// file that does not exist yet has nothing to lock. Every writer of the
// program takes it around its read-merge-write; a save takes it too.
#pragma once

#include <string>

namespace zerkalon {

class FolderLock {
public:
    // Waits until the lock is free. Within one process the lock nests: a
    // thread holding it may take it again (a save inside a merge). Where the
    // folder cannot be locked (unreadable folder, a file system without
    // locks) the writer goes on without it.
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    // Whether the folder is locked (false where it could not be).
    bool Held() const;

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    struct Entry;  // the process's share of one folder's lock

private:
    Entry* entry_ = nullptr;
};

// The folder holding the file `path` names, its symbolic links followed
// (a dangling link names the file it would create).
std::string FolderOfTarget(const std::string& path);

}  // namespace zerkalon
