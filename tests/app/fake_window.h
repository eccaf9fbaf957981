// A main window of plain members, as the application layer sees it.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/window_port.h"
#include "engine/rules_table.h"
#include "storage/cp1251_utf8.h"
#include "storage/minimize_name.h"
#include "storage/text_encodings.h"
#include "tests/support/fs_helpers.h"

namespace test {

// A text of the window that counts its changes.
struct FakeText {
    std::string text;
    int changes = 0;
};

// A file name label in which every character is 1 pixel wide.
struct FakeLabel {
    std::string caption = ".";
    int width = 1000;
    void Show(const std::string& text, zerkalon::app::PathForm form) {
        caption =
            form == zerkalon::app::PathForm::AsGiven
                ? text
                : zerkalon::MinimizeName(text, width, [](std::string_view t) { return static_cast<int>(t.size()); });
    }
};

struct FakeWindow : zerkalon::app::WindowPort {
    FakeText dictionary, search;
    zerkalon::RulesTable rules;
    int rulesReplaced = 0;
    FakeLabel dictionaryName, rulesName, textName;

    std::string DictionaryText() const override { return dictionary.text; }
    void SetDictionaryText(std::string t) override {
        dictionary.text = std::move(t);
        ++dictionary.changes;
        edited.insert(zerkalon::FileKind::Dictionary);
    }
    std::string SearchText() const override { return search.text; }
    void SetSearchText(std::string t) override {
        searchUnicode.reset();
        search.text = std::move(t);
        ++search.changes;
        edited.insert(zerkalon::FileKind::SourceText);
    }
    zerkalon::RulesTable& Rules() override { return rules; }
    void RulesReplaced() override { ++rulesReplaced; }
    void ShowFileName(zerkalon::FileKind file, const std::string& text, zerkalon::app::PathForm form) override {
        Label(file).Show(text, form);
    }
    // The search page in Unicode: what was set so, else the working text's.
    std::optional<std::string> searchUnicode;
    std::string SearchTextUnicode() const override {
        return searchUnicode ? *searchUnicode : zerkalon::Cp1251ToUtf8(search.text);
    }
    void SetSearchTextUnicode(std::string utf8) override {
        if (utf8 == SearchTextUnicode()) return;
        search.text = zerkalon::Utf8ToWorkingText(utf8);
        searchUnicode = std::move(utf8);
        ++search.changes;
        edited.insert(zerkalon::FileKind::SourceText);
    }
    bool dictionaryForeign = false;
    bool DictionaryHoldsForeignCharacters() const override { return dictionaryForeign; }
    std::map<zerkalon::FileKind, zerkalon::app::OpenFile> openFiles;
    std::optional<zerkalon::app::OpenFile> OpenFileOf(zerkalon::FileKind file) const override {
        const auto it = openFiles.find(file);
        return it == openFiles.end() ? std::nullopt : std::optional(it->second);
    }
    void SetOpenFile(zerkalon::FileKind file, std::optional<zerkalon::app::OpenFile> open) override {
        if (open)
            openFiles[file] = *open;
        else
            openFiles.erase(file);
    }
    // Every change of a page's content marks it, as the window's do.
    std::set<zerkalon::FileKind> edited;
    bool IsEdited(zerkalon::FileKind file) const override { return edited.count(file) != 0; }
    void SetEdited(zerkalon::FileKind file, bool on) override {
        if (on)
            edited.insert(file);
        else
            edited.erase(file);
    }
    // Questions asked and the answers planned for them; an unplanned
    // question is cancelled.
    std::deque<zerkalon::app::Answer> answers;
    std::vector<std::string> questions;
    std::vector<std::string> notes;
    zerkalon::app::Answer Ask(const std::string& question, const std::vector<zerkalon::app::Answer>&) override {
        questions.push_back(question);
        if (answers.empty()) return zerkalon::app::Answer::Cancel;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(const std::string& note) override { notes.push_back(note); }
    std::vector<std::string> statusNotes;
    void ShowStatusNote(const std::string& note) override { statusNotes.push_back(note); }

    FakeLabel& Label(zerkalon::FileKind file) {
        switch (file) {
            case zerkalon::FileKind::Dictionary:
                return dictionaryName;
            case zerkalon::FileKind::Rules:
                return rulesName;
            default:
                return textName;
        }
    }
    // No file name was shown.
    bool NamesUntouched() const {
        return dictionaryName.caption == "." && rulesName.caption == "." && textName.caption == ".";
    }
};

struct FakeDialogs : zerkalon::app::FileDialogs {
    std::deque<std::optional<std::string>> answers;  // nullopt = cancel
    std::vector<zerkalon::app::FileDialogSetup> shown;
    std::vector<bool> wasSave;
    std::optional<std::string> Answer(const zerkalon::app::FileDialogSetup& setup, bool save) {
        shown.push_back(setup);
        wasSave.push_back(save);
        if (answers.empty()) return std::nullopt;  // an unplanned dialog is cancelled
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> ChooseOpenPath(const zerkalon::app::FileDialogSetup& s) override {
        return Answer(s, false);
    }
    std::optional<std::string> ChooseSavePath(const zerkalon::app::FileDialogSetup& s) override {
        return Answer(s, true);
    }
};

// Scratch folders for the program and the data files, a window and its
// file dialogs: what a command test starts from.
struct WindowWithFiles {
    TempDir appFolder, dataFolder;
    std::string appDir = appFolder.Dir();
    FakeDialogs dialogs;
    FakeWindow window;

    // The next file dialog is answered with `path` (nullopt: cancelled).
    void AnswerDialog(std::optional<std::string> path) { dialogs.answers.push_back(std::move(path)); }
};

}  // namespace test
