// Times a search run in the progress window against the same run with an
// observer that shows nothing (what a command-line tool pays), on one
// Windows-1251 text, and says where the window's time goes.
//
// Usage: progress_dialog_bench TEXT RULES [RUNS]   (offscreen unless QT_QPA_PLATFORM is set)
// Prints, per run: the window's run (the start command from press to the
// closed window, the closing press made as soon as the run is over), the
// time inside the run's publications and event pumps, and the bare run.
// Then the stop latency: a press queued in the middle of each long stage,
// and the time until the window shows the abort report.
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_window.h"
#include "progress_dialog.h"
#include "qt_text.h"
#include "rules_table.h"
#include "search_run.h"
#include "search_texts.h"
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
class TimedDialog : public ui::ProgressDialog {
public:
    using ProgressDialog::ProgressDialog;
    Clock::duration publishing{}, pumping{}, reading{};
    Clock::time_point started{};
    std::string publications;
    long pumps = 0;

    std::string ReadSourceText() override {
        started = Clock::now();
        std::string text = ProgressDialog::ReadSourceText();
        reading = Clock::now() - started;
        return text;
    }

    // Stop latency: a press queued after `pressAfter` reports of the stage
    // titled `pressIn`.
    std::string pressIn;
    long pressAfter = 0, inStage = 0;
    Clock::time_point pressed{}, stopped{};

    // A stage without item reports (the sorting): the press is made
    // `pressAfterMs` after its title shows, by a timer, which can fire only
    // when the window pumps its events.
    long pressAfterMs = -1;

    void SetLine(ProgressLine line, const LineText& text) override {
        if (line == ProgressLine::Operation) {
            operation_ = text.Str();
            if (pressAfterMs >= 0 && operation_ == pressIn && pressed == Clock::time_point{}) {
                pressed = Clock::now() + std::chrono::milliseconds(pressAfterMs);
                QTimer::singleShot(static_cast<int>(pressAfterMs), StopButton(), &QToolButton::click);
            }
            if (operation_ == texts::kAbortTitle && stopped == Clock::time_point{}) stopped = Clock::now();
        }
        ProgressDialog::SetLine(line, text);
    }
    void Report(const ItemReport& report) override {
        ProgressDialog::Report(report);
        if (!pressIn.empty() && operation_ == pressIn && ++inStage == pressAfter) {
            pressed = Clock::now();
            QMetaObject::invokeMethod(StopButton(), &QToolButton::click, Qt::QueuedConnection);
        }
    }

    void ShowResults(const Publication& text) override {
        const auto t0 = Clock::now();
        ProgressDialog::ShowResults(text);
        const auto spent = Clock::now() - t0;
        publishing += spent;
        char part[40];
        std::snprintf(part, sizeof part, " %d: %.3f s", text.Number(), Seconds(spent));
        publications += part;
    }

protected:
    std::string operation_;
    void PumpEvents() override {
        const auto t0 = Clock::now();
        // The longest stretch without a pump: the worst wait of a press.
        const auto gap = t0 - (lastPump_ != Clock::time_point{} ? lastPump_ : started);
        if (started != Clock::time_point{} && gap > longestGap) {
            longestGap = gap;
            gapEndsIn = ui::ToQString(operation_).toStdString();
        }
        ProgressDialog::PumpEvents();
        lastPump_ = Clock::now();
        pumping += lastPump_ - t0;
        ++pumps;
    }
    Clock::time_point lastPump_{};

public:
    Clock::duration longestGap{};
    std::string gapEndsIn;  // the operation line when it ended (UTF-8)
};

// An observer that keeps nothing: the run's own cost.
class BareObserver : public SearchObserver {
public:
    std::size_t words = 0;
    void Published(const Publication& p) override {
        if (p.List()) words = static_cast<std::size_t>(p.List()->Count());
    }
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

    ui::MainWindow form(dir.string());
    form.show();
    for (int run = 0; run < runs; ++run) {
        auto t0 = Clock::now();
        form.resultsEdit()->SetText(text);
        std::printf("load into the results area (not timed as the run): %.2f s\n", Seconds(Clock::now() - t0));

        // The start command's steps with the timed window; the closing
        // press as soon as the run is over.
        TimedDialog proc(&form);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (proc.RunDone()) proc.StopButton()->click();
        });
        poll.start(1);
        t0 = Clock::now();
        proc.exec();
        const auto window = Clock::now() - t0;
        poll.stop();
        std::printf(
            "window: %.2f s (run begins %.0f ms after the call; reading the source %.2f s; publications %.2f s:%s;"
            " %ld pumps %.2f s, longest time without one %.0f ms, ending in \"%s\"), results area %lld lines\n",
            Seconds(window), 1000 * Seconds(proc.started - t0), Seconds(proc.reading), Seconds(proc.publishing),
            proc.publications.c_str(), proc.pumps, Seconds(proc.pumping), 1000 * Seconds(proc.longestGap),
            proc.gapEndsIn.c_str(), form.resultsEdit()->LineCount());

        BareObserver bare;
        t0 = Clock::now();
        RunSearch(SearchInput{text, RuleRowsOf(form.rulesGrid()->Table()), {}, {}}, bare);
        std::printf("bare run: %.2f s, %zu words\n", Seconds(Clock::now() - t0), bare.words);
    }

    // The stop latency at each long stage.
    const std::pair<const char*, std::string_view> stages[] = {{"splitting", texts::kSplitTitle},
                                                               {"sorting", texts::kSortTitle},
                                                               {"short words", texts::kShortTitle},
                                                               {"letter filter", texts::kFilterTitle},
                                                               {"substitution", texts::kSubstTitle}};
    for (const auto& [name, title] : stages) {
        form.resultsEdit()->SetText(text);
        TimedDialog proc(&form);
        proc.pressIn = std::string(title);
        proc.pressAfter = 5000;
        if (title == texts::kSortTitle) proc.pressAfterMs = 20;  // the press is due then
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (proc.RunDone()) proc.StopButton()->click();
        });
        poll.start(1);
        proc.exec();
        if (proc.pressed == Clock::time_point{} || proc.stopped == Clock::time_point{})
            std::printf("stop during %s: stage too short to press in\n", name);
        else
            std::printf("stop during %s: abort shown %.1f ms after the press%s\n", name,
                        1000 * Seconds(proc.stopped - proc.pressed),
                        proc.pressAfterMs >= 0 ? " (pressed 20 ms into the stage)" : "");
    }
    fs::remove_all(dir);
    return 0;
}
