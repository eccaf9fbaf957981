/*
 * Converts texts between Windows-1251 bytes and QString, with UTF-8 as the form in between.
 */
#include "ui/qt_text.h"

#include "storage/cp1251_utf8.h"

namespace zerkalon::ui {

QString ToQString(std::string_view cp1251) {
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString MessageText(std::string_view bytes) {
    // Plain ASCII passes this test too and reads the same in either encoding.
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return ToQString(bytes);
}

}  // namespace zerkalon::ui
