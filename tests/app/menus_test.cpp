// The main window's menus of units and options, time zones, profiles, language and help.
#include "app/entries.h"
#include "app/help.h"
#include "app/op.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "formats/formats.h"
#include "mainwin_support.h"
#include "platform/cp1252.h"
#include "platform/profile.h"
#include "platform/uilang.h"
#include "support/need_tool.h"
#include "support/painted.h"
#include "platform/vb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QFileDialog>
#include <QHeaderView>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace mainwin;
using app::Form1;

namespace {

class Menus : public MainWinTest {
protected:
    Form1* f = nullptr;
    void SetUp() override
    {
        MainWinTest::SetUp();
        f = &start_settled();
    }
    static std::vector<bool> ticks(const std::vector<QAction*>& v)
    {
        std::vector<bool> r;
        for (QAction* a : v) r.push_back(a->isChecked());
        return r;
    }
};

}   // namespace

TEST_F(Menus, DistanceUnitAsksAboutTheSpeedUnitOfTheSameFamily)
{
    {
        test::Scripted s;
        s.box_text(746, vbYes);
        f->einh_Click(1);
        EXPECT_NE(s.shown[0].find("mph"), std::string::npos);
        EXPECT_EQ(s.styles[0], platform::vbYesNo | platform::vbQuestion);
    }
    EXPECT_EQ(core::dist_unit_i, 1);
    EXPECT_EQ(core::speed_unit_i, 1);
    EXPECT_EQ(core::einh_fak, 1609.344f);
    EXPECT_EQ(core::speed_unit, "mph");
    EXPECT_EQ(ticks(f->einh), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ticks(f->einh_s), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ini_value("Standard", "Units"), "4");
    {
        // miles again while the speed is in mph: no question
        test::Scripted s;
        f->einh_Click(1);
    }
    {
        // nautical miles, but the speed stays in mph
        test::Scripted s;
        s.box_text(746, vbNo);
        f->einh_Click(2);
    }
    EXPECT_EQ(core::dist_unit, "nm");
    EXPECT_EQ(core::speed_unit, "mph");
    EXPECT_EQ(ini_value("Standard", "Units"), "5");
    {
        test::Scripted s;
        s.box_text(745, vbYes);
        f->einh_s_Click(0);
        EXPECT_NE(s.shown[0].find("km"), std::string::npos);
    }
    EXPECT_EQ(core::dist_unit, "km");
    EXPECT_EQ(ticks(f->einh), (std::vector<bool>{true, false, false}));
}

TEST_F(Menus, AUnitChangeRecomputesTheListAndClosesTheRouteEditor)
{
    const int i = add_wp("FAR", "", deg(47.0, 8.0));
    core::refp.pos = deg(47.1, 8.0);
    core::refp_dist_update();
    test::Scripted first;
    first.modal("op", app::Op::run_shown);
    app::wayp_sort();
    EXPECT_NE(core::wayp_box.line(0).find("  11.1"), std::string::npos);   // 11.13 km
    int closed = 0;
    core::rou_win_open = true;
    core::hooks.route_edit_close = [&] { ++closed; };
    test::Scripted s;
    s.box_text(746, vbNo);
    s.modal("op", app::Op::run_shown);
    f->einh_Click(1);
    EXPECT_NEAR(core::wayp[i].dist, 6.917f, 0.001f);   // 11131.95 m in miles
    EXPECT_NE(core::wayp_box.line(0).find("   6.9"), std::string::npos);
    EXPECT_NE(core::wayp_box.head().find("mi"), std::string::npos);
    EXPECT_EQ(closed, 1);
    // altitude in feet
    test::Scripted s2;
    s2.modal("op", app::Op::run_shown);
    f->einh_alt_Click(1);
    EXPECT_EQ(core::alt_fak, 0.3048f);
    EXPECT_EQ(ticks(f->einh_alt), (std::vector<bool>{false, true}));
    EXPECT_EQ(closed, 2);
    core::rou_win_open = false;
}

