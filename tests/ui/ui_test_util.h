// Helpers of the widget tests: typing, key presses, and recording message boxes.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/fs_helpers.h"
#include "ui/error_display.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"

namespace uitest {

// Types UTF-8 text one character at a time (Qt 6.4 aborts on non-ASCII
// keyClicks) into the focused editor inside `w`, or into `w` itself.
inline void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        QWidget* target = w->findChild<QLineEdit*>();
        if (!target || !target->isVisible()) target = w;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// A key press sent to the open cell editor inside `w` if there is one.
inline void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = w->findChild<QLineEdit*>();
    if (!target || !target->isVisible()) target = w;
    QTest::keyClick(target, key, mods);
}

// Records every message box and question instead of showing it. A question
// takes the next planned answer (a button's label); unplanned, it is
// answered "Не сохранять" where that is offered, else cancelled.
struct BoxRecorder {
    std::vector<zerkalon::ui::MessageBoxCall> boxes;
    std::vector<zerkalon::ui::QuestionCall> questions;
    std::vector<QString> plannedAnswers;
    BoxRecorder() {
        zerkalon::ui::MessageBoxes::SetShowerForTesting(
            [this](const zerkalon::ui::MessageBoxCall& call) { boxes.push_back(call); });
        zerkalon::ui::Questions::SetAskerForTesting([this](const zerkalon::ui::QuestionCall& call) {
            questions.push_back(call);
            QString answer = QString::fromUtf8("Не сохранять");
            if (!plannedAnswers.empty()) {
                answer = plannedAnswers.front();
                plannedAnswers.erase(plannedAnswers.begin());
            }
            const auto at = call.answers.indexOf(answer);
            return at >= 0 ? static_cast<int>(at) : static_cast<int>(call.answers.size()) - 1;
        });
    }
    ~BoxRecorder() {
        zerkalon::ui::MessageBoxes::SetShowerForTesting(nullptr);
        zerkalon::ui::Questions::SetAskerForTesting(nullptr);
    }
};

// A program folder of its own for each test (removed afterwards), the file
// dialogs' remembered folders forgotten, and main windows started over it.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override { zerkalon::ui::QtFileDialogs::ResetForTesting(); }

    std::unique_ptr<zerkalon::ui::MainWindow> Start() {
        auto form = std::make_unique<zerkalon::ui::MainWindow>(dir.string());
        form->show();
        return form;
    }
    static void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }

    test::TempDir scratch;
    std::filesystem::path dir = scratch.path;
};

}  // namespace uitest
