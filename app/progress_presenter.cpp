/*
 * Turns what a search run reports into writes to the progress window. StageBegins records the
 * stage, and the item calls that follow choose by it what to show, so a stage has to begin before
 * its items are reported. The item bar's maximum is remembered between calls because several
 * counters and the jump to the end on a stop are computed from it. Published closes the stage, and
 * Finish writes the closing lines once the run has returned. Line texts travel as LineText values
 * and become strings when Str is called.
 */
#include "app/progress_presenter.h"

#include <charconv>

#include "app/run_texts.h"
#include "app/search_texts.h"

namespace zerkalon {
namespace {

void AppendNumber(std::string& s, std::int64_t n) {
    char buf[24];
    // The longest value, -9223372036854775808, takes 20 characters, so the buffer suffices and the
    // error code needs no check. to_chars writes no terminating zero, hence the append up to
    // r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    s.append(buf, r.ptr);
}

}  // namespace

LineText LineText::Fixed(std::string_view text) {
    LineText t;
    t.kind_ = Kind::Fixed;
    // Keeps a view and copies nothing, so a text built at run time has to go through Owned
    // instead.
    t.fixed_ = text;
    return t;
}

LineText LineText::Owned(std::string text) {
    LineText t;
    t.kind_ = Kind::Owned;
    t.owned_ = std::make_shared<const std::string>(std::move(text));
    return t;
}

std::string LineText::Str() const {
    switch (kind_) {
        case Kind::Fixed:
            return std::string(fixed_);
        case Kind::Owned:
            return *owned_;
        case Kind::Counter:
        // Both counters share the first part: index 3 and max 10 give "3", kOf, "10". With 2
        // removed, the prefix, "2" and the suffix follow.
        case Kind::CounterRemoved: {
            std::string s;
            AppendNumber(s, index_);
            s += texts::kOf;
            AppendNumber(s, max_);
            if (kind_ == Kind::CounterRemoved) {
                s += texts::kRemovedPrefix;
                AppendNumber(s, removed_);
                s += texts::kRemovedSuffix;
            }
            return s;
        }
    }
    // Each kind returns above; this covers a value outside the enum.
    return {};
}

LineText WaitMessageLine() { return LineText::Fixed(texts::kWaitMessage); }

void ProgressWindow::Report(const ItemReport& report) {
    // The position goes before the maximum, so a window that clamps as BarState does holds it
    // against the maximum in force until now.
    if (report.setsPosition) SetItemBarPosition(report.position);
    if (report.setsMax) SetItemBarMax(report.max);
    SetLine(ProgressLine::Counter, report.counter);
    if (report.setsWaitMessage) SetLine(ProgressLine::Message, WaitMessageLine());
    ProcessMessages();
}

void ProgressPresenter::RunBegins(const SearchOptions& options) {
    // Kept for Published, which has no access to the options.
    dictionaryStage_ = options.onlyNewWords;
    // The four are the steps StageBegins takes for splitting, sorting, the letter filter and the
    // substitution. With both options on the maximum is 6. A stage that gains or loses a step must
    // change this sum too.
    w_.SetStageBarMax(4 + (options.upperCase ? 1 : 0) + (options.onlyNewWords ? 1 : 0));
}

void ProgressPresenter::StageBegins(SearchStage stage, std::int64_t items) {
    using L = ProgressLine;
    stage_ = stage;
    inStage_ = true;
    // DictionaryRemoval compares each item's count of removed words with this one, so a count left
    // from an earlier stage must not remain.
    removed_ = 0;
    switch (stage) {
        case SearchStage::Splitting:
            // ItemDone measures its progress against this length, as the split text's own count
            // grows during the stage.
            textLength_ = items;
            w_.StepStageBar();
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, texts::kCharsCaption);
            Line(L::Message, texts::kWaitMessage);
            return;  // the first report comes at once
        case SearchStage::Sorting:
            w_.StepStageBar();
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, {});
            // Sorting reports no items, so nothing later would overwrite the counter left by the
            // splitting.
            Line(L::Counter, {});
            Line(L::Message, texts::kWaitMessage);
            break;
        case SearchStage::ShortWordRemoval:
            // The bar's maximum, the counter and the wait message are left out here: each report
            // of this stage from ItemDone sets them.
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, texts::kWordsCaption);
            break;
        case SearchStage::Capitalising:
            w_.StepStageBar();
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, texts::kWordsCaption);
            Line(L::Counter, {});
            Line(L::Message, texts::kWaitMessage);
            // The reports of this stage carry no maximum, and their counter takes its total from
            // itemMax_, so it is set before the first word.
            SetItemMax(items);
            break;
        case SearchStage::LetterFilter:
            w_.StepStageBar();
            // The rest comes with the items: the bar from ItemBegins, the counter and the wait
            // message from ItemAdvances.
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, texts::kWordsCaption);
            break;
        case SearchStage::Substitution:
            w_.StepStageBar();
            SetItemMax(items);
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, texts::kWordsCaption);
            Line(L::Message, texts::kWaitMessage);
            break;
        case SearchStage::DictionaryRemoval:
            // Its step came with the fifth publication.
            Line(L::Operation, StageTitle(stage));
            Line(L::Detail, texts::kWordsCaption);
            Line(L::Message, texts::kWaitMessage);
            w_.ProcessMessages();
            SetItemMax(items);
            return;
    }
    w_.ProcessMessages();
}

