// The file dialog's name field as a user types into it, with the recent files of the kind in its
// list: the file used is the name typed (with the chosen format's extension added), never a
// recent file whose name begins with what was typed, and a typed name that equals a recent
// file's does not switch the format to the one remembered with it. Keys go into the field as the
// keyboard gives them, the field is left with Tab and the button pressed with the mouse; the
// files on disk are compared byte for byte before and after.
#include "selfil_probe.h"

#include "app/op2.h"

#include "core/lang.h"
#include "core/tokenizer.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "platform/cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <map>
#include <set>

using formats::selfil;
namespace fs = std::filesystem;

namespace {

class TypedName : public selfilprobe::FormatsStarted {
protected:

    // The user in the shown dialog: the recent files are in the name field's list; the format
    // entry `word` is chosen (when given), `keys` typed into the field, the field left with Tab
    // (or Return pressed in it), then `button` pressed with the mouse if the dialog is still open.
    static void type_and_press(selfil& d, const std::string& word, const std::string& keys, QPushButton* button,
                               Qt::Key end = Qt::Key_Tab)
    {
        QApplication::setActiveWindow(&d);   // the desktop activates the shown dialog
        if (!word.empty())
            for (int i = 0; i < d.filform->count(); ++i)
                if (core::token_n(platform::from_q(d.filform->itemText(i)), ' ', 2) == word)
                    d.filform->setCurrentIndex(i);
        d.filnam->setFocus();
        d.filnam->lineEdit()->selectAll();
        ASSERT_EQ(QApplication::focusWidget(), d.filnam);   // the keys go to the field
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(keys));
        QTest::keyClick(QApplication::focusWidget(), end);
        if (end == Qt::Key_Tab) {
            ASSERT_NE(QApplication::focusWidget(), d.filnam);
        }
        if (d.isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
    }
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
    static bool list_file(const fs::path& p)
    {
        const std::string ext = p.extension().string();
        return ext == ".wp" || ext == ".wpt" || ext == ".rte";
    }
    // The waypoint and route files of the program folder with their bytes.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.is_regular_file() && list_file(e.path()))
                m[e.path().filename().string()] = dir.read(e.path().filename().string());
        return m;
    }
};

// Every file job of the dialog: a recent file whose name begins with the typed one, and the file
// of the typed name (for reading it exists). The dialog leaves the typed name with the chosen
// entry's extension and that entry; the typed whole name of the recent file keeps the entry.
TEST_F(TypedName, EveryFileJobUsesTheTypedNameAndTheChosenFormat)
{
    const struct {
        const char *job, *word, *typed, *recent, *recent_word, *used;
    } cases[] = {
        {"W_O", "Waypoints", "a", "ab.wp", "Waypoints", "a.wp"},
        {"W_O", "Waypoints", "a.wp", "a.wpt", "OziExplorer", "a.wp"},
        {"W_C", "Waypoints", "a", "ab.wp", "Waypoints", "a.wp"},
        {"W_C", "Waypoints", "a.wp", "a.wpt", "OziExplorer", "a.wp"},
        {"W_C", "OziExplorer", "tour", "tour2.wpt", "OziExplorer", "tour.wpt"},
        {"T_O", "Track", "t", "t2.t", "Track", "t.t"},
        {"T_C", "Track", "t", "t2.t", "Track", "t.t"},
        {"T_C", "Track", "t.t", "t.txt", "Roamkit", "t.t"},
        {"K_O", "", "map", "map2.bmp", "Karte", "map.bmp"},
    };
    for (const auto& c : cases)
        for (const Qt::Key end : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(c.job) + " " + c.typed + (end == Qt::Key_Tab ? " Tab" : " Return"));
            dir.write(c.recent, "recent");
            dir.write(c.used, "typed");
            const std::string kind(1, c.job[0]);
            core::ini_put("Main", "Last_" + kind + "0", path(c.recent) + "|" + c.recent_word);
            for (int i = 1; i < 8; ++i) core::ini_put("Main", "Last_" + kind + std::to_string(i), std::nullopt);
            std::string word;
            test::Scripted s;
            dialog(s, [&](selfil& d) {
                ASSERT_EQ(d.filnam->count(), 1);
                type_and_press(d, c.word, path(c.typed), d.OK[0], end);
                word = core::token_n(d.filform_text(), ' ', 2);
            });
            core::selfil_name = path("");
            formats::selfil_show(1300, c.job);
            EXPECT_TRUE(s.done());
            EXPECT_EQ(core::selfil_name, path(c.used));
            if (*c.word) {
                EXPECT_EQ(word, c.word);
            }
            fs::remove(dir.file(c.recent));
            fs::remove(dir.file(c.used));
        }
}

