// libzerkalon: the engine of Zerkalon as a library. It finds Russian words
// written only with Cyrillic letters that look like Latin ones, rewrites
// them into their Latin look-alikes (mirror), back (restore) and lists them
// (detect), giving exactly what zerkalon-cli gives.
//
//   #include <zerkalon/zerkalon.h>
//
//   auto rules = zerkalon::Rules::FromFile("/usr/lib/zerkalon/default.zkp");
//   for (const std::string& w : zerkalon::FindWords(text, rules)) std::cout << w << '\n';
//
// Build with CMake (find_package(Zerkalon) and Zerkalon::zerkalon) or
// pkg-config (pkg-config --cflags --libs zerkalon).
#pragma once

#include "zerkalon/data.h"
#include "zerkalon/encoding.h"
#include "zerkalon/errors.h"
#include "zerkalon/look_alikes.h"
#include "zerkalon/options.h"
#include "zerkalon/search.h"

namespace zerkalon {

// The library's version, "MAJOR.MINOR.PATCH".
ZERKALON_API const char* Version();

}  // namespace zerkalon
