// The boxes of an open or a plain save answered as a user answers them, for the tests of what a
// read takes and tells.
#pragma once

#include "app/op.h"
#include "formats/selfil.h"
#include "platform/ui.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

namespace readtest {

// Answers every box and window of an open or a save: the questions before an open (save the changed
// list: No; add to it: No, replace it), the question of a plain save after a read in part (No; then
// the Save As dialog, cancelled). Every other box tells of something a read did not take; they are
// kept in `told`.
struct Answers : platform::Dialogs {
    platform::Dialogs* prev;
    std::vector<std::string> told;
    int save_asked = 0;
    bool exit_yes = false;   // Yes to the question at exit whether to save the list
    Answers() : prev(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Answers() override { platform::set_dialogs(prev); }
    int msgbox(const std::string& text, int, const std::string&) override
    {
        if (exit_yes && test::matches_text(1030, text)) return platform::vbYes;
        if (test::matches_text(1030, text) || test::matches_text(1290, text)) return platform::vbNo;
        // the file names no datum, or not the list's, or its format is asked: no loss
        for (int n : {2440, 2460, 2470, 2990, 3000})
            if (test::matches_text(n, text)) return platform::vbOK;
        // a question before a save replaces a file: No
        for (int n : {8601, 9360, 9361})
            if (test::matches_text(n, text)) {
                ++save_asked;
                return platform::vbNo;
            }
        told.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        if (name == "op") return app::Op::run_shown(w);
        if (name == "selfil") {
            w->show();
            static_cast<formats::selfil*>(w)->OK_Click(1);   // Cancel
            return platform::ModalAccepted;
        }
        ADD_FAILURE() << "unexpected window " << name;
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
};

}   // namespace readtest
