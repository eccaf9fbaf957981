/*
 * Derives frame thickness from Qt's outer and client rectangles, and subtracts it from an outer
 * size to get a client size.
 */
#include "ui/window_frame.h"

#include <algorithm>

#include <QWidget>

namespace zerkalon::ui {

QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QMargins ExpectedFrameMargins(const QWidget& window) {
    const QMargins own = FrameMargins(window);
    // All-zero margins count as not framed yet; without a parent they are returned as they are.
    if (!own.isNull() || !window.parentWidget()) return own;
    return FrameMargins(*window.parentWidget()->window());
}

QSize ClientSizeFor(const QWidget& window, QSize outer) {
    const QMargins frame = ExpectedFrameMargins(window);
    // With side borders of 4 each, an outer width of 300 gives 292, and 6 gives 1 rather than -2.
    return {std::max(1, outer.width() - frame.left() - frame.right()),
            std::max(1, outer.height() - frame.top() - frame.bottom())};
}

}  // namespace zerkalon::ui
