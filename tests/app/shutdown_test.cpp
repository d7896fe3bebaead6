// The end of the program: the questions about unsaved data, the settings and window places
// written back, and the dependent windows following the main window's minimising.
#include "app/about.h"
#include "app/op2.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "platform/vb.h"
#include "mainwin_support.h"
#include "platform/profile.h"

#include <QPushButton>
#include <QWidget>
#include <algorithm>

using namespace mainwin;
using app::Form1;

namespace {

// Fixture that starts the main window settled and replaces the waypoint-save hook, so each test
// can count the save calls and choose whether they succeed through save_ok.
class Shutdown : public MainWinTest {
protected:
    Form1* f = nullptr;
    int saves = 0;
    // What the save hook returns. False makes "Yes, save" fail, which must stop the end.
    bool save_ok = true;
    void SetUp() override
    {
        MainWinTest::SetUp();
        f = &start_settled();
        core::hooks.wayp_datei_speichern = [this](int) {
            ++saves;
            return save_ok;
        };
    }
    // Reads the settings file on disk. A missing Opt or pos_main after Ende_Click shows that the
    // end was stopped before anything was written back.
    bool has(const std::string& key) const { return platform::profile_has(core::ini_path(), "Main", key); }
    // One waypoint, marked changed, with a file name, so question 1030 has a name to show
    // ("list.wp").
    void unsaved_list()
    {
        add_wp("A", "", {});
        core::wayp_changed = true;
        core::wayp_file = "/somewhere/list.wp";
    }
    void unsaved_track()
    {
        // The track has no points but is marked changed; the track question 1060 is still asked
        // and names "trip.t".
        core::track_resize(0);
        core::track_changed = true;
        core::track_file = "/somewhere/trip.t";
    }
};

}   // namespace

TEST_F(Shutdown, UnsavedWaypointsAskAndCancelKeepsTheProgramThenNoEndsItWithTheSettingsWritten)
{
    unsaved_list();
    {
        test::Scripted s;
        s.box_text(1030, vbCancel);
        f->Ende_Click();
        // The question names the file and offers Yes, No and Cancel with the exclamation style.
        EXPECT_NE(s.shown[0].find("list.wp"), std::string::npos);
        EXPECT_EQ(s.styles[0], platform::vbYesNoCancel | platform::vbExclamation);
    }
    EXPECT_FALSE(has("Opt"));
    EXPECT_FALSE(has("pos_main"));
    // the close box asks the same
    {
        test::Scripted s;
        s.box_text(1030, vbCancel);
        EXPECT_FALSE(f->close());
        EXPECT_TRUE(f->isVisible());
    }
    test::Scripted s;
    s.box_text(1030, vbNo);
    EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
    // "No" ends the program without calling the save hook, but the settings are still written.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(ini_value("Main", "Opt"), "0 0 " + std::to_string(f->Datum->ListIndex()));
    // On disk the value keeps a leading space ("Opt= 0 0 N"), while ini_value returns it without
    // one. The third field is the date list's index.
    EXPECT_NE(ini().find("Opt= 0 0 " + std::to_string(f->Datum->ListIndex()) + "\r\n"), std::string::npos);
    const std::string pos = ini_value("Main", "pos_main");
    // pos_main holds three fields. The last is 0, and an earlier one is written with one decimal,
    // such as "15.0".
    EXPECT_EQ(std::count(pos.begin(), pos.end(), ' '), 2);
    EXPECT_EQ(pos.substr(pos.size() - 2), " 0");
    EXPECT_NE(pos.find(".0 "), std::string::npos);
}

TEST_F(Shutdown, AFailedSaveKeepsTheProgramOpen)
{
    unsaved_list();
    save_ok = false;
    test::Scripted s;
    s.box_text(1030, vbYes);
    // The failed save shows message 1050, and Ende_Click returns without ProgramEnded.
    s.box_text(1050);
    f->Ende_Click();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(has("Opt"));
}

TEST_F(Shutdown, ListNoThenTrackCancelWritesNothing)
{
    unsaved_list();
    unsaved_track();
    test::Scripted s;
    s.box_text(1030, vbNo);
    // The list is asked about before the track. Cancel at the track question stops the end even
    // though the list was already answered.
    s.box_text(1060, vbCancel);
    f->Ende_Click();
    EXPECT_NE(s.shown[1].find("trip.t"), std::string::npos);
    EXPECT_FALSE(has("Opt"));
    EXPECT_TRUE(f->isVisible());
}

TEST_F(Shutdown, ATrackThatCannotBeSavedKeepsTheProgramOpen)
{
    unsaved_track();
    test::Scripted s;
    s.box_text(1060, vbYes);
    s.modal("op", app::Op::run_shown);   // no track writer: the job leaves no "OK"
    s.box_text(1070);
    f->Ende_Click();
    EXPECT_FALSE(has("Opt"));
}

TEST_F(Shutdown, AnEmptyListAsksNothingEvenWhenMarkedChanged)
{
    // A changed flag with no waypoints asks nothing; the program ends at once.
    core::wayp_changed = true;
    test::Scripted s;
    EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
    EXPECT_TRUE(s.shown.empty());
}

