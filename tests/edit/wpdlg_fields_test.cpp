// The waypoint dialog's fields: name and comment typing, the position key filter, the zone
// hints, relative entry with default prefixes, distance and bearing, the nearest waypoints and
// the map scale.
#include "wpdlg_fixture.h"

#include "geo/degtext.h"
#include "support/painted.h"
#include "support/user_locale.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace wpt;
using edit::WAYPOINT;

namespace {

class WpFields : public WpDlgTest {
protected:
    // Opens the dialog for a new waypoint and runs `act` with it; cancels afterwards.
    int beeps = 0;   // beeps during the last with_new
    void with_new(std::function<void(WAYPOINT&)> act, int format = 0)
    {
        geo::format_select(format);
        test::Scripted s;
        dlg().fill_new();
        show(s, [&](WAYPOINT& d) {
            act(d);
            if (d.isVisible() || d.edit_state != 0) d.Abbr_Click();
        });
        beeps = s.beeps;
    }
};

}   // namespace

TEST_F(WpFields, NameAndCommentTyping)
{
    with_new([](WAYPOINT& d) {
        keys(d.nam, "\xC4");   // Ä
        EXPECT_EQ(txt(d.nam), "AE");
        keys(d.nam, " x.");
        EXPECT_EQ(txt(d.nam), "AE-X-");
        // Pasted past six characters with an empty comment: the rest moves into the comment.
        d.nam->setText("ABCDEFGHI");
        EXPECT_EQ(txt(d.nam), "ABCDEF");
        EXPECT_EQ(txt(d.kom), "GHI");
        test::Scripted beep;
        d.nam->setText("ABCDEFXYZ");
        EXPECT_EQ(txt(d.nam), "ABCDEF");
        EXPECT_EQ(txt(d.kom), "GHI");
        EXPECT_EQ(beep.beeps, 1);

        d.kom->clear();
        keys(d.kom, "@ab\xF6");   // @, a, b, ö
        EXPECT_EQ(txt(d.kom), "@ABOE");
        EXPECT_EQ(platform::from_q(d.kom_b->text()), core::lang_text(4260));
        const int one = d.kom->height();
        d.kom->setText(QString(17, 'K'));
        EXPECT_GT(d.kom->height(), one);
        EXPECT_EQ(d.kom->y() + d.kom->height(), d.nam->y() + d.nam->height());
        EXPECT_EQ(platform::back_color(d.kom), 0xFFFFFF);
        d.kom->setText(QString(41, 'K'));
        EXPECT_EQ(platform::back_color(d.kom), 0x00FFFF);
        d.kom->setText("SHORT");
        EXPECT_EQ(d.kom->height(), one);
        EXPECT_EQ(platform::from_q(d.kom_b->text()), core::lang_text(180));
    });
}

