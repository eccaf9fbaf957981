#include "progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "main_window.h"
#include "window_frame.h"
#include "window_style.h"
#include "cp1251_utf8.h"
#include "error_display.h"
#include "images.h"
#include "qt_text.h"
#include "search_run.h"
#include "search_texts.h"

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
    const int max = static_cast<int>(state.max >> shift);
    const int position = static_cast<int>(state.position >> shift);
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

ProgressDialog::ProgressDialog(MainWindow* mainForm)
    : QDialog(mainForm, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      main_(mainForm) {
    setObjectName(QStringLiteral("ProcForm"));
    setWindowTitle(QString::fromUtf8("Обработка"));
    setModal(true);
    setFont(WindowFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kWindowColour));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString blanks = QStringLiteral("   ");
    const QString initial[6] = {
        {}, QString::fromUtf8("Идет обработка текста..."), blanks, blanks, blanks, QStringLiteral(".")};
    for (int n = 1; n <= 5; ++n) {
        auto* label = new QLabel(initial[n], this);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        label->setTextFormat(Qt::PlainText);
        if (n <= 4) {
            label->setFont(FixedFont());
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // As high as the wrapped text needs, no more.
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            policy.setHeightForWidth(true);
            label->setSizePolicy(policy);
        }
        labels_[n] = label;
    }
    // Label4 takes whatever room the lines above leave.
    labels_[4]->setAlignment(Qt::AlignCenter);
    QPalette maroon = labels_[4]->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    labels_[4]->setPalette(maroon);
    labels_[4]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    labels_[5]->setAlignment(Qt::AlignCenter);
    labels_[5]->setFixedHeight(13);

    stageBar_ = NewBar("ProgressBar2", false, this);
    itemBar_ = NewBar("ProgressBar1", true, this);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setFixedHeight(26);
    toolBar->setMovable(false);
    toolBar->setStyleSheet(
        QStringLiteral("QToolBar { border: 1px solid #A0A0A0;"
                       " padding: 0px; spacing: 0px; }"));
    button_ = new QToolButton(toolBar);
    button_->setObjectName(QStringLiteral("ToolButton1"));
    button_->setIcon(PictureIcon(kPicStop));
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button_->setToolTip(QString::fromUtf8("Прервать / Закрыть окно"));
    button_->setAutoRaise(true);
    button_->setFixedSize(25, 22);
    connect(button_, &QToolButton::clicked, this, &ProgressDialog::ToolButton1Click);
    toolBar->addWidget(button_);

    for (int n = 1; n <= 4; ++n) layout->addWidget(labels_[n]);
    layout->addWidget(stageBar_);
    layout->addWidget(labels_[5]);
    layout->addWidget(itemBar_);
    layout->addWidget(toolBar);

    // Until a window manager frames it, the whole outer size is client area.
    setFixedSize(kOuterWidth, kOuterHeight);
}

QLabel* ProgressDialog::Label(int number) const { return number >= 1 && number <= 5 ? labels_[number] : nullptr; }

void ProgressDialog::PlaceOnMainWindow() {
    setFixedSize(ClientSizeFor(*this, QSize(kOuterWidth, kOuterHeight)));
    if (!main_) return;
    const QRect owner = main_->frameGeometry();
    move(owner.left() + (owner.width() - kOuterWidth) / 2, owner.top() + (owner.height() - kOuterHeight) / 2);
}

bool ProgressDialog::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return result;
}

void ProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceOnMainWindow();
    // Without a window manager the window may never be activated; start the
    // run anyway once the window is up.
    QTimer::singleShot(100, this, [this] { FormActivate(); });
}

void ProgressDialog::FormActivate() {
    // A message box during the run re-activates the window when it closes:
    // the run starts on the first activation only.
    if (started_ || !isVisible()) return;
    started_ = true;
    running_ = true;
    // The frame is known by now where there is one.
    PlaceOnMainWindow();
    lastPump_ = std::chrono::steady_clock::now();
    SearchRun run(*this);
    run.Execute();
    running_ = false;
    done_ = true;
    // The last reports, whatever the cadence skipped.
    PushToWidgets();
}

