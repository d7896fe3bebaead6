// The file dialog and its file examination, shown the way the program shows them and answered
// through the scripted responder: format lists and their order, recent files, option letters,
// name completion, the system's file dialog, descriptions and hints.
#include "core/bytes.h"
#include "core/tokenizer.h"
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "core/track.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/profile.h"
#include "platform/vb.h"
#include "support/painted.h"
#include "wp_bytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>

using formats::selfil;
using namespace platform;
namespace fs = std::filesystem;

namespace {

class Selfil : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        core::track_sel_from = 0;
        core::track_sel_to = 0;
    }
    void TearDown() override
    {
        core::track_sel_from = 0;
        core::track_sel_to = 0;
        FormatsTest::TearDown();
    }
    // Gives a file the modification time of a local date value (the fake day clock's days).
    void stamp(const std::string& name, double date)
    {
        int y, mo, d, h, mi, sec;
        vb::date_split(date, y, mo, d, h, mi, sec);
        QFile f(QString::fromStdString(path(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(y, mo, d), QTime(h, mi, sec)), QFileDevice::FileModificationTime));
    }

    // Expects the dialog's modal show: `act` works on the shown window and closes it (a window
    // left open is cancelled). Boxes and system dialogs shown inside follow in `s`.
    static void expect(test::Scripted& s, std::function<void(selfil&)> act)
    {
        s.modal("selfil", [act](QWidget* w) {
            w->show();
            auto& d = *static_cast<selfil*>(w);
            act(d);
            if (d.isVisible()) d.OK_Click(1);
            return ModalAccepted;
        });
    }
    // Shows the dialog for `job` with `proposal`, as the callers do.
    static core::SelfilChoice run(const std::string& job, const std::string& proposal)
    {
        core::selfil_name = proposal;
        return formats::selfil_show(1300, job);
    }
    static core::SelfilChoice show(const std::string& job, const std::string& proposal,
                                   std::function<void(selfil&)> act)
    {
        test::Scripted s;
        expect(s, std::move(act));
        return run(job, proposal);
    }

    static std::vector<std::string> entries(selfil& d)
    {
        std::vector<std::string> v;
        for (int i = 0; i < d.filform->count(); ++i) v.push_back(from_q(d.filform->itemText(i)));
        return v;
    }
    static std::string words(selfil& d)
    {
        std::string w;
        for (const auto& e : entries(d)) w += core::token_n(e, ' ', 2) + " ";
        return w;
    }
    static std::string slot_numbers(selfil& d)
    {
        std::string w;
        for (int i = 0; i < d.filform->count(); ++i) w += std::to_string(d.filform->itemData(i).toInt());
        return w;
    }
    static void choose_format(selfil& d, const std::string& word)
    {
        for (int i = 0; i < d.filform->count(); ++i)
            if (core::token_n(from_q(d.filform->itemText(i)), ' ', 2) == word) {
                d.filform->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no entry " << word;
    }
    static void type(selfil& d, const std::string& name) { d.set_filnam_text(name); }
    static bool shown(QWidget* w) { return !w->isHidden(); }

    std::string ini(const std::string& key) { return core::ini_get("Main", key); }
    void set_ini(const std::string& key, const std::string& v) { core::ini_put("Main", key, v); }
    std::string own_file(const std::string& name, const std::string& title)
    {
        dir().write(name, test::wp_head203("WGS 84", "UTM", "+1", 0, "R", 0, 0, 0, title));
        return path(name);
    }
};

}   // namespace

