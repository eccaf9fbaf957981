// A large Windows-1251 Russian-like text for benchmarks and tests: words
// made of Russian syllables, a share of them written only with letters that
// have Latin look-alikes, some capitalised, with a Zipf-like mix of a few
// thousand common words and a long tail of rare ones, and the punctuation
// and line breaks of ordinary prose. The same size and seed give the same
// text; it holds no Latin letter and no NUL byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zerkalon::bench {

inline std::string MakeRussianText(std::size_t size, std::uint64_t seed = 7, std::size_t vocabulary = 300000) {
    std::mt19937_64 rng(seed);
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Windows-1251: consonants, vowels, and the look-alike subsets.
    const std::string cons = "\xE1\xE2\xE3\xE4\xE7\xE6\xEA\xEB\xEC\xED\xEF\xF0\xF1\xF2\xF4\xF5\xF6\xF7\xF8\xF9";
    const std::string vow = "\xE0\xE5\xE8\xEE\xF3\xFB\xFD\xFE\xFF";
    const std::string lookCons = "\xE2\xEA\xEC\xED\xF0\xF1\xF2\xF5";  // в к м н р с т х
    const std::string lookVow = "\xE0\xE5\xEE\xF3";                   // а е о у
    std::vector<std::string> words(vocabulary);
    for (std::string& w : words) {
        const bool look = pick(2) == 0;
        const std::size_t syllables = 1 + pick(4);
        for (std::size_t s = 0; s < syllables; ++s) {
            w += look ? lookCons[pick(lookCons.size())] : cons[pick(cons.size())];
            w += look ? lookVow[pick(lookVow.size())] : vow[pick(vow.size())];
        }
        if (pick(10) == 0) w[0] = static_cast<char>(static_cast<unsigned char>(w[0]) - 0x20);  // capital
    }
    const char* seps[] = {" ",  " ",    " ",   " ",  " ",  " ",  " ",  " ",  " ",  " ", ", ",
                          ". ", "\r\n", " - ", "! ", "? ", ": ", "; ", " (", ") ", "\""};
    const std::size_t common = vocabulary < 2000 ? vocabulary : 2000;
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        // 60% of the words from the most common ones.
        text += words[pick(10) < 6 ? pick(common) : pick(words.size())];
        text += seps[pick(sizeof seps / sizeof *seps)];
    }
    text.resize(size);
    return text;
}

}  // namespace zerkalon::bench
