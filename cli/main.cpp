#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/cli_app.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A streamed run frees a chunk of text (about 5 MB) every few
    // milliseconds. glibc raises its mmap threshold past each such block
    // freed, after which they come from the worker threads' heaps and stay
    // there, free but resident: 45 MB more on a text of distinct words. A
    // fixed threshold hands every block of 4 MB or more back at once.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
    return zerkalon::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc));
}
