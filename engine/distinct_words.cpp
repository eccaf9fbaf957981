/*
 * Keeps one copy of each distinct line by pairing a hash table with an arena, where a line is
 * stored as a 4-byte length followed by its bytes. Offer hashes a line and queues it; Lookup later
 * finds an equal stored line or appends the new one, and calls Grow once half the slots are taken.
 * Queued lines are settled oldest first, so the arena keeps the order of first appearance. Flush
 * must run before results are read.
 */
#include "distinct_words.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <stdexcept>
#include <utility>

namespace zerkalon {
namespace {

// A slot packs a 24-bit hash tag above a 40-bit arena offset. 0 marks an empty slot, so a stored
// offset has to be at least 1.
constexpr int kOffsetBits = 40;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
constexpr bool kLittle = std::endian::native == std::endian::little;

std::uint64_t Load(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The n (< 8) bytes at p as a little-endian number; reads 8 bytes when they
// lie before `end`.
std::uint64_t Tail(const char* p, std::size_t n, const char* end) {
    // n < 8 keeps the shift below 64. For n = 3 the mask is 0xFFFFFF, which drops the bytes read
    // past the line; the loop below gives the same number.
    if (kLittle && end && end - p >= 8) return Load(p) & ((std::uint64_t{1} << (8 * n)) - 1);
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < n; ++k) v |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    return v;
}

std::uint64_t Hash(const char* p, std::size_t n, const char* end) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint64_t v = kLittle ? Load(p) : (Tail(p, 4, nullptr) | (Tail(p + 4, 4, nullptr) << 32));
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (n) h = (h ^ Tail(p, n, end)) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

// The arena line `a` (followed by at least 8 readable bytes) against `b`.
bool Same(const char* a, const char* b, std::size_t n, const char* bEnd) {
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        if (Load(a) != Load(b)) return false;
    }
    return n == 0 || Tail(a, n, a + 8) == Tail(b, n, bEnd);
}

}  // namespace

DistinctWords::DistinctWords(std::size_t expected) {
    // The slot count stays a power of two so that mask_ can wrap a probe: expected = 3000 gives
    // 8192 slots.
    std::size_t slots = 4096;
    while (slots < 2 * expected) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, 0);
    arena_.resize(std::max<std::size_t>(1 + kPad, expected * 8));
}

void DistinctWords::Offer(std::string_view line, const char* readableEnd) {
    const std::uint64_t h = Hash(line.data(), line.size(), readableEnd);
    __builtin_prefetch(&slots_[static_cast<std::size_t>(h) & mask_]);
    // Only the view is queued, so the line's bytes must stay readable until its lookup.
    pending_[head_++ % kAhead] = {line, readableEnd, h};
    if (head_ - tail_ > kAhead / 2) {
        // Half-way: its slot has arrived; fetch the line it points to.
        const Pending& mid = pending_[(head_ - kAhead / 2 - 1) % kAhead];
        const std::uint64_t slot = slots_[static_cast<std::size_t>(mid.hash) & mask_];
        if (slot != 0) __builtin_prefetch(arena_.data() + (slot & kOffsetMask));
    }
    if (head_ - tail_ == kAhead) Lookup(pending_[tail_++ % kAhead]);
}

void DistinctWords::Flush() {
    while (tail_ != head_) Lookup(pending_[tail_++ % kAhead]);
}

void DistinctWords::Append(const DistinctWords& later) {
    Flush();
    const char* end = later.arena_.data() + later.arena_.size();
    // This visits only lines already in the arena, so later must have been flushed itself.
    later.ForEach([&](std::string_view line) { Offer(line, end); });
    // The queued views point into later's arena and must be settled before it can change.
    Flush();
}

void DistinctWords::Lookup(const Pending& p) {
    const std::uint64_t tag = p.hash >> kOffsetBits;
    std::size_t s = static_cast<std::size_t>(p.hash) & mask_;
    // Over half of the slots are empty here, so the probe always reaches a 0.
    for (std::uint64_t slot; (slot = slots_[s]) != 0; s = (s + 1) & mask_) {
        if ((slot >> kOffsetBits) != tag) continue;
        const std::size_t off = static_cast<std::size_t>(slot & kOffsetMask);
        if (LengthAt(off) == p.line.size() && Same(arena_.data() + off + 4, p.line.data(), p.line.size(), p.end))
            return;
    }
    // Checked before anything changes: the length must fit its 4-byte prefix and the offset its 40
    // bits.
    if (p.line.size() > UINT32_MAX || used_ + 4 + p.line.size() > kOffsetMask)
        throw std::length_error("text too large");
    slots_[s] = (tag << kOffsetBits) | used_;
    const std::uint32_t len = static_cast<std::uint32_t>(p.line.size());
    // kPad spare bytes follow the last line because Same reads a stored tail as 8 bytes.
    if (used_ + 4 + len + kPad > arena_.size()) arena_.resize(std::max(arena_.size() * 2, used_ + 4 + len + kPad));
    std::memcpy(arena_.data() + used_, &len, 4);
    if (len) std::memcpy(arena_.data() + used_ + 4, p.line.data(), len);
    used_ += 4 + len;
    if (++count_ * 2 > mask_) Grow();
}

void DistinctWords::Grow() {
    mask_ = mask_ * 2 + 1;
    std::vector<std::uint64_t>(mask_ + 1, 0).swap(slots_);
    // The slots are rebuilt from the arena alone. Its lines are already distinct, so each takes
    // the first free slot without a comparison.
    for (std::size_t off = 1; off < used_;) {
        const std::uint32_t len = LengthAt(off);
        const char* line = arena_.data() + off + 4;
        const std::uint64_t h = Hash(line, len, line + len + kPad);
        std::size_t s = static_cast<std::size_t>(h) & mask_;
        while (slots_[s] != 0) s = (s + 1) & mask_;
        slots_[s] = ((h >> kOffsetBits) << kOffsetBits) | off;
        off += 4 + len;
    }
}

std::vector<std::string> DistinctWords::TakeLines() {
    Flush();
    // Freeing the table first lowers the peak memory while the lines are copied into strings.
    std::vector<std::uint64_t>().swap(slots_);
    std::vector<std::string> lines;
    lines.reserve(count_);
    ForEach([&](std::string_view line) { lines.emplace_back(line); });
    *this = DistinctWords();
    return lines;
}

bool operator==(const DistinctWords& a, const DistinctWords& b) {
    // Both settled: the same lines in the same order make the same arena.
    return a.count_ == b.count_ && a.used_ == b.used_ && std::memcmp(a.arena_.data(), b.arena_.data(), a.used_) == 0;
}

}  // namespace zerkalon
