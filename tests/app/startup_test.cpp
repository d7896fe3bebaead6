// The start of the program, end to end in a fresh program folder: the language choice, the
// second-instance question, the about box, profiles and the serial port of the profile, the
// window's place, the datum file and the list options of the last run.
#include "app/about.h"
#include "app/sellang.h"
#include "core/lang.h"
#include "mainwin_support.h"
#include "platform/comm.h"
#include "formats/foreign.h"
#include "geo/datum.h"
#include "geo/postext.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "platform/cp1252.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/vb.h"
#include "platform/ui.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainwin;
using app::Form1;

namespace {

class Startup : public MainWinTest {};

// A language file of three languages: the program's texts with a third column.
void three_languages(const test::ProgramDir& dir)
{
    std::string txt = dir.read("roamkit.txt"), out;
    size_t pos = 0;
    bool header = true;
    while (pos < txt.size()) {
        size_t e = txt.find("\r\n", pos);
        std::string line = txt.substr(pos, e - pos);
        pos = e == std::string::npos ? txt.size() : e + 2;
        if (line.empty()) continue;
        if (header)
            line +=
                "\tFran\xE7"
                "ais";
        else if (line.rfind("11\t", 0) == 0)
            line +=
                "\tFran\xE7"
                "ais";
        else line += "\t" + line.substr(line.rfind('\t') + 1);
        header = false;
        out += line + "\r\n";
    }
    dir.write("roamkit.res", core::lang_encode(out));
}

// Message boxes as the desktop shows them: built with their buttons in the program's language
// (which asks the text table for their captions), then answered as scripted.
class DesktopBoxes : public test::Scripted {
public:
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        platform::msgbox_build(text, style, title, nullptr);
        return Scripted::msgbox(text, style, title);
    }
};

// Runs a start-up that is to end the program: the code it ends with (0 when it did not end).
int start_ending()
{
    try {
        Form1::instance().Form_Load();
    } catch (const test::ProgramEnded& e) {
        return e.code;
    }
    return 0;
}

}   // namespace

TEST_F(Startup, FirstStartAsksTheLanguageOneOptionPerLanguageStackedOkNeedsAChoice)
{
    three_languages(dir);
    test::Scripted s;
    s.modal("sellang", [](QWidget* w) {
        auto* d = static_cast<app::sellang*>(w);
        EXPECT_EQ(d->windowTitle().toStdString(), "Roamkit user language selection");
        // wide enough for its whole title (in its font made bold, with room for a title bar's icon
        // and buttons); before, 310 pixels cut it
        QFont bold = d->font();
        bold.setBold(true);
        EXPECT_GE(d->width(), QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 100);
        EXPECT_EQ(d->sel.size(), 3u);
        std::vector<std::string> caps;
        for (auto* o : d->sel) caps.push_back(platform::from_q(o->text()));
        EXPECT_EQ(caps, (std::vector<std::string>{"Deutsch", "English",
                                                  "Fran\xE7"
                                                  "ais"}));
        for (size_t i = 1; i < d->sel.size(); ++i)
            EXPECT_EQ(d->sel[i]->y(), d->sel[i - 1]->y() + d->sel[i - 1]->height());
        EXPECT_GT(d->OKButton->y(), d->sel.back()->y());
        d->OKButton->click();   // nothing chosen: the dialog stays
        EXPECT_FALSE(d->chosen);
        d->sel[2]->setChecked(true);
        d->OKButton->click();
        EXPECT_TRUE(d->chosen);
        return platform::ModalAccepted;
    });
    expect_about(s);
    s.box("", vbOK);   // no serial port in the new profile (text 1000 in the chosen language)
    Form1& f = start(s);
    EXPECT_EQ(s.shown, (std::vector<std::string>{"sellang", "about", core::lang_text(1000)}));
    EXPECT_EQ(core::lang_akt, 2);
    EXPECT_EQ(ini_value("Main", "Lang3"), "2");
    EXPECT_NE(ini().find("Lang3= 2\r\n"), std::string::npos);
    EXPECT_TRUE(f.m_lang_sel[2]->isChecked());
    EXPECT_TRUE(f.isVisible());
    // The first start made the profile "Standard", ticked in the profiles menu.
    EXPECT_EQ(ini_value("Main", "Pr_act"), "Standard");
    ASSERT_EQ(f.prof.size(), 1u);
    EXPECT_EQ(f.prof[0]->text().toStdString(), "Standard");
    EXPECT_TRUE(f.prof[0]->isChecked());
}

TEST_F(Startup, TheWindowsComeUpInTheirOrderAndTheListHeadingShows)
{
    test::Scripted s;
    s.modal("sellang", [](QWidget* w) {
        auto* d = static_cast<app::sellang*>(w);
        EXPECT_EQ(d->sel.size(), 2u);
        d->sel[0]->setChecked(true);
        d->OKButton->click();
        EXPECT_FALSE(Form1::instance().isVisible());
        return platform::ModalAccepted;
    });
    s.modal("about", [](QWidget*) {
        EXPECT_FALSE(Form1::instance().isVisible());
        return platform::ModalAccepted;
    });
    s.box_text(1000);
    Form1& f = start(s);
    EXPECT_TRUE(f.isVisible());
    // The format, datum and zone boxes are filled from the datum file.
    EXPECT_EQ(f.posform->ListCount(), 11 + int(geo::user_grid_name.size()));
    EXPECT_EQ(f.posform->ListIndex(), 0);
    EXPECT_EQ(f.Datum->ListCount(), int(geo::datum.size()));
    EXPECT_EQ(f.Datum->Text(), geo::datum_of_format[0]);
    EXPECT_FALSE(f.zone->isVisibleTo(&f));
    EXPECT_EQ(f.sort->ListIndex(), 0);
    EXPECT_EQ(f.sort->Text(), core::lang_text(1650));
    EXPECT_EQ(f.Rahmen1->title().toStdString(), "Waypoints");
    EXPECT_EQ(platform::from_q(f.Zeit_S->title()), core::lang_text(1390, "+0"));
    EXPECT_EQ(core::massstab, 50000);
}

