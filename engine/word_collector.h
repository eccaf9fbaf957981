// WordCollector: the splitting of a text into lines and the distinct-word
// pass over them, for a text given in pieces of any size, on every core.
//
// The lines are the ones a search run's splitting gives: every delimiter
// (space tab . , ! ? : ; " ( ) [ ] { } * \ / -) and every CR LF, CR or LF
// ends a line, a NUL byte ends the text, and a line end at the very end adds
// no empty line. Only the distinct lines are kept (first spelling, in order
// of first appearance: see DistinctWords), so memory follows the vocabulary,
// not the text.
//
// The text is cut into chunks at line ends; each chunk is split and reduced
// to its own distinct lines on a worker thread, and the chunks' sets are
// joined in text order, so the result is the one a single pass gives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "engine/distinct_words.h"

namespace zerkalon {

// What a text leaves for the stages after the splitting.
struct CollectedWords {
    DistinctWords words;             // its distinct lines, in order of first appearance
    std::uint64_t length = 0;        // its bytes, up to a NUL byte
    bool endedAtNul = false;         // a NUL byte ended it: nothing after belongs to the text
    bool breakAddsEmptyLine = true;  // a line break after it would end one more, empty, line
};

// Makes `into` the collection of the text of `into`, a line break (LF), and
// the text of `later`: what several texts named at once, or the shards of
// one text, add up to. Nothing is added once a NUL byte has ended the text.
void AppendText(CollectedWords& into, const CollectedWords& later);

// Makes `words` the collection of its text lower-cased: each lower-cased
// word's first appearance, the same as lower-casing the text first (a part
// made without lower-casing, merged by a lower-casing run).
void LowerCaseWords(CollectedWords& words);

class WordCollector {
public:
    struct Options {
        bool lowerCase = false;  // lower-case every byte first, as the run's option does
        unsigned threads = 0;    // worker threads; 0: one per core
        std::size_t chunkBytes = std::size_t{4} << 20;
        // CollectWords only: once this reads true, chunks not yet begun are
        // skipped and the result is incomplete (for a run that was stopped).
        const std::atomic<bool>* cancel = nullptr;
        // CollectWords only: the bytes of the chunks done so far, added as
        // each one ends (in any order), for a caller that shows progress.
        std::atomic<std::uint64_t>* collected = nullptr;
    };

    WordCollector() : WordCollector(Options{}) {}
    explicit WordCollector(Options options);
    ~WordCollector();  // waits for the chunks under way
    WordCollector(const WordCollector&) = delete;
    WordCollector& operator=(const WordCollector&) = delete;

    // The next bytes of the text (copied). Bytes after a NUL byte are ignored.
    void Add(std::string_view bytes);
    // The same without the copy: room for `want` bytes, to be filled and
    // then taken with Commit(n), n <= want.
    char* Space(std::size_t want);
    void Commit(std::size_t n);
    // True once a NUL byte has ended the text.
    bool Ended() const { return ended_; }
    // Bytes of the text taken so far.
    std::uint64_t Length() const { return length_; }

    // The text's collection; the collector is then empty again.
    CollectedWords Finish();

private:
    struct Buffer {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0, capacity = 0;
    };
    void Submit(Buffer chunk, bool final);
    void JoinOldest();

    Options options_;
    Buffer pending_;        // bytes after the last line end handed to a worker
    bool afterCR_ = false;  // the byte before pending_ is a CR
    char last_ = 0;         // the last byte taken
    bool ended_ = false;
    std::uint64_t length_ = 0;
    std::deque<std::future<DistinctWords>> chunks_;  // under way, in text order
    DistinctWords joined_;                           // the chunks done so far
};

// The collection of a text held whole; the same as feeding it to a collector.
CollectedWords CollectWords(std::string_view text, WordCollector::Options options = {});

}  // namespace zerkalon
