// A whole search run on a fuzzed rules file, text, dictionary and options,
// stopped (or not) at a fuzzed reading of the stop flag. The run must end
// completed, aborted or on its error path, and never hang (inputs are small;
// the fuzzer's time-out catches a hang).
//
// Differential check: the same run done literally, one operation at a time
// as the stages are described (the text split in place with insertions,
// words added one by one into a sorted list and deleted one by one with the
// index stepping back, each letter of the substitution replaced by inserting
// the rule's value and deleting the letter), must produce the same
// publications, the same item bar and counter reports in the same order, the
// same stop point, summary and outcome. The literal substitution gives up
// when a word grows past a bound (rules that may never end); from there on
// only the outcome is checked.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "counts_text.h"
#include "cp1251_case.h"
#include "rules_table.h"
#include "search_host.h"
#include "search_run.h"
#include "search_texts.h"
#include "text_ops.h"
#include "word_list.h"

using namespace zerkalon;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The stop flag: true until its `stopAt`-th reading (0: never false).
struct StopFlag {
    int stopAt = 0;
    int reads = 0;
    bool Read() {
        ++reads;
        return stopAt == 0 || reads < stopAt;
    }
};

// Records what a run shows, in a form the literal run can produce too.
class FuzzHost : public SearchHost {
public:
    std::string results, dictionary;
    SearchOptions options;
    std::vector<RuleRow> rules;
    StopFlag stop;
    std::vector<std::string> log;
    std::string boxText;

    std::string ResultsText() override { return results; }
    std::string DictionaryText() override { return dictionary; }
    SearchOptions Options() override { return options; }
    std::vector<RuleRow> RuleRows() override { return rules; }
    bool Proceed() override { return stop.Read(); }

    void SetLine(ProcLine line, const LineText& text) override {
        if (line == ProcLine::Operation && text.kind() == LineText::Kind::Fixed && text.Str() == texts::kAbortTitle)
            log.push_back("ABORT");
        if (text.kind() == LineText::Kind::Owned)
            log.push_back("L" + std::to_string(static_cast<int>(line)) + "=" + text.Str());
        if (line == ProcLine::Counter && !text.Str().empty()) log.push_back("C" + text.Str());
    }
    void SetItemBarPosition(std::int64_t p) override { log.push_back("P" + std::to_string(p)); }
    void SetItemBarMax(std::int64_t m) override { log.push_back("M" + std::to_string(m)); }
    void SetStageBarMax(int m) override { log.push_back("SM" + std::to_string(m)); }
    void StepStageBar() override { log.push_back("ST"); }
    void SetStageBarPosition(int p) override { log.push_back("SP" + std::to_string(p)); }
    void ProcessMessages() override {}
    void WriteResults(const Publication& p) override {
        const std::string text = p.Build();
        Check(p.Counts() == CountText(text));
        if (p.List()) Check(p.List()->Text() == text);
        lastCounts_ = CountsText(CountText(text));
        log.push_back("pub" + std::to_string(p.Number()) + "=" + text);
    }
    void SetStatusLine(const std::string& text) override { Check(text == lastCounts_); }
    void EnableAddToDictionary() override { log.push_back("enable"); }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        Check(caption == RunErrorCaption() && icon == MessageIcon::Error);
        boxText = text;
        log.push_back("box");
    }

