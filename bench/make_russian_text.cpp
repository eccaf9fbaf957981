// Writes the benchmarks' Russian-like text (russian_text.h) to a file.
//
// Usage: make_russian_text SIZE_MB OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/russian_text.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE_MB OUTPUT\n", argv[0]);
        return 2;
    }
    const std::size_t size = static_cast<std::size_t>(std::atof(argv[1]) * 1024 * 1024);
    const std::string text = zerkalon::bench::MakeRussianText(size);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
