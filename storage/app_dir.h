// The program's folder (AppDir), the addresses of its files, and the folder
// where each user's settings and own rules and dictionary live.
#pragma once

#include <string>
#include <string_view>

namespace zerkalon {

// The default rules and dictionary, shipped in the program folder.
inline constexpr const char* kDefaultRulesName = "default.zkp";
inline constexpr const char* kDefaultDictionaryName = "default.zkw";
// Every default data file shipped in the program folder, copied into a
// user's files folder on first use (see UserFilesDir). A new shipped data
// file is added here.
inline constexpr const char* kShippedDataFiles[] = {kDefaultRulesName, kDefaultDictionaryName};

// The mark that install puts into a program folder under a system prefix
// (/usr, /usr/local: the package, or cmake --install there). Such a folder
// is never written, whoever runs the program, root included: settings and
// the user's own files go to the user's config folder.
inline constexpr const char* kSystemInstallMarkName = "system-install";

// Whether the folder holds the system install mark.
bool IsSystemProgramFolder(const std::string& dir);

// The folder part of an executable's full path: the text before its last
// "/", except that the root keeps its separator ("/zerkalon" gives "/").
// A path without "/" gives ".".
std::string AppDirOf(std::string_view exePath);

// AppDirOf the running executable (resolved through /proc/self/exe).
std::string AppDir();

// folder + "/" + name, with no check for a separator already there (the
// root gives "//name", which the file system reads as "/name").
std::string AppFile(std::string_view folder, std::string_view name);
// The same in the running program's folder.
std::string AppFile(std::string_view name);

// Whether the running user may make and replace files in the folder: it is
// writable for them and has a write permission bit at all (saves refuse a
// folder without one, even for root).
bool IsWritableFolder(const std::string& dir);

// The user's own Zerkalon folder by the XDG rules: $XDG_CONFIG_HOME/zerkalon,
// or $HOME/.config/zerkalon when XDG_CONFIG_HOME is unset, empty or not an
// absolute path. Empty when neither gives an absolute folder. Arguments are
// the two variables' values (null when unset).
std::string UserConfigDirOf(const char* xdgConfigHome, const char* home);

// The folder that holds this user's settings file and own rules and
// dictionary, given the program folder:
//  - the program folder itself while it is writable and not a system
//    install (the build tree, a portable copy or an install for one user
//    keep everything beside the program);
//  - otherwise (a system-wide install, e.g. the package under /usr) the
//    user's config folder (UserConfigDirOf the environment), made on first
//    use; each shipped data file it lacks is copied in from the program
//    folder, so the user starts from the defaults and never changes the
//    shipped ones. A file the user already has is never replaced.
// When the config folder cannot be made (or no home is known), the program
// folder is returned: the defaults are still read, and a save then reports
// the folder it cannot write (SaveFile refuses a system program folder).
std::string UserFilesDir(const std::string& appDir);

}  // namespace zerkalon
