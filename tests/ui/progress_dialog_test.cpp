// The processing window: its layout and first texts, the one run per
// showing, the stop button at any stage of a long run, and what the window
// shows when the run is over (always exactly the run's last reports).
#include "ui/progress_dialog.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/run_texts.h"
#include "app/search_texts.h"
#include "storage/cp1251_utf8.h"
#include "storage/text_encodings.h"
#include "tests/support/cp1251.h"
#include "tests/ui/ui_test_util.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace fs = std::filesystem;
using namespace zerkalon;
using test::W;
using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
std::string S(QLabel* label) { return ui::FromQString(label->text()); }

// Look-alike letters and their Latin sides: а е о р с у х к м н т в, and
// the capitals.
const char* const kRules =
    "\xE0=a\r\n\xE5=e\r\n\xEE=o\r\n\xF0=p\r\n\xF1=c\r\n\xF3=y\r\n\xF5=x\r\n\xEA=k\r\n\xEC=m\r\n\xED=h\r\n"
    "\xF2=t\r\n\xE2=b\r\n\xC0=A\r\n\xC5=E\r\n\xCE=O\r\n\xD0=P\r\n\xD1=C\r\n\xD3=Y\r\n\xD5=X\r\n\xCA=K\r\n"
    "\xCC=M\r\n\xCD=H\r\n\xD2=T\r\n\xC2=B\r\n";
const char kLetters[] = "\xE0\xE5\xEE\xF0\xF1\xF3\xF5\xEA\xEC\xED\xF2\xE2";

// `count` distinct words of five look-alike letters; every third one ends in
// б, which no rule covers, so the filter has something to remove.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        for (int n = i, k = 0; k < 5; ++k, n /= 12) text += kLetters[n % 12];
        if (i % 3 == 0) text += '\xE1';
        text += i % 7 == 0 ? ", " : " ";
    }
    return text;
}

// The window with a record of what the run wrote, in the window's own terms
// (texts as the labels show them, bars as the widgets hold them), a count of
// runs, reports and event pumps, and a hook called after each report.
class RecordingDialog : public ProgressDialog {
public:
    using ProgressDialog::ProgressDialog;

    QString lines[4] = {U("   "), U("   "), U("   "), U("   ")};
    BarState item, stage{0, 100};
    int runs = 0, reports = 0, pumps = 0;
    std::function<void(RecordingDialog&)> afterReport;

    std::string ReadSourceText() override {
        ++runs;
        return ProgressDialog::ReadSourceText();
    }
    void SetLine(ProgressLine line, const LineText& text) override {
        Keep(line, text);
        ProgressDialog::SetLine(line, text);
    }
    void SetItemBarPosition(std::int64_t p) override { item.SetPosition(p), ProgressDialog::SetItemBarPosition(p); }
    void SetItemBarMax(std::int64_t m) override { item.SetMax(m), ProgressDialog::SetItemBarMax(m); }
    void SetStageBarMax(int m) override { stage.SetMax(m), ProgressDialog::SetStageBarMax(m); }
    void StepStageBar() override { stage.Step(), ProgressDialog::StepStageBar(); }
    void SetStageBarPosition(int p) override { stage.SetPosition(p), ProgressDialog::SetStageBarPosition(p); }
    void Report(const ItemReport& r) override {
        ++reports;
        if (r.setsPosition) item.SetPosition(r.position);
        if (r.setsMax) item.SetMax(r.max);
        Keep(ProgressLine::Counter, r.counter);
        if (r.setsWaitMessage) Keep(ProgressLine::Message, WaitMessageLine());
        ProgressDialog::Report(r);
        if (afterReport) afterReport(*this);
    }
    std::string Operation() const { return ui::FromQString(lines[0]); }

protected:
    void PumpEvents() override {
        ++pumps;
        ProgressDialog::PumpEvents();
    }

private:
    void Keep(ProgressLine line, const LineText& text) {
        lines[static_cast<int>(line)] = ui::ToQString(text.Str()).replace(U("\r\n"), U("\n"));
    }
};

