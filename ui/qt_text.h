// Windows-1251 program texts and file-system paths at the Qt boundary.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace zerkalon::ui {

// Program texts: Windows-1251 bytes; every byte round-trips, characters the
// code page lacks come back as "?".
QString ToQString(std::string_view cp1251);
std::string FromQString(const QString& text);

// Paths are file-system bytes (UTF-8 here).
inline QString PathToQString(const std::string& path) { return QString::fromUtf8(path); }
inline std::string PathFromQString(const QString& path) { return path.toUtf8().toStdString(); }

// An error message: UTF-8 when it is valid UTF-8 (it names a path), else
// Windows-1251 (a program text).
QString MessageText(std::string_view bytes);

}  // namespace zerkalon::ui
