/*
 * Finds a section by name in an ELF image and returns its bytes, from a file or from memory. Both
 * entry points wrap their input in a ByteSource and hand it to FindSection. There the identity
 * bytes choose a Layout and a byte order, the file header locates the section table, and one of
 * its entries locates the names that are compared. Offsets taken from the image pass a bounds
 * check before bytes are read there. A malformed image, an absent section and one over the size
 * limit all give nullopt.
 */
#include "storage/elf_section.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace zerkalon {
namespace {

// Random access to the bytes of an ELF image; Read fails outside the image.
class ByteSource {
public:
    using ReadFn = std::function<bool(std::uint64_t offset, std::size_t count, char* out)>;
    ByteSource(std::uint64_t size, ReadFn read) : size_(size), read_(std::move(read)) {}

    std::uint64_t size() const { return size_; }
    bool Contains(std::uint64_t offset, std::uint64_t count) const {
        // Written as a subtraction because offset + count could wrap in 64 bits; the first test
        // keeps the subtraction from going below zero. With size 100 and offset 90, a count of 10
        // fits and 11 does not.
        return offset <= size_ && count <= size_ - offset;
    }
    bool Read(std::uint64_t offset, std::size_t count, char* out) const {
        // The range is tested first, so a ReadFn is called only with ranges inside the image and
        // need not check them itself.
        return Contains(offset, count) && read_(offset, count, out);
    }

private:
    std::uint64_t size_;
    ReadFn read_;
};

constexpr unsigned char kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr int kClass32 = 1, kClass64 = 2;
constexpr int kDataLittle = 1, kDataBig = 2;
constexpr std::uint32_t kSectionNoBits = 8;       // SHT_NOBITS: occupies no file space
constexpr std::uint16_t kExtendedIndex = 0xFFFF;  // SHN_XINDEX

// Field offsets of the file header and section header of one ELF class.
struct Layout {
    // addrSize is the width of shoff and of a section's offset and size, the fields read here
    // whose width depends on the class. The initialisers below are positional, so they must follow
    // this order.
    std::size_t headerSize, shoff, shentsize, shnum, shstrndx, addrSize;
    std::size_t secHeaderSize, secName, secType, secOffset, secSize, secLink;
};
constexpr Layout kLayout32{52, 32, 46, 48, 50, 4, 40, 0, 4, 16, 20, 24};
constexpr Layout kLayout64{64, 40, 58, 60, 62, 8, 64, 0, 4, 24, 32, 40};

class Decoder {
public:
    explicit Decoder(bool bigEndian) : big_(bigEndian) {}
    std::uint64_t Get(const char* p, std::size_t width) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Bytes are taken from the most significant down. Little-endian 34 12 reads p[1] =
            // 0x12, then p[0] = 0x34, giving 0x1234. The width must not exceed 8.
            const auto byte = static_cast<unsigned char>(p[big_ ? i : width - 1 - i]);
            v = (v << 8) | byte;
        }
        return v;
    }

private:
    bool big_;
};

