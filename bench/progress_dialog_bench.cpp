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
//
// Profiling the window's run alone: with ZERKALON_PERF_CONTROL naming the
// control fifo of `perf record --delay=-1 --control=fifo:CTL[,ACK]` (ACK in
// ZERKALON_PERF_ACK), the profile is enabled only around the window's runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include "app/search_texts.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_list.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace zerkalon;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Tells a waiting `perf record` to start or stop sampling.
void PerfControl(const char* command) {
    const char* control = std::getenv("ZERKALON_PERF_CONTROL");
    if (!control) return;
    if (std::FILE* f = std::fopen(control, "w")) {
        std::fprintf(f, "%s\n", command);
        std::fclose(f);
    }
    if (const char* ack = std::getenv("ZERKALON_PERF_ACK")) {
        if (std::FILE* f = std::fopen(ack, "r")) {
            char reply[8];
            (void)std::fgets(reply, sizeof reply, f);
            std::fclose(f);
        }
    }
}

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The long stages by their titles, as the break-down names them.
const std::pair<const char*, std::string_view> kStages[] = {
    {"splitting", texts::kSplitTitle},      {"sorting", texts::kSortTitle},
    {"short words", texts::kShortTitle},    {"capitalising", texts::kCapitalTitle},
    {"letter filter", texts::kFilterTitle}, {"substitution", texts::kSubstTitle},
    {"dictionary", texts::kDictTitle}};

// The processing window with clocks around its publications and pumps, and
// a break-down of the whole window time into phases that add up to it: the
// window showing itself, reading the source, the run's set-up, each stage
// without its publication, the publications, and the closing.
class TimedDialog : public ui::ProgressDialog {
public:
    using ProgressDialog::ProgressDialog;
    Clock::duration publishing{}, pumping{}, reading{};
    Clock::time_point started{};
    std::string publications;
    long pumps = 0;

    // Phases: each ends where the next begins; publications are taken out.
    std::vector<std::pair<std::string, Clock::duration>> phases;
    void BeginPhase(std::string name) {
        const auto now = Clock::now();
        if (!phaseName_.empty()) phases.emplace_back(phaseName_, now - phaseStart_ - publishingInPhase_);
        phaseName_ = std::move(name);
        phaseStart_ = now;
        publishingInPhase_ = {};
    }
    std::string Breakdown() {
        std::string out;
        char part[64];
        for (const auto& [name, spent] : phases) {
            std::snprintf(part, sizeof part, "%s%s %.3f", out.empty() ? "" : " + ", name.c_str(), Seconds(spent));
            out += part;
        }
        std::snprintf(part, sizeof part, " + publications %.3f", Seconds(publishing));
        return out + part;
    }

    std::string ReadSourceText() override {
        BeginPhase("reading");
        started = Clock::now();
        std::string text = ProgressDialog::ReadSourceText();
        reading = Clock::now() - started;
        BeginPhase("set-up");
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
            if (operation_ != texts::kAbortTitle) {
                std::string phase = "closing";
                for (const auto& [name, title] : kStages)
                    if (operation_ == title) phase = name;
                if (phase != phaseName_) BeginPhase(phase);
            }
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
        publishingInPhase_ += spent;
        char part[40];
        std::snprintf(part, sizeof part, " %d: %.3f s", text.Number(), Seconds(spent));
        publications += part;
    }

protected:
    std::string operation_;
    std::string phaseName_;
    Clock::time_point phaseStart_{};
    Clock::duration publishingInPhase_{};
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
        PerfControl("enable");
        t0 = Clock::now();
        proc.BeginPhase("showing");
        proc.exec();
        proc.BeginPhase("");
        const auto window = Clock::now() - t0;
        PerfControl("disable");
        poll.stop();
        std::printf(
            "window: %.2f s (run begins %.0f ms after the call; reading the source %.2f s; publications %.2f s:%s;"
            " %ld pumps %.2f s, longest time without one %.0f ms, ending in \"%s\"), results area %lld lines\n",
            Seconds(window), 1000 * Seconds(proc.started - t0), Seconds(proc.reading), Seconds(proc.publishing),
            proc.publications.c_str(), proc.pumps, Seconds(proc.pumping), 1000 * Seconds(proc.longestGap),
            proc.gapEndsIn.c_str(), form.resultsEdit()->LineCount());
        std::printf("window break-down (s): %s\n", proc.Breakdown().c_str());

        BareObserver bare;
        t0 = Clock::now();
        RunSearch(SearchInput{text, RuleRowsOf(form.rulesGrid()->Table()), {}, {}}, bare);
        std::printf("bare run: %.2f s, %zu words\n", Seconds(Clock::now() - t0), bare.words);
    }

    // The stop latency at each long stage.
    for (const auto& [name, title] : kStages) {
        if (title == texts::kCapitalTitle || title == texts::kDictTitle) continue;  // not asked for here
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