TEST_F(Menus, BackgroundBackupAndGridOptionsToggleAndAreStored)
{
    f->back_b_Click();
    EXPECT_EQ(core::back_col, 0xFFFF00);
    EXPECT_TRUE(f->back_b->isChecked());
    EXPECT_EQ(ini_value("Standard", "Flags"), "120");   // the blue background
    f->back_b_Click();
    EXPECT_EQ(core::back_col, 0xC0C0C0);
    const bool backup = core::backup_on;
    f->backup_Click();
    EXPECT_EQ(core::backup_on, !backup);
    EXPECT_EQ(f->backup->isChecked(), !backup);
    ASSERT_TRUE(core::grid_km);
    f->dotyes_Click();
    EXPECT_FALSE(core::grid_km);
    EXPECT_FALSE(f->dotyes->isChecked());
    EXPECT_EQ(ini_value("Standard", "Flags"), "972");   // backup files 960, grid values not in km 12
}

// "Hintergrund blau" paints the windows cyan where they showed the grey, as the user sees them:
// the main window with its frames and check boxes, the route editor open at the time, and the
// waypoint dialog and the file dialog opened afterwards; grey brings the grey back. (The option
// ticked and was stored, but only fields that took the colour directly turned cyan.)
TEST_F(Menus, BlueBackgroundPaintsTheWindowsAndTheirControls)
{
    constexpr int cyan = 0xFFFF00;
    app::edit_wire();
    formats::formats_register();
    auto& ed = edit::Routen::instance();
    f->show();
    f->Routen_akt->click();
    ASSERT_TRUE(ed.isVisible());
    const int grey = platform::to_bgr(f->palette().color(QPalette::Window));
    // The share of the pixels of each window or control painted in `colour`; the dialogs are
    // opened through their commands and closed again.
    auto looks = [&](int colour) {
        std::vector<double> r;
        for (QWidget* w : std::initializer_list<QWidget*>{f, f->Rahmen1, f->sort_oben, &ed})
            r.push_back(test::painted_share(w, colour));
        test::Scripted s;
        s.modal("WAYPOINT", [&](QWidget* w) {
            auto& d = *static_cast<edit::WAYPOINT*>(w);
            d.show();
            for (QWidget* c : std::initializer_list<QWidget*>{&d, d.relativ, d.refp})
                r.push_back(test::painted_share(c, colour));
            d.Abbr->click();
            return platform::ModalAccepted;
        });
        s.modal("selfil", [&](QWidget* w) {
            auto& d = *static_cast<formats::selfil*>(w);
            d.show();
            for (QWidget* c : std::initializer_list<QWidget*>{&d, d.ausw, d.ausw_w})
                r.push_back(test::painted_share(c, colour));
            d.OK[1]->click();
            return platform::ModalAccepted;
        });
        f->Edit_w[1]->click();
        f->Wayp_Datei_lesen->trigger();
        EXPECT_TRUE(s.done());
        return r;
    };
    const std::vector<double> plain = looks(grey);
    f->back_b->trigger();
    ASSERT_EQ(core::back_col, cyan);
    const std::vector<double> blue = looks(cyan);
    f->back_b->trigger();
    const std::vector<double> again = looks(grey);
    const std::vector<double> gone = looks(cyan);
    ASSERT_EQ(plain.size(), 10u);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(plain[i], 0.02);
        EXPECT_GT(blue[i], 0.9 * plain[i]);
        EXPECT_NEAR(again[i], plain[i], 0.01);
        EXPECT_LT(gone[i], 0.01);   // the route editor's option of colour 5 stays cyan
    }
}

// The blue background stored in a profile paints the windows from the start, and a switch of
// profile through the Profil menu paints them in the colour of the profile chosen.
class MenusFromFile : public MainWinTest {};

