#include "ui/progress_dialog.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/run_texts.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "storage/cp1251_utf8.h"
#include "storage/text_encodings.h"
#include "storage/utf8_fast_paths.h"
#include "ui/error_display.h"
#include "ui/images.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/window_frame.h"

namespace zerkalon::ui {
namespace {

QString LineToQString(const std::string& bytes) {
    // A CR LF in a line starts a new line of the label.
    QString text = ToQString(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A bar's state on a widget that counts in int: huge ranges are scaled down.
void ShowBar(QProgressBar* bar, const BarState& state) {
    int shift = 0;
    while ((state.max >> shift) > std::numeric_limits<int>::max() / 2) ++shift;
    // A range of 0..0 would make Qt's bar a busy animation, which would go on
    // after the run has ended: an empty range shows an empty bar.
    const int max = std::max(1, static_cast<int>(state.max >> shift));
    const int position = std::clamp(static_cast<int>(state.position >> shift), 0, max);
    if (bar->maximum() != max) bar->setMaximum(max);
    if (bar->value() != position) bar->setValue(position);
}

QProgressBar* NewBar(const char* name, bool blocks, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    // The stage bar is continuous, the item bar made of separate blocks.
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #808080; background: #FFFFFF; }"
                                      "QProgressBar::chunk { background: #000080; %1 }")
                           .arg(blocks ? QStringLiteral("width: 6px; margin: 1px;") : QString()));
    return bar;
}

}  // namespace

ProgressDialog::ProgressDialog(MainWindow* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowStaysOnTopHint),
      main_(mainWindow) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(QString::fromUtf8("Обработка"));
    setModal(true);
    setFont(WindowFont());
    setPalette(ApricotPalette());
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString blanks = QStringLiteral("   ");
    const QString initial[4] = {QString::fromUtf8("Идет обработка текста..."), blanks, blanks, blanks};
    const char* const names[4] = {"operationLabel", "detailLabel", "counterLabel", "messageLabel"};
    for (int n = 0; n < 4; ++n) {
        auto* label = new QLabel(initial[n], this);
        label->setObjectName(QString::fromLatin1(names[n]));
        label->setTextFormat(Qt::PlainText);
        label->setFont(FixedFont());
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // As high as the wrapped text needs, no more.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
        lineLabels_[n] = label;
    }
    // The message line takes whatever room the lines above leave.
    QLabel* message = LineLabel(ProgressLine::Message);
    message->setAlignment(Qt::AlignCenter);
    QPalette maroon = message->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    message->setPalette(maroon);
    message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    markLabel_ = new QLabel(QStringLiteral("."), this);
    markLabel_->setObjectName(QStringLiteral("stageMarkLabel"));
    markLabel_->setTextFormat(Qt::PlainText);
    markLabel_->setAlignment(Qt::AlignCenter);
    markLabel_->setFixedHeight(13);

    stageBar_ = NewBar("stageBar", false, this);
    itemBar_ = NewBar("itemBar", true, this);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setFixedHeight(26);
    toolBar->setMovable(false);
    toolBar->setStyleSheet(
        QStringLiteral("QToolBar { border: 1px solid #A0A0A0;"
                       " padding: 0px; spacing: 0px; }"));
    button_ = new QToolButton(toolBar);
    button_->setObjectName(QStringLiteral("stopButton"));
    button_->setIcon(PictureIcon(kPicStop));
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button_->setToolTip(QString::fromUtf8("Прервать / Закрыть окно"));
    button_->setAutoRaise(true);
    button_->setFixedSize(25, 22);
    // No keyboard focus: Space or Enter must not stop a run or close the
    // window behind the user's back; the button is for the mouse.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, &ProgressDialog::onStopOrClose);
    toolBar->addWidget(button_);

    // The message line takes all the room the lines above leave: with no
    // stretching part, the layout would hand some of it to the lines above
    // too (up to their size hints, which guess wrapped texts at another
    // width), leaving blank lines under them.
    for (QLabel* label : lineLabels_) layout->addWidget(label, label == LineLabel(ProgressLine::Message) ? 1 : 0);
    layout->addWidget(stageBar_);
    layout->addWidget(markLabel_);
    layout->addWidget(itemBar_);
    layout->addWidget(toolBar);

    // Until a window manager frames it, the whole outer size is client area.
    setFixedSize(kOuterWidth, kOuterHeight);
}

void ProgressDialog::PlaceOnMainWindow() {
    setFixedSize(ClientSizeFor(*this, QSize(kOuterWidth, kOuterHeight)));
    if (!main_) return;
    const QRect owner = main_->frameGeometry();
    const QPoint place(owner.left() + (owner.width() - kOuterWidth) / 2,
                       owner.top() + (owner.height() - kOuterHeight) / 2);
    // Moved before the window manager framed it, the window may stand a title
    // bar's height off while Qt believes it placed: once the frame is known,
    // the frame's place is told to the window system again, whatever Qt
    // believes.
    if (windowHandle() && !FrameMargins(*this).isNull())
        windowHandle()->setFramePosition(place);
    else
        move(place);
}

