// Mirror, restore and detect against the search run on the same text, side
// by side (best of several rounds each), on a generated Russian text and on
// its mirror (where most words are look-alikes to restore and list).
//
// Usage: look_alikes_bench [SIZE_MB=100] [ROUNDS=3]
// Prints seconds per operation and its ratio to the search run on the same
// text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/lexicons.h"
#include "bench/russian_text.h"
#include "engine/look_alikes.h"
#include "engine/search_run.h"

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

// One text's figures: the search run and the look-alike commands on it.
struct Figures {
    double search = 0, mirror = 0, mirrorKnown = 0, restore = 0, detect = 0, restoreLexicon = 0, detectLexicon = 0;
    std::string searchNote, mirrorNote, mirrorKnownNote, restoreNote, detectNote, restoreLexiconNote, detectLexiconNote;
};

Figures Measure(const std::string& text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                const app::Lexicons& lexicons, int rounds) {
    Figures f;
    SearchResult run;
    f.search = BestOf(rounds, [&] {
        SearchObserver quiet;
        run = RunSearch({text, rules, {}, SearchOptions{}}, quiet);
    });
    f.searchNote = std::to_string(run.words.size()) + " words";
    RewriteResult r;
    std::string listing;
    f.mirror = BestOf(rounds, [&] { r = MirrorText(text, rules, dictionary, {3, false, false}); });
    f.mirrorNote = std::to_string(r.rewrittenWords) + " rewritten";
    f.mirrorKnown = BestOf(rounds, [&] { r = MirrorText(text, rules, dictionary, {3, false, true}); });
    f.mirrorKnownNote = std::to_string(r.rewrittenWords) + " rewritten";
    f.restore = BestOf(rounds, [&] { r = RestoreText(text, rules, dictionary); });
    f.restoreNote = std::to_string(r.rewrittenWords) + " restored";
    f.detect = BestOf(rounds, [&] { listing = DetectListing(text, rules, dictionary, "\r\n"); });
    f.detectNote = std::to_string(listing.size()) + " bytes listed";
    const Restorer consulting(rules, lexicons.Options());
    f.restoreLexicon = BestOf(rounds, [&] { r = RestoreText(text, consulting, dictionary); });
    f.restoreLexiconNote = std::to_string(r.rewrittenWords) + " restored";
    f.detectLexicon = BestOf(rounds, [&] { listing = DetectListing(text, consulting, dictionary, "\r\n"); });
    f.detectLexiconNote = std::to_string(listing.size()) + " bytes listed";
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const double mb = argc > 1 ? std::atof(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string text = bench::MakeRussianText(static_cast<std::size_t>(mb * 1024 * 1024));
    const std::vector<RuleRow> rules = DefaultRules();

    // The dictionary is the words a search run collects from the text.
    SearchObserver quiet;
    const SearchResult run = RunSearch({text, rules, {}, SearchOptions{}}, quiet);
    std::string dictionaryText;
    for (const std::string& w : run.words) dictionaryText += w + "\r\n";
    const WordSet dictionary(dictionaryText);
    // The hardest case for restore and detect: most words are look-alikes.
    const std::string mirrored = MirrorText(text, rules, dictionary, {3, false, false}).text;

    // The installed hunspell lexicons, as the programs consult them by default.
    const app::Lexicons lexicons = app::LoadLexicons("");
    const Figures plain = Measure(text, rules, dictionary, lexicons, rounds);
    const Figures look = Measure(mirrored, rules, dictionary, lexicons, rounds);

    std::printf("text: %.0f MB generated Russian text and its mirror, %zu dictionary words, best of %d\n", mb,
                run.words.size(), rounds);
    std::printf("x run: the time over the search run's on the same text\n\n");
    std::printf("%-20s %8s %6s  %-22s %8s %6s  %s\n", "operation", "plain s", "x run", "", "mirror s", "x run", "");
    auto row = [&](const char* name, double p, const std::string& pNote, double m, const std::string& mNote) {
        std::printf("%-20s %8.3f %6.2f  %-22s %8.3f %6.2f  %s\n", name, p, p / plain.search, pNote.c_str(), m,
                    m / look.search, mNote.c_str());
    };
    row("search run", plain.search, plain.searchNote, look.search, look.searchNote);
    row("mirror", plain.mirror, plain.mirrorNote, look.mirror, look.mirrorNote);
    row("mirror --known-only", plain.mirrorKnown, plain.mirrorKnownNote, look.mirrorKnown, look.mirrorKnownNote);
    row("restore", plain.restore, plain.restoreNote, look.restore, look.restoreNote);
    row("detect", plain.detect, plain.detectNote, look.detect, look.detectNote);
    row("restore +lexicons", plain.restoreLexicon, plain.restoreLexiconNote, look.restoreLexicon,
        look.restoreLexiconNote);
    row("detect +lexicons", plain.detectLexicon, plain.detectLexiconNote, look.detectLexicon, look.detectLexiconNote);
    return 0;
}