TEST_F(MenusFromFile, BlueBackgroundOfTheProfileIsPaintedAtStartAndOnASwitch)
{
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPr_act=Blau\r\nPr_0=Blau\r\nPr_1=Grau\r\n"
              "[Blau]\r\nFlags= 120\r\nTime=+1\r\nPort= 1\r\n"
              "[Grau]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n");
    Form1* f = nullptr;
    {
        test::Scripted s;
        expect_about(s);
        f = &start(s);
    }
    f->show();
    constexpr int cyan = 0xFFFF00;
    EXPECT_TRUE(f->back_b->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{f, f->Rahmen1, f->sort_oben})
        EXPECT_GT(test::painted_share(w, cyan), 0.02) << platform::from_q(w->objectName());
    f->prof[1]->trigger();
    EXPECT_FALSE(f->back_b->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{f, f->Rahmen1, f->sort_oben})
        EXPECT_LT(test::painted_share(w, cyan), 0.01) << platform::from_q(w->objectName());
    f->prof[0]->trigger();
    for (QWidget* w : std::initializer_list<QWidget*>{f, f->Rahmen1, f->sort_oben})
        EXPECT_GT(test::painted_share(w, cyan), 0.02) << platform::from_q(w->objectName());
    Form1::unload();
}

TEST_F(Menus, ListZoneTypedWithACommaAndCancelKeepsTheZone)
{
    core::wayp_changed = false;
    {
        test::Scripted s;
        s.input("", "+5,5");
        s.box_text(1880);
        f->Zeit_LZ_Click(5);
    }
    EXPECT_EQ(core::zone_list, "+5.5");
    EXPECT_EQ(platform::from_q(f->Zeit_LS->title()), core::lang_text(1370, "+5.5"));
    EXPECT_TRUE(core::wayp_changed);
    {
        test::Scripted s;
        s.input("", "");   // Cancel
        s.box_text(1880);
        f->Zeit_LZ_Click(5);
    }
    EXPECT_EQ(core::zone_list, "+5.5");
    {
        test::Scripted s;
        s.box("");   // the description of the zone
        f->Zeit_LZ_Click(1);
        EXPECT_EQ(s.styles[0] & 0x70, platform::vbExclamation);
    }
    EXPECT_EQ(core::zone_list, core::zone_presets[1]);
}

TEST_F(Menus, HomeZoneIsStoredAndTheListZoneStays)
{
    core::zone_list = "+3";
    test::Scripted s;
    s.box("");
    f->Zeit_Z_Click(3);
    EXPECT_EQ(core::zone_text, core::zone_presets[3]);
    EXPECT_EQ(ini_value("Standard", "Time"), core::zone_presets[3]);
    EXPECT_EQ(platform::from_q(f->Zeit_S->title()), core::lang_text(1390, core::zone_presets[3]));
    EXPECT_EQ(core::zone_list, "+3");
    // "other": the profile's zone is proposed
    test::Scripted s2;
    s2.input("", "-2");
    s2.box_text(1880);
    f->Zeit_Z_Click(5);
    EXPECT_EQ(core::zone_text, "-2");
}

// An offset typed beyond the float range ("+1e39") ended the program through an "Overflow"
// thrown out of the menu (the list unsaved), and for the home zone went into the profile first.
// The boxes refuse offsets that no zone has and keep the zone in force.
TEST_F(Menus, ZoneBoxesRefuseOffsetsNoZoneHas)
{
    core::zone_list = "+1 L3 L10";
    core::wayp_changed = false;
    for (const char* typed : {"+1e39", "+15", "-13 L3 L10"}) {
        SCOPED_TRACE(typed);
        test::Scripted s;
        s.input("", typed);
        s.box(core::lang_text(9601, typed, "+1 L3 L10"), platform::vbOK, true);
        f->Zeit_LZ[5]->trigger();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::zone_list, "+1 L3 L10");
        EXPECT_FALSE(core::wayp_changed);
    }
    const std::string home = core::zone_text;
    {
        test::Scripted s;
        s.input("", "+1e39");
        s.box(core::lang_text(9601, "+1e39", home), platform::vbOK, true);
        f->Zeit_Z[5]->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::zone_text, home);
    EXPECT_EQ(ini_value("Standard", "Time"), home);
    {
        test::Scripted s;
        s.input("", "+14");
        s.box_text(1880);
        f->Zeit_LZ[5]->trigger();
    }
    EXPECT_EQ(core::zone_list, "+14");
}

