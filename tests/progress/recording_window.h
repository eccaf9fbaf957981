// A progress window for tests: models the two bars as the real window does,
// records every write of a run in order, and presses the stop button where
// a test asks. RunWith() runs the search on its inputs through a presenter.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/progress_presenter.h"
#include "app/split_report_thinner.h"
#include "engine/counts_text.h"
#include "engine/word_list.h"

namespace test {

class RecordingWindow : public zerkalon::ProgressWindow {
public:
    // Inputs.
    std::string source;
    std::string dictionary;
    zerkalon::SearchOptions options;
    std::vector<zerkalon::RuleRow> rules;

    // Press stop inside the n-th report (1-based) made while the operation
    // line shows `stopTitle`; or inside the message processing of
    // publication `stopAtPublication`.
    std::string stopTitle;
    int stopAtReport = 0;
    int stopAtPublication = 0;

    // What the run left.
    std::vector<std::string> log;  // every write, e.g. "L1=...", "pos=3", "pub2=..."
    std::string lines[4] = {"", "   ", "   ", "   "};
    zerkalon::BarState item, stage;
    std::vector<std::string> publications;  // built texts, publication 1 first
    std::string status;
    bool addEnabled = false;
    int boxes = 0;
    std::string boxText, boxCaption;
    int reportsInStage = 0;

    // The run through a presenter writing to this window; with
    // `thinSplitReports`, through a SplitReportThinner in front of it, as
    // the progress window runs it.
    zerkalon::SearchEnd Run(bool thinSplitReports = false) {
        zerkalon::ProgressPresenter presenter(*this);
        zerkalon::SplitReportThinner thinner(presenter);
        presenter_ = &presenter;
        zerkalon::SearchObserver& observer =
            thinSplitReports ? static_cast<zerkalon::SearchObserver&>(thinner) : presenter;
        const zerkalon::SearchResult result =
            zerkalon::RunSearch(zerkalon::SearchInput{source, rules, dictionary, options}, observer);
        presenter.Finish(result);
        presenter_ = nullptr;
        return result.end;
    }

    void SetLine(zerkalon::ProgressLine line, const zerkalon::LineText& text) override {
        const int n = static_cast<int>(line);
        lines[n] = text.Str();
        if (n == 0) reportsInStage = 0;
        log.push_back("L" + std::to_string(n + 1) + "=" + lines[n]);
    }
    void SetItemBarPosition(std::int64_t p) override {
        item.SetPosition(p);
        log.push_back("pos=" + std::to_string(item.position));
    }
    void SetItemBarMax(std::int64_t m) override {
        item.SetMax(m);
        log.push_back("max=" + std::to_string(item.max));
    }
    void SetStageBarMax(int m) override {
        stage.SetMax(m);
        log.push_back("stagemax=" + std::to_string(m));
    }
    void StepStageBar() override {
        stage.Step();
        log.push_back("step=" + std::to_string(stage.position));
    }
    void SetStageBarPosition(int p) override {
        stage.SetPosition(p);
        log.push_back("stagepos=" + std::to_string(stage.position));
    }
    void ProcessMessages() override {
        log.push_back("PM");
        if (pendingPublication_ && static_cast<int>(publications.size()) == stopAtPublication) Stop();
        pendingPublication_ = false;
    }
    void Report(const zerkalon::ItemReport& r) override {
        ProgressWindow::Report(r);
        if (!stopTitle.empty() && lines[0] == stopTitle && ++reportsInStage == stopAtReport) Stop();
    }
    void ShowResults(const zerkalon::Publication& p) override {
        const std::string text = p.Build();
        EXPECT_EQ(p.Number(), static_cast<int>(publications.size()) + 1);
        EXPECT_EQ(p.Counts(), zerkalon::CountText(text)) << "publication " << p.Number();
        if (p.List()) {
            EXPECT_EQ(p.List()->Text(), text);
        }
        publications.push_back(text);
        pendingPublication_ = true;
        log.push_back("pub" + std::to_string(p.Number()) + "=" + text);
    }
    void SetResultsStatus(const std::string& text) override {
        status = text;
        log.push_back("status=" + text);
    }
    void EnableAddToDictionary() override {
        addEnabled = true;
        log.push_back("enable");
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        ++boxes;
        boxText = text;
        boxCaption = caption;
        log.push_back("box=" + caption + "|" + text);
    }

    // The lines of the last publication.
    std::vector<std::string> Words() const {
        zerkalon::WordList l;
        if (!publications.empty()) l.SetText(publications.back());
        return l.Lines();
    }

private:
    void Stop() {
        if (presenter_) presenter_->RequestStop();
    }

    zerkalon::ProgressPresenter* presenter_ = nullptr;
    bool pendingPublication_ = false;
};

}  // namespace test
