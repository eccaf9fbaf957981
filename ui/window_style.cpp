#include "ui/window_style.h"

#include <QToolBar>

namespace zerkalon::ui {

QToolBar* NewToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFixedHeight(26);
    bar->setContentsMargins(0, 0, 0, 0);
    // Flat and transparent, with a border line on all four sides.
    bar->setStyleSheet(QStringLiteral("QToolBar { border: 1px solid #A0A0A0; padding: 0px; spacing: 0px; }"));
    return bar;
}

}  // namespace zerkalon::ui
