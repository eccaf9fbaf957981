// Under a dark desktop colour scheme (light text on dark backgrounds) the
// program keeps its light background, so its text must stay dark: every
// widget's text pixels contrast with its background.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/about_dialog.h"
#include "ui/images.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"

namespace fs = std::filesystem;
using zerkalon::ui::MainWindow;

namespace {

double Luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The contrast ratio (1 to 21) between the background, the commonest colour
// of the picture, and the pixel that differs most from it: the text's core.
double TextContrast(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
        if (n > most) most = n, background = rgb;
    const double lb = Luminance(QColor(background));
    double best = 1;
    for (const auto& [rgb, n] : counts) {
        const double l = Luminance(QColor(rgb));
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

QPalette DarkScheme() {
    QPalette dark;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(40, 40, 40));
        dark.setColor(group, QPalette::Base, QColor(30, 30, 30));
        dark.setColor(group, QPalette::Button, QColor(50, 50, 50));
        dark.setColor(group, QPalette::WindowText, QColor(235, 235, 235));
        dark.setColor(group, QPalette::Text, QColor(235, 235, 235));
        dark.setColor(group, QPalette::ButtonText, QColor(235, 235, 235));
    }
    return dark;
}

class DarkSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(DarkScheme());
        char pattern[] = "/tmp/zerkalon-dark-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream(dir_ / "default.zkp", std::ios::binary) << "\xE0=a\r\n\xF1=c\r\n";
        std::ofstream(dir_ / "default.zkw", std::ios::binary) << "Oxota\r\n\xEE\xEA\xED\xEE\r\n";
    }
    void TearDown() override {
        QApplication::setPalette(saved_);
        fs::remove_all(dir_);
    }
    fs::path dir_;

private:
    QPalette saved_;
};

TEST_F(DarkSchemeTest, EveryTextOnTheLightBackgroundStaysDark) {
    MainWindow form(dir_.string());
    form.resize(520, 520);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Widgets with text, by the page they are on.
    struct Shown {
        int page;
        const char* what;
        QWidget* widget;
    };
    const Shown widgets[] = {
        {0, "dictionary path", form.dictionaryPathLabel()},
        {0, "dictionary text", form.dictionaryEdit()},
        {0, "dictionary status", form.dictionaryStatus()},
        {0, "page tabs", form.pages()->tabBar()},
        {1, "rules grid", form.rulesGrid()},
        {1, "option check box", form.upperCaseBox()},
        {1, "option label", form.findChild<QLabel*>(QStringLiteral("minWordLengthLabel"))},
        {1, "minimum length", form.minWordLengthEdit()},
        {2, "text path", form.textPathLabel()},
        {0, "dictionary file format", form.formatButton(zerkalon::FileKind::Dictionary)},
        {1, "rules file format", form.formatButton(zerkalon::FileKind::Rules)},
    };
    for (const Shown& s : widgets) {
        ASSERT_NE(s.widget, nullptr) << s.what;
        form.pages()->setCurrentIndex(s.page);
        QTest::qWait(20);
        EXPECT_TRUE(s.widget->isVisible()) << s.what;
        const double contrast = TextContrast(s.widget->grab().toImage());
        EXPECT_GE(contrast, 7.0) << s.what << ": light text on the light background";
    }
}

TEST_F(DarkSchemeTest, TheDesktopsFontsForLabelsAndButtonsLeaveTheStatusLinesWholeInTheWindowFont) {
    // A desktop theme gives labels and buttons fonts of their own (qt6ct
    // does): the status lines keep the window's font, and at the window's
    // first size their counts are not cut off.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 16), "QLabel");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 16), "QToolButton");
    MainWindow form(dir_.string());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::setFont(QApplication::font(), "QLabel");
    QApplication::setFont(QApplication::font(), "QToolButton");
    QLabel* status = form.dictionaryStatus();
    QToolButton* format = form.formatButton(zerkalon::FileKind::Dictionary);
    EXPECT_EQ(status->font().pixelSize(), form.font().pixelSize());
    EXPECT_EQ(format->font().pixelSize(), form.font().pixelSize());
    // A large dictionary: a hundred thousand words, a million characters.
    std::string words;
    for (int n = 0; n < 100000; ++n) words += "abcdefgh\r\n";
    form.dictionaryEdit()->SetText(words);
    QTest::qWait(20);
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()))
        << status->text().toStdString() << " cut off";
}

TEST_F(DarkSchemeTest, TheOtherWindowsKeepTheirTextDarkToo) {
    MainWindow form(dir_.string());
    zerkalon::ui::ProgressDialog progress(&form);
    zerkalon::ui::AboutDialog about(&form, dir_.string());
    about.pages->setCurrentIndex(1);
    for (QWidget* w : std::initializer_list<QWidget*>{progress.LineLabel(zerkalon::ProgressLine::Operation),
                                                      about.helpText->viewport()}) {
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        EXPECT_GE(TextContrast(w->grab().toImage()), 7.0) << w->objectName().toStdString();
        w->window()->hide();
    }
}

}  // namespace

// Menus take the desktop's colours: on a dark menu every picture must still
// stand out from the background (the pictures themselves are dark ink).
TEST(MenuPictures, StandOutOnADarkMenu) {
    using namespace zerkalon::ui;
    const QColor menu(35, 35, 35);
    for (int index = 0; index < kPictureCount; ++index) {
        QImage canvas(16, 16, QImage::Format_ARGB32);
        canvas.fill(menu);
        QPainter p(&canvas);
        MenuPictureIcon(index).paint(&p, QRect(0, 0, 16, 16));
        p.end();
        int standingOut = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) standingOut += QColor(canvas.pixel(x, y)).lightness() - menu.lightness() > 100;
        EXPECT_GE(standingOut, 12) << "picture " << index;
    }
}
