// The split and distinct-word pass on several threads, in small chunks and
// fed in pieces, and texts joined from their own collections, against a
// literal single pass over the whole (joined) text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/word_collector.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 1 << 12) return 0;
    // Three bytes of settings, then the texts, separated by 0xFF 0xFF.
    const bool lower = data[0] & 1;
    const unsigned threads = 1 + (data[0] >> 1) % 3;
    const std::size_t chunk = 1 + data[1] % 64;
    const std::size_t piece = 1 + data[2] % 32;
    const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::vector<std::string> texts;
    for (std::size_t from = 0;;) {
        const std::size_t sep = input.find("\xFF\xFF", from);
        texts.push_back(input.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
        if (sep == std::string::npos) break;
        from = sep + 2;
    }
    std::string joined;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k) joined += '\n';
        joined += texts[k];
    }
    const std::vector<std::string> expected = test::DistinctWordsLiterally(joined, lower);
    const WordCollector::Options o{lower, threads, chunk};

    // Whole, single-threaded and in large chunks: the plain path.
    const CollectedWords plain = CollectWords(joined, {lower, 1, std::size_t{1} << 30});
    Check(test::LinesOf(plain.words) == expected);
    Check(plain.length == joined.substr(0, joined.find('\0')).size());
    Check(plain.endedAtNul == (joined.find('\0') != std::string::npos));

    // Whole, in small chunks on several threads.
    const CollectedWords parallel = CollectWords(joined, o);
    Check(parallel.words == plain.words);

    // Streamed in pieces, the texts joined by the collector itself.
    WordCollector streaming(o);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k) streaming.Add("\n");
        for (std::size_t p = 0; p < texts[k].size(); p += piece) {
            streaming.Add(std::string_view(texts[k]).substr(p, piece));
        }
    }
    const CollectedWords streamed = streaming.Finish();
    Check(streamed.words == plain.words);
    Check(streamed.length == plain.length && streamed.endedAtNul == plain.endedAtNul);
    Check(streamed.breakAddsEmptyLine == plain.breakAddsEmptyLine);

    // Each text on its own, then joined as shards are.
    CollectedWords shards = CollectWords(texts[0], o);
    for (std::size_t k = 1; k < texts.size(); ++k) AppendText(shards, CollectWords(texts[k], o));
    Check(shards.words == plain.words);
    Check(shards.length == plain.length && shards.endedAtNul == plain.endedAtNul);
    return 0;
}
