#include "app_dir.h"

#include <filesystem>
#include <system_error>

namespace zerkalon {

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

std::string AppFile(std::string_view appDir, std::string_view name) {
    std::string path(appDir);
    path += '/';
    path += name;
    return path;
}

std::string AppFile(std::string_view name) { return AppFile(AppDir(), name); }

}  // namespace zerkalon
