/*
 * Formats a rejected list index: -1 gives "List index out of bounds (-1)".
 */
#include "engine/errors.h"

namespace zerkalon {

std::string ListIndexMessage(long long index) { return "List index out of bounds (" + std::to_string(index) + ")"; }

}  // namespace zerkalon
