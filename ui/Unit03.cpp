/*
 * Runs one search inside a modal window and keeps that window alive while the GUI thread is busy
 * with it. The first activation, or a timer set when the window is shown, starts SearchRun, which
 * calls back through the host methods for its input and its progress. Progress is kept in lines_,
 * item_ and stage_ until PushToWidgets copies it to the labels and bars; Pump also dispatches
 * events, which is how a button press gets through during the run.
 */
#include "Unit03.h"

#include <QCloseEvent>
#include <limits>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Unit01.h"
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
    // Both numbers are shifted alike, so the proportion holds: a max of 3000000000 is still above
    // the limit of 1073741823 after one shift and gives 750000000 after two, and a position of
    // 1500000000 then becomes 375000000.
    int shift = 0;
    while ((state.max >> shift) > std::numeric_limits<int>::max() / 2) ++shift;
    const int max = static_cast<int>(state.max >> shift);
    const int position = static_cast<int>(state.position >> shift);
    // The maximum goes first because QProgressBar ignores a value outside its current range.
    if (bar->maximum() != max) bar->setMaximum(max);
    if (bar->value() != position) bar->setValue(position);
}

}  // namespace

TProcForm::TProcForm(TMainForm* mainForm)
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
    // Entry 0 is a filler, so that the index equals the label's number; labels_[0] likewise stays
    // null.
    const QString initial[6] = {{}, QString::fromUtf8("Идет обработка текста..."), blanks, blanks, blanks,
                                QStringLiteral(".")};
    for (int n = 1; n <= 5; ++n) {
        auto* label = new QLabel(initial[n], this);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        // Without this QLabel guesses the format, and a reported line that looks like markup would
        // be rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        if (n <= 4) {
            label->setFont(FixedFont());
            label->setWordWrap(true);
        }
        labels_[n] = label;
    }
    labels_[4]->setAlignment(Qt::AlignCenter);
    labels_[4]->setStyleSheet(QStringLiteral("color: #800000;"));
    // Label 4 takes the spare height of the fixed-size window.
    labels_[4]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    labels_[5]->setAlignment(Qt::AlignCenter);
    labels_[5]->setFixedHeight(13);

    stageBar_ = new QProgressBar(this);
    stageBar_->setObjectName(QStringLiteral("ProgressBar2"));
    itemBar_ = new QProgressBar(this);
    itemBar_->setObjectName(QStringLiteral("ProgressBar1"));
    for (QProgressBar* bar : {stageBar_, itemBar_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(10);
    }

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setFixedHeight(26);
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: 1px solid #A0A0A0;"
                                          " padding: 0px; spacing: 0px; }"));
    button_ = new QToolButton(toolBar);
    button_->setObjectName(QStringLiteral("ToolButton1"));
    button_->setIcon(PictureIcon(kPicStop));
    button_->setToolTip(QString::fromUtf8("Прервать / Закрыть окно"));
    button_->setAutoRaise(true);
    button_->setFixedSize(25, 22);
    connect(button_, &QToolButton::clicked, this, &TProcForm::ToolButton1Click);
    toolBar->addWidget(button_);

    for (int n = 1; n <= 4; ++n) layout->addWidget(labels_[n]);
    layout->addWidget(stageBar_);
    layout->addWidget(labels_[5]);
    layout->addWidget(itemBar_);
    layout->addWidget(toolBar);

    // FormCreate: the outer size 400 x 200, fixed.
    setFixedSize(400, 200);
}

QLabel* TProcForm::Label(int number) const { return number >= 1 && number <= 5 ? labels_[number] : nullptr; }

// FormActivate runs the search inside this handler, so the activating event does not return until
// the run is over.
bool TProcForm::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return result;
}

void TProcForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the main window.
    if (main_) move(main_->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Without a window manager the window may never be activated; start the
    // run anyway once the window is up.
    QTimer::singleShot(100, this, [this] { FormActivate(); });
}

void TProcForm::FormActivate() {
    // A message box during the run re-activates the window when it closes:
    // the run starts on the first activation only.
    if (started_) return;
    // Set before Execute, because the run dispatches events itself: the timer from showEvent or a
    // new activation can call this method again while the first call is still on the stack.
    started_ = true;
    running_ = true;
    lastPump_ = std::chrono::steady_clock::now();
    SearchRun run(*this);
    run.Execute();
    running_ = false;
    done_ = true;
    // Shows the reports that arrived after the last Pump and were held back by the interval.
    PushToWidgets();
    // A press during the run only asked to stop it: the window stays open.
    closeAllowed_ = false;
}

