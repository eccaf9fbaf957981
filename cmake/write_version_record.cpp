// Build helper: writes the version record that the build embeds in a program.
//   zerkalon_write_version_record <output file> <file version> <product version>
#include <cstdio>
#include <exception>
#include <fstream>

#include "storage/version_record.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output file> <file version> <product version>\n", argv[0]);
        return 2;
    }
    try {
        const std::string record = zerkalon::SerializeVersionBlock(zerkalon::StandardVersionRecord(argv[2], argv[3]));
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
