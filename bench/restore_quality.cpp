// How well restore undoes spam-like spoofing of a real Russian text.
//
// The text (UTF-8) is spoofed with a fixed seed: in 4% of the words made
// only of letters that have a Latin look-alike (а е о р с у х к, А В Е К М
// Н О Р С Т Х) every letter is swapped; otherwise, in 10% of the words of
// three or more letters that hold a Cyrillic letter, 1 to 3 such letters
// are swapped (leaving at least one Cyrillic letter). Then the spoofed text
// is restored with the rules, the dictionary and the lexicons given, and
// the words compared with the original ones.
//
// Usage: restore_quality TEXT RULES DICTIONARY [LEXICON|none] [SEED=2026]
//   LEXICON as zerkalon-cli --lexicon (default: the installed ru_RU, en_US).
// Prints one line of figures:
//   words, spoofed mixed / fully Latin, precision and recall of the changed
//   words, the share restored exactly (mixed, fully Latin), genuine
//   Latin-only words and how many of them restore changed per 10,000 (with
//   RESTORE_QUALITY_SOURCE_LOOK_ALIKES naming a list of the text's own
//   look-alikes, those apart), and the restore time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/lexicons.h"
#include "engine/look_alikes.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_breaks.h"
#include "engine/word_set.h"
#include "storage/cp1251_utf8.h"
#include "storage/text_files.h"

using namespace zerkalon;

namespace {

std::string ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "restore_quality: cannot read %s\n", path);
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

// The swaps the spoofing makes, Windows-1251 letter -> ASCII look-alike:
// а е о р с у х к and А В Е К М Н О Р С Т Х.
char LookAlikeOf(char c) {
    static const std::unordered_map<unsigned char, char> swaps = {
        {0xE0, 'a'}, {0xE5, 'e'}, {0xEE, 'o'}, {0xF0, 'p'}, {0xF1, 'c'}, {0xF3, 'y'}, {0xF5, 'x'},
        {0xEA, 'k'}, {0xC0, 'A'}, {0xC2, 'B'}, {0xC5, 'E'}, {0xCA, 'K'}, {0xCC, 'M'}, {0xCD, 'H'},
        {0xCE, 'O'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xD2, 'T'}, {0xD5, 'X'}};
    const auto s = swaps.find(static_cast<unsigned char>(c));
    return s == swaps.end() ? '\0' : s->second;
}

