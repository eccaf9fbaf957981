#include "engine/look_alikes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/cp1251_case.h"
#include "engine/piece_rewrite.h"
#include "engine/text_piece_threads.h"
#include "engine/word_breaks.h"

namespace zerkalon {
namespace {

// What mirror needs to know of a letter, decided once per byte: whether the
// letter filter accepts it, and whether the substitution maps it to exactly
// one character (no rule, or a rule whose value is one character long), so
// that words made only of such letters skip the general substitution.
enum class MirrorLetter : std::uint8_t { Reject, Broken, OneToOne, Expands };

}  // namespace

bool IsCyrillicLetter(char c) { return static_cast<unsigned char>(c) >= 0x80 && IsLetterByte(c); }

bool IsRestoreMark(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b != 0x7F && b != 0x98 && !IsLetterByte(c) && !(c >= '0' && c <= '9');
}

namespace {

// The words of text[from, to) mirror rewrites, handed to `rewrite` (a
// template, so that the whole-text commands pay no indirect call per word).
template <typename Rewrite>
std::optional<SearchFailure> MirrorWords(std::string_view text, std::size_t from, std::size_t to,
                                         const std::vector<RuleRow>& rules, const WordSet& dictionary,
                                         const MirrorOptions& options, Rewrite&& rewrite) {
    const LetterFilter filter(rules, options.latinAlsoAllowed);
    Substitution substitution(rules);

    std::array<MirrorLetter, 256> kind{};
    std::array<char, 256> oneToOne{};
    std::array<bool, 256> changes{};  // OneToOne letters that become another byte
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const LetterFilter::Verdict v = filter.Of(c);
        if (v != LetterFilter::Verdict::Accept) {
            kind[b] = v == LetterFilter::Verdict::BrokenRule ? MirrorLetter::Broken : MirrorLetter::Reject;
            continue;
        }
        // The substitution applies the first rule whose key is this one letter.
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [c](const RuleRow& r) { return r.key.size() == 1 && r.key[0] == c; });
        if (rule == rules.end()) {
            kind[b] = MirrorLetter::OneToOne;
            oneToOne[b] = c;
        } else if (rule->value.size() == 1) {
            kind[b] = MirrorLetter::OneToOne;
            oneToOne[b] = rule->value[0];
        } else {
            kind[b] = MirrorLetter::Expands;
        }
        changes[b] = kind[b] == MirrorLetter::OneToOne && oneToOne[b] != c;
    }

    const std::int64_t minLength = options.minWordLength;
    std::string converted;
    SearchFailure failure;
    bool failed = false;
    ForEachWord(text, from, to, [&](std::size_t begin, std::size_t end) {
        if (failed || static_cast<std::int64_t>(end - begin) < minLength) return;
        const std::string_view word = text.substr(begin, end - begin);
        bool simple = word.size() <= kMaxConvertedWordLength;
        bool changed = false;
        for (char c : word) {
            const unsigned char b = static_cast<unsigned char>(c);
            const MirrorLetter k = kind[b];
            if (k == MirrorLetter::OneToOne) {
                changed |= changes[b];
                continue;
            }
            if (k == MirrorLetter::Expands) {
                simple = false;
                continue;
            }
            if (k == MirrorLetter::Broken) {
                const int r = filter.BrokenRuleOf(c);
                const RuleRow& row = rules[static_cast<std::size_t>(r)];
                failure = SearchFailure{SearchFailure::Cause::EmptyKey, r, row.key, row.value};
                failed = true;
            }
            return;  // the filter stops at the first letter it does not accept
        }
        if (simple) {
            if (!changed) return;
            converted.resize(word.size());
            for (std::size_t k = 0; k < word.size(); ++k) converted[k] = oneToOne[static_cast<unsigned char>(word[k])];
        } else {
            if (!substitution.Convert(word, converted, failure)) {
                failed = true;
                return;
            }
            if (converted == word) return;
        }
        if (options.knownOnly && !dictionary.Holds(converted)) return;
        rewrite(begin, end, std::string_view(converted));
    });
    if (failed) return failure;
    return std::nullopt;
}

}  // namespace

std::optional<SearchFailure> ForEachMirroredWord(std::string_view text, const std::vector<RuleRow>& rules,
                                                 const WordSet& dictionary, const MirrorOptions& options,
                                                 const WordRewrite& rewrite) {
    return MirrorWords(text, 0, text.size(), rules, dictionary, options, rewrite);
}

namespace {

// The case of each byte: 0 none, 1 small, 2 capital. Read for every
// letter restore looks at, so one table rather than two case lookups.
const std::array<std::uint8_t, 256> kCaseOf = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        table[static_cast<std::size_t>(b)] = UpperByte(c) != c ? 1 : LowerByte(c) != c ? 2 : 0;
    }
    return table;
}();

int CaseOf(char c) { return kCaseOf[static_cast<unsigned char>(c)]; }

// Of the keys sharing a value (table order, no repeats), the one for a
// capital place or a small one; `isKey` tells the one-letter keys of the
// whole table.
char KeyFor(const std::string& keys, bool capital, const bool (&isKey)[256]) {
    for (char k : keys) {
        const int c = CaseOf(k);
        if (c == 0 || (c == 2) == capital) return k;
    }
    const char k = keys[0];
    const char partner = capital ? UpperByte(k) : LowerByte(k);
    return isKey[static_cast<unsigned char>(partner)] ? k : partner;
}

// The keys that are different letters, case aside, when there are several.
std::string AlternativesOf(const std::string& keys) {
    std::string letters;
    for (char k : keys) {
        if (letters.find(LowerByte(k)) == std::string::npos) letters += LowerByte(k);
    }
    return letters.size() > 1 ? letters : std::string();
}

}  // namespace

Restorer::Restorer(const std::vector<RuleRow>& rules, const RestoreOptions& options) : options_(options) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (IsCyrillicLetter(c))
            kind_[b] = Kind::Cyrillic;
        else if (IsRestoreMark(c))
            kind_[b] = Kind::Mark;
    }
    bool isKey[256] = {};
    for (const RuleRow& r : rules) {
        if (r.key.size() == 1) isKey[static_cast<unsigned char>(r.key[0])] = true;
    }
    // Every value with the keys of its rules, in table order.
    std::vector<std::pair<std::string, std::string>> values;
    for (const RuleRow& r : rules) {
        if (r.key.size() != 1 || r.value.empty()) continue;
        if (std::any_of(r.value.begin(), r.value.end(), IsCyrillicLetter)) continue;
        auto v = std::find_if(values.begin(), values.end(), [&r](const auto& p) { return p.first == r.value; });
        if (v == values.end()) {
            values.emplace_back(r.value, r.key);
        } else if (v->second.find(r.key[0]) == std::string::npos) {
            v->second += r.key[0];
        }
    }
    for (const auto& [value, keys] : values) {
        byFirst_[static_cast<unsigned char>(value[0])].push_back(
            {value, {KeyFor(keys, false, isKey), KeyFor(keys, true, isKey)}, AlternativesOf(keys)});
    }
    for (int b = 0; b < 256; ++b) {
        std::vector<Piece>& pieces = byFirst_[b];
        if (pieces.empty()) continue;
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& x, const Piece& y) { return x.value.size() > y.value.size(); });
        if (pieces.size() == 1 && pieces[0].value.size() == 1) {
            kind_[b] = Kind::OnePiece;
            key_[0][b] = pieces[0].key[0];
            key_[1][b] = pieces[0].key[1];
            byCase_[b] = key_[0][b] != key_[1][b];
            alternatives_[b] = pieces[0].alternatives;
        } else {
            kind_[b] = Kind::Pieces;
        }
    }
}

