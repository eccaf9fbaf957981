// Where words end: the search run's delimiters, and for whole texts also the
// line ends.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zerkalon {

// The characters the search run splits a text at (space tab . , ! ? : ; "
// ( ) [ ] { } * \ / -).
inline constexpr std::string_view kSearchDelimiters = " \t.,!?:;\"()[]{}*\\/-";

namespace word_breaks_detail {
constexpr std::array<bool, 256> Table(bool lineEnds) {
    std::array<bool, 256> t{};
    for (unsigned char c : kSearchDelimiters) t[c] = true;
    if (lineEnds) t['\r'] = t['\n'] = true;
    return t;
}
inline constexpr std::array<bool, 256> kDelimiter = Table(false);
inline constexpr std::array<bool, 256> kBreak = Table(true);
}  // namespace word_breaks_detail

inline bool IsSearchDelimiter(char c) { return word_breaks_detail::kDelimiter[static_cast<unsigned char>(c)]; }

// A word of a text is a maximal run of characters for which this is false:
// the delimiters, CR and LF. Every other byte, NUL included, belongs to words.
inline bool IsWordBreak(char c) { return word_breaks_detail::kBreak[static_cast<unsigned char>(c)]; }

// Calls fn(begin, end) for every word of text[from, to), in order; `from`
// and `to` lie between words.
template <typename Fn>
void ForEachWord(std::string_view text, std::size_t from, std::size_t to, Fn&& fn) {
    const char* t = text.data();
    std::size_t i = from;
    for (;;) {
        while (i < to && IsWordBreak(t[i])) ++i;
        if (i == to) return;
        const std::size_t begin = i;
        while (i < to && !IsWordBreak(t[i])) ++i;
        fn(begin, i);
    }
}

}  // namespace zerkalon