// The window's labels top to bottom: the four lines, then the mark between
// the bars.
QLabel* Label(const ProgressDialog& d, int row) {
    return row < 4 ? d.LineLabel(static_cast<ProgressLine>(row)) : d.StageMarkLabel();
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zerkalon-progress-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir / "default.zkp", std::ios::binary) << kRules;
        form = std::make_unique<MainWindow>(dir.string());
        form->show();
    }
    void TearDown() override {
        form.reset();
        fs::remove_all(dir);
    }

    // The start command's steps with a recording window: `whenOver` runs
    // once the run has returned and the window waits, then the button is
    // pressed to close it. Returns when the window has closed.
    void RunInWindow(RecordingDialog& proc, const std::function<void()>& whenOver = {}) {
        bool waited = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!proc.RunDone()) return;
            poll.stop();
            waited = true;
            if (whenOver) whenOver();
            proc.StopButton()->click();
        });
        poll.start(5);
        QTimer::singleShot(120000, &proc, [&] { proc.done(QDialog::Rejected); });  // never hang the suite
        proc.exec();
        EXPECT_TRUE(waited) << "the window waited for its button after the run";
        EXPECT_FALSE(proc.isVisible());
    }

    // What the window shows equals what the run last wrote.
    static void ExpectShowsLastReports(RecordingDialog& proc) {
        for (int n = 0; n < 4; ++n) EXPECT_EQ(Label(proc, n)->text(), proc.lines[n]) << "line " << n;
        EXPECT_EQ(proc.ItemBar()->maximum(), proc.item.max);
        EXPECT_EQ(proc.ItemBar()->value(), proc.item.position);
        EXPECT_EQ(proc.StageBar()->maximum(), proc.stage.max);
        EXPECT_EQ(proc.StageBar()->value(), proc.stage.position);
    }

    fs::path dir;
    uitest::BoxRecorder boxes;
    std::unique_ptr<MainWindow> form;
};

}  // namespace

TEST_F(ProgressDialogTest, ANewWindowHasItsFrameLayoutAndFirstTexts) {
    ProgressDialog proc(form.get());
    EXPECT_EQ(proc.windowTitle(), U("Обработка"));
    EXPECT_EQ(proc.parentWidget(), form.get());
    EXPECT_TRUE(proc.isModal());
    const Qt::WindowFlags flags = proc.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "only the hints asked for";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << "a close box, for once the run has ended";
    // (Qt gives a window with a close box its system menu too.)
    for (Qt::WindowType absent :
         {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags & absent) << absent;
    EXPECT_EQ(proc.size(), QSize(400, 200));
    EXPECT_EQ(proc.minimumSize(), proc.maximumSize()) << "fixed size";

    const QString texts[] = {U("Идет обработка текста..."), U("   "), U("   "), U("   "), U(".")};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Label(proc, n)->text(), texts[n]) << "label " << n;
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(Label(proc, n)->wordWrap()) << n;
        EXPECT_TRUE(QFontInfo(Label(proc, n)->font()).fixedPitch()) << n;
    }
    EXPECT_EQ(Label(proc, 3)->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_EQ(Label(proc, 3)->alignment(), Qt::AlignCenter);
    EXPECT_EQ(Label(proc, 4)->alignment(), Qt::AlignCenter);
    for (QProgressBar* bar : {proc.ItemBar(), proc.StageBar()}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_FALSE(bar->isTextVisible());
    }
    EXPECT_EQ(proc.StopButton()->toolTip(), U("Прервать / Закрыть окно"));
    EXPECT_EQ(proc.StopButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(proc.StopButton()->icon().isNull());
    EXPECT_EQ(proc.StopButton()->focusPolicy(), Qt::NoFocus) << "Space must not stop or close";

    // Top to bottom, each part the full width; the tool bar at the bottom
    // edge, the message line taking the room left over.
    proc.layout()->activate();
    auto* toolBar = proc.findChild<QToolBar*>(QStringLiteral("toolBar"));
    ASSERT_NE(toolBar, nullptr);
    const QWidget* order[] = {Label(proc, 0),  Label(proc, 1), Label(proc, 2), Label(proc, 3),
                              proc.StageBar(), Label(proc, 4), proc.ItemBar(), toolBar};
    EXPECT_EQ(order[0]->y(), 0);
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(order[i]->width(), 400) << order[i]->objectName().toStdString();
        if (i > 0) {
            EXPECT_EQ(order[i]->y(), order[i - 1]->geometry().bottom() + 1) << order[i]->objectName().toStdString();
        }
    }
    EXPECT_EQ(toolBar->geometry().bottom(), 199);
    EXPECT_EQ(toolBar->height(), 26);
    EXPECT_EQ(proc.ItemBar()->height(), 10);
    EXPECT_EQ(proc.StageBar()->height(), 10);
    EXPECT_EQ(Label(proc, 4)->height(), 13);
    EXPECT_GT(Label(proc, 3)->height(), 2 * Label(proc, 0)->height());
}