// A run-time failure that a menu command does not catch is reported with the entry's caption and
// never leaves the event loop (which ends the program with the list unsaved).
TEST_F(Menus, AFailureInAMenuCommandIsReportedAndTheProgramGoesOn)
{
    core::wayp_changed = false;
    core::hooks.main_list_clear = [] { vb::raise(vb::errOverflow); };
    test::Scripted s;
    s.box("Overflow in ");
    EXPECT_NO_THROW(f->wayp_neu->trigger());
    EXPECT_TRUE(s.done());
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_NE(s.shown[0].find(platform::from_q(f->wayp_neu->text().remove('&'))), std::string::npos);
}

TEST_F(Menus, ProfilesAreCreatedSwitchedAndDeleted)
{
    core::ini_put("Standard", "Empty", "");
    core::ini_put("Standard", "Flags", " 1");   // miles
    {
        test::Scripted s;
        s.input("", "  Zwei ");
        f->prof_neu_Click();
    }
    EXPECT_EQ(core::profil_akt, "Zwei");
    EXPECT_EQ(core::profil_max, 1);
    EXPECT_EQ(ini_value("Main", "Pr_1"), "Zwei");
    EXPECT_EQ(ini_value("Main", "Pr_act"), "Zwei");
    EXPECT_EQ(ini_value("Zwei", "Flags"), "1");
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Zwei", "Empty"));
    ASSERT_EQ(f->prof.size(), 2u);
    EXPECT_EQ(ticks(f->prof), (std::vector<bool>{false, true}));
    EXPECT_TRUE(f->prof_loesch->isEnabled());
    EXPECT_EQ(f->profil_anz->text().toStdString(), "Zwei");

    // Zwei in km; switching to Standard applies its miles.
    core::ini_put("Zwei", "Flags", " 0");
    core::ini_put("Zwei", "Units", std::nullopt);
    f->prof_Click(1);
    EXPECT_EQ(core::dist_unit_i, 0);
    f->prof_Click(0);
    EXPECT_EQ(core::dist_unit_i, 1);
    EXPECT_EQ(ticks(f->prof), (std::vector<bool>{true, false}));
    EXPECT_EQ(ini_value("Main", "Pr_act"), "Standard");
    EXPECT_TRUE(f->einh[1]->isChecked());
}

// Names taken (without regard to case) and names that cannot be section names of the settings
// file are refused with their message, which names what is wrong (a tab or another control
// character pasted with the name is no bracket); a blank name beeps.
TEST_F(Menus, ProfileNamesTakenOrNotFitForASectionAreRefused)
{
    const std::pair<std::string, int> cases[] = {
        {"standard", 1270}, {"STANDARD", 1270}, {"main", 1270},   {"Main", 1270},     {"x]y", 1275},
        {"[x", 1275},       {"a=b", 1275},      {"a\r\nb", 1275}, {"a\nb", 1275},      {"Rad\tTour", 9476},
        {"Tour\t", 9476},   {"\x1f" "x", 9476}, {"a\x7f", 9476},   {"[a\tb]", 1275},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        test::Scripted s;
        s.input("", name);
        s.box_text(text);
        f->prof_neu_Click();
        EXPECT_EQ(core::profil_max, 0);
        EXPECT_EQ(core::profil_akt, "Standard");
    }
    EXPECT_EQ(ini_value("Main", "Pr_1"), "");
    test::Scripted s;
    s.input("", "   ");
    f->prof_neu_Click();
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(core::profil_max, 0);
}

// A name typed with characters the settings file cannot hold (it holds Windows-1252 text) is
// refused when entered, saying why, and another is asked for: it is never stored as "???" (which
// the next such name would then meet as taken). A letter the file has, typed as the letter and
// its accent, is that letter.
TEST_F(Menus, AProfileNameTheSettingsFileCannotHoldIsRefusedAndAnotherAsked)
{
    {
        test::Scripted s;
        s.input_typed("", "\u0422\u0443\u0440");   // Cyrillic "Tur"
        s.box_text(9475);
        s.input_typed("", "\u041b\u0435\u0441");   // Cyrillic "Les"
        s.box_text(9475);
        s.input_typed("", "Cafe\u0301 Tour");   // "e" and a combining acute accent
        f->prof_neu_Click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.styles, (std::vector<int>{platform::vbExclamation, platform::vbExclamation}));
    }
    EXPECT_EQ(core::profil_akt, "Caf\xE9 Tour");
    EXPECT_EQ(ini_value("Main", "Pr_1"), "Caf\xE9 Tour");
    EXPECT_EQ(ini_value("Main", "Pr_act"), "Caf\xE9 Tour");
    EXPECT_EQ(ini().find('?'), std::string::npos);
    // Cancelled after a refusal: no profile is made, as for an empty name.
    test::Scripted s;
    s.input_typed("", "\u041b\u0435\u0441");
    s.box_text(9475);
    s.input("", "");
    f->prof_neu_Click();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(core::profil_max, 1);
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Pr_2"));
    EXPECT_EQ(ini().find('?'), std::string::npos);
}