// What a pass over a word found.
struct Restorer::Pass {
    std::size_t length = 0;  // of the restored form
    bool piece = false, cyrillic = false;
    bool byCase = false;  // a piece whose key depends on the case of its place
    int capitals = 0, smalls = 0, firstCase = 0;
    // Places whose piece has alternative letters: where in the restored
    // form, the letters, and whether the place is a capital one.
    static constexpr int kMostChoices = 6;
    int choices = 0;
    std::size_t at[kMostChoices];
    const std::string* letters[kMostChoices];
    bool capital[kMostChoices];
};

bool Restorer::RunPass(std::string_view word, WordCase wordCase, char* out, Pass& pass) const {
    const char* p = word.data();
    const char* const end = p + word.size();
    char* o = out;
    bool casedSeen = false;
    const auto count = [&](const char* from, const char* to) {
        for (; from != to; ++from) {
            const int c = CaseOf(*from);
            if (c == 0) continue;
            if (pass.firstCase == 0) pass.firstCase = c;
            ++(c == 2 ? pass.capitals : pass.smalls);
            casedSeen = true;
        }
    };
    const auto note = [&](const std::string& letters, bool capital) {
        if (letters.empty() || pass.choices > Pass::kMostChoices) return;
        if (pass.choices == Pass::kMostChoices) {
            ++pass.choices;  // too many to try: no choice is made
            return;
        }
        pass.at[pass.choices] = static_cast<std::size_t>(o - out);
        pass.letters[pass.choices] = &letters;
        pass.capital[pass.choices] = capital;
        ++pass.choices;
    };
    while (p != end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool capital = wordCase == WordCase::Capitals || (wordCase == WordCase::Capitalised && !casedSeen);
        switch (kind_[c]) {
            case Kind::Cyrillic:
                pass.cyrillic = true;
                count(p, p + 1);
                *o++ = *p++;
                break;
            case Kind::Mark:
                *o++ = *p++;
                break;
            case Kind::OnePiece:
                pass.piece = true;
                pass.byCase |= byCase_[c];
                note(alternatives_[c], capital);
                count(p, p + 1);
                *o++ = key_[capital][c];
                ++p;
                break;
            case Kind::Pieces: {
                const std::string_view rest(p, static_cast<std::size_t>(end - p));
                const auto match = std::find_if(byFirst_[c].begin(), byFirst_[c].end(),
                                                [rest](const Piece& q) { return rest.starts_with(q.value); });
                // The byte starts a piece, so it is no Cyrillic letter either.
                if (match == byFirst_[c].end()) return false;
                pass.piece = true;
                pass.byCase |= match->key[0] != match->key[1];
                note(match->alternatives, capital);
                count(p, p + match->value.size());
                *o++ = match->key[capital];
                p += match->value.size();
                break;
            }
            case Kind::Other:
                return false;
        }
    }
    pass.length = static_cast<std::size_t>(o - out);
    return true;
}

bool Restorer::PickKnown(char* out, std::size_t length, const Pass& pass) const {
    const std::string_view word(out, length);
    if (length > Lexicon::kLongestWord) return false;
    if (options_.russian->Knows(word)) return true;
    if (pass.choices == 0 || pass.choices > Pass::kMostChoices) return false;
    // Every other combination, the first letters varying slowest.
    const std::string first(word);
    int index[Pass::kMostChoices] = {};
    for (;;) {
        int k = pass.choices - 1;
        while (k >= 0 && ++index[k] == static_cast<int>(pass.letters[k]->size())) index[k--] = 0;
        if (k < 0) break;
        for (int i = 0; i < pass.choices; ++i) {
            const char letter = (*pass.letters[i])[static_cast<std::size_t>(index[i])];
            out[pass.at[i]] = pass.capital[i] ? UpperByte(letter) : letter;
        }
        if (options_.russian->Knows(word)) return true;
    }
    std::memcpy(out, first.data(), length);
    return false;
}

template <typename ContextTest>
std::size_t Restorer::RestoreWord(std::string_view word, const WordSet& dictionary, char* out,
                                  const ContextTest& russianAround) const {
    constexpr std::size_t kUnchanged = std::string_view::npos;
    Pass pass;
    if (!RunPass(word, WordCase::Small, out, pass) || !pass.piece) return kUnchanged;
    if (pass.byCase || pass.choices != 0) {
        const WordCase wordCase = pass.capitals != 0 && pass.smalls == 0      ? WordCase::Capitals
                                  : pass.firstCase == 2 && pass.capitals == 1 ? WordCase::Capitalised
                                                                              : WordCase::Small;
        if (wordCase != WordCase::Small) {
            pass = Pass{};
            RunPass(word, wordCase, out, pass);
        }
    }
    const std::size_t n = pass.length;
    if (pass.cyrillic) {
        if (options_.russian != nullptr && pass.choices != 0) PickKnown(out, n, pass);
    } else {
        // Made only of pieces: the cheap tests first.
        const Around around = russianAround();
        if (around == Around::Foreign) return kUnchanged;
        // An initial or an abbreviation's letter is no word a lexicon or the
        // dictionary holds.
        if (around == Around::DictionaryOnly) {
            // Only the user's own word, not a lexicon's guess.
            if (!dictionary.Holds(word)) return kUnchanged;
        } else if (around != Around::Part) {
            const bool known = options_.russian != nullptr && PickKnown(out, n, pass);
            if (!known && !dictionary.Holds(word)) return kUnchanged;
        }
    }
    if (n == word.size() && std::memcmp(out, word.data(), n) == 0) return kUnchanged;
    return n;
}

std::size_t Restorer::RestoreInto(std::string_view word, const WordSet& dictionary, char* out) const {
    return RestoreWord(word, dictionary, out, [] { return Around::Russian; });
}

std::size_t Restorer::RestoreInText(std::string_view text, std::size_t begin, std::size_t end,
                                    const WordSet& dictionary, char* out) const {
    return RestoreWord(text.substr(begin, end - begin), dictionary, out,
                       [&] { return RussianAround(text, begin, end); });
}

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The space between words on a line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HoldsCyrillic(std::string_view word) { return std::any_of(word.begin(), word.end(), IsCyrillicLetter); }

