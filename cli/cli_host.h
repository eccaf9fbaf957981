// The command-line tool as a search host: inputs from files, progress as a
// bar on standard error (only when it is a terminal), messages on standard
// error, and the final word list kept for printing.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "search_host.h"

namespace zerkalon::cli {

class CliHost final : public SearchHost {
public:
    // Set by the SIGINT handler; the run stops at its next reading of Proceed.
    static volatile std::sig_atomic_t interrupted;

    CliHost(std::string text, std::string dictionary, SearchOptions options, std::vector<RuleRow> rules,
            bool showProgress)
        : text_(std::move(text)),
          dictionary_(std::move(dictionary)),
          options_(options),
          rules_(std::move(rules)),
          showProgress_(showProgress) {}

    std::string ResultsText() override { return std::move(text_); }
    std::string DictionaryText() override { return dictionary_; }
    SearchOptions Options() override { return options_; }
    std::vector<RuleRow> RuleRows() override { return rules_; }
    bool Proceed() override { return interrupted == 0; }

    void SetLine(ProcLine line, const LineText& text) override;
    void SetItemBarPosition(std::int64_t position) override { item_.SetPosition(position); }
    void SetItemBarMax(std::int64_t max) override { item_.SetMax(max); }
    void SetStageBarMax(int max) override { stage_.SetMax(max); }
    void StepStageBar() override { stage_.Step(); }
    void SetStageBarPosition(int position) override { stage_.SetPosition(position); }
    void ProcessMessages() override {
        if (showProgress_ && (++calls_ & 0x3FF) == 0) MaybeDraw();
    }
    void Report(const ItemReport& r) override {
        if (r.setsPosition) item_.SetPosition(r.position);
        if (r.setsMax) item_.SetMax(r.max);
        ProcessMessages();
    }

    void WriteResults(const Publication& text) override;
    void SetStatusLine(const std::string&) override {}
    void EnableAddToDictionary() override {}
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

    // The words of the last publication (the run's result when completed).
    const std::vector<std::string>& Words() const { return words_; }
    // The completion lines (Windows-1251), empty unless the run completed.
    const std::string& Summary() const { return summary_; }
    // Clears the progress bar line, if one is shown.
    void ClearProgress();

private:
    void MaybeDraw();

    std::string text_, dictionary_;
    SearchOptions options_;
    std::vector<RuleRow> rules_;
    bool showProgress_;
    BarState item_, stage_;
    std::string operation_;
    std::string summary_;
    std::vector<std::string> words_;
    std::uint64_t calls_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

}  // namespace zerkalon::cli
