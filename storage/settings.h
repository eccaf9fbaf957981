// The settings file zerkalon.ini in the user's folder (app_dir.h): its path, and the
// paths of the data files last loaded or saved. (The window settings it also
// holds are read and written by app/window_settings.h.)
//
// Keys: "Files"/"Rulez", "Files"/"Dictionary" (paths).
#pragma once

#include <string>
#include <string_view>

namespace zerkalon {

inline constexpr const char* kSettingsFileName = "zerkalon.ini";
inline constexpr const char* kFilesSection = "Files";
inline constexpr const char* kRulesKey = "Rulez";
inline constexpr const char* kDictionaryKey = "Dictionary";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kSizesSection = "Sizes";

// userFolder + "/zerkalon.ini".
std::string SettingsPath(std::string_view userFolder);

// The data-file path stored under "Files"/`key` (kRulesKey or
// kDictionaryKey); "" when there is none.
std::string ReadFilePath(const std::string& userFolder, std::string_view key);

// Stores a data-file path under "Files"/`key` (kRulesKey or kDictionaryKey).
// The path is stored in Windows-1251 when all its characters have one, else
// as its own bytes. SettingsWriteError on failure.
void StoreFilePath(const std::string& userFolder, std::string_view key, const std::string& path);

// The path a stored "Files" value names (the inverse of StoreFilePath's
// encoding; an empty value gives an empty path).
std::string FilePathFromSetting(const std::string& value);
// A path as StoreFilePath stores it: Windows-1251 when all its characters
// have one, else its own bytes.
std::string SettingFromFilePath(const std::string& path);

}  // namespace zerkalon