TEST_F(ProgressDialogTest, LinesWrapAndATwoLineCounterShrinksTheMessageLine) {
    ProgressDialog proc(form.get());
    proc.layout()->activate();
    const int oneLine = Label(proc, 2)->height();
    const int message = Label(proc, 3)->height();

    Label(proc, 2)->setText(U("5 из 100\nУдалено 2 слов"));
    proc.layout()->activate();
    EXPECT_GE(Label(proc, 2)->height(), 2 * oneLine - 2);
    EXPECT_EQ(Label(proc, 3)->height(), message - (Label(proc, 2)->height() - oneLine));
    EXPECT_EQ(Label(proc, 3)->y(), Label(proc, 2)->geometry().bottom() + 1);

    // A text longer than the window's width wraps onto more lines, within it.
    Label(proc, 0)->setText(U("Операция: Удаление дубликатов и упорядочивание по алфавиту"));
    proc.layout()->activate();
    EXPECT_GT(Label(proc, 0)->height(), oneLine);
    EXPECT_EQ(Label(proc, 0)->width(), 400);
    EXPECT_EQ(Label(proc, 1)->y(), Label(proc, 0)->geometry().bottom() + 1);
}

TEST_F(ProgressDialogTest, EveryLineTakesItsTextsHeightNoMoreNoLessThroughARun) {
    // A run whose stage titles wrap onto two lines and back onto one: after
    // every title shown, and at the end, each line is exactly as high as its
    // text (no blank line under a title that fits one line again, no cut
    // line under one that wraps).
    form->resultsEdit()->SetText(Words(3000));
    form->upperCaseBox()->setChecked(true);  // the long title of the capitals stage
    RecordingDialog proc(form.get());
    QString shown;
    int titles = 0, wrapped = 0;
    const auto expectTextHeights = [&proc](const char* when) {
        for (int n = 0; n < 3; ++n) {
            QLabel* line = Label(proc, n);
            EXPECT_EQ(line->height(), line->heightForWidth(line->width()))
                << when << ", line " << n << ": " << line->text().toStdString();
            EXPECT_EQ(Label(proc, n + 1)->y(), line->geometry().bottom() + 1) << when;
        }
    };
    proc.afterReport = [&](RecordingDialog& p) {
        QLabel* title = Label(p, 0);
        if (title->text() == shown) return;
        shown = title->text();
        QCoreApplication::processEvents();  // the layout follows at the next event pump
        ++titles;
        if (title->heightForWidth(title->width()) > title->fontMetrics().lineSpacing() + 2) ++wrapped;
        expectTextHeights(shown.toStdString().c_str());
    };
    RunInWindow(proc, [&] { expectTextHeights("at the end"); });
    EXPECT_GE(titles, 4);
    EXPECT_GE(wrapped, 1) << "a title wrapped";
    EXPECT_LT(wrapped, titles) << "and one after it fitted one line";
}

