// The flat tool bar every window of the program uses (the colours and fonts
// they share are look.h's).
#pragma once

class QToolBar;
class QWidget;

namespace zerkalon::ui {

// A flat tool bar of 16-pixel icons, 26 pixels high, framed by a thin line
// on all four sides.
QToolBar* NewToolBar(QWidget* parent);

}  // namespace zerkalon::ui
