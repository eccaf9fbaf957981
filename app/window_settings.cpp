/*
 * Carries the window's settings between WindowSettings and the settings file. The search switches
 * go through one table that both the reader and the writer walk, so an entry added there is stored
 * and restored alike. The word length, the lexicon flag and the bounds are named separately in
 * each function and must be kept in step by hand.
 */
#include "app/window_settings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "storage/ini_file.h"
#include "storage/settings.h"

namespace zerkalon {
namespace {

// The search options' switches and their keys, in the order they are written.
struct OptionKey {
    const char* name;
    // A pointer to member, so one table serves whichever SearchOptions object it is applied to.
    bool SearchOptions::*flag;
};
constexpr OptionKey kOptionKeys[] = {
    {"UpperCase", &SearchOptions::upperCase},
    {"UniqOnly", &SearchOptions::onlyNewWords},
    {"LowerCase", &SearchOptions::lowerCase},
    {"LatAlso", &SearchOptions::latinAlsoAllowed},
};

}  // namespace

WindowSettings ReadWindowSettings(const std::string& userFolder) {
    IniFile ini(SettingsPath(userFolder));
    WindowSettings settings;
    SearchOptions& options = settings.options;
    const int length = ini.ReadInteger(kSettingsSection, "MinWordLength", SearchOptions::kMinWordLengthLow);
    // Clamped as an int before narrowing: a stored 65546 gives 100, whereas narrowing first would
    // wrap it to 10, which looks valid.
    options.minWordLength = static_cast<std::int16_t>(
        std::clamp<int>(length, SearchOptions::kMinWordLengthLow, SearchOptions::kMinWordLengthHigh));
    for (const OptionKey& key : kOptionKeys) options.*key.flag = ini.ReadBool(kSettingsSection, key.name, false);
    settings.lexicon = ini.ReadBool(kSettingsSection, "Lexicon", true);

    WindowBounds& bounds = settings.bounds;
    // Each bound's initial value is its own fallback: a file holding just Width=800 gives 800 by
    // 500 at 20, 20.
    bounds.height = ini.ReadInteger(kSizesSection, "Height", bounds.height);
    bounds.width = ini.ReadInteger(kSizesSection, "Width", bounds.width);
    bounds.top = ini.ReadInteger(kSizesSection, "Top", bounds.top);
    bounds.left = ini.ReadInteger(kSizesSection, "Left", bounds.left);
    return settings;
}

void WriteWindowSettings(const std::string& userFolder, const WindowSettings& settings) {
    const WindowBounds& bounds = settings.bounds;
    std::vector<IniValue> values = {
        {kSizesSection, "Height", std::to_string(bounds.height)},
        {kSizesSection, "Width", std::to_string(bounds.width)},
        {kSizesSection, "Top", std::to_string(bounds.top)},
        {kSizesSection, "Left", std::to_string(bounds.left)},
        {kSettingsSection, "MinWordLength", std::to_string(settings.options.minWordLength)},
    };
    // The switches land between MinWordLength and Lexicon, in table order.
    for (const OptionKey& key : kOptionKeys)
        values.push_back({kSettingsSection, key.name, settings.options.*key.flag ? "1" : "0"});
    values.push_back({kSettingsSection, "Lexicon", settings.lexicon ? "1" : "0"});
    // One replacement of the file: a failed close leaves the old values whole.
    IniFile(SettingsPath(userFolder)).WriteStrings(values);
}

}  // namespace zerkalon
