#include "counts_text.h"

#include <cstring>

#include "search_texts.h"

namespace zerkalon {

TextCounts CountText(std::string_view text) {
    TextCounts c;
    c.chars = static_cast<std::int64_t>(text.size());
    if (text.empty()) return c;
    std::int64_t pairs = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
        if (!hit) break;
        p = static_cast<const char*>(hit) + 1;
        if (p < end && *p == '\n') {
            ++pairs;
            ++p;
        }
    }
    const bool lastEmpty = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
    c.lines = pairs + 1 - (lastEmpty ? 1 : 0);
    return c;
}

std::string CountsText(TextCounts counts) {
    std::string s(texts::kLinesLabel);
    s += std::to_string(counts.lines);
    s += texts::kCharsLabel;
    s += std::to_string(counts.chars);
    return s;
}

}  // namespace zerkalon
