// LineSet: the first line of each class of equal lines offered, kept in the
// order met. Equality is a policy: ByteEquality (byte for byte: the distinct
// words of a run, distinct_words.h) or FoldedEquality (case ignored, as the
// word lists compare).
//
// Built for texts of millions of words: the kept lines sit in one
// WordArena (word_arena.h), in first-occurrence order; a slot of 4 bytes
// (8 for an arena beyond 512 MB) holds a hash tag and the line's arena
// offset, so a probe touches the slot and the arena only, and no line is
// allocated on its own. Lines are looked up a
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

#include "engine/collation.h"
#include "engine/word_arena.h"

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
    // `narrowOffsetBits` (for tests): the arena offsets 4-byte slots hold, at
    // most 29 (the default); beyond, slots take 8 bytes.
    explicit LineSet(std::size_t expected = 0, int narrowOffsetBits = 32 - kMinTagBits)
        : narrowOffsetBits_(std::min(narrowOffsetBits, 32 - kMinTagBits)) {
        std::size_t slots = 4096;
        while (slots * kMaxLoad < expected * kLoadScale) slots *= 2;
        mask_ = slots - 1;
        narrow_.assign(slots, 0);
        arena_.Reserve(expected * 8);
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
        PrefetchSlot(static_cast<std::size_t>(h) & mask_);
        pending_[head_++ % kAhead] = {line, readableEnd, h};
        if (head_ - tail_ > kAhead / 2) {
            // Half-way: its slot has arrived; fetch the line it points to.
            const Pending& mid = pending_[(head_ - kAhead / 2 - 1) % kAhead];
            const std::uint64_t slot = SlotAt(static_cast<std::size_t>(mid.hash) & mask_);
            if (slot != 0) __builtin_prefetch(arena_.Data() + (slot & offsetMask_));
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
        later.arena_.ForEach(
            [&](std::uint64_t, std::string_view line) { Offer(line, line.data() + line.size() + WordArena::kPad); });
        Flush();
    }

    std::size_t Count() const { return arena_.Count(); }
    // Bytes the kept lines take, without their line breaks.
    std::size_t LineBytes() const { return arena_.WordBytes(); }

    // Calls fn(std::string_view) with every kept line in first-occurrence order.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        arena_.ForEach([&fn](std::uint64_t, std::string_view line) { fn(line); });
    }

    // The kept lines in first-occurrence order, as views valid while this
    // set lives and is not offered more.
    std::vector<std::string_view> Views() const {
        std::vector<std::string_view> lines;
        lines.reserve(Count());
        ForEach([&](std::string_view line) { lines.push_back(line); });
        return lines;
    }

    // The kept lines in first-occurrence order, as strings; leaves this set
    // empty.
    std::vector<std::string> TakeLines() {
        const WordArena arena = TakeArena();
        std::vector<std::string> lines;
        lines.reserve(arena.Count());
        arena.ForEach([&](std::uint64_t, std::string_view line) { lines.emplace_back(line); });
        return lines;
    }

    // The kept lines in first-occurrence order, as they are held; leaves this
    // set empty. The hash table is freed, the lines are not copied.
    WordArena TakeArena() {
        Flush();
        WordArena arena = std::move(arena_);
        *this = LineSet(0, narrowOffsetBits_);
        return arena;
    }

    // Both settled: the same lines in the same order.
    friend bool operator==(const LineSet& a, const LineSet& b) { return a.arena_ == b.arena_; }

