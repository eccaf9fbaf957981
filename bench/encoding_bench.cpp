// Windows-1251 <-> UTF-8 conversion speed beside memcpy of the same bytes
// (bytes per second of the input), on 32 MB of Russian prose and on a text
// of every byte value in turn (the worst case: a third of it becomes three
// UTF-8 bytes). The window converts every text it loads, shows or saves.
//
// Usage: build/bench/encoding_bench [--benchmark_filter=...]
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/russian_text.h"
#include "storage/cp1251_utf8.h"
#include "storage/text_encodings.h"

namespace {

constexpr std::size_t kSize = std::size_t{32} << 20;

const std::string& Prose() {
    static const std::string text = zerkalon::bench::MakeRussianText(kSize);
    return text;
}

const std::string& EveryByte() {
    static const std::string text = [] {
        std::string t(kSize, '\0');
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i % 255 + 1);
        return t;
    }();
    return text;
}

const std::string& Input(const benchmark::State& state) { return state.range(0) == 0 ? Prose() : EveryByte(); }

void Bytes(benchmark::State& state, std::size_t perIteration) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * perIteration));
    state.SetLabel(state.range(0) == 0 ? "prose" : "every byte");
}

void Memcpy(benchmark::State& state) {
    const std::string& in = Input(state);
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    Bytes(state, in.size());
}

void Cp1251ToUtf8(benchmark::State& state) {
    const std::string& in = Input(state);
    for (auto _ : state) benchmark::DoNotOptimize(zerkalon::Cp1251ToUtf8(in).size());
    Bytes(state, in.size());
}

void Utf8ToCp1251(benchmark::State& state) {
    const std::string utf8 = zerkalon::Cp1251ToUtf8(Input(state));
    for (auto _ : state) benchmark::DoNotOptimize(zerkalon::Utf8ToCp1251(utf8).size());
    Bytes(state, utf8.size());
}

// What a text file in Windows-1251 goes through on its way into a text area.
void DecodeWindows1251(benchmark::State& state) {
    const std::string& in = Input(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(zerkalon::DecodeToUtf8(in, zerkalon::Encoding::Windows1251).utf8.size());
    Bytes(state, in.size());
}

// ... and on its way back to the file.
void EncodeWindows1251(benchmark::State& state) {
    const std::string utf8 = zerkalon::Cp1251ToUtf8(Input(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(zerkalon::EncodeFromUtf8(utf8, zerkalon::Encoding::Windows1251).bytes.size());
    Bytes(state, utf8.size());
}

// A text area's text read for a search run.
void Utf8ToWorkingText(benchmark::State& state) {
    const std::string utf8 = zerkalon::Cp1251ToUtf8(Input(state));
    for (auto _ : state) benchmark::DoNotOptimize(zerkalon::Utf8ToWorkingText(utf8).size());
    Bytes(state, utf8.size());
}

void DecodeKoi8R(benchmark::State& state) {
    const std::string& in = Input(state);
    for (auto _ : state) benchmark::DoNotOptimize(zerkalon::DecodeToUtf8(in, zerkalon::Encoding::Koi8R).utf8.size());
    Bytes(state, in.size());
}

#define ZERKALON_CONVERSION(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
ZERKALON_CONVERSION(Memcpy);
ZERKALON_CONVERSION(Cp1251ToUtf8);
ZERKALON_CONVERSION(Utf8ToCp1251);
ZERKALON_CONVERSION(DecodeWindows1251);
ZERKALON_CONVERSION(EncodeWindows1251);
ZERKALON_CONVERSION(Utf8ToWorkingText);
ZERKALON_CONVERSION(DecodeKoi8R);

}  // namespace
