// The program as main() starts it, for tests that write their own settings file first: the
// program's start-up installation (print::program_install) and the main window's Form_Load in a
// fresh program folder, offscreen; and a responder that answers every dialog and records it.
#pragma once

#include "mainwin_support.h"

#include "core/hooks.h"
#include "edit/hooks.h"
#include "link/hooks.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/window/edit_track.h"
#include "map/window/t_to_r.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "print/install.h"
#include "print/program.h"
#include "support/scripted.h"

#include <QWidget>
#include <string>
#include <vector>

namespace progtest {

// Answers every box with OK (or Yes), accepts the about box and the language choice, closes every
// other modal window, and records what it showed: the tests check the record.
class Recorder : public platform::Dialogs {
public:
    Recorder() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Recorder() override { platform::set_dialogs(prev_); }
    std::vector<std::string> boxes;    // texts of the message boxes
    std::vector<std::string> modals;   // object names of the modal windows
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        const int buttons = style & 7;
        return buttons == platform::vbYesNo || buttons == platform::vbYesNoCancel ? platform::vbYes : platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        modals.push_back(name);
        return name == "about" ? platform::ModalAccepted : platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override { return {}; }

private:
    platform::Dialogs* prev_;
};

class ProgramTest : public mainwin::MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        map::drawing_reset();
        map::map_render_reset();
        print::program_install();
    }
    void TearDown() override
    {
        map::zeich_st::unload();
        map::zeich::unload();
        map::T_to_R::unload();
        map::T_to_R2::unload();
        map::drawing_reset();
        map::map_render_reset();
        map::track_mark_reset();
        map::track_eval_reset();
        map::edit_track_reset();
        print::print_reset();
        MainWinTest::TearDown();
        core::hooks_reset();
        rlink::hooks_reset();
        edit::hooks_reset();
        app::hooks_reset();
    }
    // The start-up as main() runs it, on the settings file as the test wrote it.
    app::Form1& start_program()
    {
        app::Form1& f = app::Form1::instance();
        f.Form_Load();
        return f;
    }
};

}   // namespace progtest
