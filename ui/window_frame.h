// The frame a window manager puts around a top-level window, for the
// windows whose stored or designed sizes are outer sizes.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace zerkalon::ui {

// How far the frame reaches beyond the client area on each side; zero until
// the window manager has framed the window (and without a window manager).
QMargins FrameMargins(const QWidget& window);

// The frame the window has, or, before the window manager has framed it,
// the frame of the window it belongs to (the same window manager frames both
// alike): a window sized and placed by it is right on its first showing,
// rather than once the frame is told, racing the window manager.
QMargins ExpectedFrameMargins(const QWidget& window);

// The client size that gives `window` the outer size `outer` on its
// expected frame, at least 1 x 1.
QSize ClientSizeFor(const QWidget& window, QSize outer);

}  // namespace zerkalon::ui
