/*
 * Passes the stored recent-file lists on to the window; a failed write becomes a status note when
 * a file is remembered but reaches the caller when one is forgotten.
 */
#include "app/recent_files.h"

#include "app/commands.h"
#include "storage/errors.h"
#include "storage/recent_files.h"
#include "storage/settings.h"

namespace zerkalon::app {

std::vector<std::string> RecentFiles(const std::string& userFolder, FileKind kind) {
    return ReadRecentFiles(userFolder, kind);
}

bool RememberRecentFile(WindowPort& window, const std::string& userFolder, FileKind kind) {
    const auto open = window.OpenFileOf(kind);
    // Without a path there is nothing to list, and no note is shown.
    if (!open || open->path.empty()) return false;
    try {
        AddRecentFile(userFolder, kind, open->path);
    } catch (const StorageError&) {
        window.ShowStatusNote(SettingsNotWrittenNote(SettingsPath(userFolder)));
        return false;
    }
    return true;
}

void ForgetRecentFile(const std::string& userFolder, FileKind kind, const std::string& path) {
    RemoveRecentFile(userFolder, kind, path);
}

}  // namespace zerkalon::app