TEST_F(ProgressDialogTest, TheRunStartsOnceOnTheFirstActivationAndTheWindowIsCentred) {
    form->resultsEdit()->SetText(Words(300));
    RecordingDialog proc(form.get());
    bool activatedDuringRun = false;
    proc.afterReport = [&](RecordingDialog& p) {
        if (activatedDuringRun) return;
        activatedDuringRun = true;
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&p, &activate);
    };
    RunInWindow(proc, [&] {
        EXPECT_LE((proc.frameGeometry().center() - form->frameGeometry().center()).manhattanLength(), 2);
        // Activated again, for example when a message box closes: no new run.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&proc, &activate);
        QTest::qWait(150);
        EXPECT_EQ(proc.runs, 1);
        EXPECT_TRUE(proc.isVisible()) << "the window waits for its button";
    });
    EXPECT_TRUE(activatedDuringRun);
    EXPECT_EQ(proc.runs, 1);
    EXPECT_EQ(proc.Operation(), W("Готово, найдено 200 слов!"));
}

TEST_F(ProgressDialogTest, ACompletedRunShowsItsSummaryAndTheButtonClosesAtOnce) {
    form->dictionaryEdit()->SetText("eaaaa\r\nOAAAA\r\n");  // two of the words, case aside
    form->resultsEdit()->SetText(Words(3000));
    form->uniqueOnlyBox()->setChecked(true);  // UniqOnly
    RecordingDialog proc(form.get());
    RunInWindow(proc, [&] {
        EXPECT_TRUE(proc.isVisible());
        ExpectShowsLastReports(proc);
        EXPECT_EQ(S(Label(proc, 0)), W("Готово, найдено 1998 новых слов!"));
        EXPECT_EQ(S(Label(proc, 1)), W("Повторных слов: 2 (удалены)"));
        EXPECT_EQ(S(Label(proc, 2)), "");
        EXPECT_EQ(
            Label(proc, 3)->text(),
            U("Теперь просмотрите список найденных слов, отредактируйте его и нажмите кнопку \"Занести в словарь\""));
        EXPECT_EQ(proc.ItemBar()->value(), 0);
        EXPECT_EQ(proc.StageBar()->value(), 0);
    });
    EXPECT_EQ(form->resultsEdit()->LineCount(), 1998);
    EXPECT_TRUE(form->button(ui::Command::AddToDictionary)->isEnabled());
}

// Opened on a page with no text (not by the start command, which refuses
// first), the window reads and runs nothing and says why on its message line,
// with no box over it.
TEST_F(ProgressDialogTest, OpenedWithNothingToSearchItSaysWhyAndRunsNothing) {
    form->resultsEdit()->SetText("");
    const std::string before = form->dictionaryEdit()->Text();
    RecordingDialog proc(form.get());
    RunInWindow(proc, [&] {
        EXPECT_EQ(S(Label(proc, 3)), StartRefusalText(StartProblem::NoText));
        EXPECT_EQ(S(Label(proc, 0)), W("Идет обработка текста..."));
    });
    EXPECT_EQ(proc.runs, 0) << "the text was not read";
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(form->dictionaryEdit()->Text(), before);
}

// A keyboard user is never trapped: once the run has ended (completed,
// stopped or failed), Enter, Esc and the frame's close box close the window
// as its button does; during the run they are ignored.
TEST_F(ProgressDialogTest, AfterTheRunEnterEscAndTheCloseBoxCloseTheWindowDuringItNothing) {
    const std::function<void(ProgressDialog&)> closers[] = {
        [](ProgressDialog& p) { QTest::keyClick(&p, Qt::Key_Escape); },
        [](ProgressDialog& p) { QTest::keyClick(&p, Qt::Key_Return); },
        [](ProgressDialog& p) { QTest::keyClick(&p, Qt::Key_Enter, Qt::KeypadModifier); },
        [](ProgressDialog& p) { p.close(); },
    };
    for (std::size_t n = 0; n < std::size(closers); ++n) {
        form->resultsEdit()->SetText(Words(3000));
        RecordingDialog proc(form.get());
        bool triedDuringRun = false;
        proc.afterReport = [&](RecordingDialog& p) {
            if (triedDuringRun || !p.Running()) return;
            triedDuringRun = true;
            closers[n](p);
            EXPECT_TRUE(p.isVisible()) << "closer " << n << " during the run";
            EXPECT_TRUE(p.Running()) << "closer " << n << " must not stop the run";
        };
        bool closed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!proc.RunDone()) return;
            poll.stop();
            closers[n](proc);
            closed = !proc.isVisible();
            if (!closed) proc.StopButton()->click();
        });
        poll.start(5);
        QTimer::singleShot(120000, &proc, [&] { proc.done(QDialog::Rejected); });  // never hang the suite
        proc.exec();
        EXPECT_TRUE(triedDuringRun) << n;
        EXPECT_TRUE(closed) << "closer " << n << " after the run";
        EXPECT_EQ(form->resultsEdit()->LineCount(), 2000) << "the run completed: " << n;
    }
}

