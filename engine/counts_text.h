// CountText: the line and character counts of a text, as a text area's
// status line shows them.
//
// chars is the number of bytes, each line break counted as its two
// characters. lines is the number of CR LF pairs plus one, less one when the
// text after the last CR LF (or the whole text, when there is none) is
// empty: an empty text has 0 lines and a final line break starts no further
// line. Only CR LF pairs break lines.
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

// The CR LF pairs in a text.
std::int64_t CountLineBreaks(std::string_view text);

// The status line for the counts: "Количество строк: N, Количество
// символов: M" (Windows-1251).
std::string CountsText(TextCounts counts);
// The same for the text itself: CountsText(CountText(text)).
std::string CountsText(std::string_view text);

}  // namespace zerkalon
