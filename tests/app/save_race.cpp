// The window's dictionary save racing other writers, through the application
// layer with no display: loads DICT as the dictionary page, then saves the
// page over the file again and again, as a user pressing "Сохранить" would,
// answering every "changed by another program" question with a merge, until
// the file STOP appears; then saves once more and exits. Run beside
// concurrent `zerkalon-cli --add` runs into DICT (tools/fault_concurrency_test.sh),
// afterwards the file must hold every word each of them added.
//   save_race DICT STOP
// Prints how many saves it made and how many asked; exit status 1 when a
// command failed.
#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>

#include "app/commands.h"
#include "tests/app/fake_window.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: save_race DICT STOP\n", stderr);
        return 2;
    }
    const std::string dict = argv[1], stop = argv[2];
    test::TempDir appFolder;
    test::FakeWindow window;
    test::FakeDialogs dialogs;
    try {
        dialogs.answers.push_back(dict);
        if (!zerkalon::app::LoadDictionaryCommand(window, dialogs, appFolder.Dir())) {
            std::fputs("save_race: the dictionary did not load\n", stderr);
            return 1;
        }
        int saves = 0;
        for (bool last = false; !last; ++saves) {
            last = Exists(stop);
            window.answers.assign(8, zerkalon::app::Answer::Merge);
            // Saved in place (Ctrl+S), as a user saves the dictionary again and again.
            if (!zerkalon::app::SaveDictionaryCommand(window, dialogs, appFolder.Dir(), false)) {
                std::fputs("save_race: a save was not made\n", stderr);
                return 1;
            }
        }
        std::printf("window saves: %d, of which %zu asked about another writer's change\n", saves,
                    window.questions.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save_race: %s\n", e.what());
        return 1;
    }
    return 0;
}
