/*
 * Finds the Latin letters of a text and draws them apart from the rest. Both LatinRuns overloads
 * test characters with IsLatinLetter and collect the hits through AddRun, which gives runs in text
 * order that never touch. PaintMarkedText walks such runs and fills the gaps between them with
 * plain ink; LatinLegend paints its sample through the same function, so the legend looks like the
 * marked text. CharacterCodes does not use the runs: it describes one code point at a time.
 */
#include "ui/latin_marks.h"

#include <algorithm>

#include <QPainter>
#include <QStringList>

#include "storage/cp1251_utf8.h"
#include "ui/look.h"

namespace zerkalon::ui {
namespace {

// Appends [start, start + length) to `runs`, joining it to the last run when
// they touch.
void AddRun(std::vector<LatinRun>& runs, long long start, long long length) {
    // Looking at the last run is enough because callers scan from left to right. In UTF-8 "aé"
    // arrives as {0, 1} and {1, 2} and becomes the single run {0, 3}.
    if (!runs.empty() && runs.back().start + runs.back().length == start)
        runs.back().length += length;
    else
        runs.push_back({start, length});
}

QString Hex(char32_t value, int digits) {
    return QStringLiteral("%1").arg(static_cast<uint>(value), digits, 16, QLatin1Char('0')).toUpper();
}

// What matches no range ends as "знак", and that includes Latin letters above U+024F.
QString ScriptName(char32_t c) {
    if (IsLatinLetter(c)) return QStringLiteral("латиница");
    if ((c >= 0x0400 && c <= 0x052F) || (c >= 0x1C80 && c <= 0x1C8F) || (c >= 0x2DE0 && c <= 0x2DFF) ||
        (c >= 0xA640 && c <= 0xA69F))
        return QStringLiteral("кириллица");
    if (c >= 0x0370 && c <= 0x03FF) return QStringLiteral("греческий");
    if (c >= '0' && c <= '9') return QStringLiteral("цифра");
    return QStringLiteral("знак");
}

}  // namespace

bool IsLatinLetter(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7;
}

std::vector<LatinRun> LatinRuns(std::string_view utf8) {
    std::vector<LatinRun> runs;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (IsLatinLetter(b)) AddRun(runs, static_cast<long long>(i), 1);
            ++i;
        } else if (b >= 0xC0 && b < 0xE0 && i + 1 < n) {
            // Accented Latin letters are all two-byte sequences (U+0080..U+07FF).
            const char32_t c = (char32_t(b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            // For "é", bytes C3 A9, c is (0x03 << 6) | 0x29 = 0xE9, and the run grows by 2 because
            // lengths count bytes here. Cyrillic "а", bytes D0 B0, gives 0x430 and is passed over.
            if (IsLatinLetter(c)) AddRun(runs, static_cast<long long>(i), 2);
            i += 2;
        } else {
            // A two-byte lead at the very end of the text also lands here, so p[i + 1] is never
            // read past the end.
            ++i;  // longer sequences and stray bytes: nothing Latin
        }
    }
    return runs;
}

std::vector<LatinRun> LatinRuns(const QString& text) {
    std::vector<LatinRun> runs;
    // Surrogate halves lie outside the Latin ranges, so single UTF-16 units can be tested without
    // pairing them.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsLatinLetter(text[i].unicode())) AddRun(runs, i, 1);
    return runs;
}

QString CharacterCodes(const QString& text) {
    QStringList lines;
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF gets one line, not two.
    for (const char32_t c : text.toUcs4()) {
        const QString shown = QString::fromUcs4(&c, 1);
        std::string byte;
        const QString codePage = Utf8ToCp1251Exact(shown.toStdString(), byte)
                                     ? QStringLiteral("cp1251 0x") + Hex(static_cast<unsigned char>(byte[0]), 2)
                                     : QStringLiteral("нет в cp1251");
        lines << QStringLiteral("%1  U+%2  %3  %4")
                     .arg(c == ' ' ? QStringLiteral("␣") : shown, Hex(c, 4), codePage, ScriptName(c));
    }
    return lines.join('\n');
}

void PaintMarkedText(QPainter& painter, const QRect& rect, const QString& text, const QColor& ink, bool selected) {
    painter.save();
    painter.setClipRect(rect);
    const QFontMetrics metrics(painter.font());
    // drawText takes the baseline, not the top: with a rect 20 high, a font height of 14 and an
    // ascent of 11, it lies 3 + 11 = 14 below the top.
    const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    const QColor latin = selected ? QColor(150, 200, 255) : LatinColour();
    int x = rect.left();
    qsizetype at = 0;
    // Pieces must come in text order, since each one moves x on for the next. Once x is past the
    // right edge it stays there, so the remaining pieces are skipped too.
    auto draw = [&](qsizetype from, qsizetype length, bool isLatin) {
        if (length <= 0 || x > rect.right()) return;
        const QString piece = text.mid(from, length);
        const int width = metrics.horizontalAdvance(piece);
        painter.setPen(isLatin ? latin : ink);
        painter.drawText(QPoint(x, baseline), piece);
        if (isLatin) {
            painter.setPen(QPen(latin, 1, Qt::DotLine));
            // Kept inside the rect, or the clipping would swallow the underline in a low row.
            const int y = std::min(baseline + 2, rect.bottom());
            painter.drawLine(x, y, x + width - 1, y);
        }
        x += width;
    };
    // For "аbв" the only run is {1, 1}: the loop draws "а" plain and "b" marked, and the call
    // after it draws the tail "в".
    for (const LatinRun& run : LatinRuns(text)) {
        draw(at, run.start - at, false);
        draw(run.start, run.length, true);
        at = run.start + run.length;
    }
    draw(at, text.size() - at, false);
    painter.restore();
}

QString LatinLegendText() { return QStringLiteral("Латинские буквы выделены синим цветом и точечным подчёркиванием"); }

LatinLegend::LatinLegend(QWidget* parent) : QWidget(parent) { setToolTip(LatinLegendText()); }

QString LatinLegend::Sample() { return QStringLiteral("abc"); }

QString LatinLegend::Meaning() { return QStringLiteral(" — латиница"); }

QSize LatinLegend::sizeHint() const {
    const QFontMetrics metrics(font());
    // The 8 pixels are the margins of 4 on each side that paintEvent takes off.
    return {metrics.horizontalAdvance(Sample() + Meaning()) + 8, metrics.height() + 2};
}

void LatinLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintMarkedText(painter, rect().adjusted(4, 0, -4, 0), Sample() + Meaning(), InkColour(), false);
}

}  // namespace zerkalon::ui
