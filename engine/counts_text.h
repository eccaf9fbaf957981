// CountsText: the status line of a text area, "Количество строк: N,
// Количество символов: M".
//
// M is the number of bytes, each line break counted as its two characters.
// N is the number of CR LF pairs plus one, less one when the text after the
// last CR LF (or the whole text, when there is none) is empty: an empty text
// has 0 lines and a final line break starts no further line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zerkalon {

struct TextCounts {
    std::int64_t lines = 0;
    std::int64_t chars = 0;
    friend bool operator==(const TextCounts&, const TextCounts&) = default;
};

TextCounts CountText(std::string_view text);

// The status text for the counts, Windows-1251.
std::string CountsText(TextCounts counts);

}  // namespace zerkalon
