// LineSet: the first line of each class of equal lines offered, kept in the
// order met. Equality is a policy: ByteEquality (byte for byte: the distinct
// words of a run, distinct_words.h) or FoldedEquality (case ignored, as the
// word lists compare).
//
// Built for texts of millions of words: the kept lines sit in one arena,
// each behind its 4-byte length, in first-occurrence order; a slot holds a
// hash tag and the line's arena offset, so a probe touches the slot and the
// arena only, and no line is allocated on its own. Lines are looked up a
// few behind the one being offered, with their slots fetched ahead, so that
// memory latency overlaps: call Flush() before reading the result.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "collation.h"

namespace zerkalon {

namespace line_set_detail {

inline constexpr bool kLittle = std::endian::native == std::endian::little;

inline std::uint64_t Load(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
// The n (< 8) bytes at p as a little-endian number; reads 8 bytes when they
// lie before `end`.
inline std::uint64_t Tail(const char* p, std::size_t n, const char* end) {
    if (kLittle && end && end - p >= 8) return Load(p) & ((std::uint64_t{1} << (8 * n)) - 1);
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < n; ++k) v |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    return v;
}

}  // namespace line_set_detail

// Byte-for-byte equality, 8 bytes at a time. `end` is the end of the buffer
// the line lies in (bytes up to it may be read), or null.
struct ByteEquality {
    static std::uint64_t Hash(std::string_view line, const char* end) {
        using namespace line_set_detail;
        const char* p = line.data();
        std::size_t n = line.size();
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t v;
            if constexpr (kLittle) {
                v = Load(p);
            } else {
                v = Tail(p, 4, p) | (Tail(p + 4, 4, p) << 32);
            }
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        if (n) h = (h ^ Tail(p, n, end)) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 32);
    }
    // The kept line at `kept` (followed by at least 8 readable bytes, its
    // length that of `line`) against `line`.
    static bool Equal(const char* kept, std::string_view line, const char* end) {
        using namespace line_set_detail;
        const char* b = line.data();
        std::size_t n = line.size();
        for (; n >= 8; kept += 8, b += 8, n -= 8) {
            if (Load(kept) != Load(b)) return false;
        }
        return n == 0 || Tail(kept, n, kept + 8) == Tail(b, n, end);
    }
};

// Equality with case ignored, consistent with CompareStrings() == 0.
struct FoldedEquality {
    static std::uint64_t Hash(std::string_view line, const char*) { return FoldedHash(line); }
    static bool Equal(const char* kept, std::string_view line, const char*) {
        const std::string_view seen(kept, line.size());
        return seen == line || FoldedEqual(seen, line);
    }
};

template <typename Equality>
class LineSet {
public:
    // `expected`: about how many lines will be kept (room is made for them).
    explicit LineSet(std::size_t expected = 0) {
        std::size_t slots = 4096;
        while (slots < 2 * expected) slots *= 2;
        mask_ = slots - 1;
        slots_.assign(slots, 0);
        arena_.resize(std::max<std::size_t>(1 + kPad, expected * 8));
    }

    // Lines offered later without an end of their own lie in one buffer that
    // ends at `end`: they are then read 8 bytes at a time where it allows.
    void SetSourceEnd(const char* end) { sourceEnd_ = end; }

    // Offers a line; it is kept unless an equal one is already there. The
    // bytes must stay readable until Flush() (lines are looked up a little
    // later). `readableEnd` marks the end of the buffer the line lies in: the
    // lookup may read up to 8 bytes past the line before it.
    void Offer(std::string_view line) { Offer(line, sourceEnd_); }
    void Offer(std::string_view line, const char* readableEnd) {
        const std::uint64_t h = Equality::Hash(line, readableEnd);
        __builtin_prefetch(&slots_[static_cast<std::size_t>(h) & mask_]);
        pending_[head_++ % kAhead] = {line, readableEnd, h};
        if (head_ - tail_ > kAhead / 2) {
            // Half-way: its slot has arrived; fetch the line it points to.
            const Pending& mid = pending_[(head_ - kAhead / 2 - 1) % kAhead];
            const std::uint64_t slot = slots_[static_cast<std::size_t>(mid.hash) & mask_];
            if (slot != 0) __builtin_prefetch(arena_.data() + (slot & kOffsetMask));
        }
        if (head_ - tail_ == kAhead) Lookup(pending_[tail_++ % kAhead]);
    }

    // Settles the lines still waiting; call before reading or adding sets.
    void Flush() {
        while (tail_ != head_) Lookup(pending_[tail_++ % kAhead]);
    }

