// Times a search run in the processing window against the same run with a
// host that shows nothing (what a command-line tool pays), on one
// Windows-1251 text, and says where the window's time goes.
//
// Usage: proc_form_bench TEXT RULES [RUNS]   (offscreen unless QT_QPA_PLATFORM is set)
// Prints, per run: the window's run (the start command from press to the
// closed window, the closing press made as soon as the run is over), the
// time inside the run's publications and event pumps, and the bare run.
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Unit01.h"
#include "Unit03.h"
#include "search_run.h"
#include "word_list.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace zerkalon;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The processing window with clocks around its publications and pumps.
class TimedProcForm : public ui::TProcForm {
public:
    using TProcForm::TProcForm;
    Clock::duration publishing{}, pumping{};
    long pumps = 0;

    void WriteResults(const Publication& text) override {
        const auto t0 = Clock::now();
        TProcForm::WriteResults(text);
        const auto spent = Clock::now() - t0;
        publishing += spent;
        std::printf("  publication %d: %.3f s\n", text.Number(), Seconds(spent));
    }

protected:
    void PumpEvents() override {
        const auto t0 = Clock::now();
        TProcForm::PumpEvents();
        pumping += Clock::now() - t0;
        ++pumps;
    }
};

// A host that keeps nothing: the run's own cost.
class BareHost : public SearchHost {
public:
    BareHost(std::string text, std::vector<RuleRow> rules) : text_(std::move(text)), rules_(std::move(rules)) {}
    std::size_t words = 0;
    std::string ResultsText() override { return text_; }
    std::string DictionaryText() override { return {}; }
    SearchOptions Options() override { return {}; }
    std::vector<RuleRow> RuleRows() override { return rules_; }
    bool Proceed() override { return true; }
    void SetLine(ProcLine, const LineText&) override {}
    void SetItemBarPosition(std::int64_t) override {}
    void SetItemBarMax(std::int64_t) override {}
    void SetStageBarMax(int) override {}
    void StepStageBar() override {}
    void SetStageBarPosition(int) override {}
    void ProcessMessages() override {}
    void Report(const ItemReport&) override {}
    void WriteResults(const Publication& p) override {
        if (p.List()) words = static_cast<std::size_t>(p.List()->Count());
    }
    void SetStatusLine(const std::string&) override {}
    void EnableAddToDictionary() override {}
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}

private:
    std::string text_;
    std::vector<RuleRow> rules_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEXT RULES [RUNS]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 1;

    char pattern[] = "/tmp/zerkalon-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    fs::copy_file(argv[2], dir / "default.zkp");
    const std::string text = ReadAll(argv[1]);

    ui::TMainForm form(dir.string());
    form.show();
    for (int run = 0; run < runs; ++run) {
        auto t0 = Clock::now();
        form.Memo2Widget()->SetText(text);
        std::printf("load into Memo2 (not timed as the run): %.2f s\n", Seconds(Clock::now() - t0));

        // The start command's steps with the timed window; the closing
        // press as soon as the run is over.
        form.Proceed = 1;
        TimedProcForm proc(&form);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (proc.RunDone()) proc.ToolButton1()->click();
        });
        poll.start(1);
        t0 = Clock::now();
        proc.exec();
        const auto window = Clock::now() - t0;
        poll.stop();
        std::printf("window: %.2f s (publications %.2f s, %ld pumps %.2f s), Memo2 %lld lines\n",
                    Seconds(window), Seconds(proc.publishing), proc.pumps, Seconds(proc.pumping),
                    form.Memo2Widget()->LineCount());

        BareHost host(text, RuleRowsOf(form.ValueListEditor1()->Table()));
        t0 = Clock::now();
        SearchRun(host).Execute();
        std::printf("bare run: %.2f s, %zu words\n", Seconds(Clock::now() - t0), host.words);
    }
    fs::remove_all(dir);
    return 0;
}