TEST_F(Menus, DeletingTheLastOfThreeMakesTheSecondActive)
{
    for (const char* n : {"Zwei", "Drei"}) {
        test::Scripted s;
        s.input("", n);
        f->prof_neu_Click();
    }
    ASSERT_EQ(core::profil_akt, "Drei");
    {
        test::Scripted s;
        s.box_text(1230, vbCancel);
        f->prof_loesch_Click();
        EXPECT_EQ(core::profil_max, 2);
    }
    test::Scripted s;
    s.box_text(1230, vbOK);
    f->prof_loesch_Click();
    EXPECT_EQ(core::profil_akt, "Zwei");
    EXPECT_EQ(core::profil_max, 1);
    EXPECT_EQ(ini_value("Main", "Pr_0"), "Standard");
    EXPECT_EQ(ini_value("Main", "Pr_1"), "Zwei");
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Pr_2"));
    EXPECT_TRUE(platform::profile_keys(core::ini_path(), "Drei").empty());
    EXPECT_EQ(f->prof.size(), 2u);
    EXPECT_TRUE(f->prof[1]->isChecked());
}

TEST_F(Menus, DeletingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    for (const char* n : {"Zwei", "Drei"}) {
        test::Scripted s;
        s.input("", n);
        f->prof_neu_Click();
    }
    f->prof_Click(0);
    test::Scripted s;
    s.box_text(1230, vbOK);
    f->prof_loesch_Click();
    EXPECT_EQ(core::profil_akt, "Drei");
    EXPECT_EQ(ini_value("Main", "Pr_0"), "Drei");
    EXPECT_EQ(ini_value("Main", "Pr_1"), "Zwei");
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Pr_2"));
    EXPECT_TRUE(platform::profile_keys(core::ini_path(), "Standard").empty());
    EXPECT_FALSE(platform::profile_keys(core::ini_path(), "Drei").empty());
    EXPECT_EQ(f->prof[0]->text().toStdString(), "Drei");
    EXPECT_TRUE(f->prof[0]->isChecked());
    EXPECT_TRUE(f->prof_loesch->isEnabled());
}

TEST_F(Menus, ALanguageSwitchRetextsEveryOpenWindowAndIsStored)
{
    app::Op::instance();   // an open window of another kind
    f->m_lang_sel_Click(1);
    EXPECT_EQ(core::lang_akt, 1);
    EXPECT_EQ(ticks(f->m_lang_sel), (std::vector<bool>{false, true}));
    EXPECT_EQ(f->datei->title().toStdString(), "&File");
    EXPECT_EQ(f->Edit_w[1]->text().toStdString(), core::lang_text(280));
    EXPECT_EQ(app::Op::instance().Abbr->text().toStdString(), "&Cancel");
    EXPECT_EQ(f->sort->List(0), core::lang_text(1650));
    EXPECT_EQ(f->sort->List(2), "distance");
    EXPECT_EQ(platform::from_q(f->Zeit_LS->title()), core::lang_text(1370, core::zone_list));
    EXPECT_NE(ini().find("Lang3= 1\r\n"), std::string::npos);
}

