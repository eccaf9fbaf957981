// The program's folder (AppDir) and the addresses of its own files.
#pragma once

#include <string>
#include <string_view>

namespace zerkalon {

// The folder part of an executable's full path: the text before its last
// "/", except that the root keeps its separator ("/zerkalon" gives "/").
// A path without "/" gives ".".
std::string AppDirOf(std::string_view exePath);

// AppDirOf the running executable (resolved through /proc/self/exe).
std::string AppDir();

// appDir + "/" + name, with no check for a separator already there (the
// root gives "//name", which the file system reads as "/name").
std::string AppFile(std::string_view appDir, std::string_view name);
// The same in the running program's folder.
std::string AppFile(std::string_view name);

}  // namespace zerkalon