void ProgressPresenter::ItemBegins(const ItemProgress& p) {
    switch (stage_) {
        case SearchStage::LetterFilter:
            // Set once per word, before its letters are reported.
            w_.SetItemBarPosition(p.index);
            // No messages are processed here; the reports of the word's letters do that.
            itemMax_ = p.count;
            w_.SetItemBarMax(p.count);
            return;
        case SearchStage::Substitution:
        case SearchStage::DictionaryRemoval:
            // Starting from an empty report clears the flags an earlier stage left set, so the
            // bar's maximum and the message line stay untouched.
            report_ = ItemReport{};
            report_.setsPosition = true;
            report_.position = p.index;
            report_.counter = LineText::Counter(p.index, itemMax_);
            w_.Report(report_);
            return;
        default:
            return;
    }
}

void ProgressPresenter::ItemAdvances(const ItemProgress& p) {
    // The letter filter, per letter a rule allows.
    report_ = ItemReport{};
    // Bar position and maximum are left out, since ItemBegins has set them for this word.
    report_.counter = LineText::CounterRemoved(p.index, p.count, p.removed);
    report_.setsWaitMessage = true;
    w_.Report(report_);
}

void ProgressPresenter::ItemDone(const ItemProgress& p) {
    switch (stage_) {
        case SearchStage::Splitting: {
            // The run counts the split text, which grows by a character per
            // delimiter (its CR LF); the window shows the characters of the
            // text read so far against the text's length, as its status line
            // counts them, a total fixed from the start.
            const std::int64_t read = p.index - (p.count - textLength_) + 1;
            // With a text of 10 characters and a count grown to 12, index 11 gives 11 - 2 + 1 =
            // 10, the full length. The report is not emptied first, so this case assigns each
            // field itself; a field added to ItemReport must be set here as well.
            report_.setsPosition = report_.setsMax = true;
            report_.setsWaitMessage = false;
            report_.position = read;
            report_.max = itemMax_ = textLength_;
            report_.counter = LineText::Counter(read, textLength_);
            w_.Report(report_);
            return;
        }
        case SearchStage::ShortWordRemoval:
            // As in the splitting, each field is assigned, so nothing stale is left. The maximum
            // is sent with each word because StageBegins does not set it for this stage.
            report_.setsPosition = report_.setsMax = report_.setsWaitMessage = true;
            report_.position = p.index;
            report_.max = itemMax_ = p.count;
            report_.counter = LineText::CounterRemoved(p.index, p.count, p.removed);
            w_.Report(report_);
            return;
        case SearchStage::Capitalising:
            report_ = ItemReport{};
            report_.setsPosition = true;
            report_.position = p.index;
            report_.counter = LineText::Counter(p.index, itemMax_);
            w_.Report(report_);
            return;
        case SearchStage::DictionaryRemoval:
            // A word gone shortens the bar.
            if (p.removed != removed_) {
                removed_ = p.removed;
                // The counter's total follows through itemMax_: when one of 10 words goes and the
                // count is 9, the next ItemBegins shows 9 as the total. A word that stays costs no
                // window call here.
                SetItemMax(p.count);
            }
            return;
        default:
            return;
    }
}

void ProgressPresenter::Published(const Publication& publication) {
    // From here until the next stage begins, ShouldStop no longer processes messages for the
    // sorting and Stopping leaves the item bar alone.
    inStage_ = false;
    w_.ShowResults(publication);
    w_.SetResultsStatus(CountsText(publication.Counts()));
    w_.ProcessMessages();
    // The dictionary removal counts as begun once the substitution is out,
    // even when the run stops before it.
    if (publication.Number() == 5 && dictionaryStage_) w_.StepStageBar();
}

void ProgressPresenter::Stopping() {
    using L = ProgressLine;
    Line(L::Operation, texts::kAbortTitle);
    Line(L::Detail, {});
    Line(L::Counter, {});
    // Cleared for now; Finish writes the note about Undo here when the run ended by a stop.
    Line(L::Message, {});
    // These two stages show the words they pass over as done.
    if (inStage_ && (stage_ == SearchStage::Substitution || stage_ == SearchStage::DictionaryRemoval))
        w_.SetItemBarPosition(itemMax_);
}

void ProgressPresenter::Finish(const SearchResult& result) {
    using L = ProgressLine;
    switch (result.end) {
        case SearchEnd::Completed: {
            w_.SetItemBarPosition(0);
            w_.SetStageBarPosition(0);
            CompletionLines lines = CompletionLinesOf(result.found, result.repeats);
            // These lines are built for this result and die with the block, so they go in as
            // Owned; a Fixed text would be left pointing at freed memory.
            w_.SetLine(L::Operation, LineText::Owned(std::move(lines.found)));
            // The optional is tested, not its number: 0 repeats still get their line, and a run
            // that counted none gets an empty one.
            if (result.repeats)
                w_.SetLine(L::Detail, LineText::Owned(std::move(lines.repeats)));
            else
                Line(L::Detail, {});
            Line(L::Counter, {});
            Line(L::Message, texts::kDoneNote);
            w_.EnableAddToDictionary();
            return;
        }
        // Stopping has already written the title and cleared the other lines. The bars keep their
        // places and the add-to-dictionary command is not enabled.
        case SearchEnd::Stopped:
            // The stages after the stop published what they had: the text
            // the run replaced is one Undo away, and the user is told so.
            Line(L::Message, texts::kStoppedUndoNote);
            return;
        case SearchEnd::Failed:
            // A result without failure details falls back to a default SearchFailure, so the box
            // still has a text.
            w_.ShowError(FailureMessage(result.failure.value_or(SearchFailure{})), FailureCaption());
            return;
    }
}

}  // namespace zerkalon
