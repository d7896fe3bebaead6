// The waypoint dialog with texts that name no place and fields the user did not touch: refusals
// at OK, what is shown while such texts are typed, the proximity of a receiver type without
// proximity, a symbol the symbol set lacks, and pasted names.
#include "wpdlg_fixture.h"

#include "support/fake_clock.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>

using namespace wpt;
using edit::WAYPOINT;

namespace {

class WpInput : public WpDlgTest {
protected:
    // The user puts a text into a position field at once (pasted: the key filter sees none of it).
    static void paste(QLineEdit* f, const std::string& s)
    {
        dlg().pos_GotFocus(f);
        f->setText(platform::to_q(s));
        dlg().pos_LostFocus(f);
    }
    static bool nearest_shown(WAYPOINT& d)
    {
        for (int k = 0; k < 4; ++k)
            if (d.naechst[size_t(k)]->isVisibleTo(&d)) return true;
        return false;
    }
    static std::string hint(WAYPOINT& d) { return platform::from_q(d.zone_halt->text()); }
};

const std::string kDeg = "\xB0";
const std::string kPlusMinus = "\xB1";
const std::string kLatMsg = "Breite: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -90" + kDeg + " bis 90" + kDeg +
                            ".";
const std::string kLonMsg = "L\xE4nge: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -180" + kDeg + " bis 180" + kDeg +
                            ".";

}   // namespace

