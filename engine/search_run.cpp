#include "engine/search_run.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <future>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/compact_word_list.h"
#include "engine/cp1251_case.h"
#include "engine/delimiter_scan.h"
#include "engine/word_breaks.h"
#include "engine/word_collector.h"
#include "engine/word_list.h"

namespace zerkalon {
namespace {

using std::int64_t;

// Publication 1: the working text with the delimiters of its first
// `splitEnd` bytes turned into CR LF, built only on request.
class SplitPublication final : public Publication {
public:
    SplitPublication(const std::string& text, std::size_t splitEnd, int64_t delimiters)
        : text_(text), splitEnd_(splitEnd), delimiters_(delimiters) {}

    int Number() const override { return 1; }
    const CompactWordList* List() const override { return nullptr; }

    std::string Build() const override {
        std::string out;
        out.reserve(text_.size() + static_cast<std::size_t>(delimiters_));
        for (std::size_t k = 0; k < splitEnd_; ++k) {
            const char c = text_[k];
            if (IsSearchDelimiter(c))
                out += "\r\n";
            else
                out += c;
        }
        out.append(text_, splitEnd_, std::string::npos);
        return out;
    }

    // A delimiter becomes a CR LF pair of its own and makes or breaks no
    // other pair, so the counts follow from the original text.
    TextCounts Counts() const override {
        TextCounts c;
        c.chars = static_cast<int64_t>(text_.size()) + delimiters_;
        if (c.chars == 0) return c;
        const TextCounts original = CountText(text_);
        const bool originalEndsInPair = text_.size() >= 2 && text_.compare(text_.size() - 2, 2, "\r\n") == 0;
        const int64_t originalPairs = original.lines - 1 + (originalEndsInPair ? 1 : 0);
        const bool endsInPair = originalEndsInPair || (splitEnd_ == text_.size() && IsSearchDelimiter(text_.back()));
        c.lines = originalPairs + delimiters_ + 1 - (endsInPair ? 1 : 0);
        return c;
    }

private:
    const std::string& text_;
    std::size_t splitEnd_;
    int64_t delimiters_;
};

// The counts of lines each followed by CR LF.
template <typename ForEachLine>
TextCounts CountsOfLines(const ForEachLine& forEachLine) {
    TextCounts c;
    int64_t pairs = 0;
    forEachLine([&](std::string_view line) {
        c.chars += static_cast<int64_t>(line.size()) + 2;
        // The CR LF after the line, and any that rule values brought in.
        pairs += 1 + CountLineBreaks(line);
    });
    c.lines = pairs;  // a non-empty list's text ends in CR LF
    return c;
}

// Publication 1 of a text given split: its lines, each followed by CR LF.
class LinesPublication final : public Publication {
public:
    explicit LinesPublication(const WordArena& lines) : lines_(lines) {}

    int Number() const override { return 1; }
    const CompactWordList* List() const override { return nullptr; }
    std::string Build() const override {
        std::string out;
        out.reserve(lines_.WordBytes() + 2 * lines_.Count());
        lines_.ForEach([&out](std::uint64_t, std::string_view line) {
            out += line;
            out += "\r\n";
        });
        return out;
    }
    TextCounts Counts() const override {
        return CountsOfLines(
            [this](const auto& fn) { lines_.ForEach([&fn](std::uint64_t, std::string_view line) { fn(line); }); });
    }

private:
    const WordArena& lines_;
};

// Publications 2-6: the working list's text.
class ListPublication final : public Publication {
public:
    ListPublication(int number, const CompactWordList& list) : number_(number), list_(list) {}

    int Number() const override { return number_; }
    const CompactWordList* List() const override { return &list_; }
    std::string Build() const override { return list_.Text(); }
    TextCounts Counts() const override {
        return CountsOfLines([this](const auto& fn) {
            for (int k = 0; k < list_.Count(); ++k) fn(list_.Get(static_cast<std::size_t>(k)));
        });
    }

private:
    int number_;
    const CompactWordList& list_;
};

// One-pass removal from a list while reporting as if the words were deleted
// one by one: the word being decided is at current index Index(), the list
// has Count() words, and Drop()/Keep() decide it.
class Compactor {
public:
    explicit Compactor(CompactWordList& list) : list_(list), v_(list.Index()), n_(v_.size()) {}
    ~Compactor() { Finish(); }

