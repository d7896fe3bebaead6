// The route editor window on the main window: opening with routes, choosing one, appending a new
// route from the last entry, copying (reversed), deleting, moving, colours and the point list.
#include "support/c_numbers.h"
#include "routen_fixture.h"

#include "app/entries.h"
#include "core/count_text.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "edit/choosers.h"
#include "edit/routen.h"
#include "edit/waypoint.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <ostream>
#include <gtest/gtest.h>

using edit::Routen;

namespace {

using routenfix::RoutenTest;

}   // namespace

// Running distances of 10 000 km and more keep a blank between the course and the distance:
// quarter turns of the equator, 6378137 m x pi / 2 = 10018.8 km each (worked by hand).
TEST_F(RoutenTest, LongRunningDistancesStaySeparatedFromTheCourse)
{
    add_wp("E0", "", deg(0, 0));
    add_wp("E90", "", deg(0, 90));
    add_wp("E180", "", deg(0, 179.999));
    routes({{"RUND", "E0    $E90   $E180  $"}});
    open();
    w().Sum->setChecked(true);
    w().anz[1]->click();
    const std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1].substr(l[1].size() - 11), "90\xB0 10018.8") << l[1];
    const size_t at = l[2].find('\xB0');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(l[2].substr(at + 1, 1), " ") << l[2];
    EXPECT_GT(test::c_stod(l[2].substr(at + 1)), 20000.0) << l[2];
}