TEST_F(Selfil, FormatListsInTheirOrderWithTheForeignSlotsAsLastUsed)
{
    struct Case {
        const char* job;
        const char* order;   // [Main] "File_order"
        bool backup;
        const char* user_form;
        const char* words;
        const char* slot_numbers;
    };
    const Case cases[] = {
        {"W_O", "", false, "", "Waypoints Roamkit Fugawi Gardown Garlink OziExplorer PCX5 Waypoint+ StreetAtlas Atlas ",
         "0012345678"},
        {"W_O", " 5 3", false, "",
         "Waypoints Roamkit PCX5 Garlink Fugawi Gardown OziExplorer Waypoint+ StreetAtlas Atlas ", "0053124678"},
        {"W_O", "8 junk 12 0 2", true, "corpscon",
         "Waypoints Waypoints Roamkit Atlas Gardown Fugawi Garlink OziExplorer PCX5 Waypoint+ StreetAtlas CORPSCON ",
         "000821345670"},
        {"W_C", "", true, "corpscon",
         "Waypoints Roamkit Fugawi Gardown Garlink OziExplorer PCX5 Waypoint+ StreetAtlas Atlas CORPSCON ",
         "00123456780"},
        {"T_O", " 4", true, "corpscon",
         "Track Track Roamkit OziExplorer Fugawi Gardown Garlink PCX5 Waypoint+ StreetAtlas Atlas ", "00041235678"},
        {"T_C", "", false, "", "Track Roamkit Fugawi Gardown Garlink OziExplorer PCX5 Waypoint+ StreetAtlas Atlas ",
         "0012345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.job) + " [" + c.order + "]");
        formats::selfil_reset();   // user_form is read once a run
        set_ini("File_order", c.order);
        set_ini("user_form", c.user_form);
        core::backup_on = c.backup;
        show(c.job, "", [&](selfil& d) {
            EXPECT_EQ(words(d), c.words);
            EXPECT_EQ(slot_numbers(d), c.slot_numbers);
        });
    }
    formats::selfil_reset();
    show("W_O", "", [&](selfil& d) {
        EXPECT_EQ(entries(d)[0], "Roamkit Waypoints    *.wp");
        EXPECT_EQ(entries(d)[5], "IMPORT OziExplorer    *.wpt;*.rte");
        EXPECT_EQ(d.filter_list.substr(0, 36), "Roamkit Waypoints    *.wp|*.wp|IMPOR");
        EXPECT_TRUE(shown(d.filform));
        EXPECT_FALSE(shown(d.ausw));
        EXPECT_FALSE(shown(d.ausw_b));
    });
}

TEST_F(Selfil, ClosingWithAForeignEntryPutsItFirstInTheOrder)
{
    show("W_O", "", [](selfil& d) {
        choose_format(d, "OziExplorer");
        d.OK_Click(0);
    });
    EXPECT_EQ(ini("File_order"), "4 1 2 3 5 6 7 8");
    // another showing lists slot 4 first; choosing slot 8 puts it before the others as shown
    show("W_O", "", [](selfil& d) {
        EXPECT_EQ(d.filform->itemData(2).toInt(), 4);
        choose_format(d, "Atlas");
        d.OK_Click(0);
    });
    EXPECT_EQ(ini("File_order"), "8 4 1 2 3 5 6 7");
    // a fixed entry leaves the order alone; a cancel with a slot entry chosen still stores it
    show("W_O", "", [](selfil& d) {
        d.filform->setCurrentIndex(1);
        d.OK_Click(0);
    });
    EXPECT_EQ(ini("File_order"), "8 4 1 2 3 5 6 7");
    show("W_O", "", [](selfil& d) {
        choose_format(d, "Gardown");
        d.OK_Click(1);
    });
    EXPECT_EQ(ini("File_order"), "2 8 4 1 3 5 6 7");
    EXPECT_EQ(core::selfil_name, "");
}

TEST_F(Selfil, OptionLettersOfTheWritingJobs)
{
    std::string target = path("list.wp");
    struct Case {
        const char* job;
        std::function<void(selfil&)> set;
        int button;
        const char* letters;
        const char* chosen;   // the path left in selfil_name
    };
    const Case cases[] = {
        {"W_C", [](selfil&) {}, 0, "WR", "list.wp"},
        {"W_C",
         [](selfil& d) {
             d.ausw_wm->setChecked(true);
             d.ausw_rm->setChecked(true);
         },
         0, "WMRM", "list.wp"},
        // only the marked waypoints checked: the waypoints box follows
        {"W_C",
         [](selfil& d) {
             d.ausw_w->setChecked(false);
             d.ausw_r->setChecked(false);
             d.ausw_wm->setChecked(true);
         },
         0, "WM", "list.wp"},
        {"W_C", [](selfil& d) { d.ausw_w->setChecked(false); }, 2, "RA", "list.wp"},
        {"W_C", [](selfil& d) { d.ausw_r->setChecked(false); }, 3, "WU", "list.wp"},
        {"T_C", [](selfil& d) { d.ausw_b->setChecked(true); }, 2, "BA", "list.wp.t"},
        {"T_C", [](selfil&) {}, 0, "", "list.wp.t"},
        {"W_O", [](selfil&) {}, 0, "W_O", "list.wp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + c.letters);
        auto ch = show(c.job, target, [&](selfil& d) {
            c.set(d);
            d.OK_Click(c.button);
        });
        EXPECT_EQ(ch.options, c.letters);
        EXPECT_EQ(core::selfil_name, path(c.chosen));
    }
}

TEST_F(Selfil, WriteSelectionBoxesKeepTheirDependencies)
{
    add_route("One", "A     $");
    show("W_C", path("x.wp"), [](selfil& d) {
        EXPECT_TRUE(shown(d.ausw));
        EXPECT_TRUE(d.ausw_w->isChecked());
        EXPECT_TRUE(d.ausw_r->isChecked());
        EXPECT_FALSE(shown(d.Routen_m));
        // the route choice shows the route list and checks the routes box
        d.ausw_r->setChecked(false);
        EXPECT_TRUE(d.ausw_w->isChecked());   // something is always written
        d.ausw_rm->setChecked(true);
        EXPECT_TRUE(d.ausw_r->isChecked());
        EXPECT_TRUE(shown(d.Routen_m));
        // a format without routes hides the route boxes and writes waypoints
        d.ausw_w->setChecked(false);
        choose_format(d, "Garlink");
        EXPECT_TRUE(d.ausw_w->isChecked());
        EXPECT_FALSE(shown(d.ausw_r));
        EXPECT_FALSE(shown(d.ausw_rm));
        EXPECT_FALSE(shown(d.Trenn));
        choose_format(d, "Roamkit");
        EXPECT_TRUE(shown(d.Trenn));
        EXPECT_TRUE(shown(d.ausw_r));
        d.OK_Click(1);
    });
}

TEST_F(Selfil, RouteChoiceSurvivesAndStartsWithTheFirstRoute)
{
    add_route("One", "A     $");
    add_route("Two", "B     $");
    add_route("Empty", "");
    add_route("After", "C     $");
    show("W_C", path("x.wp"), [](selfil& d) {
        ASSERT_EQ(d.Routen_m->count(), 2);   // the list stops at the first route without points
        EXPECT_TRUE(d.Routen_m->item(0)->isSelected());
        EXPECT_FALSE(d.Routen_m->item(1)->isSelected());
        d.Routen_m->item(0)->setSelected(false);
        d.Routen_m->item(1)->setSelected(true);
    });
    show("W_C", path("x.wp"), [](selfil& d) {
        EXPECT_FALSE(d.Routen_m->item(0)->isSelected());
        EXPECT_TRUE(d.Routen_m->item(1)->isSelected());
        EXPECT_EQ(from_q(d.Routen_m->item(1)->text()), "Two");
    });
    EXPECT_EQ(formats::selfil_routes_count(), 2);
    EXPECT_TRUE(formats::selfil_route_selected(1));
    EXPECT_FALSE(formats::selfil_route_selected(0));
    EXPECT_FALSE(formats::selfil_route_selected(7));
}

TEST_F(Selfil, RecentFilesKeepEightNewestFirstWithoutDuplicatesOrMissingFiles)
{
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) files.push_back(own_file("f" + std::to_string(i) + ".wp", "t"));
    for (int i = 0; i < 10; ++i) {
        show("W_O", files[size_t(i)], [](selfil& d) { d.OK_Click(0); });
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ini("Last_W" + std::to_string(i)), files[size_t(9 - i)] + "|Waypoints") << i;
    // choosing one already in the list moves it to the top; a vanished file is dropped
    fs::remove(files[7]);
    show("W_O", files[4], [](selfil& d) { d.OK_Click(0); });
    EXPECT_EQ(ini("Last_W0"), files[4] + "|Waypoints");
    EXPECT_EQ(ini("Last_W1"), files[9] + "|Waypoints");
    EXPECT_EQ(ini("Last_W2"), files[8] + "|Waypoints");
    EXPECT_EQ(ini("Last_W3"), files[6] + "|Waypoints");
    EXPECT_EQ(ini("Last_W6"), files[2] + "|Waypoints");
    EXPECT_FALSE(profile_has(core::ini_path(), "Main", "Last_W7"));
    // the list of the name box holds them, newest first
    show("W_O", "", [&](selfil& d) {
        ASSERT_EQ(d.filnam->count(), 7);
        EXPECT_EQ(d.filnam->itemText(0).toStdString(), files[4]);
    });
    // the track kind keeps its own list
    EXPECT_EQ(ini("Last_T0"), "");
}

TEST_F(Selfil, RecentFilePickedSelectsTheLastEntryOfItsFormat)
{
    core::backup_on = true;
    std::string a = own_file("a.wp", "A title");
    set_ini("Last_W0", a + "|Waypoints");
    set_ini("Last_W1", path("b.txt") + "|Roamkit");
    dir().write("b.txt", "x");
    show("W_O", "", [&](selfil& d) {
        d.filnam->setCurrentIndex(0);
        d.filnam_Click();
        EXPECT_EQ(d.filform->currentIndex(), 1);   // the Backup entry carries the same word
        EXPECT_EQ(d.sel_path, a);
        EXPECT_NE(d.beschr_text().find("A title"), std::string::npos);
        d.filnam->setCurrentIndex(1);
        d.filnam_Click();
        EXPECT_EQ(d.filform->currentIndex(), 2);
        EXPECT_EQ(d.sel_path, path("b.txt"));
        d.OK_Click(0);
    });
    EXPECT_EQ(core::selfil_name, path("b.txt"));
}

TEST_F(Selfil, TypedNamesGetTheExtensionOfTheChosenEntry)
{
    struct Case {
        const char* word;
        const char* typed;
        const char* want;
    };
    const Case cases[] = {
        {"Waypoints", "tour", "tour.wp"},
        {"Waypoints", "tour.gpx", "tour.gpx.wp"},
        {"Waypoints", "tour.WP", "tour.WP"},
        {"Roamkit", "list.TXT", "list.TXT"},
        {"OziExplorer", "ozi.rte", "ozi.rte"},
        {"OziExplorer", "ozi", "ozi.wpt"},
        {"PCX5", "p.prx", "p.prx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        show("W_O", path(""), [&](selfil& d) {
            choose_format(d, c.word);
            type(d, c.typed);
            EXPECT_EQ(d.sel_path, path(c.want));
        });
    }
    // the entry chosen last is proposed by the format word of the caller
    core::wp_fmt = "PCX5";
    show("W_O", "", [](selfil& d) { EXPECT_EQ(core::token_n(d.filform_text(), ' ', 2), "PCX5"); });
}

