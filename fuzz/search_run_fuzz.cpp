// A whole search run on a fuzzed rules file, text, dictionary and options,
// stopped (or not) at a fuzzed question of the observer. The run must end
// completed, stopped or failed, and never hang (inputs are small; the
// fuzzer's time-out catches a hang).
//
// Differential check: the same run done literally, one operation at a time
// as the stages are described (the text split in place with insertions,
// words added one by one into a sorted list and deleted one by one with the
// index stepping back, each letter of the substitution replaced by inserting
// the rule's value and deleting the letter), must tell the same stages,
// items, publications and stop point, and end the same way with the same
// words and failure. The literal substitution gives up when a word grows
// past a bound (rules that may never end); from there on only the start of
// the events is compared, and a failure must name a rule that never ends.
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "engine/counts_text.h"
#include "engine/cp1251_case.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/text_ops.h"
#include "engine/word_breaks.h"
#include "engine/word_collector.h"
#include "engine/word_list.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The stop question: no until its `stopAt`-th asking (0: never yes).
struct StopQuestion {
    int stopAt = 0;
    int asked = 0;
    bool Ask() {
        ++asked;
        return stopAt != 0 && asked >= stopAt;
    }
};

std::string Item(const char* kind, std::int64_t index, std::int64_t count, std::int64_t removed) {
    return std::string(kind) + std::to_string(index) + "/" + std::to_string(count) + "-" + std::to_string(removed);
}

// Records what a run tells, in a form the literal run produces too.
class EventLog : public SearchObserver {
public:
    StopQuestion stop;
    std::vector<std::string> log;