bool ProgressDialog::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) onActivated();
    return result;
}

void ProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceOnMainWindow();
    // A window manager tells the frame only some time after the window is
    // mapped, maybe after the activation that starts the run: place the window
    // again once the frame is known (the run's event pumps get here too), or
    // give up after a second (no window manager, no frame).
    auto* timer = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    auto framed = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, tries, framed] {
        // The frame may be told before the window is up on the screen: the
        // place is told again for a few ticks after.
        const bool frameKnown = !FrameMargins(*this).isNull();
        if (frameKnown) PlaceOnMainWindow();
        if ((frameKnown && ++*framed > 4) || ++*tries > 40) timer->deleteLater();
    });
    timer->start(25);
    // Without a window manager the window may never be activated; start the
    // run anyway once the window is up.
    QTimer::singleShot(100, this, [this] { onActivated(); });
}

void ProgressDialog::onActivated() {
    // A message box during the run re-activates the window when it closes:
    // the run starts on the first activation only.
    if (started_ || !isVisible()) return;
    started_ = true;
    running_ = true;
    // The frame is known by now where there is one.
    PlaceOnMainWindow();
    lastPump_ = std::chrono::steady_clock::now();
    PageSearchSources sources(*main_, [this] { return ReadSourceText(); });
    // Completed, stopped or failed, one undo brings back the text the run replaced.
    const TextArea::OneUndoStep oneStep(*main_->resultsEdit());
    const app::SearchStart start = app::StartSearch(sources, Observer());
    // The main window refuses a start before it opens this window; opened
    // otherwise, the window says on its message line why nothing ran.
    if (start.refused) {
        SetLine(ProgressLine::Message, LineText::Owned(StartRefusalText(*start.refused)));
    } else {
        presenter_.Finish(start.result);
    }
    running_ = false;
    done_ = true;
    // The last reports, whatever the cadence skipped.
    PushToWidgets();
}

