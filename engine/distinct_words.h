// DistinctWords: the distinct lines (byte for byte) of a text, each kept once,
// in order of first appearance.
//
// Feeding these instead of every line to a sorted word-list build gives the
// same list: the first line of each case-insensitive class in the text is
// also the first of its class among them. So a run keeps only this much of
// a text once it is split, and texts split apart (in chunks, on other cores,
// on other machines) join by adding each later set in text order.
//
// Built for texts of millions of words: the kept lines sit in one arena,
// each behind its 4-byte length; a hash slot holds a tag and the line's
// arena offset. Lines are looked up a few behind the one being offered,
// with their slots fetched ahead, so that memory latency overlaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

class DistinctWords {
public:
    // `expected`: about how many lines will be kept (room is made for them).
    explicit DistinctWords(std::size_t expected = 0);

    // Offers a line; it is kept unless an equal one is already there. The
    // bytes must stay readable until Flush() (lines are looked up a little
    // later). `readableEnd`, when given, marks the end of the buffer the line
    // lies in: the lookup may read up to 8 bytes past the line before it.
    void Offer(std::string_view line, const char* readableEnd = nullptr);
    // Settles the lines still waiting; call before reading or adding sets.
    void Flush();

    // Adds the lines of `later` (a set of text that follows this one's) in
    // their order: the result is the set of the two texts one after another.
    void Append(const DistinctWords& later);

    std::size_t Count() const { return count_; }
    // Bytes the kept lines take, without their line breaks.
    std::size_t LineBytes() const { return used_ - 1 - 4 * count_; }

    // Calls fn(std::string_view) with every line in order of first appearance.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (std::size_t off = 1; off < used_;) {
            const std::uint32_t len = LengthAt(off);
            fn(std::string_view(arena_.data() + off + 4, len));
            off += 4 + len;
        }
    }

    // The lines as strings, in order; leaves this set empty. The hash table
    // goes first and the arena once copied, so no more than the arena and
    // the result are alive at once.
    std::vector<std::string> TakeLines();

    friend bool operator==(const DistinctWords& a, const DistinctWords& b);

private:
    struct Pending {
        std::string_view line;
        const char* end;
        std::uint64_t hash;
    };
    static constexpr std::size_t kAhead = 16;
    static constexpr std::size_t kPad = 8;  // zero bytes kept after the arena's last line

    void Lookup(const Pending& p);
    void Grow();
    std::uint32_t LengthAt(std::size_t off) const {
        std::uint32_t len;
        std::memcpy(&len, arena_.data() + off, 4);
        return len;
    }

    std::size_t mask_;
    std::vector<std::uint64_t> slots_;  // 0 = empty, else tag:offset
    std::size_t count_ = 0;
    std::vector<char> arena_;  // offset 0 marks an empty slot; at least kPad bytes after the last line
    std::size_t used_ = 1;
    Pending pending_[kAhead];
    std::size_t head_ = 0, tail_ = 0;
};

}  // namespace zerkalon
