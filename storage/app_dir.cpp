/*
 * Finds the folder of the running executable and picks the folder for the user's files. AppDir
 * resolves the executable's link and leaves the cutting to AppDirOf; UserFilesDir tests the folder
 * it is given, falls back to one built from the environment, and fills that with the shipped files
 * it lacks. No state is kept, so each call asks the file system again.
 */
#include "storage/app_dir.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "storage/errors.h"
#include "storage/file_io.h"
#include "storage/safe_save.h"

namespace zerkalon {

// For "/opt/app/zerkalon" the last slash is at 8, which gives "/opt/app".
std::string AppDirOf(std::string_view exePath) {
    const std::size_t slash = exePath.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // The root keeps its separator, as does a folder ending in a doubled one.
    if (slash == 0 || exePath[slash - 1] == '/') return std::string(exePath.substr(0, slash + 1));
    return std::string(exePath.substr(0, slash));
}

std::string AppDir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return AppDirOf(exe.string());
}

std::string AppFile(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

std::string AppFile(std::string_view name) { return AppFile(AppDir(), name); }

bool IsWritableFolder(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Creating or replacing an entry takes search permission on the folder as well as write
    // permission, hence X_OK. The mode bits are tested apart because access() grants root writing
    // without them.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool IsSystemProgramFolder(const std::string& dir) {
    struct stat st {};
    // lstat does not follow links, so a mark that is a dangling link still counts. A failed lstat
    // reads as no mark.
    return ::lstat(AppFile(dir, kSystemInstallMarkName).c_str(), &st) == 0;
}

std::string UserConfigDirOf(const char* xdgConfigHome, const char* home) {
    // Relative values are to be ignored, as the XDG base directory rules say.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return AppFile(xdgConfigHome, "zerkalon");
    if (home && home[0] == '/') return AppFile(home, ".config/zerkalon");
    return {};
}

std::string UserFilesDir(const std::string& appDir) {
    if (!IsSystemProgramFolder(appDir) && IsWritableFolder(appDir)) return appDir;
    const std::string dir = UserConfigDirOf(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    std::error_code error;
    if (dir.empty()) return appDir;
    std::filesystem::create_directories(dir, error);
    if (error || !IsWritableFolder(dir)) return appDir;
    for (const char* name : kShippedDataFiles) {
        const std::string shipped = AppFile(appDir, name);
        const std::string own = AppFile(dir, name);
        // This runs on each call that gets here, so a shipped file the user has deleted is copied
        // in again.
        if (std::filesystem::exists(own, error) || !std::filesystem::is_regular_file(shipped, error)) continue;
        // A copy that fails leaves no file; start-up then reports it missing.
        try {
            // The read finishes before SaveFile is entered, so an unreadable source throws before
            // the target is touched. Catching inside the loop lets the other files still be
            // copied.
            SaveFile(own, ReadFileBytes(shipped));
        } catch (const StorageError&) {
        }
    }
    return dir;
}

}  // namespace zerkalon
