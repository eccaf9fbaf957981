// The look every window of the program shares: the light apricot colour, the
// one font family (DejaVu, which has the Cyrillic letters) in its
// proportional and fixed-pitch faces, and the flat tool bars.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QToolBar;
class QWidget;

namespace zerkalon::ui {

inline constexpr const char* kWindowColour = "#FDDC9D";
QColor WindowColour();

// The windows' own font: DejaVu Sans, 11 pixels.
QFont WindowFont();
// The text areas, the rules grid and the labels on pictures: DejaVu Sans
// Mono, fixed pitch, 12 pixels unless asked otherwise.
QFont FixedFont(int pixels = 12);

// `palette` with the window colour as window, base and button colour.
QPalette WindowPalette(QPalette palette);

// A flat tool bar of 16-pixel icons, 26 pixels high, framed by a thin line
// on all four sides.
QToolBar* NewToolBar(QWidget* parent);

}  // namespace zerkalon::ui
