#include "ui/images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace zerkalon::ui {
namespace {

const QColor kInk(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);
const QColor kDark(96, 96, 96);

// A box seen slightly from above and the right: front face, top and side.
void Box(QPainter& p, const QColor& front) {
    p.setPen(kInk);
    p.setBrush(kGrey);
    p.drawPolygon(QPolygon({{2, 4}, {5, 1}, {14, 1}, {11, 4}}));      // top
    p.drawPolygon(QPolygon({{11, 4}, {14, 1}, {14, 11}, {11, 14}}));  // side
    p.setBrush(front);
    p.drawRect(2, 4, 9, 10);  // front face
}

// The look-alike pictures' common part: a mirror line with a shape on its
// left (`original`, drawn by the caller when null) and the grey mirror image
// on its right, and an arrow along the bottom pointing right or left.
void Mirror(QPainter& p, bool arrowRight, bool original = true) {
    p.setPen(kInk);
    if (original) {
        p.setBrush(kWhite);
        p.drawPolygon(QPolygon({{1, 1}, {6, 5}, {1, 9}}));
    }
    p.setBrush(kGrey);
    p.drawPolygon(QPolygon({{14, 1}, {9, 5}, {14, 9}}));
    p.drawLine(7, 0, 7, 10);
    p.drawLine(8, 0, 8, 10);
    // The arrow: a shaft and a filled head.
    p.setBrush(kInk);
    if (arrowRight) {
        p.drawLine(2, 13, 10, 13);
        p.drawPolygon(QPolygon({{14, 13}, {10, 10}, {10, 16}}));
    } else {
        p.drawLine(5, 13, 13, 13);
        p.drawPolygon(QPolygon({{1, 13}, {5, 10}, {5, 16}}));
    }
}

void Draw(QPainter& p, int index) {
    p.setPen(QPen(kInk, 1));
    switch (index) {
        case kPicExit:
            p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.setRenderHint(QPainter::Antialiasing);
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
            break;
        case kPicSave:
            Box(p, kWhite);
            p.drawLine(4, 9, 9, 9);
            p.drawLine(6, 7, 6, 11);
            p.drawLine(7, 7, 7, 11);
            break;
        case kPicClear:
            Box(p, kWhite);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kInk, 1.6));
            p.drawLine(QPointF(1, 15), QPointF(15, 1));
            break;
        case kPicStart: {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(2.5, 8.5);
            tick.lineTo(6.5, 12.5);
            tick.lineTo(13.5, 3.5);
            p.drawPath(tick);
            break;
        }
        case kPicDictTab:
            p.setBrush(kWhite);
            p.drawRect(3, 1, 9, 6);
            p.setBrush(kGrey);
            p.drawRect(3, 9, 9, 6);
            break;
        case kPicLoad:
            Box(p, kWhite);
            break;
        case kPicAbout:
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygon({{2, 4}, {5, 1}, {14, 1}, {11, 4}}));
            p.drawPolygon(QPolygon({{11, 4}, {14, 1}, {14, 11}, {11, 14}}));
            p.drawRect(2, 4, 9, 10);
            break;
        case kPicStop: {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kInk, 1));
            p.setBrush(kWhite);
            const QPolygonF octagon({{5.5, 0.5},
                                     {10.5, 0.5},
                                     {15.5, 5.5},
                                     {15.5, 10.5},
                                     {10.5, 15.5},
                                     {5.5, 15.5},
                                     {0.5, 10.5},
                                     {0.5, 5.5}});
            p.drawPolygon(octagon);
            p.setPen(QPen(kInk, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(8, 8), 4.2, 4.2);
            p.drawLine(QPointF(5, 11), QPointF(11, 5));
            break;
        }
        case kPicRulesTab:
            // Left-pointing arrow above a right-pointing one.
            p.setBrush(kWhite);
            p.drawPolygon(QPolygon({{1, 4}, {6, 0}, {6, 2}, {14, 2}, {14, 6}, {6, 6}, {6, 8}}));
            p.setBrush(kGrey);
            p.drawPolygon(QPolygon({{14, 11}, {9, 7}, {9, 9}, {1, 9}, {1, 13}, {9, 13}, {9, 15}}));
            break;
        case kPicSearchTab:
            p.setBrush(kDark);
            p.drawRect(1, 1, 6, 6);
            p.setBrush(kWhite);
            p.drawRect(8, 1, 6, 6);
            p.drawRect(1, 8, 6, 6);
            p.setBrush(kGrey);
            p.drawRect(8, 8, 6, 6);
            break;
        case kPicMerge:
            p.setBrush(kWhite);
            p.drawRect(8, 0, 6, 4);
            p.drawRect(8, 5, 6, 4);
            p.drawRect(8, 10, 6, 4);
            p.setBrush(kInk);
            p.drawPolygon(QPolygon({{1, 7}, {5, 3}, {5, 11}}));
            break;
        case kPicMirror:
            Mirror(p, true);
            break;
        case kPicMirrorKnown:
            // The dictionary tab's squares in place of the shape.
            p.setBrush(kWhite);
            p.drawRect(1, 0, 5, 4);
            p.setBrush(kGrey);
            p.drawRect(1, 5, 5, 4);
            Mirror(p, true, false);
            break;
        case kPicRestore:
            Mirror(p, false);
            break;
        case kPicDetect:
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 10), QPointF(14, 14));
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(kWhite);
            p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
            p.setBrush(kGrey);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(5, 5), 1.6, 1.6);  // the glint
            break;
        case kPicNextFound:
            p.setBrush(kWhite);
            p.drawRect(1, 1, 13, 5);
            p.setBrush(kInk);
            p.drawPolygon(QPolygon({{3, 9}, {12, 9}, {8, 14}}));
            break;
        case kPicPreviousFound:
            p.setBrush(kInk);
            p.drawPolygon(QPolygon({{3, 6}, {12, 6}, {8, 1}}));
            p.setBrush(kWhite);
            p.drawRect(1, 9, 13, 5);
            break;
        default:
            break;
    }
}

}  // namespace

QPixmap PicturePixmap(int index, qreal ratio) {
    QPixmap pixmap(qRound(16 * ratio), qRound(16 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Draw(p, index);
    return pixmap;
}

QIcon PictureIcon(int index) {
    QIcon icon;
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) icon.addPixmap(PicturePixmap(index, ratio));
    // A disabled button shows its picture greyed by the style; add nothing.
    return icon;
}

QIcon MenuPictureIcon(int index) {
    QIcon icon;
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        const QImage picture = PicturePixmap(index, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
        // A light rim one pixel wide round every drawn pixel: the dark
        // strokes stay visible on a menu of a dark colour scheme too.
        QImage rim(picture.size(), QImage::Format_ARGB32);
        rim.fill(Qt::transparent);
        const int w = picture.width(), h = picture.height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (qAlpha(picture.pixel(x, y)) < 96) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h) rim.setPixel(nx, ny, qRgba(255, 255, 255, 200));
                    }
            }
        QPainter p(&rim);
        p.drawImage(0, 0, picture);
        p.end();
        QPixmap pixmap = QPixmap::fromImage(rim);
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon WindowIcon() {
    // The picture of the menu entry (cmake/zerkalon.svg), at the sizes a
    // frame and a task bar ask for, so the title bar shows the same icon.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addFile(QStringLiteral(":/icons/zerkalon-%1.png").arg(size));
    return icon;
}

}  // namespace zerkalon::ui