private:
    static constexpr std::size_t kAhead = 16;
    // The table grows once more than kMaxLoad / kLoadScale of its slots are
    // taken: linear probing stays short, and the table costs 6 to 12 bytes
    // per line.
    static constexpr std::size_t kMaxLoad = 7, kLoadScale = 10;
    // A slot holds a line's arena offset and, in the bits the offset leaves,
    // a tag from its hash, so most probes never touch the arena. Slots are
    // 4 bytes while the arena's offsets leave room for a tag of at least
    // kMinTagBits (an arena up to 512 MB), 8 bytes beyond (40 offset bits).
    static constexpr int kMinTagBits = 3;
    static constexpr int kWideOffsetBits = 40;

    struct Pending {
        std::string_view line;
        const char* end;
        std::uint64_t hash;
    };

    std::uint64_t SlotAt(std::size_t s) const { return wide_ ? wideSlots_[s] : narrow_[s]; }
    void PrefetchSlot(std::size_t s) const {
        if (wide_)
            __builtin_prefetch(wideSlots_.data() + s);
        else
            __builtin_prefetch(narrow_.data() + s);
    }
    // The hash's top bits, as many as the slot leaves (at least kMinTagBits).
    std::uint64_t TagOf(std::uint64_t h) const { return h >> tagShift_; }

    template <typename Slot>
    bool Find(const std::vector<Slot>& slots, const Pending& p, std::size_t& s) const {
        const std::uint64_t tag = TagOf(p.hash);
        s = static_cast<std::size_t>(p.hash) & mask_;
        for (std::uint64_t slot; (slot = slots[s]) != 0; s = (s + 1) & mask_) {
            if ((slot >> offsetBits_) != tag) continue;
            const std::string_view kept = arena_.At(slot & offsetMask_);
            if (kept.size() == p.line.size() && Equality::Equal(kept.data(), p.line, p.end)) return true;
        }
        return false;
    }

    void Lookup(const Pending& p) {
        // The offset the line would get must fit the slots.
        if (arena_.End() > offsetMask_) Rebuild(mask_);
        std::size_t s;
        if (wide_ ? Find(wideSlots_, p, s) : Find(narrow_, p, s)) return;
        const std::uint64_t slot = (TagOf(p.hash) << offsetBits_) | arena_.End();
        arena_.Add(p.line);
        if (wide_)
            wideSlots_[s] = slot;
        else
            narrow_[s] = static_cast<std::uint32_t>(slot);
        if (Count() * kLoadScale > (mask_ + 1) * kMaxLoad) Rebuild(mask_ * 2 + 1);
    }

    // Makes the table `mask` + 1 slots, wide enough for every offset up to
    // twice the arena's end, and enters the kept lines again. The old table
    // goes first, so the two never take memory at once.
    void Rebuild(std::size_t mask) {
        std::vector<std::uint32_t>().swap(narrow_);
        std::vector<std::uint64_t>().swap(wideSlots_);
        mask_ = mask;
        // Room for the offsets of an arena twice as large, so that this is
        // rare; at most the narrow slots' limit while the arena fits them.
        int bits = 20;
        while (bits < kWideOffsetBits && (std::uint64_t{1} << bits) <= 2 * arena_.End()) ++bits;
        if (bits > narrowOffsetBits_ &&
            arena_.End() + (std::uint64_t{1} << 24) < (std::uint64_t{1} << narrowOffsetBits_))
            bits = narrowOffsetBits_;
        if (bits > narrowOffsetBits_) {
            if (arena_.End() >= (std::uint64_t{1} << kWideOffsetBits)) throw std::length_error("line set too large");
            wide_ = true;
            offsetBits_ = kWideOffsetBits;
            tagShift_ = kWideOffsetBits;
            wideSlots_.assign(mask_ + 1, 0);
        } else {
            wide_ = false;
            offsetBits_ = bits;
            tagShift_ = 32 + bits;
            narrow_.assign(mask_ + 1, 0);
        }
        offsetMask_ = (std::uint64_t{1} << offsetBits_) - 1;
        arena_.ForEach([this](std::uint64_t off, std::string_view line) {
            const std::uint64_t h = Equality::Hash(line, line.data() + line.size() + WordArena::kPad);
            std::size_t s = static_cast<std::size_t>(h) & mask_;
            const std::uint64_t slot = (TagOf(h) << offsetBits_) | off;
            if (wide_) {
                while (wideSlots_[s] != 0) s = (s + 1) & mask_;
                wideSlots_[s] = slot;
            } else {
                while (narrow_[s] != 0) s = (s + 1) & mask_;
                narrow_[s] = static_cast<std::uint32_t>(slot);
            }
        });
    }

    int narrowOffsetBits_;
    std::size_t mask_ = 0;
    // 0 = empty, else tag:offset; narrow_ while !wide_, else wideSlots_.
    std::vector<std::uint32_t> narrow_;
    std::vector<std::uint64_t> wideSlots_;
    bool wide_ = false;
    int offsetBits_ = 20;
    int tagShift_ = 52;
    std::uint64_t offsetMask_ = (std::uint64_t{1} << 20) - 1;
    WordArena arena_;
    const char* sourceEnd_ = nullptr;
    Pending pending_[kAhead];
    std::size_t head_ = 0, tail_ = 0;
};

}  // namespace zerkalon
