// Probes of the file dialog from the outside: names typed, picked, pasted and edited in the
// dialog's name field with recent files that share their beginnings; the hints of the buttons as
// the pointer and the keyboard move; saves onto folders and failed opens; the temporary files of
// a save killed in the middle.
#include "answering.h"
#include "selfil_probe.h"

#include "app/op2.h"

#include "core/lang.h"
#include "core/tokenizer.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "platform/cp1252.h"
#include "support/fork_child.h"
#include "support/painted.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "map/window/cal_state.h"
#include "map/window/panel_cmds.h"
#include "map/window/zeich_st.h"
#include "core/save.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>

using formats::selfil;
using savetest::Answering;
using savetest::tree;
namespace fs = std::filesystem;

namespace {



class TypedBreak : public selfilprobe::FormatsStarted {
protected:
    void TearDown() override
    {
        map::zeich_st::unload();   // made for its track menu
        FormatsStarted::TearDown();
    }
    static void choose(selfil& d, const std::string& word)
    {
        for (int i = 0; i < d.filform->count(); ++i)
            if (core::token_n(platform::from_q(d.filform->itemText(i)), ' ', 2) == word) {
                d.filform->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no entry " << word;
    }
    static void dialog(test::Scripted& s, std::function<void(selfil&)> act)
    {
        s.modal("selfil", [act](QWidget* w) { return selfilprobe::worked(w, act); });
    }
    void recent(const std::string& kind, const std::vector<std::string>& entries)
    {
        for (int i = 0; i < 8; ++i)
            core::ini_put("Main", "Last_" + kind + std::to_string(i),
                          i < int(entries.size()) ? std::optional<std::string>(entries[size_t(i)]) : std::nullopt);
    }
};

// The map panel's "open the track" menu entry, chosen.
void track_open_menu()
{
    map::zeich_st::instance();   // the panel makes its menus
    map::panel_ctl.Track_datei_lesen->trigger();
}

// Keys into the focused widget as the keyboard gives them.
void keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), k, m); }
void into_field(selfil& d)
{
    d.filnam->setFocus();
    d.filnam->lineEdit()->selectAll();
    ASSERT_EQ(QApplication::focusWidget(), d.filnam);
}

// The name field in every job, with recent files that share the beginning of what the user types
// (one in a deep folder, so that its list item is shortened), each way of typing, picking,
// pasting and editing and of leaving the field; the name used is the one the field shows with the
// chosen format's extension, and the format is the one chosen (or that of an entry picked).
class NameCases : public TypedBreak {
protected:
    void run(bool faults);
};