TEST_F(RoutenTest, OpensWithTheRoutesAndShowsTheChosenRoutesPoints)
{
    routes({{"  EINS", "A     $B     $C     $"}, {"ZWEI", "B     $D     $"}});
    open();
    EXPECT_EQ(items(w().Route), (std::vector<std::string>{"EINS", "ZWEI", core::lang_text(1700)}));
    EXPECT_EQ(name(0), "EINS            ");
    EXPECT_EQ(platform::from_q(w().Rahmen1->title()), core::lang_text(2651, "01"));
    EXPECT_EQ(lines().size(), 4u);   // three points and the limit line
    EXPECT_EQ(lines()[0].substr(0, 3), "01 ");
    EXPECT_EQ(lines()[0].substr(3, 10), "A         ");
    EXPECT_EQ(lines()[0].substr(16), "com a");
    EXPECT_EQ(platform::from_q(w().vonbis->text()), "A > C");
    EXPECT_EQ(w().W_Liste->currentRow(), 3);   // the last line
    EXPECT_TRUE(w().hoch->isHidden());
    EXPECT_EQ(platform::from_q(w().R_Kop->text()), core::lang_text(3360, "03"));
    EXPECT_EQ(core::rou[0].colour, 2);   // ((0 + 1) And 3) + 1
    EXPECT_TRUE(w().Farbe[2]->isChecked());
    EXPECT_FALSE(f->R_W_einfueg->isHidden());

    w().Route_Click(1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(platform::from_q(w().vonbis->text()), "B > D");
    EXPECT_FALSE(w().hoch->isHidden());
    EXPECT_EQ(platform::from_q(w().hoch->text()), core::lang_text(3350, "01"));
    EXPECT_EQ(core::hooks.route_sel_point(), 2);

    // the display options: no speeds anywhere is reported, the list is rebuilt anyway
    answered(3300, platform::vbOK, [] { w().anz[2]->click(); });
    EXPECT_EQ(lines().size(), 3u);

    core::hooks.route_edit_close();
    EXPECT_FALSE(core::rou_win_open);
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(f->R_W_einfueg->isHidden());
}

TEST_F(RoutenTest, TheLastEntryAppendsANewRouteInheritingTheLastSpeedAndCorrection)
{
    routes({{"EINS", "A     $B     $"}});
    core::rou[0].speeds = "$5$7$";
    core::rou[0].corrections = "$2$";
    open();
    w().Route_Click(1);
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(vb::trim(name(1)), core::lang_text(1700));
    EXPECT_EQ(core::rou[1].keys, "");
    EXPECT_EQ(core::rou[1].speeds, "7$");
    EXPECT_EQ(core::rou[1].corrections, "2$");
    EXPECT_EQ(platform::from_q(w().vonbis->text()), " > ");
    EXPECT_EQ(lines().size(), 1u);   // only the limit line
}

// The title bar's close button closes the editor as its own close button does: it no longer
// counts as open, the main window's "add to route" button goes, the empty new route is taken out
// of the table, and restoring the main window brings nothing back.
TEST_F(RoutenTest, TheTitleBarsCloseButtonRunsTheEditorsOwnClose)
{
    routes({{"EINS", "A     $B     $"}});
    open();
    w().Route_Click(1);   // the last entry: a new, empty route
    ASSERT_EQ(core::rou_anz, 1);
    ASSERT_FALSE(f->R_W_einfueg->isHidden());
    {
        test::Scripted s;   // the placeholder name goes with it: no message
        EXPECT_TRUE(w().close());
    }
    EXPECT_FALSE(core::rou_win_open);
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(f->R_W_einfueg->isHidden());
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_EQ(vb::trim(name(0)), "EINS");
}

TEST_F(RoutenTest, CopyReversedKeepsTheLegValuesWithTheirLegs)
{
    routes({{"EINS", "A     $B     $C     $"}});
    core::rou[0].speeds = "$5$6$7$";
    open();
    core::wayp_changed = false;
    answered(3330, platform::vbYes, [] { w().R_Kop->click(); });
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(core::rou[1].keys, "C     $B     $A     $");
    EXPECT_EQ(core::rou[1].speeds, "$6$5$$7$");
    EXPECT_EQ(vb::trim(name(1)), core::lang_text(3320, "02"));
    EXPECT_EQ(core::rou[0].keys, "A     $B     $C     $");
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(w().Route->currentIndex(), 1);

    // a plain copy
    answered(3330, platform::vbNo, [] { w().R_Kop->click(); });
    EXPECT_EQ(core::rou[2].keys, "C     $B     $A     $");
    EXPECT_EQ(core::rou[2].speeds, "$6$5$$7$");
}

TEST_F(RoutenTest, CopyAndNewRouteStopAtTheTablesLimit)
{
    // The highest route index is 32767: a copy or a new route beyond it is an error, not a
    // route past the table.
    routes({{"EINS", "A     $B     $"}});
    core::rou.resize(core::RouTable::max_index + 1);
    core::rou_anz = core::RouTable::max_index;
    core::rou[core::rou_anz] = core::rou[0];
    // (the editor stays closed: its route box would list all 32768 routes)
    {
        test::Scripted s;
        s.box("Overflow in R_Kop_Click", platform::vbOK, true);
        w().R_Kop_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::rou_anz, core::RouTable::max_index);
    EXPECT_EQ(core::rou_akt, 0);
    {
        test::Scripted s;
        s.box("Overflow in Route_Click", platform::vbOK, true);
        w().Route_Click(core::rou_anz + 1);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::rou_anz, core::RouTable::max_index);
    EXPECT_EQ(core::rou_akt, core::rou_anz);
    EXPECT_THROW(core::rou[core::rou_anz + 1], vb::Error);
}

TEST_F(RoutenTest, DeleteMovesTheLaterRoutesDownAndTheOnlyRouteMakesANewOne)
{
    routes({{"EINS", "A     $"}, {"ZWEI", "B     $"}, {"DREI", "C     $"}});
    open();
    w().Route_Click(1);
    answered(3340, platform::vbCancel, [] { w().R_loesch->click(); });
    EXPECT_EQ(core::rou_anz, 2);
    answered(3340, platform::vbOK, [] { w().R_loesch->click(); });
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(vb::trim(name(1)), "DREI");
    EXPECT_EQ(items(w().Route), (std::vector<std::string>{"EINS", "DREI", core::lang_text(1700)}));

    routes({{"EINS", "A     $"}});
    w().route_combo_fill();
    w().Route_Click(0);
    answered(3340, platform::vbOK, [] { w().R_loesch->click(); });
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_EQ(vb::trim(name(0)), core::lang_text(1700));
    EXPECT_EQ(core::rou[0].keys, "");
}

// Typing a name key by key: an umlaut becomes two letters and the caret goes on after both, so
// the next key neither lands between them nor replaces the second; also in the middle of a name.
TEST_F(RoutenTest, TypingAnUmlautIntoTheNameLeavesTheCaretAfterBothLetters)
{
    routes({{"EINS", "A     $B     $"}, {"ZWEI", "B     $D     $"}});
    open();
    QLineEdit* e = w().Route->lineEdit();
    e->setFocus();
    const auto type = [e](const std::string& text) {
        for (char c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, platform::to_q(std::string(1, c)));
            QCoreApplication::sendEvent(e, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, platform::to_q(std::string(1, c)));
            QCoreApplication::sendEvent(e, &release);
        }
    };
    e->selectAll();
    type("W\xFCrmtal");
    EXPECT_EQ(vb::trim(name(0)), "WUERMTAL");
    EXPECT_EQ(platform::from_q(e->text()), "WUERMTAL");
    EXPECT_EQ(e->cursorPosition(), 8);
    EXPECT_FALSE(e->hasSelectedText());

    // within the name: "Stra\xDF" typed before "E": the caret stays before the E
    e->selectAll();
    type("STRE");
    e->setCursorPosition(3);
    type("\xDF");
    EXPECT_EQ(vb::trim(name(0)), "STRSSE");
    EXPECT_EQ(e->cursorPosition(), 5);
    type("\xC4");
    EXPECT_EQ(vb::trim(name(0)), "STRSSAEE");
    EXPECT_EQ(e->cursorPosition(), 7);
}

