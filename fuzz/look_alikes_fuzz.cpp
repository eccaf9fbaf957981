// Mirror and restore on fuzzed texts and rules.
//
// 1. Round trip: a text without Latin letters (and without NUL bytes, which
//    end the text for a search run), mirrored with a table of distinct Latin
//    values (the same Latin letter in the same case for both cases of each
//    Cyrillic letter it covers), restored with the dictionary a search run builds from the same
//    text and table, is the original byte for byte; mirroring only the
//    dictionary's words gives the same text. Restore reads no context here:
//    a word mirrored whole far from any Cyrillic word is rightly left as it
//    is by default, and the context rules have tests of their own.
// 2. Locality: with arbitrary rules (values free of word breaks) on an
//    arbitrary text, mirror either fails and gives no text, or keeps every
//    character between words and every word as it was, except words of at
//    least the minimum length whose letters the filter accepts, each of
//    which becomes exactly its substitution.
// 3. Restore and detect, on the texts of both: detect lists exactly the
//    words restore changes, and mirror (on the second), restore and detect
//    give the same wherever the text is cut into pieces (inside words, CR LF pairs, at NUL bytes: the cuts move to
//    the next place between words).
#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <utility>
#include <vector>

#include "engine/look_alikes.h"
#include "engine/search_run.h"
#include "engine/word_breaks.h"

using namespace zerkalon;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Segment {
    bool word;
    std::string_view text;
};

std::vector<Segment> Segments(std::string_view t) {
    std::vector<Segment> out;
    std::size_t i = 0;
    while (i < t.size()) {
        const bool word = !IsWordBreak(t[i]);
        const std::size_t begin = i;
        while (i < t.size() && IsWordBreak(t[i]) != word) ++i;
        out.push_back({word, t.substr(begin, i - begin)});
    }
    return out;
}

void Detect(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary, unsigned pieces) {
    std::vector<std::pair<std::size_t, std::string>> restored, listed;
    ForEachRestoredWord(text, rules, dictionary, [&](std::size_t begin, std::size_t, std::string_view word) {
        restored.emplace_back(begin, word);
    });
    ForEachLookAlike(text, Restorer(rules), dictionary,
                     [&](const LookAlike& a) { listed.emplace_back(a.offset, a.restored); });
    Check(listed == restored);
    const RewriteResult whole = RestoreText(text, rules, dictionary, 1);
    Check(whole.rewrittenWords == static_cast<std::int64_t>(restored.size()));
    const RewriteResult cut = RestoreText(text, rules, dictionary, pieces);
    Check(cut.text == whole.text && cut.rewrittenWords == whole.rewrittenWords);
    Check(DetectListing(text, rules, dictionary, "\r\n", pieces) == DetectListing(text, rules, dictionary, "\r\n", 1));
}

void RoundTrip(FuzzedDataProvider& in, std::int16_t minLength, bool latinAlsoAllowed) {
    // Cyrillic letters а-я and their capitals, each pair given rules or not:
    // the two cases of one Latin letter, distinct for every pair. The run
    // keeps one case form of each word, and the dictionary is searched with
    // case ignored, so the two cases must convert alike.
    std::string latin = "abcdefghijklmnopqrstuvwxyz";
    std::vector<RuleRow> rules;
    for (int b = 0xE0; b <= 0xFF && !latin.empty(); ++b) {
        if (!in.ConsumeBool()) continue;
        const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, latin.size() - 1);
        rules.push_back({std::string(1, static_cast<char>(b)), std::string(1, latin[k])});
        rules.push_back(
            {std::string(1, static_cast<char>(b - 0x20)), std::string(1, static_cast<char>(latin[k] - 32))});
        latin.erase(k, 1);
    }
    if (rules.empty()) return;
    std::string text = in.ConsumeRandomLengthString(4096);
    for (char& c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = '\xE6';  // ж
        if (c == '\0') c = ' ';
    }
    SearchOptions options;
    options.minWordLength = minLength;
    options.latinAlsoAllowed = latinAlsoAllowed;
    SearchObserver quiet;
    const SearchResult run = RunSearch({text, rules, {}, options}, quiet);
    Check(run.end == SearchEnd::Completed);
    std::string words;
    for (const std::string& w : run.words) words += w + "\r\n";
    const WordSet dictionary(words);

    const RewriteResult mirrored = MirrorText(text, rules, dictionary, {minLength, latinAlsoAllowed, false});
    Check(mirrored.ok());
    const RewriteResult known = MirrorText(text, rules, dictionary, {minLength, latinAlsoAllowed, true});
    Check(known.ok() && known.text == mirrored.text);
    RestoreOptions anyContext;
    anyContext.contextWords = 0;
    const RewriteResult restored = RestoreText(mirrored.text, Restorer(rules, anyContext), dictionary);
    Check(restored.text == text);
    Check(restored.rewrittenWords == mirrored.rewrittenWords);
    Detect(mirrored.text, rules, dictionary, in.ConsumeIntegralInRange(2u, 5u));
}