TEST_F(Shutdown, KeysThatDependOnTheLoadedDataAreStoredAsTheFirstKey)
{
    // Each sort key is chosen in the list and the program ended. Opt's first field is "2" for 2220
    // and "0" for the others. Choosing 1100 shows message 1280.
    for (int key : {1080, 1090, 1100, 2220}) {
        SCOPED_TRACE(key);
        for (int i = 0; i < f->sort->ListCount(); ++i)
            if (f->sort->List(i) == core::lang_text(key)) {
                test::Scripted s;
                if (key == 1100) s.box_text(1280);
                f->sort->set_ListIndex(i);
            }
        test::Scripted s;
        EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
        std::string opt = ini_value("Main", "Opt");
        EXPECT_EQ(core::str_token(opt, ' '), key == 2220 ? "2" : "0");
    }
}

TEST_F(Shutdown, TheDependentWindowsPlacesAreWrittenAndAMinimisedMapWindowIsRestoredFirst)
{
    QWidget panel, map;
    // Dependent windows are recognised by their "Form" property: "zeich_st" is the panel and
    // "zeich" is the map.
    panel.setProperty("Form", "zeich_st");
    map.setProperty("Form", "zeich");
    panel.setGeometry(40, 30, 100, 80);
    map.setGeometry(20, 10, 40, 28);
    panel.show();
    map.showMinimized();
    test::Scripted s;
    EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
    // The map is restored before its place is read, so pos_map holds its normal frame, not the
    // minimised one.
    EXPECT_FALSE(map.isMinimized());
    const QRect pg = panel.frameGeometry(), mg = map.frameGeometry();
    auto tw = [](double v) { return vb::format(v, "0.0"); };
    EXPECT_EQ(ini_value("Main", "pos_mapc"),
              tw(platform::px_to_twips_x(pg.x())) + " " + tw(platform::px_to_twips_y(pg.y())));
    // The larger side is compared after conversion to twips, because the x and y scales may
    // differ.
    const double big = std::max(platform::px_to_twips_x(mg.width()), platform::px_to_twips_y(mg.height()));
    EXPECT_EQ(ini_value("Main", "pos_map"),
              tw(platform::px_to_twips_x(mg.x())) + " " + tw(platform::px_to_twips_y(mg.y())) + " " + tw(big));
    // No route or waypoint window was shown, so their keys are not written.
    EXPECT_FALSE(has("pos_rou"));
    EXPECT_FALSE(has("pos_wp"));
}

TEST_F(Shutdown, AMinimisedMainWindowKeepsItsOldPlace)
{
    // The stored place must survive the end unchanged while the main window is minimised.
    core::ini_put("Main", "pos_main", "15.0 30.0 0");
    f->showMinimized();
    test::Scripted s;
    EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
    EXPECT_EQ(ini_value("Main", "pos_main"), "15.0 30.0 0");
}

TEST_F(Shutdown, MinimisingHidesTheDependentWindowsAndRestoringShowsThem)
{
    QWidget map, panel, routes;
    map.setProperty("Form", "zeich");
    panel.setProperty("Form", "zeich_st");
    routes.setProperty("Form", "Routen");
    for (QWidget* w : {&map, &panel, &routes}) w->show();
    // These flags tell Form_Resize which dependent windows to show again. Op2 is hidden on
    // minimise but stays hidden on restore.
    app::zeich_state = 1;
    core::map_open = true;
    core::rou_win_open = true;
    app::Op2::instance().show();
    f->showMinimized();
    // Form_Resize is called directly after each state change, and the test checks its effect.
    f->Form_Resize();
    for (QWidget* w : {&map, &panel, &routes}) EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(app::Op2::instance().isVisible());
    f->showNormal();
    f->Form_Resize();
    for (QWidget* w : {&map, &panel, &routes}) EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(app::Op2::instance().isVisible());
    // The open flags are cleared so that later tests start with no dependent windows.
    core::map_open = false;
    core::rou_win_open = false;
}

TEST_F(Shutdown, DecliningTheAboutBoxFromTheMenuRunsTheNormalExit)
{
    unsaved_list();
    // Checks that the about box shows OK, then declines it through nicht_Click and rejects the
    // dialog.
    auto decline = [](QWidget* w) {
        auto* a = static_cast<app::About*>(w);
        EXPECT_FALSE(a->OK->isHidden());
        a->nicht_Click();
        return platform::ModalRejected;
    };
    {
        test::Scripted s;
        s.modal("about", decline);
        s.box_text(1030, vbCancel);   // Cancel keeps the program, without "It will now end"
        f->hilf_Click(5);
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(has("Opt"));
    // Declining unloads the about box even when the end is then cancelled.
    EXPECT_FALSE(app::About::loaded());
    test::Scripted s;
    s.modal("about", decline);
    s.box_text(1030, vbNo);
    s.box_text(70);   // the save question first, then the end
    EXPECT_THROW(f->hilf_Click(5), test::ProgramEnded);
    // After "No", the settings are written before ProgramEnded is thrown.
    EXPECT_TRUE(has("Opt"));
    EXPECT_TRUE(s.done());
}