// Texts that hold no number were read as 0 and stored without a word ("HLL" as latitude 0, a lone
// "N" and "E" as 0 N 0 E, an easting "ABC" as 0 m, 46.8 N 2.5 E in zone 31). OK refuses them as
// it refuses a latitude of 95 degrees: the field is named, its text kept, the waypoint stays.
// While such a text stands, no distance, bearing or nearest waypoint is shown.
TEST_F(WpInput, TextsThatNameNoPlaceAreRefusedAndShowNothing)
{
    const int old = add_wp("OLD", pos(47, 8));
    core::refp.name = "OLD";
    core::refp_pos = pos(47, 8);
    const core::pos_rec was = core::wayp[old].pos();
    const std::string easting = core::lang_text(8701, core::lang_text(2300));
    const std::string northing = core::lang_text(8701, core::lang_text(2320));
    struct Case {
        int format;
        std::string zone, lat, lon, message;
        QLineEdit* WAYPOINT::*named;
    } cases[] = {
        {0, "", "HLL", "E8", kLatMsg, &WAYPOINT::lat},
        {0, "", "E8", "E8", kLatMsg, &WAYPOINT::lat},
        {0, "", "N", "E", kLatMsg, &WAYPOINT::lat},
        {0, "", "N47", "WET", kLonMsg, &WAYPOINT::lon},
        {1, "", "N47" + kDeg + "12.5'", "E", kLonMsg, &WAYPOINT::lon},
        {3, "31T", "5184000", "ABC", easting, &WAYPOINT::lon},
        {3, "32T", "52x0000", "0500000", northing, &WAYPOINT::lat},
        {3, "32T", "5200000", "1e5", easting, &WAYPOINT::lon},
        {5, "", "5200000", "X500000", easting, &WAYPOINT::lon},
        {6, "", "ZH", "600000", northing, &WAYPOINT::lat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.zone + " " + c.lat + " " + c.lon);
        geo::format_select(c.format);
        test::Scripted s;
        dlg().fill(old);
        show(
            s,
            [&](WAYPOINT& d) {
                if (!c.zone.empty()) paste(d.zone, c.zone);
                paste(d.lat, c.lat);
                paste(d.lon, c.lon);
                EXPECT_EQ(txt(d.dist), "");
                EXPECT_EQ(txt(d.bear), "");
                EXPECT_FALSE(nearest_shown(d));
                d.OK->click();
                EXPECT_EQ(d.edit_state, 2);   // still open, everything as typed
                EXPECT_EQ(txt(d.lat), c.lat);
                EXPECT_EQ(d.focusWidget(), d.*c.named);
                d.Abbr->click();
            },
            [&](test::Scripted& s) { s.box(c.message, platform::vbOK, true); });
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::wayp[old].pos(), was);
        EXPECT_FALSE(core::wayp_changed);
    }

    // Texts that name a place are taken as before: a relative entry's bare hemisphere letter with
    // its offset, a grid number with a decimal comma.
    geo::format_select(0);
    test::Scripted s;
    dlg().fill(old);
    show(s, [](WAYPOINT& d) {
        paste(d.lat, "n47.25");
        paste(d.lon, "E 8,5");
        EXPECT_NE(txt(d.dist), "");
        d.OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_LT(metres(core::wayp[old].pos(), pos(47.25, 8.5)), 1.0);
}

// While a zone, easting or northing that names no place is typed, the dialog showed a meridian
// for it ("Zone 99 : 411° ±3°", "Zone 0 : -183° ±3°" for an empty zone) and distances. Now it shows
// nothing until the text names a place again. Zone 32's meridian is 9 E (GeoConvert: "32T 500000
// 5200000" is 46.95 N 9.00 E).
TEST_F(WpInput, TheZoneHintAndTheDistancesFollowOnlyTextsThatNameAPlace)
{
    core::refp.name = "HOME";
    core::refp_pos = pos(47, 8);
    add_wp("HOME", pos(47, 8));
    geo::format_select(3);
    test::Scripted s;
    dlg().fill_new();
    show(s, [&](WAYPOINT& d) {
        paste(d.zone, "32T");
        paste(d.lon, "0500000");
        paste(d.lat, "5200000");
        EXPECT_EQ(hint(d), core::lang_text(4240) + " 32 : 9" + kDeg + " " + kPlusMinus + "3" + kDeg);
        EXPECT_NE(txt(d.dist), "");
        EXPECT_TRUE(d.naechst[0]->isVisibleTo(&d));
        // Each text in turn, the others naming a place; then back to a place.
        struct Step {
            QLineEdit* WAYPOINT::*field;
            std::string text;
            bool zone_hint;
        } steps[] = {
            {&WAYPOINT::zone, "99T", false},    {&WAYPOINT::zone, "", false}, {&WAYPOINT::zone, "0T", false},
            {&WAYPOINT::lat, "10500000", true},   // beyond the northern hemisphere's northings
            {&WAYPOINT::lon, "ABC", true},
        };
        for (const Step& st : steps) {
            SCOPED_TRACE(st.text);
            paste(d.*st.field, st.text);
            EXPECT_EQ(hint(d).empty(), !st.zone_hint);
            EXPECT_EQ(txt(d.dist), "");
            EXPECT_EQ(txt(d.bear), "");
            EXPECT_FALSE(nearest_shown(d));
            paste(d.zone, "32T");
            paste(d.lon, "0500000");
            paste(d.lat, "5200000");
            EXPECT_FALSE(hint(d).empty());
            EXPECT_NE(txt(d.dist), "");
            EXPECT_TRUE(d.naechst[0]->isVisibleTo(&d));
        }
        d.Abbr->click();
    });
}

// A new waypoint in a fresh empty list shows nothing of the list that was discarded: no
// "von HOME" and none of its nearest waypoints.
TEST_F(WpInput, ANewListShowsNothingOfTheListThatIsGone)
{
    core::refp.name = "HOME";
    core::refp_pos = pos(47, 8);
    refp_box = "HOME";
    add_wp("HOME", pos(47, 8));
    add_wp("NEAR", pos(47.01, 8));
    test::Scripted s;
    dlg().fill_new();
    show(s, [](WAYPOINT& d) {
        paste(d.lat, "N47.005");
        paste(d.lon, "E8");
        EXPECT_EQ(platform::from_q(d.refp->title()), core::lang_text(2610, "HOME  "));
        EXPECT_TRUE(nearest_shown(d));
        d.Abbr->click();
    });

    core::wayp_changed = false;
    core::data_new();   // "Neu": the list, its reference point and its lines are gone
    ASSERT_EQ(core::wayp_anz, -1);
    dlg().fill_new();
    show(s, [](WAYPOINT& d) {
        EXPECT_EQ(platform::from_q(d.refp->title()), core::lang_text(4209));
        EXPECT_FALSE(nearest_shown(d));
        EXPECT_EQ(txt(d.dist), "");
        paste(d.lat, "N47.005");
        paste(d.lon, "E8");
        EXPECT_EQ(platform::from_q(d.refp->title()), core::lang_text(4209));
        EXPECT_FALSE(nearest_shown(d));
        EXPECT_EQ(txt(d.dist), "");
        d.Abbr->click();
    });
}

// A nearest-waypoint pass yields while it runs; a text typed meanwhile restarts it. When the new
// text names no place, the labels show nothing of what the old pass had found so far.
TEST_F(WpInput, ARestartedPassForATextThatNamesNoPlaceShowsNothing)
{
    // about 46.95 N 9 E, where "32T 0500000 5200000" lies (GeoConvert: 46.95 N 9.00 E)
    for (int i = 0; i < 20; ++i) add_wp("W" + std::to_string(i), pos(46.95 + i * 0.001, 9));
    geo::format_select(3);
    test::FakeClock clock;
    bool typed = false;
    clock.on_read = [&] {
        clock.t += 0.03;   // each look at the clock: the pass yields every other waypoint
        if (typed || txt(dlg().lat) != "5200000") return;
        typed = true;
        // the user's next key arrives while the pass yields: zone 99 names no place
        QMetaObject::invokeMethod(
            qApp, [] { paste(dlg().zone, "99T"); }, Qt::QueuedConnection);
    };
    test::Scripted s;
    dlg().fill_new();
    show(s, [&](WAYPOINT& d) {
        paste(d.zone, "32T");
        paste(d.lon, "0500000");
        paste(d.lat, "5200000");
        EXPECT_TRUE(typed);
        EXPECT_EQ(txt(d.zone), "99T");
        EXPECT_FALSE(nearest_shown(d));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d.naechst_key[k], "") << k;
        clock.on_read = nullptr;
        d.Abbr->click();
    });
}

