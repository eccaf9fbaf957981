// CompactWordList: the search run's working list of words, held compactly.
//
// The words lie in one WordArena (word_arena.h) and the list is an array of
// their offsets, so a word costs its bytes, one byte of length and 8 bytes
// of index: a list of millions of short words takes a fraction of what one
// std::string per word takes, and putting it in order moves only offsets.
// The order and the rules of equal words are those of WordList
// (word_list.h): CompareStrings order, case ignored; Sorted mode only says
// that the list is kept in that order.
//
// The search stages change the list through Index() (dropping words),
// MutableFirstByte() and Rewrite(); everything else reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/word_arena.h"

namespace zerkalon {

class CompactWordList {
public:
    using StopQuestion = std::function<bool()>;

    CompactWordList() = default;

    int Count() const { return static_cast<int>(index_.size()); }
    std::string_view Get(std::size_t index) const { return words_.At(index_[index]); }

    // Every word followed by CR LF (what WordList::Text gives for the same lines).
    std::string Text() const;
    // The words as strings, in list order.
    std::vector<std::string> Lines() const;

    // Makes the list every word of `words` in their order (they must differ
    // byte for byte, such as the distinct lines of a text in order of first
    // appearance), then, in sorted mode, puts it in order and drops every
    // word equal (case ignored) to one before it: the list one-by-one adding
    // to a sorted WordList gives. No word is copied.
    //
    // `stop`, when given, is asked now and then while the words are put in
    // order (every few thousand comparisons: well under a millisecond
    // apart). Once it says yes the work ends there and SetDistinctWords
    // returns false: the list holds every word in the order given, repeats
    // by case kept, still marked sorted (a stopped run publishes it as it
    // stands and sorts nothing more).
    bool SetDistinctWords(WordArena words, const StopQuestion& stop = {});

    bool Sorted() const { return sorted_; }
    // true on an unsorted list sorts it as WordList::Sort does (repeats kept,
    // the same order); false only clears the flag.
    void SetSorted(bool sorted);

    // The list as the arena offsets of its words, for removing words in
    // place (any subsequence of the index stays a valid list).
    std::vector<std::uint64_t>& Index() { return index_; }
    // The word's first byte, to change in place.
    char& MutableFirstByte(std::size_t index) { return *words_.MutableData(index_[index]); }
    // Replaces the words in list order by what rewrite(index, word, out)
    // leaves in `out` (empty at each call); rewrite returns whether to go
    // on: once it says no, the words after that one stay as they are. The
    // words move to a new arena, built while the old one is still there.
    // Should rewrite throw, the list is left empty.
    using Rewriter = std::function<bool(std::size_t index, std::string_view word, std::string& out)>;
    void Rewrite(const Rewriter& rewrite);

    // Drops every word and frees the memory.
    void Clear();

private:
    void Sort();

    WordArena words_;
    std::vector<std::uint64_t> index_;
    bool sorted_ = false;
};

}  // namespace zerkalon
