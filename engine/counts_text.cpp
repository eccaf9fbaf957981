/*
 * Counts a text's bytes and CR LF-separated lines, and puts both numbers into a Russian sentence
 * encoded in Windows-1251.
 */
#include "engine/counts_text.h"

#include <cstring>

namespace zerkalon {

std::int64_t CountLineBreaks(std::string_view text) {
    std::int64_t pairs = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
        if (!hit) break;
        p = static_cast<const char*>(hit) + 1;
        // A CR without LF isn't counted, and p stays on the byte after it, so "\r\r\n" still gives
        // one pair.
        if (p < end && *p == '\n') {
            ++pairs;
            ++p;
        }
    }
    return pairs;
}

TextCounts CountText(std::string_view text) {
    TextCounts c;
    c.chars = static_cast<std::int64_t>(text.size());
    // The formula below would give an empty text one line.
    if (text.empty()) return c;
    const std::int64_t pairs = CountLineBreaks(text);
    // A closing CR LF ends the last line without opening another: "a\r\nb\r\n" has 2 pairs, so 2 +
    // 1 - 1 = 2 lines.
    const bool lastEmpty = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
    c.lines = pairs + 1 - (lastEmpty ? 1 : 0);
    return c;
}

std::string CountsText(TextCounts counts) {
    // Количество строк: N, Количество символов: M
    std::string s("\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xF1\xF2\xF0\xEE\xEA: ");
    s += std::to_string(counts.lines);
    s += ", \xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2: ";
    s += std::to_string(counts.chars);
    return s;
}

std::string CountsText(std::string_view text) { return CountsText(CountText(text)); }

}  // namespace zerkalon
