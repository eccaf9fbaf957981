// The split and distinct-word pass over a 32 MB prose-like text: whole on
// one thread (the single pass), whole on every core, and streamed in 4 MB
// pieces on every core, side by side (bytes per second).
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/word_collector.h"

namespace {

const std::string& Text() {
    static const std::string text = [] {
        std::mt19937_64 rng(7);
        std::vector<std::string> words(200000);
        for (std::string& w : words) {
            for (int k = 0, n = 2 + static_cast<int>(rng() % 9); k < n; ++k) w += static_cast<char>(0xE0 + rng() % 32);
        }
        const char* gaps[] = {" ", " ", " ", ", ", ". ", "\r\n", " - ", "; "};
        std::string t;
        while (t.size() < (std::size_t{32} << 20)) {
            // Most words from a few thousand, the rest from the long tail.
            t += words[rng() % 4 ? rng() % 3000 : rng() % words.size()];
            t += gaps[rng() % 8];
        }
        return t;
    }();
    return text;
}

void Whole(benchmark::State& state) {
    const zerkalon::WordCollector::Options o{false, static_cast<unsigned>(state.range(0))};
    for (auto _ : state) benchmark::DoNotOptimize(zerkalon::CollectWords(Text(), o).words.Count());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(Whole)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void Streamed(benchmark::State& state) {
    const std::size_t piece = std::size_t{4} << 20;
    for (auto _ : state) {
        zerkalon::WordCollector c;
        for (std::size_t k = 0; k < Text().size(); k += piece) c.Add(std::string_view(Text()).substr(k, piece));
        benchmark::DoNotOptimize(c.Finish().words.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(Streamed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
