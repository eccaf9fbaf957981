// ProgressPresenter: what the progress window shows of a search run.
//
// The presenter hears the run (it is its SearchObserver) and writes the
// window through ProgressWindow: four text lines, an item bar and a stage
// bar, the results text with its status line, the add-to-dictionary
// command and the error box. It holds the stop request: the window's stop
// button calls RequestStop(), the run sees it at its next question.
//
// What the window shows, in order:
//   at the start the stage bar's maximum (4, plus one each for capitalising
//   and dictionary removal when asked for); for each stage that begins a
//   step of the stage bar (not for the short-word removal, which shares the
//   sorting's step; the dictionary removal's step comes with the fifth
//   publication, so it is counted even after a stop), its title, what the
//   counter counts and "Пожалуйста, подождите..."; per item the item bar
//   and the counter "i из n" (with "\r\nУдалено k слов" in the stages that
//   remove words); each publication goes into the results text with its
//   status line; a stop writes "Процесс прерван!" and clears the other
//   three lines (in the substitution and dictionary removal the item bar
//   then moves to the end); a completed run shows the summary, resets both
//   bars and enables the add-to-dictionary command; a failed one shows the
//   error box, the lines keeping what they showed.
//
// The window is asked to process messages after every report, every stage
// title and every publication; a window decides how often it really does.
// Plain C++: no widgets here, so the presentation is tested without a
// display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/search_run.h"

namespace zerkalon {

// The four text lines of the progress window, top to bottom.
enum class ProgressLine {
    Operation,  // the stage title; "Процесс прерван!"; the summary
    Detail,     // what the counter counts; the repeat count at the end
    Counter,    // "i из n", in two stages with "\r\nУдалено k слов"
    Message,    // "Пожалуйста, подождите..."; the final note
};

// A line text, formatted on demand. Cheap to make and to copy; a copy stays
// valid after the call that passed it (fixed texts are static constants).
class LineText {
public:
    enum class Kind : std::uint8_t {
        Fixed,           // a constant text (may be empty)
        Owned,           // a text made for this write (the completion lines)
        Counter,         // "<index> из <max>"
        CounterRemoved,  // "<index> из <max>\r\nУдалено <removed> слов"
    };

    LineText() = default;
    // `text` must be a constant of static storage duration.
    static LineText Fixed(std::string_view text);
    static LineText Owned(std::string text);
    static LineText Counter(std::int64_t index, std::int64_t max) {
        LineText t;
        t.kind_ = Kind::Counter;
        t.index_ = index;
        t.max_ = max;
        return t;
    }
    static LineText CounterRemoved(std::int64_t index, std::int64_t max, std::int64_t removed) {
        LineText t = Counter(index, max);
        t.kind_ = Kind::CounterRemoved;
        t.removed_ = removed;
        return t;
    }

    Kind kind() const { return kind_; }

    // The text as the line shows it: numbers in decimal, no grouping, a
    // leading minus when negative.
    std::string Str() const;

private:
    Kind kind_ = Kind::Fixed;
    std::string_view fixed_;
    std::shared_ptr<const std::string> owned_;  // shared: copies stay cheap
    std::int64_t index_ = 0, max_ = 0, removed_ = 0;
};

// "Пожалуйста, подождите...", the message line while a stage works.
LineText WaitMessageLine();

// A progress bar as the window has them: minimum 0, a maximum, and a
// position that never leaves 0..maximum. 64-bit: the item bar of the
// splitting counts the characters of the whole text.
struct BarState {
    std::int64_t position = 0;
    std::int64_t max = 100;

    // A position outside 0..max is taken as the nearer end (so -1 as 0).
    void SetPosition(std::int64_t p) { position = Clamp(p, max); }
    // The position follows a maximum set below it.
    void SetMax(std::int64_t m) {
        max = m < 0 ? 0 : m;
        position = Clamp(position, max);
    }
    void Step() { SetPosition(position + 1); }

    static std::int64_t Clamp(std::int64_t p, std::int64_t max) { return p < 0 ? 0 : (p > max ? max : p); }
};

// One report of an item: what it sets, in this order, after which pending
// messages are processed.
struct ItemReport {
    bool setsPosition = false;  // item bar position (unclamped: -1 is possible)
    std::int64_t position = 0;
    bool setsMax = false;  // item bar maximum
    std::int64_t max = 0;
    LineText counter;              // the counter line, always set
    bool setsWaitMessage = false;  // message line = "Пожалуйста, подождите..."
};

// The progress window and the parts of the main window a run writes.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    virtual void SetLine(ProgressLine line, const LineText& text) = 0;
    // Item bar: positions are clamped as BarState does.
    virtual void SetItemBarPosition(std::int64_t position) = 0;
    virtual void SetItemBarMax(std::int64_t max) = 0;
    // Stage bar.
    virtual void SetStageBarMax(int max) = 0;
    virtual void StepStageBar() = 0;
    virtual void SetStageBarPosition(int position) = 0;
    // Dispatch pending events (repaint, the stop button). A window may do
    // the real work only every so often.
    virtual void ProcessMessages() = 0;
    // A report: by default the single operations above, in the order of
    // ItemReport, then ProcessMessages(). A window that wants the fewest
    // calls overrides it.
    virtual void Report(const ItemReport& report);

    // Replace the results text by the publication. A window that shows it
    // calls Build(); writing an equal text changes nothing.
    virtual void ShowResults(const Publication& publication) = 0;
    // Status line of the results: CountsText of the text written.
    virtual void SetResultsStatus(const std::string& text) = 0;
    virtual void EnableAddToDictionary() = 0;
    // A modal error box with an OK button; returns when it is closed.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
};

class ProgressPresenter final : public SearchObserver {
public:
    explicit ProgressPresenter(ProgressWindow& window) : w_(window) {}

    // The stop button: the run stops at its next question.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

    // After RunSearch has returned: the summary, or the error box.
    void Finish(const SearchResult& result);

    // ---- SearchObserver
    void RunBegins(const SearchOptions& options) override;
    void StageBegins(SearchStage stage, std::int64_t items) override;
    void ItemBegins(const ItemProgress& p) override;
    void ItemAdvances(const ItemProgress& p) override;
    void ItemDone(const ItemProgress& p) override;
    void Published(const Publication& publication) override;
    bool ShouldStop() override {
        // The sorting reports no items: its questions are the window's only
        // chance to see the stop button pressed meanwhile.
        if (inStage_ && stage_ == SearchStage::Sorting) w_.ProcessMessages();
        return stopRequested_;
    }
    void Stopping() override;

private:
    void Line(ProgressLine line, std::string_view fixed) { w_.SetLine(line, LineText::Fixed(fixed)); }
    void SetItemMax(std::int64_t max) {
        itemMax_ = max;
        w_.SetItemBarMax(max);
    }

    ProgressWindow& w_;
    bool stopRequested_ = false;
    bool dictionaryStage_ = false;
    bool inStage_ = false;  // a stage has begun and not yet published
    SearchStage stage_ = SearchStage::Splitting;
    std::int64_t itemMax_ = 0;     // the item bar's maximum as last set
    std::int64_t textLength_ = 0;  // the text's characters, the splitting's total
    std::int64_t removed_ = 0;     // words removed in the stage, as last heard
    ItemReport report_;            // refilled for every item
};

}  // namespace zerkalon
