// The waypoint file through the real main window: opened with the window's open command (its
// questions, the file dialog and the job window), saved with the save command, appended to and
// matched, read back; the recent files and the format order kept in "roamkit.ini".
#include "app/mainwin_support.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "platform/cp1252.h"
#include "support/progdir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using formats::selfil;

namespace {

class WpEndToEnd : public mainwin::MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        formats::formats_reset();
        start_settled();
        formats::formats_register();
    }
    void TearDown() override
    {
        formats::formats_reset();
        MainWinTest::TearDown();
    }
    std::string path(const std::string& n) const { return dir.file(n).string(); }

    // The file dialog answered by `act` on the shown window.
    static void dialog(test::Scripted& s, std::function<void(selfil&)> act)
    {
        s.modal("selfil", [act](QWidget* w) {
            w->show();
            act(*static_cast<selfil*>(w));
            return platform::ModalAccepted;
        });
    }
    static void job(test::Scripted& s) { s.modal("op", app::Op::run_shown); }
};

}   // namespace

TEST_F(WpEndToEnd, OpenSaveAppendMatchAndReadBack)
{
    app::Form1& f = app::Form1::instance();
    const std::string golden = test::read_fixture("formats/golden203.wp");
    dir.write("golden.wp", golden);

    // open into the empty list (no question): the dialog chooses the file, the job fills the
    // list and the window's boxes
    ASSERT_EQ(core::wayp_anz, -1);
    {
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(1300));
            d.set_filnam_text(path("golden.wp"));
            EXPECT_NE(d.beschr_text().find("Golden list"), std::string::npos);
            d.OK_Click(0);
        });
        job(s);
        f.Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp_file, path("golden.wp"));
    EXPECT_FALSE(core::wayp_changed);
    ASSERT_EQ(core::wayp_box.count(), 3);
    EXPECT_EQ(core::wayp_box.line(0).substr(0, 6), "ALPHA ");
    EXPECT_EQ(core::wp_fmt, "Waypoints");
    EXPECT_EQ(f.posform->ListIndex(), 1);
    EXPECT_EQ(f.Datum->Text(), "WGS 84");
    EXPECT_EQ(f.sort->ListIndex(), 0);
    EXPECT_EQ(platform::from_q(f.wayp_titel->text()), "Golden list");
    EXPECT_EQ(f.refp->List(0), "HOME  ");
    EXPECT_EQ(platform::from_q(f.Zeit_LS->title()), core::lang_text(1370, "+1 L3 L10"));
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), path("golden.wp") + "|Waypoints");

    // save as a new file: byte for byte the golden file
    {
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            EXPECT_EQ(d.sel_dir, dir.path().string());   // the folder of the last file
            d.set_filnam_text("copy");
            d.OK_Click(0);
        });
        job(s);
        EXPECT_TRUE(core::Wayp_Datei_Speichern(1));
    }
    EXPECT_EQ(dir.read("copy.wp"), golden);
    EXPECT_EQ(core::wayp_file, path("copy.wp"));
    EXPECT_FALSE(core::wayp_changed);

    // append, then match: blocks after the file as it was
    {
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            d.set_filnam_text("golden.wp");
            EXPECT_FALSE(d.OK[2]->isHidden());
            EXPECT_FALSE(d.OK[3]->isHidden());
            d.OK_Click(2);
        });
        job(s);
        s.box_text(1990);
        EXPECT_FALSE(core::Wayp_Datei_Speichern(1));   // added to the file: the list is not saved by it
    }
    {
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            d.set_filnam_text("golden.wp");
            d.OK_Click(3);
        });
        job(s);
        s.box_text(1990);
        EXPECT_FALSE(core::Wayp_Datei_Speichern(1));   // added to the file: the list is not saved by it
    }
    std::string grown = dir.read("golden.wp");
    ASSERT_GT(grown.size(), golden.size());
    EXPECT_EQ(grown.substr(0, golden.size()), golden);
    EXPECT_EQ(grown.substr(golden.size(), 3), std::string("A\xCB\x00", 3));
    EXPECT_NE(grown.find(std::string("U\xCB\x00", 3), golden.size()), std::string::npos);
    EXPECT_EQ(core::wayp_file, path("copy.wp"));   // an append keeps the list's own file

    // read the grown file into the filled, saved list: added to it, both blocks are offered
    ASSERT_FALSE(core::wayp_changed);
    {
        test::Scripted s;
        s.box_text(1290, platform::vbYes);
        dialog(s, [&](selfil& d) {
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(1310));
            d.set_filnam_text(path("golden.wp"));
            d.OK_Click(0);
        });
        job(s);
        s.box_text(2540, platform::vbYes).box_text(2550, platform::vbNo);
        // the routes came twice: the route table check drops the second ones and says so
        s.box_text(1750).box(core::lang_text(1760));
        f.Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::wayp_anz, 2);   // the same waypoints again: nothing new
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(platform::from_q(f.wayp_titel->text()), "Golden list & Golden list");
    EXPECT_EQ(core::wayp_file, dir.path().string() + "/");   // an added list has no file of its own
    EXPECT_TRUE(core::wayp_changed);

    // the recent files and a foreign format chosen and cancelled persist in the settings file;
    // the changed list is kept unsaved ("No"), is to be replaced ("No" to adding), and after
    // Cancel in the dialog it is still there, still changed, and no job ran
    {
        test::Scripted s;
        s.box_text(1030, platform::vbNo).box_text(1290, platform::vbNo);
        dialog(s, [&](selfil& d) {
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(1300));
            EXPECT_EQ(d.filnam->count(), 2);
            for (int i = 0; i < d.filform->count(); ++i)
                if (d.filform->itemData(i).toInt() == 7) d.filform->setCurrentIndex(i);
            d.OK_Click(1);
        });
        f.Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.shown.back(), "selfil");   // the job window did not follow
    }
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp_box.count(), 3);
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::wayp_file, dir.path().string() + "/");
    const std::string ini = dir.read("roamkit.ini");
    EXPECT_NE(ini.find("File_order= 7 1 2 3 4 5 6 8"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Last_W0=" + path("golden.wp") + "|Waypoints"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Last_W1=" + path("copy.wp") + "|Waypoints"), std::string::npos) << ini;
}

