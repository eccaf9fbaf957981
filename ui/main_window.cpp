/*
 * Builds the main window with its three tabs, for the dictionary, the rules and the source text,
 * and connects its controls to the commands of the application layer. The constructor first makes
 * the widgets and then runs the start-up, which fills them. A handler typically runs an app
 * command inside Guarded; the command gets the window itself and reads and changes it through
 * value methods such as DictionaryText, SetOpenFile or Ask. Changes of the texts and rules come
 * back as signals that refresh the counts and the asterisk on the tab. Tab number, FileKind value
 * and the slots of several arrays are the same number, so their orders must change together.
 * Closing asks about unsaved edits before it writes the settings.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/run_texts.h"
#include "app/search_start.h"
#include "app/start_up.h"
#include "engine/counts_text.h"
#include "engine/search_run.h"
#include "storage/app_dir.h"
#include "storage/minimize_name.h"
#include "ui/about_dialog.h"
#include "ui/error_display.h"
#include "ui/file_dialogs.h"
#include "ui/find_bar.h"
#include "ui/images.h"
#include "ui/latin_marks.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/up_down.h"
#include "ui/window_frame.h"
#include "ui/window_style.h"

namespace zerkalon::ui {
namespace {

// Texts of the window (UTF-8 here, as Qt takes them).
constexpr const char* kDictTab = "Словарь";
constexpr const char* kRulesTab = "Правила";
constexpr const char* kSearchTab = "Поиск";
constexpr const char* kLoadTextFirst = "Загрузите текст";
constexpr const char* kMinLengthLabel = "Минимальния длина слова:";

// The search options' switches: text, place (left, top, width) in the
// options box, and object name.
struct OptionBox {
    const char* text;
    int left, top, width;
    const char* name;
};
// The tops, not the order of these constants, set the order on screen: unique 48, lower 64, upper
// 80, Latin 96. The rows are 16 apart and a box is 17 high, so neighbours overlap by one pixel
// row.
constexpr OptionBox kUpperCaseBox{"Все первые буквы слова делать большими", 8, 80, 409, "upperCaseBox"};
constexpr OptionBox kUniqueOnlyBox{"Искать только уникальные слова", 8, 48, 409, "uniqueOnlyBox"};
constexpr OptionBox kLowerCaseBox{"Все буквы в слове делать маленькими (выполняется сначала)", 8, 64, 409,
                                  "lowerCaseBox"};
constexpr OptionBox kLatinAlsoBox{"Слова могут содержать разрешенные символы из второго столбца", 8, 96, 449,
                                  "latinAlsoBox"};

// The object names of the tool buttons, by command.
constexpr const char* kButtonNames[] = {
    "exitButton",
    "aboutButton",
    "loadDictionaryButton",
    "saveDictionaryButton",
    "loadRulesButton",
    "saveRulesButton",
    "loadTextButton",
    "startSearchButton",
    "addToDictionaryButton",
    "clearButton",
    "saveTextButton",
    "mirrorButton",
    "mirrorKnownButton",
    "restoreButton",
    "detectButton",
    "nextLookAlikeButton",
    "previousLookAlikeButton",
};
// Catches a command added without a name, but not two names in the wrong order: the list has to
// follow the order of the Command values, since addButton looks names up by that value.
static_assert(std::size(kButtonNames) == kCommandCount);

// Looked up by FileKind value: dictionary 0, rules 1, source text 2. The menu of a button takes
// the same name with "Menu" added.
constexpr const char* kFormatButtonNames[] = {"dictionaryFormatButton", "rulesFormatButton", "textFormatButton"};
constexpr const char* kReopenTitle = "Открыть в кодировке";

// The number serves as an array slot and, in ShowEditMark, as the tab number as well.
int Index(FileKind file) { return static_cast<int>(file); }

int Index(Command command) { return static_cast<int>(command); }

// Widgets inside a tool bar (which has a style sheet for its border) do not
// inherit the window's font and palette: a desktop theme's fonts for labels
// and buttons, and its light text, would reach them. They get both here.
template <typename W>
W* WithWindowLook(W* widget) {
    widget->setFont(WindowFont());
    widget->setPalette(ApricotPalette());
    return widget;
}

// Hands the new text label back through the reference. The label stays a direct child of the bar,
// and ShowStatusNote depends on that: it finds the bar again through the label's parentWidget().
QStatusBar* NewStatusBar(QWidget* parent, QLabel*& text) {
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(19);
    // The window's palette and font, inherited (no style sheet, which would
    // stop both from reaching the bar's children).
    bar->setAutoFillBackground(true);
    text = new QLabel(bar);
    // With an ignored width hint a long text is cut off instead of forcing the window to be wider.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(text, 1);  // one panel over the whole bar
    return bar;
}

// The tool bar's right end: what the colour of Latin letters in the text area
// means (the status line below keeps its room for the counts).
void AddLatinLegend(QToolBar* bar) {
    // The empty widget takes up the free width and so pushes the legend to the right edge.
    auto* stretch = new QWidget(bar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(stretch);
    bar->addWidget(WithWindowLook(new LatinLegend(bar)));
}

}  // namespace

// ---------------------------------------------------------------- path labels

PathLabel::PathLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFixedHeight(13);
    // A long path must not widen the window: the label is as wide as its page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Keeps a name that happens to look like markup from being read as rich text.
    setTextFormat(Qt::PlainText);
}

// Forgets the stored path as well; otherwise the next resize or show would put that path back over
// this text.
void PathLabel::showText(const std::string& text) {
    shortenedPath_.reset();
    setText(PathToQString(text));
}

// Shortens the path to the label's present width, measured in pixels with the label's own font.
// The full path is kept, not the shortened one, so a wider label can show more of it again. When
// called from the resize and show events, the argument is a reference into shortenedPath_ itself,
// so that member must not be cleared before the path has been used.
void PathLabel::showShortened(const std::string& path) {
    setText(PathToQString(MinimizeName(path, width(), [this](std::string_view text) {
        return fontMetrics().horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    })));
    shortenedPath_ = path;
}

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (shortenedPath_) showShortened(*shortenedPath_);
}

// A path set while the label was hidden was measured against the width it had then, which the
// layout may not have settled yet, so it is measured again here.
void PathLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    if (shortenedPath_) showShortened(*shortenedPath_);
}

// ---------------------------------------------------------------- the window

MainWindow::MainWindow(std::string appDir, QWidget* parent)
    : QWidget(parent), appDir_(std::move(appDir)), dialogs_(std::make_unique<QtFileDialogs>(this)) {
    buildWindow();
    // Has to come after buildWindow: the start-up writes into the text areas, the grid, the option
    // boxes and the path labels through their pointers.
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setWindowIcon(WindowIcon());
    setFont(WindowFont());
    setPalette(ApricotPalette());
    setAutoFillBackground(true);
    resize(500, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar* bar = NewToolBar(this);
    bar->setObjectName(QStringLiteral("windowToolBar"));
    addButton(bar, Command::Exit, kPicExit, "Выйти", &MainWindow::onExit);
    addSeparator(bar, 8);
    addButton(bar, Command::About, kPicAbout, "Справка", &MainWindow::onAbout);
    layout->addWidget(bar);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setDocumentMode(false);
    // The order of these three calls fixes the tab numbers 0, 1 and 2. ShowEditMark,
    // CurrentTextArea, CurrentFindBar and the handlers that switch pages all rely on them.
    pages_->addTab(buildDictionaryPage(), PictureIcon(kPicDictTab), QString::fromUtf8(kDictTab));
    pages_->addTab(buildRulesPage(), PictureIcon(kPicRulesTab), QString::fromUtf8(kRulesTab));
    pages_->addTab(buildSearchPage(), PictureIcon(kPicSearchTab), QString::fromUtf8(kSearchTab));
    pages_->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(pages_, 1);

    // Focus order: each page's text area or grid first, then the rest.
    setTabOrder(rulesGrid_, minWordLengthEdit_);
    // The chain is built link by link, the second widget of one call being the first of the next.
    // Tab therefore goes upper, unique, lower, Latin, which differs from the order of the boxes on
    // the screen.
    setTabOrder(minWordLengthEdit_, upperCaseBox_);
    setTabOrder(upperCaseBox_, uniqueOnlyBox_);
    setTabOrder(uniqueOnlyBox_, lowerCaseBox_);
    setTabOrder(lowerCaseBox_, latinAlsoBox_);

    // There is nothing to merge yet; onResultsChanged switches the button on once the source text
    // area holds text. The pages must be built before this, because addButton fills the slot that
    // button() reads.
    button(Command::AddToDictionary)->setEnabled(false);
    layout->setMenuBar(BuildMenuBar());
    setAcceptDrops(true);
}

// Makes one tool button and files it under its command, where button() finds it later. The handler
// is a pointer to a member without parameters, so the same function serves the buttons of all
// pages.
QToolButton* MainWindow::addButton(QToolBar* bar, Command command, int picture, const char* hint,
                                   void (MainWindow::*handler)()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(kButtonNames[Index(command)]));
    button->setIcon(PictureIcon(picture));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoRaise(true);
    // A click leaves the keyboard focus in the text area or grid where the user was working.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(23, 22);
    // The lambda drops the checked flag that clicked() sends, as the handlers take no argument.
    connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    bar->addWidget(button);
    buttons_[Index(command)] = button;
    return button;
}

// An empty widget is used because the width of a tool bar's own separator comes from the style and
// cannot be given in pixels.
void MainWindow::addSeparator(QToolBar* bar, int width) {
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(width);
    bar->addWidget(gap);
}

// A page of the main window: its rows stacked without margins on the
// window colour.
static QWidget* NewPage(const char* name) {
    // Made without a parent: QTabWidget::addTab takes the finished page over and owns it from then
    // on.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);  // the style would draw its own lighter pane
    // The page builders cast page->layout() back to QVBoxLayout without a check, so the layout has
    // to stay of this type.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// Stacks the page from top to bottom: path, tool bar, text area, find bar, status line. The text
// area alone has a stretch factor, so it takes the height that the other rows leave.
QWidget* MainWindow::buildDictionaryPage() {
    QWidget* page = NewPage("dictionaryPage");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    dictionaryPath_ = new PathLabel(QStringLiteral("."), page);
    dictionaryPath_->setObjectName(QStringLiteral("dictionaryPathLabel"));
    layout->addWidget(dictionaryPath_);
    QToolBar* bar = NewToolBar(page);
    bar->setObjectName(QStringLiteral("dictionaryToolBar"));
    addButton(bar, Command::LoadDictionary, kPicLoad, "Загрузить словарь", &MainWindow::onLoadDictionary);
    addButton(bar, Command::SaveDictionary, kPicSave, "Сохранить словарь", &MainWindow::onSaveDictionary);
    AddLatinLegend(bar);
    layout->addWidget(bar);
    dictionaryEdit_ = new TextArea(page);
    dictionaryEdit_->setObjectName(QStringLiteral("dictionaryEdit"));
    dictionaryEdit_->SetLook(FixedFont(), WindowColour());
    // The slot is called from Qt's event handling, where an exception must not escape; Guarded
    // keeps it inside. The inner lambda is needed because Guarded takes the work as a callable.
    connect(dictionaryEdit_, &TextArea::changed, this, [this] { Guarded(this, [this] { onDictionaryChanged(); }); });
    // Undoing can bring back a whole earlier text that belonged to another file; the path, format
    // and encoding shown must then go back with it.
    connect(dictionaryEdit_, &TextArea::wholeTextRestored, this,
            [this] { ShowFileOfRestoredText(FileKind::Dictionary); });
    layout->addWidget(dictionaryEdit_, 1);
    // Slot 0 is the dictionary's bar and slot 1 the source text's. The rules page has none, so
    // these slots are not tab numbers: tab 2 goes with slot 1.
    findBars_[0] = new FindBar(dictionaryEdit_, false, page);
    layout->addWidget(findBars_[0]);
    QStatusBar* status = NewStatusBar(page, dictionaryStatus_);
    status->setObjectName(QStringLiteral("dictionaryStatusBar"));
    // Added as a permanent widget, the button stays visible while a passing message from
    // ShowStatusNote covers the counts.
    status->addPermanentWidget(buildFormatButton(FileKind::Dictionary, status));
    layout->addWidget(status);
    return page;
}

QWidget* MainWindow::buildRulesPage() {
    QWidget* page = NewPage("rulesPage");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    rulesPath_ = new PathLabel(QStringLiteral("."), page);
    rulesPath_->setObjectName(QStringLiteral("rulesPathLabel"));
    layout->addWidget(rulesPath_);
    QToolBar* bar = NewToolBar(page);
    bar->setObjectName(QStringLiteral("rulesToolBar"));
    addButton(bar, Command::LoadRules, kPicLoad, "Загрузить правила", &MainWindow::onLoadRules);
    addButton(bar, Command::SaveRules, kPicSave, "Сохранить правила", &MainWindow::onSaveRules);
    // The rules page has no status line: the format stands at the tool bar's end.
    auto* stretch = new QWidget(bar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(stretch);
    // A widget of a tool bar shows and hides only through its action: the
    // button, shown while the page has a file, sits in a box of its own.
    auto* formatBox = new QWidget(bar);
    auto* formatLayout = new QHBoxLayout(formatBox);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    formatLayout->addWidget(buildFormatButton(FileKind::Rules, formatBox));
    bar->addWidget(formatBox);
    layout->addWidget(bar);

    splitter_ = new QSplitter(Qt::Vertical, page);
    splitter_->setObjectName(QStringLiteral("rulesSplitter"));
    splitter_->setHandleWidth(5);
    // Dragging the handle cannot fold either pane away; the options stop at their minimum height
    // of 20 pixels, set below.
    splitter_->setChildrenCollapsible(false);
    rulesGrid_ = new RulesGrid(splitter_);
    rulesGrid_->setObjectName(QStringLiteral("rulesGrid"));
    rulesGrid_->setFont(FixedFont());
    rulesGrid_->horizontalHeader()->setFont(FixedFont());
    rulesGrid_->setPalette(ApricotPalette());
    // The "*" on the page's tab follows every change of the rules.
    QAbstractItemModel* rules = rulesGrid_->model();
    // One user action may send several of these signals. That does no harm, since the mark is
    // worked out afresh from the table each time and the tab is touched only when its text
    // differs.
    const auto markRules = [this] { ShowEditMark(FileKind::Rules); };
    connect(rules, &QAbstractItemModel::dataChanged, this, markRules);
    connect(rules, &QAbstractItemModel::rowsInserted, this, markRules);
    connect(rules, &QAbstractItemModel::rowsRemoved, this, markRules);
    connect(rules, &QAbstractItemModel::modelReset, this, markRules);
    splitter_->addWidget(rulesGrid_);
    optionsScroll_ = new QScrollArea(splitter_);
    optionsScroll_->setObjectName(QStringLiteral("optionsScroll"));
    // The box arrives with its final size. As the area is not resizable, it keeps that size and
    // gets scroll bars when the pane is smaller, instead of being squeezed.
    optionsScroll_->setWidget(buildOptionsBox());
    optionsScroll_->setWidgetResizable(false);
    optionsScroll_->setMinimumHeight(20);
    // The options inside take the focus; the box itself is no Tab stop.
    optionsScroll_->setFocusPolicy(Qt::NoFocus);
    splitter_->addWidget(optionsScroll_);
    // When the window grows, the grid takes the added height and the options keep theirs.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // Starting proportions rather than fixed heights: the splitter scales the two numbers to the
    // height it really gets.
    splitter_->setSizes({300, 131});
    layout->addWidget(splitter_, 1);
    return page;
}

// The controls stand at fixed pixel positions without a layout, so nothing here adapts by itself:
// a longer label or another row needs new coordinates and a new size for the box.
QWidget* MainWindow::buildOptionsBox() {
    auto* box = new QWidget;
    box->setAutoFillBackground(false);
    auto* label = new QLabel(QString::fromUtf8(kMinLengthLabel), box);
    label->setObjectName(QStringLiteral("minWordLengthLabel"));
    label->move(8, 8);
    // Without a layout the label has to take the size of its text itself.
    label->adjustSize();
    minWordLengthEdit_ = new QLineEdit(box);
    minWordLengthEdit_->setObjectName(QStringLiteral("minWordLengthEdit"));
    minWordLengthEdit_->setGeometry(8, 24, 49, 21);
    minWordLengthEdit_->setPalette(ApricotPalette());
    minWordLengthSpin_ =
        new UpDown(minWordLengthEdit_, SearchOptions::kMinWordLengthLow, SearchOptions::kMinWordLengthHigh, box);
    minWordLengthSpin_->setObjectName(QStringLiteral("minWordLengthSpin"));
    // Starts exactly where the edit field ends, at 8 + 49 = 57, with the same top and height, so
    // that the two look like one control.
    minWordLengthSpin_->setGeometry(8 + 49, 24, 16, 21);
    const auto addBox = [box](const OptionBox& place) {
        auto* check = new QCheckBox(QString::fromUtf8(place.text), box);
        check->setObjectName(QString::fromLatin1(place.name));
        check->setGeometry(place.left, place.top, place.width, 17);
        return check;
    };
    // Created in this order, which is also the focus order.
    upperCaseBox_ = addBox(kUpperCaseBox);
    uniqueOnlyBox_ = addBox(kUniqueOnlyBox);
    lowerCaseBox_ = addBox(kLowerCaseBox);
    latinAlsoBox_ = addBox(kLatinAlsoBox);
    // Leaves 8 pixels beyond the widest and the lowest switch: 8 + 449 + 8 = 465 wide and 96 + 17
    // + 8 = 121 high. The scroll area goes by this size, so a switch placed outside it could not
    // be reached.
    box->resize(8 + 449 + 8, 96 + 17 + 8);
    return box;
}

QWidget* MainWindow::buildSearchPage() {
    QWidget* page = NewPage("searchPage");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    textPath_ = new PathLabel(QString::fromUtf8(kLoadTextFirst), page);
    textPath_->setObjectName(QStringLiteral("textPathLabel"));
    layout->addWidget(textPath_);
    QToolBar* bar = NewToolBar(page);
    bar->setObjectName(QStringLiteral("searchToolBar"));
    addButton(bar, Command::LoadText, kPicLoad, "Загрузить исходный текст", &MainWindow::onLoadText);
    addButton(bar, Command::SaveText, kPicSave, "Сохранить текст", &MainWindow::onSaveText);
    addSeparator(bar, 8);
    addButton(bar, Command::StartSearch, kPicStart, "Запустить поиск слов", &MainWindow::onStartSearch);
    addSeparator(bar, 8);
    addButton(bar, Command::AddToDictionary, kPicMerge, "Занести в словарь", &MainWindow::onAddToDictionary);
    addSeparator(bar, 20);
    addButton(bar, Command::Clear, kPicClear, "Фсе ф памойку!", &MainWindow::onClear);
    addLookAlikeButtons(bar);
    AddLatinLegend(bar);
    layout->addWidget(bar);
    resultsEdit_ = new TextArea(page);
    resultsEdit_->SetPreparesWorkingText(true);  // the search run's source
    resultsEdit_->setObjectName(QStringLiteral("resultsEdit"));
    resultsEdit_->SetLook(FixedFont(), WindowColour());
    connect(resultsEdit_, &TextArea::changed, this, [this] { Guarded(this, [this] { onResultsChanged(); }); });
    connect(resultsEdit_, &TextArea::wholeTextRestored, this, [this] { ShowFileOfRestoredText(FileKind::SourceText); });
    layout->addWidget(resultsEdit_, 1);
    findBars_[1] = new FindBar(resultsEdit_, true, page);
    layout->addWidget(findBars_[1]);
    QStatusBar* status = NewStatusBar(page, resultsStatus_);
    status->setObjectName(QStringLiteral("resultsStatusBar"));
    status->addPermanentWidget(buildFormatButton(FileKind::SourceText, status));
    addLookAlikeMarks(status);
    layout->addWidget(status);
    return page;
}

QToolButton* MainWindow::button(Command command) const { return buttons_[Index(command)]; }

// Builds the button that shows a file's format and whose menu reads the file again in another
// encoding. Button and menu are stored by FileKind so that SetOpenFile can keep both up to date.
QToolButton* MainWindow::buildFormatButton(FileKind file, QWidget* parent) {
    auto* button = WithWindowLook(new QToolButton(parent));
    button->setObjectName(QString::fromLatin1(kFormatButtonNames[Index(file)]));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setToolTip(QString::fromUtf8(kReopenTitle));
    // The window owns the menu, because QToolButton::setMenu does not take ownership.
    auto* menu = new QMenu(QString::fromUtf8(kReopenTitle), this);
    menu->setObjectName(QString::fromLatin1(kFormatButtonNames[Index(file)]) + QStringLiteral("Menu"));
    for (Encoding encoding : kAllEncodings) {
        // The copy in a std::string supplies the terminating zero that fromUtf8 needs here, and it
        // lives until the end of the statement.
        QAction* action = menu->addAction(QString::fromUtf8(std::string(EncodingName(encoding)).c_str()));
        action->setCheckable(true);
        // SetOpenFile compares this number with the encoding of the open file to decide which
        // entry gets the check mark.
        action->setData(static_cast<int>(encoding));
        connect(action, &QAction::triggered, this, [this, file, encoding] { onReopen(file, encoding); });
    }
    button->setMenu(menu);
    // Stays hidden until SetOpenFile is given a file.
    button->hide();
    formatButtons_[Index(file)] = button;
    reopenMenus_[Index(file)] = menu;
    return button;
}

QToolButton* MainWindow::formatButton(FileKind file) const { return formatButtons_[Index(file)]; }
QMenu* MainWindow::reopenMenu(FileKind file) const { return reopenMenus_[Index(file)]; }

// The counterpart of setSearchOptions: closing stores what this returns and the next start-up puts
// it back. An option added to one of the two must be added to the other, or its setting is lost
// between runs.
SearchOptions MainWindow::searchOptions() const {
    SearchOptions options;
    // The narrowing to 16 bits relies on the limits given to the up-down control in
    // buildOptionsBox.
    options.minWordLength = static_cast<std::int16_t>(minWordLengthSpin_->Position());
    options.upperCase = upperCaseBox_->isChecked();
    options.onlyNewWords = uniqueOnlyBox_->isChecked();
    options.lowerCase = lowerCaseBox_->isChecked();
    options.latinAlsoAllowed = latinAlsoBox_->isChecked();
    return options;
}

void MainWindow::setSearchOptions(const SearchOptions& options) {
    minWordLengthSpin_->SetPosition(options.minWordLength);
    upperCaseBox_->setChecked(options.upperCase);
    uniqueOnlyBox_->setChecked(options.onlyNewWords);
    lowerCaseBox_->setChecked(options.lowerCase);
    latinAlsoBox_->setChecked(options.latinAlsoAllowed);
}

// ---------------------------------------------------------------- bounds

WindowBounds MainWindow::outerBounds() const {
    // A minimised window gives its normal bounds on its frame; otherwise
    // what it shows (a maximised window its maximised bounds).
    const QRect outer = isMinimized() ? normalGeometry().marginsAdded(FrameMargins(*this)) : frameGeometry();
    // Both cases give outer sizes. normalGeometry() leaves the frame out, hence the added margins:
    // 500 pixels inside with borders of 4 on each side are reported as 508, as frameGeometry()
    // would report them.
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

namespace {

// Stored bounds may be anything (another monitor set-up, a hand-edited
// settings file): the window is kept whole on the screen its top-left corner
// is on, or on the primary screen when that corner is on none.
WindowBounds VisibleBounds(WindowBounds b) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(b.left, b.top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all there is nothing to fit into, and the bounds pass unchanged.
    if (!screen) return b;
    const QRect area = screen->availableGeometry();
    // The size is limited before the position, because the furthest allowed left and top depend on
    // it. On an area from 0 to 1920, a window stored at left 1800 with width 500 moves to 1920 -
    // 500 = 1420. The sum left() + width() is used since QRect::right() is one less.
    b.width = std::clamp(b.width, 1, std::max(1, area.width()));
    b.height = std::clamp(b.height, 1, std::max(1, area.height()));
    b.left = std::clamp(b.left, area.left(), area.left() + area.width() - b.width);
    b.top = std::clamp(b.top, area.top(), area.top() + area.height() - b.height);
    return b;
}

}  // namespace

// Takes outer bounds, frame included. While the window is hidden its frame is unknown, so the
// bounds are also kept in pendingBounds_ and showEvent applies them a second time.
void MainWindow::setOuterBounds(const WindowBounds& stored) {
    const WindowBounds bounds = VisibleBounds(stored);
    // Heights and widths are outer sizes: take off the frame when it is known.
    if (!isVisible()) pendingBounds_ = bounds;
    move(bounds.left, bounds.top);
    const QSize outer(bounds.width, bounds.height);
    // For a hidden window the outer size serves as a provisional inner size. Stored as 508 wide,
    // it opens with 508 inside and shrinks to 500 once borders of 4 and 4 are known.
    resize(isVisible() ? ClientSizeFor(*this, outer) : outer.expandedTo(QSize(1, 1)));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing is pending on a later show, so a window the user has moved or resized keeps its
    // place.
    if (!pendingBounds_) return;
    // A window manager tells the frame only some time after the window is
    // mapped; until then the outer size cannot be set. Without a frame (no
    // window manager) outer and inner size are the same and nothing changes.
    auto* timer = new QTimer(this);
    // Shared, because the lambda outlives this call and has to go on counting from one tick to the
    // next.
    auto tries = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, tries] {
        const bool frameKnown = !FrameMargins(*this).isNull();
        // Ticks are counted only while no frame is known. The 41st, after about a second at 25 ms
        // each, gives up waiting and applies the bounds without a frame.
        if (pendingBounds_ && (frameKnown || ++*tries > 40)) {
            // The exchange empties pendingBounds_ before the call, so the bounds are applied once;
            // for a visible window setOuterBounds does not store them again.
            setOuterBounds(*std::exchange(pendingBounds_, std::nullopt));
        }
        // Looks at the state rather than at what this tick did, so the timer also ends when the
        // bounds were applied elsewhere, for example by the last line of showEvent.
        if (!pendingBounds_) timer->deleteLater();
    });
    timer->start(25);
    // The frame may be known already; the bounds are then set at once, without waiting for the
    // first tick.
    if (!FrameMargins(*this).isNull()) setOuterBounds(*std::exchange(pendingBounds_, std::nullopt));
}

void MainWindow::showDictionaryPage() { pages_->setCurrentIndex(0); }

// Null on the rules page, which has a grid and no text area; callers have to check.
TextArea* MainWindow::CurrentTextArea() const {
    switch (pages_->currentIndex()) {
        case 0:
            return dictionaryEdit_;
        case 2:
            return resultsEdit_;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------- the values the application layer sees

std::string MainWindow::DictionaryText() const { return dictionaryEdit_->Text(); }
void MainWindow::SetDictionaryText(std::string text) { dictionaryEdit_->SetText(text); }
std::string MainWindow::SearchText() const { return resultsEdit_->Text(); }
void MainWindow::SetSearchText(std::string text) { resultsEdit_->SetText(text); }
RulesTable& MainWindow::Rules() { return rulesGrid_->Table(); }
// Rules() hands out the grid's own table by reference. Whoever replaces its content that way calls
// this afterwards to have the grid refreshed.
void MainWindow::RulesReplaced() { rulesGrid_->Refresh(); }

PathLabel* MainWindow::PathLabelOf(FileKind file) const {
    return file == FileKind::Dictionary ? dictionaryPath_ : file == FileKind::Rules ? rulesPath_ : textPath_;
}

void MainWindow::ShowFileName(FileKind file, const std::string& text, app::PathForm form) {
    PathLabel* label = PathLabelOf(file);
    if (form == app::PathForm::Shortened)
        label->showShortened(text);
    else
        label->showText(text);
    // Comes after the label is set, because the record is made from the text the label shows.
    RecordShownFile(file);
}

// Notes which file and caption belong to the whole text now in the area, under that text's id.
// ShowFileName and SetOpenFile both call it and the later call overwrites the entry, so the record
// is complete whichever of them runs first.
void MainWindow::RecordShownFile(FileKind file) {
    // The rules live in a grid without whole-text ids, and shownFiles_ has slots for the two text
    // areas only.
    if (file == FileKind::Rules) return;
    const int area = file == FileKind::Dictionary ? 0 : 1;
    shownFiles_[area][TextAreaOf(file).WholeTextId()] = {openFiles_[Index(file)], PathLabelOf(file)->text()};
}

void MainWindow::ShowFileOfRestoredText(FileKind file) {
    const int area = file == FileKind::Dictionary ? 0 : 1;
    const auto shown = shownFiles_[area].find(TextAreaOf(file).WholeTextId());
    // A text without a record leaves the caption and the open file as they are.
    if (shown == shownFiles_[area].end()) return;
    // Copied, because SetOpenFile writes to the same map through RecordShownFile.
    const ShownFile restored = shown->second;
    // The caption must be set before SetOpenFile, which records the label's text again for this
    // id; in the other order the caption of the text just left would be stored.
    PathLabelOf(file)->setText(restored.caption);
    SetOpenFile(file, restored.open);
}

std::string MainWindow::SearchTextUnicode() const { return resultsEdit_->Utf8Text(); }
void MainWindow::SetSearchTextUnicode(std::string utf8) { resultsEdit_->SetUtf8Text(utf8); }
bool MainWindow::DictionaryHoldsForeignCharacters() const { return dictionaryEdit_->HoldsForeignCharacters(); }

std::optional<app::OpenFile> MainWindow::OpenFileOf(FileKind file) const { return openFiles_[Index(file)]; }

bool MainWindow::IsEdited(FileKind file) const {
    // Compares contents, so a rule changed and then typed back counts as unedited. An empty
    // savedRules_ equals no string and therefore means edited, whatever the table holds.
    if (file == FileKind::Rules) return savedRules_ != rulesGrid_->Table().Strings().Text();
    return !TextAreaOf(file).IsAtSavedText();
}

void MainWindow::SetEdited(FileKind file, bool edited) {
    if (file == FileKind::Rules)
        savedRules_ = edited ? std::nullopt : std::optional(rulesGrid_->Table().Strings().Text());
    else if (edited)
        TextAreaOf(file).ForgetSavedText();
    else
        TextAreaOf(file).MarkTextSaved();
    // Marking the rules as saved changes no cell, so no signal of the model would refresh the tab.
    ShowEditMark(file);
}

// Anything but the dictionary gives the source text area, the rules too, so callers must deal with
// FileKind::Rules beforehand, as IsEdited and SetEdited do.
TextArea& MainWindow::TextAreaOf(FileKind file) const {
    return file == FileKind::Dictionary ? *dictionaryEdit_ : *resultsEdit_;
}

void MainWindow::ShowEditMark(FileKind file) {
    static const char* const kNames[] = {kDictTab, kRulesTab, kSearchTab};
    QString name = QString::fromUtf8(kNames[Index(file)]);
    if (IsEdited(file)) name += QLatin1Char('*');
    if (pages_->tabText(Index(file)) != name) pages_->setTabText(Index(file), name);
}

// The labels are built in step with the answers, since the dialog returns just a position. A new
// Answer value needs its own case here: without a label, the positions after it would shift.
app::Answer MainWindow::Ask(const std::string& question, const std::vector<app::Answer>& answers) {
    QStringList labels;
    for (const app::Answer answer : answers) {
        switch (answer) {
            case app::Answer::Save:
                labels << QString::fromUtf8("Сохранить");
                break;
            case app::Answer::Discard:
                labels << QString::fromUtf8("Не сохранять");
                break;
            case app::Answer::Merge:
                labels << QString::fromUtf8("Добавить и сохранить");
                break;
            case app::Answer::Overwrite:
                labels << QString::fromUtf8("Сохранить поверх");
                break;
            case app::Answer::Cancel:
                labels << QString::fromUtf8("Отмена");
                break;
        }
    }
    const int chosen =
        Questions::Ask(this, QString::fromUtf8(question.c_str()), QString::fromLatin1(kAppTitle), labels);
    // With Save, Discard and Cancel offered, 1 gives Discard. A position outside the list, such as
    // -1, counts as Cancel, so nothing is saved or dropped without a choice.
    return chosen >= 0 && chosen < static_cast<int>(answers.size()) ? answers[static_cast<std::size_t>(chosen)]
                                                                    : app::Answer::Cancel;
}

void MainWindow::Tell(const std::string& note) {
    MessageBoxes::Show(this, QString::fromUtf8(note.c_str()), QString::fromLatin1(kAppTitle), QMessageBox::Warning);
}

void MainWindow::ShowStatusNote(const std::string& note) {
    // On the status line the user sees: the current page's, else both (the
    // rules page has none).
    constexpr int kNoteShownMs = 15000;
    const QString text = QString::fromUtf8(note.c_str());
    QStatusBar* const bars[] = {qobject_cast<QStatusBar*>(dictionaryStatus_->parentWidget()),
                                qobject_cast<QStatusBar*>(resultsStatus_->parentWidget())};
    const int page = pages_->currentIndex();
    // i * 2 turns the slot into its tab number, 0 or 2. On the rules page, tab 1, both bars get
    // the note, and the user finds it on either page if he turns there within the 15 seconds.
    for (int i = 0; i < 2; ++i)
        if (bars[i] && (page == 1 || page == i * 2)) bars[i]->showMessage(text, kNoteShownMs);
}

void MainWindow::SetOpenFile(FileKind file, std::optional<app::OpenFile> open) {
    openFiles_[Index(file)] = open;
    QToolButton* button = formatButtons_[Index(file)];
    button->setVisible(open.has_value());
    if (open) button->setText(QString::fromUtf8(FormatName(open->format).c_str()));
    // Reading again needs a file to read.
    button->setEnabled(open && !open->path.empty());
    ShowReopenState(file);
    // Without an open file this clears all check marks.
    for (QAction* action : reopenMenus_[Index(file)]->actions())
        action->setChecked(open && action->data().toInt() == static_cast<int>(open->format.encoding));
    RecordShownFile(file);
}

// ---------------------------------------------------------------- handlers

void MainWindow::startUp() {
    Guarded(this, [this] {
        // A directory given to the constructor takes precedence over the one AppDir() finds.
        if (appDir_.empty()) appDir_ = AppDir();
        userDir_ = UserFilesDir(appDir_);
        const app::StartUp startUp = app::RunStartUp(*this, userDir_);
        setSearchOptions(startUp.settings.options);
        lexiconAction_->setChecked(startUp.settings.lexicon);
        setOuterBounds(startUp.settings.bounds);
        showDictionaryPage();
        refreshRecentMenus();
        // What start-up shows is where undoing ends.
        dictionaryEdit_->ForgetUndoHistory();
        resultsEdit_->ForgetUndoHistory();
        // Gives the start-up texts their own records, so that undoing a later load back to them
        // also brings back their caption and file.
        RecordShownFile(FileKind::Dictionary);
        RecordShownFile(FileKind::SourceText);
        // Thrown last on purpose: a file that could not be read is still reported, but the
        // options, bounds and menus from the settings are in place by then.
        if (startUp.fileError) std::rethrow_exception(startUp.fileError);
    });
}

// Goes through closeEvent, so the exit button asks about unsaved edits just as the window frame
// does.
void MainWindow::onExit() { close(); }

void MainWindow::onLoadDictionary() {
    Guarded(this, [this] {
        // On false the user stays on the page he was on, and the list of recent files does not
        // change.
        if (!app::LoadDictionaryCommand(*this, *dialogs_, userDir_)) return;
        // Loaded from the menu on another page: the user sees what was loaded.
        showDictionaryPage();
        dictionaryEdit_->setFocus();
        rememberRecentFile(FileKind::Dictionary);
    });
}

void MainWindow::onSaveDictionary() {
    Guarded(this, [this] {
        if (app::SaveDictionaryCommand(*this, *dialogs_, userDir_)) rememberRecentFile(FileKind::Dictionary);
    });
}

void MainWindow::onLoadRules() {
    Guarded(this, [this] {
        if (app::LoadRulesCommand(*this, *dialogs_, userDir_)) rememberRecentFile(FileKind::Rules);
    });
}

void MainWindow::onSaveRules() {
    Guarded(this, [this] {
        if (app::SaveRulesCommand(*this, *dialogs_, userDir_)) rememberRecentFile(FileKind::Rules);
    });
}

void MainWindow::onLoadText() {
    Guarded(this, [this] {
        if (!app::LoadSourceTextCommand(*this, *dialogs_)) return;
        // Loaded from the menu (Ctrl+O) on another page: the user sees the text.
        pages_->setCurrentIndex(2);
        resultsEdit_->setFocus();
        rememberRecentFile(FileKind::SourceText);
    });
}

void MainWindow::onAbout() {
    Guarded(this, [this] { ShowAboutWindow(this, appDir_, PictureIcon(kPicStart)); });
}

void MainWindow::onStartSearch() {
    Guarded(this, [this] {
        // Refused, the progress window does not open at all.
        if (const auto problem = app::SearchStartRefusal(PageSearchSources(*this))) {
            MessageBoxes::Show(this, ToQString(StartRefusalText(*problem)), ToQString(StartRefusalCaption()),
                               QMessageBox::Information);
            // Returns before SearchTextReplaced, so after a refusal the page still counts as
            // showing its file.
            return;
        }
        {
            // The inner block destroys the progress window before the text loses its file and the
            // focus returns to the text area.
            ProgressDialog progress(this);
            progress.exec();
        }
        // The page now holds the run's words, no longer its file's text.
        app::SearchTextReplaced(*this);
        resultsEdit_->setFocus();
    });
}

void MainWindow::onSaveText() {
    Guarded(this, [this] {
        if (app::SaveSourceTextCommand(*this, *dialogs_, false)) rememberRecentFile(FileKind::SourceText);
    });
}

void MainWindow::onSaveTextAs() {
    Guarded(this, [this] {
        if (app::SaveSourceTextCommand(*this, *dialogs_, true)) rememberRecentFile(FileKind::SourceText);
    });
}

// A click on a checkable action has already flipped its check mark when triggered arrives. Setting
// the unchanged file again puts the marks right, which matters when the read is cancelled or
// fails.
void MainWindow::onReopen(FileKind file, Encoding encoding) {
    Guarded(this, [this, file, encoding] {
        // The menu shows the present encoding checked until a read succeeds.
        SetOpenFile(file, OpenFileOf(file));
        app::ReopenInEncodingCommand(*this, *dialogs_, userDir_, file, encoding);
    });
}

void MainWindow::onAddToDictionary() {
    Guarded(this, [this] {
        app::AddToDictionaryCommand(*this);
        // Stays off until the source text changes again, so a second click cannot merge the same
        // words. If the command throws, this line is skipped and the user can try again.
        button(Command::AddToDictionary)->setEnabled(false);
        showDictionaryPage();
    });
}

void MainWindow::onClear() {
    Guarded(this, [this] {
        app::ClearSearchTextCommand(*this);
        resultsEdit_->setFocus();
    });
}

FindBar* MainWindow::CurrentFindBar() const {
    switch (pages_->currentIndex()) {
        case 0:
            return findBars_[0];
        case 2:
            return findBars_[1];
        default:
            return nullptr;
    }
}

void MainWindow::onFind() {
    if (FindBar* bar = CurrentFindBar()) bar->Open(false);
}

// Unlike onFind, which does nothing on the rules page, this works from any page, as it turns to
// the source text first.
void MainWindow::onReplace() {
    // Replacing is for the source text, to fix a word before merging it.
    pages_->setCurrentIndex(2);
    findBars_[1]->Open(true);
}

void MainWindow::onFindNext() {
    if (FindBar* bar = CurrentFindBar()) bar->FindNext();
}

void MainWindow::onFindPrevious() {
    if (FindBar* bar = CurrentFindBar()) bar->FindPrevious();
}

// Gives both find actions their keys anew, as setShortcuts replaces the whole list. While
// look-alikes are listed, F3 and Shift+F3 are left free and Ctrl+G and Ctrl+Shift+G remain; a key
// shared by two active actions would be ambiguous to Qt and trigger neither.
void MainWindow::AssignFindKeys(bool lookAlikesListed) {
    if (!findNextAction_) return;
    QList<QKeySequence> next{QKeySequence(QStringLiteral("Ctrl+G"))};
    QList<QKeySequence> previous{QKeySequence(QStringLiteral("Ctrl+Shift+G"))};
    if (!lookAlikesListed) {
        // Put in front because a menu shows the first key of the list.
        next.prepend(QKeySequence(Qt::Key_F3));
        previous.prepend(QKeySequence(QStringLiteral("Shift+F3")));
    }
    findNextAction_->setShortcuts(next);
    findPreviousAction_->setShortcuts(previous);
}

void MainWindow::onDictionaryChanged() {
    ShowEditMark(FileKind::Dictionary);
    dictionaryStatus_->setText(
        ToQString(CountsText(TextCounts{dictionaryEdit_->LineCount(), dictionaryEdit_->CharCount()})));
}

void MainWindow::onResultsChanged() {
    ShowEditMark(FileKind::SourceText);
    resultsStatus_->setText(ToQString(CountsText(TextCounts{resultsEdit_->LineCount(), resultsEdit_->CharCount()})));
    // Follows the text itself, so the button comes on after a load, a search or typing, and goes
    // off when the area is emptied.
    button(Command::AddToDictionary)->setEnabled(!resultsEdit_->IsEmpty());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Unsaved edits are saved or discarded as the user answers; a cancel (or
    // a failed save) keeps the window open.
    bool confirmed = false;
    // If the question or a save throws, confirmed keeps its initial false and the window stays
    // open with the edits intact.
    Guarded(this, [this, &confirmed] { confirmed = app::ConfirmClose(*this, *dialogs_, userDir_); });
    if (!confirmed) {
        event->ignore();
        return;
    }
    // The window's settings to the settings file; the window closes even
    // when that write fails (the error has been shown).
    Guarded(this, [this] { app::RunClose(userDir_, {searchOptions(), outerBounds(), lexiconAction_->isChecked()}); });
    event->accept();
}

}  // namespace zerkalon::ui
