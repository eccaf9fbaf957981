// Carrying what was found on a working text (Windows-1251) over to another
// form of the same text, such as the UTF-8 text it was made from, whose
// words line up with it: the same breaks, in the same order, between words
// that may differ in length. That holds when every character outside the
// breaks became one byte that is no break, and every break stayed itself
// (so for a working text made from UTF-8).
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/word_breaks.h"

namespace zerkalon {

class WordAlignment {
public:
    WordAlignment(std::string_view working, std::string_view other) : w_(working), o_(other) {}

    struct Span {
        std::size_t begin, end;
    };
    // Where the word that starts at `workingBegin` in the working text lies
    // in the other form. Ask for words in text order.
    Span OtherWord(std::size_t workingBegin) {
        while (wi_ < workingBegin && wi_ < w_.size() && oi_ < o_.size()) {
            if (IsWordBreak(w_[wi_])) {
                ++wi_;
                ++oi_;
                continue;
            }
            while (wi_ < w_.size() && !IsWordBreak(w_[wi_])) ++wi_;
            while (oi_ < o_.size() && !IsWordBreak(o_[oi_])) ++oi_;
        }
        Span s{oi_, oi_};
        while (s.end < o_.size() && !IsWordBreak(o_[s.end])) ++s.end;
        return s;
    }

private:
    std::string_view w_, o_;
    std::size_t wi_ = 0, oi_ = 0;  // the same place in both
};

}  // namespace zerkalon