// With a receiver type without proximity the dialog shows none, and storing any edit keeps the
// waypoint's proximity (not a value left by an earlier opening, or 0). Typed values beyond any
// range ("1e9", "1e400") are out of range as 120 km is, with no "Overflow in prox_feld_change":
// the field turns red and OK stores the limit, 99.9 km.
TEST_F(WpInput, ProximityKeepsWhatWasNotTouchedAndRefusesImpossibleValues)
{
    core::gar_prox = true;
    const int a = add_wp("A", pos(47, 8));
    core::wayp[a].prox = -77;
    const int b = add_wp("B", pos(47.1, 8));
    core::wayp[b].prox = 50;
    test::Scripted s;
    dlg().fill(a);
    show(s, [](WAYPOINT& d) {
        EXPECT_EQ(d.prox_val, 77);
        d.Abbr->click();
    });

    core::gar_prox = false;
    dlg().fill(b);
    show(s, [](WAYPOINT& d) {
        EXPECT_FALSE(d.prox->isVisibleTo(&d));
        keys(d.kom, "X");
        d.OK->click();
    });
    EXPECT_EQ(core::wayp[b].comment(), "X");
    EXPECT_EQ(core::wayp[b].prox, 50);

    // With proximity, an edit that leaves it alone keeps it as well.
    core::gar_prox = true;
    core::wayp[b].prox = 5000;   // from a file, beyond what the field offers
    dlg().fill(b);
    show(s, [](WAYPOINT& d) {
        keys(d.kom, "Y");
        d.OK->click();
    });
    EXPECT_EQ(core::wayp[b].prox, 5000);

    for (const char* typed : {"1e9", "1e400", "120"}) {
        SCOPED_TRACE(typed);
        core::wayp[b].prox = 10;
        dlg().fill(b);
        show(s, [&](WAYPOINT& d) {
            type(d.Prox_feld, typed);
            EXPECT_EQ(platform::back_color(d.Prox_feld), 0x0000FF);
            d.OK->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::wayp[b].prox, 999);
    }
}

// A symbol the current symbol set lacks (a waypoint from a receiver with the larger set, the
// small set chosen now) has no entry in the list; storing any other edit reset it to 0.
TEST_F(WpInput, ASymbolTheSetLacksIsKeptUnlessChosen)
{
    core::gar_symb = 1;   // SYMBOL_2.INI: indexes 0 to 15
    const int e = add_wp("E", pos(47, 8));
    core::wayp[e].symb = 100;
    core::wayp[e].disp_mode = 1;
    test::Scripted s;
    dlg().fill(e);
    show(s, [](WAYPOINT& d) {
        EXPECT_EQ(d.symb->currentIndex(), -1);
        keys(d.kom, "EDITED");
        d.OK->click();
    });
    EXPECT_EQ(core::wayp[e].comment(), "EDITED");
    EXPECT_EQ(core::wayp[e].symb, 100);
    EXPECT_EQ(core::wayp[e].disp_mode, 1);

    // Chosen, it is stored.
    dlg().fill(e);
    const int want = dlg().symb->itemData(2).toInt();
    show(s, [](WAYPOINT& d) {
        d.symb->setCurrentIndex(2);
        d.symb_Click();
        d.OK->click();
    });
    EXPECT_EQ(core::wayp[e].symb, want);
    EXPECT_EQ(core::wayp[e].disp_mode, 1);
}

// A name pasted into the name field skipped the key filter ("ab c" was stored with lower case
// and a blank); it passes the same filter as typed keys, the characters already there stay.
TEST_F(WpInput, APastedNamePassesTheFilterOfTypedKeys)
{
    struct Case {
        std::string before, pasted, name, comment;
    } cases[] = {
        {"", "ab c", "AB-C  ", ""},
        {"",
         "\xE4"
         "b",
         "AEB   ", ""},                 // äb
        {"", "x\r\ny", "X--Y  ", ""},   // a line break
        {"",
         "ab c\xE4"
         "d",
         "AB-CAE", "D"},   // longer than six: the rest goes into the comment
        {"A", "b.", "AB-   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        test::Scripted s;
        dlg().fill_new();
        show(s, [&](WAYPOINT& d) {
            keys(d.nam, c.before);
            QGuiApplication::clipboard()->setText(platform::to_q(c.pasted));
            d.nam->end(false);
            d.nam->paste();
            paste(d.lat, "N47");
            paste(d.lon, "E8");
            d.OK->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(s.done());
        ASSERT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::wayp[0].name(), c.name);
        EXPECT_EQ(core::wayp[0].comment(), c.comment);
        resets();
        SetUp();
    }
}
