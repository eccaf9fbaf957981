// SearchOptions: the five settings of a search run, under the names the
// settings file stores them with.
#pragma once

#include <cstdint>

namespace zerkalon {

struct SearchOptions {
    // Shortest word kept by the short-word stage. Every place a user sets it
    // (the spinner, the settings file, the command line) keeps it within
    // kMinWordLengthLow..kMinWordLengthHigh; the run compares it as given.
    std::int16_t minWordLength = 3;
    bool upperCase = false;         // capitalise the first letter of every word
    bool onlyNewWords = false;      // drop the words the dictionary already holds
    bool lowerCase = false;         // lower-case the whole text before splitting
    bool latinAlsoAllowed = false;  // first letters of the Latin side count as allowed letters

    static constexpr std::int16_t kMinWordLengthLow = 3;
    static constexpr std::int16_t kMinWordLengthHigh = 100;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

}  // namespace zerkalon
