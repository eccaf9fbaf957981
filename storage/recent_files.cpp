/*
 * Keeps a list of recent paths per file kind in numbered keys of the settings file. Adding and
 * removing each hand a pure list function to one shared routine, which reads the slots, applies
 * the function and writes the result back in a single save, all under one lock. Plain reading
 * takes no lock here and tidies just the copy it returns.
 */
#include "storage/recent_files.h"

#include <algorithm>
#include <utility>

#include "storage/file_lock.h"
#include "storage/ini_file.h"
#include "storage/settings.h"

namespace zerkalon {
namespace {

std::string KeyPrefix(FileKind kind) {
    switch (kind) {
        case FileKind::Dictionary:
            return "Dictionary";
        case FileKind::Rules:
            return "Rules";
        case FileKind::SourceText:
            break;
    }
    return "Text";
}

std::string Key(FileKind kind, std::size_t slot) { return KeyPrefix(kind) + std::to_string(slot + 1); }

// The stored entries of a kind, and how many slots up to the last one in use.
struct Stored {
    std::vector<std::string> paths;
    // Exceeds paths.size() when there are gaps: with slots 1 and 3 filled, paths holds two entries
    // and this is 3.
    std::size_t slotsUsed = 0;
};

Stored ReadStored(IniFile& ini, FileKind kind) {
    Stored stored;
    for (std::size_t slot = 0; slot < kRecentFilesMax; ++slot) {
        const std::string value = ini.ReadString(kRecentFilesSection, Key(kind, slot), "");
        if (value.empty()) continue;
        stored.paths.push_back(FilePathFromSetting(value));
        stored.slotsUsed = slot + 1;
    }
    return stored;
}

// Read, change and write back under the folder's lock; slots the new list no
// longer fills are emptied.
template <typename Change>
void UpdateStored(const std::string& settingsDir, FileKind kind, Change change) {
    const std::string path = SettingsPath(settingsDir);
    // Must precede the read, or another writer's entry could be lost between read and save.
    // WriteStrings locks the same folder again, which nests within the thread.
    const FolderLock lock(path);
    IniFile ini(path);
    const Stored stored = ReadStored(ini, kind);
    const std::vector<std::string> updated = change(stored.paths);
    // Recording the file that is already first in a tidy list ends here without a save; gaps
    // between slots then stay.
    if (updated == stored.paths) return;
    std::vector<IniValue> values;
    // Going from three used slots to two entries writes the third key as empty, which ReadStored
    // skips.
    for (std::size_t slot = 0; slot < std::max(updated.size(), stored.slotsUsed); ++slot)
        values.push_back({kRecentFilesSection, Key(kind, slot),
                          slot < updated.size() ? SettingFromFilePath(updated[slot]) : std::string()});
    ini.WriteStrings(values);
}

}  // namespace

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path, std::size_t max) {
    std::vector<std::string> result;
    if (!path.empty()) result.push_back(path);
    // Paths are compared as exact text, so two spellings of one file stay separate entries.
    for (std::string& entry : list)
        if (!entry.empty() && std::find(result.begin(), result.end(), entry) == result.end())
            result.push_back(std::move(entry));
    if (result.size() > max) result.resize(max);
    return result;
}

std::vector<std::string> WithoutRecentFile(std::vector<std::string> list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    return WithRecentFile(std::move(list), {});
}

std::vector<std::string> ReadRecentFiles(const std::string& settingsDir, FileKind kind) {
    IniFile ini(SettingsPath(settingsDir));
    return WithRecentFile(ReadStored(ini, kind).paths, {});
}

void AddRecentFile(const std::string& settingsDir, FileKind kind, const std::string& path) {
    UpdateStored(settingsDir, kind,
                 [&path](std::vector<std::string> list) { return WithRecentFile(std::move(list), path); });
}

void RemoveRecentFile(const std::string& settingsDir, FileKind kind, const std::string& path) {
    UpdateStored(settingsDir, kind,
                 [&path](std::vector<std::string> list) { return WithoutRecentFile(std::move(list), path); });
}

}  // namespace zerkalon
