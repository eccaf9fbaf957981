// WordArena: byte strings (words, lines) laid one after another in one
// block, each behind its length, addressed by the offset where it starts.
//
// This is how the distinct words of a text are held from the splitting to
// the search run's working list (line_set.h, compact_word_list.h): a word of
// up to 254 bytes costs its bytes plus one, and nothing is allocated on its
// own. The block grows with realloc, so a large arena grows without a copy
// (the system moves its pages) and only the bytes written take memory.
//
// Offsets count from 1 (0 stays free to mean "none"); Begin() is the first
// word's, End() the offset the next word added gets. Every word is followed
// by at least kPad bytes that may be read (not their values), so a word can
// be read 8 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zerkalon {

class WordArena {
public:
    static constexpr std::size_t kPad = 8;

    WordArena() = default;
    WordArena(const WordArena& other) { *this = other; }
    WordArena& operator=(const WordArena& other) {
        if (this == &other) return *this;
        Release();
        if (other.bytes_) {
            Reserve(other.used_ + kPad);
            std::memcpy(bytes_, other.bytes_, other.used_);
            used_ = other.used_;
            count_ = other.count_;
            wordBytes_ = other.wordBytes_;
        }
        return *this;
    }
    WordArena(WordArena&& other) noexcept { Swap(other); }
    WordArena& operator=(WordArena&& other) noexcept {
        if (this != &other) {
            Release();
            Swap(other);
        }
        return *this;
    }
    ~WordArena() { Release(); }

    // Makes room for `bytes` bytes of words with their lengths.
    void Reserve(std::size_t bytes) {
        if (bytes + kPad + 1 <= capacity_) return;
        Grow(bytes + kPad + 1);
    }

    // Appends a word; returns its offset.
    std::uint64_t Add(std::string_view word) {
        const std::size_t n = word.size();
        if (n > UINT32_MAX) throw std::length_error("word too long");
        const std::size_t head = n < kLong ? 1 : 5;
        if (used_ + head + n + kPad > capacity_) Grow(used_ + head + n + kPad);
        const std::uint64_t at = used_;
        char* p = bytes_ + used_;
        if (head == 1) {
            *p = static_cast<char>(n);
        } else {
            const std::uint32_t len = static_cast<std::uint32_t>(n);
            *p = static_cast<char>(kLong);
            std::memcpy(p + 1, &len, 4);
        }
        if (n) std::memcpy(p + head, word.data(), n);
        used_ += head + n;
        ++count_;
        wordBytes_ += n;
        return at;
    }

    // The word at `offset` (an offset Add returned).
    std::string_view At(std::uint64_t offset) const {
        const char* p = bytes_ + offset;
        const unsigned char first = static_cast<unsigned char>(*p);
        if (first != kLong) return {p + 1, first};
        std::uint32_t len;
        std::memcpy(&len, p + 1, 4);
        return {p + 5, len};
    }
    // The same bytes, to change in place (the length stays).
    char* MutableData(std::uint64_t offset) { return const_cast<char*>(At(offset).data()); }
    // The offset of the word after the one at `offset`.
    std::uint64_t Next(std::uint64_t offset) const {
        const std::string_view w = At(offset);
        return static_cast<std::uint64_t>(w.data() + w.size() - bytes_);
    }

    // The block itself: the word at `offset` lies at Data() + offset + 1 or + 5.
    const char* Data() const { return bytes_; }
    std::uint64_t Begin() const { return 1; }
    std::uint64_t End() const { return used_; }
    std::size_t Count() const { return count_; }
    // The words' bytes, without their lengths.
    std::size_t WordBytes() const { return wordBytes_; }

    // Calls fn(offset, std::string_view) with every word in the order added.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (std::uint64_t off = Begin(); off < used_;) {
            const std::string_view w = At(off);
            fn(off, w);
            off = static_cast<std::uint64_t>(w.data() + w.size() - bytes_);
        }
    }

    // Same words in the same order.
    friend bool operator==(const WordArena& a, const WordArena& b) {
        return a.count_ == b.count_ && a.used_ == b.used_ &&
               (a.used_ == 1 || std::memcmp(a.bytes_ + 1, b.bytes_ + 1, a.used_ - 1) == 0);
    }

private:
    static constexpr unsigned char kLong = 0xFF;  // a 4-byte length follows

    void Grow(std::size_t atLeast) {
        std::size_t want = capacity_ ? capacity_ * 2 : 256;
        if (want < atLeast) want = atLeast;
        void* p = std::realloc(bytes_, want);
        if (!p) throw std::bad_alloc();
        bytes_ = static_cast<char*>(p);
        capacity_ = want;
    }
    void Release() {
        std::free(bytes_);
        bytes_ = nullptr;
        capacity_ = 0;
        used_ = 1;
        count_ = wordBytes_ = 0;
    }
    void Swap(WordArena& other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(capacity_, other.capacity_);
        std::swap(used_, other.used_);
        std::swap(count_, other.count_);
        std::swap(wordBytes_, other.wordBytes_);
    }

    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 1;
    std::size_t count_ = 0;
    std::size_t wordBytes_ = 0;
};

}  // namespace zerkalon