TEST_F(WpEndToEnd, StartUpProposesTheLastFileWithItsFormat)
{
    dir.write("last.txt", "x");
    core::ini_put("Main", "Last_W0", path("last.txt") + "|Roamkit");
    core::wp_fmt.clear();
    // as at start-up: an empty list without a file of its own
    ASSERT_EQ(core::wayp_anz, -1);
    ASSERT_TRUE(core::wayp_file.empty());
    {
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            EXPECT_EQ(d.sel_path, path("last.txt"));
            EXPECT_EQ(core::token_n(d.filform_text(), ' ', 2), "Roamkit");
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(1300));
            d.OK_Click(1);
        });
        app::Form1::instance().Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.shown, std::vector<std::string>{"selfil"});   // Cancel: no job
    }
    EXPECT_EQ(core::wayp_anz, -1);
    EXPECT_TRUE(core::wayp_file.empty());
}

// A foreign format through the main window's own boxes: the branch works in decimal degrees
// and puts the user's position format and datum back.
TEST_F(WpEndToEnd, OziExplorerKeepsTheWindowsFormatAndDatum)
{
    app::Form1& f = app::Form1::instance();
    f.posform->set_ListIndex(5);   // a grid on its own datum
    const int datum = f.Datum->ListIndex();
    ASSERT_NE(f.Datum->Text(), "WGS 84");
    dir.write("in.wpt", test::read_fixture("formats/ozi_gpsbabel.wpt"));
    core::selfil_name = path("in.wpt");
    core::wp_fmt = "OziExplorer";
    {
        test::Scripted s;
        job(s);
        app::job_run("W_O");
    }
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(f.posform->ListIndex(), 5);
    EXPECT_EQ(f.Datum->ListIndex(), datum);
    std::vector<core::pos_rec> before;
    for (int i = 0; i <= core::wayp_anz; ++i) before.push_back(core::wayp[i].pos());
    EXPECT_NEAR(core::wayp[0].pos().lat, 47.51234 / 180 * 2147483648.0, 250);

    core::selfil_name = path("ozi.txt");
    core::wp_fmt = "OziExplorer";
    {
        test::Scripted s;
        job(s);
        s.box_text(3010, platform::vbNo);   // stay on the grid's datum
        EXPECT_EQ(app::job_run("W_CW"), "OK");
    }
    EXPECT_EQ(f.posform->ListIndex(), 5);
    EXPECT_EQ(f.Datum->ListIndex(), datum);
    EXPECT_EQ(core::token_n(dir.read("ozi.wpt"), '\r', 2), f.Datum->Text());

    // read back into an empty list: the file's datum is found by its name, the positions come
    // back through it
    core::data_new();
    f.posform->set_ListIndex(0);
    core::selfil_name = path("ozi.wpt");
    core::wp_fmt = "OziExplorer";
    {
        test::Scripted s;
        job(s);
        app::job_run("W_O");
    }
    ASSERT_EQ(core::wayp_anz, 2);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_NEAR(core::wayp[i].pos().lat, before[size_t(i)].lat, 400) << i;   // 400 semicircles: 0.00003 degrees
        EXPECT_NEAR(core::wayp[i].pos().lon, before[size_t(i)].lon, 400) << i;
    }
    EXPECT_EQ(f.posform->ListIndex(), 0);
    EXPECT_EQ(f.Datum->Text(), "WGS 84");
}