void Locality(FuzzedDataProvider& in, std::int16_t minLength, bool latinAlsoAllowed) {
    std::vector<RuleRow> rules;
    const int count = in.ConsumeIntegralInRange(0, 8);
    for (int r = 0; r < count; ++r) {
        RuleRow row{in.ConsumeRandomLengthString(2), in.ConsumeRandomLengthString(4)};
        for (char& c : row.value)
            if (IsWordBreak(c)) c = 'x';
        rules.push_back(std::move(row));
    }
    const std::string dictionaryText = in.ConsumeRandomLengthString(256);
    const bool knownOnly = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();
    const WordSet dictionary(dictionaryText);
    Detect(text, rules, dictionary, 2 + text.size() % 4);
    const RewriteResult r = MirrorText(text, rules, dictionary, {minLength, latinAlsoAllowed, knownOnly}, 1);
    // The same wherever the text is cut into pieces, the same failure too.
    const RewriteResult cut =
        MirrorText(text, rules, dictionary, {minLength, latinAlsoAllowed, knownOnly}, 2 + text.size() % 4);
    Check(cut.text == r.text && cut.rewrittenWords == r.rewrittenWords && cut.ok() == r.ok());
    Check(r.ok() || (cut.failure->cause == r.failure->cause && cut.failure->ruleIndex == r.failure->ruleIndex));
    if (!r.ok()) {
        Check(r.text.empty());
        return;
    }
    const std::vector<Segment> before = Segments(text), after = Segments(r.text);
    Check(before.size() == after.size());
    const LetterFilter filter(rules, latinAlsoAllowed);
    Substitution substitution(rules);
    std::string converted;
    std::int64_t changed = 0;
    for (std::size_t k = 0; k < before.size(); ++k) {
        Check(before[k].word == after[k].word);
        if (before[k].text == after[k].text) continue;
        Check(before[k].word);
        const std::string_view w = before[k].text;
        Check(static_cast<std::int64_t>(w.size()) >= minLength);
        Check(std::all_of(w.begin(), w.end(), [&](char c) { return filter.Of(c) == LetterFilter::Verdict::Accept; }));
        SearchFailure failure;
        Check(substitution.Convert(w, converted, failure) && converted == after[k].text);
        Check(!knownOnly || dictionary.Holds(converted));
        ++changed;
    }
    Check(changed == r.rewrittenWords);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // At least 2: a one-letter word can convert to nothing, which would join
    // its neighbours and hide the words from the locality check.
    const auto minLength = static_cast<std::int16_t>(in.ConsumeIntegralInRange(2, 5));
    const bool latinAlsoAllowed = in.ConsumeBool();
    if (in.ConsumeBool())
        RoundTrip(in, minLength, latinAlsoAllowed);
    else
        Locality(in, minLength, latinAlsoAllowed);
    return 0;
}
