// MainWindow: the main window of Zerkalon. Three pages ("Словарь" with the
// dictionary Memo1, "Правила" with the rules grid and the search options,
// "Поиск" with the source text / results Memo2), a tool bar per page, and the
// commands ToolButton1-ToolButton14. A thin layer: the data-file and settings
// work is storage's, the search run the engine's; this class supplies the
// widgets they act on and shows whatever error escapes a command.
#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controls.h"
#include "look.h"
#include "memo.h"
#include "rules_grid.h"
#include "search_options.h"

class QCheckBox;
class QAction;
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
class QtFileDialogs;

// DictPath, RulPath, TextPath: one-line labels that fit paths to their width.
class PathLabelWidget : public QLabel, public zerkalon::PathLabel {
    Q_OBJECT
public:
    PathLabelWidget(const QString& caption, QWidget* parent);
    void SetCaption(const std::string& text) override;
    int Width() const override;
    int TextWidth(std::string_view text) const override;
};

// What a file named on the command line or dropped on the window is, by its
// extension: ".zkw" a dictionary, ".zkp" rules, anything else a text.
enum class FileKind { Dictionary, Rules, Text };
FileKind KindOfFile(const QString& path);

class MainWindow : public QWidget, public MainFormControls {
    Q_OBJECT
public:
    // `appDir` stands in for the running program's folder (tests); empty
    // means the folder of the running executable. FormCreate runs here.
    explicit MainWindow(std::string appDir = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Fields of the window.
    std::string AppDir;
    // Where the settings file and the user's rules and dictionary live:
    // AppDir, or the user's config folder when AppDir is not writable.
    std::string UserDir;
    std::int32_t Proceed = 0;

    // The options as the controls hold them.
    SearchOptions Options() const;

    // ---- MainFormControls
    int SpinnerPosition() const override;
    void SetSpinnerPosition(int position) override;
    bool CheckBoxChecked(int number) const override;
    void SetCheckBoxChecked(int number, bool checked) override;
    WindowBounds Bounds() const override;
    void SetBounds(const WindowBounds& bounds) override;
    TextArea& Memo1() override { return *memo1_; }
    PathLabel& DictPath() override { return *dictPath_; }
    RulesGrid& Rules() override { return *grid_; }
    PathLabel& RulPath() override { return *rulPath_; }
    void ShowDictionaryPage() override;

    // Controls by their designer names, for the processing window and tests.
    Memo* Memo1Widget() const { return memo1_; }
    Memo* Memo2Widget() const { return memo2_; }
    ValueListEditor* ValueListEditor1() const { return grid_; }
    PathLabelWidget* DictPathLabel() const { return dictPath_; }
    PathLabelWidget* RulPathLabel() const { return rulPath_; }
    PathLabelWidget* TextPathLabel() const { return textPath_; }
    QLabel* StatusBar1Text() const { return status1_; }
    QLabel* StatusBar2Text() const { return status2_; }
    QToolButton* ToolButton(int number) const;
    QTabWidget* PageControl1() const { return pages_; }
    QLineEdit* Edit1() const { return edit1_; }
    UpDown* UpDown1() const { return upDown1_; }
    QCheckBox* CheckBox(int number) const;

    // ---- Handlers
    void FormCreate();
    void ToolButton1Click();
    void ToolButton10Click();
    void ToolButton14Click();
    void ToolButton5Click();
    void ToolButton2Click();
    void ToolButton6Click();
    void ToolButton9Click();
    void ToolButton3Click();
    void ToolButton11Click();
    void ToolButton12Click();
    void Memo1Change();
    void Memo2Change();

    // Loads each file by its kind, as its load command would after choosing
    // it in the dialog (command line, drops).
    void OpenFiles(const QStringList& paths);
    // The menu bar's places for further entries: Файл (after the
    // encodingSection() separator) and Поиск.
    QMenu* FileMenu() const { return fileMenu_; }
    QAction* EncodingSection() const { return encodingSection_; }
    QMenu* SearchMenu() const { return searchMenu_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    // Файл, Правка, Поиск, Справка (main_menu.cpp).
    QMenuBar* BuildMenuBar();
    void SaveCurrentPage();
    QWidget* BuildDictionaryPage();
    QWidget* BuildRulesPage();
    QWidget* BuildSearchPage();
    QWidget* BuildOptionsBox();
    QToolButton* AddButton(QToolBar* bar, int number, int picture, const char* hint, void (MainWindow::*handler)());
    static void AddSeparator(QToolBar* bar, int width);
    static QToolBar* NewToolBar(QWidget* parent);

    // Bounds set before the window was shown: applied again once its frame
    // is known, since the stored sizes are outer sizes.
    std::optional<WindowBounds> pendingBounds_;
    std::string appDirOverride_;
    std::unique_ptr<QtFileDialogs> dialogs_;

    QTabWidget* pages_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* searchMenu_ = nullptr;
    QAction* encodingSection_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* addToDictionaryAction_ = nullptr;
    QToolButton* buttons_[15] = {};
    Memo* memo1_ = nullptr;
    Memo* memo2_ = nullptr;
    ValueListEditor* grid_ = nullptr;
    PathLabelWidget* dictPath_ = nullptr;
    PathLabelWidget* rulPath_ = nullptr;
    PathLabelWidget* textPath_ = nullptr;
    QLabel* status1_ = nullptr;
    QLabel* status2_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    UpDown* upDown1_ = nullptr;
    QCheckBox* checkBoxes_[5] = {};
};

}  // namespace zerkalon::ui
