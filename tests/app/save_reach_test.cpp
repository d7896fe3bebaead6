// What a plain save after an open may replace, walked through the main window's open command and
// the track's open and save jobs: a file that also holds records of a kind the save does not write
// is asked about before it is replaced; the program's own Fugawi files read back with their times
// in the locales users run it in.
#include "cmds_support.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/track.h"
#include "formats/formats.h"
#include "formats/fugawi.h"
#include "formats/selfil.h"
#include "support/track_points.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace cmdstest;

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// Answers every box of an open or a save: the questions before an open (No: the list is
// replaced), every question before a save replaces a file (No, counted; the Save As dialog that
// may follow is cancelled). Every other box is kept in `told`.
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
        for (int n : {2440, 2460, 2470, 2990, 3000})
            if (test::matches_text(n, text)) return platform::vbOK;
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

class SaveReach : public CmdsTest {
protected:
    std::string chosen, format_text;

    void SetUp() override
    {
        CmdsTest::SetUp();
        formats::formats_register();
    }
    void TearDown() override
    {
        core::track_reset();
        CmdsTest::TearDown();
    }
    std::string path(const std::string& file) const { return dir.file(file).string(); }
    void open(const std::string& word, const std::string& file)
    {
        core::wayp_changed = true;
        chosen = path(file);
        format_text = "IMPORT " + word + " *.x";
        core::hooks.selfil_show = [this](int, const std::string&) {
            core::selfil_name = chosen;
            return core::SelfilChoice{format_text, ""};
        };
        f->Wayp_Datei_lesen_Click();
    }
    void run(const std::string& code, const std::string& word, const std::string& file)
    {
        core::selfil_name = path(file);
        (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = word;
        app::job_run(code);
    }
};

// A file that holds waypoints and the track side by side: a Waypoint+ text file (its lines told
// apart by their keys "WP", "RN"/"RP" and "TP"), a BNA file with a waypoint record beside the
// track's line record. Opening the waypoints and saving them, or opening the track and saving it,
// would write the file without the other records: the save asks first, and No leaves the file as
// it was. The files are laid out by hand from the formats' lines (src/formats/wpplus.h, bna.h).
TEST_F(SaveReach, AFileWithWaypointsAndTrackIsAskedAboutBeforeEitherSaveReplacesIt)
{
    const std::string wpplus =
        "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"
        "WP,D,WPA           ,  47.50000000,   8.25000000,03/05/2004,14:30:00,first\r\n"
        "WP,D,WPB           ,  47.60000000,   8.35000000,03/05/2004,15:30:00,second\r\n"
        "TP,D,  47.50000000,   8.25000000,03/05/2004,14:30:00, 1 \r\n"
        "TP,D,  47.51000000,   8.26000000,03/05/2004,14:31:00, 0 \r\n";
    const std::string bna =
        "\"WPA\",\"first\",1 \r\n8.25000,47.50000\r\n"
        "\"Track\",\"Track\",-2 \r\n8.25000,47.50000\r\n8.26000,47.51000\r\n";
    const struct {
        const char *word, *file;
        std::string text;
        bool track;
    } cases[] = {
        {"Waypoint+", "both.txt", wpplus, false},
        {"Waypoint+", "both.txt", wpplus, true},
        {"Atlas", "both.bna", bna, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << (c.track ? " track open and save" : " waypoint open and save"));
        dir.write(c.file, c.text);
        core::save_reset();
        Answers a;
        if (c.track) {
            core::track_reset();
            run("T_O", c.word, c.file);
            ASSERT_GE(core::track_anz, 1);
            core::track_file = path(c.file);
            core::track_fmt = c.word;
            core::hooks.selfil_show = formats::selfil_show;
            core::track_datei_speichern(0);
        } else {
            open(c.word, c.file);
            ASSERT_GE(core::wayp_anz, 0);
            EXPECT_EQ(core::wayp_file, path(c.file));
            core::wayp_changed = true;
            core::hooks.selfil_show = formats::selfil_show;
            core::Wayp_Datei_Speichern(0);
        }
        EXPECT_TRUE(a.told.empty()) << a.told.front();
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read(c.file), c.text);
    }
}