void ProgressDialog::ToolButton1Click() {
    main_->Proceed = 0;
    // The close request of a press during the run does not outlive the run:
    // the run sees the flag, and the window waits for a second press.
    if (running_ || !done_) return;
    closeAllowed_ = true;
    accept();
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    if (closeAllowed_)
        event->accept();
    else
        event->ignore();
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
    // No key of its own: Esc must not close the window behind the run's back.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void ProgressDialog::reject() {
    if (closeAllowed_) QDialog::reject();
}

// ---------------------------------------------------------------- host

std::string ProgressDialog::ResultsText() {
    // The first thing a run does, and on a large text a long one (the widget
    // holds UTF-8): the window shows itself first and keeps pumping while the
    // text is converted piece by piece, so a press is not kept waiting.
    Pump();
    Memo* memo = main_->resultsEdit();
    const auto length = static_cast<std::size_t>(memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    std::string text;
    text.reserve(length);
    for (std::size_t at = 0; at < length;) {
        // Nothing edits the text meanwhile (the main window is disabled),
        // but painting may move the gap: ask for the pointer each time.
        const char* utf8 =
            reinterpret_cast<const char*>(memo->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        std::size_t end = std::min(length, at + kReadPiece);
        // End a piece at the start of a character, never inside one.
        for (int back = 0; end < length && back < 4 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80; ++back)
            --end;
        text += Utf8ToCp1251(std::string_view(utf8 + at, end - at));
        at = end;
        if (std::chrono::steady_clock::now() - lastPump_ >= kPumpInterval) Pump();
    }
    return text;
}
std::string ProgressDialog::DictionaryText() { return main_->dictionaryEdit()->Text(); }
SearchOptions ProgressDialog::Options() { return main_->searchOptions(); }
std::vector<RuleRow> ProgressDialog::RuleRows() { return RuleRowsOf(main_->rulesGrid()->Table()); }
bool ProgressDialog::Proceed() { return main_->Proceed != 0; }

void ProgressDialog::SetLine(ProcLine line, const LineText& text) {
    const int i = static_cast<int>(line);
    lines_[i] = text;
    lineDirty_[i] = true;
    // A new stage title (or the abort report) is shown at the next chance.
    if (line == ProcLine::Operation) pumpNow_ = true;
}

void ProgressDialog::SetItemBarPosition(std::int64_t position) { item_.SetPosition(position); }
void ProgressDialog::SetItemBarMax(std::int64_t max) { item_.SetMax(max); }
void ProgressDialog::SetStageBarMax(int max) { stage_.SetMax(max); }
void ProgressDialog::StepStageBar() { stage_.Step(); }
void ProgressDialog::SetStageBarPosition(int position) { stage_.SetPosition(position); }

void ProgressDialog::Report(const ItemReport& report) {
    if (report.setsPosition) item_.SetPosition(report.position);
    if (report.setsMax) item_.SetMax(report.max);
    constexpr int counter = static_cast<int>(ProcLine::Counter);
    lines_[counter] = report.counter;
    lineDirty_[counter] = true;
    if (report.setsWaitMessage) SetLine(ProcLine::Message, LineText::Fixed(texts::kWaitMessage));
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
        if (labels_[i + 1]->text() != text) labels_[i + 1]->setText(text);
    }
    ShowBar(itemBar_, item_);
    ShowBar(stageBar_, stage_);
}

void ProgressDialog::WriteResults(const Publication& text) {
    // The split text is replaced by the word list of the next publication
    // within the same run, and nobody can look at it in between (the main
    // window is disabled). Shown whole it would cost more than the rest of
    // the run on a large text (a line per word), so a large one is left out,
    // and with it its status line, which must describe what Memo2 shows.
    skipStatusLine_ = text.Number() == 1 && text.Counts().lines > kLargestSplitTextShown;
    if (skipStatusLine_) return;
    main_->resultsEdit()->SetText(text.Build());
}

void ProgressDialog::SetStatusLine(const std::string& text) {
    if (!std::exchange(skipStatusLine_, false)) main_->resultsStatus()->setText(ToQString(text));
    // A publication ends a stage: the window shows the stage's last report
    // now, and the run's next message pump dispatches the events.
    PushToWidgets();
    pumpNow_ = true;
}

void ProgressDialog::EnableAddToDictionary() { main_->button(Command::AddToDictionary)->setEnabled(true); }

void ProgressDialog::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    PushToWidgets();
    MessageBoxes::Show(main_, ToQString(text), ToQString(caption),
                       icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information);
}

}  // namespace zerkalon::ui