    // Adds the lines of `later` (a set of text that follows this one's) in
    // their order: the result is the set of the two texts one after another.
    void Append(const LineSet& later) {
        Flush();
        const char* end = later.arena_.data() + later.arena_.size();
        later.ForEach([&](std::string_view line) { Offer(line, end); });
        Flush();
    }

    std::size_t Count() const { return count_; }
    // Bytes the kept lines take, without their line breaks.
    std::size_t LineBytes() const { return used_ - 1 - 4 * count_; }

    // Calls fn(std::string_view) with every kept line in first-occurrence order.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (std::size_t off = 1; off < used_;) {
            const std::uint32_t len = LengthAt(off);
            fn(std::string_view(arena_.data() + off + 4, len));
            off += 4 + len;
        }
    }

    // The kept lines in first-occurrence order, as views valid while this
    // set lives and is not offered more.
    std::vector<std::string_view> Views() const {
        std::vector<std::string_view> lines;
        lines.reserve(count_);
        ForEach([&](std::string_view line) { lines.push_back(line); });
        return lines;
    }

    // The kept lines in first-occurrence order, as strings; leaves this set
    // empty. The hash table goes first and the arena as soon as it is
    // copied, so no more than the arena and the result are alive at once.
    std::vector<std::string> TakeLines() {
        Flush();
        std::vector<std::uint64_t>().swap(slots_);
        std::vector<std::string> lines;
        lines.reserve(count_);
        ForEach([&](std::string_view line) { lines.emplace_back(line); });
        *this = LineSet();
        return lines;
    }

    // Both settled: the same lines in the same order make the same arena.
    friend bool operator==(const LineSet& a, const LineSet& b) {
        return a.count_ == b.count_ && a.used_ == b.used_ &&
               std::memcmp(a.arena_.data(), b.arena_.data(), a.used_) == 0;
    }

private:
    static constexpr std::size_t kAhead = 16;
    static constexpr int kOffsetBits = 40;
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
    static constexpr std::size_t kPad = 8;  // readable bytes kept after the arena's last line

    struct Pending {
        std::string_view line;
        const char* end;
        std::uint64_t hash;
    };

    void Lookup(const Pending& p) {
        const std::uint64_t tag = p.hash >> kOffsetBits;
        std::size_t s = static_cast<std::size_t>(p.hash) & mask_;
        for (std::uint64_t slot; (slot = slots_[s]) != 0; s = (s + 1) & mask_) {
            if ((slot >> kOffsetBits) != tag) continue;
            const std::size_t off = static_cast<std::size_t>(slot & kOffsetMask);
            if (LengthAt(off) == p.line.size() && Equality::Equal(arena_.data() + off + 4, p.line, p.end)) return;
        }
        if (p.line.size() > UINT32_MAX || used_ + 4 + p.line.size() > kOffsetMask)
            throw std::length_error("line set too large");
        slots_[s] = (tag << kOffsetBits) | used_;
        const std::uint32_t len = static_cast<std::uint32_t>(p.line.size());
        if (used_ + 4 + len + kPad > arena_.size()) arena_.resize(std::max(arena_.size() * 2, used_ + 4 + len + kPad));
        std::memcpy(arena_.data() + used_, &len, 4);
        if (len) std::memcpy(arena_.data() + used_ + 4, p.line.data(), len);
        used_ += 4 + len;
        if (++count_ * 2 > mask_) Grow();
    }

    std::uint32_t LengthAt(std::size_t off) const {
        std::uint32_t len;
        std::memcpy(&len, arena_.data() + off, 4);
        return len;
    }

    void Grow() {
        mask_ = mask_ * 2 + 1;
        std::vector<std::uint64_t>(mask_ + 1, 0).swap(slots_);
        for (std::size_t off = 1; off < used_;) {
            const std::uint32_t len = LengthAt(off);
            const char* line = arena_.data() + off + 4;
            const std::uint64_t h = Equality::Hash(std::string_view(line, len), line + len + kPad);
            std::size_t s = static_cast<std::size_t>(h) & mask_;
            while (slots_[s] != 0) s = (s + 1) & mask_;
            slots_[s] = ((h >> kOffsetBits) << kOffsetBits) | off;
            off += 4 + len;
        }
    }

    std::size_t mask_ = 0;
    std::vector<std::uint64_t> slots_;  // 0 = empty, else tag:offset
    std::size_t count_ = 0;
    std::vector<char> arena_;  // offset 0 marks an empty slot; at least kPad bytes after the last line
    std::size_t used_ = 1;
    const char* sourceEnd_ = nullptr;
    Pending pending_[kAhead];
    std::size_t head_ = 0, tail_ = 0;
};

}  // namespace zerkalon
