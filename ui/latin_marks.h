// Where the Latin letters are in a text, so the text areas and the rules grid
// can show them apart from Cyrillic letters that look the same (a Latin "a"
// among Cyrillic "а"). Latin letters: A-Z, a-z and the accented Latin
// letters U+00C0 to U+024F (but for the signs × and ÷).
#pragma once

#include <string_view>
#include <vector>

#include <QString>
#include <QWidget>

class QPainter;

namespace zerkalon::ui {

// A run of consecutive Latin letters: `start` and `length` in the units of
// the text given (bytes of UTF-8, or UTF-16 code units of a QString).
struct LatinRun {
    long long start;
    long long length;
    bool operator==(const LatinRun&) const = default;
};

bool IsLatinLetter(char32_t c);
std::vector<LatinRun> LatinRuns(std::string_view utf8);
std::vector<LatinRun> LatinRuns(const QString& text);

// The hover text of a grid cell: one line per character with the character,
// its Unicode code point, its Windows-1251 byte (or "нет в cp1251") and its
// script, e.g. "a  U+0061  cp1251 0x61  латиница".
QString CharacterCodes(const QString& text);

// What the marks mean, in words (tooltips).
QString LatinLegendText();

// Draws `text` on one line in `rect` (left-aligned, vertically centred,
// clipped), its Latin letters in LatinColour with a dotted underline and the
// rest in `ink`. On a selection (`selected`) the Latin letters take a light
// blue that reads on the selection colour.
void PaintMarkedText(QPainter& painter, const QRect& rect, const QString& text, const QColor& ink, bool selected);

// What the marks mean, drawn as they look: "abc — латиница".
class LatinLegend : public QWidget {
    Q_OBJECT
public:
    explicit LatinLegend(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    static QString Sample();
    static QString Meaning();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zerkalon::ui
