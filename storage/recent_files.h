// The files recently loaded or saved, one list per kind (dictionaries, rules,
// texts), most recent first, for the "Файл" menu. They are kept in the
// settings file's own section "RecentFiles" under the keys "Dictionary1" ..
// "Dictionary8", "Rules1" .., "Text1" .. (paths stored as the "Files" keys
// store theirs); every other key of the file stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "storage/file_kind.h"

namespace zerkalon {

inline constexpr const char* kRecentFilesSection = "RecentFiles";
inline constexpr std::size_t kRecentFilesMax = 8;

// The list rules, on values. `path` first, an equal entry further down
// dropped, then cut to `max` entries; repeats and empty entries already in
// `list` (a hand-edited file) are dropped too. An empty `path` only tidies.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path,
                                        std::size_t max = kRecentFilesMax);
// The list without `path` (and tidied as above).
std::vector<std::string> WithoutRecentFile(std::vector<std::string> list, const std::string& path);

// The stored list of a kind (reading writes nothing; a missing or unreadable
// settings file gives an empty list).
std::vector<std::string> ReadRecentFiles(const std::string& settingsDir, FileKind kind);

// Records a file loaded or saved, or forgets one (a file that is gone):
// the stored list is read, changed and written back under the settings
// folder's lock, so two windows recording at once keep both files.
// SettingsWriteError when the settings file cannot be written (it stays as
// it was).
void AddRecentFile(const std::string& settingsDir, FileKind kind, const std::string& path);
void RemoveRecentFile(const std::string& settingsDir, FileKind kind, const std::string& path);

}  // namespace zerkalon