// A press in the middle of a long run, at each stage that asks whether to stop:
// the run stops there with the abort report, the window stays, and shows
// exactly what the run last wrote; a second press closes it.
TEST_F(ProgressDialogTest, APressDuringARunStopsItAtAnyStageAndASecondPressCloses) {
    struct Case {
        std::string_view title;
        int report;  // the press comes after this report of the stage
    };
    const Case cases[] = {
        // The splitting's reports reach the window thinned (one in SplitReportThinner::kEvery).
        {texts::kSplitTitle, 20},   {texts::kShortTitle, 500}, {texts::kCapitalTitle, 300},
        {texts::kFilterTitle, 700}, {texts::kSubstTitle, 400}, {texts::kDictTitle, 300},
    };
    const std::string text = Words(12000);
    for (const Case& c : cases) {
        SCOPED_TRACE(ui::ToQString(std::string(c.title)).toStdString());
        form->resultsEdit()->SetText(text);
        form->dictionaryEdit()->SetText("aaaaa\r\n");
        form->upperCaseBox()->setChecked(true);   // UpperCase
        form->uniqueOnlyBox()->setChecked(true);  // UniqOnly
        form->button(ui::Command::AddToDictionary)->setEnabled(false);
        RecordingDialog proc(form.get());
        int inStage = 0;
        bool pressed = false;
        proc.afterReport = [&](RecordingDialog& p) {
            if (pressed || p.Operation() != c.title || ++inStage < c.report) return;
            pressed = true;
            p.StopButton()->click();
            EXPECT_TRUE(p.isVisible());
        };
        RunInWindow(proc, [&] {
            EXPECT_TRUE(pressed);
            EXPECT_TRUE(proc.isVisible()) << "the close request of the first press does not survive the run";
            EXPECT_EQ(S(Label(proc, 0)), W("Процесс прерван!"));
            for (int n = 1; n < 3; ++n) EXPECT_EQ(S(Label(proc, n)), "") << n;
            EXPECT_EQ(S(Label(proc, 3)), W("Исходный текст можно вернуть: Ctrl+Z"));
            ExpectShowsLastReports(proc);
            EXPECT_GT(proc.StageBar()->value(), 0) << "an aborted run leaves the bars where they were";
        });
        EXPECT_EQ(form->button(ui::Command::AddToDictionary)->isEnabled(), !form->resultsEdit()->IsEmpty())
            << "not enabled by the run, only by the results text";
        if (c.title == texts::kSplitTitle)
            EXPECT_TRUE(form->resultsEdit()->IsEmpty());
        else
            EXPECT_GT(form->resultsEdit()->LineCount(), 1000);
    }
}

// The press as a user makes it: an event that the window's own message
// pumps dispatch while the run goes on.
TEST_F(ProgressDialogTest, APressQueuedDuringTheRunReachesItThroughTheEventPump) {
    form->resultsEdit()->SetText(Words(12000));
    RecordingDialog proc(form.get());
    proc.afterReport = [](RecordingDialog& p) {
        if (p.reports == 100) QMetaObject::invokeMethod(p.StopButton(), &QToolButton::click, Qt::QueuedConnection);
    };
    RunInWindow(proc, [&] {
        EXPECT_EQ(S(Label(proc, 0)), W("Процесс прерван!"));
        EXPECT_TRUE(proc.isVisible());
    });
    EXPECT_GT(proc.reports, 100);
}

