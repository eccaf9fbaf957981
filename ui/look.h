// The look shared by the program's windows: the fixed light apricot
// background, the dark ink that goes with it, the mark of Latin letters, and
// the two fonts.
//
// The background is the program's own and does not follow the desktop's
// colour scheme, so neither may the text drawn on it: under a dark scheme the
// desktop's text colour is light and would vanish on apricot. Every widget on
// the apricot background takes ApricotPalette(), which sets all text roles as
// well as the backgrounds. Dialogs of Qt's own (file dialogs, message boxes)
// keep the desktop's palette.
//
// Sizes are logical pixels: Qt multiplies them by the screen's scale factor,
// so fonts given in pixels and the fixed heights grow together.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace zerkalon::ui {

// The background of all windows, text areas, the grid and the status bars.
inline constexpr const char* kWindowColour = "#FDDC9D";
QColor WindowColour();
// Text on the window colour, whatever the desktop's scheme.
QColor InkColour();
// Text of disabled controls on the window colour: still legible, plainly off.
QColor DisabledInkColour();
// Latin letters among Cyrillic ones in the text areas and the grid: this
// colour and a dotted underline.
QColor LatinColour();

// A complete palette for widgets on the window colour: backgrounds (window,
// base, button) apricot, every text role dark, in all colour groups.
QPalette ApricotPalette();

// The window font (sans-serif, 11 px) and the fixed-pitch font of the text
// areas and the grid (12 px), both with Cyrillic letters.
QFont WindowFont();
QFont FixedFont();

}  // namespace zerkalon::ui
