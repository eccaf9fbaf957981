// ProgressDialog: the progress window, a modal tool window in which one
// search run takes place. What it shows is decided by its ProgressPresenter;
// the window holds the widgets, the event pumping and the run's start.
//
// Lifetime: the start command builds a fresh window, runs exec() and destroys
// it afterwards. The first activation after showing runs the whole search
// before the window waits for input; a later activation (say, after a
// message box closes) starts nothing. The one button asks the run to stop
// and asks to close: during the run that request is dropped (the run stops
// at its next question and the window stays with the abort report);
// afterwards the window closes at once, and so do Enter, Esc and the frame's
// close box, which during the run are ignored.
//
// Cost. A run reports millions of times on a large text: the splitting once
// per delimiter, unless its observer asks for fewer, as the SplitReportThinner
// in front of the presenter does (the window ends in the same state). Reports only update
// plain fields; the labels and bars are refreshed and pending events
// dispatched on a steady cadence (every kPumpInterval, the clock being read
// only every kReportsPerClockCheck reports), at every stage title and
// publication, and when the run returns, so the last reports are what the
// window finally shows. The source text is read from the results area in
// pieces with pumps in between. A large split text (the first publication)
// is not put into the results area at all: the next publication replaces it
// anyway.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include <QDialog>

#include "app/progress_presenter.h"
#include "app/search_start.h"
#include "app/split_report_thinner.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace zerkalon::ui {

class MainWindow;

// The main window's pages as a search run's sources: the rules grid, the
// search options, the search page's text (read by `readText`, which the
// refusals never call) and the dictionary page.
class PageSearchSources final : public app::SearchSources {
public:
    explicit PageSearchSources(const MainWindow& window, std::function<std::string()> readText = {});
    const RulesTable& Rules() const override;
    bool HasText() const override;
    SearchOptions Options() const override;
    void ReadText(SearchInput& input) override;
    std::string ReadDictionary() override;

private:
    const MainWindow& window_;
    std::function<std::string()> readText_;
};

class ProgressDialog : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    // A new window owned by the main window, 400 x 200 outside.
    explicit ProgressDialog(MainWindow* mainWindow);

    static constexpr std::chrono::milliseconds kPumpInterval{20};
    static constexpr int kReportsPerClockCheck = 16;
    static constexpr int kOuterWidth = 400;
    static constexpr int kOuterHeight = 200;
    // The split text (the first publication) goes into the results area
    // only up to this many lines; see ShowResults.
    static constexpr std::int64_t kLargestSplitTextShown = 200000;
    // The source text is read from its widget in pieces of this many bytes
    // of UTF-8, with the window pumped in between.
    static constexpr std::size_t kReadPiece = std::size_t{1} << 20;

    // The run, on the first activation only.
    void onActivated();
    // The button: asks the run to stop, then asks to close (dropped while
    // the run goes on).
    void onStopOrClose();

    bool Running() const { return running_; }
    bool RunDone() const { return done_; }

    QLabel* LineLabel(ProgressLine line) const { return lineLabels_[static_cast<int>(line)]; }
    QLabel* StageMarkLabel() const { return markLabel_; }  // the "." between the bars
    QProgressBar* ItemBar() const { return itemBar_; }
    QProgressBar* StageBar() const { return stageBar_; }
    QToolButton* StopButton() const { return button_; }

    // The source text as the run reads it: the results area's text in
    // Windows-1251, read in pieces with the window pumped in between.
    virtual std::string ReadSourceText();

    // ---- ProgressWindow
    void SetLine(ProgressLine line, const LineText& text) override;
    void SetItemBarPosition(std::int64_t position) override;
    void SetItemBarMax(std::int64_t max) override;
    void SetStageBarMax(int max) override;
    void StepStageBar() override;
    void SetStageBarPosition(int position) override;
    void ProcessMessages() override;
    void Report(const ItemReport& report) override;
    void ShowResults(const Publication& publication) override;
    void SetResultsStatus(const std::string& text) override;
    void EnableAddToDictionary() override;
    void ShowError(const std::string& text, const std::string& caption) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    // Dispatches the pending events (the button, painting). A seam for
    // measuring; the widgets are up to date when it is called.
    virtual void PumpEvents();
    // Hears the run: the presenter, or something that passes its calls on.
    virtual SearchObserver& Observer() { return thinner_; }
    ProgressPresenter& Presenter() { return presenter_; }

private:
    // The outer size, and the position centred on the main window, on the
    // frame the window has (none before the window manager has framed it).
    void PlaceOnMainWindow();
    // Pushes the kept state to the widgets, then dispatches pending events.
    void Pump();
    void PushToWidgets();

    MainWindow* main_;
    ProgressPresenter presenter_{*this};
    SplitReportThinner thinner_{presenter_};
    QLabel* lineLabels_[4] = {};
    QLabel* markLabel_;
    QProgressBar* itemBar_;
    QProgressBar* stageBar_;
    QToolButton* button_;

    // The latest state the run reported.
    LineText lines_[4];
    bool lineDirty_[4] = {};
    BarState item_;
    BarState stage_{0, 100};
    std::chrono::steady_clock::time_point lastPump_{};
    int untilClockCheck_ = kReportsPerClockCheck;
    bool pumpNow_ = false;         // a stage title or a publication: show it at once
    bool skipStatusLine_ = false;  // the publication was left out of the results area

    bool started_ = false;
    bool running_ = false;
    bool done_ = false;
    bool closeAllowed_ = false;
};

}  // namespace zerkalon::ui