// A language switch from the menu keeps the chosen sort key, whichever it is, also with the
// symbol and proximity keys in the box: only the box's texts change, and the list is built again
// by that key, without the questions of a key picked anew (the routes to measure against, the
// missing track). The key moved down one entry and the list was sorted by that one.
TEST_F(Menus, ALanguageSwitchKeepsTheChosenSortKey)
{
    // The profile uses symbols and proximity waypoints (Flags: 24 x 1 + 6 x 1), picked anew.
    core::ini_put("Standard", "Flags", " 30");
    f->prof_Click(0);
    ASSERT_EQ(core::gar_symb, 1);
    ASSERT_TRUE(core::gar_prox);
    const char* names[] = {"EICHE", "BIRKE", "DACHS", "AHORN", "CEDER"};
    const double lats[] = {48.3, 48.9, 48.1, 48.5, 48.7}, lons[] = {11.9, 11.1, 11.5, 11.7, 11.3};
    for (int k = 0; k < 5; ++k) {
        const int i = add_wp(names[k], std::string("kommentar ") + char('e' - k), deg(lats[k], lons[k]));
        core::wayp[i].dist = float(10 - 2 * k);
        core::wayp_box.add_item(core::wayp_line(i, false), i);
    }
    int route_questions = 0;
    app::hooks.hook_selrou_choose = [&](const std::string&) {
        ++route_questions;
        return std::string();
    };
    const auto index_of = [this](int key) {
        for (int i = 0; i < f->sort->ListCount(); ++i)
            if (f->sort->ItemData(i) == key) return i;
        return -1;
    };
    const auto language = [this](int k) {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);   // the list built again
        f->m_lang_sel[size_t(k)]->trigger();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::lang_akt, k);
    };
    // Each key by its text number (the coordinate keys by their degree names: the format is one).
    for (const int key : {180, 2220, 2230, 1080, 2260, 930, 940, 1450, 1090, 1100, 2330, 2340, 1650}) {
        SCOPED_TRACE(key);
        const int at = index_of(key);
        ASSERT_GE(at, 0);
        {
            // picked as the user picks it
            test::Scripted s;
            if (key == 1100) s.box_text(1280);   // no track
            s.modal("op", app::Op::run_shown);
            f->sort->setCurrentIndex(at);
            emit f->sort->activated(at);
            EXPECT_TRUE(s.done());
        }
        const std::vector<int> order = items();
        route_questions = 0;
        for (const int k : {1, 0}) {
            language(k);
            EXPECT_EQ(f->sort->ListIndex(), at);
            EXPECT_EQ(f->sort->Text(), core::lang_text(key));
            EXPECT_EQ(core::list_sort_text, core::lang_text(key));
            EXPECT_EQ(items(), order);
            EXPECT_EQ(core::wayp_box.head(), platform::from_q(f->head->text()));
        }
        EXPECT_EQ(route_questions, 0);
    }
}

// The desktop's own file dialog (what "Durchsuchen..." opens) speaks the program's language: Qt's
// translation of its widgets for the column headers, the language's locale for sizes and dates;
// switching to English drops both.
TEST_F(Menus, TheDesktopFileDialogSpeaksTheProgramsLanguage)
{
    ROAMKIT_NEED_TOOL(std::filesystem::exists(platform::ui_translation_file("de")),
                      "Qt's German translation (package qt6-translations-l10n)");
    // A file of 3 bytes last changed on 5 March 2024, noon UTC.
    dir.write("march.wp", "abc");
    const std::string file = (dir.path() / "march.wp").string();
    const utimbuf t{1709640000, 1709640000};
    ASSERT_EQ(utime(file.c_str(), &t), 0);

    struct Seen {
        std::vector<std::string> headers;
        std::string size, date;
    };
    class Desktop : public platform::Dialogs {
    public:
        int msgbox(const std::string&, int, const std::string&) override { return 0; }
        std::string inputbox(const std::string&, const std::string&, const std::string&) override { return ""; }
        void beep() override {}
        int show_modal(QWidget*) override { return 0; }
        [[noreturn]] void end_program(int) override { std::abort(); }
    } desk;
    const auto open = [&] {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            QFileDialog* d = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) d = fd;
            if (!d) {
                ADD_FAILURE() << "no file dialog shown";
                return;
            }
            auto* view = d->findChild<QTreeView*>("treeView");
            if (!view) {
                ADD_FAILURE() << "the dialog has no detail view";
                d->reject();
                return;
            }
            QAbstractItemModel* m = view->model();
            for (int c = 1; c <= 3; ++c)
                seen.headers.push_back(platform::from_q(m->headerData(c, Qt::Horizontal).toString()));
            // The folder is read by a thread of Qt's file model: wait for the file's line, however
            // long a busy machine takes (a dialog that never lists it is ended by the test runner).
            QModelIndex row;
            while (!row.isValid()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                const QModelIndexList hits = m->match(m->index(0, 0, view->rootIndex()), Qt::DisplayRole, "march.wp", 1,
                                                      Qt::MatchExactly);
                if (!hits.isEmpty()) row = hits[0];
                else QThread::msleep(10);
            }
            seen.size = platform::from_q(m->index(row.row(), 1, row.parent()).data().toString());
            seen.date = platform::from_q(m->index(row.row(), 3, row.parent()).data().toString());
            d->reject();
        });
        platform::FileRequest r;
        r.title = "Durchsuchen";
        r.filter = "Roamkit Waypoints *.wp|*.wp";
        r.filter_index = 1;
        r.file_name = (dir.path() / "*.wp").string();
        desk.file_dialog(r);
        return seen;
    };

    ASSERT_EQ(core::lang_akt, 0);
    Seen de = open();
    EXPECT_EQ(de.headers, (std::vector<std::string>{"Gr\xF6\xDF\x65", "Typ", "\xC4nderungsdatum"}));
    EXPECT_EQ(de.size, "3 Bytes");
    EXPECT_NE(de.date.find("05.03.24"), std::string::npos) << de.date;

    f->m_lang_sel_Click(1);
    Seen en = open();
    EXPECT_EQ(en.headers, (std::vector<std::string>{"Size", "Type", "Date Modified"}));
    EXPECT_EQ(en.date.find("05.03.24"), std::string::npos) << en.date;
}

