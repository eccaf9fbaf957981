// The version record reader on arbitrary bytes: taken as a program file (the
// ELF section search, then the record lookups the About window makes) and as
// a record on its own. Values found must lie inside the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/elf_section.h"
#include "storage/version_record.h"

namespace {

void Inside(std::string_view outer, std::string_view part) {
    if (part.data() && (part.data() < outer.data() || part.data() + part.size() > outer.data() + outer.size()))
        std::abort();
}

void LookUp(std::string_view record) {
    for (std::string_view path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\041904E3\\FileVersion",
                                  "\\\\stringfileinfo\\\\041904e3\\\\"}) {
        if (const auto value = zerkalon::QueryVersionValue(record, path)) Inside(record, *value);
    }
    const std::string version = zerkalon::FileVersionFromRecord(record);
    if (version.size() > record.size() && version != "0.0") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto record = zerkalon::ReadElfSectionFromImage(bytes, zerkalon::kVersionRecordSection,
                                                              zerkalon::kMaxVersionRecordSize)) {
        if (record->size() > size) std::abort();
        LookUp(*record);
    }
    LookUp(bytes);
    return 0;
}