// A section header widened to fit both classes. The values are as the image states them and need
// checking before use.
struct Section {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

std::optional<std::string> FindSection(const ByteSource& src, std::string_view name, std::size_t maxSize) {
    char ident[16];
    if (!src.Read(0, sizeof ident, ident) || std::memcmp(ident, kElfMagic, 4) != 0) return std::nullopt;
    const int elfClass = static_cast<unsigned char>(ident[4]), data = static_cast<unsigned char>(ident[5]);
    if ((elfClass != kClass32 && elfClass != kClass64) || (data != kDataLittle && data != kDataBig))
        return std::nullopt;
    const Layout& L = elfClass == kClass64 ? kLayout64 : kLayout32;
    const Decoder d(data == kDataBig);

    // Large enough for the bigger of the two file headers, 64 bytes against 52.
    char header[64];
    if (!src.Read(0, L.headerSize, header)) return std::nullopt;
    const std::uint64_t shoff = d.Get(header + L.shoff, L.addrSize);
    const std::uint64_t shentsize = d.Get(header + L.shentsize, 2);
    std::uint64_t shnum = d.Get(header + L.shnum, 2);
    std::uint64_t shstrndx = d.Get(header + L.shstrndx, 2);
    // shoff of 0 means there is no section table. The other two tests protect the arithmetic
    // below: size - shoff cannot go negative, and shentsize is never 0 as a divisor. Entries
    // larger than the known header are accepted, with shentsize as the stride.
    if (shoff == 0 || shoff > src.size() || shentsize < L.secHeaderSize) return std::nullopt;

    auto readSection = [&](std::uint64_t index, Section& s) {
        // An index equal to the quotient passes here, and Read then refuses it if the header would
        // cross the end.
        if (index > (src.size() - shoff) / shentsize) return false;  // also guards the product below
        char raw[64];
        if (!src.Read(shoff + index * shentsize, L.secHeaderSize, raw)) return false;
        s.name = static_cast<std::uint32_t>(d.Get(raw + L.secName, 4));
        s.type = static_cast<std::uint32_t>(d.Get(raw + L.secType, 4));
        s.offset = d.Get(raw + L.secOffset, L.addrSize);
        s.size = d.Get(raw + L.secSize, L.addrSize);
        s.link = static_cast<std::uint32_t>(d.Get(raw + L.secLink, 4));
        return true;
    };

    // Files with very many sections keep the true counts in section 0.
    if (shnum == 0 || shstrndx == kExtendedIndex) {
        Section first;
        if (!readSection(0, first)) return std::nullopt;
        // Each value is replaced only when its own header field carries the escape value, so one
        // may come from section 0 and the other from the file header.
        if (shnum == 0) shnum = first.size;
        if (shstrndx == kExtendedIndex) shstrndx = first.link;
    }
    // Also bounds the loop below. With a size of 1000, shoff 360 and 64-byte entries, at most 640
    // / 64 = 10 sections are accepted.
    if (shstrndx >= shnum || shnum > (src.size() - shoff) / shentsize) return std::nullopt;
    Section names;
    if (!readSection(shstrndx, names) || names.type == kSectionNoBits || !src.Contains(names.offset, names.size))
        return std::nullopt;

    std::string wanted(name);
    // Comparing the terminator too makes the match exact: ".text" does not match ".text.hot".
    wanted.push_back('\0');
    std::string candidate(wanted.size(), '\0');
    for (std::uint64_t i = 0; i < shnum; ++i) {
        Section s;
        if (!readSection(i, s)) return std::nullopt;  // the table runs past the end of the file
        // A name that would not fit before the end of the name table cannot match, so the section
        // is skipped and the search goes on. With 20 bytes of names, ".data" and its terminator
        // fit at offset 14 but not at 15.
        if (s.name > names.size || wanted.size() > names.size - s.name) continue;
        if (!src.Read(names.offset + s.name, candidate.size(), candidate.data()) || candidate != wanted) continue;
        // The first section with the name settles the result; a later one of the same name is not
        // tried. The limit is applied before memory is allocated for the contents, and an empty
        // section gives an empty string, not nullopt.
        if (s.type == kSectionNoBits || s.size > maxSize || !src.Contains(s.offset, s.size)) return std::nullopt;
        std::string contents(static_cast<std::size_t>(s.size), '\0');
        if (!src.Read(s.offset, contents.size(), contents.data())) return std::nullopt;
        return contents;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadElfSection(const std::string& path, std::string_view name, std::size_t maxSize) {
    // Only plain files: opening a pipe or device could block or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return std::nullopt;
    // The callback holds `in` by reference, so the source must not outlive the stream.
    const ByteSource src(static_cast<std::uint64_t>(end), [&in](std::uint64_t offset, std::size_t count, char* out) {
        // A read that hit the end leaves the stream failed, and later reads would fail too without
        // this.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(out, static_cast<std::streamsize>(count));
        // A short read, as when the file shrinks after its size was taken, counts as failure.
        return static_cast<std::size_t>(in.gcount()) == count;
    });
    return FindSection(src, name, maxSize);
}

std::optional<std::string> ReadElfSectionFromImage(std::string_view image, std::string_view name, std::size_t maxSize) {
    // Only the view is captured, not the bytes, so the caller's image must stay alive during the
    // call.
    const ByteSource src(image.size(), [image](std::uint64_t offset, std::size_t count, char* out) {
        std::memcpy(out, image.data() + offset, count);
        return true;
    });
    return FindSection(src, name, maxSize);
}

}  // namespace zerkalon