TEST_F(RoutenTest, MoveColourRenameAndRebuildKeepSelection)
{
    routes({{"EINS", "A     $B     $C     $"}, {"ZWEI", "D     $"}});
    open();
    w().Route_Click(1);
    w().hoch->click();
    EXPECT_EQ(core::rou_akt, 0);
    EXPECT_EQ(vb::trim(name(0)), "ZWEI");
    EXPECT_EQ(vb::trim(name(1)), "EINS");
    EXPECT_TRUE(w().hoch->isHidden());

    w().Farbe[5]->click();
    EXPECT_EQ(core::rou[0].colour, 5);
    EXPECT_EQ(platform::from_q(w().Farbe_box->text()), core::lang_text(3310));

    // a typed name: upper case, umlauts as two letters, "-" for what is not a letter, digit, "-"
    // or blank, at most 16 with a beep
    QLineEdit* e = w().Route->lineEdit();
    e->setText(platform::to_q("neu-name 1!\xDF"));
    emit e->textEdited(e->text());
    EXPECT_EQ(name(0), "NEU-NAME 1-SS   ");
    e->setText("ABCDEFGHIJKLMNOPQ");
    emit e->textEdited(e->text());
    EXPECT_EQ(name(0), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(platform::from_q(e->text()), "ABCDEFGHIJKLMNOP");

    // mode 3 keeps a multi-line selection across a change of the display option
    w().Route_Click(1);
    w().W_Liste->item(0)->setSelected(true);
    w().W_Liste->item(1)->setSelected(true);
    w().W_Liste->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    w().anz[1]->click();
    EXPECT_TRUE(w().W_Liste->item(0)->isSelected());
    EXPECT_TRUE(w().W_Liste->item(1)->isSelected());
    EXPECT_FALSE(w().W_Liste->item(2)->isSelected());
    EXPECT_EQ(w().W_Liste->currentRow(), 1);
    core::hooks.route_set_w_liste(0);
    EXPECT_EQ(core::hooks.route_sel_point(), -1);

    // Ctrl+F6 brings the main window to the front (the program's own bring-to-front, watched),
    // shown again when it was minimised
    std::vector<QWidget*> fronts;
    app::link_wire();
    auto own = app::hooks.bring_to_front;
    ASSERT_TRUE(own);
    app::hooks.bring_to_front = [&, own](QWidget* x) {
        fronts.push_back(x);
        own(x);
    };
    f->showMinimized();
    QKeyEvent k(QEvent::KeyPress, Qt::Key_F6, Qt::ControlModifier);
    QCoreApplication::sendEvent(&w(), &k);
    EXPECT_EQ(fronts, std::vector<QWidget*>{f});
    EXPECT_FALSE(f->isMinimized());
}

// ---- points and legs ------------------------------------------------------------------------------

namespace {

// The four lists of a route record.
struct Lists {
    std::string keys, speeds, korr, anw;
    bool operator==(const Lists&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Lists& l)
{
    return o << "{" << l.keys << " | " << l.speeds << " | " << l.korr << " | " << l.anw << "}";
}

// "A B C" as a key list of 6-character keys.
std::string keys(const std::string& names)
{
    std::string out, rest = names;
    while (!rest.empty()) {
        const std::string n = core::str_token(rest, ' ');
        if (!n.empty()) out += core::pad_right(n, 6) + "$";
    }
    return out;
}

class RouteLegTest : public RoutenTest {
protected:
    // Route EINS (current) with `l`, route ZWEI = D, B with speeds 9 and 8.
    void open_with(const Lists& l)
    {
        routes({{"EINS", l.keys}, {"ZWEI", keys("D B")}});
        core::rou[0].speeds = l.speeds;
        core::rou[0].corrections = l.korr;
        core::rou[0].instructions = l.anw;
        core::rou[1].speeds = "$9.00$8.00$";
        open();
    }
    static Lists now()
    {
        const core::rou_rec& r = core::rou[size_t(core::rou_akt)];
        return {r.keys, r.speeds, r.corrections, r.instructions};
    }
    // The user selects these lines with `current` as the list's current line.
    static void select(const std::vector<int>& sel, int current)
    {
        QListWidget* l = w().W_Liste;
        l->clearSelection();
        for (int i : sel) l->item(i)->setSelected(true);
        l->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        w().W_Liste_Click();
    }
    static std::string text(QLineEdit* e) { return platform::from_q(e->text()); }
    // The enabled ones of the point buttons: u(p) d(own) r(emove) m(ark) i(nsert).
    static std::string buttons()
    {
        std::string s;
        if (w().R_W_hoch[0]->isEnabled()) s += "u";
        if (w().R_W_hoch[1]->isEnabled()) s += "d";
        if (w().R_W_loesch->isEnabled()) s += "r";
        if (w().R_W_mark->isEnabled()) s += "m";
        if (w().R_W_insert->isEnabled()) s += "i";
        return s;
    }
    // Typing into a field: it gets the focus, its text changes, it loses the focus.
    static void type(QLineEdit* e, const std::string& t)
    {
        Routen& r = w();
        if (e == r.speed_feld) r.speed_feld_GotFocus();
        else if (e == r.korr_feld) r.korr_feld_GotFocus();
        else r.anw_GotFocus();
        e->setText(platform::to_q(t));
        r.speed_feld_LostFocus();
        r.korr_feld_LostFocus();
        r.anw_LostFocus();
    }
    // The chooser answers with these routes chosen.
    static void choose_routes(test::Scripted& s, std::vector<int> chosen)
    {
        s.modal("selrou", [chosen](QWidget* d) {
            QListWidget* list = static_cast<edit::selrou*>(d)->Routen_m;
            list->clearSelection();
            for (int i : chosen) list->item(i)->setSelected(true);
            return 0;
        });
    }
    // Each leg list holds exactly one token per line of the point list.
    static void one_token_per_line()
    {
        const Lists l = now();
        const int lines = core::token_count(l.keys, '$') + 1;
        EXPECT_EQ(w().W_Liste->count(), lines);
        for (const std::string* s : {&l.speeds, &l.korr, &l.anw}) {
            EXPECT_EQ(core::token_count(*s, '$'), lines) << *s;
            EXPECT_EQ(s->back(), '$') << *s;
        }
    }
};

}   // namespace

TEST_F(RouteLegTest, TheSelectedLegsShowTheirSharedValuesAndTheButtonsFollowTheSelection)
{
    open_with({keys("A B C"), "$10.00$20.00$10$", "$5$-3$$", "$x$y$$"});
    struct Case {
        std::vector<int> sel;
        int current;
        const char *speed, *korr, *anw, *buttons;
        const char *up, *down;   // the move buttons' places
    } cases[] = {
        {{1}, 1, "10.0", "+5", "x", "udrmi", "01", "03"},
        {{1, 2}, 2, "<var>", "<var>", "<var>", "rm", "02", "04"},
        {{1, 3}, 3, "10.0", "<var>", "<var>", "rm", "03", "05"},   // 10.00 and 10 are one number
        {{2}, 2, "20.0", "-3", "y", "urmi", "02", "04"},
        {{0}, 0, "", "", "", "drmi", "00", "02"},     // the first point has no leg
        {{3}, 3, "10.0", "0", "", "i", "03", "05"},   // the limit line alone
        {{}, 1, "", "", "", "rm", "01", "03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sel));
        select(c.sel, c.current);
        EXPECT_EQ(text(w().speed_feld), c.speed);
        EXPECT_EQ(text(w().korr_feld), c.korr);
        EXPECT_EQ(text(w().anw), c.anw);
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_EQ(platform::from_q(w().R_W_hoch[0]->text()), core::lang_text(3350, c.up));
        EXPECT_EQ(platform::from_q(w().R_W_hoch[1]->text()), core::lang_text(3350, c.down));
    }
    EXPECT_EQ(now(), (Lists{keys("A B C"), "$10.00$20.00$10$", "$5$-3$$", "$x$y$$"}));   // showing changes nothing

    // speeds show in the user's unit
    core::speed_fak = 1609.344f;
    core::speed_unit = "mph";
    select({2}, 2);
    EXPECT_EQ(text(w().speed_feld), "12.4");
    type(w().speed_feld, "10");   // 10 mph
    EXPECT_EQ(now().speeds, "$10.00$16.09$10$");
    w().hide();
    w().show();
    EXPECT_EQ(platform::from_q(w().speed_eh->text()), "mph");
}

TEST_F(RouteLegTest, CommandsOnPointsAndLegs)
{
    const Lists abc{keys("A B C"), "$5.00$6.00$7.00$", "$1$2$3$", "$a$b$c$"};
    const auto speed = [](const char* t) { return [t] { type(w().speed_feld, t); }; };
    const auto korr = [](const char* t) { return [t] { type(w().korr_feld, t); }; };
    const auto instr = [](const char* t) { return [t] { type(w().anw, t); }; };
    const auto up = [] { w().R_W_hoch[0]->click(); };
    const auto down = [] { w().R_W_hoch[1]->click(); };
    // where the buttons are disabled, their handler refuses on its own as well
    const auto refused = [](int index) {
        return [index] {
            EXPECT_FALSE(w().R_W_hoch[size_t(index)]->isEnabled());
            w().R_W_hoch_Click(index);
        };
    };
    const auto up_refused = refused(0);
    const auto down_refused = refused(1);
    const auto remove = [] { w().R_W_loesch->click(); };
    const auto insert = [] { w().R_W_insert->click(); };
    struct Case {
        const char* what;
        Lists before;
        std::vector<int> sel;
        int current;
        std::function<void()> act;
        int box;   // the text number of the box the command shows, 0 none
        int answer;
        std::vector<int> chosen;   // routes chosen in the chooser of a splice
        int beeps;
        Lists after;
    } cases[] = {
        {"speed with a comma",
         abc,
         {1},
         1,
         speed("12,5"),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$12.50$6.00$7.00$", "$1$2$3$", "$a$b$c$"}},
        {"speed 0 on two legs",
         abc,
         {1, 2},
         2,
         speed("0"),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$$$7.00$", "$1$2$3$", "$a$b$c$"}},
        {"speed 1000", abc, {2}, 2, speed("1000"), 0, 0, {}, 0, {keys("A B C"), "$5.00$$7.00$", "$1$2$3$", "$a$b$c$"}},
        {"speed not a number",
         abc,
         {1},
         1,
         speed("fast"),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$$6.00$7.00$", "$1$2$3$", "$a$b$c$"}},
        {"the limit line alone: the value for the next leg",
         abc,
         {3},
         3,
         speed("20"),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$5.00$6.00$20.00$", "$1$2$3$", "$a$b$c$"}},
        {"no leg selected", abc, {0}, 0, speed("20"), 3290, platform::vbOK, {}, 0, abc},
        {"a route without points takes the speed for its first leg",
         {"", "", "", ""},
         {},
         0,
         speed("20"),
         0,
         0,
         {},
         0,
         {"", "20.00$", "$", "$"}},
        {"short leg lists grow to one token per line",
         {keys("A B C"), "", "$4$", ""},
         {2},
         2,
         speed("8"),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$$8.00$$", "$4$$$", "$$$$"}},
        {"correction",
         abc,
         {1, 2},
         2,
         korr("-4,5"),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$5.00$6.00$7.00$", "$-4.5$-4.5$3$", "$a$b$c$"}},
        {"correction 0", abc, {1}, 1, korr("0"), 0, 0, {}, 0, {keys("A B C"), "$5.00$6.00$7.00$", "$$2$3$", "$a$b$c$"}},
        {"instruction with a $",
         abc,
         {2},
         2,
         instr(" A$B "),
         0,
         0,
         {},
         0,
         {keys("A B C"), "$5.00$6.00$7.00$", "$1$2$3$", "$a$A-B$c$"}},
        {"up", abc, {1}, 1, up, 0, 0, {}, 0, {keys("B A C"), "5.00$$6.00$7.00$", "1$$2$3$", "a$$b$c$"}},
        {"down", abc, {1}, 1, down, 0, 0, {}, 0, {keys("A C B"), "$6.00$5.00$7.00$", "$2$1$3$", "$b$a$c$"}},
        {"the first point up", abc, {0}, 0, up_refused, 0, 0, {}, 1, abc},
        {"the last point down", abc, {2}, 2, down_refused, 0, 0, {}, 1, abc},
        {"remove one", abc, {1}, 1, remove, 0, 0, {}, 0, {keys("A C"), "$6.00$7.00$", "$2$3$", "$b$c$"}},
        {"remove three, asked first",
         abc,
         {0, 1, 2},
         2,
         remove,
         1695,
         platform::vbOK,
         {},
         0,
         {"", "7.00$", "3$", "c$"}},
        {"remove two, cancelled", abc, {0, 2}, 2, remove, 1695, platform::vbCancel, {}, 0, abc},
        {"splice before the first point",
         abc,
         {0},
         0,
         insert,
         0,
         0,
         {1},
         0,
         {keys("D B A B C"), "$9.00$8.00$5.00$6.00$7.00$", "$$$1$2$3$", "$$$a$b$c$"}},
        {"splice within",
         abc,
         {2},
         2,
         insert,
         0,
         0,
         {1},
         0,
         {keys("A B D B C"), "$5.00$6.00$9.00$8.00$7.00$", "$1$2$$$3$", "$a$b$$$c$"}},
        {"splice at the end",
         abc,
         {3},
         3,
         insert,
         0,
         0,
         {1},
         0,
         {keys("A B C D B"), "$5.00$6.00$7.00$9.00$8.00$", "$1$2$3$$$", "$a$b$c$$$"}},
        {"splice the route into itself",
         abc,
         {1},
         1,
         insert,
         0,
         0,
         {0},
         0,
         {keys("A A B C B C"), "$5.00$5.00$6.00$7.00$6.00$7.00$", "$1$1$2$3$2$3$", "$a$a$b$c$b$c$"}},
        {"splice with no route chosen", abc, {1}, 1, insert, 3851, platform::vbOK, {}, 0, abc},
        {"splice with two routes chosen", abc, {1}, 1, insert, 3851, platform::vbOK, {0, 1}, 0, abc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_with(c.before);
        select(c.sel, c.current);
        core::wayp_changed = false;
        {
            test::Scripted s;
            if (std::string(c.what).rfind("splice", 0) == 0) choose_routes(s, c.chosen);
            if (c.box) s.box_text(c.box, c.answer);
            c.act();
            EXPECT_TRUE(s.done());
            EXPECT_EQ(s.beeps, c.beeps);
        }
        EXPECT_EQ(now(), c.after);
        EXPECT_EQ(core::wayp_changed, c.after != c.before || c.box == 3290);
        one_token_per_line();
        edit::choosers_reset();
        w().hide();
    }
}

TEST_F(RouteLegTest, MarkAndFindCompareWholeKeys)
{
    // "WP1   " and "WP1   @ABC" are two waypoints; the route holds only the second
    const int plain = add_wp("WP1", "", deg(47.5, 8.5));
    const int at = add_wp("WP1", "@ABC east", deg(47.6, 8.6));
    core::wayp_box.add_item("WP1    a", plain);
    core::wayp_box.add_item("WP1    b", at);
    core::wayp_box.add_item("Z", 1);   // B
    open_with({keys("A") + "WP1   @ABC$", "", "", ""});
    ASSERT_EQ(core::wayp_box.line(0), "WP1    a");

    core::wayp_box.set_selected(2, true);
    select({0, 1}, 1);
    w().R_W_mark->click();
    EXPECT_EQ(core::wayp_box.marks(), (std::vector<bool>{false, true, false}));   // A has no line, B is not chosen

    core::wayp_box.select_range(0, 2, false);
    select({1}, 1);
    w().W_Liste_DblClick();
    EXPECT_EQ(core::wayp_box.list_index(), 1);
    EXPECT_TRUE(core::wayp_box.selected(1));
    EXPECT_EQ(core::wayp_akt, at);

    // a point without a line in the main list, and the limit line
    for (int line : {0, 2}) {
        select({line}, line);
        answered(3370, platform::vbOK, [] { w().W_Liste_DblClick(); });
    }
}

TEST_F(RouteLegTest, WholeRouteSelectsEveryLineOnlyWhenTheUserTicksIt)
{
    open_with({keys("A B C"), "$5$5$5$", "", ""});
    select({1}, 1);
    w().alle->click();   // without the focus: the window's own change
    EXPECT_EQ(w().W_Liste->selectedItems().size(), 1);
    w().alle->setChecked(false);
    w().alle_GotFocus();
    w().alle->click();
    EXPECT_EQ(w().W_Liste->selectedItems().size(), 4);
    EXPECT_EQ(w().W_Liste->currentRow(), 1);
    EXPECT_TRUE(w().alle->isChecked());
    EXPECT_EQ(platform::from_q(w().speed_feld->text()), "5.0");
    w().alle->click();
    EXPECT_EQ(w().W_Liste->selectedItems().size(), 1);
    EXPECT_TRUE(w().W_Liste->item(1)->isSelected());
    w().alle->click();
    w().alle_LostFocus();
    select({2}, 2);   // a click in the list unticks it
    EXPECT_FALSE(w().alle->isChecked());
}

TEST_F(RouteLegTest, TheInsertButtonShowsOnlyWhenTheRouteCanTakeAPoint)
{
    core::max_wp_rou = 4;
    open_with({keys("A B C D"), "", "", ""});
    EXPECT_TRUE(f->R_W_einfueg->isHidden());   // full
    EXPECT_EQ(vb::rtrim(lines().back().substr(3)), core::lang_text(1710));
    f->Routen_akt->click();   // again while open
    EXPECT_TRUE(f->R_W_einfueg->isHidden());

    w().hide();
    open_with({keys("A B C"), "", "", ""});
    EXPECT_FALSE(f->R_W_einfueg->isHidden());

    // a splice takes no notice of the limit; the list says how many points are too many
    select({3}, 3);
    {
        test::Scripted s;
        choose_routes(s, {1});
        w().R_W_insert->click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(now().keys, keys("A B C D B"));
    EXPECT_EQ(vb::rtrim(lines().back().substr(3)), core::lang_text(core::count_text(core::points_too_many_texts, 1), 1));
    EXPECT_TRUE(f->R_W_einfueg->isHidden());
    f->Routen_akt->click();
    EXPECT_TRUE(f->R_W_einfueg->isHidden());
}

// The chooser "Welche Route einfuegen?" closed with Escape or its close button chooses no route:
// nothing is inserted (the box says that one route is to be chosen), the route and its changed
// mark stay, and the next showing offers the route it offered before.
TEST_F(RouteLegTest, ADismissedRouteChooserInsertsNothing)
{
    const Lists ab{keys("A B"), "$5.00$6.00$", "$1$2$", "$a$b$"};
    const std::function<void(edit::selrou&)> escape = [](edit::selrou& d) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->window(), &d);
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    };
    const std::function<void(edit::selrou&)> close_button = [](edit::selrou& d) { EXPECT_TRUE(d.close()); };
    open_with(ab);
    for (const auto& dismiss : {escape, close_button, escape}) {
        select({1}, 1);
        core::wayp_changed = false;
        test::Scripted s;
        s.modal("selrou", [&](QWidget* win) {
            auto& d = *static_cast<edit::selrou*>(win);
            d.show();
            d.activateWindow();
            QApplication::processEvents();
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(3850));
            // the first route is offered; the user picks the second one as well, then leaves
            EXPECT_TRUE(d.Routen_m->item(0)->isSelected());
            EXPECT_FALSE(d.Routen_m->item(1)->isSelected());
            QListWidget* l = d.Routen_m;
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
            EXPECT_TRUE(l->item(1)->isSelected());
            dismiss(d);
            return platform::ModalRejected;
        });
        s.box_text(3851);
        ASSERT_TRUE(w().R_W_insert->isVisible());
        QTest::mouseClick(w().R_W_insert, Qt::LeftButton);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(now(), ab);
        EXPECT_FALSE(core::wayp_changed);
        EXPECT_EQ(w().W_Liste->count(), 3);
    }
    edit::selrou::unload();
}

// The question before removing points counted the list's last line, which holds the value for the
// next leg and is never removed: "4 Punkte" for a whole route of three.
TEST_F(RouteLegTest, RemovingPointsCountsOnlyThePoints)
{
    open_with({keys("A B C"), "$5$5$5$", "", ""});
    select({1}, 1);
    w().alle_GotFocus();
    w().alle->click();   // the whole route: its three points and the last line
    ASSERT_EQ(w().W_Liste->selectedItems().size(), 4);
    {
        test::Scripted s;
        s.box("3 Punkte aus der Route entfernen?", platform::vbCancel, true);
        w().R_W_loesch->click();
        EXPECT_TRUE(s.done());
    }
    w().alle_LostFocus();
    EXPECT_EQ(now().keys, keys("A B C"));

    // One point and the last line: one point, removed without a question.
    select({1, 3}, 3);
    {
        test::Scripted s;
        w().R_W_loesch->click();
    }
    EXPECT_EQ(now().keys, keys("A C"));
}
