// WordSet: the words of a dictionary text, for asking whether it holds a
// word. Words are equal as the program compares them (CompareStrings() == 0:
// equal once both are lower-cased, so letter case is ignored); the lines are
// split as a word list splits a text (CR LF, CR or LF end a line, a NUL byte
// ends the text).
//
// Built for millions of look-ups: the lower-cased words sit in one buffer,
// found through an open-addressing table of their hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

class WordSet {
public:
    WordSet() = default;
    explicit WordSet(std::string_view dictionaryText);

    bool Holds(std::string_view word) const;
    std::size_t Size() const { return count_; }

private:
    // A slot of the table. Most words are told apart by their first bytes
    // alone, and short words wholly, without reading words_.
    struct Slot {
        std::uint64_t head = 0;   // the word's first 8 bytes, padded with zeros
        std::uint64_t where = 0;  // 0 empty, else (offset:40 | length:24 bits) + 1 in words_
    };
    static std::uint64_t Hash(std::string_view lowered);
    static std::uint64_t Head(std::string_view lowered);
    // The slot of `lowered`: its own, or the empty one where it would go.
    std::size_t Find(std::string_view lowered, std::uint64_t hash) const;

    std::string words_;  // lower-cased words, back to back
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::size_t longest_ = 0;  // of the words held
};

}  // namespace zerkalon