    bool Done() const { return k_ >= n_; }
    std::string_view Word() const { return list_.Get(k_); }
    // Index of the current word in the list as it stands (before deciding).
    int64_t Index() const { return static_cast<int64_t>(w_); }
    // Words in the list as it stands.
    int64_t Count() const { return static_cast<int64_t>(w_ + (n_ - k_)); }
    void Keep() {
        v_[w_] = v_[k_];
        ++w_;
        ++k_;
    }
    void Drop() { ++k_; }
    // Index of the last decided word after the decision: the stepped-back
    // index after a removal (-1 for the first word).
    int64_t LastIndex() const { return static_cast<int64_t>(w_) - 1; }
    // Leaves the undecided words in place after the kept ones.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        for (; k_ < n_; ++k_, ++w_) v_[w_] = v_[k_];
        v_.resize(w_);
    }

private:
    const CompactWordList& list_;
    std::vector<std::uint64_t>& v_;
    std::size_t n_;
    std::size_t w_ = 0, k_ = 0;
    bool finished_ = false;
};

// A failure inside a stage: ends the run at once.
struct RunFailure {
    SearchFailure failure;
};

[[noreturn]] void FailWith(SearchFailure::Cause cause, int rule, const std::vector<RuleRow>& rules) {
    SearchFailure f;
    f.cause = cause;
    f.ruleIndex = rule;
    if (rule >= 0) {
        f.key = rules[static_cast<std::size_t>(rule)].key;
        f.value = rules[static_cast<std::size_t>(rule)].value;
    }
    throw RunFailure{std::move(f)};
}

class Run {
public:
    Run(SearchInput& input, SearchObserver& observer)
        : o_(observer), opt_(input.options), rules_(input.rules), input_(input) {
        list_.SetSorted(true);
    }

    SearchResult Execute() {
        SearchResult result;
        if (input_.splitText) {
            TakeSplit();
            Publish(LinesPublication(words_));
        } else {
            Split();
            Publish(SplitPublication(text_, splitEnd_, delimiters_));
            // Nothing reads the text after its split form is out; the lines
            // of the split are in words_.
            std::string().swap(text_);
        }
        if (Go()) {
            SortAndDeduplicate();
            if (!stopped_) RemoveShort();
        }
        Publish(ListPublication(2, list_));
        if (Go()) {
            list_.SetSorted(false);
            if (opt_.upperCase) Capitalise();
        }
        list_.SetSorted(true);
        Publish(ListPublication(3, list_));
        if (Go()) Filter();
        Publish(ListPublication(4, list_));
        if (Go()) {
            list_.SetSorted(false);
            Substitute();
        }
        list_.SetSorted(true);
        Publish(ListPublication(5, list_));
        const int64_t countBefore = list_.Count();
        if (opt_.onlyNewWords && Go()) ExcludeDictionaryWords();
        Publish(ListPublication(6, list_));
        result.end = Go() ? SearchEnd::Completed : SearchEnd::Stopped;
        result.found = list_.Count();
        if (opt_.onlyNewWords && result.end == SearchEnd::Completed) result.repeats = countBefore - result.found;
        result.words = list_.Lines();
        return result;
    }

private:
    // Asks whether to go on while the run still goes on. A stop first
    // noticed between stages (during a publication) is honoured there.
    bool Go() {
        if (stopped_) return false;
        return !StopRequested();
    }
    // Asked after an item; true when the stage must end.
    bool StopRequested() {
        if (!o_.ShouldStop()) return false;
        stopped_ = true;
        o_.Stopping();
        return true;
    }

    void Publish(const Publication& p) { o_.Published(p); }

