// Saving a file's whole content so that the name keeps standing for what it
// stood for, and a failed or interrupted save leaves the old content.
//
// - A regular file is replaced by a complete, synced copy renamed over it,
//   when that copy can keep the file's mode, owner and group and no hard
//   link would be split. The copy has no name until it is complete
//   (O_TMPFILE), so a killed save leaves nothing behind.
// - Otherwise (another owner, hard links, an access control list) the file is
//   overwritten in place: its old content is first copied, synced, to a
//   backup file beside it (".NAME.zerkalon-old-XXXXXX", a name it gets only
//   once complete and synced), which is removed
//   once the new content is written and synced; a failed write puts the old
//   content back.
// - A device, FIFO, socket or a /proc or /dev/fd name is opened and written
//   as any program writes to it; it is never replaced.
// - A symbolic link keeps pointing where it points; the file at its end is
//   saved (created, when the link dangles).
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until the save has finished.
// - The save holds the folder's FolderLock.
// A file without any write permission bit, and a folder without any, are
// refused even to root: the user has marked them as not to be changed.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/errors.h"

namespace zerkalon {

// The system's reason (an errno value) carried beside a fixed message.
class SystemCause {
public:
    explicit SystemCause(int cause) : cause_(cause) {}
    virtual ~SystemCause() = default;
    int Cause() const { return cause_; }

private:
    int cause_;
};

// "Cannot create file %s" / "The file was not written completely" / "Cannot open file %s",
// with the system's reason.
class SaveCreateError : public FileCreateError, public SystemCause {
public:
    SaveCreateError(const std::string& path, int cause);
};
class SaveWriteError : public FileWriteError, public SystemCause {
public:
    explicit SaveWriteError(int cause);
};
class ReadOpenError : public FileOpenError, public SystemCause {
public:
    ReadOpenError(const std::string& path, int cause);
};

// The reason for a file that is there but is no regular file.
inline constexpr int kNotRegularFile = -1;

// The system's reason an error carries, or 0.
int CauseOf(const std::exception& e);
// The reason in words ("Permission denied", "Is a directory", "not a
// regular file"), or "" when the error carries none.
std::string CauseText(const std::exception& e);

// Writes `bytes` as the whole content of the file `path` names (see above).
// SaveCreateError when the file cannot be created or replaced,
// SaveWriteError when the content cannot be written; the file then holds
// its old content.
void SaveFile(const std::string& path, std::string_view bytes);

// The same for content too large to be held whole beside what it is made
// from: `content` calls `write` with each piece of it in order, and stops
// when `write` returns false (the save has failed and will raise its
// error). An exception from `content` ends the save as a failed write does.
//
//   SaveFile(path, [&](const ContentWriter& write) {
//       for (const std::string_view line : lines)
//           if (!write(line) || !write("\n")) return;
//   });
using ContentWriter = std::function<bool(std::string_view piece)>;
using ContentPieces = std::function<void(const ContentWriter& write)>;
void SaveFile(const std::string& path, const ContentPieces& content);

// Raises the SaveCreateError SaveFile would raise before writing anything:
// a folder, a file or folder that may not be written, a missing folder.
// Writes nothing; a save that passes may still meet a full disk.
void CheckSavable(const std::string& path);

// The name at the end of the symbolic links of `path` (at most 40), and
// whether the way there passed through /proc (such a name stands for an
// open file, written through, never replaced). ELOOP as SaveCreateError.
struct LinkTarget {
    std::string path;
    bool throughProc = false;
};
LinkTarget FollowLinks(const std::string& path);

// The backups of old content that in-place saves of `path` (followed through
// its symbolic links) left beside it: each is the whole content the file had
// before a save that was killed before it finished, so the file itself may
// be partly rewritten. A save never removes them. Paths as `path` names its
// folder ("" for none, else the folder and "/"), sorted; none when the folder
// cannot be listed.
// Listed under the folder's lock, so a save under way in another program
// never shows its live backup.
std::vector<std::string> InterruptedSaveBackups(const std::string& path);

// Puts the old content back: the earliest backup's content is saved as the
// file (a save of its own, so the file stays what it is: links, owner), and
// every backup is removed. Returns the backup used, "" when there is none.
// Errors as SaveFile's.
std::string RecoverInterruptedSave(const std::string& path);

// Removes the backups of `path`, keeping the file as it is; returns them.
// SaveCreateError when one cannot be removed.
std::vector<std::string> DiscardInterruptedSaveBackups(const std::string& path);

// Whole content of a regular file, at most `limit` bytes. A device, FIFO,
// socket is refused without waiting on it (ReadOpenError, kNotRegularFile),
// so are a folder (EISDIR) and a longer file (EFBIG).
std::string ReadRegularFile(const std::string& path, std::size_t limit);

// Test seam for the low-level write: given the bytes asked for, returns how
// many the "disk" accepts (less simulates a full disk). Null restores the
// real behaviour.
using SaveWriteLimiter = std::size_t (*)(std::size_t requested);
void SetSaveWriteLimiterForTesting(SaveWriteLimiter limiter);
// Test seam: false makes saves behave as on a file system without O_TMPFILE.
void SetUnnamedFilesForTesting(bool available);

}  // namespace zerkalon
