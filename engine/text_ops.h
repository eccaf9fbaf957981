// Operations on single texts (Windows-1251 byte strings). Positions count
// from 1, as the search stages use them.
#pragma once

#include <string>
#include <string_view>

namespace zerkalon {

// The byte at a position; PositionError when the position is below 1 or above
// the length (so for any position of an empty text).
char CharAt(std::string_view text, long long position);

// Byte-wise equality: same length and same bytes, letter case matters.
inline bool SameBytes(std::string_view a, std::string_view b) { return a == b; }

// A text of length 1 holding the byte.
inline std::string OneChar(char c) { return std::string(1, c); }

// Inserts `what` into `target` at a position: below 1 counts as 1, beyond the
// end appends.
void InsertText(std::string_view what, std::string& target, long long position);

// Removes up to `count` characters starting at the position. Nothing happens
// for a position below 1 or beyond the length, or a count of 0 or less; a
// count that runs past the end stops at the end.
void DeleteText(std::string& text, long long position, long long count);

}  // namespace zerkalon
