#include "storage/data_files.h"

#include <sys/stat.h>

#include "engine/collation.h"
#include "engine/errors.h"
#include "engine/rules_table.h"
#include "engine/word_list.h"
#include "storage/file_io.h"
#include "storage/safe_save.h"
#include "storage/text_area.h"

namespace zerkalon {

bool IsExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadTextAreaText(const std::string& path, std::size_t capacity) {
    // One byte past the capacity is enough to know the text is too large, so
    // a huge file never has to fit in memory.
    const std::string raw = ReadFileBytes(path, {.stopAtNul = true, .maxBytes = capacity + 1, .regularOnly = true});
    // Line breaks only grow when made CR LF: past the capacity now means past
    // it at the end.
    if (raw.size() > capacity) throw TextAreaCapacityError();
    return NormalizeTextAreaText(raw, capacity);
}

void LoadWordList(WordList& list, const std::string& path) { list.SetText(ReadRegularFile(path, kTextAreaCapacity)); }

void SaveWordList(const WordList& list, const std::string& path) { SaveFile(path, list.Text()); }

void LoadRulesFile(RulesTable& rules, const std::string& path) { LoadWordList(rules.Strings(), path); }

void SaveRulesFile(const RulesTable& rules, const std::string& path) { SaveWordList(rules.Strings(), path); }

void SaveTextFile(std::string_view text, const std::string& path) { SaveFile(path, text); }

}  // namespace zerkalon
