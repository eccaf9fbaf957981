/*
 * Keeps a dictionary's words lower-cased in one buffer and answers look-ups through a hash table
 * with linear probing. Building and asking both lower the word, hash it and let Find pick the
 * slot, so letter case cannot separate them. The constructor counts the lines first to size the
 * table, which then never grows.
 */
#include "engine/word_set.h"

#include <algorithm>
#include <cstring>

#include "engine/cp1251_case.h"
#include "engine/word_list.h"

namespace zerkalon {
namespace {

void LowerInto(std::string_view word, std::string& out) {
    out.resize(word.size());
    const auto& lower = LowerTable();
    for (std::size_t k = 0; k < word.size(); ++k)
        out[k] = static_cast<char>(lower[static_cast<unsigned char>(word[k])]);
}

constexpr int kLengthBits = 24;

}  // namespace

WordSet::WordSet(std::string_view dictionaryText) {
    std::size_t lines = 0;
    ForEachTextLine(dictionaryText, [&](std::string_view line) {
        ++lines;
        words_.append(line);
    });
    // At least two slots per line, so Find always meets an empty one and stops; a power of two
    // lets mask_ wrap the index. 20 lines give 64 slots.
    std::size_t capacity = 16;
    while (capacity < lines * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    words_.clear();
    words_.reserve(dictionaryText.size());
    std::string lowered;
    ForEachTextLine(dictionaryText, [&](std::string_view line) {
        // Lines too long for a slot cannot be words of a text anyway.
        if (line.size() >= (std::size_t{1} << kLengthBits)) return;
        LowerInto(line, lowered);
        const std::uint64_t h = Hash(lowered);
        const std::size_t s = Find(lowered, h);
        if (slots_[s].where != 0) return;
        slots_[s].head = Head(lowered);
        // The + 1 keeps an empty line at offset 0 from looking like an empty slot. Three letters
        // at offset 5 give (5 << 24 | 3) + 1 = 83886084.
        slots_[s].where = ((static_cast<std::uint64_t>(words_.size()) << kLengthBits) | lowered.size()) + 1;
        words_ += lowered;
        longest_ = std::max(longest_, lowered.size());
        ++count_;
    });
}

// The count_ test also protects a default-built set, which has no slots for Find to read.
bool WordSet::Holds(std::string_view word) const {
    // A word longer than every word held is not lowered into a copy.
    if (count_ == 0 || word.size() > longest_) return false;
    char small[64];
    std::string large;
    std::string_view lowered;
    if (word.size() <= sizeof small) {
        const auto& lower = LowerTable();
        for (std::size_t k = 0; k < word.size(); ++k)
            small[k] = static_cast<char>(lower[static_cast<unsigned char>(word[k])]);
        lowered = std::string_view(small, word.size());
    } else {
        LowerInto(word, large);
        lowered = large;
    }
    return slots_[Find(lowered, Hash(lowered))].where != 0;
}

std::uint64_t WordSet::Hash(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t k = 0;
    for (; k + 8 <= s.size(); k += 8) {
        std::uint64_t v;
        std::memcpy(&v, s.data() + k, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    for (std::size_t j = 0; k + j < s.size(); ++j)
        tail |= std::uint64_t{static_cast<unsigned char>(s[k + j])} << (8 * j);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    // Folds the high bits down, since Find starts from the low bits only.
    return h ^ (h >> 32);
}

std::uint64_t WordSet::Head(std::string_view lowered) {
    std::uint64_t head = 0;
    std::memcpy(&head, lowered.data(), std::min<std::size_t>(lowered.size(), sizeof head));
    return head;
}

std::size_t WordSet::Find(std::string_view lowered, std::uint64_t hash) const {
    const std::uint64_t head = Head(lowered);
    constexpr std::size_t kHead = sizeof head;
    for (std::size_t s = static_cast<std::size_t>(hash) & mask_;; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.where == 0) return s;
        if (slot.head != head) continue;
        const std::uint64_t v = slot.where - 1;
        // Zero padding gives "ab" and "ab" plus a NUL the same head, so lengths must match too.
        if ((v & ((std::uint64_t{1} << kLengthBits) - 1)) != lowered.size()) continue;
        // Up to 8 bytes, head and length already prove equality; a 10-byte word has its last 2
        // compared.
        if (lowered.size() <= kHead || std::memcmp(words_.data() + (v >> kLengthBits) + kHead, lowered.data() + kHead,
                                                   lowered.size() - kHead) == 0)
            return s;
    }
}

}  // namespace zerkalon
