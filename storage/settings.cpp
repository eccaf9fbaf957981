/*
 * Loads and stores the window's options and bounds, and file paths, as keys of one ini file in the
 * application folder. Each function opens that file anew from the folder it is given, so no state
 * is kept between calls. Reading falls back to a default for a missing key. Paths take an extra
 * step each way: SettingFromFilePath picks the stored bytes and FilePathFromSetting undoes that,
 * so the two must change together.
 */
#include "storage/settings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/errors.h"
#include "engine/search_options.h"
#include "storage/app_dir.h"
#include "storage/cp1251_utf8.h"
#include "storage/data_files.h"
#include "storage/ini_file.h"

namespace zerkalon {
namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kSizesSection = "Sizes";
// The search options' switches and their keys, in the order they are written.
struct OptionKey {
    const char* name;
    bool SearchOptions::*flag;
};
// Both reading and writing loop over this table, so a new switch needs only a row here. Renaming a
// key makes a value saved under the old one read as false.
constexpr OptionKey kOptionKeys[] = {
    {"UpperCase", &SearchOptions::upperCase},
    {"UniqOnly", &SearchOptions::onlyNewWords},
    {"LowerCase", &SearchOptions::lowerCase},
    {"LatAlso", &SearchOptions::latinAlsoAllowed},
};

}  // namespace

std::string SettingsPath(std::string_view appDir) { return AppFile(appDir, kSettingsFileName); }

WindowSettings ReadWindowSettings(const std::string& appDir) {
    IniFile ini(SettingsPath(appDir));
    WindowSettings settings;
    SearchOptions& options = settings.options;
    const int length = ini.ReadInteger(kSettingsSection, "MinWordLength", SearchOptions::kMinWordLengthLow);
    // Clamped while still an int: casting first would turn 65537 into 1.
    options.minWordLength = static_cast<std::int16_t>(
        std::clamp<int>(length, SearchOptions::kMinWordLengthLow, SearchOptions::kMinWordLengthHigh));
    for (const OptionKey& key : kOptionKeys) options.*key.flag = ini.ReadBool(kSettingsSection, key.name, false);
    settings.lexicon = ini.ReadBool(kSettingsSection, "Lexicon", true);

    WindowBounds& bounds = settings.bounds;
    // The defaults are the values a fresh WindowBounds starts with.
    bounds.height = ini.ReadInteger(kSizesSection, "Height", bounds.height);
    bounds.width = ini.ReadInteger(kSizesSection, "Width", bounds.width);
    bounds.top = ini.ReadInteger(kSizesSection, "Top", bounds.top);
    bounds.left = ini.ReadInteger(kSizesSection, "Left", bounds.left);
    return settings;
}

void WriteWindowSettings(const std::string& appDir, const WindowSettings& settings) {
    const WindowBounds& bounds = settings.bounds;
    std::vector<IniValue> values = {
        {kSizesSection, "Height", std::to_string(bounds.height)},
        {kSizesSection, "Width", std::to_string(bounds.width)},
        {kSizesSection, "Top", std::to_string(bounds.top)},
        {kSizesSection, "Left", std::to_string(bounds.left)},
        {kSettingsSection, "MinWordLength", std::to_string(settings.options.minWordLength)},
    };
    for (const OptionKey& key : kOptionKeys)
        values.push_back({kSettingsSection, key.name, settings.options.*key.flag ? "1" : "0"});
    values.push_back({kSettingsSection, "Lexicon", settings.lexicon ? "1" : "0"});
    // One replacement of the file: a failed close leaves the old values whole.
    IniFile(SettingsPath(appDir)).WriteStrings(values);
}

std::string ReadFilePath(const std::string& appDir, std::string_view key) {
    // A missing key and an empty one both give "".
    return FilePathFromSetting(IniFile(SettingsPath(appDir)).ReadString(kFilesSection, key, ""));
}

void StoreFilePath(const std::string& appDir, std::string_view key, const std::string& path) {
    IniFile(SettingsPath(appDir)).WriteString(kFilesSection, key, SettingFromFilePath(path));
}

std::string SettingFromFilePath(const std::string& path) {
    std::string cp1251;
    const bool representable = IsValidUtf8(path) && Utf8ToCp1251Exact(path, cp1251);
    // Bytes that are not UTF-8, or characters CP1251 lacks, leave the path stored unchanged.
    return representable ? cp1251 : path;
}

std::string FilePathFromSetting(const std::string& value) {
    // Nothing in the file marks which form was stored, so existing files decide. "é" is stored as
    // bytes C3 A9, which decode to "Г©"; the raw value wins only if no file "Г©" exists and "é"
    // does. If neither exists, the decoded form is returned.
    std::string decoded = Cp1251ToUtf8(value);
    // A path with characters the code page lacks was stored as its own bytes.
    if (decoded != value && !IsExistingFile(decoded) && IsExistingFile(value)) return value;
    return decoded;
}

}  // namespace zerkalon
