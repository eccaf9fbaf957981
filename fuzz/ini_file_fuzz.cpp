// The settings file on arbitrary content: reading never fails, and a write
// changes the key written and nothing else that a reader can see.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ini_file.h"

using zerkalon::IniFile;

namespace {

const std::string& ScratchPath() {
    // tmpfs when there is one: every write is flushed to disk.
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) + "/zerkalon-ini-fuzz-" +
        std::to_string(getpid()) + ".ini";
    return path;
}

const std::vector<std::pair<std::string, std::string>> kProbes = {
    {"Files", "Rulez"}, {"Files", "Dictionary"}, {"Settings", "MinWordLength"}, {"Settings", "UpperCase"},
    {"Sizes", "Height"}, {"Sizes", "Width"}, {"a", "b"}, {"a", "c"}, {"b", "a"},
};

std::vector<std::string> ReadAll(const std::string& path) {
    IniFile ini(path);
    std::vector<std::string> values;
    for (const auto& [section, key] : kProbes) values.push_back(ini.ReadString(section, key, "\x01missing"));
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // First byte: which probe to write; the next up to 8 bytes: the value
    // (without CR, LF, NUL); the rest: the file.
    const std::size_t which = data[0] % kProbes.size();
    std::string value;
    std::size_t i = 1;
    for (; i < size && i < 9 && data[i] != '|'; ++i)
        if (data[i] != '\r' && data[i] != '\n' && data[i] != '\0') value += static_cast<char>(data[i]);
    const std::string file(reinterpret_cast<const char*>(data) + i, size - i);
    const std::string& path = ScratchPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

    std::vector<std::string> before = ReadAll(path);
    IniFile(path).WriteString(kProbes[which].first, kProbes[which].second, value);
    const std::vector<std::string> after = ReadAll(path);
    before[which] = value;
    if (after != before) std::abort();
    unlink(path.c_str());
    return 0;
}