void NameCases::run(bool faults)
{
    const std::string deep = "a_folder_with_a_rather_long_name_that_the_list_item_cannot_show_whole/and_another_one";
    fs::create_directories(dir.file(deep));
    const std::string deep_dir = path(deep);
    // The user's steps in the dialog; the typed names are relative to the program folder.
    using Act = std::function<void(selfil&, const std::string&)>;
    const Act field = [](selfil& d, const std::string&) { into_field(d); };
    const auto typed = [](std::string rel) {
        return Act([rel](selfil&, const std::string& dirp) { keys(QString::fromStdString(dirp + rel)); });
    };
    const auto text = [](const char* t) { return Act([t](selfil&, const std::string&) { keys(t); }); };
    const auto press = [](Qt::Key k, int times = 1) {
        return Act([k, times](selfil&, const std::string&) {
            for (int i = 0; i < times; ++i) key(k);
        });
    };
    const Act pasted_a = [](selfil&, const std::string& dirp) {
        QApplication::clipboard()->setText(QString::fromStdString(dirp + "/a"));
        key(Qt::Key_V, Qt::ControlModifier);
    };
    const Act ozi_by_keys = [](selfil& d, const std::string&) {
        d.filform->setFocus();
        for (int i = 0; i < d.filform->count() && core::token_n(d.filform_text(), ' ', 2) != "OziExplorer"; ++i)
            key(Qt::Key_Down);
    };
    const Act description_clicked = [](selfil& d, const std::string&) {
        QTest::mouseClick(d.beschr->viewport(), Qt::LeftButton);
    };
    const auto chosen = [](const char* word) { return Act([word](selfil& d, const std::string&) { choose(d, word); }); };
    const struct {
        const char* what;
        const char* job;
        const char* word;                                          // entry chosen before typing ("" none)
        std::vector<std::pair<std::string, std::string>> recent;   // name (in dir or deep) | format word
        std::vector<Act> act;
        std::string used;        // the path expected (relative to dir)
        const char* used_word;   // format word expected
        bool fault = false;      // fails (the disabled test below)
    } cases[] = {
        {"paste a prefix of a recent name, Tab", "W_C", "Waypoints", {{"ab.wp", "Waypoints"}},
         {field, pasted_a, press(Qt::Key_Tab)}, "a.wp", "Waypoints"},
        {"edit the middle of the typed name", "W_C", "Waypoints",
         {{"tour.wpt", "OziExplorer"}, {"tour.wp2.wp", "Waypoints"}},
         {field, typed("/tor.wp"), press(Qt::Key_End), press(Qt::Key_Left, 4), text("u"), press(Qt::Key_Tab)},
         "tour.wp", "Waypoints"},
        {"format changed by keyboard after typing", "W_C", "Waypoints",
         {{"tour.wp", "Waypoints"}, {"tour2.wpt", "OziExplorer"}},
         {field, typed("/tour"), press(Qt::Key_Tab), ozi_by_keys}, "tour.wpt", "OziExplorer"},
        {"whole text of a recent entry of another format, upper case, Return", "W_C", "Waypoints",
         {{"a.wpt", "OziExplorer"}}, {field, typed("/A.WPT"), press(Qt::Key_Return)}, "A.WPT.wp", "Waypoints"},
        {"whole text of a recent entry of another format, OK clicked at once", "W_C", "Waypoints",
         {{"a.wpt", "OziExplorer"}}, {field, typed("/a.wpt")}, "a.wpt.wp", "Waypoints"},
        {"whole text of a recent entry, then a click on the description", "T_C", "Track", {{"t.txt", "Roamkit"}},
         {field, typed("/t.txt"), description_clicked}, "t.txt.t", "Track"},
        {"whole text of a recent entry, then the format chosen again", "T_O", "Track", {{"t.txt", "Roamkit"}},
         {field, typed("/t.txt"), press(Qt::Key_Tab), chosen("Track")}, "t.txt.t", "Track"},
        {"picked with the arrow keys", "W_O", "Waypoints", {{"DEEP/tour.wp", "Waypoints"}},
         {field, press(Qt::Key_Down), press(Qt::Key_Tab)}, "DEEP/tour.wp", "Waypoints"},
        {"picked with the arrow keys, then the name edited before its extension", "W_C", "Waypoints",
         {{"DEEP/tour.wp", "Waypoints"}},
         {field, press(Qt::Key_Down), press(Qt::Key_End), press(Qt::Key_Left, 3), text("2"), press(Qt::Key_Tab)},
         "DEEP/tour2.wp", "Waypoints", true},
        {"picked with the arrow keys, then more typed at the end (track)", "T_C", "Track",
         {{"DEEP/walk.t", "Track"}},
         {field, press(Qt::Key_Down), press(Qt::Key_End), text("x"), press(Qt::Key_Return)}, "DEEP/walk.tx.t",
         "Track", true},
        {"picked with the arrow keys, then Return", "W_C", "Waypoints", {{"DEEP/tour.wp", "Waypoints"}},
         {field, press(Qt::Key_Down), press(Qt::Key_Return)}, "DEEP/tour.wp", "Waypoints"},
        {"picked with the arrow keys, then another format chosen", "W_C", "Waypoints",
         {{"DEEP/tour.wp", "Waypoints"}}, {field, press(Qt::Key_Down), press(Qt::Key_Tab), chosen("Gardown")},
         "DEEP/tour.wp.gd", "Gardown", true},
        {"a short recent picked with the arrow keys, then edited", "W_C", "Waypoints", {{"ab.wp", "Waypoints"}},
         {field, press(Qt::Key_Down), press(Qt::Key_End), press(Qt::Key_Left, 3), text("c"), press(Qt::Key_Tab)},
         "abc.wp", "Waypoints"},
        {"map: a prefix of a recent picture typed", "K_O", "", {{"map2.bmp", "Karte"}},
         {field, typed("/map"), press(Qt::Key_Tab)}, "map.bmp", ""},
        {"map: picked with the arrow keys, then edited", "K_O", "", {{"DEEP/riv.bmp", "Karte"}},
         {field, press(Qt::Key_Down), press(Qt::Key_End), press(Qt::Key_Left, 4), text("er"), press(Qt::Key_Tab)},
         "DEEP/river.bmp", "", true},
    };
    auto real = [&](const std::string& n) { return n.rfind("DEEP/", 0) == 0 ? deep_dir + "/" + n.substr(5) : path(n); };
    for (const auto& c : cases) {
        if (c.fault != faults) continue;
        SCOPED_TRACE(c.what);
        const std::string kind(1, c.job[0]);
        std::vector<std::string> entries;
        for (const auto& [n, w] : c.recent) {
            dir.write(fs::relative(real(n), dir.path()).string(), "recent");
            entries.push_back(real(n) + "|" + w);
        }
        dir.write(fs::relative(real(c.used), dir.path()).string(), "the used one");   // for reading it exists
        recent(kind, entries);
        std::string word, shown;
        test::Scripted s;
        dialog(s, [&](selfil& d) {
            if (*c.word) choose(d, c.word);
            for (const Act& step : c.act) step(d, dir.path().string());
            shown = d.filnam_text();
            word = core::token_n(d.filform_text(), ' ', 2);
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        });
        core::selfil_name = path("");
        formats::selfil_show(1300, c.job);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::selfil_name, real(c.used)) << "the field showed " << shown;
        if (*c.used_word) {
            EXPECT_EQ(word, c.used_word);
        }
        for (const auto& [n, w] : c.recent) fs::remove(real(n));
        fs::remove(real(c.used));
    }
}