// Save As of a list of own waypoints, with recent files whose names begin with the typed ones:
// the typed file is written and every other file stays as it was, byte for byte.
TEST_F(TypedName, SaveAsWritesTheTypedFileAndNoOther)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    add_wp("BRAVO", "second", deg(47.6, 8.35));
    sort_now();   // the list's lines
    const std::string ozi =
        "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
        "1,OLD,47.500000,8.250000,,0,1,3,0,65535,old,0,0,0,-777,6,0,17\r\n";
    const struct {
        const char* what;
        const char* list_format;   // the entry chosen
        std::map<std::string, std::string> before;
        const char* recent;   // Last_W0
        const char* typed;
        const char* written;
    } cases[] = {
        {"a recent a.wpt, a.wp typed under the own format",
         "Waypoints",
         {{"a.wpt", ozi}},
         "a.wpt|OziExplorer",
         "a.wp",
         "a.wp"},
        {"a recent a.wpt.wp, a typed", "Waypoints", {{"a.wpt.wp", "older list"}}, "a.wpt.wp|Waypoints", "a", "a.wp"},
        {"a recent tour2.wpt, tour typed under OziExplorer",
         "OziExplorer",
         {{"tour2.wpt", ozi}},
         "tour2.wpt|OziExplorer",
         "tour",
         "tour.wpt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, bytes] : files()) fs::remove(dir.file(name));
        for (const auto& [name, bytes] : c.before) dir.write(name, bytes);
        core::ini_put("Main", "Last_W0", path("") + c.recent);
        core::wp_fmt = c.list_format;
        core::wayp_file.clear();
        core::wayp_changed = true;
        {
            test::Scripted s;
            dialog(s, [&](selfil& d) { type_and_press(d, c.list_format, path(c.typed), d.OK[0]); });
            job(s);
            app::Form1::instance().Wayp_Datei_Speich_Click(1);
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(core::wayp_file, path(c.written))
            << app::Op2::instance().anz_text() << " / " << app::Op::instance().akt_text();
        EXPECT_EQ(core::wp_fmt, c.list_format);
        std::map<std::string, std::string> after = files();
        ASSERT_EQ(after.count(c.written), 1u);
        after.erase(c.written);
        if (std::string(c.list_format) == "OziExplorer") after.erase(core::file_strip_ext(c.written) + ".rte");
        EXPECT_EQ(after, c.before);
    }
}

// The own format chosen, a.wp typed, the field left: the format stays the chosen one (not the
// OziExplorer one remembered with the recent a.wpt), and Save writes a.wp; the recent a.wpt and
// its route file stay as they were.
TEST_F(TypedName, LeavingTheFieldPicksNoRecentFile)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    sort_now();
    const std::string ozi =
        "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
        "1,OLD,47.500000,8.250000,,0,1,3,0,65535,old,0,0,0,-777,6,0,17\r\n";
    dir.write("a.wpt", ozi);
    dir.write("a.rte", "routes");
    core::ini_put("Main", "Last_W0", path("a.wpt") + "|OziExplorer");
    core::wp_fmt = "OziExplorer";
    core::wayp_changed = true;
    test::Scripted s;
    dialog(s, [&](selfil& d) {
        QApplication::setActiveWindow(&d);
        type_and_press(d, "Waypoints", path("a.wpt"), d.durch);   // the whole name of the recent file
        EXPECT_EQ(core::token_n(d.filform_text(), ' ', 2), "Waypoints");
        EXPECT_EQ(d.sel_path, path("a.wpt.wp"));
        type_and_press(d, "", path("a.wp"), d.OK[0]);
    });
    s.file([](const platform::FileRequest&) { return platform::FileAnswer{}; });   // Browse cancelled
    job(s);
    app::Form1::instance().Wayp_Datei_Speich_Click(1);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp_file, path("a.wp"));
    EXPECT_EQ(core::wp_fmt, "Waypoints");
    EXPECT_EQ(dir.read("a.wpt"), ozi);
    EXPECT_EQ(dir.read("a.rte"), "routes");
    EXPECT_TRUE(fs::exists(dir.file("a.wp")));
}

// Save As (and a Save of the track) onto a name that is a folder: the folder is named as such, not
// a backup that could not be made, and nothing on disk changes.
TEST_F(TypedName, SavingOntoAFolderSaysItIsAFolderAndChangesNothing)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    sort_now();
    core::track_resize(1);
    core::backup_on = true;
    std::filesystem::create_directories(dir.file("tour.wp"));
    std::filesystem::create_directories(dir.file("walk.t"));
    dir.write("tour.wp/inside.txt", "kept");
    const struct {
        const char *job, *word, *typed;
        std::function<bool()> save;
    } cases[] = {
        {"W_C", "Waypoints", "tour.wp", [] { return core::Wayp_Datei_Speichern(1); }},
        {"T_C", "Track", "walk.t", [] { return core::track_datei_speichern(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        test::Scripted s;
        dialog(s, [&](selfil& d) { type_and_press(d, c.word, path(c.typed), d.OK[0]); });
        s.box_text(9368);
        EXPECT_FALSE(c.save());
        EXPECT_TRUE(s.done());
        ASSERT_FALSE(s.shown.empty());
        EXPECT_NE(s.shown.back().find(path(c.typed)), std::string::npos) << s.shown.back();
    }
    EXPECT_EQ(dir.read("tour.wp/inside.txt"), "kept");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("walk.t")));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    for (const std::string& n : names) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    EXPECT_EQ(names.count("tour.wpb") + names.count("walk.tb"), 0u);
}

}   // namespace

