// Mirror, restore and detect against the search run on the same generated
// Russian text, side by side (best of several rounds each).
//
// Usage: look_alikes_bench [SIZE_MB=100] [ROUNDS=3]
// Prints seconds per operation and its ratio to the search run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "look_alikes.h"
#include "russian_text.h"
#include "search_run.h"

using namespace zerkalon;

namespace {

// The look-alike rules the program ships as default.zkp (Windows-1251).
std::vector<RuleRow> DefaultRules() {
    const char* lines[] = {"\xE0=a", "\xE2=B", "\xE5=e", "\xEA=k", "\xEC=M", "\xED=H", "\xEE=o", "\xF0=p",
                           "\xF1=c", "\xF2=T", "\xF3=y", "\xF5=x", "\xB3=i", "\xBC=j", "\xBE=s", "\xC0=A",
                           "\xC2=B", "\xC5=E", "\xCA=K", "\xCC=M", "\xCD=H", "\xCE=O", "\xD0=P", "\xD1=C",
                           "\xD2=T", "\xD3=Y", "\xD5=X", "\xB2=I", "\xA3=J", "\xBD=S"};
    std::vector<RuleRow> rules;
    for (const char* l : lines) {
        const std::string s(l);
        rules.push_back({s.substr(0, 1), s.substr(2)});
    }
    return rules;
}

double BestOf(int rounds, const std::function<void()>& fn) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const double mb = argc > 1 ? std::atof(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string text = bench::MakeRussianText(static_cast<std::size_t>(mb * 1024 * 1024));
    const std::vector<RuleRow> rules = DefaultRules();
    SearchOptions options;

    SearchResult run;
    const double search = BestOf(rounds, [&] {
        SearchObserver quiet;
        run = RunSearch({text, rules, {}, options}, quiet);
    });
    std::string dictionaryText;
    for (const std::string& w : run.words) dictionaryText += w + "\r\n";
    const WordSet dictionary(dictionaryText);

    RewriteResult mirrored, known, restored;
    std::string listing;
    const double mirror = BestOf(rounds, [&] { mirrored = MirrorText(text, rules, dictionary, {3, false, false}); });
    const double mirrorKnown = BestOf(rounds, [&] { known = MirrorText(text, rules, dictionary, {3, false, true}); });
    const double restore = BestOf(rounds, [&] { restored = RestoreText(mirrored.text, rules, dictionary); });
    const double detect = BestOf(rounds, [&] { listing = DetectListing(mirrored.text, rules, dictionary, "\r\n"); });

    std::printf("text: %.0f MB generated Russian text, %zu dictionary words, best of %d\n", mb, run.words.size(),
                rounds);
    std::printf("%-26s %8s %8s  %s\n", "operation", "seconds", "x run", "result");
    auto row = [&](const char* name, double s, const std::string& note) {
        std::printf("%-26s %8.3f %8.2f  %s\n", name, s, s / search, note.c_str());
    };
    row("search run", search, std::to_string(run.words.size()) + " words");
    row("mirror", mirror, std::to_string(mirrored.rewrittenWords) + " words rewritten");
    row("mirror --known-only", mirrorKnown, std::to_string(known.rewrittenWords) + " words rewritten");
    row("restore (mirrored text)", restore, std::to_string(restored.rewrittenWords) + " words restored");
    row("detect (mirrored text)", detect, std::to_string(listing.size()) + " bytes listed");
    return 0;
}