TEST_F(Menus, HelpShowsThePageOfTheContextInTheUsersLanguage)
{
    struct Case {
        int item;
        std::string page;
    };
    const Case cases[] = {{0, "contents.html"}, {2, "170.html"},  {7, "100.html"}, {8, "200.html"},
                          {9, "300.html"},      {10, "400.html"}, {11, "103.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        f->hilf_Click(c.item);
        ASSERT_TRUE(app::HelpWindow::loaded());
        EXPECT_EQ(app::HelpWindow::instance().page, (dir.path() / "help" / "de" / c.page).string());
        EXPECT_TRUE(app::HelpWindow::instance().isVisible());
    }
    f->m_lang_sel_Click(1);
    f->Zeit_LH_Click();
    EXPECT_EQ(app::HelpWindow::instance().page, (dir.path() / "help" / "en" / "160.html").string());
    EXPECT_FALSE(app::HelpWindow::instance().browser->toPlainText().isEmpty());
}

// The help window of "Koordinatenformat..." lies wholly on the screen: where the window system
// first puts it (here as low as a window manager put it, through the platform window as a window
// manager's placement arrives), and when it is taller than the screen.
TEST_F(Menus, TheHelpWindowOpensWhollyOnTheScreen)
{
    platform::windows_on_screen_install();   // as the program's install code does
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto settle = [] {
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    };
    f->hilf_Click(2);
    app::HelpWindow& h = app::HelpWindow::instance();
    ASSERT_TRUE(h.isVisible());
    settle();
    h.windowHandle()->setFramePosition(QPoint(area.x() + 20, area.bottom() - 60));
    settle();
    EXPECT_TRUE(area.contains(h.frameGeometry())) << h.frameGeometry().y() << " " << h.frameGeometry().height();

    h.hide();
    h.resize(560, area.height() + 100);
    f->hilf_Click(2);
    settle();
    EXPECT_TRUE(area.contains(h.frameGeometry())) << h.frameGeometry().y() << " " << h.frameGeometry().height();
    // Later the user may put it where he likes, partly off the screen too.
    h.windowHandle()->setFramePosition(QPoint(area.x() + 20, area.bottom() - 60));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), h.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&h, &press);
    h.windowHandle()->setFramePosition(QPoint(area.x() + 30, area.bottom() - 60));
    settle();
    EXPECT_EQ(h.frameGeometry().topLeft(), QPoint(area.x() + 30, area.bottom() - 60));
}