// A name typed with a folder of its own (a whole path, or a sub-folder of the folder shown) takes
// the file into that folder: the folder label shows it, not the folder proposed before (which it
// kept, while the file went to the typed path); a plain name shows the proposed folder again.
TEST_F(Selfil, TheFolderLabelShowsTheFolderATypedPathLeadsTo)
{
    const fs::path other = fs::path(path("weit")) / "weg";   // typed as a whole path
    fs::create_directories(other);
    fs::create_directories(path("unterordner"));
    const std::string proposed = core::file_dir(path("a.wp"));
    const struct {
        std::string typed, file;
    } cases[] = {
        {(other / "x.wp").string(), (other / "x.wp").string()},
        {"unterordner/y.wp", path("unterordner/y.wp")},
        {"z.wp", path("z.wp")},
    };
    // The label shows the folder whole, or its end after "..." when it is too long for the label.
    const auto shows = [](selfil& d, const std::string& folder) {
        const std::string label = from_q(d.pathnam->text());
        const std::string tail = label.substr(0, 3) == "..." ? label.substr(3) : label;
        EXPECT_FALSE(tail.empty());
        EXPECT_GE(folder.size(), tail.size()) << label;
        EXPECT_EQ(folder.substr(folder.size() - std::min(folder.size(), tail.size())), tail) << label;
        EXPECT_EQ(core::file_name(folder), core::file_name(tail)) << label;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        show("W_C", path("a.wp"), [&](selfil& d) {
            shows(d, proposed);
            type(d, c.typed);
            shows(d, core::file_dir(c.file));
            EXPECT_EQ(d.sel_path, c.file);
            d.OK_Click(0);
        });
        EXPECT_EQ(core::selfil_name, c.file);
    }
}

