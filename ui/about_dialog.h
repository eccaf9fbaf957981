// The About window: the program's name and version on a picture (page
// "Версия") and a short help text (page "Пара слов"), with one close button.
//
// The version is the FileVersion of the version record embedded in the
// program file `appDir` + "/zerkalon" (storage/version_record.h), read anew
// each time the window is made; "0.0" when there is none.
#pragma once

#include <string>

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace zerkalon::ui {

// Builds the About window owned by `owner`, shows it modally and destroys it
// once it has closed. `closeIcon` is the tick of the main window's image
// list; without it the window draws its own.
void ShowAboutWindow(QWidget* owner, const std::string& appDir, const QIcon& closeIcon = QIcon());

// The lines of the help text, as the page "Пара слов" shows them.
QStringList AboutHelpLines();

// The picture of the page "Версия": 350 x 300, 24-bit colour, dark grey below
// the line kAboutPictureDarkTop, where the white labels stand. On a screen
// with a scale factor it is drawn with `scale` times the pixels (the same
// 350 x 300 in logical pixels), so it stays sharp.
QImage AboutPicture(qreal scale = 1);
inline constexpr int kAboutPictureDarkTop = 186;

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(QWidget* owner, std::string appDir, const QIcon& closeIcon = QIcon());

    QToolBar* toolBar;
    QToolButton* closeButton;  // "Закрыть"
    QTabWidget* pages;
    QWidget* versionPage;  // "Версия"
    QWidget* helpPage;     // "Пара слов"
    QLabel* picture;
    QLabel* nameLabel;         // "Zerkalon"
    QLabel* versionLabel;      // the version text
    QPlainTextEdit* helpText;  // the help text
    QLabel* versionCaption;    // "Версия:"
    QLabel* creditLabel;       // the credit line

    void onClose();

    // The window's outer size, frame included.
    static constexpr int kOuterWidth = 370;
    static constexpr int kOuterHeight = 400;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the frame off the outer size and centres the whole window on
    // its owner's window.
    void PlaceOnOwner();
    // Size, first page and version text; runs once, when the window is made.
    void initialise();

    std::string appDir_;
};

}  // namespace zerkalon::ui