void TProcForm::ToolButton1Click() {
    main_->Proceed = 0;
    if (running_) return;  // the run sees the flag; closing waits for a second press
    // closeEvent and reject both check this flag, so it has to be up before the dialog is asked to
    // close.
    closeAllowed_ = true;
    accept();
}

void TProcForm::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) event->accept();
    else event->ignore();
}

void TProcForm::keyPressEvent(QKeyEvent* event) {
    // No key of its own: Esc must not close the window behind the run's back.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// QDialog's own ways of cancelling end here; until the button has allowed closing, they leave the
// window open.
void TProcForm::reject() {
    if (closeAllowed_) QDialog::reject();
}

// ---------------------------------------------------------------- host

std::string TProcForm::ResultsText() { return main_->Memo2Widget()->Text(); }
std::string TProcForm::DictionaryText() { return main_->Memo1Widget()->Text(); }
SearchOptions TProcForm::Options() { return main_->Options(); }
std::vector<RuleRow> TProcForm::RuleRows() { return RuleRowsOf(main_->ValueListEditor1()->Table()); }
// Read afresh on each call, so a press dispatched by Pump is seen the next time the run asks.
bool TProcForm::Proceed() { return main_->Proceed != 0; }

// The enum's value is the index, so it must lie in 0..3; line i appears in label i + 1. Nothing is
// drawn here: the text waits for the next PushToWidgets.
void TProcForm::SetLine(ProcLine line, const LineText& text) {
    const int i = static_cast<int>(line);
    lines_[i] = text;
    lineDirty_[i] = true;
}

void TProcForm::SetItemBarPosition(std::int64_t position) { item_.SetPosition(position); }
void TProcForm::SetItemBarMax(std::int64_t max) { item_.SetMax(max); }
void TProcForm::SetStageBarMax(int max) { stage_.SetMax(max); }
void TProcForm::StepStageBar() { stage_.Step(); }
void TProcForm::SetStageBarPosition(int position) { stage_.SetPosition(position); }

void TProcForm::Report(const ItemReport& report) {
    if (report.setsPosition) item_.SetPosition(report.position);
    if (report.setsMax) item_.SetMax(report.max);
    lines_[static_cast<int>(ProcLine::Counter)] = report.counter;
    lineDirty_[static_cast<int>(ProcLine::Counter)] = true;
    if (report.setsWaitMessage) SetLine(ProcLine::Message, LineText::Fixed(texts::kWaitMessage));
    ProcessMessages();
}

// Cheap enough to call after each report: with a pump at 0 ms, calls at 5 and 19 ms return at once
// and one at 20 ms goes through.
void TProcForm::ProcessMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    Pump();
}

void TProcForm::Pump() {
    // Pushed first, so that the repaints dispatched on the next line already show the new state.
    PushToWidgets();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Taken after the events are handled, so the time they took does not eat into the interval
    // left for the search.
    lastPump_ = std::chrono::steady_clock::now();
}

void TProcForm::PushToWidgets() {
    for (int i = 0; i < 4; ++i) {
        if (!lineDirty_[i]) continue;
        lineDirty_[i] = false;
        const QString text = LineToQString(lines_[i].Str());
        // A line reported again with the same text costs no label update. The bars need no dirty
        // flag, as ShowBar compares with the widget itself.
        if (labels_[i + 1]->text() != text) labels_[i + 1]->setText(text);
    }
    ShowBar(itemBar_, item_);
    ShowBar(stageBar_, stage_);
}

void TProcForm::WriteResults(const Publication& text) {
    // This is the memo that ResultsText reads, so a later call there returns what was written
    // here.
    main_->Memo2Widget()->SetText(text.Build());
}

void TProcForm::SetStatusLine(const std::string& text) {
    main_->StatusBar2Text()->setText(ToQString(text));
    // Publications are stage boundaries: show them now.
    Pump();
}

void TProcForm::EnableAddToDictionary() { main_->ToolButton(11)->setEnabled(true); }

void TProcForm::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    // The box runs its own event loop while the search stands still, so the window behind it must
    // be brought up to date beforehand.
    PushToWidgets();
    MessageBoxes::Show(main_, ToQString(text), ToQString(caption),
                       icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information);
}

}  // namespace zerkalon::ui