// Save As in a format that asks before it writes (the PCX5 version, the Fugawi date style), the
// question cancelled: the file on disk stays byte for byte, the recent files stay as they were,
// the list keeps its file and its changed mark.
TEST_F(TypedName, ACancelledQuestionAfterTheFileDialogWritesNothingAndAddsNoRecentFile)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    sort_now();
    const struct {
        const char *word, *file, *prompt;
    } cases[] = {{"Fugawi", "f.txt", "Fugawi"}, {"PCX5", "p.wpt", "PCX5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string old = "old file \xE4\r\n";
        dir.write(c.file, old);
        core::ini_put("Main", "Last_W0", path("before.wp") + "|Waypoints");
        for (int i = 1; i < 8; ++i) core::ini_put("Main", "Last_W" + std::to_string(i), "");
        dir.write("before.wp", "x");
        const std::string file_before = core::wayp_file;
        core::wayp_changed = true;
        test::Scripted s;
        dialog(s, [&](selfil& d) { type_and_press(d, c.word, path(c.file), d.OK[0]); });
        job(s);
        s.input_cancel(c.prompt);
        app::Form1::instance().Wayp_Datei_Speich_Click(1);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(dir.read(c.file), old);
        EXPECT_EQ(core::ini_get("Main", "Last_W0"), path("before.wp") + "|Waypoints");
        EXPECT_EQ(core::ini_get("Main", "Last_W1"), "");
        EXPECT_EQ(core::wayp_file, file_before);
        EXPECT_TRUE(core::wayp_changed);
    }
}

// A file whose name is not valid UTF-8 (a Latin-1 name from another system) is not listed by the
// desktop's file dialog, and no name typed reaches it: while no file to open is chosen, the
// dialog says how many such files its folder holds and that they are to be renamed, beside the
// greyed open button. A file chosen, or a folder without such names, says nothing of them.
TEST_F(TypedName, FilesWhoseNamesAreNotUtf8AreCountedWhereTheyCannotBeOpened)
{
    fs::create_directory(dir.file("fremd"));
    fs::create_directory(dir.file("rein"));
    dir.write("fremd/caf\xE9.wp", "");
    dir.write("fremd/\xFC"
              "ber.wp",
              "");
    dir.write("fremd/tour.wp", "");
    dir.write("rein/tour.wp", "");
    const struct {
        const char* folder;
        const char* typed;   // as the user types the name (the file manager shows "café.wp")
        int hidden;          // the count told; 0: nothing told
        bool open;           // the open button can be pressed
    } cases[] = {
        {"fremd", "caf\xC3\xA9.wp", 2, false},
        {"fremd", "", 2, false},
        {"fremd", "tour.wp", 0, true},
        {"rein", "caf\xC3\xA9.wp", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.typed);
        core::ini_put("Main", "Last_W0", path(std::string(c.folder) + "/x.wp") + "|Waypoints");
        core::wayp_file.clear();
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            QApplication::setActiveWindow(&d);
            d.filnam->setFocus();
            d.filnam->lineEdit()->selectAll();
            ASSERT_EQ(QApplication::focusWidget(), d.filnam);
            if (!*c.typed) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            for (const QChar ch : QString::fromUtf8(c.typed)) {   // "é" as a keyboard layout gives it
                if (ch.unicode() < 128) QTest::keyClick(QApplication::focusWidget(), char(ch.unicode()));
                else QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                         Qt::NoModifier);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const std::string told = core::lang_text(9710, std::to_string(c.hidden));
            if (c.hidden) {
                EXPECT_NE(d.beschr_text().find(told), std::string::npos) << d.beschr_text();
                EXPECT_TRUE(d.beschr->isVisible());
            } else {
                EXPECT_EQ(d.beschr_text().find(core::lang_text(9710, "").substr(0, 20)), std::string::npos)
                    << d.beschr_text();
            }
            EXPECT_EQ(d.OK[0]->isEnabled(), c.open);
        });
        app::Form1::instance().Wayp_Datei_lesen_Click();   // left with Cancel
        EXPECT_TRUE(s.done());
    }
}
