// The main window's start-up and close sequences over values.
#pragma once

#include <exception>
#include <string>

#include "app/window_port.h"
#include "app/window_settings.h"
#include "storage/settings.h"

namespace zerkalon::app {

inline constexpr const char* kFileNotFound = "File not found!";

struct StartUp {
    // For the window to apply: options and outer bounds, then the dictionary
    // page is shown.
    WindowSettings settings;
    // The first start-up file that exists but could not be read; raise it
    // once everything else was applied, so the next close does not overwrite
    // stored options with defaults.
    std::exception_ptr fileError;
};

// Reads the settings file (writing nothing to it) and loads the start-up
// rules and dictionary into the window: the configured path when a file
// exists there, else the default file beside the program, else none. A
// loaded file's full path is shown; with none, "File not found!" is shown and
// the content stays as it is.
StartUp RunStartUp(WindowPort& window, const std::string& userFolder);

// The close: the window's settings into the settings file (see
// WriteWindowSettings). SettingsWriteError leaves the file as it was.
void RunClose(const std::string& userFolder, const WindowSettings& settings);

}  // namespace zerkalon::app