TEST_F(Selfil, MapPicturesAreFoundFromTheCalibrationName)
{
    set_ini("maps_show", "1");
    int showings = 0;
    auto pick = [&](const std::string& typed) {
        std::string got;
        show("K_O", path(""), [&](selfil& d) {
            EXPECT_FALSE(shown(d.filform));
            if (showings++ == 0) {
                EXPECT_EQ(d.filform->currentIndex(), 1);
            }
            type(d, typed);
            got = d.sel_path;
            d.filform->setCurrentIndex(0);
            d.OK_Click(0);
        });
        return got;
    };
    EXPECT_EQ(pick("river.cal"), path("river.gif"));
    dir().write("river.jpg", "j");
    EXPECT_EQ(pick("river.CAL"), path("river.jpg"));
    dir().write("river.bmp", "b");
    EXPECT_EQ(pick("river.cal"), path("river.bmp"));
    EXPECT_EQ(pick("lake.JPG"), path("lake.JPG"));
    EXPECT_EQ(ini("maps_show"), "0");
    EXPECT_EQ(ini("Last_K0"), path("lake.JPG") + "|*.gif;*.bmp;*.jpg");
    EXPECT_EQ(ini("Last_K1"), path("river.bmp") + "|*.gif;*.bmp;*.jpg");
}

// The map dialog's choice of the last run is an entry of its list: a value that names none is
// the first entry, as a missing key is, and that is what the dialog keeps.
TEST_F(Selfil, AMapChoiceOfTheLastRunThatNamesNoEntryIsTheFirst)
{
    for (const char* value : {"2", "-1", "99999", "abc"}) {
        SCOPED_TRACE(value);
        set_ini("maps_show", value);
        show("K_O", path(""), [](selfil& d) {
            EXPECT_EQ(d.filform->currentIndex(), 0);
            type(d, "river.gif");
            d.OK_Click(0);
        });
        EXPECT_EQ(ini("maps_show"), "0");
    }
}

