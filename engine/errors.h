// Error kinds raised by the engine. Each carries the exact message users see
// in the general error display.
#pragma once

#include <stdexcept>
#include <string>

namespace zerkalon {

// Base of every error the engine raises on purpose.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// List index out of range, or a change refused on a sorted list.
class WordListError : public Error {
    using Error::Error;
};
// Character position outside 1..length.
class PositionError : public Error {
    using Error::Error;
};
// A rule key containing "=".
class RuleKeyError : public Error {
    using Error::Error;
};

// Message texts, kept in one place so callers and tests agree on them.
std::string ListIndexMessage(long long index);  // "List index out of bounds (%d)"
inline constexpr const char* kSortedListMessage = "Operation not allowed on sorted list";
inline constexpr const char* kKeyEqualsMessage = "Key may not contain equals sign (\"=\")";

}  // namespace zerkalon