TEST_F(ProgressDialogTest, TheWindowRepaintsOnACadenceNotPerReport) {
    form->resultsEdit()->SetText(Words(40000));
    RecordingDialog proc(form.get());
    RunInWindow(proc, [&] { ExpectShowsLastReports(proc); });
    EXPECT_GT(proc.reports, 100000);
    EXPECT_GE(proc.pumps, 8) << "at least at every stage title and publication";
    EXPECT_LT(proc.pumps * 50, proc.reports);
}

TEST_F(ProgressDialogTest, AFailedRunKeepsItsLastReportsAndWaits) {
    std::ofstream(dir / "default.zkp", std::ios::binary) << "\xE0=a\r\n=z\r\n";  // an empty key, reached by б
    form = std::make_unique<MainWindow>(dir.string());
    form->show();
    form->resultsEdit()->SetText(W("ааааа аааба"));
    RecordingDialog proc(form.get());
    RunInWindow(proc, [&] {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, U("Ошибка!"));
        EXPECT_EQ(boxes.boxes[0].owner, form.get());
        ExpectShowsLastReports(proc);
        EXPECT_EQ(S(Label(proc, 0)), std::string(texts::kFilterTitle));
        EXPECT_EQ(S(Label(proc, 3)), std::string(texts::kWaitMessage));
    });
    EXPECT_EQ(proc.runs, 1);
}

TEST_F(ProgressDialogTest, EveryStartBuildsAFreshWindowAndDestroysItAfterwards) {
    for (int start = 0; start < 2; ++start) {
        form->resultsEdit()->SetText(W("сок и сон"));
        QPointer<ProgressDialog> seen;
        bool found = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (ProgressDialog* p : form->findChildren<ProgressDialog*>())
                if (p->RunDone()) {
                    EXPECT_TRUE(!seen || seen == p);
                    seen = p;
                    found = true;
                    p->StopButton()->click();
                }
        });
        poll.start(5);
        form->button(ui::Command::StartSearch)->click();  // returns once the window has closed
        EXPECT_TRUE(found);
        EXPECT_TRUE(seen.isNull()) << "destroyed by the start command";
        EXPECT_TRUE(form->findChildren<ProgressDialog*>().empty());
        EXPECT_EQ(form->resultsEdit()->Text(), "coh\r\ncok\r\n");
    }
}

// The run reads its source in pieces, pumping in between: the pieces must
// join to exactly the text, whatever characters meet at their seams.
TEST_F(ProgressDialogTest, TheSourceReadInPiecesIsTheWholeText) {
    std::string text;
    for (int i = 0; text.size() < 3 * ProgressDialog::kReadPiece; ++i) {
        text += i % 3 ? W("слово") : "word";  // two-byte and one-byte characters in UTF-8
        text += i % 11 ? " " : "\r\n";
        if (i % 101 == 0) text += "\x98\xB9";  // the unassigned byte and the numero sign
    }
    form->resultsEdit()->SetText(text);
    RecordingDialog proc(form.get());
    const std::string read = proc.ReadSourceText();
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text) << "the texts differ (not printed: megabytes)";
    // A character the code page lacks, in either half (the latter is read
    // on another thread), reads as the stand-in no word is found with, and
    // nothing else changes.
    for (std::size_t at : {text.size() / 4, text.size() * 3 / 4}) {
        while (text[at] & 0x80) ++at;  // between two whole characters
        form->resultsEdit()->SetUtf8Text(Cp1251ToUtf8(text.substr(0, at)) + "日" + Cp1251ToUtf8(text.substr(at)));
        EXPECT_TRUE(proc.ReadSourceText() == text.substr(0, at) + kForeignCharacter + text.substr(at)) << at;
    }
    // Bytes that are no UTF-8 at all (a lone continuation byte, 0xFF) read
    // as the whole text's working form has them.
    const std::string broken =
        Cp1251ToUtf8(text.substr(0, text.size() * 3 / 4)) + "\x80\xFF" + Cp1251ToUtf8(text.substr(text.size() * 3 / 4));
    form->resultsEdit()->SetUtf8Text(broken);
    EXPECT_TRUE(proc.ReadSourceText() == Utf8ToWorkingText(broken));
    form->resultsEdit()->SetText(std::string());
    EXPECT_EQ(proc.ReadSourceText(), "");
}
