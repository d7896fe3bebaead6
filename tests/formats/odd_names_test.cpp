// File and folder names that hold "|" (the character that joins several names and ends a recent
// file's path) or a line break, through the main window's open and save commands and every file
// dialog; and a hand-edited format order in the settings file.
#include "app/mainwin_support.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "platform/cp1252.h"
#include "platform/profile.h"
#include "support/progdir.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

using formats::selfil;
namespace fs = std::filesystem;

namespace {

class OddNames : public mainwin::MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        formats::formats_reset();
        start_settled();
        formats::formats_register();
        golden = test::read_fixture("formats/golden203.wp");
    }
    void TearDown() override
    {
        formats::formats_reset();
        MainWinTest::TearDown();
    }
    std::string golden;
    std::string path(const std::string& n) const { return dir.file(n).string(); }
    std::string ini_main(const std::string& key) const { return core::ini_get("Main", key); }

    static void dialog(test::Scripted& s, std::function<void(selfil&)> act)
    {
        s.modal("selfil", [act](QWidget* w) {
            w->show();
            act(*static_cast<selfil*>(w));
            if (w->isVisible()) static_cast<selfil*>(w)->OK_Click(1);
            return platform::ModalAccepted;
        });
    }
    static void job(test::Scripted& s) { s.modal("op", app::Op::run_shown); }
    // The recent files of a kind as the settings file holds them.
    std::vector<std::string> recent(const std::string& kind) const
    {
        std::vector<std::string> r;
        for (int i = 0; i < 8; ++i) {
            const std::string v = ini_main("Last_" + kind + std::to_string(i));
            if (!v.empty()) r.push_back(v);
        }
        return r;
    }
};

}   // namespace

// "my|list.wp" opened through Browse is one file: the list reads it, the recent file keeps the
// whole name (the format after the last "|"), and the next open proposes it (not "list.wp", a
// file of the same folder that has nothing to do with it).
TEST_F(OddNames, ABarInAFileNameOpenedThroughBrowseStaysOneFile)
{
    app::Form1& f = app::Form1::instance();
    dir.write("my|list.wp", golden);
    dir.write("list.wp", "unrelated");
    {
        test::Scripted s;
        dialog(s, [](selfil& d) { d.durch_Click(); });   // a plain choice for reading closes the window
        s.file([&](const platform::FileRequest&) { return platform::FileAnswer{{path("my|list.wp")}, 1}; });
        job(s);
        f.Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp_file, path("my|list.wp"));
    EXPECT_EQ(recent("W"), std::vector<std::string>{path("my|list.wp") + "|Waypoints"});

    // as at the next start: an empty list proposes the last file with its format
    core::data_new();
    core::wayp_file.clear();
    core::wp_fmt.clear();
    {
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            EXPECT_EQ(d.sel_path, path("my|list.wp"));
            EXPECT_EQ(d.filnam_text(), "my|list.wp");
            EXPECT_EQ(core::token_n(d.filform_text(), ' ', 2), "Waypoints");
            EXPECT_TRUE(d.OK[0]->isEnabled());
            ASSERT_EQ(d.filnam->count(), 1);
            // picked from the list of recent files: the same one file
            d.filnam->setCurrentIndex(0);
            d.filnam_Click();
            EXPECT_EQ(d.sel_path, path("my|list.wp"));
            EXPECT_TRUE(d.OK[0]->isEnabled());
        });
        f.Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
}

// A name with "|" typed into any of the file dialogs (open and save; waypoints, track, maps) and
// one chosen through Browse: an existing file is one existing file that OK takes, a new one is
// one new file that Save takes; the recent file holds the whole path.
TEST_F(OddNames, EveryFileDialogTakesANameWithABarAsOneFile)
{
    fs::create_directories(dir.file("maps|old"));
    struct Case {
        const char* job;
        const char* name;   // in the program folder
        bool exists;
        const char* kind;
    };
    const Case cases[] = {
        {"W_O", "my|list.wp", true, "W"},        {"W_O", "maps|old/tour.wp", true, "W"},
        {"W_C", "my|list.wp", true, "W"},        {"W_C", "maps|old/tour.wp", false, "W"},
        {"T_O", "my|trip.t", true, "T"},         {"T_O", "maps|old/trip.t", true, "T"},
        {"T_C", "new|trip.t", false, "T"},       {"T_C", "maps|old/new.t", false, "T"},
        {"K_O", "my|map.gif", true, "K"},        {"K_O", "maps|old/lake.jpg", true, "K"},
    };
    for (const bool browse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.job) + " " + c.name + (browse ? " browsed" : " typed"));
            for (const char* k : {"W", "T", "K"})
                for (int i = 0; i < 8; ++i) core::ini_put("Main", std::string("Last_") + k + std::to_string(i), std::nullopt);
            std::error_code ec;
            fs::remove(dir.file(c.name), ec);
            if (c.exists) dir.write(c.name, c.kind[0] == 'W' ? golden : "x");
            test::Scripted s;
            dialog(s, [&](selfil& d) {
                if (browse) d.durch_Click();
                else d.set_filnam_text(c.name);
                if (!d.isVisible()) return;   // a plain choice for reading closed the window
                EXPECT_EQ(d.sel_path, path(c.name));
                if (browse) {
                    EXPECT_EQ(d.sel_dir, fs::path(path(c.name)).parent_path().string());
                }
                EXPECT_TRUE(d.OK[0]->isEnabled());
                const std::string file = fs::path(c.name).filename().string();
                if (std::string(c.job).back() == 'C') {
                    EXPECT_NE(d.beschr_text().find(core::lang_text(c.exists ? 3570 : 3571, file)), std::string::npos)
                        << d.beschr_text();
                }
                d.OK_Click(0);
            });
            if (browse)
                s.file([&](const platform::FileRequest&) { return platform::FileAnswer{{path(c.name)}, 1}; });
            core::selfil_name = dir.path().string() + "/";
            const core::SelfilChoice ch = formats::selfil_show(1300, c.job);
            EXPECT_TRUE(s.done());
            EXPECT_EQ(core::selfil_name, path(c.name));
            EXPECT_FALSE(ch.several);
            const std::vector<std::string> r = recent(c.kind);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(core::recent_entry(r[0]).path, path(c.name));
        }
    }
}

