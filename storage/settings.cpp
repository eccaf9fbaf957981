#include "storage/settings.h"

#include "storage/app_dir.h"
#include "storage/cp1251_utf8.h"
#include "storage/file_io.h"
#include "storage/ini_file.h"

namespace zerkalon {

std::string SettingsPath(std::string_view userFolder) { return AppFile(userFolder, kSettingsFileName); }

std::string ReadFilePath(const std::string& userFolder, std::string_view key) {
    // A missing key and an empty one both give "".
    return FilePathFromSetting(IniFile(SettingsPath(userFolder)).ReadString(kFilesSection, key, ""));
}

void StoreFilePath(const std::string& userFolder, std::string_view key, const std::string& path) {
    IniFile(SettingsPath(userFolder)).WriteString(kFilesSection, key, SettingFromFilePath(path));
}

std::string SettingFromFilePath(const std::string& path) {
    std::string cp1251;
    const bool representable = IsValidUtf8(path) && Utf8ToCp1251Exact(path, cp1251);
    return representable ? cp1251 : path;
}

std::string FilePathFromSetting(const std::string& value) {
    std::string decoded = Cp1251ToUtf8(value);
    // A path with characters the code page lacks was stored as its own bytes.
    if (decoded != value && !IsExistingFile(decoded) && IsExistingFile(value)) return value;
    return decoded;
}

}  // namespace zerkalon