TEST_F(Selfil, SystemDialogChoosesTheFileAndItsFormat)
{
    std::string a = own_file("a.wp", "A");
    std::string b = own_file("b.wp", "B");
    dir().write("c.txt", "c");
    // reading: the request, then a plain choice closes the window at once
    {
        test::Scripted s;
        expect(s, [](selfil& d) { d.durch_Click(); });
        s.file([&](const FileRequest& r) {
            EXPECT_EQ(r.title, core::lang_text(1300));
            EXPECT_FALSE(r.save);
            EXPECT_FALSE(r.multi);
            EXPECT_EQ(r.filter_index, 1);
            EXPECT_EQ(r.file_name, path("*.wp"));
            EXPECT_EQ(r.filter.substr(0, 30), "Roamkit Waypoints    *.wp|*.wp");
            return FileAnswer{{path("c.txt")}, 2};
        });
        auto ch = run("W_O", path(""));
        EXPECT_EQ(core::selfil_name, path("c.txt"));
        EXPECT_EQ(core::token_n(ch.format_text, ' ', 2), "Roamkit");
    }
    // several files for reading: refused, the choice stays
    {
        test::Scripted s;
        expect(s, [&](selfil& d) {
            d.durch_Click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.sel_path, a);
        });
        s.file([&](const FileRequest&) { return FileAnswer{{a, b}, 1}; });
        s.box_text(3600);
        run("W_O", a);
    }
    // a cancel changes nothing
    {
        test::Scripted s;
        expect(s, [&](selfil& d) {
            d.durch_Click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.sel_path, a);
        });
        s.file([&](const FileRequest&) { return FileAnswer{}; });
        run("W_O", a);
    }
    // several files to append to: joined by "|", only Append and Match confirm
    {
        test::Scripted s;
        expect(s, [&](selfil& d) {
            d.durch_Click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.sel_path, a + "|b.wp");
            EXPECT_FALSE(d.OK[0]->isEnabled());
            EXPECT_TRUE(shown(d.OK[2]));
            EXPECT_TRUE(shown(d.OK[3]));
            EXPECT_EQ(d.beschr_text(), core::lang_text(3572));
            d.OK_MouseMove(2);
            EXPECT_EQ(d.beschr_text(), core::lang_text(3630));
            d.OK_Click(2);
        });
        s.file([&](const FileRequest& r) {
            EXPECT_TRUE(r.save);
            EXPECT_TRUE(r.multi);
            EXPECT_EQ(r.file_name, path("new.wp"));
            return FileAnswer{{a, b}, 1};
        });
        auto ch = run("W_C", path("new.wp"));
        EXPECT_EQ(core::selfil_name, a + "|b.wp");
        EXPECT_EQ(ch.options, "WRA");
        EXPECT_EQ(ini("Last_W0"), b + "|Waypoints");
        EXPECT_EQ(ini("Last_W1"), a + "|Waypoints");
    }
}

TEST_F(Selfil, DescriptionOfFilesToRead)
{
    std::string a = own_file("a.wp", "Alpine huts");
    dir().write("foreign.wp", "Not a waypoint file at all, but long enough");
    dir().write("tour.wpt", "OziExplorer Waypoint File Version 1.1\r\n");
    stamp("a.wp", clock.local_date());
    stamp("foreign.wp", clock.local_date());
    show("W_O", a, [&](selfil& d) {
        EXPECT_EQ(d.beschr_text(), "a.wp (" + core::lang_text(3550) + ")\r\nAlpine huts");
        EXPECT_TRUE(d.OK[0]->isEnabled());
        EXPECT_EQ(from_q(d.OK[0]->text()), core::lang_text(350));
        EXPECT_TRUE(d.OK[0]->isDefault());
        EXPECT_FALSE(shown(d.OK[2]));
        type(d, "foreign.wp");
        EXPECT_EQ(d.beschr_text(), "foreign.wp (" + core::lang_text(3550) + ")\r\n");
        type(d, "missing.wp");
        EXPECT_FALSE(d.OK[0]->isEnabled());
        EXPECT_FALSE(shown(d.beschr));
        // a name typed with another format's extension: the reason the button stays grey
        type(d, "tour.wpt");
        EXPECT_FALSE(d.OK[0]->isEnabled());
        EXPECT_TRUE(shown(d.beschr));
        EXPECT_EQ(d.beschr_text(), core::lang_text(3575, "tour.wpt", "tour.wpt.wp"));
    });
    // a file of yesterday, and an old version of the file
    test::Bytes v110;
    v110.raw("Roamkit waypoints").i16(110).i16(4).i16(9).fixed("OLD", 6).i32(1).i32(2).i32(25000).counted("Old title");
    dir().write("old.wp", v110);
    stamp("old.wp", clock.local_date() - 1);
    show("W_O", path("old.wp"),
         [&](selfil& d) { EXPECT_EQ(d.beschr_text(), "old.wp (" + core::lang_text(3560) + ")\r\nOld title"); });
    // a folder alone
    show("W_O", path(""), [](selfil& d) { EXPECT_FALSE(d.OK[0]->isEnabled()); });
}