private:
    std::string lastCounts_;
};

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    ForEachTextLine(text, [&lines](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

std::string Of(std::int64_t i, std::int64_t max) {
    return std::to_string(i) + std::string(texts::kOf) + std::to_string(max);
}
std::string OfRemoved(std::int64_t i, std::int64_t max, std::int64_t removed) {
    return Of(i, max) + std::string(texts::kRemovedPrefix) + std::to_string(removed) +
           std::string(texts::kRemovedSuffix);
}

struct RangeFault {};
struct GaveUp {};

// The run, one literal step at a time.
class LiteralRun {
public:
    LiteralRun(const FuzzHost& in, int stopAt) : in_(in) { stop_.stopAt = stopAt; }

    std::vector<std::string> log;
    bool gaveUp = false;

    RunOutcome Execute() {
        try {
            return Stages();
        } catch (const RangeFault&) {
            log.push_back("box");
            return RunOutcome::Failed;
        } catch (const GaveUp&) {
            gaveUp = true;
            return RunOutcome::Failed;
        }
    }

private:
    bool Proceed() {
        if (stopped_) return false;
        if (stop_.Read()) return true;
        stopped_ = true;
        log.push_back("ABORT");
        return false;
    }
    void P(std::int64_t p) { log.push_back("P" + std::to_string(p)); }
    void M(std::int64_t m) {
        barMax_ = m;
        log.push_back("M" + std::to_string(m));
    }
    void C(const std::string& s) { log.push_back("C" + s); }
    void Publish(int n, const std::string& text) { log.push_back("pub" + std::to_string(n) + "=" + text); }

    RunOutcome Stages() {
        const SearchOptions& o = in_.options;
        std::string t = in_.results;
        if (o.LowerCase) t = LowerCaseText(t);
        log.push_back("SM" + std::to_string(4 + o.UpperCase + o.UniqOnly));
        log.push_back("ST");

        const std::string delimiters = " \t.,!?:;\"()[]{}*\\/-";
        for (long long i = 1; i <= static_cast<long long>(t.size()); ++i) {
            if (delimiters.find(CharAt(t, i)) == std::string::npos) continue;
            t[static_cast<std::size_t>(i - 1)] = '\r';
            InsertText("\n", t, i + 1);
            P(i);
            M(static_cast<std::int64_t>(t.size()));
            C(Of(i, barMax_));
            if (!Proceed()) break;
        }
        Publish(1, t);

        WordList list;
        list.SetSorted(true);
        if (Proceed()) {
            log.push_back("ST");
            for (const std::string& line : TextLines(t)) list.Add(line);
            std::int64_t removed = 0;
            for (int i = 0; i < list.Count(); ++i) {
                if (static_cast<std::int64_t>(list.Get(i).size()) < o.MinWordLength) {
                    ++removed;
                    list.Delete(i);
                    --i;
                }
                P(i);
                M(list.Count());
                C(OfRemoved(i, barMax_, removed));
                if (!Proceed()) break;
            }
        }
        Publish(2, list.Text());

        if (Proceed()) {
            list.SetSorted(false);
            if (o.UpperCase) {
                log.push_back("ST");
                M(list.Count());
                for (int i = 0; i < list.Count(); ++i) {
                    P(i);
                    std::string w = list.Get(i);
                    if (w.empty()) throw RangeFault{};
                    w[0] = UpperCaseText(w)[0];
                    list.Insert(i, w);
                    list.Delete(i + 1);
                    C(Of(i, barMax_));
                    if (!Proceed()) break;
                }
            }
        }
        list.SetSorted(true);
        Publish(3, list.Text());

        if (Proceed()) {
            log.push_back("ST");
            std::int64_t removed = 0;
            for (int w = 0; w < list.Count(); ++w) {
                P(w);
                M(list.Count());
                const std::string word = list.Get(w);
                for (long long p = 1; p <= static_cast<long long>(word.size()); ++p) {
                    const char letter = CharAt(word, p);
                    bool allowed = false;
                    for (const RuleRow& r : in_.rules) {
                        if (r.key.empty()) throw RangeFault{};
                        if (r.key[0] == letter) {
                            allowed = true;
                            break;
                        }
                        if (o.LatAlso) {
                            if (r.value.empty()) throw RangeFault{};
                            if (r.value[0] == letter) {
                                allowed = true;
                                break;
                            }
                        }
                    }
                    if (!allowed) {
                        ++removed;
                        list.Delete(w);
                        --w;
                        break;
                    }
                    C(OfRemoved(w, barMax_, removed));
                }
                if (!Proceed()) break;
            }
        }
        Publish(4, list.Text());

        if (Proceed()) {
            log.push_back("ST");
            M(list.Count());
            list.SetSorted(false);
            for (int j = 0; j < list.Count(); ++j) {
                P(j);
                C(Of(j, barMax_));
                std::string copy = list.Get(j);
                for (long long k = 1; k <= static_cast<long long>(copy.size()); ++k) {
                    for (const RuleRow& r : in_.rules) {
                        if (SameBytes(r.key, OneChar(CharAt(copy, k)))) {
                            InsertText(r.value, copy, k);
                            DeleteText(copy, k + static_cast<long long>(r.value.size()), 1);
                            break;
                        }
                    }
                    budget_ -= static_cast<long long>(copy.size());
                    if (copy.size() > 1500 || budget_ < 0) throw GaveUp{};
                }
                list.Insert(j, copy);
                list.Delete(j + 1);
                if (!Proceed()) {
                    P(list.Count());
                    break;
                }
            }
        }
        list.SetSorted(true);
        Publish(5, list.Text());

        const std::int64_t countBefore = list.Count();
        if (o.UniqOnly) {
            log.push_back("ST");
            if (Proceed()) {
                WordList dictionary;
                dictionary.SetSorted(true);
                for (const std::string& line : TextLines(in_.dictionary)) dictionary.Add(line);
                M(list.Count());
                for (int i = 0; i < list.Count(); ++i) {
                    P(i);
                    C(Of(i, barMax_));
                    if (dictionary.Find(list.Get(i)).found) {
                        list.Delete(i);
                        --i;
                        M(list.Count());
                    }
                    if (!Proceed()) {
                        P(list.Count());
                        break;
                    }
                }
            }
        }
        Publish(6, list.Text());

        if (!Proceed()) return RunOutcome::Aborted;
        P(0);
        log.push_back("SP0");
        const std::string found = std::string(texts::kDoneFound) + std::to_string(list.Count());
        if (o.UniqOnly) {
            log.push_back("L0=" + found + std::string(texts::kDoneNewWords));
            log.push_back("L1=" + std::string(texts::kDoneRepeats) + std::to_string(countBefore - list.Count()) +
                          std::string(texts::kDoneRemoved));
        } else {
            log.push_back("L0=" + found + std::string(texts::kDoneWords));
        }
        log.push_back("enable");
        return RunOutcome::Completed;
    }

    const FuzzHost& in_;
    StopFlag stop_;
    bool stopped_ = false;
    std::int64_t barMax_ = 100;
    long long budget_ = 200000;  // characters the literal substitution may scan
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    FuzzedDataProvider in(data, size);
    FuzzHost host;
    host.options.MinWordLength =
        in.ConsumeBool() ? in.ConsumeIntegral<std::int16_t>() : in.ConsumeIntegralInRange<std::int16_t>(-1, 6);
    host.options.UpperCase = in.ConsumeBool();
    host.options.UniqOnly = in.ConsumeBool();
    host.options.LowerCase = in.ConsumeBool();
    host.options.LatAlso = in.ConsumeBool();
    const int stopAt = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(1, 400) : 0;
    host.stop.stopAt = stopAt;

    // The rules as a rules file holds them, read as the rules grid reads a file.
    RulesTable table;
    table.Strings().SetText(in.ConsumeRandomLengthString(160));
    host.rules = RuleRowsOf(table);
    host.dictionary = in.ConsumeRandomLengthString(400);
    host.results = in.ConsumeRemainingBytesAsString();
    if (host.results.size() > 1200) host.results.resize(1200);

    if (const auto refusal = CheckStart(table.LineCount(), host.results.size())) {
        Check(table.LineCount() == 0 || host.results.empty());
        return 0;
    }
    Check(table.LineCount() > 0 && !host.results.empty());

    const RunOutcome outcome = SearchRun(host).Execute();
    LiteralRun literal(host, stopAt);
    const RunOutcome expected = literal.Execute();

    if (literal.gaveUp) {
        // Only the part before the word that grew too far can be compared.
        Check(host.log.size() >= literal.log.size());
        for (std::size_t i = 0; i < literal.log.size(); ++i) Check(host.log[i] == literal.log[i]);
        // A run that fails here names the rule that never ends or grows too far.
        if (outcome == RunOutcome::Failed) Check(host.boxText.starts_with(LoopingRuleMessage("", "").substr(0, 9)));
        return 0;
    }
    Check(outcome == expected);
    Check(host.log == literal.log);
    if (outcome == RunOutcome::Failed) Check(host.boxText == RunErrorMessage());
    return 0;
}