TEST_F(WpFields, PositionKeysBecomeUnitMarksAndHemisphereLetters)
{
    struct Case {
        int format;
        bool lat;
        const char* typed;
        const char* shown;
        int beeps;
    } cases[] = {
        {1, true, "n47.12.345.",
         "N47\xB0"
         "12.345'",
         0},
        {1, true, "N47,12,345,",
         "N47\xB0"
         "12.345'",
         0},
        {0, true, "N47.5.", "N47.5\xB0", 0},
        {2, false, "o8.1.2.3.",
         "E8\xB0"
         "1'2.3\"",
         0},
        {1, true, "N47 12 3",
         "N47\xB0"
         "12.3",
         0},                          // a blank after a digit is a point ...
        {1, true, " 47", " 47", 0},   // ... not at the start
        {3, false, "512 345", "512.345", 0},
        {0, false, "w", "W", 0},
        {0, true, "se", "S", 1},
        {0, false, "On", "E", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        with_new(
            [&](WAYPOINT& d) {
                type(c.lat ? d.lat : d.lon, c.typed);
                EXPECT_EQ(txt(c.lat ? d.lat : d.lon), c.shown);
            },
            c.format);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(WpFields, ZoneHints)
{
    struct Case {
        int format;
        int zone_sel;
        QLineEdit* WAYPOINT::*field;
        const char* text;
        std::string hint;
    } cases[] = {
        {3, 0, &WAYPOINT::zone, "32U",
         "Zone 32 : 9\xB0 \xB1"
         "3\xB0"},
        {4, 0, &WAYPOINT::zone, "33TWN",
         "Zone 33 : 15\xB0 \xB1"
         "3\xB0"},
        {7, 0, &WAYPOINT::zone, "2", "Zone 2 Centrale"},
        {7, 0, &WAYPOINT::zone, "5", "Zone 2?"},
        {5, 0, &WAYPOINT::lon, "3512345",
         "Zone 3 : 9\xB0 \xB1"
         "1.5\xB0"},
        {3, 2, &WAYPOINT::zone, "32U",
         "fest gew\xE4hlt: Zone 32 : 9\xB0 \xB1"
         "3\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        with_new(
            [&](WAYPOINT& d) {
                geo::zone_sel = c.zone_sel;
                type(d.*c.field, c.text);
                EXPECT_EQ(platform::from_q(d.zone_halt->text()), c.hint);
                EXPECT_TRUE(d.zone_halt->isVisibleTo(&d));
                geo::zone_sel = 0;
            },
            c.format);
    }
}

TEST_F(WpFields, LayoutFollowsTheFormatAndTheReceiverOptions)
{
    core::gar_prox = false;
    core::gar_symb = 0;
    core::alt_zeig = true;
    with_new([](WAYPOINT& d) {
        EXPECT_LT(d.lat_feld->y(), d.lon_feld->y());
        EXPECT_EQ(platform::from_q(d.T_lat->text()), core::lang_text(940));
        EXPECT_FALSE(d.zone->isVisibleTo(&d));
        EXPECT_FALSE(d.prox->isVisibleTo(&d));
        EXPECT_FALSE(d.symb_r->isVisibleTo(&d));
        EXPECT_TRUE(d.alt->isVisibleTo(&d));
        EXPECT_EQ(platform::from_q(d.Massstab_feld->text()), "1 : 50 000");
    });
    with_new(
        [](WAYPOINT& d) {
            EXPECT_LT(d.lon_feld->y(), d.lat_feld->y());
            EXPECT_EQ(platform::from_q(d.T_lon->text()), core::lang_text(2300));
            EXPECT_TRUE(d.zone->isVisibleTo(&d));
            EXPECT_TRUE(d.zone_halt->isVisibleTo(&d));
        },
        3);
    with_new(
        [](WAYPOINT& d) {
            EXPECT_FALSE(d.zone->isVisibleTo(&d));
            EXPECT_TRUE(d.zone_halt->isVisibleTo(&d));
        },
        5);
    with_new(
        [](WAYPOINT& d) {
            EXPECT_TRUE(d.zone->isVisibleTo(&d));
            EXPECT_FALSE(d.zone_halt->isVisibleTo(&d));
        },
        8);
}

TEST_F(WpFields, RelativeEntryTypesOnlyTheRest)
{
    geo::format_select(3);   // UTM: seven digits for both
    geo::wp_default_zone = "32U";
    geo::wp_default_lon = "0512";
    geo::wp_default_lat = "5373";
    test::Scripted s;
    dlg().fill_new();
    show(s, [](WAYPOINT& d) {
        EXPECT_TRUE(d.relativ->isVisibleTo(&d));
        EXPECT_EQ(d.edit_state, 2);   // both prefixes set: OK came enabled
        keys(d.nam, "R");
        type(d.lon, "0512345");
        type(d.lat, "5373456");
        core::pos_rec whole{};
        ASSERT_TRUE(d.pos_parse(whole));
        // Relative entry on: the prefixes stand in the main fields and the rest beside them.
        d.relativ->click();
        EXPECT_EQ(txt(d.lon), "0512");
        EXPECT_EQ(txt(d.lat), "5373");
        EXPECT_EQ(txt(d.lon_rel), "+7");   // 345 m at 1 : 50 000 = 6.9 mm
        EXPECT_EQ(txt(d.lat_rel), "+9");   // 456 m = 9.12 mm
        core::pos_rec split{};
        ASSERT_TRUE(d.pos_parse(split));
        EXPECT_LT(metres(whole, split), 30);

        // A rest typed without a sign gets "+"; the position moved by it.
        type(d.lat_rel, "10");
        EXPECT_EQ(txt(d.lat_rel), "+10");
        EXPECT_EQ(d.edit_state, 3);
        core::pos_rec moved{};
        ASSERT_TRUE(d.pos_parse(moved));
        EXPECT_NEAR(metres(whole, moved), 44, 3);

        // Typing in a main field moves the prefix, not the position.
        type(d.lat, "53735");
        EXPECT_EQ(geo::wp_default_lat, "53735");
        EXPECT_EQ(d.edit_state, 2);
        EXPECT_EQ(txt(d.lat_rel), "+0");
        core::pos_rec same{};
        ASSERT_TRUE(d.pos_parse(same));
        EXPECT_LT(metres(moved, same), 30);

        // Off again: the whole texts carry the rest typed last.
        d.relativ->click();
        EXPECT_EQ(d.edit_state, 2);
        EXPECT_EQ(txt(d.lat), "5373500");
        EXPECT_EQ(txt(d.lon), "0512350");
        d.OK->click();
    });
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_FALSE(dlg().relativ->isChecked());
    EXPECT_FALSE(edit::wp_relativ_keep);   // switched off before OK
}

TEST_F(WpFields, DefaultPrefixesFromTheCaret)
{
    // The dialog on the screen: the button "Vorgabe setzen" is shown while no default is set.
    const auto press_vorgabe = [](WAYPOINT& d) {
        ASSERT_TRUE(d.Vorgabe->isVisible());
        QTest::mouseClick(d.Vorgabe, Qt::LeftButton);
    };
    with_new(
        [&](WAYPOINT& d) {
            d.show();
            QApplication::setActiveWindow(&d);   // the desktop activates the shown dialog
            QApplication::processEvents();
            type(d.lat, "N47.12.345");
            type(d.lon, "E008.34.567");
            // Lengths differ: both texts whole.
            press_vorgabe(d);
            EXPECT_EQ(geo::wp_default_lat,
                      "N47\xB0"
                      "12.345");
            EXPECT_TRUE(d.relativ->isVisible());
            EXPECT_TRUE(d.relativ->isChecked());
            QTest::mouseClick(d.relativ, Qt::LeftButton);
            EXPECT_FALSE(d.relativ->isChecked());
        },
        1);
    geo::wp_default_lat.clear();
    geo::wp_default_lon.clear();
    with_new(
        [&](WAYPOINT& d) {
            d.show();
            QApplication::setActiveWindow(&d);   // the desktop activates the shown dialog
            QApplication::processEvents();
            type(d.lat, "N 47.12.345");
            type(d.lon, "E008.34.567");
            // Equal lengths: up to the caret, completed with zeros up to the next unit mark. The
            // caret goes after the sixth character of the longitude.
            QTest::mouseClick(d.lon, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), d.lon);
            QTest::keyClick(d.lon, Qt::Key_Home);
            for (int k = 0; k < 6; ++k) QTest::keyClick(d.lon, Qt::Key_Right);
            press_vorgabe(d);
            EXPECT_EQ(geo::wp_default_lat,
                      "N 47\xB0"
                      "10.");
            EXPECT_EQ(geo::wp_default_lon,
                      "E008\xB0"
                      "30.");
            EXPECT_EQ(d.caret_pos, 0);
            QTest::mouseClick(d.relativ, Qt::LeftButton);
        },
        1);
}

TEST_F(WpFields, DistanceAndBearingFromTheReferencePoint)
{
    auto refs = rows("sphere_wpdlg.txt");
    ASSERT_EQ(refs.size(), 5u);
    core::refp.name = "HOME";
    core::refp_pos = pos(47, 8);
    with_new([&](WAYPOINT& d) {
        EXPECT_EQ(platform::from_q(d.refp->title()), core::lang_text(2610, "HOME  "));
        // Typed distance and bearing place the waypoint (sphere references, GeodSolve).
        for (int k = 0; k < 2; ++k) {
            auto& [in, out] = refs[size_t(k)];
            d.pos_GotFocus(d.dist);
            d.dist->setText(platform::to_q(vb::format(in[3] / 1000, "0.000")));
            d.pos_LostFocus(d.dist);
            type(d.bear, vb::format(in[2], "0.0"));
            core::pos_rec p{};
            ASSERT_TRUE(d.pos_parse(p));
            EXPECT_LT(metres(p, pos(out[0], out[1])), 1.5) << k;
            EXPECT_EQ(d.edit_state, 2);
            EXPECT_EQ(platform::from_q(d.OK->text()), "OK !");
        }
        // Typed positions show their distance and bearing.
        for (int k = 3; k < 5; ++k) {
            auto& [in, out] = refs[size_t(k)];
            type(d.lat, geo::deg_text(float(in[2]), "N"));
            type(d.lon, geo::deg_text(float(in[3]), "E"));
            double az = out[0] < 0 ? out[0] + 360 : out[0];
            EXPECT_NEAR(vb::val(txt(d.bear)), az, 0.06) << k;
            EXPECT_NEAR(vb::val(txt(d.dist)), out[1] / 1000, 0.006) << k;
        }
        // Map millimetres at 1 : 50 000.
        d.Massstab_akt->click();
        EXPECT_EQ(platform::from_q(d.dist_km->text()), "mm");
        EXPECT_NEAR(vb::val(txt(d.dist)), refs[4].second[1] / 50, 1);
        d.Massstab_akt->click();
        // Colour of a typed distance.
        d.pos_GotFocus(d.dist);
        d.dist->setText("150");
        EXPECT_EQ(platform::back_color(d.dist), 0x00FFFF);
        d.dist->setText("1000");
        EXPECT_EQ(platform::back_color(d.dist), 0x0000FF);
        d.pos_LostFocus(d.dist);
    });
}

// The distance the program writes into the field takes the colour of its own value: neither the
// red of a distance typed before (the program's "11.75" stayed red) nor, in the next new
// waypoint, the yellow of one typed in the last (its empty field stayed yellow).
TEST_F(WpFields, ADistanceTheProgramWritesIsColouredByItsOwnValue)
{
    core::refp.name = "HOME";
    core::refp_pos = pos(47, 8);
    with_new([&](WAYPOINT& d) {
        d.show();
        type(d.dist, "1500");
        EXPECT_GT(test::painted_share(d.dist, 0x0000FF), 0.5);   // typed: red
        type(d.lat, geo::deg_text(47.1057f, "N"));
        type(d.lon, geo::deg_text(8.0f, "E"));
        EXPECT_EQ(txt(d.dist).substr(0, 4), "11.7");
        EXPECT_GT(test::painted_share(d.dist, 0xFFFFFF), 0.5);
        type(d.dist, "150");
        EXPECT_GT(test::painted_share(d.dist, 0x00FFFF), 0.5);   // typed: yellow
    });
    with_new([&](WAYPOINT& d) {
        d.show();
        EXPECT_EQ(txt(d.dist), "");
        EXPECT_GT(test::painted_share(d.dist, 0xFFFFFF), 0.5);
    });
}

// Without a reference point the frame names no base point (it kept the name of one shown
// before, from a list that may be gone) and no distance is shown.
TEST_F(WpFields, WithoutReferencePointNothingIsShown)
{
    with_new([](WAYPOINT& d) {
        d.refp->setTitle("from an earlier opening");
        type(d.lat, "N47");
        type(d.lon, "E8");
        EXPECT_EQ(platform::from_q(d.refp->title()), core::lang_text(4209));
        EXPECT_EQ(txt(d.dist), "");
    });
}

// Without a reference point there is nothing to measure from: a typed distance or bearing is
// refused with a message (once 0 N 0 E stood in for the base point), and the typed position stays.
TEST_F(WpFields, WithoutReferencePointDistanceAndBearingAreRefused)
{
    geo::format_select(0);
    test::Scripted s;
    dlg().fill_new();
    show(
        s,
        [](WAYPOINT& d) {
            keys(d.nam, "NEW");
            type(d.lat, "N47.5");
            type(d.lon, "E8.5");
            const std::string lat = txt(d.lat), lon = txt(d.lon);
            d.pos_GotFocus(d.dist);
            d.dist->setText("10");
            d.pos_LostFocus(d.dist);
            type(d.bear, "9");
            EXPECT_EQ(txt(d.lat), lat);
            EXPECT_EQ(txt(d.lon), lon);
            EXPECT_EQ(txt(d.dist), "");
            EXPECT_EQ(txt(d.bear), "");
            d.OK->click();
            EXPECT_FALSE(d.isVisible());
        },
        [](test::Scripted& s) { s.box_text(8820).box_text(8820); });
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_LT(metres(core::wayp[0].pos(), pos(47.5, 8.5)), 1.0);
}

TEST_F(WpFields, NearestWaypoints)
{
    add_wp("FAR", pos(60, 8));
    add_wp("NEAR1", pos(47.0, 8.0 + 2.0 / 75800));   // about 2 m east
    add_wp("NEAR2", pos(47.2, 8.0));
    add_wp("NEAR3", pos(47.1, 8.0));
    add_wp("BEYOND", pos(10, 8));
    with_new([](WAYPOINT& d) {
        type(d.lat, "N47");
        type(d.lon, "E8");
        EXPECT_EQ(d.naechst_key[0], "NEAR1 ");
        EXPECT_EQ(platform::from_q(d.naechst[0]->text()), "NEAR1  0.00 km");
        EXPECT_EQ(platform::back_color(d.naechst[0]), 0x0000FF);
        EXPECT_EQ(d.naechst_key[1], "NEAR3 ");
        EXPECT_EQ(platform::from_q(d.naechst[1]->text()), "NEAR3  11.1 km");
        EXPECT_EQ(platform::back_color(d.naechst[1]), core::back_col);
        EXPECT_EQ(d.naechst_key[2], "NEAR2 ");
        EXPECT_TRUE(d.naechst[3]->isVisibleTo(&d));
        // A click makes the entry the base point.
        d.naechst_Click(2);
        EXPECT_EQ(edit::wp_base.name.str(), "NEAR2 ");
        EXPECT_EQ(platform::from_q(d.refp->title()), core::lang_text(2610, "NEAR2 "));
        EXPECT_NEAR(vb::val(txt(d.dist)), 22.26, 0.01);   // 0.2 degree on the sphere
    });
    EXPECT_EQ(edit::wp_base.name.str(), std::string(6, '\0'));   // emptied on close
    with_new([](WAYPOINT& d) {
        type(d.lat, "S80");
        type(d.lon, "W100");
        for (int k = 0; k < 4; ++k) EXPECT_FALSE(d.naechst[size_t(k)]->isVisibleTo(&d)) << k;
    });
}

TEST_F(WpFields, AnUnreadablePositionShowsNoNearestWaypoints)
{
    add_wp("NEAR", pos(47.0, 8.0));
    with_new(
        [](WAYPOINT& d) {
            // "I" is no latitude band: the position cannot be read
            type(d.zone, "32IMT");
            type(d.lat, "12345");
            type(d.lon, "54321");
            for (int k = 0; k < 4; ++k) EXPECT_FALSE(d.naechst[size_t(k)]->isVisibleTo(&d)) << k;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(d.naechst_key[k], "") << k;
        },
        4);
}

TEST_F(WpFields, DoubleClickOnANearestWaypointSwitchesToIt)
{
    add_wp("A", pos(47, 8), "FIRST");
    int b = add_wp("B", pos(47.01, 8), "SECOND");
    core::wayp[b].alt = 321;
    test::Scripted s;
    dlg().fill(0);
    show(
        s,
        [&](WAYPOINT& d) {
            EXPECT_EQ(d.naechst_key[0], "B     ");   // the edited one is left out
            keys(d.kom, "X");                        // unsaved edit: the question comes
            d.naechst_DblClick(0);
            EXPECT_EQ(core::wayp_akt, b);
            EXPECT_EQ(txt(d.nam), "B");   // filled as the callers fill it: without the padding
            EXPECT_EQ(txt(d.kom), "SECOND");
            EXPECT_EQ(txt(d.alt_feld), "321");
            EXPECT_FALSE(d.OK->isEnabled());
            EXPECT_EQ(core::wayp_box.item_data(core::wayp_box.list_index()), b);
            d.Abbr_Click();
        },
        [](test::Scripted& s) { s.box_text(4300, platform::vbOK); });
    EXPECT_EQ(core::wayp[0].comment(), "FIRST");
}

TEST_F(WpFields, ScaleField)
{
    geo::wp_default_lat = "N";
    geo::wp_default_lon = "E";
    edit::wp_relativ_keep = true;
    with_new([](WAYPOINT& d) {
        EXPECT_TRUE(d.relativ->isChecked());
        d.Massstab_akt->click();
        EXPECT_TRUE(d.Massstab_feld->isVisibleTo(&d));
        d.Massstab_feld_GotFocus();
        EXPECT_EQ(d.Massstab_feld->selectedText(), "50");
        d.Massstab_feld->setText("1:25000");
        EXPECT_EQ(core::massstab, 25000);
        EXPECT_FALSE(d.relativ->isChecked());
        d.Massstab_feld->setText("1:x");
        EXPECT_EQ(core::massstab, 25000);
        d.Massstab_feld_LostFocus();
        EXPECT_EQ(platform::from_q(d.Massstab_feld->text()), "1 : 25 000");
        d.Massstab_akt->click();
    });
}

namespace {

// The dialog's date and time of a waypoint in the user's regional form: where the locale writes
// digits, marks or AM/PM words that the program's texts cannot hold (Arabic, Persian), in the
// ASCII form of its pattern, never with "?" for them.
TEST_F(WpFields, TheDateAndTimeAreReadableUnderTheUsersLocale)
{
    core::zone_list = "+0";
    const int i = add_wp("TIMED", pos(47, 8));
    core::wayp[i].time = 899301900;   // 2018-06-30 14:05:00 UTC (python3 datetime from 1989-12-31)
    const std::pair<const char*, const char*> users[] = {{"de_DE", "30.06.18 14:05"},
                                                         {"ar_EG", "30/6/2018 2:05 PM"},
                                                         {"fa_IR", "2018/6/30 14:05"}};
    for (const auto& [locale, text] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        test::Scripted s;
        dlg().fill(i);
        show(s, [&](WAYPOINT& d) {
            EXPECT_EQ(platform::from_q(d.Dat->text()), text);
            EXPECT_EQ(platform::from_q(d.dat_type->text()), core::lang_text(1630));
            d.Abbr_Click();
        });
    }
}

}   // namespace