TEST_F(NameCases, TheNameUsedIsTheNameTypedOrPickedInEveryWay) { run(false); }

// A recent file whose list item is shortened ("..." and the end of its path), picked with the
// arrow keys and then edited in the field or given another format: the name used is the picked
// file's path in its own folder with the edit, never one under a folder "...<end>".
TEST_F(NameCases, APickedShortenedRecentEntryThenEditedKeepsItsFolder) { run(true); }

// Save As of the list after a recent file in a deep folder (its list item shortened) was picked
// with the arrow keys and its name edited: what the user gets and what lands on disk.
TEST_F(TypedBreak, SaveAsAfterEditingAPickedShortenedRecentEntryWritesThere)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    sort_now();
    const std::string deep = "a_folder_with_a_rather_long_name_that_the_list_item_cannot_show_whole/and_another_one";
    fs::create_directories(dir.file(deep));
    dir.write(deep + "/tour.wp", "recent");
    recent("W", {path(deep + "/tour.wp") + "|Waypoints"});
    core::wayp_changed = true;
    const auto before = tree(dir.path());
    Answering a(
        [](selfil& d) {
            into_field(d);
            key(Qt::Key_Down);
            key(Qt::Key_End);
            for (int i = 0; i < 3; ++i) key(Qt::Key_Left);
            keys("2");
            key(Qt::Key_Tab);
            if (d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        },
        platform::vbYes);
    const bool saved = core::Wayp_Datei_Speichern(1);
    std::string all;
    for (const auto& b : a.boxes) all += "[" + b + "] ";
    auto after = tree(dir.path());
    std::string changed;
    for (const auto& [n, b] : after)
        if (!before.count(n) || before.at(n) != b) changed += n + " ";
    EXPECT_TRUE(saved) << all;
    EXPECT_EQ(core::wayp_file, path(deep + "/tour2.wp")) << all;
    EXPECT_TRUE(fs::exists(dir.file(deep + "/tour2.wp"))) << "changed on disk: " << changed << " boxes " << all;
}

