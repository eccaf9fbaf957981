#include "engine/errors.h"

namespace zerkalon {

std::string ListIndexMessage(long long index) { return "List index out of bounds (" + std::to_string(index) + ")"; }
std::string CannotOpenMessage(const std::string& path) { return "Cannot open file " + path; }
std::string CannotCreateMessage(const std::string& path) { return "Cannot create file " + path; }

}  // namespace zerkalon