// Several files marked in the system's dialog to append to stay several, also when a name holds
// "|"; names typed over the choice are what the text says.
TEST_F(OddNames, SeveralFilesChosenStaySeveral)
{
    dir.write("a.wp", golden);
    dir.write("b|c.wp", golden);
    test::Scripted s;
    dialog(s, [&](selfil& d) {
        d.durch_Click();
        EXPECT_FALSE(d.OK[0]->isEnabled());
        EXPECT_FALSE(d.OK[2]->isHidden());
        EXPECT_EQ(d.beschr_text(), core::lang_text(3572));
        d.OK_Click(2);
    });
    s.file([&](const platform::FileRequest&) { return platform::FileAnswer{{path("a.wp"), path("b|c.wp")}, 1}; });
    core::selfil_name = path("new.wp");
    const core::SelfilChoice ch = formats::selfil_show(1950, "W_C");
    EXPECT_TRUE(ch.several);
    EXPECT_EQ(core::selfil_files(core::selfil_name, ch.several),
              (std::vector<std::string>{path("a.wp"), path("b|c.wp")}));
    EXPECT_EQ(recent("W"), (std::vector<std::string>{path("b|c.wp") + "|Waypoints", path("a.wp") + "|Waypoints"}));
}

// A file whose name holds a line break (or another control character), opened through Browse:
// the list reads it, the settings file gains no line from it (a line break once put a section
// header of its own into [Main]), it stays out of the recent files, and the next start reads the
// profile as it was.
TEST_F(OddNames, ANameWithALineBreakStaysOutOfTheSettingsFile)
{
    app::Form1& f = app::Form1::instance();
    dir.write("kept.wp", golden);
    core::ini_put("Main", "Last_W0", path("kept.wp") + "|Waypoints");
    for (const std::string name : {"a\n[Standard]\nPort=7.wp", "b\r\n[Main]\r\nPr_act=X.wp", "c\x01.wp", "tab\tname.wp"}) {
        SCOPED_TRACE(name);
        dir.write(name, golden);
        const std::string before = dir.read("roamkit.ini");
        core::data_new();
        core::wayp_file.clear();
        {
            test::Scripted s;
            dialog(s, [](selfil& d) { d.durch_Click(); });
            s.file([&](const platform::FileRequest&) { return platform::FileAnswer{{path(name)}, 1}; });
            job(s);
            f.Wayp_Datei_lesen_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(core::wayp_file, path(name));
        EXPECT_EQ(core::wayp_anz, 2);
        EXPECT_EQ(dir.read("roamkit.ini"), before);
        EXPECT_EQ(recent("W"), std::vector<std::string>{path("kept.wp") + "|Waypoints"});
    }
    // the next start: the profile as it was
    mainwin::reset_all();
    formats::formats_reset();
    app::Form1::unload();
    core::hooks.selfil_show = nullptr;   // the open proposed at start asks nothing here
    test::Scripted s;
    expect_about(s);
    start(s);
    EXPECT_EQ(core::profil_akt, "Standard");
    EXPECT_EQ(core::gar_port, 1);
    EXPECT_EQ(core::zone_text, "+1 L3 L10");
}

// Hand-edited format orders: a field that is no slot number (beyond a double, negative, text, a
// fraction, 0, 9) is passed over without a word in every dialog that lists the formats, a slot
// already listed is too, and the order written back holds each slot once.
TEST_F(OddNames, AFormatOrderWithFieldsThatAreNoSlotsIsReadWithoutThem)
{
    struct Case {
        const char* order;
        const char* order_want;   // of the slot entries, in the list's order
    };
    // slots 1..8 from the format table: 1 Fugawi, 2 Gardown, 3 Garlink, 4 OziExplorer, 5 PCX5
    const Case cases[] = {
        {"1e400", "12345678"},          {"-1e400 4", "41235678"},       {" 12 x 3 3 0 9 5", "35124678"},
        {"2.5 2 -1 abc 7", "27134568"}, {"8 8 8 1e300 8", "81234567"},  {"6 5 4 3 2 1 8 7 6", "65432187"},
    };
    for (const char* job : {"W_O", "W_C", "T_O", "T_C"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(job) + " [" + c.order + "]");
            core::ini_put("Main", "File_order", c.order);
            test::Scripted s;
            std::string seen_order;
            dialog(s, [&](selfil& d) {
                for (int i = 0; i < d.filform->count(); ++i)
                    if (const int n = d.filform->itemData(i).toInt(); n > 0) seen_order += std::to_string(n);
                // the first slot entry chosen: the order written back starts with it, each slot once
                for (int i = 0; i < d.filform->count(); ++i)
                    if (d.filform->itemData(i).toInt() > 0) {
                        d.filform->setCurrentIndex(i);
                        break;
                    }
                d.OK_Click(1);
            });
            core::selfil_name = dir.path().string() + "/";
            formats::selfil_show(1300, job);
            EXPECT_TRUE(s.done());
            EXPECT_EQ(seen_order, c.order_want);
            std::string written;
            for (const char ch : ini_main("File_order"))
                if (ch != ' ') written += ch;
            EXPECT_EQ(written, c.order_want);
        }
    }
}