void ProgressDialog::onStopOrClose() {
    presenter_.RequestStop();
    // The close request of a press during the run does not outlive the run:
    // the run sees the request, and the window waits for a second press.
    if (running_ || !done_) return;
    closeAllowed_ = true;
    accept();
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    // The frame's close box: ignored during the run, closing once it ended.
    if (closeAllowed_ || (done_ && !running_)) {
        closeAllowed_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
    // During the run no key closes the window behind the run's back; once it
    // has ended, Enter and Esc close it as the button does.
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (done_ && !running_ && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) onStopOrClose();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressDialog::reject() {
    if (closeAllowed_ || (done_ && !running_)) {
        closeAllowed_ = true;
        QDialog::reject();
    }
}

// ---------------------------------------------------------------- the run

PageSearchSources::PageSearchSources(const MainWindow& window, std::function<std::string()> readText)
    : window_(window), readText_(std::move(readText)) {}

const RulesTable& PageSearchSources::Rules() const { return window_.rulesGrid()->Table(); }
bool PageSearchSources::HasText() const { return !window_.resultsEdit()->IsEmpty(); }
SearchOptions PageSearchSources::Options() const { return window_.searchOptions(); }
void PageSearchSources::ReadText(SearchInput& input) { input.text = readText_(); }
std::string PageSearchSources::ReadDictionary() { return window_.dictionaryEdit()->Text(); }

std::string ProgressDialog::ReadSourceText() {
    // The first thing a run does, and on a large text a long one (the widget
    // holds UTF-8): the window shows itself first and keeps pumping while the
    // text is converted piece by piece, so a press is not kept waiting. The
    // latter half of a large text is converted on another core meanwhile.
    Pump();
    TextArea* textArea = main_->resultsEdit();
    // Converted already while the program was idle after the text came.
    if (std::optional<std::string> prepared = textArea->TakePreparedWorkingText()) return std::move(*prepared);
    const auto length = static_cast<std::size_t>(textArea->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Nothing edits the text meanwhile (the main window is disabled), and
    // once Scintilla has handed out its text in one piece nothing moves it
    // (painting and the marks only read), so both threads read it in place.
    const char* utf8 =
        reinterpret_cast<const char*>(textArea->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // Pieces end at the start of a character, never inside one.
    const auto characterStart = [&](std::size_t at) {
        for (int back = 0; at < length && back < 4 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80; ++back)
            --at;
        return at;
    };
    // Each piece converts on its own: a character Windows-1251 lacks becomes
    // the stand-in no word is found with, as in TextArea::Text() and
    // zerkalon-cli (not '?', which would split the word around it).
    const auto convert = [](std::string_view piece) {
        std::string bytes;
        return Utf8ToCp1251Exact(piece, bytes) ? bytes : Utf8ToWorkingText(piece);
    };
    // Windows-1251 has a byte per character, so the text is made at its size
    // at once and each half is written in its place: no large block is made
    // twice. Converts [from, to) into the text from `out`, which must end
    // at `stop`; false when the bytes do not match (UTF-8 that is not well
    // formed counts differently).
    const auto convertInto = [&](std::string& text, std::size_t from, std::size_t to, std::size_t out, std::size_t stop,
                                 bool pump) {
        for (std::size_t at = from; at < to;) {
            const std::size_t end = characterStart(std::min(to, at + kReadPiece));
            const std::string bytes = convert(std::string_view(utf8 + at, end - at));
            if (bytes.size() > stop - out) return false;
            std::memcpy(text.data() + out, bytes.data(), bytes.size());
            out += bytes.size();
            at = end;
            if (pump && std::chrono::steady_clock::now() - lastPump_ >= kPumpInterval) Pump();
        }
        return out == stop;
    };
    const std::size_t half = length >= 2 * kReadPiece ? characterStart(length / 2) : length;
    const std::size_t firstSize = utf8fast::CountCharacters(std::string_view(utf8, half));
    std::string text(firstSize + utf8fast::CountCharacters(std::string_view(utf8 + half, length - half)), '\0');
    std::future<bool> latter;
    if (half < length)
        latter = std::async(std::launch::async, [&convertInto, &text, half, length, firstSize] {
            return convertInto(text, half, length, firstSize, text.size(), false);
        });
    bool exact = convertInto(text, 0, half, 0, firstSize, true);
    if (latter.valid()) {
        while (latter.wait_for(kPumpInterval) != std::future_status::ready) Pump();
        exact = latter.get() && exact;
    }
    // UTF-8 that is not well formed: converted whole, as TextArea::Text() does.
    if (!exact) text = Utf8ToWorkingText(std::string_view(utf8, length));
    return text;
}

void ProgressDialog::SetLine(ProgressLine line, const LineText& text) {
    const int i = static_cast<int>(line);
    lines_[i] = text;
    lineDirty_[i] = true;
    // A new stage title (or the abort report) is shown at the next chance.
    if (line == ProgressLine::Operation) pumpNow_ = true;
}

void ProgressDialog::SetItemBarPosition(std::int64_t position) { item_.SetPosition(position); }
void ProgressDialog::SetItemBarMax(std::int64_t max) { item_.SetMax(max); }
void ProgressDialog::SetStageBarMax(int max) { stage_.SetMax(max); }
void ProgressDialog::StepStageBar() { stage_.Step(); }
void ProgressDialog::SetStageBarPosition(int position) { stage_.SetPosition(position); }

void ProgressDialog::Report(const ItemReport& report) {
    if (report.setsPosition) item_.SetPosition(report.position);
    if (report.setsMax) item_.SetMax(report.max);
    constexpr int counter = static_cast<int>(ProgressLine::Counter);
    lines_[counter] = report.counter;
    lineDirty_[counter] = true;
    if (report.setsWaitMessage) SetLine(ProgressLine::Message, WaitMessageLine());
    ProcessMessages();
}

void ProgressDialog::ProcessMessages() {
    if (!pumpNow_) {
        // Reading the clock costs more than a report: look only now and then.
        if (--untilClockCheck_ > 0) return;
        untilClockCheck_ = kReportsPerClockCheck;
        if (std::chrono::steady_clock::now() - lastPump_ < kPumpInterval) return;
    }
    Pump();
}

void ProgressDialog::Pump() {
    pumpNow_ = false;
    untilClockCheck_ = kReportsPerClockCheck;
    PushToWidgets();
    PumpEvents();
    lastPump_ = std::chrono::steady_clock::now();
}

void ProgressDialog::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void ProgressDialog::PushToWidgets() {
    for (int i = 0; i < 4; ++i) {
        if (!lineDirty_[i]) continue;
        lineDirty_[i] = false;
        const QString text = LineToQString(lines_[i].Str());
        if (lineLabels_[i]->text() != text) lineLabels_[i]->setText(text);
    }
    ShowBar(itemBar_, item_);
    ShowBar(stageBar_, stage_);
}

void ProgressDialog::ShowResults(const Publication& text) {
    // The split text is replaced by the word list of the next publication
    // within the same run, and nobody can look at it in between (the main
    // window is disabled). Shown whole it would cost more than the rest of
    // the run on a large text (a line per word), so a large one is left out,
    // and with it its status line, which must describe what the results area shows.
    skipStatusLine_ = text.Number() == 1 && text.Counts().lines > kLargestSplitTextShown;
    if (skipStatusLine_) return;
    main_->resultsEdit()->SetText(text.Build());
}

void ProgressDialog::SetResultsStatus(const std::string& text) {
    if (!std::exchange(skipStatusLine_, false)) main_->resultsStatus()->setText(ToQString(text));
    // A publication ends a stage: the window shows the stage's last report
    // now, and the run's next message pump dispatches the events.
    PushToWidgets();
    pumpNow_ = true;
}

void ProgressDialog::EnableAddToDictionary() { main_->button(Command::AddToDictionary)->setEnabled(true); }

void ProgressDialog::ShowError(const std::string& text, const std::string& caption) {
    PushToWidgets();
    MessageBoxes::Show(main_, ToQString(text), ToQString(caption), QMessageBox::Critical);
}

}  // namespace zerkalon::ui
