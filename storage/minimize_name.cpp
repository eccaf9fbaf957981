#include "storage/minimize_name.h"

namespace zerkalon {
namespace {

constexpr std::string_view kMarker = ".../";

// Drops the first folder of a folder part, leaving the marker in its place:
// "/a/b/" gives "/.../b/", "/.../b/" gives "/.../", "a/" gives ".../".
std::string CutFirstFolder(std::string folder) {
    if (folder == "/") return {};
    const bool leading = folder.front() == '/';
    if (leading) folder.erase(0, 1);
    // Only a real marker is skipped; a folder such as ".config" is a folder.
    if (folder.starts_with(kMarker)) folder.erase(0, kMarker.size());
    const std::size_t slash = folder.find('/');
    folder = slash == std::string::npos ? std::string() : std::string(kMarker) + folder.substr(slash + 1);
    if (leading) folder.insert(0, 1, '/');
    return folder;
}

}  // namespace

std::string MinimizeName(const std::string& path, int maxWidth, const TextWidthFn& width) {
    std::string result = path;
    const std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    while (!folder.empty() && width(result) > maxWidth) {
        folder = folder == "/.../" ? std::string(kMarker) : CutFirstFolder(std::move(folder));
        result = folder + name;
    }
    return result;
}

}  // namespace zerkalon