// Whether the typed file exists or not, the window and its controls keep their places.
TEST_F(Selfil, ControlsStayInPlaceWhenTheDescriptionComesAndGoes)
{
    std::string a = own_file("a.wp", "Alpine huts");
    show("W_O", a, [&](selfil& d) {
        auto places = [&] {
            QCoreApplication::processEvents();
            std::vector<QRect> r{QRect(QPoint(0, 0), d.size())};
            const QWidget* controls[] = {d.filnam, d.pathnam, d.Bezeichnung4, d.filform, d.beschr, d.OK[0], d.OK[1]};
            for (const QWidget* w : controls) r.push_back(QRect(w->mapTo(&d, QPoint(0, 0)), w->size()));
            return r;
        };
        const auto before = places();
        type(d, "missing.wp");
        EXPECT_FALSE(shown(d.beschr));
        EXPECT_EQ(places(), before);
        type(d, "a.wp");
        EXPECT_EQ(places(), before);
    });
}

TEST_F(Selfil, DescriptionAndButtonsOfFilesToWrite)
{
    std::string cur = own_file("cur.wp", "Current");
    std::string other = own_file("other.wp", "Other");
    core::wayp_file = cur;
    show("W_C", path(""), [&](selfil& d) {
        // a folder alone: a new file without a name, nothing to confirm
        EXPECT_EQ(d.beschr_text(), core::lang_text(3571, ""));
        EXPECT_FALSE(d.OK[0]->isEnabled());
        // a new file
        type(d, "fresh");
        EXPECT_EQ(d.beschr_text(), core::lang_text(3571, "fresh.wp"));
        EXPECT_TRUE(d.OK[0]->isEnabled());
        EXPECT_EQ(from_q(d.OK[0]->text()), core::lang_text(360));
        EXPECT_TRUE(d.OK[0]->isDefault());
        EXPECT_FALSE(shown(d.OK[2]));
        // the current file, everything chosen: overwrite is the default
        type(d, "cur.wp");
        EXPECT_EQ(d.beschr_text().substr(0, core::lang_text(3580, "cur.wp").size()), core::lang_text(3580, "cur.wp"));
        EXPECT_NE(d.beschr_text().find("\r\nCurrent"), std::string::npos);
        EXPECT_EQ(from_q(d.OK[0]->text()), core::lang_text(3590));
        EXPECT_TRUE(d.OK[0]->isDefault());
        EXPECT_FALSE(shown(d.OK[2]));
        EXPECT_TRUE(d.sel_is_current);
        // only part of it into the current file: a red warning on the OK button
        d.ausw_wm->setChecked(true);
        EXPECT_FALSE(d.OK[0]->isDefault());
        d.OK_MouseMove(0);
        EXPECT_EQ(d.beschr_text(), core::lang_text(3680) + "\r\n" + core::lang_text(3690, "cur.wp"));
        EXPECT_EQ(d.beschr_color(), 0xFF);
        d.Form_MouseMove();
        EXPECT_EQ(d.beschr_color(), core::back_col);
        EXPECT_EQ(d.ok_hint, 0);
        d.ausw_wm->setChecked(false);
        // another existing file: overwrite, append or match
        type(d, "other.wp");
        EXPECT_EQ(d.beschr_text().substr(0, core::lang_text(3570, "other.wp").size()),
                  core::lang_text(3570, "other.wp"));
        EXPECT_FALSE(d.OK[0]->isDefault());
        EXPECT_TRUE(shown(d.OK[2]));
        EXPECT_TRUE(shown(d.OK[3]));
        d.OK_MouseMove(0);
        EXPECT_EQ(d.beschr_text(), core::lang_text(3680) + "\r\n" + core::lang_text(3700, "other.wp"));
        d.OK_MouseMove(2);
        EXPECT_EQ(d.beschr_text(), core::lang_text(3640, "other.wp"));
        EXPECT_EQ(d.beschr_color(), 0xFFFF);
        d.OK_MouseMove(3);
        EXPECT_EQ(d.beschr_text(), core::lang_text(3670, "other.wp"));
        // append and match belong to the own binary format only
        choose_format(d, "Roamkit");
        EXPECT_FALSE(shown(d.OK[2]));
        EXPECT_FALSE(shown(d.OK[3]));
        // OziExplorer with waypoints and routes: the remark comes first
        choose_format(d, "OziExplorer");
        EXPECT_EQ(d.beschr_text().substr(0, core::lang_text(3500).size()), core::lang_text(3500));
        d.OK_Click(1);
    });
    // the track: append only, and the section box only with a marked section
    core::track_sel_from = 2;
    core::track_sel_to = 9;
    dir().write("t.t", test::Bytes().raw("Roamkit track").i16(203).counted("Trail"));
    core::track_file = "";
    show("T_C", path("t.t"), [&](selfil& d) {
        EXPECT_TRUE(shown(d.ausw_b));
        EXPECT_TRUE(d.ausw_b->isEnabled());
        EXPECT_FALSE(shown(d.ausw));
        EXPECT_TRUE(shown(d.OK[2]));
        EXPECT_FALSE(shown(d.OK[3]));
        EXPECT_NE(d.beschr_text().find("Trail"), std::string::npos);
        d.OK_MouseMove(2);
        EXPECT_EQ(d.beschr_text(), core::lang_text(3650, "t.t"));
    });
}

