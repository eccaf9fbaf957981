// The settings file zerkalon.ini in the program's folder: what the main
// window reads from it when it is created and writes to it when it closes,
// and the storing of the data-file paths.
//
// Keys: "Files"/"Rulez", "Files"/"Dictionary" (paths); "Settings"/
// "MinWordLength" (3..100), "UpperCase", "UniqOnly", "LowerCase", "LatAlso"
// (booleans); "Sizes"/"Height", "Width", "Top", "Left" (window bounds).
#pragma once

#include <string>
#include <string_view>

#include "controls.h"

namespace zerkalon {

inline constexpr const char* kSettingsFileName = "zerkalon.ini";
inline constexpr const char* kFilesSection = "Files";
inline constexpr const char* kRulesKey = "Rulez";
inline constexpr const char* kDictionaryKey = "Dictionary";

// appDir + "/zerkalon.ini".
std::string SettingsPath(std::string_view appDir);

// The main window's creation sequence after AppDir is formed: reads the
// settings file (writing nothing to it), loads the start-up rules file into
// the grid and dictionary into Memo1 (configured path, else the default file,
// else "File not found!"), sets the spinner (clamped to 3..100) and the four
// check boxes, the window bounds, and shows the dictionary page.
// A start-up file that exists but cannot be read does not stop the other
// steps (so the next close does not overwrite stored options with defaults);
// the first such error is raised after all steps ran.
void RunStartUp(MainFormControls& form, const std::string& appDir);

// The main window's close: writes "Sizes" (Height, Width, Top, Left) and
// "Settings" (MinWordLength, UpperCase, UniqOnly, LowerCase, LatAlso) in that
// order, with one replacement of the file. A failed write raises
// EIniFileException ("Unable to write to %s") and leaves the file as it was:
// none of the nine keys is written. The "Files" keys are not touched.
void RunClose(MainFormControls& form, const std::string& appDir);

// Stores a data-file path under "Files"/`key` (kRulesKey or kDictionaryKey).
// The path is stored in Windows-1251 when all its characters have one, else
// as its own bytes. EIniFileException on failure.
void StoreFilePath(const std::string& appDir, std::string_view key, const std::string& path);

// The path a stored "Files" value names (the inverse of StoreFilePath's
// encoding; an empty value gives an empty path).
std::string FilePathFromSetting(const std::string& value);

}  // namespace zerkalon
