// The settings file: a fuzzed starting file, then a series of fuzzed writes.
// After each write, every value written so far reads back as written (through
// a fresh reader, from the disk), every other key a reader can see (the
// program's own keys and names from the fuzzed alphabet) keeps its value, and
// the file differs from the one before only in the written key's line plus at
// most a new section header, a blank line and a line break added to the line
// the new key follows. Bad names and values must be refused with the
// documented errors and leave the file untouched.
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/cp1251_case.h"
#include "storage/file_io.h"
#include "storage/ini_file.h"
#include "storage/safe_save.h"

using zerkalon::IniFile;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A scratch folder in memory when the machine has one, removed at exit.
const std::string& ScratchFile() {
    static const std::string path = [] {
        char tmpl[64] = "/dev/shm/zerkalon-ini-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::snprintf(tmpl, sizeof tmpl, "/tmp/zerkalon-ini-fuzz-XXXXXX");
            if (!::mkdtemp(tmpl)) std::abort();
        }
        static std::string dir = tmpl;
        std::atexit([] {
            ::unlink((dir + "/zerkalon.ini").c_str());
            ::rmdir(dir.c_str());
        });
        return dir + "/zerkalon.ini";
    }();
    return path;
}

std::string Slurp(const std::string& path) {
    try {
        return zerkalon::ReadFileBytes(path);
    } catch (const zerkalon::StorageError&) {
        return {};
    }
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

std::size_t LineCount(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        if (IsBreak(s[i])) ++n;
    }
    return n;
}

// Names from a tiny alphabet so writes often meet each other and the
// starting file's names (with letter case and blanks varied).
std::string Name(FuzzedDataProvider& in) {
    static const char kAlphabet[] = {'a', 'A', 'b', '\xE0', '\xC0', '\xB8', '\xA8', ' ',
                                     '=', '[', ']', ';',    '\t',   '"',    '\r'};
    std::string name;
    const std::size_t len = in.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t i = 0; i < len; ++i)
        name += kAlphabet[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kAlphabet - 1)];
    return name;
}

std::string Upper(const std::string& s) { return zerkalon::UpperCaseText(s); }

// Keys a reader may look at: the program's own and a few from the alphabet above.
const std::pair<std::string, std::string> kProbes[] = {
    {"Files", "Rulez"},
    {"Files", "Dictionary"},
    {"Settings", "MinWordLength"},
    {"Settings", "UpperCase"},
    {"Sizes", "Height"},
    {"a", "b"},
    {"A", "a"},
    {"b", "a"},
    {"\xE0", "\xC0"},
    {"a b", "b"},
    {"[a", "b"},
};

std::vector<std::string> Probe(const std::string& path) {
    IniFile ini(path);
    std::vector<std::string> values;
    for (const auto& [section, key] : kProbes) values.push_back(ini.ReadString(section, key, "\x01missing"));
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 14) return 0;
    FuzzedDataProvider in(data, size);
    const std::string& path = ScratchFile();
    const std::string start = in.ConsumeRandomLengthString(4096);
    { zerkalon::SaveFile(path, start); }

    // (SECTION, KEY) upper-cased -> the value last written.
    std::map<std::pair<std::string, std::string>, std::string> written;
    for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
        const std::string section = Name(in);
        const std::string key = Name(in);
        std::string value = in.ConsumeRandomLengthString(in.ConsumeBool() ? 16 : 3000);
        const std::string before = Slurp(path);
        std::vector<std::string> probesBefore = Probe(path);

        IniFile ini(path);
        bool refused = false;
        try {
            ini.WriteString(section, key, value);
        } catch (const std::invalid_argument&) {
            refused = true;
        } catch (const zerkalon::SettingsWriteError&) {
            refused = true;
            // Only a value that cannot stand on one line is refused this way here.
            Check(value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos);
        }
        const std::string after = Slurp(path);
        if (refused) {
            Check(after == before);
            continue;
        }
        written[{Upper(section), Upper(key)}] = value;
        for (std::size_t p = 0; p < std::size(kProbes); ++p)
            if (Upper(kProbes[p].first) == Upper(section) && Upper(kProbes[p].second) == Upper(key))
                probesBefore[p] = value.substr(0, zerkalon::kIniValueMax);
        Check(Probe(path) == probesBefore);

        // Everything written so far reads back, through the writer and a fresh reader.
        Check(ini.ReadString(section, key, "\x01") == value.substr(0, zerkalon::kIniValueMax));
        IniFile fresh(path);
        for (const auto& [name, v] : written)
            Check(fresh.ReadString(name.first, name.second, "\x01") == v.substr(0, zerkalon::kIniValueMax));

        // Other lines kept byte for byte: strip the common head and tail; what
        // was removed lies within one line, what was added is at most the key
        // line, a section header and a blank line (plus a completed break).
        std::size_t head = 0;
        while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
        std::size_t tail = 0;
        while (tail < before.size() - head && tail < after.size() - head &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        const std::string removed = before.substr(head, before.size() - head - tail);
        const std::string added = after.substr(head, after.size() - head - tail);
        Check(LineCount(removed) <= 1);
        Check(LineCount(added) <= 4);
        // The value went in whole.
        Check(after.find(value) != std::string::npos);
    }
    return 0;
}