    void RunBegins(const SearchOptions&) override { log.push_back("run"); }
    void StageBegins(SearchStage s, std::int64_t items) override {
        log.push_back("begin" + std::to_string(static_cast<int>(s)) + " " + std::to_string(items));
    }
    void ItemBegins(const ItemProgress& p) override { log.push_back(Item("I", p.index, p.count, p.removed)); }
    void ItemAdvances(const ItemProgress& p) override { log.push_back(Item("A", p.index, p.count, p.removed)); }
    void ItemDone(const ItemProgress& p) override { log.push_back(Item("D", p.index, p.count, p.removed)); }
    void Published(const Publication& p) override {
        const std::string text = p.Build();
        Check(p.Counts() == CountText(text));
        if (p.List()) Check(p.List()->Text() == text);
        log.push_back("pub" + std::to_string(p.Number()) + "=" + text);
    }
    bool ShouldStop() override { return stop.Ask(); }
    void Stopping() override { log.push_back("stopping"); }
};

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    ForEachTextLine(text, [&lines](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

struct Failed {
    SearchFailure::Cause cause;
    int rule;
};
struct GaveUp {};

// The run, one literal step at a time.
class LiteralRun {
public:
    LiteralRun(const SearchInput& in, int stopAt) : in_(in) { stop_.stopAt = stopAt; }

    std::vector<std::string> log;
    SearchResult result;
    bool gaveUp = false;

    void Execute() {
        try {
            Stages();
        } catch (const Failed& f) {
            result = SearchResult{};
            result.end = SearchEnd::Failed;
            result.failure = SearchFailure{f.cause, f.rule, {}, {}};
            if (f.rule >= 0) {
                result.failure->key = in_.rules[static_cast<std::size_t>(f.rule)].key;
                result.failure->value = in_.rules[static_cast<std::size_t>(f.rule)].value;
            }
        } catch (const GaveUp&) {
            gaveUp = true;
        }
    }

private:
    bool GoOn() {
        if (stopped_) return false;
        if (!stop_.Ask()) return true;
        stopped_ = true;
        log.push_back("stopping");
        return false;
    }
    void Begin(SearchStage s, std::int64_t items) {
        log.push_back("begin" + std::to_string(static_cast<int>(s)) + " " + std::to_string(items));
    }
    void Publish(int n, const std::string& text) { log.push_back("pub" + std::to_string(n) + "=" + text); }

    void Stages() {
        const SearchOptions& o = in_.options;
        std::string t = in_.text;
        if (o.lowerCase) t = LowerCaseText(t);
        log.push_back("run");
        Begin(SearchStage::Splitting, static_cast<std::int64_t>(t.size()));
        const test::LiteralSplit split = test::SplitLiterally(t);
        std::size_t splitEnd = split.reports.size();
        for (std::size_t k = 0; k < split.reports.size(); ++k) {
            log.push_back(Item("D", split.reports[k].first, split.reports[k].second, 0));
            if (!GoOn()) {
                splitEnd = k + 1;
                break;
            }
        }
        t = test::SplitLiterally(t, splitEnd == split.reports.size() ? -1 : static_cast<int>(splitEnd)).text;
        Publish(1, t);

        WordList list;
        list.SetSorted(true);
        if (GoOn()) {
            Begin(SearchStage::Sorting, 0);
            for (const std::string& line : TextLines(t)) list.Add(line);
            Begin(SearchStage::ShortWordRemoval, list.Count());
            std::int64_t removed = 0;
            for (int i = 0; i < list.Count(); ++i) {
                if (static_cast<std::int64_t>(list.Get(i).size()) < o.minWordLength) {
                    ++removed;
                    list.Delete(i);
                    --i;
                }
                log.push_back(Item("D", i, list.Count(), removed));
                if (!GoOn()) break;
            }
        }
        Publish(2, list.Text());

        if (GoOn()) {
            list.SetSorted(false);
            if (o.upperCase) {
                Begin(SearchStage::Capitalising, list.Count());
                for (int i = 0; i < list.Count(); ++i) {
                    std::string w = list.Get(i);
                    if (w.empty()) throw Failed{SearchFailure::Cause::EmptyWord, -1};
                    w[0] = UpperCaseText(w)[0];
                    list.Insert(i, w);
                    list.Delete(i + 1);
                    log.push_back(Item("D", i, list.Count(), 0));
                    if (!GoOn()) break;
                }
            }
        }
        list.SetSorted(true);
        Publish(3, list.Text());

        if (GoOn()) {
            Begin(SearchStage::LetterFilter, list.Count());
            std::int64_t removed = 0;
            for (int w = 0; w < list.Count(); ++w) {
                log.push_back(Item("I", w, list.Count(), removed));
                const std::string word = list.Get(w);
                for (long long p = 1; p <= static_cast<long long>(word.size()); ++p) {
                    int broken = -1;
                    const std::optional<bool> allowed =
                        test::LetterAllowedLiterally(CharAt(word, p), in_.rules, o.latinAlsoAllowed, &broken);
                    if (!allowed) throw Failed{SearchFailure::Cause::EmptyKey, broken};
                    if (!*allowed) {
                        ++removed;
                        list.Delete(w);
                        --w;
                        break;
                    }
                    log.push_back(Item("A", w, list.Count(), removed));
                }
                if (!GoOn()) break;
            }
        }
        Publish(4, list.Text());

        if (GoOn()) {
            Begin(SearchStage::Substitution, list.Count());
            list.SetSorted(false);
            for (int j = 0; j < list.Count(); ++j) {
                log.push_back(Item("I", j, list.Count(), 0));
                const std::optional<std::string> converted =
                    test::SubstituteLiterally(list.Get(j), in_.rules, 1500, &budget_);
                if (!converted) throw GaveUp{};
                list.Insert(j, *converted);
                list.Delete(j + 1);
                if (!GoOn()) break;
            }
        }
        list.SetSorted(true);
        Publish(5, list.Text());

        const std::int64_t countBefore = list.Count();
        if (o.onlyNewWords && GoOn()) {
            Begin(SearchStage::DictionaryRemoval, list.Count());
            WordList dictionary;
            dictionary.SetSorted(true);
            for (const std::string& line : TextLines(in_.dictionaryText)) dictionary.Add(line);
            std::int64_t removed = 0;
            for (int i = 0; i < list.Count(); ++i) {
                log.push_back(Item("I", i, list.Count(), removed));
                const int index = i;
                if (dictionary.Find(list.Get(i)).found) {
                    ++removed;
                    list.Delete(i);
                    --i;
                }
                log.push_back(Item("D", index, list.Count(), removed));
                if (!GoOn()) break;
            }
        }
        Publish(6, list.Text());

        result.end = GoOn() ? SearchEnd::Completed : SearchEnd::Stopped;
        result.words = list.Lines();
        result.found = list.Count();
        if (o.onlyNewWords && result.end == SearchEnd::Completed) result.repeats = countBefore - result.found;
    }

    const SearchInput& in_;
    StopQuestion stop_;
    bool stopped_ = false;
    long long budget_ = 200000;  // characters the literal substitution may scan
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    FuzzedDataProvider in(data, size);
    SearchInput input;
    input.options.minWordLength =
        in.ConsumeBool() ? in.ConsumeIntegral<std::int16_t>() : in.ConsumeIntegralInRange<std::int16_t>(-1, 6);
    input.options.upperCase = in.ConsumeBool();
    input.options.onlyNewWords = in.ConsumeBool();
    input.options.lowerCase = in.ConsumeBool();
    input.options.latinAlsoAllowed = in.ConsumeBool();
    const int stopAt = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(1, 400) : 0;

    // The rules as a rules file holds them, read as the rules grid reads a file.
    RulesTable table;
    table.Strings().SetText(in.ConsumeRandomLengthString(160));
    input.rules = RuleRowsOf(table);
    input.dictionaryText = in.ConsumeRandomLengthString(400);
    input.text = in.ConsumeRemainingBytesAsString();
    if (input.text.size() > 1200) input.text.resize(1200);

    if (const auto problem = CheckStart(table.LineCount(), input.text.size())) {
        Check(table.LineCount() == 0 || input.text.empty());
        return 0;
    }
    Check(table.LineCount() > 0 && !input.text.empty());

    LiteralRun literal(input, stopAt);
    literal.Execute();
    EventLog observed;
    observed.stop.stopAt = stopAt;
    const SearchResult result = RunSearch(input, observed);

    if (literal.gaveUp) {
        // Only the part before the word that grew too far can be compared.
        Check(observed.log.size() >= literal.log.size());
        for (std::size_t i = 0; i < literal.log.size(); ++i) Check(observed.log[i] == literal.log[i]);
        if (result.end == SearchEnd::Failed) {
            Check(result.failure->cause == SearchFailure::Cause::LoopingRule ||
                  result.failure->cause == SearchFailure::Cause::TooLongWord);
        }
        return 0;
    }
    Check(observed.log == literal.log);
    Check(result.end == literal.result.end);
    Check(result.words == literal.result.words);
    Check(result.found == literal.result.found);
    Check(result.repeats == literal.result.repeats);
    Check(result.failure == literal.result.failure);

    // The same text handed over split, as its distinct lines (the streamed
    // path of zerkalon-cli): everything from publication 1 on is the same.
    // Its splitting asks no questions; the text's asks one per delimiter.
    std::int64_t delimiters = 0;
    for (char c : input.options.lowerCase ? LowerCaseText(input.text) : input.text) delimiters += IsSearchDelimiter(c);
    if (stopAt != 0 && stopAt <= delimiters) return 0;
    SearchInput split = input;
    split.text.clear();
    split.splitText = CollectWords(input.text, {false, 2, 16}).words.TakeArena();
    EventLog splitLog;
    splitLog.stop.stopAt = stopAt == 0 ? 0 : stopAt - static_cast<int>(delimiters);
    const SearchResult splitResult = RunSearch(split, splitLog);
    const auto afterPublication1 = [](const std::vector<std::string>& log) {
        auto it = log.begin();
        while (it != log.end() && it->rfind("pub1=", 0) != 0) ++it;
        return std::vector<std::string>(it == log.end() ? it : it + 1, log.end());
    };
    Check(afterPublication1(splitLog.log) == afterPublication1(observed.log));
    Check(splitResult.end == result.end && splitResult.words == result.words);
    Check(splitResult.found == result.found && splitResult.repeats == result.repeats);
    Check(splitResult.failure == result.failure);
    return 0;
}
