// Whole-file reads and safe whole-file writes, shared by every save of the
// program (rules, dictionary, texts).
#pragma once

#include <string>
#include <string_view>

namespace zerkalon {

// All bytes of the file, exactly as stored. EFOpenError ("Cannot open file
// %s") when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Replaces the file's content with `bytes` without ever leaving a mix of old
// and new: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the target only when complete. On failure
// the target is untouched and the temporary file removed.
//  - EFCreateError ("Cannot create file %s") when the temporary file cannot be
//    made, the target or its folder is read-only (no write permission bit at
//    all, which refuses root too), or the rename fails;
//  - EWriteError ("Stream write error") when the write stops short.
// A new file gets the usual permissions; a replaced file keeps its own.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Test seam for the low-level write: given the bytes asked for, returns how
// many the "disk" accepts (less simulates a full disk). Null restores the
// real behaviour.
using WriteLimiter = std::size_t (*)(std::size_t requested);
void SetWriteLimiterForTesting(WriteLimiter limiter);

}  // namespace zerkalon
