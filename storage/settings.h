// The settings file zerkalon.ini in the program's folder: the window settings
// read when the main window is created and written when it closes, and the
// paths of the data files last loaded or saved.
//
// Keys: "Files"/"Rulez", "Files"/"Dictionary" (paths); "Settings"/
// "MinWordLength" (3..100), "UpperCase", "UniqOnly", "LowerCase", "LatAlso"
// (booleans); "Sizes"/"Height", "Width", "Top", "Left" (window bounds).
#pragma once

#include <string>
#include <string_view>

#include "engine/search_options.h"

namespace zerkalon {

inline constexpr const char* kSettingsFileName = "zerkalon.ini";
inline constexpr const char* kFilesSection = "Files";
inline constexpr const char* kRulesKey = "Rulez";
inline constexpr const char* kDictionaryKey = "Dictionary";

// appDir + "/zerkalon.ini".
std::string SettingsPath(std::string_view appDir);

// Outer bounds of the main window in screen pixels.
struct WindowBounds {
    int left = 20;
    int top = 20;
    int width = 500;
    int height = 500;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// What the settings file keeps of the main window between two runs.
struct WindowSettings {
    SearchOptions options;
    WindowBounds bounds;
    bool lexicon = true;  // restore and detect consult the hunspell lexicons
    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The stored window settings (writing nothing): a missing or unreadable file
// or key gives the defaults; MinWordLength is clamped to 3..100.
WindowSettings ReadWindowSettings(const std::string& appDir);

// Writes "Sizes" (Height, Width, Top, Left) and "Settings" (MinWordLength,
// UpperCase, UniqOnly, LowerCase, LatAlso, Lexicon) in that order, with one
// replacement of the file. A failed write raises SettingsWriteError ("Unable
// to write to %s") and leaves the file as it was: none of the ten keys is
// written. The "Files" keys are not touched.
void WriteWindowSettings(const std::string& appDir, const WindowSettings& settings);

// The data-file path stored under "Files"/`key` (kRulesKey or
// kDictionaryKey); "" when there is none.
std::string ReadFilePath(const std::string& appDir, std::string_view key);

// Stores a data-file path under "Files"/`key` (kRulesKey or kDictionaryKey).
// The path is stored in Windows-1251 when all its characters have one, else
// as its own bytes. SettingsWriteError on failure.
void StoreFilePath(const std::string& appDir, std::string_view key, const std::string& path);

// The path a stored "Files" value names (the inverse of StoreFilePath's
// encoding; an empty value gives an empty path).
std::string FilePathFromSetting(const std::string& value);
// A path as StoreFilePath stores it: Windows-1251 when all its characters
// have one, else its own bytes.
std::string SettingFromFilePath(const std::string& path);

}  // namespace zerkalon
