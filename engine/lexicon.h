// A language's words, as the look-alike commands ask about them. The engine
// knows no files: a lexicon is loaded outside it (lexicon/) and handed in.
#pragma once

#include <cstddef>
#include <string_view>

namespace zerkalon {

class Lexicon {
public:
    // No language's word is longer (in bytes); a lexicon is never asked
    // about a longer one, so a word as large as the text costs nothing here.
    static constexpr std::size_t kLongestWord = 100;

    virtual ~Lexicon() = default;

    // Whether `word` (Windows-1251 bytes) is a word of the language. A word
    // written with a capital first letter or all in capitals counts as the
    // word it capitalises. Safe to call from several threads at once.
    virtual bool Knows(std::string_view word) const = 0;
};

}  // namespace zerkalon
