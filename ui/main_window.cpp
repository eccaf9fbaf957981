#include "main_window.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "progress_dialog.h"
#include "app_dir.h"
#include "counts_text.h"
#include "data_files.h"
#include "error_display.h"
#include "file_dialogs.h"
#include "images.h"
#include "latin_marks.h"
#include "qt_text.h"
#include "run_texts.h"
#include "search_run.h"
#include "settings.h"
#include "up_down.h"

#ifdef ZERKALON_HAVE_ABOUT
#include "about_dialog.h"
#endif

namespace zerkalon::ui {
namespace {

// Texts of the window (UTF-8 here, as Qt takes them).
constexpr const char* kDictTab = "Словарь";
constexpr const char* kRulesTab = "Правила";
constexpr const char* kSearchTab = "Поиск";
constexpr const char* kLoadTextFirst = "Загрузите текст";
constexpr const char* kMinLengthLabel = "Минимальния длина слова:";
constexpr const char* kCheckBoxTexts[5] = {
    "",
    "Все первые буквы слова делать большими",                        // CheckBox1 UpperCase
    "Искать только уникальные слова",                                // CheckBox2 UniqOnly
    "Все буквы в слове делать маленькими (выполняется сначала)",     // CheckBox3 LowerCase
    "Слова могут содержать разрешенные символы из второго столбца",  // CheckBox4 LatAlso
};
// Position (left, top) and width of each check box in the options box.
constexpr int kCheckBoxPlace[5][3] = {{0, 0, 0}, {8, 80, 409}, {8, 48, 409}, {8, 64, 409}, {8, 96, 449}};

QStatusBar* NewStatusBar(QWidget* parent, QLabel*& text) {
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(19);
    // A style sheet gives its widget the desktop's text colour: name the ink too.
    bar->setStyleSheet(QStringLiteral("QStatusBar, QStatusBar QLabel { background: %1; color: %2; }")
                           .arg(QLatin1String(kWindowColour), InkColour().name()));
    text = new QLabel(bar);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(text, 1);  // one panel over the whole bar
    // What the colour of Latin letters in the text area means.
    bar->addPermanentWidget(new LatinLegend(bar));
    return bar;
}

}  // namespace

// ---------------------------------------------------------------- path labels

PathLabelWidget::PathLabelWidget(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFixedHeight(13);
    // A long path must not widen the window: the label is as wide as its page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void PathLabelWidget::SetCaption(const std::string& text) { setText(PathToQString(text)); }

int PathLabelWidget::Width() const { return width(); }

int PathLabelWidget::TextWidth(std::string_view text) const {
    return fontMetrics().horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// ---------------------------------------------------------------- the window

MainWindow::MainWindow(std::string appDir, QWidget* parent)
    : QWidget(parent), appDirOverride_(std::move(appDir)), dialogs_(std::make_unique<QtFileDialogs>(this)) {
    BuildWindow();
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildWindow() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setWindowIcon(WindowIcon());
    setFont(WindowFont());
    setPalette(ApricotPalette());
    setAutoFillBackground(true);
    resize(500, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar* bar1 = NewToolBar(this);
    bar1->setObjectName(QStringLiteral("ToolBar1"));
    AddButton(bar1, 1, kPicExit, "Выйти", &MainWindow::ToolButton1Click);
    AddSeparator(bar1, 8);  // ToolButton8
    AddButton(bar1, 9, kPicAbout, "Справка", &MainWindow::ToolButton9Click);
    layout->addWidget(bar1);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setDocumentMode(false);
    pages_->addTab(BuildDictionaryPage(), PictureIcon(kPicDictTab), QString::fromUtf8(kDictTab));
    pages_->addTab(BuildRulesPage(), PictureIcon(kPicRulesTab), QString::fromUtf8(kRulesTab));
    pages_->addTab(BuildSearchPage(), PictureIcon(kPicSearchTab), QString::fromUtf8(kSearchTab));
    pages_->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(pages_, 1);

    // Focus order: each page's text area or grid first, then the rest.
    setTabOrder(grid_, edit1_);
    setTabOrder(edit1_, checkBoxes_[1]);
    setTabOrder(checkBoxes_[1], checkBoxes_[2]);
    setTabOrder(checkBoxes_[2], checkBoxes_[3]);
    setTabOrder(checkBoxes_[3], checkBoxes_[4]);

    buttons_[11]->setEnabled(false);
    layout->setMenuBar(BuildMenuBar());
    setAcceptDrops(true);
}

QToolBar* MainWindow::NewToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFixedHeight(26);
    bar->setContentsMargins(0, 0, 0, 0);
    // Flat and transparent, with a border line on all four sides.
    bar->setStyleSheet(
        QStringLiteral("QToolBar { border: 1px solid #A0A0A0;"
                       " padding: 0px; spacing: 0px; }"));
    return bar;
}

QToolButton* MainWindow::AddButton(QToolBar* bar, int number, int picture, const char* hint,
                                   void (MainWindow::*handler)()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("ToolButton%1").arg(number));
    button->setIcon(PictureIcon(picture));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(23, 22);
    connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    bar->addWidget(button);
    buttons_[number] = button;
    return button;
}

void MainWindow::AddSeparator(QToolBar* bar, int width) {
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(width);
    bar->addWidget(gap);
}

// A page of the main window: its rows stacked without margins on the
// window colour.
static QWidget* NewPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);  // the style would draw its own lighter pane
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

QWidget* MainWindow::BuildDictionaryPage() {
    QWidget* page = NewPage("TabSheet1");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    dictPath_ = new PathLabelWidget(QStringLiteral("."), page);
    dictPath_->setObjectName(QStringLiteral("DictPath"));
    layout->addWidget(dictPath_);
    QToolBar* bar = NewToolBar(page);
    bar->setObjectName(QStringLiteral("ToolBar4"));
    AddButton(bar, 10, kPicLoad, "Загрузить словарь", &MainWindow::ToolButton10Click);
    AddButton(bar, 14, kPicSave, "Сохранить словарь", &MainWindow::ToolButton14Click);
    layout->addWidget(bar);
    memo1_ = new Memo(page);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->SetLook(FixedFont(), QColor(kWindowColour));
    connect(memo1_, &Memo::changed, this, [this] { Guarded(this, [this] { Memo1Change(); }); });
    layout->addWidget(memo1_, 1);
    QStatusBar* status = NewStatusBar(page, status1_);
    status->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(status);
    return page;
}

QWidget* MainWindow::BuildRulesPage() {
    QWidget* page = NewPage("TabSheet2");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    rulPath_ = new PathLabelWidget(QStringLiteral("."), page);
    rulPath_->setObjectName(QStringLiteral("RulPath"));
    layout->addWidget(rulPath_);
    QToolBar* bar = NewToolBar(page);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    AddButton(bar, 5, kPicLoad, "Загрузить правила", &MainWindow::ToolButton5Click);
    AddButton(bar, 2, kPicSave, "Сохранить правила", &MainWindow::ToolButton2Click);
    layout->addWidget(bar);

    splitter_ = new QSplitter(Qt::Vertical, page);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(5);
    splitter_->setChildrenCollapsible(false);
    grid_ = new ValueListEditor(splitter_);
    grid_->setObjectName(QStringLiteral("ValueListEditor1"));
    grid_->setFont(FixedFont());
    grid_->horizontalHeader()->setFont(FixedFont());
    grid_->setPalette(ApricotPalette());
    splitter_->addWidget(grid_);
    scrollBox_ = new QScrollArea(splitter_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox_->setWidget(BuildOptionsBox());
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setMinimumHeight(20);
    // The options inside take the focus; the box itself is no Tab stop.
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    splitter_->addWidget(scrollBox_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({300, 131});
    layout->addWidget(splitter_, 1);
    return page;
}

QWidget* MainWindow::BuildOptionsBox() {
    auto* box = new QWidget;
    box->setAutoFillBackground(false);
    auto* label = new QLabel(QString::fromUtf8(kMinLengthLabel), box);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(8, 8);
    label->adjustSize();
    edit1_ = new QLineEdit(box);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setGeometry(8, 24, 49, 21);
    edit1_->setPalette(ApricotPalette());
    upDown1_ = new UpDown(edit1_, SearchOptions::kMinWordLengthLow, SearchOptions::kMinWordLengthHigh, box);
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    upDown1_->setGeometry(8 + 49, 24, 16, 21);
    for (int n = 1; n <= 4; ++n) {
        auto* check = new QCheckBox(QString::fromUtf8(kCheckBoxTexts[n]), box);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        check->setGeometry(kCheckBoxPlace[n][0], kCheckBoxPlace[n][1], kCheckBoxPlace[n][2], 17);
        checkBoxes_[n] = check;
    }
    box->resize(8 + 449 + 8, 96 + 17 + 8);
    return box;
}

QWidget* MainWindow::BuildSearchPage() {
    QWidget* page = NewPage("TabSheet3");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    textPath_ = new PathLabelWidget(QString::fromUtf8(kLoadTextFirst), page);
    textPath_->setObjectName(QStringLiteral("TextPath"));
    layout->addWidget(textPath_);
    QToolBar* bar = NewToolBar(page);
    bar->setObjectName(QStringLiteral("ToolBar3"));
    AddButton(bar, 6, kPicLoad, "Загрузить исходный текст", &MainWindow::ToolButton6Click);
    AddSeparator(bar, 8);  // ToolButton4
    AddButton(bar, 3, kPicStart, "Запустить поиск слов", &MainWindow::ToolButton3Click);
    AddSeparator(bar, 8);  // ToolButton7
    AddButton(bar, 11, kPicMerge, "Занести в словарь", &MainWindow::ToolButton11Click);
    AddSeparator(bar, 20);  // ToolButton13
    AddButton(bar, 12, kPicClear, "Фсе ф памойку!", &MainWindow::ToolButton12Click);
    layout->addWidget(bar);
    memo2_ = new Memo(page);
    memo2_->setObjectName(QStringLiteral("Memo2"));
    memo2_->SetLook(FixedFont(), QColor(kWindowColour));
    connect(memo2_, &Memo::changed, this, [this] { Guarded(this, [this] { Memo2Change(); }); });
    layout->addWidget(memo2_, 1);
    QStatusBar* status = NewStatusBar(page, status2_);
    status->setObjectName(QStringLiteral("StatusBar2"));
    layout->addWidget(status);
    return page;
}

QToolButton* MainWindow::ToolButton(int number) const {
    return number >= 1 && number <= 14 ? buttons_[number] : nullptr;
}

QCheckBox* MainWindow::CheckBox(int number) const { return number >= 1 && number <= 4 ? checkBoxes_[number] : nullptr; }

SearchOptions MainWindow::Options() const {
    SearchOptions options;
    options.MinWordLength = static_cast<std::int16_t>(upDown1_->Position());
    options.UpperCase = checkBoxes_[1]->isChecked();
    options.UniqOnly = checkBoxes_[2]->isChecked();
    options.LowerCase = checkBoxes_[3]->isChecked();
    options.LatAlso = checkBoxes_[4]->isChecked();
    return options;
}

// ---------------------------------------------------------------- controls

int MainWindow::SpinnerPosition() const { return upDown1_->Position(); }
void MainWindow::SetSpinnerPosition(int position) { upDown1_->SetPosition(position); }
bool MainWindow::CheckBoxChecked(int number) const { return CheckBox(number)->isChecked(); }
void MainWindow::SetCheckBoxChecked(int number, bool checked) { CheckBox(number)->setChecked(checked); }

WindowBounds MainWindow::Bounds() const {
    // Outer bounds; a minimised or maximised window gives its normal ones
    // when it is minimised (the maximised state stores what it shows).
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    QRect outer = frame;
    if (isMinimized()) {
        const QRect normal = normalGeometry();
        outer =
            QRect(normal.left() - (client.left() - frame.left()), normal.top() - (client.top() - frame.top()),
                  normal.width() + frame.width() - client.width(), normal.height() + frame.height() - client.height());
    }
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

namespace {

// Stored bounds may be anything (another monitor set-up, a hand-edited
// settings file): the window is kept whole on the screen its top-left corner
// is on, or on the primary screen when that corner is on none.
WindowBounds VisibleBounds(WindowBounds b) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(b.left, b.top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return b;
    const QRect area = screen->availableGeometry();
    b.width = std::clamp(b.width, 1, std::max(1, area.width()));
    b.height = std::clamp(b.height, 1, std::max(1, area.height()));
    b.left = std::clamp(b.left, area.left(), area.left() + area.width() - b.width);
    b.top = std::clamp(b.top, area.top(), area.top() + area.height() - b.height);
    return b;
}

}  // namespace

void MainWindow::SetBounds(const WindowBounds& stored) {
    const WindowBounds bounds = VisibleBounds(stored);
    // Heights and widths are outer sizes: take off the frame when it is known.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const int extraWidth = isVisible() ? frame.width() - client.width() : 0;
    const int extraHeight = isVisible() ? frame.height() - client.height() : 0;
    if (!isVisible()) pendingBounds_ = bounds;
    move(bounds.left, bounds.top);
    resize(std::max(1, bounds.width - extraWidth), std::max(1, bounds.height - extraHeight));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!pendingBounds_) return;
    // A window manager tells the frame only some time after the window is
    // mapped; until then the outer size cannot be set. Without a frame (no
    // window manager) outer and inner size are the same and nothing changes.
    auto* timer = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, tries] {
        const bool frameKnown = frameGeometry().size() != geometry().size();
        if (pendingBounds_ && (frameKnown || ++*tries > 40)) {
            SetBounds(*std::exchange(pendingBounds_, std::nullopt));
        }
        if (!pendingBounds_) timer->deleteLater();
    });
    timer->start(25);
    if (frameGeometry().size() != geometry().size()) SetBounds(*std::exchange(pendingBounds_, std::nullopt));
}

void MainWindow::ShowDictionaryPage() { pages_->setCurrentIndex(0); }

// ---------------------------------------------------------------- handlers

void MainWindow::FormCreate() {
    Guarded(this, [this] {
        Proceed = 1;
        AppDir = appDirOverride_.empty() ? zerkalon::AppDir() : appDirOverride_;
        RunStartUp(*this, AppDir);
    });
}

void MainWindow::ToolButton1Click() { close(); }

void MainWindow::ToolButton10Click() {
    Guarded(this, [this] { LoadDictionaryCommand(*dialogs_, *memo1_, *dictPath_, AppDir); });
}

void MainWindow::ToolButton14Click() {
    Guarded(this, [this] { SaveDictionaryCommand(*dialogs_, *memo1_, *dictPath_, AppDir); });
}

void MainWindow::ToolButton5Click() {
    Guarded(this, [this] { LoadRulesCommand(*dialogs_, *grid_, *rulPath_, AppDir); });
}

void MainWindow::ToolButton2Click() {
    Guarded(this, [this] { SaveRulesCommand(*dialogs_, *grid_, *rulPath_, AppDir); });
}

void MainWindow::ToolButton6Click() {
    Guarded(this, [this] { LoadSourceTextCommand(*dialogs_, *memo2_, *textPath_); });
}

void MainWindow::ToolButton9Click() {
    Guarded(this, [this] {
#ifdef ZERKALON_HAVE_ABOUT
        ShowAboutWindow(this, AppDir, PictureIcon(kPicStart));
#else
        MessageBoxes::Show(this, QStringLiteral("Zerkalon"), QStringLiteral("О программе"),
                           QMessageBox::Information);
#endif
    });
}

void MainWindow::ToolButton3Click() {
    Guarded(this, [this] {
        if (const auto problem = CheckStart(grid_->Table().LineCount(), memo2_->IsEmpty() ? 0 : 1)) {
            MessageBoxes::Show(this, ToQString(StartRefusalText(*problem)), ToQString(StartRefusalCaption()),
                               QMessageBox::Information);
            return;
        }
        Proceed = 1;
        ProgressDialog procForm(this);
        procForm.exec();
    });
}

void MainWindow::ToolButton11Click() {
    Guarded(this, [this] {
        MergeIntoDictionary(*memo1_, *memo2_);
        buttons_[11]->setEnabled(false);
        ShowDictionaryPage();
    });
}

void MainWindow::ToolButton12Click() {
    Guarded(this, [this] { memo2_->SetText(std::string()); });
}

void MainWindow::Memo1Change() {
    status1_->setText(ToQString(CountsText(TextCounts{memo1_->LineCount(), memo1_->CharCount()})));
}

void MainWindow::Memo2Change() {
    status2_->setText(ToQString(CountsText(TextCounts{memo2_->LineCount(), memo2_->CharCount()})));
    buttons_[11]->setEnabled(!memo2_->IsEmpty());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // FormClose: geometry and options to the settings file; the window closes
    // even when that write fails (the error has been shown).
    Guarded(this, [this] { RunClose(*this, AppDir); });
    event->accept();
}

}  // namespace zerkalon::ui
