// ImageList1: the pictures of the tool bars and page tabs (16 x 16, black
// outlines with white and grey fills, transparent background), drawn here, and
// the window icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zerkalon::ui {

enum Picture {
    kPicExit = 0,       // a diagonal cross
    kPicSave = 1,       // a box with a plus sign on its front face
    kPicClear = 2,      // a box struck through by a diagonal line
    kPicStart = 3,      // a tick
    kPicDictTab = 4,    // two squares, one above the other
    kPicLoad = 5,       // a plain white box
    kPicAbout = 6,      // the outline of an empty box
    kPicStop = 7,       // an octagon around a struck-through circle
    kPicRulesTab = 8,   // two arrows, left above right
    kPicSearchTab = 9,  // four squares: dark, white, white, light grey
    kPicMerge = 10,     // three squares with a small arrow pointing left
    // The look-alike commands: a shape and its mirror image on both sides of
    // a line, an arrow below saying which way.
    kPicMirror = 11,         // the shape white, its image grey, arrow right
    kPicMirrorKnown = 12,    // the dictionary's two squares and the grey image, arrow right
    kPicRestore = 13,        // the shape white, its image grey, arrow left
    kPicDetect = 14,         // a magnifying glass
    kPicNextFound = 15,      // a word (white box) with an arrow pointing down below it
    kPicPreviousFound = 16,  // an arrow pointing up above a word
    kPictureCount = 17
};

// A picture 16 x 16 logical pixels, drawn with `ratio` device pixels to each
// (a scaled screen gets a sharp picture instead of an enlarged one).
QPixmap PicturePixmap(int index, qreal ratio = 1);
// The picture at the usual screen scales (1, 1.5, 2, 3).
QIcon PictureIcon(int index);
// The picture for a menu entry: with a light rim, since a menu takes the
// desktop's colours and may be dark.
QIcon MenuPictureIcon(int index);
QIcon WindowIcon();

}  // namespace zerkalon::ui