// The file commands themselves, with recent files whose names begin with the typed one: the
// main window's open, a plain save without a file (the dialog asks), the track's open and plain
// save. The typed file is the one read or written; the recent files stay byte for byte.
TEST_F(TypedBreak, TheFileCommandsUseTheTypedFile)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    add_wp("BRAVO", "second", deg(47.6, 8.35));
    sort_now();
    core::track_resize(2);
    {
        // the files to open, as the program writes them
        Answering a({}, platform::vbYes);
        for (const char* n : {"tour.wp", "tour2.wp"}) {
            core::wayp_file = path(n);
            core::wp_fmt = "Waypoints";
            ASSERT_TRUE(core::Wayp_Datei_Speichern(0));
        }
        for (const char* n : {"walk.t", "walk2.t"}) {
            core::track_file = path(n);
            core::track_fmt = "Track";
            ASSERT_TRUE(core::track_datei_speichern(0));
        }
    }
    auto typed = [this](const std::string& word, const std::string& name, Qt::Key end) {
        return [this, word, name, end](selfil& d) {
            choose(d, word);
            into_field(d);
            keys(QString::fromStdString(path(name)));
            key(end);
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        };
    };
    const struct {
        const char* what;
        const char* kind;
        std::function<void()> command;
        std::function<void(selfil&)> act;
        const char* file;   // the file the command should take
        std::function<std::string()> taken;
        bool writes;   // else an open: the question whether to add is answered No (replace)
    } cases[] = {
        {"open the list, Tab", "W", [] { app::Form1::instance().Wayp_Datei_lesen->trigger(); },
         typed("Waypoints", "tour", Qt::Key_Tab), "tour.wp", [] { return core::wayp_file; }, false},
        {"plain save of a list without a file, Return", "W",
         [this] {
             core::wayp_file = path("");
             core::wayp_changed = true;
             core::Wayp_Datei_Speichern(0);
         },
         typed("Waypoints", "tour", Qt::Key_Return), "tour.wp", [] { return core::wayp_file; }, true},
        {"open the track, Return", "T", [] { track_open_menu(); }, typed("Track", "walk", Qt::Key_Return),
         "walk.t", [] { return core::track_file; }, false},
        {"plain save of a track without a file, Tab", "T",
         [] {
             core::track_file.clear();
             core::track_changed = true;
             core::track_datei_speichern(0);
         },
         typed("Track", "walk", Qt::Key_Tab), "walk.t", [] { return core::track_file; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string kind = c.kind;
        const std::string other = kind == "W" ? "tour2.wp" : "walk2.t";
        recent(kind, {path(other) + (kind == "W" ? "|Waypoints" : "|Track")});
        core::wayp_changed = false;
        core::track_changed = false;
        const auto before = tree(dir.path());
        Answering a(c.act, c.writes ? platform::vbYes : platform::vbNo);
        c.command();
        EXPECT_EQ(c.taken(), path(c.file)) << (a.boxes.empty() ? "" : a.boxes.back());
        auto after = tree(dir.path());
        EXPECT_EQ(after[other], before.at(other));
        if (!c.writes) {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(core::recent_entry(core::ini_get("Main", "Last_" + kind + "0")).path, path(c.file));
    }
}

// The colour the description area shows: the background painted over most of it (the window's
// own colour when it is hidden).
int shown_colour(selfil& d)
{
    if (!d.beschr->isVisible()) return core::back_col;
    for (int c : {0xFF, 0xFFFF, core::back_col})
        if (test::painted_share(d.beschr, c) > 0.5) return c;
    return -1;
}

// The hints of the buttons as the pointer goes from button to button, leaves onto the window or
// out of it, while another button has the focus, and over a button that is disabled or hidden
// under it: the description shows the hint of the button under the pointer (or, when the pointer
// rests on none, of the button with the focus), and its own colour when the pointer left.
class HintCases : public TypedBreak {
protected:
    void run(bool faults);
};

void HintCases::run(bool faults)
{
    const std::string own = std::string("Roamkit waypoints") + std::string("\x01\x00", 2);
    dir.write("other.wp", own);
    dir.write("bad.t", std::string("Roamkit track") + std::string("\xCB\x00\xFF\xFF", 4));   // title length -1
    dir.write("good.t", std::string("Roamkit track") + std::string("\xCB\x00\x00\x00", 4));   // no title
    core::wayp_file = path("cur.wp");
    const QPoint away(-4000, -4000);
    const int red = 0xFF, yellow = 0xFFFF, plain = core::back_col;
    using Step = std::function<void(selfil&)>;
    auto over = [](int i, QPoint off = {}) {
        return [i, off](selfil& d) { QTest::mouseMove(d.OK[size_t(i)], d.OK[size_t(i)]->rect().center() + off); };
    };
    auto onto_window = [](selfil& d) { QTest::mouseMove(&d, QPoint(2, 2)); };
    // just inside (or just outside) button i's side: 0 left, 1 right, 2 top, 3 bottom
    auto at_side = [](int i, int side, bool inside) {
        return [i, side, inside](selfil& d) {
            QPushButton* b = d.OK[size_t(i)];
            const QRect r = b->geometry();
            const int in = inside ? 1 : -2;
            QPoint p = r.center();
            if (side == 0) p.setX(r.left() + in);
            if (side == 1) p.setX(r.right() - in);
            if (side == 2) p.setY(r.top() + in);
            if (side == 3) p.setY(r.bottom() - in);
            QTest::mouseMove(&d, b->parentWidget()->mapTo(&d, p));
        };
    };
    auto out_of_window = [away](selfil& d) { QTest::mouseMove(&d, d.mapFromGlobal(away)); };
    auto focus = [](int i) { return [i](selfil& d) { d.OK[size_t(i)]->setFocus(Qt::TabFocusReason); }; };
    const struct {
        const char* what;
        const char* job;
        const char* name;
        std::vector<std::pair<Step, int>> steps;   // each step and the colour after it
        bool fault = false;                        // fails (the disabled test below)
    } cases[] = {
        {"from button to button directly, then onto Abbr",
         "W_C",
         "other.wp",
         {{over(0), red}, {over(2), yellow}, {over(3), yellow}, {over(2), yellow}, {over(0), red}, {over(1), plain}}},
        {"from Abgleichen out of the window", "W_C", "other.wp", {{over(3), yellow}, {out_of_window, plain}}},
        {"onto Anhängen and off it again on each of its sides",
         "W_C",
         "other.wp",
         {{at_side(2, 0, false), plain},
          {at_side(2, 0, true), yellow},
          {at_side(2, 0, false), plain},
          {at_side(2, 1, false), plain},
          {at_side(2, 1, true), yellow},
          {at_side(2, 1, false), plain},
          {at_side(2, 2, false), plain},
          {at_side(2, 2, true), yellow},
          {at_side(2, 2, false), plain},
          {at_side(2, 3, false), plain},
          {at_side(2, 3, true), yellow},
          {at_side(2, 3, false), plain}}},
        {"onto OK across its right edge, from Abbr beside it",
         "W_C",
         "other.wp",
         {{over(1), plain}, {at_side(0, 1, true), red}, {at_side(0, 1, false), plain}}},
        {"the focus on OK, the pointer over Anhängen, then onto the window, then onto OK",
         "W_C",
         "other.wp",
         {{focus(0), red}, {over(2), yellow}, {onto_window, plain}, {over(0), red}}},
        {"the pointer over OK, the focus to Abgleichen, the pointer moves on OK",
         "W_C",
         "other.wp",
         {{over(0), red}, {focus(3), yellow}, {over(0, QPoint(2, 1)), red}}},
        {"the pointer resting on Anhängen while the format changes by keyboard (Anhängen goes)",
         "W_C",
         "other.wp",
         {{over(2), yellow},
          {[](selfil& d) {
               d.filform->setFocus();
               QTest::keyClick(d.filform, Qt::Key_Down);
           },
           plain},
          {over(2, QPoint(1, 1)), plain}}},
        {"the pointer resting on Anhängen while a new name is typed (Anhängen goes)",
         "W_C",
         "other.wp",
         {{over(2), yellow},
          {[](selfil& d) {
               d.filnam->setFocus();
               d.filnam->lineEdit()->selectAll();
               QTest::keyClicks(d.filnam, "fresh");
           },
           plain},
          {over(2, QPoint(1, 1)), plain}}},
        {"the pointer over a disabled OK (the file cannot be read)",
         "T_C",
         "bad.t",
         {{over(0), plain}, {over(0, QPoint(2, 1)), plain}},
         true},
        {"the pointer resting on OK while the name becomes that of a file that cannot be read (OK goes off)",
         "T_C",
         "good.t",
         {{over(0), red},
          {[](selfil& d) {
               d.filnam->setFocus();
               d.filnam->lineEdit()->selectAll();
               QTest::keyClicks(d.filnam, "bad.t");
           },
           plain},
          {over(0, QPoint(1, 1)), plain}},
         true},
    };
    for (const auto& c : cases) {
        if (c.fault != faults) continue;
        SCOPED_TRACE(c.what);
        QCursor::setPos(away);
        Answering a([&](selfil& d) {
            if (c.steps.empty()) return;
            ASSERT_EQ(shown_colour(d), plain) << d.beschr_text();
            int n = 0;
            for (const auto& [step, colour] : c.steps) {
                step(d);
                EXPECT_EQ(shown_colour(d), colour)
                    << "after step " << n << ": " << d.beschr_text() << " OK enabled " << d.OK[0]->isEnabled();
                ++n;
            }
            QCursor::setPos(away);
            QTest::mouseClick(d.OK[1], Qt::LeftButton);
        });
        core::selfil_name = path(c.name);
        formats::selfil_show(1300, c.job);
    }
}

TEST_F(HintCases, ButtonHintsFollowThePointerAcrossButtonsAndStates) { run(false); }

// The pointer over OK while OK is disabled (a track file whose title cannot be read), or resting
// on OK while it goes off: a button that cannot be pressed shows no hint.
TEST_F(HintCases, NoHintUnderADisabledButton) { run(true); }

// A save onto a name that is a folder says so and changes nothing on disk: the plain save of a
// list whose file became a folder, Save As in a format that writes a pair whose second file is a
// folder, a link to a folder, the own text list of the track.
TEST_F(TypedBreak, SavingOntoAFolderInEveryWaySaysSoAndChangesNothing)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    add_wp("BRAVO", "second", deg(47.6, 8.35));
    sort_now();
    core::track_resize(1);
    auto type_in = [this](const std::string& word, const std::string& name) {
        return [this, word, name](selfil& d) {
            choose(d, word);
            into_field(d);
            keys(QString::fromStdString(path(name)));
            key(Qt::Key_Tab);
            if (d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        };
    };
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void(selfil&)> act;
        std::function<bool()> save;
        const char* folder;   // the folder the box names
    } cases[] = {
        {"plain save, the list's file is now a folder",
         [this] {
             fs::create_directories(dir.file("tour.wp"));
             core::wayp_file = path("tour.wp");
             core::wp_fmt = "Waypoints";
         },
         {},
         [] { return core::Wayp_Datei_Speichern(0); },
         "tour.wp"},
        {"Save As OziExplorer, the route file of the pair is a folder",
         [this] {
             fs::create_directories(dir.file("pair.rte"));
             dir.write("pair.rte/inside", "kept");
         },
         type_in("OziExplorer", "pair"), [] { return core::Wayp_Datei_Speichern(1); }, "pair.rte"},
        {"Save As onto a link to a folder",
         [this] {
             fs::create_directories(dir.file("realdir"));
             fs::create_directory_symlink(dir.file("realdir"), dir.file("linked.wp"));
         },
         type_in("Waypoints", "linked.wp"), [] { return core::Wayp_Datei_Speichern(1); }, "linked.wp"},
        {"track Save As in the own text list onto a folder", [this] { fs::create_directories(dir.file("walk.txt")); },
         type_in("Roamkit", "walk.txt"), [] { return core::track_datei_speichern(1); }, "walk.txt"},
        {"plain save of the track, its file is now a folder",
         [this] {
             fs::create_directories(dir.file("walk.t"));
             core::track_file = path("walk.t");
             core::track_fmt = "Track";
         },
         {},
         [] { return core::track_datei_speichern(0); },
         "walk.t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        core::wayp_changed = true;
        core::track_changed = true;
        const auto before = tree(dir.path());
        Answering a(c.act, platform::vbYes);
        EXPECT_FALSE(c.save());
        EXPECT_EQ(tree(dir.path()), before);
        bool told = false;
        for (const auto& b : a.boxes)
            told = told || (test::matches_text(9368, b) && b.find(c.folder) != std::string::npos);
        EXPECT_TRUE(told) << (a.boxes.empty() ? std::string("no box") : a.boxes.back());
    }
}

// A failed open enters no recent file: a file of another kind under the own extension, a file
// the system's dialog returned that is not there (any more), for the waypoints and the track.
TEST_F(TypedBreak, AFailedOpenEntersNoRecentFile)
{
    dir.write("kept.wp", "x");
    dir.write("kept.t", "x");
    dir.write("junk.wp", "this is not a list at all\r\n");
    dir.write("junk.t", "nor a track\r\n");
    dir.write("junk.wpt", "not OziExplorer\r\n");
    const struct {
        const char* what;
        const char* kind;
        const char* word;
        const char* name;
        bool browse;   // chosen in the system's dialog (else typed)
    } cases[] = {
        {"waypoints: own extension, foreign bytes, typed", "W", "Waypoints", "junk.wp", false},
        {"waypoints: OziExplorer entry, foreign bytes, typed", "W", "OziExplorer", "junk.wpt", false},
        {"waypoints: gone when the system's dialog returned it", "W", "Waypoints", "gone.wp", true},
        {"track: own extension, foreign bytes, typed", "T", "Track", "junk.t", false},
        {"track: gone when the system's dialog returned it", "T", "Track", "gone.t", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string kind = c.kind;
        recent(kind, {path(kind == "W" ? "kept.wp" : "kept.t") + (kind == "W" ? "|Waypoints" : "|Track")});
        const std::string ini_before = ini();
        Answering a([&](selfil& d) {
            choose(d, c.word);
            if (c.browse) {
                QTest::mouseClick(d.durch, Qt::LeftButton);
            } else {
                into_field(d);
                keys(QString::fromStdString(path(c.name)));
                key(Qt::Key_Tab);
            }
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        });
        a.files = {path(c.name)};
        core::wayp_changed = false;
        core::track_changed = false;
        if (kind == "W") app::Form1::instance().Wayp_Datei_lesen->trigger();
        else track_open_menu();
        for (int i = 0; i < 8; ++i) {
            const std::string k = "Last_" + kind + std::to_string(i);
            EXPECT_EQ(core::recent_entry(core::ini_get("Main", k)).path.find(c.name), std::string::npos)
                << k << " = " << core::ini_get("Main", k);
        }
        EXPECT_EQ(core::recent_entry(core::ini_get("Main", "Last_" + kind + "0")).path,
                  path(kind == "W" ? "kept.wp" : "kept.t"));
    }
}

// The temporary files beside `file` in the form of a save's ("." name "." digits ".tmp").
std::set<std::string> temps_of(const fs::path& folder, const std::string& file)
{
    std::set<std::string> r;
    const std::string head = "." + file + ".";
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.size() > head.size() + 4 && n.rfind(head, 0) == 0 && n.substr(n.size() - 4) == ".tmp" &&
            n.substr(head.size(), n.size() - head.size() - 4).find_first_not_of("0123456789") == std::string::npos)
            r.insert(n);
    }
    return r;
}

// A plain save of the list killed in the middle (the system ends the program when the file grows
// past the size it allows, as a full disk quota or a kill would), then the next save of the same
// file: no temporary file of the killed save is left, and the files that only look like one (a
// folder, a link, other spellings, another user's file) stay as they were. The list's file
// belongs to the user running the program, or to another user (the program run by the
// administrator).
class KillCases : public TypedBreak {
protected:
    void run(bool faults);
};

void KillCases::run(bool faults)
{
    if (::geteuid() != 0 && faults) GTEST_SKIP() << "needs another user's file";
    for (int i = 0; i < 3000; ++i) {
        const int w = add_wp("WP" + std::to_string(i), "a comment to make the line long enough", deg(47.5, 8.25));
        core::main_list.add(w, false);
    }
    core::wp_fmt = "Waypoints";
    core::wayp_file = path("tour.wp");
    {
        Answering a({}, platform::vbYes);
        ASSERT_TRUE(core::Wayp_Datei_Speichern(0));
    }
    const uid_t other = 4321;
    const struct {
        const char* what;
        bool other_owner;
        bool fault = false;
    } cases[] = {
        {"the user's own file", false},
        {"another user's file, saved by the administrator", true, true},
    };
    for (const auto& c : cases) {
        if (c.fault != faults) continue;
        SCOPED_TRACE(c.what);
        if (c.other_owner) ASSERT_EQ(::chown(path("tour.wp").c_str(), other, other), 0);
        // look-alikes, none made by the program
        fs::create_directories(dir.file(".tour.wp.123.tmp"));
        dir.write("keep.txt", "keep");
        fs::create_symlink(dir.file("keep.txt"), dir.file(".tour.wp.124.tmp"));
        for (const char* n : {".tour.wp.5.tmp", ".tour.wp.1234567890.tmp", "tour.wp.125.tmp", ".tour.wp.126.TMP",
                              ".Tour.wp.127.tmp", ".tour.wp.128.tmp~", ".tour.wpb.129.tmp", ".tour.wp.12a.tmp",
                              ".tour.wp..tmp"})
            dir.write(n, "not the program's");
        bool foreign = false;
        if (::geteuid() == 0) {
            dir.write(".tour.wp.130.tmp", "another user's");
            foreign = ::chown(path(".tour.wp.130.tmp").c_str(), other + 1, other + 1) == 0;
        }
        const auto lookalikes_before = tree(dir.path());
        const auto temps_before = temps_of(dir.path(), "tour.wp");
        const pid_t pid = test::fork_child();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The limit holds for every file the process writes, its output included: run whole
            // with the output in a file, the test program's log is long past it by now, and the
            // first warning the child printed killed it before the save began. The child's output
            // goes nowhere, so that the save's own file is the one that meets the limit.
            const int nowhere = ::open("/dev/null", O_WRONLY);
            ::dup2(nowhere, STDOUT_FILENO);
            ::dup2(nowhere, STDERR_FILENO);
            struct rlimit lim {
                20000, 20000
            };
            ::setrlimit(RLIMIT_FSIZE, &lim);
            ::signal(SIGXFSZ, SIG_DFL);
            Answering a({}, platform::vbYes);
            core::wayp_changed = true;
            core::Wayp_Datei_Speichern(0);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
        const auto left = temps_of(dir.path(), "tour.wp");
        std::set<std::string> mine;
        for (const auto& n : left)
            if (!temps_before.count(n)) mine.insert(n);
        ASSERT_FALSE(mine.empty()) << "the killed save left no temporary file to look at";
        {
            Answering a({}, platform::vbYes);
            core::wayp_changed = true;
            EXPECT_TRUE(core::Wayp_Datei_Speichern(0)) << (a.boxes.empty() ? "" : a.boxes.back());
        }
        for (const auto& n : mine) EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(n)))) << n << " left behind";
        auto after = tree(dir.path());
        for (auto& [n, bytes] : lookalikes_before) {
            if (n == "tour.wp" || mine.count(n)) continue;
            EXPECT_EQ(after.count(n), 1u) << n << " removed";
            if (after.count(n)) EXPECT_EQ(after[n], bytes) << n;
        }
        if (foreign) EXPECT_TRUE(fs::exists(dir.file(".tour.wp.130.tmp")));
        struct stat st {};
        ASSERT_EQ(::stat(path("tour.wp").c_str(), &st), 0);
        if (c.other_owner) EXPECT_EQ(st.st_uid, other);
        EXPECT_TRUE(temps_of(dir.path(), "tour.wp").size() == left.size() - mine.size());
    }
}

