#include "settings.h"

#include <algorithm>
#include <exception>

#include "app_dir.h"
#include "cp1251_utf8.h"
#include "data_files.h"
#include "errors.h"
#include "ini_file.h"
#include "search_options.h"

namespace zerkalon {
namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kSizesSection = "Sizes";
constexpr const char* kOptionKeys[4] = {"UpperCase", "UniqOnly", "LowerCase", "LatAlso"};  // CheckBox1..4

}  // namespace

std::string SettingsPath(std::string_view appDir) { return AppFile(appDir, kSettingsFileName); }

void RunStartUp(MainFormControls& form, const std::string& appDir) {
    IniFile ini(SettingsPath(appDir));
    std::exception_ptr firstError;
    const auto step = [&](auto&& work) {
        try {
            work();
        } catch (const Error&) {
            if (!firstError) firstError = std::current_exception();
        }
    };

    // A missing key and an empty one both end at the default file.
    const std::string rules = FilePathFromSetting(ini.ReadString(kFilesSection, kRulesKey, ""));
    step([&] { StartUpLoadRules(form.Rules(), form.RulPath(), rules, AppFile(appDir, kDefaultRulesName)); });
    const std::string dictionary = FilePathFromSetting(ini.ReadString(kFilesSection, kDictionaryKey, ""));
    step([&] {
        StartUpLoadDictionary(form.Memo1(), form.DictPath(), dictionary, AppFile(appDir, kDefaultDictionaryName));
    });

    const int low = SearchOptions::kMinWordLengthLow, high = SearchOptions::kMinWordLengthHigh;
    const int length = ini.ReadInteger(kSettingsSection, "MinWordLength", low);
    form.SetSpinnerPosition(std::clamp(length, low, high));
    for (int box = 1; box <= 4; ++box)
        form.SetCheckBoxChecked(box, ini.ReadBool(kSettingsSection, kOptionKeys[box - 1], false));

    WindowBounds bounds;
    bounds.height = ini.ReadInteger(kSizesSection, "Height", bounds.height);
    bounds.width = ini.ReadInteger(kSizesSection, "Width", bounds.width);
    bounds.top = ini.ReadInteger(kSizesSection, "Top", bounds.top);
    bounds.left = ini.ReadInteger(kSizesSection, "Left", bounds.left);
    form.SetBounds(bounds);

    form.ShowDictionaryPage();
    if (firstError) std::rethrow_exception(firstError);
}

void RunClose(MainFormControls& form, const std::string& appDir) {
    const WindowBounds bounds = form.Bounds();
    std::vector<IniValue> values = {
        {kSizesSection, "Height", std::to_string(bounds.height)},
        {kSizesSection, "Width", std::to_string(bounds.width)},
        {kSizesSection, "Top", std::to_string(bounds.top)},
        {kSizesSection, "Left", std::to_string(bounds.left)},
        {kSettingsSection, "MinWordLength", std::to_string(form.SpinnerPosition())},
    };
    for (int box = 1; box <= 4; ++box)
        values.push_back({kSettingsSection, kOptionKeys[box - 1], form.CheckBoxChecked(box) ? "1" : "0"});
    // One replacement of the file: a failed close leaves the old values whole.
    IniFile(SettingsPath(appDir)).WriteStrings(values);
}

void StoreFilePath(const std::string& appDir, std::string_view key, const std::string& path) {
    std::string cp1251;
    const bool representable = IsValidUtf8(path) && Utf8ToCp1251Exact(path, cp1251);
    IniFile(SettingsPath(appDir)).WriteString(kFilesSection, key, representable ? cp1251 : path);
}

std::string FilePathFromSetting(const std::string& value) {
    std::string decoded = Cp1251ToUtf8(value);
    // A path with characters the code page lacks was stored as its own bytes.
    if (decoded != value && !IsExistingFile(decoded) && IsExistingFile(value)) return value;
    return decoded;
}

}  // namespace zerkalon