bool IsLatin(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Word {
    std::size_t begin, end;
};

// A Latin-only word of the text itself that a reader takes for a Russian
// one (its authors' own look-alike: "y нас", "C АКУТОМ"), as a person
// reviewed them: the word and the word after it, one pair per line (UTF-8),
// or the word and the two after it where a pair alone would also name a
// genuine Latin word ("c l и" of "c -l и/или", not the "c l." of a table).
// Restoring those is right, so they are counted apart from the genuine
// Latin words.
enum class Kind { Plain, Mixed, FullyLatin, GenuineLatin, SourceLookAlike };

std::vector<std::string> SourceLookAlikes() {
    std::vector<std::string> pairs;
    const char* path = std::getenv("RESTORE_QUALITY_SOURCE_LOOK_ALIKES");
    if (path == nullptr) return pairs;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') pairs.push_back(line);
    return pairs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: restore_quality TEXT RULES DICTIONARY [LEXICON|none] [SEED]\n");
        return 2;
    }
    const std::string original = Utf8ToCp1251(ReadBytes(argv[1]));
    RulesTable table;
    table.Strings().SetText(ReadDataFile(argv[2]).working);
    const std::vector<RuleRow> rules = RuleRowsOf(table);
    const WordSet dictionary(ReadBytes(argv[3]));
    const app::Lexicons lexicons = app::LoadLexicons(argc > 4 ? argv[4] : "");
    const unsigned long seed = argc > 5 ? std::strtoul(argv[5], nullptr, 10) : 2026;

    // The words, as restore splits a text.
    std::vector<Word> words;
    for (std::size_t i = 0; i < original.size();) {
        while (i < original.size() && IsWordBreak(original[i])) ++i;
        const std::size_t begin = i;
        while (i < original.size() && !IsWordBreak(original[i])) ++i;
        if (i > begin) words.push_back({begin, i});
    }

    const std::vector<std::string> sourceLookAlikes = SourceLookAlikes();

    // Spoofing, with a generator whose sequence the standard fixes.
    std::mt19937_64 random(seed);
    const auto chance = [&random](int percent) { return random() % 100 < static_cast<unsigned>(percent); };
    std::string spoofed = original;
    std::vector<Kind> kinds(words.size(), Kind::Plain);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const auto [begin, end] = words[w];
        std::vector<std::size_t> swappable;
        std::size_t cyrillic = 0;
        bool latin = false;
        for (std::size_t i = begin; i < end; ++i) {
            cyrillic += IsCyrillicLetter(original[i]);
            latin |= IsLatin(original[i]);
            if (LookAlikeOf(original[i])) swappable.push_back(i);
        }
        if (cyrillic == 0) {
            if (latin && std::all_of(original.begin() + static_cast<std::ptrdiff_t>(begin),
                                     original.begin() + static_cast<std::ptrdiff_t>(end), IsLatin)) {
                kinds[w] = Kind::GenuineLatin;
                const auto wordAt = [&](std::size_t k) {
                    return Cp1251ToUtf8(
                        std::string_view(original).substr(words[k].begin, words[k].end - words[k].begin));
                };
                const auto listed = [&](const std::string& key) {
                    return std::find(sourceLookAlikes.begin(), sourceLookAlikes.end(), key) != sourceLookAlikes.end();
                };
                if (w + 1 < words.size()) {
                    const std::string pair = wordAt(w) + " " + wordAt(w + 1);
                    if (listed(pair) || (w + 2 < words.size() && listed(pair + " " + wordAt(w + 2))))
                        kinds[w] = Kind::SourceLookAlike;
                }
            }
            continue;
        }
        if (swappable.size() == end - begin) {
            if (chance(4)) {
                for (std::size_t i : swappable) spoofed[i] = LookAlikeOf(original[i]);
                kinds[w] = Kind::FullyLatin;
                continue;
            }
        }
        if (cyrillic < 3 || swappable.empty() || !chance(10)) continue;
        // 1 to 3 letters, at least one Cyrillic letter left.
        const std::size_t most = std::min<std::size_t>({3, swappable.size(), cyrillic - 1});
        if (most == 0) continue;
        std::size_t count = 1 + random() % most;
        while (count-- > 0) {
            const std::size_t k = random() % swappable.size();
            spoofed[swappable[k]] = LookAlikeOf(original[swappable[k]]);
            swappable.erase(swappable.begin() + static_cast<std::ptrdiff_t>(k));
        }
        kinds[w] = Kind::Mixed;
    }

    // Restore, word by word.
    const Restorer restorer(rules, lexicons.Options());
    std::unordered_map<std::size_t, std::string> restored;  // by the word's first byte
    const auto t0 = std::chrono::steady_clock::now();
    ForEachRestoredWord(spoofed, restorer, dictionary, [&](std::size_t begin, std::size_t, std::string_view to) {
        restored.emplace(begin, std::string(to));
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    long spoofedCount = 0, changed = 0, right = 0, mixed = 0, mixedExact = 0, latin = 0, latinExact = 0, genuine = 0,
         genuineChanged = 0, source = 0, sourceChanged = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const auto [begin, end] = words[w];
        const auto r = restored.find(begin);
        const bool wasChanged = r != restored.end();
        const bool exact = wasChanged && r->second == std::string_view(original).substr(begin, end - begin);
        changed += wasChanged;
        switch (kinds[w]) {
            case Kind::Mixed:
                ++mixed;
                mixedExact += exact;
                break;
            case Kind::FullyLatin:
                ++latin;
                latinExact += exact;
                break;
            case Kind::GenuineLatin:
                ++genuine;
                genuineChanged += wasChanged;
                break;
            case Kind::SourceLookAlike:
                ++source;
                sourceChanged += wasChanged;
                break;
            case Kind::Plain:
                break;
        }
        if (kinds[w] == Kind::Mixed || kinds[w] == Kind::FullyLatin) {
            ++spoofedCount;
            right += wasChanged;
        }
    }
    const auto share = [](long part, long whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; };
    std::printf(
        "words %zu  spoofed %ld mixed + %ld Latin  precision %.2f%%  recall %.2f%%  exact: mixed %.2f%%  Latin "
        "%.2f%%  genuine Latin %ld, changed %ld = %.1f per 10000  (the text's own look-alikes %ld, restored %ld)  "
        "restore %.3f s\n",
        words.size(), mixed, latin, share(right, changed), share(right, spoofedCount), share(mixedExact, mixed),
        share(latinExact, latin), genuine, genuineChanged, genuine == 0 ? 0.0 : 10000.0 * genuineChanged / genuine,
        source, sourceChanged, seconds);
    if (std::getenv("RESTORE_QUALITY_MISSES")) {
        // The words restore got wrong, for a look at what remains.
        for (std::size_t w = 0; w < words.size(); ++w) {
            const auto [begin, end] = words[w];
            const auto r = restored.find(begin);
            const std::string_view was = std::string_view(original).substr(begin, end - begin);
            const bool wasChanged = r != restored.end();
            const bool wrong = kinds[w] == Kind::GenuineLatin      ? wasChanged
                               : kinds[w] == Kind::Plain           ? wasChanged
                               : kinds[w] == Kind::SourceLookAlike ? !wasChanged
                                                                   : !wasChanged || r->second != was;
            if (!wrong) continue;
            const char* kind = kinds[w] == Kind::Mixed             ? "mixed"
                               : kinds[w] == Kind::FullyLatin      ? "latin"
                               : kinds[w] == Kind::Plain           ? "plain"
                               : kinds[w] == Kind::SourceLookAlike ? "source"
                                                                   : "genuine";
            // With the spoofed line around it, line ends shown as |.
            const std::size_t from = begin > 30 ? begin - 30 : 0;
            std::string around = Cp1251ToUtf8(std::string_view(spoofed).substr(from, end + 30 - from));
            std::replace(around.begin(), around.end(), '\n', '|');
            std::replace(around.begin(), around.end(), '\t', ' ');
            // The word and the next, as a reviewed look-alike of the text is listed.
            const std::string pair = w + 1 < words.size()
                                         ? Cp1251ToUtf8(was) + " " +
                                               Cp1251ToUtf8(std::string_view(original).substr(
                                                   words[w + 1].begin, words[w + 1].end - words[w + 1].begin))
                                         : std::string();
            std::fprintf(stderr, "%s\t%s\t%s\t%s\t%s\t%s\n", kind, Cp1251ToUtf8(was).c_str(),
                         Cp1251ToUtf8(std::string_view(spoofed).substr(begin, end - begin)).c_str(),
                         wasChanged ? Cp1251ToUtf8(r->second).c_str() : "-", around.c_str(), pair.c_str());
        }
    }
    return 0;
}
