// The "Файл" menu's recent files, one list per kind of file, kept in the
// settings file of the user's folder (storage/recent_files.h). The window
// reads and writes them only through these.
#pragma once

#include <string>
#include <vector>

#include "app/window_port.h"
#include "storage/file_kind.h"

namespace zerkalon::app {

// The stored list, most recent first (a missing or unreadable settings file
// gives none).
std::vector<std::string> RecentFiles(const std::string& userFolder, FileKind kind);

// Records the page's file after a successful load or save. Best effort: the
// command succeeded whatever the settings file allows, so one that cannot be
// written gives the window a status note, no error. False when nothing was
// recorded (no file, or that note).
bool RememberRecentFile(WindowPort& window, const std::string& userFolder, FileKind kind);

// Forgets a file that is gone. SettingsWriteError when the settings file
// cannot be written (it stays as it was).
void ForgetRecentFile(const std::string& userFolder, FileKind kind, const std::string& path);

}  // namespace zerkalon::app
