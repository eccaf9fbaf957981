// SearchHost: everything a search run needs from its surroundings.
//
// A run (SearchRun, search_run.h) reads its inputs, writes its progress and
// publishes its results only through this interface. The processing window
// is one host, the command-line tool another, the tests a recording host.
// All calls come from the thread that runs SearchRun::Execute.
//
// Texts are Windows-1251 bytes (std::string); line breaks are CR LF.
//
// Cost model. The run reports after every item (every delimiter of a 100 MB
// text is a report), so a report must be cheap when the host does not show
// it:
//  - a report is one call, Report(), carrying plain integers and a LineText
//    that is formatted only when the host asks for its text (Str());
//  - a publication is a Publication object that builds the (possibly huge) text only
//    when the host asks for it, and gives its counts without building it.
// A GUI host typically stores the latest state and repaints and dispatches
// events only every few milliseconds inside ProcessMessages()/Report(); the
// run itself never looks at the clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "counts_text.h"
#include "search_options.h"

namespace zerkalon {

class WordList;
class RulesTable;

// The four text lines of the processing window, by role.
enum class ProcLine {
    Operation,  // Label1: the stage title; "Процесс прерван!"; the summary
    Detail,     // Label2: what the counter counts; the repeat count at the end
    Counter,    // Label3: "i из n", in two stages with "\r\nУдалено k слов"
    Message,    // Label4: "Пожалуйста, подождите..."; the final note
};

enum class MessageIcon { Information, Error };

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
    // Turns this text into a counter in place (the run's hot loops reuse one).
    void SetCounter(std::int64_t index, std::int64_t max) {
        kind_ = Kind::Counter;
        index_ = index;
        max_ = max;
    }

    Kind kind() const { return kind_; }
    std::int64_t index() const { return index_; }
    std::int64_t max() const { return max_; }
    std::int64_t removed() const { return removed_; }

    // The text as the line shows it: numbers in decimal, no grouping, a
    // leading minus when negative.
    std::string Str() const;

private:
    Kind kind_ = Kind::Fixed;
    std::string_view fixed_;
    std::shared_ptr<const std::string> owned_;  // shared: copies stay cheap
    std::int64_t index_ = 0, max_ = 0, removed_ = 0;
};

// A progress bar as the processing window has them: minimum 0, a maximum,
// and a position that never leaves 0..maximum. Hosts may use it as their
// model of the two bars.
// Positions and maxima are 64-bit: the item bar of the splitting counts the
// characters of the whole text.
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

// One progress report of a stage: what it sets, in this order, after which
// pending messages are processed.
struct ItemReport {
    bool setsPosition = false;  // item bar position = position (unclamped: -1 is possible)
    std::int64_t position = 0;
    bool setsMax = false;  // item bar maximum = max
    std::int64_t max = 0;
    LineText counter;              // the counter line (Label3), always set
    bool setsWaitMessage = false;  // message line = "Пожалуйста, подождите..."
};

// One publication: the results text after a stage.
class Publication {
public:
    virtual ~Publication() = default;
    // 1 to 6; publication 1 is the split text, the others the word list.
    virtual int Number() const = 0;
    // Builds the whole text (publication 1: the split text; later ones: the
    // list's lines each followed by CR LF). May be large; call only to show it.
    virtual std::string Build() const = 0;
    // CountText(Build()), computed without building the text.
    virtual TextCounts Counts() const = 0;
    // The working list behind publications 2-6 (sorted mode); null for
    // publication 1. Valid only during the call.
    virtual const WordList* List() const = 0;
};

// A rule row of the rules grid (rows 1 to RowCount - 1): key and value.
struct RuleRow {
    std::string key;
    std::string value;
    friend bool operator==(const RuleRow&, const RuleRow&) = default;
};
// The rows a run reads from a rules table: one per line, or the empty
// placeholder row when there are no lines.
std::vector<RuleRow> RuleRowsOf(const RulesTable& rules);

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // ---- Inputs. Read once, when the run needs them first; none of them but
    // Proceed can change during a run (the main window is disabled).

    // The whole results text (Memo2), the source of the run.
    virtual std::string ResultsText() = 0;
    // The whole dictionary text (Memo1); read only when the dictionary stage runs.
    virtual std::string DictionaryText() = 0;
    virtual SearchOptions Options() = 0;
    // The rule rows in grid order (RuleRowsOf() for a RulesTable).
    virtual std::vector<RuleRow> RuleRows() = 0;
    // The stop flag: false once the user has asked to stop.
    virtual bool Proceed() = 0;

    // ---- The processing window.

    virtual void SetLine(ProcLine line, const LineText& text) = 0;
    // Item bar (ProgressBar1): positions are clamped as BarState does. The
    // run keeps its own copy of the maximum (a read gives the one last set).
    virtual void SetItemBarPosition(std::int64_t position) = 0;
    virtual void SetItemBarMax(std::int64_t max) = 0;
    // Stage bar (ProgressBar2): one step per stage begun.
    virtual void SetStageBarMax(int max) = 0;
    virtual void StepStageBar() = 0;
    virtual void SetStageBarPosition(int position) = 0;
    // Dispatch pending events (repaint, the stop button). A host may do the
    // real work only every so often; the run calls it after every report.
    virtual void ProcessMessages() = 0;

    // A report: by default the single operations above, in the order of
    // ItemReport, then ProcessMessages(). A host that wants the fewest calls
    // overrides it.
    virtual void Report(const ItemReport& report);

    // ---- Results.

    // Replace the results text (Memo2) by the publication. A host that shows
    // it calls text.Build(); writing an equal text changes nothing.
    virtual void WriteResults(const Publication& text) = 0;
    // Status line of the results (StatusBar2), CountsText of the text written.
    virtual void SetStatusLine(const std::string& text) = 0;
    // Enable the add-to-dictionary command (ToolButton11); a completed run does.
    virtual void EnableAddToDictionary() = 0;

    // ---- Messages.

    // A modal message box owned by the main window, with an OK button;
    // returns when the user has closed it.
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

}  // namespace zerkalon
