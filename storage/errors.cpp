/*
 * Builds the open and create error texts by appending the path unchanged.
 */
#include "storage/errors.h"

namespace zerkalon {

std::string CannotOpenMessage(const std::string& path) { return "Cannot open file " + path; }
std::string CannotCreateMessage(const std::string& path) { return "Cannot create file " + path; }

}  // namespace zerkalon
