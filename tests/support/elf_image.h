// Test helper: builds small ELF files in memory, holding just the named
// sections given (no code), in either class and byte order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct ElfLayout {
    bool is64 = true;
    bool bigEndian = false;
    // Section count kept in section 0 instead of the file header, as files with
    // very many sections do.
    bool extendedNumbering = false;
    std::vector<std::pair<std::string, std::string>> sections;  // name, contents
    std::uint32_t sectionType = 1;                              // SHT_PROGBITS; 8 = SHT_NOBITS
};

class ElfWriter {
public:
    explicit ElfWriter(bool bigEndian) : big_(bigEndian) {}
    void Put(std::string& out, std::size_t at, std::uint64_t v, std::size_t width) const {
        if (out.size() < at + width) out.resize(at + width, '\0');
        for (std::size_t i = 0; i < width; ++i)
            out[at + (big_ ? width - 1 - i : i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

private:
    bool big_;
};

// Layout: file header, section contents, section-name table, section headers
// (a null section, the sections given, the name table last).
inline std::string MakeElf(const ElfLayout& layout) {
    const ElfWriter w(layout.bigEndian);
    const std::size_t addr = layout.is64 ? 8 : 4;
    const std::size_t headerSize = layout.is64 ? 64 : 52;
    const std::size_t shentsize = layout.is64 ? 64 : 40;

    std::string file(headerSize, '\0');
    file[0] = 0x7F;
    file[1] = 'E';
    file[2] = 'L';
    file[3] = 'F';
    file[4] = layout.is64 ? 2 : 1;
    file[5] = layout.bigEndian ? 2 : 1;
    file[6] = 1;

    struct Entry {
        std::uint32_t name, type;
        std::uint64_t offset, size;
    };
    std::vector<Entry> entries{{0, 0, 0, 0}};
    std::string names(1, '\0');
    for (const auto& [name, contents] : layout.sections) {
        entries.push_back({static_cast<std::uint32_t>(names.size()), layout.sectionType, file.size(), contents.size()});
        names += name + '\0';
        if (layout.sectionType != 8) file += contents;
    }
    entries.push_back({static_cast<std::uint32_t>(names.size()), 3, file.size() + 0, 0});
    names += std::string(".shstrtab") + '\0';
    entries.back().offset = file.size();
    entries.back().size = names.size();
    file += names;
    while (file.size() % 8) file.push_back('\0');

    const std::uint64_t shoff = file.size();
    const std::uint64_t shnum = entries.size();
    if (layout.extendedNumbering) entries[0].size = shnum;
    for (const Entry& e : entries) {
        const std::size_t at = file.size();
        file.resize(at + shentsize, '\0');
        w.Put(file, at + 0, e.name, 4);
        w.Put(file, at + 4, e.type, 4);
        w.Put(file, at + (layout.is64 ? 24 : 16), e.offset, addr);
        w.Put(file, at + (layout.is64 ? 32 : 20), e.size, addr);
    }
    w.Put(file, layout.is64 ? 40 : 32, shoff, addr);
    w.Put(file, layout.is64 ? 58 : 46, shentsize, 2);
    w.Put(file, layout.is64 ? 60 : 48, layout.extendedNumbering ? 0 : shnum, 2);
    w.Put(file, layout.is64 ? 62 : 50, shnum - 1, 2);
    return file;
}

}  // namespace test
