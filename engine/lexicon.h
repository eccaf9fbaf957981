// A language's words, as the look-alike commands ask about them. The engine
// knows no files: a lexicon is loaded outside it (lexicon/) and handed in.
#pragma once

#include <string_view>

namespace zerkalon {

class Lexicon {
public:
    virtual ~Lexicon() = default;

    // Whether `word` (Windows-1251 bytes) is a word of the language. A word
    // written with a capital first letter or all in capitals counts as the
    // word it capitalises. Safe to call from several threads at once.
    virtual bool Knows(std::string_view word) const = 0;
};

}  // namespace zerkalon
