// Saves of any content over every kind of target a name can stand for, with
// the disk filling up at any point: a save that succeeds leaves exactly the
// new content where the name points, with the target's mode and links kept;
// one that fails leaves the old content; neither leaves a file behind.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/safe_save.h"

namespace fs = std::filesystem;
using namespace zerkalon;

namespace {

std::size_t diskLeft = 0;
std::size_t LimitedDisk(std::size_t requested) {
    const std::size_t taken = requested < diskLeft ? requested : diskLeft;
    diskLeft -= taken;
    return taken;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Spit(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

const fs::path& Folder() {
    static const fs::path dir = [] {
        char pattern[] = "/tmp/zerkalon-save-fuzz-XXXXXX";
        return fs::path(mkdtemp(pattern));
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int shape = data[0] % 5;  // plain file, none yet, link, dangling link, hard-linked file
    const bool diskFills = data[1] & 0x80;
    const std::size_t room = data[1] & 0x7F;
    const std::string_view content(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string old = "old content\n";

    const fs::path dir = Folder();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    const fs::path name = dir / "file.zkw", target = dir / "target.zkw", other = dir / "other.zkw";
    switch (shape) {
        case 0:
            Spit(name, old);
            ::chmod(name.c_str(), 0640);
            break;
        case 1:
            break;
        case 2:
            Spit(target, old);
            fs::create_symlink(target.filename(), name);
            break;
        case 3:
            fs::create_symlink(target.filename(), name);
            break;
        case 4:
            Spit(name, old);
            fs::create_hard_link(name, other);
            break;
    }
    const std::set<std::string> before = Names(dir);
    const bool hadContent = shape == 0 || shape == 2 || shape == 4;

    diskLeft = room;
    if (diskFills) SetSaveWriteLimiterForTesting(LimitedDisk);
    bool saved = true;
    try {
        SaveFile(name.string(), content);
    } catch (const SaveWriteError&) {
        saved = false;
    }
    SetSaveWriteLimiterForTesting(nullptr);
    if (!diskFills) Check(saved);

    const fs::path end = (shape == 2 || shape == 3) ? target : name;
    if (saved) {
        Check(Slurp(end) == content);
        if (shape == 0) Check((fs::status(name).permissions() & fs::perms::all) == fs::perms(0640));
        if (shape == 4) Check(fs::hard_link_count(name) == 2 && Slurp(other) == content);
    } else if (hadContent) {
        Check(Slurp(end) == old);
    } else {
        Check(!fs::exists(end) || Slurp(end).empty());
    }
    if (shape == 2 || shape == 3) Check(fs::is_symlink(name));
    // Nothing else is left in the folder: no temporary copy, no backup.
    std::set<std::string> after = Names(dir);
    if (shape == 1 || shape == 3) after.erase(end.filename().string());
    Check(after == before);
    return 0;
}
