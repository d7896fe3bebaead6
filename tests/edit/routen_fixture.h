// The route editor on the main window, opened from it: the edit subsystem and the main window's
// wiring installed, four waypoints A to D, helpers to set the route table and read the editor.
#pragma once

#include "../app/mainwin_support.h"

#include "app/entries.h"
#include "core/hooks.h"
#include "core/routes.h"
#include "edit/choosers.h"
#include "edit/routen.h"
#include "edit/waypoint.h"
#include "platform/cp1252.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace routenfix {

using edit::Routen;

class RoutenTest : public mainwin::MainWinTest {
protected:
    app::Form1* f = nullptr;
    void SetUp() override
    {
        MainWinTest::SetUp();
        // The subsystem states are reset before the edit wiring is installed, and reset again in
        // TearDown, so no route or editor state carries over between tests.
        edit::routen_reset();
        core::routes_reset();
        edit::edit_install();
        app::edit_wire();
        f = &app::Form1::instance();
        app::form1_hooks_install();
        app::sort_combo_fill();
        // Waypoints A to D get the comments "Com A" to "Com D" and second coordinates 8.0, 8.1,
        // 8.2 and 8.3, from `(n[0] - 'A') * 0.1`.
        for (const char* n : {"A", "B", "C", "D"}) add_wp(n, std::string("Com ") + n, deg(47, 8 + (n[0] - 'A') * 0.1));
    }
    void TearDown() override
    {
        edit::routen_reset();
        edit::waypoint_reset();
        core::routes_reset();
        MainWinTest::TearDown();
    }
    static void routes(const std::vector<std::pair<std::string, std::string>>& r)
    {
        core::rou.clear();
        for (const auto& [name, keys] : r) {
            core::rou_rec rec;
            rec.name = name;
            rec.keys = keys;
            core::rou.push_back(rec);
        }
        // rou_anz holds the highest index, not the count: two routes give 1, and an empty list
        // gives -1.
        core::rou_anz = int(r.size()) - 1;
        core::rou_akt = 0;
    }
    static Routen& w() { return Routen::instance(); }
    static std::vector<std::string> items(QComboBox* c)
    {
        std::vector<std::string> v;
        for (int i = 0; i < c->count(); ++i) v.push_back(platform::from_q(c->itemText(i)));
        return v;
    }
    static std::vector<std::string> lines()
    {
        std::vector<std::string> v;
        for (int i = 0; i < w().W_Liste->count(); ++i) v.push_back(platform::from_q(w().W_Liste->item(i)->text()));
        return v;
    }
    void open()
    {
        // The editor is opened through the main window's button, as a user would. A failed
        // assertion here only leaves this helper, so the calling test keeps running.
        f->Routen_akt->click();
        ASSERT_TRUE(core::rou_win_open);
        ASSERT_TRUE(w().isVisible());
    }
    // `act` shows the box with text `n`, answered with `answer`.
    static void answered(int n, int answer, const std::function<void()>& act)
    {
        // The scripted box must show text number n and is answered with `answer`. `done` then
        // fails the test if that box never appeared.
        test::Scripted s;
        s.box_text(n, answer);
        act();
        EXPECT_TRUE(s.done());
    }
    // Returns the stored name with its padding, so tests compare the trimmed name or the full
    // 16-character form.
    static std::string name(int i) { return core::rou[size_t(i)].name.str(); }
};

}   // namespace routenfix