TEST_F(Startup, AnOlderLanguageKeyIsConvertedAndDeleted)
{
    for (int old : {0, 1}) {
        SCOPED_TRACE(old);
        reset_all();
        dir.write("roamkit.ini", "[Main]\r\nLang=" + std::to_string(old) +
                                     "\r\nPr_act=Standard\r\nPr_0=Standard\r\n[Standard]\r\nPort= 2\r\n");
        test::Scripted s;
        expect_about(s);
        Form1& f = start(s);
        EXPECT_EQ(core::lang_akt, 1 - old);
        EXPECT_NE(ini().find("Lang3=" + vb::str(1 - old) + "\r\n"), std::string::npos);
        EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Lang"));
        EXPECT_TRUE(f.m_lang_sel[size_t(1 - old)]->isChecked());
    }
}

TEST_F(Startup, ALanguageBeyondTheFileFallsBackToTheFirst)
{
    dir.write("roamkit.ini", "[Main]\r\nLang3= 7\r\nPr_act=Standard\r\nPr_0=Standard\r\n[Standard]\r\nPort= 1\r\n");
    test::Scripted s;
    expect_about(s);
    Form1& f = start(s);
    EXPECT_EQ(core::lang_akt, 0);
    EXPECT_TRUE(f.m_lang_sel[0]->isChecked());
    EXPECT_EQ(f.datei->title().toStdString(), "&Datei");
}

TEST_F(Startup, AnOlderProgramWidePortMovesIntoEveryProfile)
{
    // No port in the profiles: every listed profile gets it, the program-wide key goes.
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPort=3\r\nPr_act=Zwei\r\nPr_0=Standard\r\nPr_1=Zwei\r\n"
              "[Standard]\r\nTime=+0\r\n[Zwei]\r\nTime=+0\r\n");
    {
        test::Scripted s;
        expect_about(s);
        Form1& f = start(s);
        EXPECT_EQ(core::gar_port, 3);
        EXPECT_EQ(f.garmin().CommPort(), 3);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(f.menu_com[size_t(i)]->isChecked(), i == 3);
        EXPECT_NE(ini().find("[Standard]\r\nTime=+0\r\nPort= 3\r\n"), std::string::npos);
        EXPECT_NE(ini().find("[Zwei]\r\nTime=+0\r\nPort= 3\r\n"), std::string::npos);
        EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Port"));
    }
    // A profile with its own port keeps it; the program-wide key is only deleted.
    reset_all();
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPort=3\r\nPr_act=Standard\r\nPr_0=Standard\r\n"
              "[Standard]\r\nPort= 2\r\n");
    test::Scripted s;
    expect_about(s);
    start(s);
    EXPECT_EQ(core::gar_port, 2);
    EXPECT_EQ(ini_value("Standard", "Port"), "2");
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Port"));
}

// Enumerating the serial devices takes milliseconds each time: the start-up asks the system once
// for all eight port entries, and the port menu asks again as it opens (a receiver plugged in
// since then shows there), not before.
TEST_F(Startup, TheSerialDevicesAreEnumeratedOnceAndAgainWhenThePortMenuOpens)
{
    int asked = 0;
    std::vector<std::string> devices{"/dev/ttyS1", "/dev/ttyS0"};
    platform::Comm::set_system_ports_source([&] {
        ++asked;
        return devices;
    });
    Form1& f = start_settled();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.menu_com[1]->text().toStdString(), "COM&1  (/dev/ttyS0)");
    EXPECT_EQ(f.menu_com[2]->text().toStdString(), "COM&2  (/dev/ttyS1)");
    EXPECT_EQ(f.menu_com[3]->text().toStdString(), "COM&3");

    devices.push_back("/dev/ttyUSB0");
    emit f.menu_ser->aboutToShow();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.menu_com[3]->text().toStdString(), "COM&3  (/dev/ttyUSB0)");
    EXPECT_EQ(f.menu_com[4]->text().toStdString(), "COM&4");
    EXPECT_EQ(platform::Comm::device_for(3), "/dev/ttyUSB0");
    EXPECT_EQ(asked, 2);
    platform::Comm::set_system_ports_source(nullptr);
}

TEST_F(Startup, ProfilesAreReadIntoTheMenuAndTheActiveOneIsTickedWhateverItsCase)
{
    settled_ini();
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPr_act=zWEI\r\nPr_0=Standard\r\nPr_1=Zwei\r\nPr_3=Hole\r\n"
              "[Standard]\r\nPort= 1\r\n[Zwei]\r\nFlags= 1\r\nPort= 1\r\n");
    test::Scripted s;
    expect_about(s);
    Form1& f = start(s);
    // A hole in the list hides no profile: the one after it follows, and takes the free index.
    EXPECT_EQ(core::profil_max, 2);
    ASSERT_EQ(f.prof.size(), 3u);
    EXPECT_EQ(f.prof[1]->text().toStdString(), "Zwei");
    EXPECT_EQ(f.prof[2]->text().toStdString(), "Hole");
    EXPECT_EQ(ini_value("Main", "Pr_2"), "Hole");
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Pr_3"));
    EXPECT_FALSE(f.prof[0]->isChecked());
    EXPECT_TRUE(f.prof[1]->isChecked());
    EXPECT_FALSE(f.prof[2]->isChecked());
    EXPECT_TRUE(f.prof_loesch->isEnabled());
    EXPECT_EQ(f.profil_anz->text().toStdString(), "zWEI");
    EXPECT_EQ(core::dist_unit_i, 1);   // the section matched without regard to case
}