// The program's own Fugawi files (default date style: the locale's short date) read back with
// every date and time in the locales of the program's users beyond the four the date rules name.
// Times in seconds from 1989-12-31, by python3: (datetime(2004,3,5,14,30) - datetime(1989,12,31))
// .total_seconds() = 447431400; 1999-12-31 23:59:59 = 315619199; 2029-06-01 08:00:07 = 1243929607.
TEST_F(SaveReach, FugawiTrackFilesReadBackWithTheirTimesInMoreLocales)
{
    const int32_t times[] = {447431400, 315619199, 1243929607};
    const char* names[] = {"fr_FR", "nl_NL", "sv_SE", "fi_FI", "pl_PL", "es_ES", "it_IT", "ru_RU",
                           "ja_JP", "zh_CN", "ko_KR", "hu_HU", "en_CA", "de_CH", "cs_CZ", "pt_BR"};
    for (const char* name : names) {
        const QLocale l{QString::fromLatin1(name)};
        SCOPED_TRACE(testing::Message() << name << " " << l.dateFormat(QLocale::ShortFormat).toStdString());
        QLocale::setDefault(l);
        core::track_reset();
        for (int i = 0; i < 3; ++i) test::track_add(semi(47.5 + i / 100.0), semi(8.25), times[i], i == 0, 1, "", 100);
        {
            Answers a;
            run("T_C", "Fugawi", "ft.txt");
            EXPECT_TRUE(a.told.empty());
        }
        core::track_reset();
        core::save_reset();
        Answers a;
        run("T_O", "Fugawi", "ft.txt");
        EXPECT_TRUE(a.told.empty()) << a.told.front();
        ASSERT_EQ(core::track_anz, 2) << dir.read("ft.txt");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(core::track_pts[size_t(i)].time, times[i]) << dir.read("ft.txt");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// A file whose only record is a route head without its point lines takes nothing, in every format
// whose reader knows route heads: the open says so and the list keeps its file and format, so the
// next plain save writes the list's own file and leaves the opened one as it was.
TEST_F(SaveReach, ARouteHeadWithoutPointsIsNothingTakenInEveryFormatWithRoutes)
{
    const std::string base =
        "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
        "1,AAA,47.500000,8.250000,39934.4166667,0,1,3,0,65535,first,0,0,0,1378,6,0,17\r\n"
        "2,BBB,47.600000,8.350000,,0,1,3,0,65535,second,0,0,0,-777,6,0,17\r\n";
    const std::string pcx5_head =
        "H  SOFTWARE NAME & VERSION\r\nI  PCX5 2.09\r\n\r\n"
        "H  R DATUM                IDX DA            DF            DX            DY"
        "            DZ\r\nM  G WGS 84\r\n\r\nH  COORDINATE SYSTEM\r\nU  LAT LON DM\r\n\r\n"
        "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION"
        "                              PROXIMITY\r\n";
    const struct {
        const char *word, *file;
        std::string bytes;
    } cases[] = {
        {"Waypoint+", "head.txt", "Datum,WGS 84,WGS 84,0,0,0,0,0\r\nRN,1 ,RIDGE\r\n"},
        {"Gardown", "head.gd", "D  100   WGS 84\r\nR  RIDGE\r\n"},
        {"Gardown", "heade.gd", "D  100   WGS 84\r\nR  RIDGE\r\nE  \r\n"},
        {"PCX5", "head.rte", pcx5_head + "R  ROUTE1\r\n"},
        {"OziExplorer", "head.rte",
         "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n"
         "R,1,RIDGE,,\r\n"},
        {"Roamkit", "head2.txt", "Waypoints hddd.ddddd\xB0 WGS 84\r\nRoute 01;Ridge\r\n"},
        {"Atlas", "two.bna", "\"Route 1 \",\"Ridge           \",-2 \r\n\"Route 2 \",\"Ridge2          \",-2 \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.file);
        dir.write("ozi.wpt", base);
        dir.write(c.file, c.bytes);
        core::save_reset();
        {
            Answers a;
            open("OziExplorer", "ozi.wpt");
        }
        ASSERT_EQ(core::wayp_anz, 1);
        Answers a;
        open(c.word, c.file);
        EXPECT_FALSE(a.told.empty());
        EXPECT_EQ(core::wayp_file, path("ozi.wpt"));
        EXPECT_EQ(core::wp_fmt, "OziExplorer");
        core::wayp_changed = true;
        core::hooks.selfil_show = formats::selfil_show;
        core::Wayp_Datei_Speichern(0);
        EXPECT_EQ(dir.read(c.file), c.bytes);
    }
}

// The OziExplorer pair through the other save paths: Yes at Exit after the route file alone was
// opened, and Save As onto a waypoint file (or a route file) whose partner beside it the list
// was never read from. Each asks about the partner by name before it replaces it; No leaves it
// byte for byte. The files are gpsbabel's (fixtures/formats/README.md).
TEST_F(SaveReach, TheOziExplorerPartnerFileIsAskedAboutAtExitAndInSaveAs)
{
    const std::string wpt = test::read_fixture("formats/ozi_gpsbabel.wpt");
    const std::string rte = test::read_fixture("formats/ozi_gpsbabel.rte");
    {
        SCOPED_TRACE("Yes at Exit");
        dir.write("tour.wpt", wpt);
        dir.write("tour.rte", rte);
        core::save_reset();
        {
            Answers a;
            open("OziExplorer", "tour.rte");
        }
        ASSERT_GE(core::wayp_anz, 0);
        core::wayp_changed = true;
        core::hooks.selfil_show = formats::selfil_show;
        Answers a;
        a.exit_yes = true;
        EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read("tour.wpt"), wpt);
    }
    for (const char* named : {"other.wpt", "other.rte"}) {
        SCOPED_TRACE(testing::Message() << "Save As " << named);
        dir.write("tour.wpt", wpt);
        dir.write("tour.rte", rte);
        dir.write("other.wpt", wpt);
        dir.write("other.rte", rte);
        core::save_reset();
        {
            Answers a;
            open("OziExplorer", "tour.wpt");
        }
        ASSERT_GE(core::wayp_anz, 0);
        core::hooks.selfil_show = [&](int, const std::string&) {
            core::selfil_name = path(named);
            return core::SelfilChoice{"EXPORT OziExplorer *.wpt;*.rte", "WR"};
        };
        Answers a;
        core::Wayp_Datei_Speichern(1);
        EXPECT_EQ(a.save_asked, 1);
        const std::string partner = std::string(named) == "other.wpt" ? "other.rte" : "other.wpt";
        EXPECT_EQ(dir.read(partner), partner == "other.rte" ? rte : wpt);
    }
}

// Two-digit years of Fugawi dates in every form a file brings them: "yymmdd", and the short dates
// of de_DE and en_US, with and without the track's time field: 00-29 are the 2000s, 30-99 the
// 1900s (before 1990 a receiver time cannot hold: 0). Seconds from 1989-12-31 by python3, e.g.
// (datetime(2004,3,5) - datetime(1989,12,31)).total_seconds() = 447379200.
TEST_F(SaveReach, FugawiTwoDigitYearsInEveryForm)
{
    const struct {
        const char *locale, *date, *time;
        bool with_time;
        int32_t want;
    } cases[] = {
        {"de_DE", "040305", "", false, 447379200},
        {"de_DE", "990305", "", false, 289526400},
        {"de_DE", "290101", "", false, 1230854400},
        {"de_DE", "000101", "", false, 315619200},
        {"de_DE", "300101", "", false, 0},
        {"de_DE", "040305", "143000", true, 447431400},
        {"de_DE", "05.03.04", "", false, 447379200},
        {"de_DE", "05.03.99", "", false, 289526400},
        {"de_DE", "01.01.29", "", false, 1230854400},
        {"de_DE", "01.01.00", "", false, 315619200},
        {"de_DE", "05.03.04", "14:30:00", true, 447431400},
        {"en_US", "3/5/04", "", false, 447379200},
        {"en_US", "3/5/99", "", false, 289526400},
        {"en_US", "1/1/29", "", false, 1230854400},
        {"en_US", "1/1/00", "", false, 315619200},
        {"en_US", "3/5/04", "14:30:00", true, 447431400},
        {"en_GB", "05/03/2004", "14:30:00", true, 447431400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.date << " " << c.time);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(formats::fugawi_time(c.date, c.time, c.with_time), c.want);
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

}   // namespace
