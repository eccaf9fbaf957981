/*
 * Builds the colours, the palette and the fonts, making a new value on each call and keeping no
 * state. ApricotPalette is put together from the colour functions, so a change to one of them
 * reaches the palette as well.
 */
#include "ui/look.h"

namespace zerkalon::ui {

QColor WindowColour() { return QColor(QLatin1String(kWindowColour)); }

QColor InkColour() { return QColor(0, 0, 0); }

QColor DisabledInkColour() { return QColor(120, 104, 80); }

QColor LatinColour() { return QColor(0, 64, 200); }

QPalette ApricotPalette() {
    const QColor apricot = WindowColour();
    // Qt derives the bevel shades and a dark text from a light button and
    // window colour; the rest is set so no role is left to the desktop.
    QPalette palette(apricot, apricot);
    // setColor with a group changes that group alone, so each role is set three times. Only `ink`
    // differs between the groups.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor ink = group == QPalette::Disabled ? DisabledInkColour() : InkColour();
        palette.setColor(group, QPalette::Window, apricot);
        palette.setColor(group, QPalette::Base, apricot);
        // The brightest channel is 253, and 6 % more would exceed 255; Qt takes the excess off the
        // saturation, which gives a paler apricot.
        palette.setColor(group, QPalette::AlternateBase, apricot.lighter(106));
        palette.setColor(group, QPalette::Button, apricot);
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::PlaceholderText, DisabledInkColour());
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, LatinColour());
        palette.setColor(group, QPalette::LinkVisited, QColor(96, 0, 128));
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, InkColour());
    }
    return palette;
}

QFont WindowFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The hint guides Qt's choice of a substitute where the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont FixedFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

}  // namespace zerkalon::ui
