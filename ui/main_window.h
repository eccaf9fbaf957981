// MainWindow: the main window of Zerkalon. Three pages ("Словарь" with the
// dictionary text, "Правила" with the rules grid and the search options,
// "Поиск" with the source text that becomes the found words), a tool bar per
// page, and the window's commands. A thin adapter: the commands and the
// start-up and close sequences are the application layer's (app/), which
// sees this window as an app::WindowPort of values; the search run is the
// engine's. The window supplies the values, applies the results and shows
// whatever error escapes a command.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QLabel>
#include <QWidget>

#include "app/lexicons.h"
#include "app/look_alike_commands.h"
#include "app/window_port.h"
#include "app/window_settings.h"
#include "engine/search_options.h"
#include "ui/look.h"
#include "ui/rules_grid.h"
#include "ui/text_area.h"

class QCheckBox;
class QAction;
class QMenu;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace zerkalon::ui {

class UpDown;
class FindBar;
class QtFileDialogs;
class LookAlikeMarks;

// The labels above the pages that name the dictionary, rules and text files.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    PathLabel(const QString& caption, QWidget* parent);
    // Shows `text` (file-system bytes) as given.
    void showText(const std::string& text);
    // Shows the path shortened (leading folders replaced by "...") until it
    // fits the label's width, and again whenever that width changes (a label
    // filled while its page was hidden has no real width yet).
    void showShortened(const std::string& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::optional<std::string> shortenedPath_;
};

// What a file named on the command line or dropped on the window is, by its
// extension: ".zkw" a dictionary, ".zkp" rules, anything else a text.
FileKind KindOfFile(const QString& path);

// The window's commands, one tool button each.
enum class Command {
    Exit,
    About,
    LoadDictionary,
    SaveDictionary,
    LoadRules,
    SaveRules,
    LoadText,
    StartSearch,
    AddToDictionary,
    Clear,
    SaveText,
    // The look-alike commands on the search page's text.
    Mirror,
    MirrorKnown,
    Restore,
    DetectLookAlikes,
    NextLookAlike,
    PreviousLookAlike,
};
inline constexpr int kCommandCount = static_cast<int>(Command::PreviousLookAlike) + 1;

class MainWindow : public QWidget, private app::WindowPort {
    Q_OBJECT
public:
    // `appDir` stands in for the running program's folder (tests); empty
    // means the folder of the running executable. The start-up runs here.
    explicit MainWindow(std::string appDir = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    const std::string& appDir() const { return appDir_; }
    // Where the settings file and the user's rules and dictionary live: the
    // program folder, or the user's config folder when that is not writable.
    const std::string& userDir() const { return userDir_; }

    // The search options as the controls hold them, and setting them all.
    SearchOptions searchOptions() const;
    void setSearchOptions(const SearchOptions& options);
    // Outer bounds; a minimised window gives its restored bounds, a
    // maximised one what it shows.
    WindowBounds outerBounds() const;
    // Applied as given, with no check against the screen; before the window
    // is framed, applied again once its frame is known.
    void setOuterBounds(const WindowBounds& bounds);

    // The widgets, for the processing window and tests.
    QToolButton* button(Command command) const;
    QTabWidget* pages() const { return pages_; }
    TextArea* dictionaryEdit() const { return dictionaryEdit_; }
    TextArea* resultsEdit() const { return resultsEdit_; }
    RulesGrid* rulesGrid() const { return rulesGrid_; }
    PathLabel* dictionaryPathLabel() const { return dictionaryPath_; }
    PathLabel* rulesPathLabel() const { return rulesPath_; }
    PathLabel* textPathLabel() const { return textPath_; }
    QLabel* dictionaryStatus() const { return dictionaryStatus_; }
    QLabel* resultsStatus() const { return resultsStatus_; }
    // The look-alike words detected in the search page's text.
    LookAlikeMarks* lookAlikeMarks() const { return lookAlikeMarks_; }
    QAction* lexiconAction() const { return lexiconAction_; }
    // The format of a page's file (its encoding, and a text's line ends when
    // not CR LF), shown in the page's status line or, for the rules, on their
    // tool bar; hidden while the page shows no file. Pressed, it offers the
    // file's reopening in another encoding (reopenMenu).
    QToolButton* formatButton(FileKind file) const;
    // "Открыть в кодировке": one entry per encoding, the present one checked;
    // for a menu bar to take too.
    QMenu* reopenMenu(FileKind file) const;
    // The same entries under "Файл" ("Открыть текст в кодировке", "…
    // словарь …", "… правила …"), after EncodingSection().
    QMenu* fileReopenMenu(FileKind file) const { return fileReopenMenus_[static_cast<int>(file)]; }
    QLineEdit* minWordLengthEdit() const { return minWordLengthEdit_; }
    UpDown* minWordLengthSpin() const { return minWordLengthSpin_; }
    QCheckBox* upperCaseBox() const { return upperCaseBox_; }
    QCheckBox* uniqueOnlyBox() const { return uniqueOnlyBox_; }
    QCheckBox* lowerCaseBox() const { return lowerCaseBox_; }
    QCheckBox* latinAlsoBox() const { return latinAlsoBox_; }

    // Shows the first page, "Словарь".
    void showDictionaryPage();
    // The current page's text area (none on the rules page): Undo and Redo
    // act on it wherever the focus is.
    TextArea* CurrentTextArea() const;

    // ---- Handlers, one per command (see docs/architecture.md).
    void onExit();
    void onAbout();
    void onLoadDictionary();
    void onSaveDictionary();
    void onLoadRules();
    void onSaveRules();
    void onLoadText();
    void onSaveText();
    void onSaveTextAs();
    void onReopen(FileKind file, Encoding encoding);
    void onStartSearch();
    void onAddToDictionary();
    void onClear();
    void onDictionaryChanged();
    void onResultsChanged();
    // Find (Ctrl+F) in the current page's text area, find next (F3 while no
    // look-alike words are listed, and Ctrl+G) and previous (Shift+F3,
    // Ctrl+Shift+G); replace (Ctrl+H) on the search page.
    void onFind();
    void onFindNext();
    void onFindPrevious();
    void onReplace();
    // The find bars of the dictionary and the search page.
    FindBar* dictionaryFindBar() const { return findBars_[0]; }
    FindBar* searchFindBar() const { return findBars_[1]; }
    // The look-alike commands (main_window_look_alikes.cpp).
    void onMirror();
    void onMirrorKnown();
    void onRestore();
    void onDetectLookAlikes();
    void onNextLookAlike();
    void onPreviousLookAlike();

    // Loads each file by its kind, as its load command would after choosing
    // it in the dialog (command line, drops).
    void OpenFiles(const QStringList& paths);
    // The menu bar's places for further entries: Файл (after the
    // encodingSection() separator) and Поиск.
    QMenu* FileMenu() const { return fileMenu_; }
    QAction* EncodingSection() const { return encodingSection_; }
    QMenu* SearchMenu() const { return searchMenu_; }

    // The "Файл" menu's recent files of a kind ("Недавние словари", "…
    // правила", "… тексты"; recent_menus.cpp), most recent first, read from
    // the settings file each time the "Файл" menu opens. Choosing an entry
    // loads the file as its load command would.
    QMenu* recentMenu(FileKind file) const { return recentMenus_[static_cast<int>(file)]; }
    void refreshRecentMenus();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startUp();
    void buildWindow();
    QWidget* buildDictionaryPage();
    QWidget* buildRulesPage();
    QWidget* buildSearchPage();
    QWidget* buildOptionsBox();
    QToolButton* addButton(QToolBar* bar, Command command, int picture, const char* hint,
                           void (MainWindow::*handler)());
    static void addSeparator(QToolBar* bar, int width);
    // Файл, Правка, Поиск, Справка (main_menu.cpp).
    QMenuBar* BuildMenuBar();
    // "Сохранить" (in place once the page has a file) and "Сохранить как…".
    void SaveCurrentPage(bool askForName);
    // The look-alike commands' tool buttons on the search page, the marks of
    // the detected words (reported in the page's status bar), and the menu
    // entries (main_window_look_alikes.cpp), built in this order.
    void addLookAlikeButtons(QToolBar* bar);
    void addLookAlikeMarks(QStatusBar* status);
    void addLookAlikeEntries(QMenu* menu);
    // What restore and detect consult: the hunspell lexicons while the
    // menu's check is on, loaded on first use.
    RestoreOptions restoreOptions();
    // Runs a rewrite of the search page's text and reports it.
    void rewriteSearchText(const std::function<app::RewriteOutcome()>& rewrite, const char* countCaption);
    // The search page shown; true when the rules and the text allow a
    // look-alike command (else the search start's refusal is shown).
    bool readyForLookAlikes();
    // The "Файл" menu's reopen entry of a file enabled as its format button.
    void ShowReopenState(FileKind file);
    // Loads `path` as the load command of `kind` would after its dialog.
    void OpenFileAs(FileKind kind, const QString& path);
    // recent_menus.cpp: the menus, and the page's file recorded after a
    // successful load or save.
    void buildRecentMenus(QMenu* fileMenu);
    void rememberRecentFile(FileKind file);
    void onOpenRecent(FileKind file, const std::string& path);

    // ---- app::WindowPort
    std::string DictionaryText() const override;
    void SetDictionaryText(std::string text) override;
    std::string SearchText() const override;
    void SetSearchText(std::string text) override;
    RulesTable& Rules() override;
    void RulesReplaced() override;
    void ShowFileName(FileKind file, const std::string& text, app::PathForm form) override;
    std::string SearchTextUnicode() const override;
    void SetSearchTextUnicode(std::string utf8) override;
    bool DictionaryHoldsForeignCharacters() const override;
    std::optional<app::OpenFile> OpenFileOf(FileKind file) const override;
    void SetOpenFile(FileKind file, std::optional<app::OpenFile> open) override;
    bool IsEdited(FileKind file) const override;
    void SetEdited(FileKind file, bool edited) override;
    app::Answer Ask(const std::string& question, const std::vector<app::Answer>& answers) override;
    void Tell(const std::string& note) override;
    void ShowStatusNote(const std::string& note) override;
    // The page tabs show a "*" after the name of a page with unsaved edits.
    void ShowEditMark(FileKind file);
    // The text area of the dictionary or the search page.
    TextArea& TextAreaOf(FileKind file) const;

    QToolButton* buildFormatButton(FileKind file, QWidget* parent);
    PathLabel* PathLabelOf(FileKind file) const;
    // Each whole text a text area has shown, with the file it was and the
    // label above it then: undoing a load or a run shows that file again.
    struct ShownFile {
        std::optional<app::OpenFile> open;
        QString caption;
    };
    std::map<std::uint64_t, ShownFile> shownFiles_[2];
    void RecordShownFile(FileKind file);
    void ShowFileOfRestoredText(FileKind file);

    // Bounds set before the window was shown: applied again once its frame
    // is known, since the stored sizes are outer sizes.
    std::optional<WindowBounds> pendingBounds_;
    std::string appDir_;
    std::string userDir_;
    std::unique_ptr<QtFileDialogs> dialogs_;

    QTabWidget* pages_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* searchMenu_ = nullptr;
    QAction* encodingSection_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* addToDictionaryAction_ = nullptr;
    QToolButton* buttons_[kCommandCount] = {};
    // Per file kind (dictionary, rules, source text): the file shown, its
    // format button and reopen menu.
    std::optional<app::OpenFile> openFiles_[3];
    // Unsaved edits of the two text areas; the rules are edited when their
    // text differs from the one last loaded or saved (none: edited).
    std::optional<std::string> savedRules_;
    QToolButton* formatButtons_[3] = {};
    QMenu* reopenMenus_[3] = {};
    QMenu* recentMenus_[3] = {};
    FindBar* findBars_[2] = {};
    QAction* findNextAction_ = nullptr;
    QAction* findPreviousAction_ = nullptr;
    // F3 and Shift+F3 belong to the look-alike words while some are listed.
    void AssignFindKeys(bool lookAlikesListed);
    FindBar* CurrentFindBar() const;
    QMenu* fileReopenMenus_[3] = {};
    TextArea* dictionaryEdit_ = nullptr;
    TextArea* resultsEdit_ = nullptr;
    RulesGrid* rulesGrid_ = nullptr;
    PathLabel* dictionaryPath_ = nullptr;
    PathLabel* rulesPath_ = nullptr;
    PathLabel* textPath_ = nullptr;
    QLabel* dictionaryStatus_ = nullptr;
    QLabel* resultsStatus_ = nullptr;
    LookAlikeMarks* lookAlikeMarks_ = nullptr;
    QAction* lexiconAction_ = nullptr;
    std::optional<app::Lexicons> lexicons_;
    QSplitter* splitter_ = nullptr;
    QScrollArea* optionsScroll_ = nullptr;
    QLineEdit* minWordLengthEdit_ = nullptr;
    UpDown* minWordLengthSpin_ = nullptr;
    QCheckBox* upperCaseBox_ = nullptr;
    QCheckBox* uniqueOnlyBox_ = nullptr;
    QCheckBox* lowerCaseBox_ = nullptr;
    QCheckBox* latinAlsoBox_ = nullptr;
};

}  // namespace zerkalon::ui
