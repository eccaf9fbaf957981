#include "word_set.h"

#include <cstring>

#include "cp1251_case.h"
#include "word_list.h"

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
    std::size_t capacity = 16;
    while (capacity < lines * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    tags_.assign(capacity, 0);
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
        if (slots_[s] != 0) return;
        slots_[s] = ((static_cast<std::uint64_t>(words_.size()) << kLengthBits) | lowered.size()) + 1;
        tags_[s] = static_cast<std::uint32_t>(h >> 32);
        words_ += lowered;
        ++count_;
    });
}

bool WordSet::Holds(std::string_view word) const {
    if (count_ == 0) return false;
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
    return slots_[Find(lowered, Hash(lowered))] != 0;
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
    return h ^ (h >> 32);
}

std::string_view WordSet::At(std::uint64_t slot) const {
    const std::uint64_t v = slot - 1;
    return std::string_view(words_.data() + (v >> kLengthBits), v & ((std::uint64_t{1} << kLengthBits) - 1));
}

std::size_t WordSet::Find(std::string_view lowered, std::uint64_t hash) const {
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t s = static_cast<std::size_t>(hash) & mask_;
    while (slots_[s] != 0 && (tags_[s] != tag || At(slots_[s]) != lowered)) s = (s + 1) & mask_;
    return s;
}

}  // namespace zerkalon