TEST_F(KillCases, AKilledSaveLeavesNoTemporaryFileTheNextSaveKeeps) { run(false); }

// The list's file belongs to another user and the administrator saves it: the killed save's
// temporary file carries that user as its owner, and the next save removes it as well.
TEST_F(KillCases, AKilledSaveOfAnotherUsersFileLeavesNoTemporaryFile) { run(true); }

// A file name as long as the system allows (255 bytes) is saved: the save's temporary file
// beside it cannot be "." name "." digits ".tmp", which would be longer than any name.
TEST_F(TypedBreak, AFileWithTheLongestNameTheSystemAllowsIsSaved)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    sort_now();
    for (const size_t len : {size_t(240), size_t(255)}) {
        const std::string name = std::string(len - 3, 'n') + ".wp";
        SCOPED_TRACE(len);
        dir.write(name, "an older list");   // the name is a legal one
        core::wayp_file = path(name);
        core::wp_fmt = "Waypoints";
        core::wayp_changed = true;
        Answering a({}, platform::vbYes);
        const bool saved = core::Wayp_Datei_Speichern(0);
        EXPECT_TRUE(saved) << (a.boxes.empty() ? "no box" : a.boxes.back());
        EXPECT_NE(dir.read(name), "an older list");
    }
}

// The open of an own text list whose position format the program does not know: the question
// whether to read it in the format chosen is cancelled, nothing is read, and the file enters no
// recent file.
TEST_F(TypedBreak, AnOpenWhoseQuestionIsCancelledEntersNoRecentFile)
{
    add_wp("ALPHA", "first", deg(47.5, 8.25));
    sort_now();
    {
        Answering a(
            [this](selfil& d) {
                choose(d, "Roamkit");
                into_field(d);
                keys(QString::fromStdString(path("list.txt")));
                key(Qt::Key_Tab);
                QTest::mouseClick(d.OK[0], Qt::LeftButton);
            },
            platform::vbYes);
        ASSERT_TRUE(core::Wayp_Datei_Speichern(1));
    }
    std::string text = dir.read("list.txt");
    const size_t eol = text.find('\n');
    ASSERT_NE(eol, std::string::npos);
    text = "Waypoints Nowhere Grid\r" + text.substr(eol);   // a title naming no position format
    dir.write("odd.txt", text);
    dir.write("kept.wp", "x");
    recent("W", {path("kept.wp") + "|Waypoints"});
    const std::string last_before = core::ini_get("Main", "Last_W0");
    Answering a(
        [this](selfil& d) {
            choose(d, "Roamkit");
            into_field(d);
            keys(QString::fromStdString(path("odd.txt")));
            key(Qt::Key_Tab);
            if (d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        },
        platform::vbNo);   // replace the list; OK/Cancel boxes: Cancel
    core::wayp_changed = false;
    app::Form1::instance().Wayp_Datei_lesen->trigger();
    std::string all;
    for (const auto& b : a.boxes) all += "[" + b + "] ";
    bool asked = false;
    for (const auto& b : a.boxes) asked = asked || test::matches_text(2440, b);
    EXPECT_TRUE(asked) << all;
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), last_before) << all;
}

}   // namespace
