#include "ui/about_dialog.h"

#include <algorithm>
#include <memory>

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "storage/app_dir.h"
#include "storage/cp1251_utf8.h"
#include "storage/version_record.h"
#include "ui/look.h"
#include "ui/window_frame.h"
#include "ui/window_style.h"

namespace zerkalon::ui {
namespace {

const QColor kDarkGrey(64, 64, 64);

// Where the design puts the picture's top-left corner on its page (a 350 x 300
// picture centred on a 354 x 312 page); the labels' places count from there.
const QPoint kDesignPictureOrigin(2, 6);
constexpr const char* kDesignPlace = "zerkalonDesignPlace";

// Fixed-pitch face with Cyrillic letters, at the pixel height asked for.
QFont FixedFontOfSize(int pixels) {
    QFont font = FixedFont();
    font.setPixelSize(pixels);
    return font;
}

// A tick in black outline, for when no image list is at hand.
QIcon TickIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2, 8);
    tick.lineTo(6, 12);
    tick.lineTo(14, 3);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return QIcon(pixmap);
}

QLabel* PictureLabel(QWidget* page, int x, int y, const QString& text) {
    auto* label = new QLabel(text, page);
    label->setFont(FixedFontOfSize(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setProperty(kDesignPlace, QPoint(x, y));
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

QStringList AboutHelpLines() {
    return {
        QStringLiteral("Эта программка предназначена для поиска в "),
        QStringLiteral("тексте и дальнейшей конвертации в "),
        QStringLiteral("латинскую раскладку русских слов, "),
        QStringLiteral("состоящих из букв, кириллическое "),
        QStringLiteral("начертание которых похоже на латинское."),
        QString(),
        QStringLiteral("I Страница \"Словарь\""),
        QStringLiteral("На первой страничке уже есть небольшой "),
        QStringLiteral("словарик. Его можно самому пополнять, "),
        QStringLiteral("сохранять и т.п."),
        QString(),
        QStringLiteral("II Страница \"Правила\""),
        QStringLiteral("На второй страничке есть возможность "),
        QStringLiteral("формировать правила замены букв и поиска "),
        QStringLiteral("слов."),
        QString(),
        QStringLiteral("III Страница \"Поиск\""),
        QStringLiteral("На третьей страничке располагается "),
        QStringLiteral("механизм поиска нужных слов из "),
        QStringLiteral("произвольного текста в формате TXT."),
        QStringLiteral("(Очень большие тексты не загружайте! :))"),
        QString(),
        QStringLiteral("Удачи!"),
        QString(),
        QString(),
        QStringLiteral("P.S.: Для чего эта программка? Да я и сам "),
        QStringLiteral("незнаю..."),
        // No download or contact address: the program has none that
        // would lead anywhere, and a dead one only misleads.
        QString(),
    };
}

QImage AboutPicture(qreal scale) {
    // Drawn in logical pixels on an image with the screen's pixel ratio.
    const auto sized = [scale](int width, int height, QImage::Format format) {
        QImage image(qRound(width * scale), qRound(height * scale), format);
        image.setDevicePixelRatio(scale);
        return image;
    };
    QImage image = sized(350, 300, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Above: a word and its reflection in still water, the program's idea of
    // a text that looks the same but is something else.
    const int horizon = 96;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(255, 244, 222));
    sky.setColorAt(1, WindowColour());
    p.fillRect(0, 0, 350, horizon, sky);
    QLinearGradient water(0, horizon, 0, kAboutPictureDarkTop);
    water.setColorAt(0, QColor(150, 190, 215));
    water.setColorAt(1, QColor(70, 110, 140));
    p.fillRect(0, horizon, 350, kAboutPictureDarkTop - horizon, water);

    QFont big;
    big.setFamilies({"DejaVu Sans", "Sans Serif"});
    big.setPixelSize(52);
    big.setBold(true);
    const QString word = QStringLiteral("МОРЕ");
    QImage letters = sized(350, horizon, QImage::Format_ARGB32_Premultiplied);
    letters.fill(Qt::transparent);
    {
        QPainter lp(&letters);
        lp.setRenderHint(QPainter::TextAntialiasing);
        lp.setFont(big);
        lp.setPen(kDarkGrey);
        lp.drawText(QRect(0, 0, 350, horizon - 4), Qt::AlignHCenter | Qt::AlignBottom, word);
    }
    p.drawImage(0, 0, letters);
    p.setOpacity(0.45);
    p.drawImage(0, horizon, letters.mirrored(false, true));
    p.setOpacity(1);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    for (int y = horizon + 10; y < kAboutPictureDarkTop; y += 14) p.drawLine(40, y, 310, y);

    // Below: the dark grey ground of the labels, with a thin light edge.
    p.fillRect(0, kAboutPictureDarkTop, 350, 300 - kAboutPictureDarkTop, kDarkGrey);
    p.setPen(QPen(QColor(110, 110, 110), 2));
    p.drawLine(0, kAboutPictureDarkTop + 1, 350, kAboutPictureDarkTop + 1);
    return image;
}

AboutDialog::AboutDialog(QWidget* owner, std::string appDir, const QIcon& closeIcon)
    : QDialog(owner), appDir_(std::move(appDir)) {
    setWindowTitle("About");
    // A small title bar with a close box only; the size is fixed below.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    // The window colour with its dark ink, whatever the desktop's scheme.
    setPalette(ApricotPalette());
    setAutoFillBackground(true);

    pages = new QTabWidget(this);
    versionPage = new QWidget;
    helpPage = new QWidget;
    pages->addTab(versionPage, QStringLiteral("Версия"));
    pages->addTab(helpPage, QStringLiteral("Пара слов"));

    picture = new QLabel(versionPage);
    picture->setPixmap(QPixmap::fromImage(AboutPicture(devicePixelRatioF())));
    picture->setAlignment(Qt::AlignCenter);  // centred, never stretched
    auto* imageLayout = new QVBoxLayout(versionPage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(picture);
    nameLabel = PictureLabel(versionPage, 32, 208, "Zerkalon");
    versionCaption = PictureLabel(versionPage, 56, 235, QStringLiteral("Версия:"));
    versionLabel = PictureLabel(versionPage, 56, 251, "0");
    creditLabel = PictureLabel(versionPage, 40, 283, QStringLiteral("Картинка и код: команда Zerkalon"));
    versionPage->installEventFilter(this);

    helpText = new QPlainTextEdit(helpPage);
    helpText->setReadOnly(true);
    helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    helpText->setFont(FixedFontOfSize(11));
    helpText->setPlainText(AboutHelpLines().join('\n'));
    auto* textAreaLayout = new QVBoxLayout(helpPage);
    textAreaLayout->setContentsMargins(0, 0, 0, 0);
    textAreaLayout->addWidget(helpText);

    toolBar = NewToolBar(this);
    closeButton = new QToolButton(toolBar);
    closeButton->setIcon(closeIcon.isNull() ? TickIcon() : closeIcon);
    closeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    closeButton->setAutoRaise(true);
    closeButton->setFixedSize(25, 22);
    closeButton->setToolTip(QStringLiteral("Закрыть"));
    toolBar->addWidget(closeButton);
    connect(closeButton, &QToolButton::clicked, this, &AboutDialog::onClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages);
    layout->addWidget(toolBar);

    initialise();
}

void AboutDialog::initialise() {
    // The outer size; until a window manager frames the window, all of it is
    // client area (PlaceOnOwner takes the frame off once it is known).
    setFixedSize(kOuterWidth, kOuterHeight);
    pages->setCurrentWidget(versionPage);
    // The record's texts are Windows-1251, the program's code page.
    versionLabel->setText(QString::fromUtf8(Cp1251ToUtf8(FileVersionText(AppFile(appDir_, "zerkalon")))));
    versionLabel->adjustSize();
}

void AboutDialog::onClose() { close(); }

void AboutDialog::PlaceOnOwner() {
    // Before the frame is known, the owner's frame stands in for it.
    setFixedSize(ClientSizeFor(*this, QSize(kOuterWidth, kOuterHeight)));
    if (!parentWidget()) return;
    // Centred as a whole, frame included, on the owner's whole window.
    const QRect owner = parentWidget()->window()->frameGeometry();
    const QPoint place(owner.left() + (owner.width() - kOuterWidth) / 2,
                       owner.top() + (owner.height() - kOuterHeight) / 2);
    move(place);
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceOnOwner();
    // A window manager tells the frame only some time after the window is
    // mapped: place the window again once it is known (or give up after a
    // second: without a window manager there is no frame).
    auto* timer = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, tries] {
        const bool frameKnown = frameGeometry().size() != geometry().size();
        if (frameKnown) PlaceOnOwner();
        if (frameKnown || ++*tries > 40) timer->deleteLater();
    });
    timer->start(25);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == versionPage && event->type() == QEvent::Resize) {
        // The picture stays centred on its page; the labels stay on the
        // picture where the design has them.
        const QPoint origin((versionPage->width() - 350) / 2, (versionPage->height() - 300) / 2);
        for (QLabel* label : {nameLabel, versionLabel, versionCaption, creditLabel})
            label->move(label->property(kDesignPlace).toPoint() - kDesignPictureOrigin + origin);
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutWindow(QWidget* owner, const std::string& appDir, const QIcon& closeIcon) {
    // Made for this one showing and gone when it returns, however it ends.
    AboutDialog dialog(owner, appDir, closeIcon);
    dialog.exec();
}

}  // namespace zerkalon::ui
