// The main window's settings as the settings file keeps them between two
// runs: the search options and the window's outer bounds.
//
// Keys: "Settings"/"MinWordLength" (3..100), "UpperCase", "UniqOnly",
// "LowerCase", "LatAlso", "Lexicon" (booleans); "Sizes"/"Height", "Width",
// "Top", "Left" (window bounds).
#pragma once

#include <string>

#include "engine/search_options.h"

namespace zerkalon {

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
WindowSettings ReadWindowSettings(const std::string& userFolder);

// Writes "Sizes" (Height, Width, Top, Left) and "Settings" (MinWordLength,
// UpperCase, UniqOnly, LowerCase, LatAlso, Lexicon) in that order, with one
// replacement of the file. A failed write raises SettingsWriteError ("Unable
// to write to %s") and leaves the file as it was: none of the ten keys is
// written. The "Files" keys are not touched.
void WriteWindowSettings(const std::string& userFolder, const WindowSettings& settings);

}  // namespace zerkalon