namespace {

// The profile list's keys as the file holds them after the start-up, line by line.
std::string list_lines(const std::string& file)
{
    std::string lines;
    for (size_t at = 0; at < file.size();) {
        size_t end = file.find("\r\n", at);
        if (end == std::string::npos) end = file.size();
        if (file.compare(at, 3, "Pr_") == 0 && file.compare(at, 6, "Pr_act") != 0)
            lines += file.substr(at, end - at) + "|";
        at = end + 2;
    }
    return lines;
}

}   // namespace

// Lists with a gap, edited by hand, closed up at the start-up: every listed name moves up into
// the first free index in one write, its line kept as the file has it, and the menu lists them.
// A name holding a tab (which the program would not write as a value) moves too; a key given
// twice keeps its second line behind the first (hidden as before, neither shown as a profile of
// its own nor overwritten); a key without a name where a name moves to goes past the list.
// Before: the name with the tab lost its key (its section unreachable), the hidden line came
// out as a profile of its own and was then overwritten by the next name.
TEST_F(Startup, AListWithAGapIsClosedUpWithoutLosingAName)
{
    const std::string sections = "[Standard]\r\nPort= 1\r\n[Tab\tName]\r\nPort= 2\r\n[B]\r\nPort= 3\r\n";
    const struct {
        const char* what;
        std::string list;
        std::string after;                // the list's lines afterwards
        std::vector<std::string> menu;    // the profiles in the menu
    } cases[] = {
        {"a name holding a tab", "Pr_0=Standard\r\nPr_2=Tab\tName\r\n", "Pr_0=Standard|Pr_1=Tab\tName|",
         {"Standard", "Tab\tName"}},
        {"a key given twice", "Pr_0=Standard\r\nPr_2=B\r\nPr_2=Hidden\r\nPr_4=Tab\tName\r\n",
         "Pr_0=Standard|Pr_1=B|Pr_1=Hidden|Pr_2=Tab\tName|", {"Standard", "B", "Tab\tName"}},
        {"keys without a name", "Pr_0=Standard\r\nPr_1=\r\nPr_2=\r\nPr_4=B\r\n", "Pr_0=Standard|Pr_2=|Pr_1=B|",
         {"Standard", "B"}},
        {"a key without a name hiding another line", "Pr_0=Standard\r\nPr_1=\r\nPr_1=Hidden\r\nPr_3=B\r\n",
         "Pr_0=Standard|Pr_2=|Pr_2=Hidden|Pr_1=B|", {"Standard", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        app::instance_lock_dir = dir.path();
        dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Standard\r\n" + c.list + sections);
        test::Scripted s;
        expect_about(s);
        Form1& f = start(s);
        EXPECT_EQ(list_lines(ini()), c.after);
        ASSERT_EQ(f.prof.size(), c.menu.size());
        for (size_t i = 0; i < c.menu.size(); ++i) EXPECT_EQ(platform::from_q(f.prof[i]->data().toString()), c.menu[i]);
        EXPECT_EQ(core::profile_list(), c.menu);
        Form1::unload();
    }
}

// A settings file that cannot be written: the gap stays, nothing is lost, and the user is told
// once that settings cannot be kept (text 9420); the menu holds the names before the gap.
TEST_F(Startup, AListWithAGapInAFileThatCannotBeWrittenStaysAsItWas)
{
    const std::string file = "[Main]\r\nLang3= 0\r\nPr_act=Standard\r\nPr_0=Standard\r\nPr_2=B\r\n"
                             "[Standard]\r\nPort= 1\r\n[B]\r\nPort= 3\r\n";
    dir.write("roamkit.ini", file);
    std::filesystem::permissions(dir.path() / "roamkit.ini", std::filesystem::perms::owner_read);
    test::Scripted s;
    expect_about(s);
    s.box(core::lang_text(9420, "roamkit.ini", platform::utf8_to_1252(dir.path().string())) + core::crlf +
              core::lang_text(9706),
          vbOK, true);
    Form1& f = start(s);
    std::filesystem::permissions(dir.path() / "roamkit.ini", std::filesystem::perms::owner_all);
    EXPECT_EQ(ini(), file);
    ASSERT_EQ(f.prof.size(), 1u);
    EXPECT_EQ(f.prof[0]->text().toStdString(), "Standard");
}

// A settings file an editor saved with a UTF-8 byte order mark before "[Main]": the start-up
// reads its profiles and settings, finding [Main] behind the mark (no question for the language
// as at a first start), and a write keeps the mark.
TEST_F(Startup, AByteOrderMarkBeforeTheFirstSectionIsPassedOver)
{
    dir.write("roamkit.ini", "\xEF\xBB\xBF[Main]\r\nLang3= 0\r\nPr_act=Zwei\r\nPr_0=Standard\r\nPr_2=Zwei\r\n"
                             "[Standard]\r\nPort= 1\r\n[Zwei]\r\nPort= 2\r\n");
    test::Scripted s;
    expect_about(s);
    Form1& f = start(s);
    EXPECT_EQ(core::profil_akt, "Zwei");
    EXPECT_EQ(core::gar_port, 2);
    ASSERT_EQ(f.prof.size(), 2u);
    EXPECT_TRUE(f.prof[1]->isChecked());
    const std::string after = ini();
    EXPECT_EQ(after.rfind("\xEF\xBB\xBF[Main]\r\n", 0), 0u) << after;
    EXPECT_EQ(list_lines(after.substr(3)), "Pr_0=Standard|Pr_1=Zwei|");
}

TEST_F(Startup, AMissingProfileSectionGivesTheDefaultsAndAsksForAPort)
{
    dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Ghost\r\nPr_0=Ghost\r\n");
    test::Scripted s;
    expect_about(s);
    s.box_text(1000);
    Form1& f = start(s);
    EXPECT_EQ(core::gar_port, 0);
    EXPECT_EQ(core::dist_unit_i, 0);
    EXPECT_EQ(f.profil_anz->text().toStdString(), "");
    EXPECT_EQ(s.styles.back(), platform::vbExclamation);
}

TEST_F(Startup, TheListOptionsOfTheLastRunApplyWhereTheyFit)
{
    struct Case {
        const char* opt;
        int sort, posform, datum;   // -2: as after start without "Opt"
    };
    const Case cases[] = {
        {" 99 3 5", 0, 3, 5},   // a sort index beyond the list leaves the sort key
        {" 2 1 4", 2, 1, 4},
        {"abc", 0, 0, 0},   // fields that are no numbers read 0
        {" 1 9999 99999", 1, 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opt);
        reset_all();
        settled_ini(std::string("Opt=") + c.opt + "\r\n");
        test::Scripted s;
        expect_about(s);
        Form1& f = start(s);
        EXPECT_EQ(f.sort->ListIndex(), c.sort);
        EXPECT_EQ(f.posform->ListIndex(), c.posform);
        if (c.datum != -2) EXPECT_EQ(f.Datum->ListIndex(), c.datum);
        else EXPECT_EQ(f.Datum->Text(), geo::datum_of_format[0]);
        EXPECT_EQ(geo::posform_sel, f.posform->ListIndex());
        EXPECT_EQ(geo::datum_sel, f.Datum->ListIndex());
    }
}

TEST_F(Startup, TheWindowPlaceOfTheLastRunIsMovedBackOntoTheScreen)
{
    const double sw = platform::screen_width_twips(), sh = platform::screen_height_twips();
    struct Case {
        std::string pos;
        bool right_edge;
    };
    const Case cases[] = {{"-300.5 -20.0 0", false}, {"1000000.0 10.0 0", true}, {"x y z", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        reset_all();
        settled_ini(c.pos.empty() ? "" : "pos_main=" + c.pos + "\r\n");
        test::Scripted s;
        expect_about(s);
        Form1& f = start(s);
        const QRect g = f.frameGeometry();
        if (c.right_edge) {
            const double w = platform::px_to_twips_x(g.width());
            EXPECT_NEAR(platform::px_to_twips_x(g.x()), std::max(0.0, sw - w), 2 * platform::twips_per_pixel_x());
            EXPECT_NEAR(platform::px_to_twips_y(g.y()), 10.0, platform::twips_per_pixel_y());
        } else {
            EXPECT_EQ(g.x(), 0);
            EXPECT_EQ(g.y(), 0);
        }
        EXPECT_LE(platform::px_to_twips_y(g.y() + g.height()), sh + platform::twips_per_pixel_y());
        EXPECT_FALSE(f.isMaximized());
        Form1::unload();
    }
}

// A missing datum file and one that is there but cannot be read (a folder of that name): one
// message naming the file and the folder, and the program ends with a failure code.
TEST_F(Startup, WithoutTheDatumFileTheProgramSaysSoAndEnds)
{
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        reset_all();
        settled_ini();
        std::filesystem::remove_all(dir.file("Datum.ini"));
        if (unreadable) std::filesystem::create_directory(dir.file("Datum.ini"));
        test::Scripted s;
        expect_about(s);
        s.box_text(unreadable ? 8840 : 1010);
        EXPECT_NE(start_ending(), 0);
        ASSERT_EQ(s.shown.size(), 2u);
        EXPECT_EQ(s.shown.back(), core::lang_text(unreadable ? 8840 : 1010, "Datum.ini", dir.path().string()));
        EXPECT_EQ(s.styles.back() & 0x70, platform::vbCritical);
        EXPECT_FALSE(Form1::instance().isVisible());
        Form1::unload();
    }
}

// A datum file that cannot serve is told as a missing one is: emptied, cut short before its WGS 84
// line or within its last line, without its WGS 84 line, or overwritten with other bytes. One
// message names it and its folder, and the program ends with a failure code.
TEST_F(Startup, ADamagedDatumFileIsToldAndEndsTheProgram)
{
    const std::string good = dir.read("Datum.ini");
    const std::string wgs_line = "\r\nWGS 84,0,0,0,0,0\r\n";
    const size_t wgs = good.find(wgs_line);
    ASSERT_NE(wgs, std::string::npos);
    std::string random;
    std::mt19937 gen(7);
    for (int i = 0; i < 4000; ++i) random += char(gen() & 0xFF);
    const std::string upto_wgs = good.substr(0, wgs + wgs_line.size());
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut before its WGS 84 line", good.substr(0, wgs / 2)},
        {"cut within a datum line after it", upto_wgs + "Adindan (Bur"},
        {"without its WGS 84 line", good.substr(0, wgs) + good.substr(wgs + wgs_line.size() - 2)},
        {"random bytes", random},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        settled_ini();
        dir.write("Datum.ini", c.bytes);
        test::Scripted s;
        expect_about(s);
        const std::string told = core::lang_text(9302, "Datum.ini", dir.path().string());
        s.box(told, vbOK, true);
        EXPECT_EQ(start_ending(), 1);
        ASSERT_EQ(s.shown.size(), 2u);
        EXPECT_EQ(s.styles.back() & 0x70, platform::vbCritical);
        EXPECT_FALSE(Form1::instance().isVisible());
        Form1::unload();
    }
}

// A datum file the tables could read but not serve: a user grid whose numbers form no projection
// (a list saved in it would put every waypoint at the grid's origin), a value that is no number
// or beyond its range, a datum the file does not hold, or WGS 84 gone while another line is all
// zero (the formats' WGS 84 would find no datum). One message names the file, its folder, the
// line and the field, and the program ends with a failure code.
TEST_F(Startup, ADatumFileThatCannotServeIsToldWithLineAndField)
{
    const std::string good = dir.read("Datum.ini");
    ASSERT_EQ(good.substr(good.size() - 2), "\r\n");
    const int next = int(std::count(good.begin(), good.end(), '\n')) + 1;   // the number of an appended line
    const std::string wgs_line = "\r\nWGS 84,0,0,0,0,0\r\n";
    const size_t wgs = good.find(wgs_line);
    ASSERT_NE(wgs, std::string::npos);
    const std::string folder = dir.path().string();
    const auto told = [&](const std::string& fault) {
        return core::lang_text(9410, "Datum.ini", folder) + core::crlf + fault;
    };
    const std::string dhdn_line = "\r\nDHDN Potsdam (Germany),739.845,0.10037483,587,16,393\r\n";
    const size_t dhdn = good.find(dhdn_line);
    ASSERT_NE(dhdn, std::string::npos);
    const int dhdn_no = int(std::count(good.begin(), good.begin() + long(dhdn), '\n')) + 2;
    // The file with that line (CR LF around it) replaced by `line`.
    const auto cut = [&](const std::string& whole, const std::string& line) {
        return good.substr(0, dhdn) + "\r\n" + line + "\r\n" + good.substr(dhdn + whole.size());
    };
    const auto at = [](int line, const std::string& field) { return core::lang_text(9454, line, field); };
    const auto shift = [](const char* d) { return core::lang_text(9450, d); };
    const auto ellipsoid = [](const char* d) { return core::lang_text(9451, d); };
    const struct {
        const char* what;
        std::string bytes, message;
    } cases[] = {
        {"scale factor 0", good + "#Test,WGS 84,9,0,0,500000,0\r\n",
         told(core::lang_text(9412, next, core::lang_text(9416), "0"))},
        {"negative scale factor", good + "#Test,WGS 84,9,0,-1,500000,0\r\n",
         told(core::lang_text(9412, next, core::lang_text(9416), "-1"))},
        {"text for the central meridian", good + "#Test,WGS 84,nine,0,0.9996,500000,0\r\n",
         told(core::lang_text(9411, next, core::lang_text(9414), "nine"))},
        {"empty false northing", good + "#Test,WGS 84,9,0,0.9996,500000,\r\n",
         told(core::lang_text(9411, next, core::lang_text(9418), ""))},
        {"latitude of origin beyond the pole", good + "#Test,WGS 84,9,95,0.9996,500000,0\r\n",
         told(core::lang_text(9412, next, core::lang_text(9415), "95"))},
        {"central meridian beyond 180", good + "#Test,WGS 84,181,0,0.9996,500000,0\r\n",
         told(core::lang_text(9412, next, core::lang_text(9414), "181"))},
        // A datum line cut in the middle of the file, or a shift that is no number, would be a
        // shift of 0: on DHDN that moves a Gauss-Krueger position by 167 to 279 m (cs2cs from
        // WGS 84 to +proj=tmerc +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel with +towgs84=587,16,393
        // against +towgs84=0,0,0, at 6 E 47 N, 9 E 51 N and 15 E 55 N).
        {"a datum line cut within its shifts", cut(dhdn_line, "DHDN Potsdam (Germany),739.845,0.10037483,587"),
         told(core::lang_text(9411, dhdn_no, shift("dy"), ""))},
        {"a shift that is no number", cut(dhdn_line, "DHDN Potsdam (Germany),739.845,0.10037483,x587,16,393"),
         told(core::lang_text(9411, dhdn_no, shift("dx"), "x587"))},
        // da and df give the ellipsoid: a = 6378137 - da, f = 0.003352810665 - df (df beyond
        // 0.0002 taken as df x 10^4).
        {"a negative semi-major axis", good + "Neg,7000000,0,0,0,0\r\n",
         told(at(next, ellipsoid("da")) + " " + core::lang_text(9456, "7000000", "-621863", "0.0033528"))},
        {"a flattening beyond 1", good + "Flat,0,-10000,0,0,0\r\n",
         told(at(next, ellipsoid("df")) + " " + core::lang_text(9456, "-10000", "6378137", "1.0033528"))},
        {"a semi-major axis beyond a float", good + "Huge,1e39,0,0,0,0\r\n",
         told(at(next, ellipsoid("da")) + " " + core::lang_text(9456, "1e39", "?", "?"))},
        {"a shift beyond 16 bits", good + "Far,0,0,40000,0,0\r\n",
         told(at(next, shift("dx")) + " " + core::lang_text(9455, "40000", "-32768", "32767"))},
        {"a scale factor of 1e-9", good + "#Test,WGS 84,9,0,1e-9,500000,0\r\n",
         told(at(next, core::lang_text(9416)) + " " + core::lang_text(9455, "1e-9", "0.9", "1.1"))},
        {"a scale factor of 1e30", good + "#Test,WGS 84,9,0,1e30,500000,0\r\n",
         told(at(next, core::lang_text(9416)) + " " + core::lang_text(9455, "1e30", "0.9", "1.1"))},
        {"a false easting near 2^31", good + "#Test,WGS 84,9,0,0.9996,2147483000,0\r\n",
         told(at(next, core::lang_text(9417)) + " " + core::lang_text(9455, "2147483000", "-100000000", "100000000"))},
        {"a false northing beyond 32 bits", good + "#Test,WGS 84,9,0,0.9996,500000,-3000000000\r\n",
         told(at(next, core::lang_text(9418)) + " " + core::lang_text(9455, "-3000000000", "-100000000", "100000000"))},
        {"a user grid on a datum the file lacks", good + "#Test,Nowhere 1900,9,0,0.9996,500000,0\r\n",
         told(core::lang_text(9453, next, core::lang_text(9452), "Nowhere 1900"))},
        {"a further name for a datum the file lacks", good + "=NW 1900,Nowhere 1900\r\n",
         told(core::lang_text(9453, next, core::lang_text(9452), "Nowhere 1900"))},
        {"a format's datum the file lacks", "WGS 1984" + good.substr(6),
         told(core::lang_text(9453, 1, core::lang_text(9452), "WGS 1984"))},
        {"WGS 84 removed, another line all zero",
         good.substr(0, wgs) + good.substr(wgs + wgs_line.size() - 2) + "Zero,0,0,0,0,0\r\n",
         core::lang_text(9302, "Datum.ini", folder)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        settled_ini();
        dir.write("Datum.ini", c.bytes);
        test::Scripted s;
        expect_about(s);
        s.box(c.message, vbOK, true);
        EXPECT_EQ(start_ending(), 1);
        ASSERT_EQ(s.shown.size(), 2u);
        EXPECT_EQ(s.styles.back() & 0x70, platform::vbCritical);
        EXPECT_FALSE(Form1::instance().isVisible());
        Form1::unload();
    }
    // The shipped file passes without a word, and so do lines at the edges of what real datums
    // and grids need: a sphere of 6371 km (f = 0: df 33.52810665 is 0.003352810665 after its
    // scaling), the Pulkovo 1942 Gauss-Krueger zone 60 with its zone number in the false easting
    // (60500000 m) and a southern false northing of 10000000 m.
    for (const std::string& bytes :
         {good, good + "Sphere,7137,33.52810665,0,0,0\r\n#Test,WGS 84,9,0,0.9996,500000,0\r\n"
                       "#GK 60,Pulkovo 1942 (Russia),177,0,1,60500000,0\r\n"
                       "#South,Sphere,-63,0,0.9996,500000,10000000\r\n=Round,Sphere\r\n"}) {
        reset_all();
        settled_ini();
        dir.write("Datum.ini", bytes);
        test::Scripted s;
        expect_about(s);
        EXPECT_EQ(start_ending(), 0);
        EXPECT_TRUE(s.done());
        EXPECT_TRUE(Form1::instance().isVisible());
        Form1::unload();
    }
}

// The shipped datum file edited in ways its format reads loads without a word, and every look-up
// by name takes the last line of a name: the format's datum in the main window's boxes, the user
// grid's datum, a foreign file's datum name and the further names ("="). The conversion through
// the British user grid (in kilometres, as the settled profile shows grid values) is held against
// cs2cs with the shift of the OSGB36 line that counts:
//   echo "-0.1 51.5" | cs2cs +proj=longlat +datum=WGS84 +to +proj=tmerc +lat_0=49 +lon_0=-2
//     +k=0.9996012717 +x_0=400000 +y_0=-100000 +a=6377563.396 +rf=299.3249646445359
//     +towgs84=375,-111,431 -f %.3f     ->  531977.740 179612.868   (the shipped line)
//     +towgs84=446,-125,542 -f %.3f     ->  531991.963 179599.719   (the corrected line)
// The two lie 19 m apart.
TEST_F(Startup, LegalEditsOfTheDatumFileLoadAndTheLastLineOfANameCounts)
{
    const std::string good = dir.read("Datum.ini");
    const std::string osgb = "OSGB36 (Great Britain)";
    const std::string corrected = osgb + ",573.604,0.11960024,446,-125,542\r\n";
    // The file with one of its lines replaced.
    const auto with = [&](std::string bytes, const std::string& line, const std::string& by) {
        const size_t at = bytes.find("\r\n" + line + "\r\n");
        EXPECT_NE(at, std::string::npos) << line;
        return at == std::string::npos ? bytes : bytes.replace(at + 2, line.size(), by);
    };
    const std::string grid = "#(GB) National Grid OSGB,OSGB36 (Great Britain),-2,49,0.9996012717,400000,-100000";
    const std::string dhdn = "DHDN Potsdam (Germany),739.845,0.10037483,587,16,393";
    const std::string tabbed = with(with(good, grid,
                                         "#(GB) National Grid OSGB,OSGB36 (Great Britain),\t-2,\t49, "
                                         "\t0.9996012717\t,400000,\t-100000"),
                                    dhdn, "DHDN Potsdam (Germany),\t739.845,\t0.10037483,\t587,\t16 ,\t393");
    // A user grid named with "ß" and "ü" in UTF-8.
    const std::string utf8_grid = "#(D) Gau\xC3\x9F-Kr\xC3\xBCger 3,DHDN Potsdam (Germany),9,0,1,3500000,0\r\n";
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string bytes;
        bool corrected;   // the OSGB36 line that counts is the appended corrected one
        int zeros;        // the number of all-zero lines (the last is WGS 84)
    } cases[] = {
        {"as shipped", good, false, 1},
        {"a second WGS 84 line", good + "WGS 84,0,0,0,0,0\r\n", false, 2},
        {"a corrected OSGB36 appended", good + corrected, true, 1},
        {"saved as UTF-8 with a byte-order mark", bom + good + utf8_grid, false, 1},
        {"tabs after the commas", tabbed, false, 1},
        {"all of them", bom + tabbed + corrected + "WGS 84,0,0,0,0,0\r\n" + utf8_grid, true, 2},
    };
    const auto semi = [](double deg) { return int32_t(std::nearbyint(deg / 180.0 * 2147483648.0)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        settled_ini();
        dir.write("Datum.ini", c.bytes);
        test::Scripted s;
        expect_about(s);
        Form1& f = start(s);
        ASSERT_TRUE(f.isVisible());
        // WGS 84 is the last all-zero line, and format 0 shows on it.
        int zeros = 0, last_zero = -1, last_osgb = -1;
        for (size_t i = 0; i < geo::datum.size(); ++i) {
            const geo::datum_rec& d = geo::datum[i];
            if (d.name == "WGS 84" && d.dx == 0 && d.dy == 0 && d.dz == 0) ++zeros, last_zero = int(i);
            if (d.name == osgb) last_osgb = int(i);
        }
        EXPECT_EQ(zeros, c.zeros);
        EXPECT_EQ(geo::datum_wgs, last_zero);
        EXPECT_EQ(f.Datum->ListIndex(), last_zero);
        EXPECT_EQ(geo::datum_sel, last_zero);
        // Every look-up of the name OSGB36 (Great Britain) finds the last line of it.
        const geo::datum_rec& used = geo::datum[size_t(last_osgb)];
        EXPECT_EQ(used.dx, c.corrected ? 446 : 375);
        EXPECT_EQ(geo::datum_alias_index("OSGB 36"), last_osgb);
        f.posform->set_ListIndex(geo::fmt_british);
        EXPECT_EQ(f.Datum->ListIndex(), last_osgb);
        f.Datum->set_ListIndex(last_zero);
        formats::datum_lesen(osgb, "WGS 84");
        EXPECT_EQ(f.Datum->ListIndex(), last_osgb);
        // The British user grid, picked in the format box, converts on it as cs2cs does.
        int user = -1;
        for (int i = 0; i < f.posform->ListCount(); ++i)
            if (f.posform->List(i) == "(GB) National Grid OSGB") user = i;
        ASSERT_GE(user, 0);
        f.Datum->set_ListIndex(last_zero);
        f.posform->set_ListIndex(user);
        EXPECT_EQ(f.Datum->ListIndex(), last_osgb);
        std::string zone, east, north;
        geo::pos_to_grid_text({semi(51.5), semi(-0.1)}, zone, east, north, 0);
        EXPECT_NEAR(vb::val(east) * 1000, c.corrected ? 531991.963 : 531977.740, 2.0);
        EXPECT_NEAR(vb::val(north) * 1000, c.corrected ? 179599.719 : 179612.868, 2.0);
        // The fields after a tab hold their numbers; a grid named in UTF-8 is named in the
        // program's own letters.
        int dhdn_i = -1;
        for (size_t i = 0; i < geo::datum.size(); ++i)
            if (geo::datum[i].name == "DHDN Potsdam (Germany)") dhdn_i = int(i);
        ASSERT_GE(dhdn_i, 0);
        EXPECT_EQ(geo::datum[size_t(dhdn_i)].dx, 587);
        EXPECT_EQ(geo::datum[size_t(dhdn_i)].dy, 16);
        EXPECT_EQ(geo::datum[size_t(dhdn_i)].dz, 393);
        EXPECT_FLOAT_EQ(geo::datum[size_t(dhdn_i)].a, 6377397.155f);
        EXPECT_EQ(geo::user_grid[0].false_northing, -100000);
        EXPECT_FLOAT_EQ(geo::user_grid[0].scale, 0.9996012717f);
        if (c.bytes.find(utf8_grid) != std::string::npos) {
            EXPECT_EQ(f.posform->List(f.posform->ListCount() - 1),
                      "(D) Gau\xDF-Kr\xFC"
                      "ger 3");
        }
        Form1::unload();
    }
}

// Without the language file nothing can be said in the user's language: one message in plain
// words naming the file and the folder, and the program ends with a failure code.
TEST_F(Startup, WithoutTheLanguageFileTheProgramSaysSoOnceAndEnds)
{
    settled_ini();
    std::filesystem::remove(dir.file("roamkit.res"));
    DesktopBoxes s;
    s.box("File roamkit.res not found in the folder " + dir.path().string(), vbOK, true);
    EXPECT_NE(start_ending(), 0);
    EXPECT_EQ(s.shown.size(), 1u);
    EXPECT_FALSE(Form1::loaded());   // it ended while the main window was being made
}

// A text number that stands twice (text 30 three times, text 40 twice) is told once per number,
// and the program goes on with the later text: at a start in language 1 (the texts are loaded
// for language 0 first, then again for 1) and not again when a language switch loads them once
// more. The message boxes are built as the desktop builds them, with their buttons in the
// program's language, which looks the texts up while the table is being loaded.
TEST_F(Startup, ATextNumberThatStandsTwiceIsToldOnceAndTheProgramGoesOn)
{
    std::string txt = dir.read("roamkit.txt"), out;
    size_t pos = 0;
    while (pos < txt.size()) {
        size_t e = txt.find("\r\n", pos);
        const std::string line = txt.substr(pos, e - pos);
        pos = e == std::string::npos ? txt.size() : e + 2;
        out += line + "\r\n";
        if (line.rfind("30\t", 0) == 0) out += "30\tOK?\tOK?\r\n30\tOK!\tOK!\r\n";
        if (line.rfind("40\t", 0) == 0) out += "40\tnein\tno\r\n";
    }
    dir.write("roamkit.res", core::lang_encode(out));
    dir.write("roamkit.ini", "[Main]\r\nLang3= 1\r\nPr_act=Standard\r\nPr_0=Standard\r\n[Standard]\r\nPort= 1\r\n");
    // the box names the file and its folder
    const std::string where = " in the file roamkit.res in the folder " + dir.path().string();
    DesktopBoxes s;
    s.box("Double text at 30" + where, vbOK, true);
    s.box("Double text at 40" + where, vbOK, true);
    expect_about(s);
    Form1& f = start(s);
    EXPECT_EQ(s.shown, (std::vector<std::string>{"Double text at 30" + where, "Double text at 40" + where, "about"}));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(core::lang_text(30), "OK!");
    EXPECT_EQ(core::lang_text(40), "no");

    f.m_lang_sel_Click(0);
    EXPECT_EQ(s.shown.size(), 3u);
    EXPECT_EQ(core::lang_akt, 0);
    EXPECT_EQ(core::lang_text(40), "nein");
    EXPECT_EQ(f.datei->title().toStdString(), "&Datei");
}

TEST_F(Startup, ASecondInstanceIsAskedAboutAndCancelEnds)
{
    QLockFile other(QString::fromStdString((dir.path() / "roamkit.lock").string()));
    ASSERT_TRUE(other.tryLock(0));
    {
        settled_ini();
        test::Scripted s;
        s.box_text(990, vbCancel);
        EXPECT_THROW(Form1::instance().Form_Load(), test::ProgramEnded);
        EXPECT_EQ(s.styles.back() & 7, platform::vbOKCancel);
    }
    reset_all();
    app::instance_lock_dir = dir.path();
    test::Scripted s;
    s.box_text(990, vbOK);
    expect_about(s);
    Form1& f = start(s);
    EXPECT_TRUE(f.isVisible());
}

// A first instance that was killed (kill -9, or the system ended it) leaves its lock file behind:
// the next start is not held up, whatever the file holds. Each case first shows that the lock
// of an instance that is still running is asked about.
TEST_F(Startup, AnInstanceKilledWhileItRanDoesNotHoldUpTheNextStart)
{
    const std::filesystem::path lock = dir.path() / "roamkit.lock";
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::error_code ec;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    const struct {
        const char* what;
        std::optional<std::string> left;   // the file as the killed instance left it; none: a real kill
    } cases[] = {
        {"killed while it ran", std::nullopt},
        {"killed while it made its lock (the file empty)", std::string()},
        // after a restart of the system a new start may get the killed one's process ID
        {"its process ID now the new start's", std::to_string(::getpid()) + "\n" + exe + "\n" + host + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        app::instance_lock_dir = dir.path();
        settled_ini();
        // the first instance: a process of its own that takes the lock as the program does
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t first = ::fork();
        ASSERT_GE(first, 0);
        struct Reap {   // a first instance the test left running is ended with it
            pid_t pid;
            ~Reap()
            {
                if (pid <= 0) return;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        } reap{first};
        if (first == 0) {
            platform::FileLock held;
            const char ok = held.take(lock, 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(ok, '1');
        {
            test::Scripted s;
            s.box_text(990, vbCancel);
            EXPECT_THROW(Form1::instance().Form_Load(), test::ProgramEnded);
        }
        reset_all();
        app::instance_lock_dir = dir.path();
        ASSERT_EQ(::kill(first, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        reap.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status));
        if (c.left) dir.write("roamkit.lock", *c.left);
        ASSERT_TRUE(std::filesystem::exists(lock));
        test::Scripted s;   // no question about a second instance
        expect_about(s);
        Form1& f = start(s);
        EXPECT_TRUE(f.isVisible());
        // this start holds the lock in its turn: another process cannot take it
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            platform::FileLock l;
            ::_exit(l.take(lock, 0) ? 1 : errno == EWOULDBLOCK ? 0 : 2);
        }
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Form1::unload();
        reset_all();
        EXPECT_FALSE(std::filesystem::exists(lock));
    }
}

TEST_F(Startup, DecliningTheAboutBoxEndsBeforeTheWindowIsShown)
{
    settled_ini();
    test::Scripted s;
    s.modal("about", [](QWidget* w) {
        static_cast<app::About*>(w)->nicht_Click();
        return platform::ModalRejected;
    });
    s.box_text(70);
    EXPECT_THROW(Form1::instance().Form_Load(), test::ProgramEnded);
    EXPECT_FALSE(Form1::instance().isVisible());
    EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", "Opt"));
}
