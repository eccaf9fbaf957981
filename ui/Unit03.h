// TProcForm: the processing window, a modal dialog in which one search run
// takes place, and the run's host. Its first activation runs the whole
// search (SearchRun) before the window waits for input; the run's reports
// land in four lines and two bars; its one button clears Proceed (the run
// stops at its next look at the flag) or, once the run is over, closes the
// window.
//
// A run reports millions of times on a large text. Reports only update plain
// fields; the labels and bars are refreshed and pending events dispatched at
// most every kPumpInterval, at publications and at the end, so the window
// shows the last report when the run returns.
#pragma once

#include <QDialog>
#include <chrono>
#include <string>

#include "search_host.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace zerkalon::ui {

class TMainForm;

class TProcForm : public QDialog, public SearchHost {
    Q_OBJECT
public:
    explicit TProcForm(TMainForm* mainForm);

    static constexpr std::chrono::milliseconds kPumpInterval{20};

    // The run, on the first activation only.
    void FormActivate();
    void ToolButton1Click();

    bool Running() const { return running_; }
    bool RunDone() const { return done_; }

    QLabel* Label(int number) const;  // Label1..Label5
    QProgressBar* ProgressBar1() const { return itemBar_; }
    QProgressBar* ProgressBar2() const { return stageBar_; }
    QToolButton* ToolButton1() const { return button_; }

    // ---- SearchHost
    std::string ResultsText() override;
    std::string DictionaryText() override;
    SearchOptions Options() override;
    std::vector<RuleRow> RuleRows() override;
    bool Proceed() override;
    void SetLine(ProcLine line, const LineText& text) override;
    void SetItemBarPosition(std::int64_t position) override;
    void SetItemBarMax(std::int64_t max) override;
    void SetStageBarMax(int max) override;
    void StepStageBar() override;
    void SetStageBarPosition(int position) override;
    void ProcessMessages() override;
    void Report(const ItemReport& report) override;
    void WriteResults(const Publication& text) override;
    void SetStatusLine(const std::string& text) override;
    void EnableAddToDictionary() override;
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // Pushes the kept state to the widgets and dispatches pending events.
    void Pump();
    void PushToWidgets();

    TMainForm* main_;
    QLabel* labels_[6] = {};
    QProgressBar* itemBar_;
    QProgressBar* stageBar_;
    QToolButton* button_;

    // The latest state the run reported.
    LineText lines_[4];
    bool lineDirty_[4] = {};
    BarState item_;
    BarState stage_{0, 100};
    std::chrono::steady_clock::time_point lastPump_{};

    bool started_ = false;
    bool running_ = false;
    bool done_ = false;
    bool closeAllowed_ = false;
};

}  // namespace zerkalon::ui
