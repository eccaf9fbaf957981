// Errors of the file layer. Each carries the exact message users see in the
// general error display.
#pragma once

#include <stdexcept>
#include <string>

namespace zerkalon {

// Base of every error the file layer raises on purpose.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened for reading.
class FileOpenError : public StorageError {
    using StorageError::StorageError;
};
// A file that cannot be created (or replaced).
class FileCreateError : public StorageError {
    using StorageError::StorageError;
};
// A write that stopped short.
class FileWriteError : public StorageError {
    using StorageError::StorageError;
};

// Message texts, kept in one place so callers and tests agree on them.
std::string CannotOpenMessage(const std::string& path);    // "Cannot open file %s"
std::string CannotCreateMessage(const std::string& path);  // "Cannot create file %s"
inline constexpr const char* kIncompleteWriteMessage = "The file was not written completely";

}  // namespace zerkalon