// A picture of a kind the program does not read as a map (a PNG), typed or chosen in the
// system's dialog, is refused with a word naming the kinds it reads; before, the open button
// stayed grey with an empty box, and a choice in the system's dialog closed the window with a
// picture name that does not exist ("lake.png.gif").
TEST_F(Selfil, APictureOfAKindNotReadAsAMapIsToldWithTheKindsRead)
{
    dir().write("lake.png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest");
    show("K_O", path(""), [&](selfil& d) {
        type(d, "lake.png");
        EXPECT_EQ(d.beschr_text(), core::lang_text(9681, "lake.png"));
        EXPECT_TRUE(shown(d.beschr));
        EXPECT_EQ(d.beschr_color(), 0xFFFF);
        EXPECT_FALSE(d.OK[0]->isEnabled());
        // a picture it reads is taken as before
        dir().write("lake.bmp", "b");
        type(d, "lake.bmp");
        EXPECT_EQ(d.beschr_text(), "lake.bmp " + core::lang_text(3540));
        EXPECT_TRUE(d.OK[0]->isEnabled());
    });
    test::Scripted s;
    expect(s, [&](selfil& d) {
        d.durch_Click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.beschr_text(), core::lang_text(9681, "lake.png"));
        EXPECT_FALSE(d.OK[0]->isEnabled());
    });
    s.file([&](const FileRequest&) { return FileAnswer{{path("lake.png")}, 1}; });
    run("K_O", path(""));
    EXPECT_EQ(core::selfil_name, "");
}

TEST_F(Selfil, MapPictureDescriptionByItsCalibration)
{
    auto age = [&](const std::string& name, int hours) {
        fs::last_write_time(path(name), fs::file_time_type::clock::now() - std::chrono::hours(hours));
    };
    dir().write("a.bmp", "picture");
    dir().write("b.bmp", "picture");
    dir().write("c.bmp", "picture");
    dir().write("a.cal", "Roamkit cal\r\n1\r\nRiver map\r\n");
    std::string bin = std::string("Roamkit mapcal") + std::string(56, '\0');
    bin += std::string("\x08\x00", 2) + "Old town";
    dir().write("b.cal", bin);
    age("a.cal", 48);   // older than its picture
    age("b.bmp", 48);
    show("K_O", path("a.bmp"), [&](selfil& d) {
        EXPECT_EQ(d.beschr_text(), "a.bmp \r\n" + core::lang_text(3520) + "\r\nRiver map");
        EXPECT_EQ(d.beschr_color(), 0xFFFF);
        type(d, "b.bmp");
        EXPECT_EQ(d.beschr_text(), "b.bmp " + core::lang_text(3530) + "\r\nOld town");
        EXPECT_EQ(d.beschr_color(), core::back_col);
        type(d, "c.bmp");
        EXPECT_EQ(d.beschr_text(), "c.bmp " + core::lang_text(3540));
        EXPECT_EQ(d.beschr_color(), 0xFFFF);
        EXPECT_TRUE(d.OK[0]->isEnabled());
        // a text calibration cut short is an error of the examination: OK stays off
        dir().write("c.cal", "Roamkit cal\r\n1\r\n");
        d.filnam_Change();
        EXPECT_FALSE(d.OK[0]->isEnabled());
    });
}