    // Set-up and splitting of a text given split: its lines are the split.
    void TakeSplit() {
        words_ = std::move(*input_.splitText);
        input_.splitText.reset();
        if (opt_.lowerCase) {
            // Lines that become equal stay apart; the sorting keeps the first.
            words_.ForEach([this](std::uint64_t off, std::string_view line) {
                char* p = words_.MutableData(off);
                for (std::size_t k = 0; k < line.size(); ++k) p[k] = LowerByte(p[k]);
            });
        }
        o_.RunBegins(opt_);
        o_.StageBegins(SearchStage::Splitting, static_cast<int64_t>(words_.WordBytes() + 2 * words_.Count()));
    }

    // Set-up and splitting. The text itself is left as read; the split form
    // is produced on demand from it (publication 1, stage 2).
    void Split() {
        text_ = std::move(input_.text);
        if (opt_.lowerCase) LowerCaseInPlace(text_);
        o_.RunBegins(opt_);
        const std::size_t n = text_.size();
        const int64_t length = static_cast<int64_t>(n);
        o_.StageBegins(SearchStage::Splitting, length);
        const char* t = text_.data();
        splitEnd_ = n;
        // The lines for stage 2 are cut and reduced to the distinct ones on
        // the other threads meanwhile; this one tells the progress, item by
        // item as ever, and a stop cancels the rest of their work.
        std::atomic<bool> cancel = false;
        std::atomic<std::uint64_t> collected = 0;
        struct Collection {
            std::atomic<bool>& cancel;
            std::future<CollectedWords> words;
            ~Collection() {  // on every way out, so no thread outlives the text
                if (words.valid()) {
                    cancel = true;
                    words.wait();
                }
            }
        } collection{cancel, std::async(std::launch::async, [this, &cancel, &collected] {
                         WordCollector::Options o;
                         o.cancel = &cancel;
                         o.collected = &collected;
                         return CollectWords(text_, o);
                     })};
        const int64_t every = std::max<int64_t>(1, o_.SplitReportEvery());
        int64_t nextReport = 1;  // the delimiter reported next, counted from 1
        std::size_t last = 0;    // where the latest delimiter is
        const auto report = [&](std::size_t k) {
            ItemProgress p;
            p.count = length + delimiters_;
            p.index = static_cast<int64_t>(k) + delimiters_;
            o_.ItemDone(p);
        };
        const bool stopped = ForEachSearchDelimiter(t, n, [&](std::size_t k) {
            last = k;
            if (++delimiters_ != nextReport) return false;
            nextReport += every;
            // The reports keep pace with the collection: the progress shown is
            // the words', and an observer that shows it hears on (and can
            // stop the run) while the collection goes, rather than waiting
            // out its end at the last delimiter.
            while (collected.load(std::memory_order_relaxed) <= k &&
                   collection.words.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            }
            report(k);
            if (!StopRequested()) return false;
            splitEnd_ = k + 1;
            return true;
        });
        if (stopped) {
            return;
        }
        if (delimiters_ > 0 && nextReport - every != delimiters_) report(last);
        words_ = collection.words.get().words.TakeArena();
    }

    void SortAndDeduplicate() {
        o_.StageBegins(SearchStage::Sorting, 0);
        // The lines are byte-distinct already: the list only merges lines
        // equal with case ignored. The sort reports no items but asks
        // whether to stop as it goes; a stop leaves the list empty.
        list_.SetDistinctWords(std::move(words_), [this] { return StopRequested(); });
    }

    void RemoveShort() {
        o_.StageBegins(SearchStage::ShortWordRemoval, list_.Count());
        const std::size_t minLength = opt_.minWordLength < 0 ? 0 : static_cast<std::size_t>(opt_.minWordLength);
        ItemProgress p;
        Compactor c(list_);
        while (!c.Done()) {
            if (c.Word().size() < minLength) {
                ++p.removed;
                c.Drop();
            } else {
                c.Keep();
            }
            p.index = c.LastIndex();
            p.count = c.Count();
            o_.ItemDone(p);
            if (StopRequested()) break;
        }
    }