// A word of Latin letters only (and at least one).
bool IsLatinWord(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The word before `at` on its line (empty at the line's start).
std::string_view WordBefore(std::string_view text, std::size_t& at) {
    std::size_t i = at;
    while (i > 0 && IsWordBreak(text[i - 1]) && !IsLineEnd(text[i - 1])) --i;
    const std::size_t end = i;
    while (i > 0 && !IsWordBreak(text[i - 1])) --i;
    at = i;
    return text.substr(i, end - i);
}

// The word after `at` on its line (empty at the line's end).
std::string_view WordAfter(std::string_view text, std::size_t& at) {
    std::size_t i = at;
    while (i < text.size() && IsWordBreak(text[i]) && !IsLineEnd(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && !IsWordBreak(text[i])) ++i;
    at = i;
    return text.substr(begin, i - begin);
}

// Where a sentence may end (or a quotation, a dash, a colon, a comment's #
// or a list's bullet start one): . ! ? " - : # and, in Windows-1251, the
// ellipsis, en and em dashes, the quotation marks and the bullet.
constexpr std::string_view kSentenceBreaks = ".!?\"-\x85\x96\x97\xAB\xBB\x84\x93\x95:#";

// What never follows a Russian one-letter conjunction or preposition, and
// what follows no capital one either (which may be an interjection: О, ...).
constexpr std::string_view kAfterNoConjunction = ",;:.)]}=";
constexpr std::string_view kAfterNoInterjection = ";:)]}=";
// The one-letter prepositions (в к с у о), in Windows-1251 and as their
// Latin look-alikes.
constexpr std::string_view kOneLetterPrepositions = "\xE2\xEA\xF1\xF3\xEEkcyo";

// What joins the parts of options, paths and names: -c, main.c, C-string.
bool Joins(char c) { return c == '-' || c == '.' || c == '/' || c == '\\'; }

// Whether a -, ., / or \ joins the word w of `text` to something before
// it or to a word after it.
bool JoinedToWord(std::string_view text, std::string_view w) {
    if (w.empty()) return false;
    const std::size_t begin = static_cast<std::size_t>(w.data() - text.data());
    const std::size_t end = begin + w.size();
    if (begin > 0 && Joins(text[begin - 1])) return true;
    return end + 1 < text.size() && Joins(text[end]) && !IsWordBreak(text[end + 1]);
}

// A word with a Latin letter and no Cyrillic one (ESC, LS3).
bool IsForeignWord(std::string_view word) {
    return !HoldsCyrillic(word) && std::any_of(word.begin(), word.end(),
                                               [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The word next to `at` on its line, before it when `backward`, with only
// blanks and commas between; empty when something else stands between. `at`
// moves to the word's far end.
std::string_view ListNeighbour(std::string_view text, std::size_t& at, bool backward) {
    const auto between = [](char c) { return IsBlank(c) || c == ','; };
    std::size_t i = at;
    if (backward) {
        while (i > 0 && between(text[i - 1])) --i;
        const std::size_t end = i;
        while (i > 0 && !IsWordBreak(text[i - 1])) --i;
        at = i;
        return text.substr(i, end - i);
    }
    while (i < text.size() && between(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && !IsWordBreak(text[i])) ++i;
    at = i;
    return text.substr(begin, i - begin);
}

// Whether a lone Latin letter stands before `at` (backward) or after it on
// its line, with only blanks and commas between or the word и or или (x и y,
// x, y).
bool ListedWithLetter(std::string_view text, std::size_t at, bool backward, char letter) {
    std::size_t i = at;
    for (int k = 0; k < 2; ++k) {
        const std::size_t from = i;
        const std::string_view w = ListNeighbour(text, i, backward);
        // A letter joined to a word is no name of its own (-C, a; c b-деревом).
        if (w.size() == 1 && IsLatinWord(w) && !JoinedToWord(text, w)) {
            // Names listed with blanks only between share their case; a
            // small letter before a capital is a preposition (c N).
            const std::size_t wBegin = static_cast<std::size_t>(w.data() - text.data());
            const std::string_view gap =
                backward ? text.substr(wBegin + 1, from - wBegin - 1) : text.substr(from, wBegin - from);
            return k == 1 || gap.find(',') != std::string_view::npos || CaseOf(w[0]) == CaseOf(letter);
        }
        if (k == 1 || !(w == "\xE8" || w == "\xE8\xEB\xE8")) return false;  // и, или
    }
    return false;
}

// The one-letter prepositions a Latin letter may stand for: с у к о.
constexpr std::string_view kPrepositionLetters = "\xF1\xF3\xEA\xEE";

// The Russian words of one letter: а в и к о с у я.
constexpr std::string_view kOneLetterWords = "\xE0\xE2\xE8\xEA\xEE\xF1\xF3\xFF";

// A Russian preposition: в во на по при за из от до для без под над про
// через о об обо с со к ко у.
bool IsPreposition(std::string_view w) {
    static constexpr std::string_view kWords[] = {
        "\xE2",         "\xE2\xEE",     "\xED\xE0",     "\xEF\xEE",     "\xEF\xF0\xE8",
        "\xE7\xE0",     "\xE8\xE7",     "\xEE\xF2",     "\xE4\xEE",     "\xE4\xEB\xFF",
        "\xE1\xE5\xE7", "\xEF\xEE\xE4", "\xED\xE0\xE4", "\xEF\xF0\xEE", "\xF7\xE5\xF0\xE5\xE7",
        "\xEE",         "\xEE\xE1",     "\xEE\xE1\xEE", "\xF1",         "\xF1\xEE",
        "\xEA",         "\xEA\xEE",     "\xF3"};
    if (w.size() > 5) return false;
    char lower[5];
    for (std::size_t i = 0; i < w.size(); ++i) lower[i] = LowerByte(w[i]);
    return std::find(std::begin(kWords), std::end(kWords), std::string_view(lower, w.size())) != std::end(kWords);
}

bool IsNumber(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Quotes around a word: " ' « „ “ and " ' » “ ”.
constexpr std::string_view kOpeningQuotes = "\"'\xAB\x84\x93";
constexpr std::string_view kClosingQuotes = "\"'\xBB\x93\x94";
// - – —
constexpr std::string_view kDashes = "-\x96\x97";

// Whether text[i - 1] closes a list's mark standing alone at its line's
// start, (3), 3), a), or a footnote's mark, [7].
bool AfterListMark(std::string_view text, std::size_t i) {
    if (i == 0 || (text[i - 1] != ')' && text[i - 1] != ']')) return false;
    const bool footnote = text[i - 1] == ']';
    std::size_t j = i - 1;
    std::size_t marks = 0;
    while (j > 0 && ((text[j - 1] >= '0' && text[j - 1] <= '9') || IsLetterByte(text[j - 1]))) --j, ++marks;
    if (marks == 0 || marks > 3) return false;
    if (footnote && (j == 0 || text[j - 1] != '[')) return false;
    if (j > 0 && (text[j - 1] == '(' || text[j - 1] == '[')) --j;
    while (j > 0 && IsBlank(text[j - 1])) --j;
    // A footnote's mark may follow a sentence's end as well.
    return j == 0 || IsLineEnd(text[j - 1]) ||
           (footnote && (text[j - 1] == '.' || text[j - 1] == '!' || text[j - 1] == '?'));
}

// A word with no small letter.
bool InCapitals(std::string_view w) {
    return std::none_of(w.begin(), w.end(), [](char c) { return CaseOf(c) == 1; });
}

// Whether a word of two or more letters in capitals, Cyrillic among them,
// stands among the nearest `count` words on each side of text[begin, end)
// on its line.
bool CapitalsAround(std::string_view text, std::size_t begin, std::size_t end, int count) {
    const auto russianCapitals = [](std::string_view w) { return w.size() > 1 && HoldsCyrillic(w) && InCapitals(w); };
    std::size_t left = begin, right = end;
    for (int k = 0; k < count; ++k) {
        const std::string_view b = WordBefore(text, left);
        const std::string_view a = WordAfter(text, right);
        if (russianCapitals(b) || russianCapitals(a)) return true;
        if (b.empty() && a.empty()) break;
    }
    return false;
}

// Whether a word with a Cyrillic letter stands among the nearest `count`
// words on each side of text[left, right) on its line, the words
// text[left, right) borders already read (one each side; `numberBefore` and
// `numberAfter` tell whether they were numbers). Numbers belong to no
// language, so they are passed over without being counted (B Linux 3.17 и
// новее), at most `count` of them on each side.
bool CyrillicNear(std::string_view text, std::size_t left, std::size_t right, bool numberBefore, bool numberAfter,
                  int count) {
    int words[2] = {numberBefore ? 0 : 1, numberAfter ? 0 : 1};
    int numbers[2] = {numberBefore ? 1 : 0, numberAfter ? 1 : 0};
    bool ended[2] = {false, false};
    while (!(ended[0] && ended[1])) {
        for (int side = 0; side < 2; ++side) {
            if (ended[side]) continue;
            if (words[side] >= count) {
                ended[side] = true;
                continue;
            }
            const std::string_view w = side == 0 ? WordBefore(text, left) : WordAfter(text, right);
            // What follows a comment's mark tells of the code before it, not
            // its language: mknod c 4 64 # базовый адрес.
            if (w.empty() || (side == 1 && w[0] == '#')) {
                ended[side] = true;
                continue;
            }
            if (HoldsCyrillic(w)) return true;
            if (IsNumber(w) && numbers[side] < count)
                ++numbers[side];
            else
                ++words[side];
        }
    }
    return false;
}

// Whether only blanks stand between the words `first` and `second` of
// `text`, `first` before `second`.
bool BlanksBetween(std::string_view text, std::string_view first, std::string_view second) {
    const std::size_t from = static_cast<std::size_t>(first.data() - text.data()) + first.size();
    const std::size_t to = static_cast<std::size_t>(second.data() - text.data());
    return std::all_of(text.begin() + from, text.begin() + to, IsBlank);
}

// Whether at least `blanks` blanks, or blanks with a tab among them, follow
// text[end - 1], with more text after them on the line: a table's column.
bool ColumnGapAfter(std::string_view text, std::size_t end, std::size_t blanks) {
    std::size_t next = end;
    while (next < text.size() && IsBlank(text[next])) ++next;
    if (next == text.size() || IsLineEnd(text[next])) return false;
    return next - end >= blanks || std::find(text.begin() + end, text.begin() + next, '\t') != text.begin() + next;
}

// The part of text's line through [begin, end) within kNearby bytes of it.
// The rules that look along a line look no further, so that a line of
// megabytes costs no more per word than a short one.
constexpr std::size_t kNearby = 240;
std::pair<std::size_t, std::size_t> NearbyOnLine(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t from = begin, to = end;
    const std::size_t first = begin > kNearby ? begin - kNearby : 0;
    const std::size_t last = std::min(text.size(), end + kNearby);
    while (from > first && !IsLineEnd(text[from - 1])) --from;
    while (to < last && !IsLineEnd(text[to])) ++to;
    return {from, to};
}

// Whether text[i] is a word of its own.
bool LoneAt(std::string_view text, std::size_t i) {
    return (i == 0 || IsWordBreak(text[i - 1])) && (i + 1 == text.size() || IsWordBreak(text[i + 1]));
}

// Whether text's line near `at` holds `letter` as a word of its own (the Н
// of "выводить по Н строк") or as a value after = (--width=Н); when
// `asUnit`, only right after a number, where it is no preposition (+12 В,
// but not В Linux).
bool LineHoldsLoneLetter(std::string_view text, std::size_t at, char letter, bool asUnit) {
    const auto [from, to] = NearbyOnLine(text, at, at + 1);
    for (std::size_t i = from; i < to; ++i) {
        const bool value = i > 0 && text[i - 1] == '=' && (i + 1 == text.size() || IsWordBreak(text[i + 1]));
        if (text[i] != letter || !(LoneAt(text, i) || value)) continue;
        if (!asUnit) return true;
        std::size_t before = i;
        std::string_view number = WordBefore(text, before);
        if (!number.empty() && number[0] == '+') number.remove_prefix(1);
        if (IsNumber(number) && BlanksBetween(text, number, text.substr(i, 1))) return true;
    }
    return false;
}

}  // namespace

// Whether text's line near [begin, end) holds another lone small Latin
// letter that stands for no Russian word of one letter: one with no rule,
// or whose rule gives another letter (x, b, n).
bool Restorer::LineHoldsLetterName(std::string_view text, std::size_t begin, std::size_t end) const {
    const auto [from, to] = NearbyOnLine(text, begin, end);
    for (std::size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (c < 'a' || c > 'z' || i == begin || !LoneAt(text, i)) continue;
        // Standing apart: not an option's or a path's letter (-x, a/b, .c),
        // nor one of a list of keys ([y,n,q]).
        const bool apartBefore = i == 0 || IsLineEnd(text[i - 1]) || IsBlank(text[i - 1]) || text[i - 1] == '(';
        const bool apartAfter = i + 1 == text.size() || IsLineEnd(text[i + 1]) || IsBlank(text[i + 1]) ||
                                text[i + 1] == ')' || text[i + 1] == ',';
        if (!apartBefore || !apartAfter) continue;
        const unsigned char b = static_cast<unsigned char>(c);
        if (kind_[b] != Kind::OnePiece || kOneLetterWords.find(LowerByte(key_[1][b])) == std::string_view::npos)
            return true;
    }
    return false;
}

// A lone capital letter at text[at] that stands as an initial before a
// Russian name: a full stop, at most one space, and a Cyrillic capital
// letter or another such initial (А.С.Пушкин, -- Р. Тагор, Д. Х. Джебран).
bool Restorer::InitialAt(std::string_view text, std::size_t at, int depth) const {
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != '.') return false;
    ++i;
    if (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) return false;
    const char next = text[i];
    if (IsCyrillicLetter(next)) return LowerByte(next) != next;
    const unsigned char b = static_cast<unsigned char>(next);
    return depth < 3 && next >= 'A' && next <= 'Z' && kind_[b] == Kind::OnePiece && InitialAt(text, i, depth + 1);
}

// Whether the Russian lexicon knows the word written in small letters: a
// common word (Приложение), not a name (Ричард).
bool Restorer::KnownInSmallLetters(std::string_view word) const {
    if (options_.russian == nullptr || word.size() > Lexicon::kLongestWord) return false;
    char small[Lexicon::kLongestWord];
    std::transform(word.begin(), word.end(), small, LowerByte);
    return options_.russian->Knows(std::string_view(small, word.size()));
}

// Whether the byte is a piece that restores to a one-letter preposition.
bool Restorer::PrepositionLetter(char c) const {
    const unsigned char b = static_cast<unsigned char>(c);
    return kind_[b] == Kind::OnePiece && kPrepositionLetters.find(key_[0][b]) != std::string_view::npos;
}

Restorer::Around Restorer::RussianAround(std::string_view text, std::size_t begin, std::size_t end) const {
    if (options_.contextWords <= 0) return Around::Russian;
    const std::string_view word = text.substr(begin, end - begin);
    const bool loneCapital = word.size() == 1 && LowerByte(word[0]) != word[0];
    // At its line's start and before a common word (A. Углублённое, P.
    // Очевидно) a capital and a full stop mark a list's item, not an initial.
    if (loneCapital && end + 1 < text.size() && text[end] == '.' && IsBlank(text[end + 1])) {
        std::size_t lineStart = begin;
        while (lineStart > 0 && IsBlank(text[lineStart - 1])) --lineStart;
        std::size_t afterInitial = end;
        if ((lineStart == 0 || IsLineEnd(text[lineStart - 1])) && KnownInSmallLetters(WordAfter(text, afterInitial)))
            return Around::Foreign;
    }
    if (loneCapital && InitialAt(text, begin, 0)) {
        // Not after a word or a number on its line: "ISO C. Этот" ends a
        // sentence; nor joined to what stands before it: "-T. По" is an option.
        std::size_t i = begin;
        while (i > 0 && IsBlank(text[i - 1])) --i;
        const bool joined = begin > 0 && Joins(text[begin - 1]) && text[begin - 1] != '.';
        if (!joined && (i == 0 || IsLineEnd(text[i - 1]) ||
                        !(IsLetterByte(text[i - 1]) || (text[i - 1] >= '0' && text[i - 1] <= '9'))))
            return Around::Part;
        // After a Russian first name it is a middle initial: Ричард M. Столлман.
        std::size_t at = begin;
        const std::string_view name = WordBefore(text, at);
        if (!joined && i < begin && name.size() > 1 && IsCyrillicLetter(name[0]) && CaseOf(name[0]) == 2 &&
            std::all_of(name.begin() + 1, name.end(), [](char c) { return IsCyrillicLetter(c) && CaseOf(c) == 1; }) &&
            !KnownInSmallLetters(name))
            return Around::Part;
    }
    // A Russian word beside small letters has a capital only at its start:
    // MeP, PoC are names. A capital counts only where no small letter's rule
    // gives it (мама mirrors to MaMa with м=M).
    const auto capitalOnly = [this](char c) {
        const unsigned char b = static_cast<unsigned char>(c);
        return CaseOf(c) == 2 && kind_[b] == Kind::OnePiece && CaseOf(key_[0][b]) == 2;
    };
    if (std::any_of(word.begin(), word.end(), [](char c) { return CaseOf(c) == 1; }) &&
        std::any_of(word.begin() + 1, word.end(), capitalOnly))
        return Around::Foreign;
    // Joined to the word before or after it: an option, a path, a name
    // (-c, main.c, C-строка, ФАЙЛ.po), unless the joined word is Russian and
    // the word no lone capital: a hyphen (как-то, из-под), a full stop after
    // an abbreviation of one or two letters (т.к.), a slash (бит/с).
    const auto joinedRussian = [&](char joiner, std::string_view joined) {
        if (!HoldsCyrillic(joined) || loneCapital) return false;
        if (joiner == '.') return joined.size() <= 2;
        return joiner == '-' || joiner == '/';
    };
    bool cyrillic = false;
    bool capsPrefix = false;  // capitals joined by a hyphen to small letters: PO-файл
    if (begin > 0 && Joins(text[begin - 1])) {
        std::size_t at = begin - 1;
        if (at > 0 && !IsWordBreak(text[at - 1])) {
            const std::string_view joined = WordBefore(text, at);
            // A number's ending before a Russian word (64-х ленточных, 2-е
            // издание), which no lexicon holds as a word.
            if (text[begin - 1] == '-' && IsNumber(joined) && word.size() <= 3 && CaseOf(word[0]) == 1) {
                std::size_t next = end;
                return HoldsCyrillic(WordAfter(text, next)) ? Around::Part : Around::Foreign;
            }
            if (!joinedRussian(text[begin - 1], joined)) return Around::Foreign;
            cyrillic = true;
            capsPrefix = text[begin - 1] == '-' && word.size() > 1 && InCapitals(word) && !InCapitals(joined);
        } else {
            return Around::Foreign;
        }
    }
    if (end + 1 < text.size() && Joins(text[end]) && !IsWordBreak(text[end + 1])) {
        std::size_t at = end + 1;
        const std::string_view joined = WordAfter(text, at);
        if (!joinedRussian(text[end], joined)) return Around::Foreign;
        cyrillic = true;
        capsPrefix = capsPrefix || (text[end] == '-' && word.size() > 1 && InCapitals(word) && !InCapitals(joined));
    }
    std::size_t left = begin, right = end;
    const std::string_view before = WordBefore(text, left);
    const std::string_view after = WordAfter(text, right);
    cyrillic = cyrillic || HoldsCyrillic(before) || HoldsCyrillic(after) ||
               CyrillicNear(text, left, right, IsNumber(before), IsNumber(after), options_.contextWords);
    if (!cyrillic) {
        // A heading: a word of three or more capitals alone on its line
        // (АВТОР, СТРОКА), restored only when no English word.
        const bool heading = before.empty() && after.empty() && word.size() >= 3 && InCapitals(word) &&
                             options_.english != nullptr && word.size() <= Lexicon::kLongestWord &&
                             !options_.english->Knows(word);
        return heading ? Around::Russian : Around::Foreign;
    }
    // A lone capital whose Cyrillic letter the line holds as a word of its
    // own stands for it (-w[H], --width[=Н]; +12 B, +12 В): a text names a
    // value one way. Not an initial (Ричард М. Столлман (Richard M.
    // Stallman)); a letter that is a Russian word as well (В, С) counts only
    // as a unit.
    if (loneCapital && (end == text.size() || text[end] != '.')) {
        const unsigned char b = static_cast<unsigned char>(word[0]);
        if (kind_[b] == Kind::OnePiece &&
            LineHoldsLoneLetter(text, begin, key_[1][b],
                                kOneLetterWords.find(LowerByte(key_[1][b])) != std::string_view::npos))
            return Around::Part;
    }
    // A letter in brackets right after a Russian word is its ending, when a
    // Russian one: байт(а).
    if (word.size() == 1 && begin > 1 && end < text.size() && text[begin - 1] == '(' && text[end] == ')' &&
        IsCyrillicLetter(text[begin - 2]))
        return Around::Russian;
    // A lone letter closed by a bracket is a list's mark or a name: a), (x);
    // not one a slash or a hyphen joins to a Russian word (бит/c)).
    if (word.size() == 1 && end < text.size() && text[end] == ')' &&
        (begin == 0 || IsBlank(text[begin - 1]) || IsLineEnd(text[begin - 1]) || text[begin - 1] == '('))
        return Around::Foreign;
    // A word in quotes of its own is a term ("kB", "B"), which only the
    // dictionary restores; a lone letter in brackets of its own or right
    // before an opening bracket is a name: [y], {c}, перекодировка[c],
    // o[ЧИСЛО].
    const bool quoted = begin > 0 && end < text.size() &&
                        kOpeningQuotes.find(text[begin - 1]) != std::string_view::npos &&
                        kClosingQuotes.find(text[end]) != std::string_view::npos;
    if (word.size() == 1 && begin > 0 && end < text.size()) {
        const char open = text[begin - 1], close = text[end];
        if (open == '[' || open == '{' || close == ']' || close == '}' || close == '(' || close == '[' || close == '{')
            return Around::Foreign;
    }
    // The second part of an abbreviation after a Russian one of one or two
    // letters, with a full stop after it: т.е., т. е., т.к.
    const std::size_t beforeEnd = static_cast<std::size_t>(before.data() - text.data()) + before.size();
    const std::string_view beforeGap = text.substr(beforeEnd, begin - beforeEnd);
    const bool abbreviation = word.size() <= 2 && HoldsCyrillic(before) && before.size() <= 2 && !beforeGap.empty() &&
                              beforeGap[0] == '.' && std::all_of(beforeGap.begin() + 1, beforeGap.end(), IsBlank) &&
                              end < text.size() && text[end] == '.';
    if (abbreviation) return Around::Part;
    // So is its first part before such a Russian second one: k. т.
    const std::size_t afterBegin = static_cast<std::size_t>(after.data() - text.data());
    const std::size_t afterEnd = afterBegin + after.size();
    if (word.size() <= 2 && !loneCapital && end < text.size() && text[end] == '.' && HoldsCyrillic(after) &&
        after.size() <= 2 && std::all_of(text.begin() + end + 1, text.begin() + afterBegin, IsBlank) &&
        afterEnd < text.size() && text[afterEnd] == '.')
        return Around::Part;
    // A lone letter stands for a Russian conjunction or preposition (а, с,
    // у, к, о, В, С, ...), which a word always follows and which never
    // follows a preposition. Before punctuation (cgroup y, C:\), a bracket
    // ("c [год]") or a dash that describes it (y - принять), after a
    // preposition (в y), or in a table's first column (a letter at its
    // line's start and a wide gap after it) it is a name. A capital before
    // a comma or a full stop may still be an interjection (О, сколько).
    const bool standsAlone = begin == 0 || IsBlank(text[begin - 1]) || IsLineEnd(text[begin - 1]);
    // A lone letter glued to a * or a closing bracket before it is code: *o,
    // a(bc|b)c. (Other marks, as in %c or $x, are part of the word itself.)
    if (word.size() == 1 && !standsAlone && (text[begin - 1] == '*' || text[begin - 1] == ')')) return Around::Foreign;
    // So is one glued to a colon or a question mark with more after it: a
    // drive (C:\), a label (c:plugins), a pattern (c?ur).
    if (word.size() == 1 && end + 1 < text.size() && (text[end] == ':' || text[end] == '?') &&
        !IsBlank(text[end + 1]) && !IsLineEnd(text[end + 1]))
        return Around::Foreign;
    if (word.size() == 1 && standsAlone) {
        std::size_t next = end;
        while (next < text.size() && IsBlank(text[next])) ++next;
        const char following = next < text.size() ? text[next] : '\n';
        const char small = LowerByte(key_[1][static_cast<unsigned char>(word[0])]);
        // After a comma, a small а before a Russian word other than a
        // letter's или, or at its line's end after no lone letter, is the
        // conjunction: ..., a затем; System V, a также; ..., a (или; ..., a|.
        std::size_t comma = begin;
        while (comma > 0 && IsBlank(text[comma - 1])) --comma;
        if (!loneCapital && small == '\xE0' && comma > 0 && text[comma - 1] == ',') {
            const std::string_view gap = text.substr(end, static_cast<std::size_t>(after.data() - text.data()) - end);
            const bool russianNext = after.size() > 1 && HoldsCyrillic(after) && after != "\xE8\xEB\xE8" &&
                                     std::all_of(gap.begin(), gap.end(), [](char c) { return IsBlank(c) || c == '('; });
            if (russianNext || (IsLineEnd(following) && before.size() > 1)) return Around::Russian;
        }
        // Of the capitals only an interjection (А, О, У) may stand before a
        // comma or a full stop; a preposition (В, К, С) never does.
        const bool interjection = small == '\xE0' || small == '\xEE' || small == '\xF3';
        const std::string_view noWordAfter = loneCapital && interjection ? kAfterNoInterjection : kAfterNoConjunction;
        // A full stop before a letter starts a name (k .org, y .set).
        const bool name = following == '.' && next > end && next + 1 < text.size() &&
                          (IsLatinWord(text.substr(next + 1, 1)) || IsCyrillicLetter(text[next + 1]));
        if (noWordAfter.find(following) != std::string_view::npos && !name) return Around::Foreign;
        if (next > end && !loneCapital && (following == '[' || following == '{' || following == '('))
            return Around::Foreign;
        if (next > end && next + 1 < text.size() && kDashes.find(following) != std::string_view::npos &&
            (IsBlank(text[next + 1]) ||
             (following == '-' && text[next + 1] == '-' && next + 2 < text.size() && IsBlank(text[next + 2]))))
            return Around::Foreign;
        if (!loneCapital && before.size() == 1 && kOneLetterPrepositions.find(before[0]) != std::string_view::npos)
            return Around::Foreign;
        // The conjunction а follows a comma, a dash or a sentence's end,
        // never a Russian word straight away: пакет a зависит, нажмите a
        // снова.
        if (!loneCapital && key_[0][static_cast<unsigned char>(word[0])] == '\xE0' && HoldsCyrillic(before) &&
            BlanksBetween(text, before, word))
            return Around::Foreign;
        if (before.empty() && ColumnGapAfter(text, end, 4)) return Around::Foreign;
    }
    // So is a word of two letters there, with a gap of three blanks or a tab
    // after it: co   Количество столбцов.
    if (word.size() == 2 && standsAlone && before.empty() && ColumnGapAfter(text, end, 3)) return Around::Foreign;
    // Names of one letter come in company: beside a lone Latin letter that
    // stands for no Russian word (x, b, n) a small one is a name as well
    // (с позиции x по y).
    if (word.size() == 1 && !loneCapital && LineHoldsLetterName(text, begin, end)) return Around::Foreign;
    // Between two Latin words in capitals a lone small letter is one of them
    // (ESC c RIS); before other Latin words it is a preposition (c Ubuntu).
    // Only blanks stand between words of a phrase ((c CRC) is none), and a
    // placeholder (%X) is no word.
    if (word.size() == 1 && !loneCapital && IsForeignWord(before) && IsForeignWord(after) && InCapitals(before) &&
        InCapitals(after) && after[0] != '%' && BlanksBetween(text, before, word) && BlanksBetween(text, word, after))
        return Around::Foreign;
    // A preposition never stands right before another: символа c в, y при.
    if (word.size() == 1 && !loneCapital && PrepositionLetter(word[0]) && BlanksBetween(text, word, after) &&
        IsPreposition(after))
        return Around::Foreign;
    // A lone letter listed with another (x и y, x, y, x,y) is a name.
    if (word.size() == 1 &&
        (ListedWithLetter(text, begin, true, word[0]) || ListedWithLetter(text, end, false, word[0])))
        return Around::Foreign;
    // A short word right after a number is a table's unit (235 EB), where a
    // preposition would stand before it (B 1999); a list's number (1. Все)
    // is no such number.
    if (IsNumber(before)) {
        // A small letter for a preposition right before a Russian word in
        // small letters is one (0 c типом).
        const bool preposition = word.size() == 1 && !loneCapital && PrepositionLetter(word[0]) &&
                                 HoldsCyrillic(after) && !InCapitals(after) && BlanksBetween(text, word, after);
        if (word.size() <= 2 && !preposition && BlanksBetween(text, before, word)) return Around::Foreign;
    }
    // A lone capital letter stands for a Russian one only where a sentence
    // starts or between words in capitals (ТОЧКА В ЦЕНТРЕ); elsewhere it is
    // a name (X, Y, C).
    const auto inCyrillicCapitals = [](std::string_view w) {
        return w.size() > 1 &&
               std::all_of(w.begin(), w.end(), [](char c) { return IsCyrillicLetter(c) && LowerByte(c) != c; });
    };
    // A lone capital that is neither an initial nor a Russian word of one
    // letter (Р, Т, Н, Ѕ) is a name: P. Очевидно, S. Чтобы.
    if (loneCapital &&
        kOneLetterWords.find(LowerByte(key_[1][static_cast<unsigned char>(word[0])])) == std::string_view::npos)
        return Around::Foreign;
    if (loneCapital && !(inCyrillicCapitals(before) && inCyrillicCapitals(after))) {
        std::size_t i = begin;
        while (i > 0 && IsBlank(text[i - 1])) --i;
        // A colon or a # glued to the letter is code (X:Y, #C).
        const bool glued = i == begin && i > 0 && (text[i - 1] == ':' || text[i - 1] == '#');
        // After a term that opens its line a description starts, as a
        // sentence does: ".hash B этом разделе", "ENOMEM B ядре".
        std::size_t termStart = static_cast<std::size_t>(before.data() - text.data());
        while (termStart > 0 && (text[termStart - 1] == '.' || text[termStart - 1] == '-')) --termStart;
        while (termStart > 0 && IsBlank(text[termStart - 1])) --termStart;
        const bool afterTerm = !before.empty() && !HoldsCyrillic(before) && BlanksBetween(text, before, word) &&
                               (termStart == 0 || IsLineEnd(text[termStart - 1])) && HoldsCyrillic(after) &&
                               CaseOf(after[0]) == 1 && BlanksBetween(text, word, after);
        if (i > 0 && !IsLineEnd(text[i - 1]) &&
            (kSentenceBreaks.find(text[i - 1]) == std::string_view::npos || glued) && !AfterListMark(text, i) &&
            !afterTerm)
            return Around::Foreign;
    }
    // So is a word of two or more capitals, an abbreviation (PE, TO, MM, and
    // PO-файл), unless a Russian word in
    // capitals stands near it (ВХОДНОЙ ФАЙЛ, СМ. ТАКЖЕ).
    const Around russian =
        capsPrefix || quoted ||
                (word.size() > 1 && InCapitals(word) && !CapitalsAround(text, begin, end, options_.contextWords))
            ? Around::DictionaryOnly
            : Around::Russian;
    if (options_.english == nullptr) return russian;
    // Of the lone letters only a and I are English words; the others are
    // letters, which the English lexicon knows as well.
    const auto english = [this](std::string_view w) {
        if (w.size() == 1 && w[0] != 'a' && w[0] != 'A' && w[0] != 'I') return false;
        return w.size() <= Lexicon::kLongestWord && IsLatinWord(w) && options_.english->Knows(w);
    };
    if (!english(word)) return russian;
    // An English word of three letters or more is taken as English (Max,
    // copy, Type); a shorter one (He, To, a) only inside an English phrase.
    if (word.size() > 2) return Around::Foreign;
    // An English phrase does not run on into a Russian word (Linux, k
    // которым; a «мегабайт»).
    if (HoldsCyrillic(after) && BlanksBetween(text, word, after)) return russian;
    // Russian text running on into a short word before a name is a
    // preposition before that name (начиная c Linux, хотя y FIFO); a
    // capital pair before a name is an abbreviation (KB, MB).
    const bool capitalized = after.size() > 1 && after[0] >= 'A' && after[0] <= 'Z';
    const bool name = capitalized && ((after[1] >= 'a' && after[1] <= 'z') || word.size() == 1);
    if (name && HoldsCyrillic(before) && !english(before)) return russian;
    // A neighbour joined to another word is part of a name, an option or a
    // path (man-db, -prune), no word of an English phrase.
    // Nor is an abbreviation beside a small word (диск IDE, a затем).
    const auto phrase = [&](std::string_view w) {
        return english(w) && !JoinedToWord(text, w) && !(w.size() > 1 && InCapitals(w) && !InCapitals(word));
    };
    return !phrase(before) && !phrase(after) ? russian : Around::Foreign;
}

bool Restorer::Restore(std::string_view word, const WordSet& dictionary, std::string& out) const {
    out.resize(word.size());
    const std::size_t n = RestoreInto(word, dictionary, out.data());
    if (n == std::string_view::npos) return false;
    out.resize(n);
    return true;
}

namespace {

// The words of text[from, to) restore rewrites, handed to `rewrite`.
template <typename Rewrite>
void RestoreWords(std::string_view text, std::size_t from, std::size_t to, const Restorer& restorer,
                  const WordSet& dictionary, Rewrite&& rewrite) {
    std::string restored;
    ForEachWord(text, from, to, [&](std::size_t begin, std::size_t end) {
        const std::size_t length = end - begin;
        if (restored.size() < length) restored.resize(std::max(length, 2 * restored.size()));
        const std::size_t n = restorer.RestoreInText(text, begin, end, dictionary, restored.data());
        if (n != std::string_view::npos) rewrite(begin, end, std::string_view(restored.data(), n));
    });
}

// The words of text[from, to) restore would change with their lines and
// columns, handed to `found`; text[from] lies on the line `at`. Lines are
// counted on from the last word found, so the text is read once.
template <typename Found>
void LookAlikes(std::string_view text, std::size_t from, std::size_t to, LineStart at, const Restorer& restorer,
                const WordSet& dictionary, Found&& found) {
    LookAlike a;
    a.line = at.line;
    std::size_t counted = from;         // line ends before this are in a.line
    std::size_t lineStart = at.offset;  // offset of the current line's first character
    RestoreWords(text, from, to, restorer, dictionary,
                 [&](std::size_t begin, std::size_t end, std::string_view restored) {
                     // Words never hold a line end, so a CR LF pair lies wholly before
                     // `begin` or wholly after the word.
                     const char* t = text.data();
                     for (std::size_t k = counted; k < begin; ++k) {
                         if (t[k] == '\r') {
                             if (k + 1 < begin && t[k + 1] == '\n') ++k;
                         } else if (t[k] != '\n') {
                             continue;
                         }
                         ++a.line;
                         lineStart = k + 1;
                     }
                     counted = end;
                     a.offset = begin;
                     a.length = end - begin;
                     a.column = static_cast<std::int64_t>(begin - lineStart) + 1;
                     a.restored = restored;
                     found(a);
                 });
}

// Room for the listing of `bytes` of text: one and a half times it (about
// what a text of look-alikes lists), reserved without being written, so it
// costs only the pages the listing fills and is not copied to grow.
void ReserveListing(std::string& out, std::size_t bytes) {
    try {
        out.reserve(bytes + bytes / 2);
    } catch (const std::bad_alloc&) {
        // Too much to ask at once: the listing grows as it goes.
    }
}

// Appends the listing of text[from, to) to `out`. Entries are put together
// in a small block and appended a block at a time.
void AppendListing(std::string& out, std::string_view text, std::size_t from, std::size_t to, LineStart at,
                   const Restorer& restorer, const WordSet& dictionary, std::string_view lineEnd) {
    constexpr std::size_t kBlock = 1 << 16;
    char block[kBlock];
    std::size_t used = 0;
    LookAlikes(text, from, to, at, restorer, dictionary, [&](const LookAlike& a) {
        const std::size_t most = 2 * 20 + 3 + a.length + a.restored.size() + lineEnd.size();
        if (used + most > kBlock) {
            out.append(block, used);
            used = 0;
        }
        if (most > kBlock) {  // a word too long for the block
            out += std::to_string(a.line);
            out += ':';
            out += std::to_string(a.column);
            out += '\t';
            out += text.substr(a.offset, a.length);
            out += '\t';
            out += a.restored;
            out += lineEnd;
            return;
        }
        char* p = block + used;
        p = std::to_chars(p, p + 20, a.line).ptr;
        *p++ = ':';
        p = std::to_chars(p, p + 20, a.column).ptr;
        *p++ = '\t';
        std::memcpy(p, text.data() + a.offset, a.length);
        p += a.length;
        *p++ = '\t';
        std::memcpy(p, a.restored.data(), a.restored.size());
        p += a.restored.size();
        std::memcpy(p, lineEnd.data(), lineEnd.size());
        p += lineEnd.size();
        used = static_cast<std::size_t>(p - block);
    });
    out.append(block, used);
}

// Closes the rewritten pieces up into r.text and counts their words.
void CloseUp(RewriteResult& r, const std::vector<std::size_t>& bounds, const std::vector<PieceRewrite>& pieces) {
    for (const PieceRewrite& piece : pieces) r.rewrittenWords += piece.Words();
    JoinRewrittenPieces(r.text, bounds, pieces);
}

}  // namespace

void ForEachRestoredWord(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const WordRewrite& rewrite) {
    ForEachRestoredWord(text, Restorer(rules), dictionary, rewrite);
}

void ForEachRestoredWord(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                         const WordRewrite& rewrite) {
    RestoreWords(text, 0, text.size(), restorer, dictionary, rewrite);
}

RewriteResult RestoreText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          unsigned pieces) {
    return RestoreText(text, Restorer(rules), dictionary, pieces);
}

RewriteResult RestoreText(std::string_view text, const Restorer& restorer, const WordSet& dictionary, unsigned pieces) {
    RewriteResult r;
    r.text.assign(text);
    const RestoredInPlace done = RestoreTextInto(text, r.text.data(), restorer, dictionary, pieces);
    r.text.resize(done.length);
    r.rewrittenWords = done.rewrittenWords;
    return r;
}

RestoredInPlace RestoreTextInto(std::string_view text, char* out, const Restorer& restorer, const WordSet& dictionary,
                                unsigned pieces) {
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    // Restore never lengthens a word, so every piece is rewritten in its own
    // part of the new text.
    std::vector<PieceRewrite> rewrites(bounds.size() - 1);
    OnThreads(rewrites.size(), [&](std::size_t i) {
        PieceRewrite& piece = rewrites[i];
        piece.Start(text, out, bounds[i], bounds[i + 1]);
        ForEachWord(text, bounds[i], bounds[i + 1], [&](std::size_t begin, std::size_t end) {
            piece.RewriteInPlace(begin, end,
                                 [&](char* at) { return restorer.RestoreInText(text, begin, end, dictionary, at); });
        });
        piece.Finish();
    });
    RestoredInPlace done;
    for (const PieceRewrite& piece : rewrites) done.rewrittenWords += piece.Words();
    // Each piece's new text starts where the piece did; they close up.
    for (std::size_t i = 0; i < rewrites.size(); ++i) {
        if (done.length != bounds[i]) std::memmove(out + done.length, out + bounds[i], rewrites[i].Length());
        done.length += rewrites[i].Length();
    }
    return done;
}

void ForEachLookAlike(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                      const std::function<void(const LookAlike&)>& found) {
    LookAlikes(text, 0, text.size(), LineStart{}, restorer, dictionary, found);
}

std::string DetectListing(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          std::string_view lineEnd, unsigned pieces) {
    return DetectListing(text, Restorer(rules), dictionary, lineEnd, pieces);
}

std::string DetectListing(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                          std::string_view lineEnd, unsigned pieces) {
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    const std::size_t count = bounds.size() - 1;
    // Where each piece's first line starts.
    const std::vector<LineStart> starts = PieceLineStarts(text, bounds);
    // Each piece is listed on its own; the first piece's listing has room
    // for the whole and the others are appended to it in text order.
    std::vector<std::string> listings(count);
    OnThreads(count, [&](std::size_t i) {
        ReserveListing(listings[i], i == 0 ? text.size() : bounds[i + 1] - bounds[i]);
        AppendListing(listings[i], text, bounds[i], bounds[i + 1], starts[i], restorer, dictionary, lineEnd);
    });
    std::string out = std::move(listings[0]);
    for (std::size_t i = 1; i < count; ++i) {
        out += listings[i];
        std::string().swap(listings[i]);
    }
    // A text with few look-alikes gives back the room it did not use.
    if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
    return out;
}

RewriteResult MirrorText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const MirrorOptions& options, unsigned pieces) {
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    const std::size_t count = bounds.size() - 1;
    RewriteResult r;
    r.text.assign(text);
    std::vector<PieceRewrite> rewrites(count);
    std::vector<std::optional<SearchFailure>> failures(count);
    OnThreads(count, [&](std::size_t i) {
        PieceRewrite& piece = rewrites[i];
        piece.Start(text, r.text.data(), bounds[i], bounds[i + 1]);
        failures[i] = MirrorWords(text, bounds[i], bounds[i + 1], rules, dictionary, options,
                                  [&piece](std::size_t begin, std::size_t end, std::string_view replacement) {
                                      piece.Replace(begin, end, replacement);
                                  });
        piece.Finish();
    });
    // The first failure in text order is the one mirroring in one piece meets.
    for (std::optional<SearchFailure>& failure : failures) {
        if (failure) {
            RewriteResult failed;
            failed.failure = std::move(failure);
            return failed;
        }
    }
    CloseUp(r, bounds, rewrites);
    return r;
}

}  // namespace zerkalon