TEST_F(Menus, TheHelpWindowGoesBackAndForward)
{
    f->hilf_Click(7);   // the main window's page
    app::HelpWindow& h = app::HelpWindow::instance();
    EXPECT_FALSE(h.back->isEnabled());
    EXPECT_EQ(h.back->text().toStdString(), "&Zur\u00fcck");
    f->hilf_Click(0);   // then the contents
    const QUrl contents = h.browser->source();
    EXPECT_TRUE(h.back->isEnabled());
    EXPECT_FALSE(h.forward->isEnabled());
    h.back->click();
    EXPECT_TRUE(h.browser->source().toLocalFile().endsWith("100.html"));
    EXPECT_TRUE(h.forward->isEnabled());
    h.forward->click();
    EXPECT_EQ(h.browser->source(), contents);
}

// Every help context the program asks for (win_help calls in the sources) has a page in both
// languages, each page's tags pair up and it links back to the contents, and every link of the
// contents leads to a page.
TEST(HelpPages, EveryContextUsedInTheSourcesHasAWellFormedPageInBothLanguages)
{
    namespace fs = std::filesystem;
    const fs::path data(ROAMKIT_DATA_DIR);
    const auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::set<int> contexts;
    const std::regex call(R"(win_help\(\s*help_context\s*,\s*(\d+)\s*\))");
    for (const auto& e : fs::recursive_directory_iterator(data.parent_path() / "src")) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        const std::string text = slurp(e.path());
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
            contexts.insert(std::stoi((*m)[1]));
    }
    ASSERT_TRUE(contexts.count(100)) << "the scan of the sources found no help calls";

    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    for (const char* lang : {"de", "en"}) {
        const fs::path dir = data / "help" / lang;
        std::set<std::string> pages;
        for (int c : contexts) pages.insert(std::to_string(c) + ".html");
        const std::string contents = slurp(dir / "contents.html");
        const std::regex link(R"re(href="([^"]+)")re");
        for (std::sregex_iterator m(contents.begin(), contents.end(), link), end; m != end; ++m) pages.insert((*m)[1]);
        for (const std::string& name : pages) {
            SCOPED_TRACE(std::string(lang) + "/" + name);
            ASSERT_TRUE(fs::exists(dir / name));
            const std::string page = slurp(dir / name);
            EXPECT_NE(page.find("<title>Roamkit: "), std::string::npos);
            EXPECT_NE(page.find("<a href=\"contents.html\">"), std::string::npos);
            for (const char* tag : {"html", "head", "title", "body", "h2", "h3", "p", "ul", "li", "b", "i", "a"}) {
                const std::string t(tag);
                EXPECT_EQ(count(page, "<" + t + ">") + count(page, "<" + t + " "), count(page, "</" + t + ">")) << t;
            }
        }
    }
}

// The pages describe the program as it is: no page says that a part of it is still missing, and
// captions appear as the user reads them, without the "&" that marks their access key.
TEST(HelpPages, NoPageCallsABuiltPartMissingOrShowsACaptionsAccessKeyMark)
{
    namespace fs = std::filesystem;
    const fs::path data(ROAMKIT_DATA_DIR);
    const std::vector<std::string> missing_said = {
        "nicht in dieser Version", "noch gebaut", "gerade gebaut",    "einmal beschrieben", "not in this version",
        "Not yet in this version", "being built", "will be described"};
    // An ampersand is only ever the start of an entity; "&amp;" before a letter is an access key.
    const std::regex access_key(R"(&amp;\S)");
    const std::regex bare_ampersand(R"(&(?![a-z]+;|#[0-9]+;))");
    int pages = 0;
    for (const char* lang : {"de", "en"}) {
        for (const auto& e : fs::directory_iterator(data / "help" / lang)) {
            if (e.path().extension() != ".html") continue;
            ++pages;
            SCOPED_TRACE(e.path().string());
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const std::string page = text.str();
            for (const std::string& phrase : missing_said) EXPECT_EQ(page.find(phrase), std::string::npos) << phrase;
            std::smatch m;
            EXPECT_FALSE(std::regex_search(page, m, access_key)) << m.str(0);
            EXPECT_FALSE(std::regex_search(page, m, bare_ampersand)) << m.position(0);
        }
    }
    EXPECT_GT(pages, 0);
}