// The description's warning colours fill the text area the user reads, not only its frame:
// a map without calibration or with one older than its picture and the append hint in yellow,
// the overwrite warnings in red, the plain description in the window's background.
TEST_F(Selfil, DescriptionColoursFillTheTextArea)
{
    auto age = [&](const std::string& name, int hours) {
        fs::last_write_time(path(name), fs::file_time_type::clock::now() - std::chrono::hours(hours));
    };
    for (const char* pic : {"old.bmp", "new.bmp", "bare.bmp"}) dir().write(pic, "picture");
    dir().write("old.cal", "Roamkit cal\r\n1\r\nRiver map\r\n");
    dir().write("new.cal", "Roamkit cal\r\n1\r\nLake map\r\n");
    age("old.cal", 48);
    age("new.bmp", 48);
    own_file("cur.wp", "Current");
    own_file("other.wp", "Other");
    core::wayp_file = path("cur.wp");
    // The mouse crosses the window onto a button.
    auto hover = [](selfil& d, QWidget* button) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &move);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button, &enter);
    };
    const struct {
        const char* what;
        const char* job;
        const char* name;
        std::function<void(selfil&)> act;
        int colour;
    } cases[] = {
        {"not calibrated", "K_O", "bare.bmp", {}, 0xFFFF},
        {"calibration older than the picture", "K_O", "old.bmp", {}, 0xFFFF},
        {"calibrated", "K_O", "new.bmp", {}, 0xC0C0C0},
        {"overwriting another file", "W_C", "other.wp", [&](selfil& d) { hover(d, d.OK[0]); }, 0xFF},
        {"part of the list into the current file", "W_C", "cur.wp",
         [&](selfil& d) {
             d.ausw_wm->click();
             hover(d, d.OK[0]);
         },
         0xFF},
        {"appending", "W_C", "other.wp", [&](selfil& d) { hover(d, d.OK[2]); }, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.job, path(""), [&](selfil& d) {
            type(d, c.name);
            if (c.act) c.act(d);
            ASSERT_TRUE(d.beschr->isVisible());
            EXPECT_GT(test::painted_share(d.beschr, c.colour), 0.5) << d.beschr_text();
        });
    }
}

// The hints of the buttons (the red overwrite warnings of the confirming button, the yellow ones
// of append and match) are painted into the description when the button takes the keyboard's
// focus and when the pointer comes onto it and moves over it, as a pointer's moves arrive; the
// pointer leaving the button, onto the window or out of it, puts the description back.
TEST_F(Selfil, ButtonHintsShowUnderThePointerAndOnFocusAndGoWhenThePointerLeaves)
{
    own_file("cur.wp", "Current");
    own_file("other.wp", "Other");
    dir().write("t.t", test::Bytes().raw("Roamkit track").i16(203).counted("Trail"));
    core::wayp_file = path("cur.wp");
    core::track_file = "";
    const int plain = core::back_col;
    const struct {
        const char* what;
        const char* job;
        const char* name;
        bool part;   // only the marked waypoints
        int button;
        int colour;
    } cases[] = {
        {"overwriting another file", "W_C", "other.wp", false, 0, 0xFF},
        {"part of the list into the current file", "W_C", "cur.wp", true, 0, 0xFF},
        {"appending waypoints", "W_C", "other.wp", false, 2, 0xFFFF},
        {"matching waypoints", "W_C", "other.wp", false, 3, 0xFFFF},
        {"appending to a track", "T_C", "t.t", false, 2, 0xFFFF},
    };
    const QPoint away(-4000, -4000);   // no window there
    enum Way { focus, pointer, pointer_leaves_onto_window, pointer_leaves_window };
    for (const auto& c : cases) {
        for (const Way way : {focus, pointer, pointer_leaves_onto_window, pointer_leaves_window}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(way)));
            QCursor::setPos(away);
            show(c.job, path(c.name), [&](selfil& d) {
                QApplication::setActiveWindow(&d);
                if (c.part) d.ausw_wm->click();
                QPushButton* b = d.OK[size_t(c.button)];
                ASSERT_TRUE(b->isVisible());
                ASSERT_GT(test::painted_share(d.beschr, plain), 0.5);
                if (way == focus) {
                    b->setFocus(Qt::TabFocusReason);
                } else {
                    QTest::mouseMove(b);
                    QTest::mouseMove(b, b->rect().center() + QPoint(3, 1));
                }
                EXPECT_GT(test::painted_share(d.beschr, c.colour), 0.5) << d.beschr_text();
                if (way == pointer_leaves_onto_window) QTest::mouseMove(&d, QPoint(2, 2));
                if (way == pointer_leaves_window) QTest::mouseMove(&d, d.mapFromGlobal(away));
                if (way == pointer_leaves_onto_window || way == pointer_leaves_window)
                    EXPECT_GT(test::painted_share(d.beschr, plain), 0.5) << d.beschr_text();
                QCursor::setPos(away);
                d.OK_Click(1);
            });
        }
    }
}
