// Building sorted word lists from large texts, as the search run does with
// every word of a source text.
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/collation.h"
#include "engine/word_list.h"

namespace {

// `words` lines drawn from `distinct` Cyrillic words of 3-12 letters, mixed case.
std::string MakeText(int words, int distinct) {
    // The fixed seed gives the same text on every run, so timings stay comparable.
    std::mt19937 rng(42);
    std::vector<std::string> vocabulary;
    for (int i = 0; i < distinct; ++i) {
        std::string w;
        const int len = 3 + static_cast<int>(rng() % 10);
        // Yields 0xE0 to 0xFF, the Windows-1251 lower-case letters except ё, which lies outside
        // that range.
        for (int k = 0; k < len; ++k) w += static_cast<char>(0xE0 + rng() % 32);
        // Repeats aren't filtered out, so `distinct` is an upper bound: only 32^3 = 32768
        // three-letter words exist.
        vocabulary.push_back(w);
    }
    std::string text;
    for (int i = 0; i < words; ++i) {
        std::string w = vocabulary[rng() % vocabulary.size()];
        // About one word in four gets a capital, 0x20 lower in Windows-1251 (0xE0 becomes 0xC0); w
        // is a copy, so the vocabulary stays lower-case.
        if (rng() % 4 == 0) w[0] = static_cast<char>(static_cast<unsigned char>(w[0]) - 0x20);
        text += w;
        text += "\r\n";
    }
    return text;
}

void BM_SortedText(benchmark::State& state) {
    // Built before the loop, so generating the text isn't timed; constructing and destroying each
    // list is.
    const std::string text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        zerkalon::WordList list;
        list.SetSorted(true);
        list.SetText(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["words"] = static_cast<double>(state.range(0));
}
// A word recurs about 3000 times in the first case, about 30 in the second.
BENCHMARK(BM_SortedText)->Args({3'000'000, 1'000})->Args({3'000'000, 100'000})->Unit(benchmark::kMillisecond);

void BM_UnsortedText(benchmark::State& state) {
    const std::string text = MakeText(static_cast<int>(state.range(0)), 1000);
    for (auto _ : state) {
        zerkalon::WordList list;
        list.SetText(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnsortedText)->Arg(3'000'000)->Unit(benchmark::kMillisecond);

void BM_CompareStrings(benchmark::State& state) {
    const std::string a = "\xEC\xE0\xEC\xE0-\xEC\xFB\xEB\xE0", b = "\xCC\xC0\xCC\xC0\xEC\xFB\xEB\xFB";
    // Without DoNotOptimize the compiler could drop a comparison whose result goes unused.
    for (auto _ : state) benchmark::DoNotOptimize(zerkalon::CompareStrings(a, b));
}
BENCHMARK(BM_CompareStrings);

}  // namespace
