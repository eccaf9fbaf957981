// Shortening a path to fit a label, by dropping leading folders behind a
// "..." marker: /home/u/data/mine.zkp becomes in turn /.../u/data/mine.zkp,
// /.../data/mine.zkp, /.../mine.zkp, .../mine.zkp and mine.zkp, and the
// first that fits is taken. A network path //server/share/x.zkw becomes
// /.../server/share/x.zkw, /.../share/x.zkw and so on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zerkalon {

using TextWidthFn = std::function<int(std::string_view)>;

// The path itself when it fits in `maxWidth` (as measured by `width`); else
// the first shortened form that fits; else the file name alone, which may
// still be wider.
std::string MinimizeName(const std::string& path, int maxWidth, const TextWidthFn& width);

}  // namespace zerkalon