    // The list is unsorted here.
    void Capitalise() {
        const std::size_t n = static_cast<std::size_t>(list_.Count());
        ItemProgress p;
        p.count = static_cast<int64_t>(n);
        o_.StageBegins(SearchStage::Capitalising, p.count);
        for (std::size_t i = 0; i < n; ++i) {
            // Unreachable with a minimum length of 1 or more.
            if (list_.Get(i).empty()) FailWith(SearchFailure::Cause::EmptyWord, -1, rules_);
            char& first = list_.MutableFirstByte(i);
            first = UpperByte(first);
            p.index = static_cast<int64_t>(i);
            o_.ItemDone(p);
            if (StopRequested()) break;
        }
    }

    void Filter() {
        o_.StageBegins(SearchStage::LetterFilter, list_.Count());
        if (list_.Count() == 0) return;  // no letter is examined, no rule read
        const LetterFilter filter(rules_, opt_.latinAlsoAllowed);
        ItemProgress p;
        Compactor c(list_);
        while (!c.Done()) {
            p.index = c.Index();
            p.count = c.Count();
            o_.ItemBegins(p);
            bool rejected = false;
            for (char letter : c.Word()) {
                const LetterFilter::Verdict v = filter.Of(letter);
                if (v == LetterFilter::Verdict::Accept) {
                    o_.ItemAdvances(p);
                    continue;
                }
                if (v == LetterFilter::Verdict::BrokenRule) {
                    const int rule = filter.BrokenRuleOf(letter);
                    FailWith(SearchFailure::Cause::EmptyKey, rule, rules_);
                }
                rejected = true;
                break;
            }
            if (rejected) {
                ++p.removed;
                c.Drop();
            } else {
                c.Keep();
            }
            if (StopRequested()) break;
        }
    }

    // The list is unsorted here.
    void Substitute() {
        ItemProgress p;
        p.count = list_.Count();
        o_.StageBegins(SearchStage::Substitution, p.count);
        if (p.count == 0) return;
        Substitution substitution(rules_);
        SearchFailure failure;
        list_.Rewrite([&](std::size_t j, std::string_view word, std::string& converted) {
            p.index = static_cast<int64_t>(j);
            o_.ItemBegins(p);
            if (!substitution.Convert(word, converted, failure)) throw RunFailure{std::move(failure)};
            return !StopRequested();
        });
    }

    // The list is sorted here.
    void ExcludeDictionaryWords() {
        ItemProgress p;
        p.count = list_.Count();
        o_.StageBegins(SearchStage::DictionaryRemoval, p.count);
        WordList dictionary;
        dictionary.SetSorted(true);
        dictionary.SetText(input_.dictionaryText);
        std::string().swap(input_.dictionaryText);
        Compactor c(list_);
        while (!c.Done()) {
            p.index = c.Index();
            o_.ItemBegins(p);
            if (dictionary.Find(c.Word()).found) {
                ++p.removed;
                c.Drop();
            } else {
                c.Keep();
            }
            p.count = c.Count();
            o_.ItemDone(p);
            if (StopRequested()) break;
        }
    }

    SearchObserver& o_;
    const SearchOptions opt_;
    const std::vector<RuleRow>& rules_;
    SearchInput& input_;
    std::string text_;          // working text (lower-cased when asked)
    std::size_t splitEnd_ = 0;  // bytes of text_ the splitting has gone through
    int64_t delimiters_ = 0;    // delimiters turned into CR LF so far
    WordArena words_;           // the lines of the split text, byte-distinct
    CompactWordList list_;      // working list
    bool stopped_ = false;
};

}  // namespace

std::optional<StartProblem> CheckStart(int ruleLineCount, std::size_t sourceTextLength) {
    if (ruleLineCount == 0) return StartProblem::NoRules;
    if (sourceTextLength == 0) return StartProblem::NoText;
    return std::nullopt;
}

SearchResult RunSearch(SearchInput input, SearchObserver& observer) {
    try {
        Run run(input, observer);  // the working list lives and dies with it
        return run.Execute();
    } catch (RunFailure& e) {
        SearchResult result;
        result.end = SearchEnd::Failed;
        result.failure = std::move(e.failure);
        return result;
    } catch (...) {
        // Memory exhaustion, or a line beyond what the lists hold.
        SearchResult result;
        result.end = SearchEnd::Failed;
        result.failure = SearchFailure{};
        return result;
    }
}

}  // namespace zerkalon
