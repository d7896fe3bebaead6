// The waypoint dialog's exits: storing a new or edited waypoint, the refusals, the duplicate-name
// answers, renaming in routes, the reference point and carrying options to marked waypoints.
#include "wpdlg_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace wpt;
using edit::WAYPOINT;
using platform::vbNo;
using platform::vbYes;

namespace {

class WpStore : public WpDlgTest {};

// A new waypoint typed in degrees: name, latitude, longitude, OK.
void type_new(WAYPOINT& d, const std::string& name, const std::string& lat, const std::string& lon)
{
    WpDlgTest::keys(d.nam, name);
    WpStore::type(d.lat, lat);
    WpStore::type(d.lon, lon);
}

}   // namespace

TEST_F(WpStore, ANewWaypointIsStoredListedAndBecomesTheReferencePoint)
{
    test::Scripted s;
    dlg().fill_new();
    const double before = (vb::now() - core::time_base) * 86400.0;
    show(s, [](WAYPOINT& d) {
        EXPECT_EQ(d.edit_state, 1);
        type_new(d, "wp1", "N47.5", "E8.25");
        EXPECT_EQ(d.edit_state, 2);
        EXPECT_EQ(platform::from_q(d.OK->text()), "OK !");
        d.OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(core::wayp_anz, 0);
    const core::wayp_rec& w = core::wayp[0];
    EXPECT_EQ(w.name(), "WP1   ");
    EXPECT_LT(metres(w.pos(), pos(47.5, 8.25)), 1.0);
    EXPECT_EQ(w.alt, -32768);
    EXPECT_NEAR(w.time, before, 5);
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::wayp_akt, 0);
    ASSERT_EQ(core::wayp_box.count(), 1);
    EXPECT_TRUE(core::wayp_box.selected(0));
    EXPECT_EQ(core::wayp_box.list_index(), 0);
    // The empty reference-point box takes the first stored waypoint.
    EXPECT_EQ(refp_box, "WP1");
    EXPECT_EQ(core::refp.name.str(), "WP1   ");
    EXPECT_EQ(core::refp_pos, w.pos());
    EXPECT_EQ(dlg().edit_state, 0);
    EXPECT_EQ(route_list_modes, std::vector<int>{1});
}

TEST_F(WpStore, CancelOfANewWaypointLeavesTheTableAndClearsTheCurrentIndex)
{
    add_wp("OLD", pos(47, 8));
    test::Scripted s;
    dlg().fill_new();
    show(s, [](WAYPOINT& d) {
        type_new(d, "NEW", "N47.1", "E8.1");
        d.Abbr->click();
    });
    EXPECT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp_akt, -1);
    EXPECT_FALSE(core::wayp_changed);
    // Enter in a field acts as cancel too; an existing waypoint stays current.
    dlg().fill(0);
    show(s, [](WAYPOINT& d) { keys(d.kom, "X\r"); });
    EXPECT_EQ(core::wayp_akt, 0);
    EXPECT_EQ(core::wayp[0].comment(), "");
}

TEST_F(WpStore, RefusalsKeepTheDialogOpen)
{
    test::Scripted s;
    dlg().fill_new();
    show(
        s,
        [](WAYPOINT& d) {
            d.OK->setEnabled(true);
            d.OK->click();   // no name
            keys(d.nam, "A");
            d.OK->click();   // new, no position, comment without "@"
            EXPECT_TRUE(d.OK->isEnabled());
            keys(d.kom, "@KEY");
            d.OK->click();   // a key comment: stored without a position
        },
        [](test::Scripted& s) { s.box("Name?", platform::vbOK, true).box_text(4310); });
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp[0].comment(), "@KEY");
    EXPECT_EQ(core::wayp_name(0), "A     @KEY");

    // An edited waypoint whose position texts were emptied is refused whatever its comment.
    dlg().fill(0);
    show(
        s,
        [](WAYPOINT& d) {
            type(d.lat, "N47");
            type(d.lat, "");
            d.OK->click();
            d.Abbr->click();
        },
        [](test::Scripted& s) { s.box_text(4310); });
}

// The altitude is kept in whole metres in 16 bits (the waypoint files and the receiver records
// carry it so, -32768 meaning none): a value the table cannot hold is refused, in the user's unit.
TEST_F(WpStore, AltitudeTextBecomesMetresOrNoneOrIsRefused)
{
    struct Case {
        const char* text;
        int unit;
        int16_t alt;           // stored
        const char* refusal;   // or the message naming the field
    } cases[] = {
        {"", 0, -32768, nullptr},
        {"  ", 0, -32768, nullptr},
        {"123.5", 0, 124, nullptr},
        {"-12", 0, -12, nullptr},
        {"32767", 0, 32767, nullptr},
        {"-32767", 0, -32767, nullptr},
        {"100", 1, 30, nullptr},
        {"-107504", 1, -32767, nullptr},
        {"abc", 0, 0, nullptr},
        {"40000", 0, 0, "H\xF6he: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -32767 m bis 32767 m."},
        {"99999", 0, 0, "H\xF6he: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -32767 m bis 32767 m."},
        {"-32768", 0, 0, "H\xF6he: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -32767 m bis 32767 m."},
        {"32767.5", 0, 0, "H\xF6he: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -32767 m bis 32767 m."},
        {"107505", 1, 0, "H\xF6he: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -107504 ft bis 107504 ft."},
    };
    core::alt_zeig = true;   // the altitude box is shown
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        core::alt_unit_i = c.unit;
        core::units_apply();
        ++k;
        int i = add_wp("W" + std::to_string(k - 1), pos(47, 8 + k * 0.01));
        core::wayp_changed = false;
        test::Scripted s;
        dlg().fill(i);
        show(
            s,
            [&](WAYPOINT& d) {
                EXPECT_TRUE(d.alt->isVisibleTo(&d));
                d.alt_feld->setText("x");
                d.alt_feld->setText(c.text);
                EXPECT_TRUE(d.OK->isEnabled());
                d.OK->click();
                if (!c.refusal) return;
                // Still open, with the text as typed; Cancel leaves.
                EXPECT_EQ(d.edit_state, 1);
                EXPECT_EQ(txt(d.alt_feld), c.text);
                d.Abbr->click();
            },
            [&](test::Scripted& s) {
                if (c.refusal) s.box(c.refusal, platform::vbOK, true);
            });
        EXPECT_EQ(core::wayp[i].alt, c.refusal ? -32768 : c.alt);
        EXPECT_EQ(core::wayp_changed, !c.refusal);
    }
}

// A latitude beyond 90 degrees or a longitude beyond 180 is not stored folded over the pole or
// round the earth: OK names the field and the dialog stays open with the typed text.
// Grid numbers that lead to no latitude are refused likewise.
TEST_F(WpStore, ImpossiblePositionsAreRefusedNamingTheField)
{
    const int old = add_wp("OLD", pos(47, 8));
    const core::pos_rec was = core::wayp[old].pos();
    const std::string degree_sign = "\xB0";
    const std::string lat_msg = "Breite: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -90" + degree_sign + " bis 90" +
                                degree_sign + ".";
    const std::string lon_msg = "L\xE4nge: Dieser Wert ist nicht m\xF6glich. Erlaubt sind -180" + degree_sign +
                                " bis 180" + degree_sign + ".";
    struct Case {
        int format;
        bool is_new;
        std::string zone, lat, lon, message;
    } cases[] = {
        {0, true, "", "N 95.00000", "E 8.00000", lat_msg},
        {0, false, "", "S 90.00001", "E 8.00000", lat_msg},
        {0, true, "", "N 47.00000", "E 200.00000", lon_msg},
        {0, false, "", "N 47.00000", "W 180.5", lon_msg},
        {2, false, "", "N 91" + degree_sign + "00'00.0\"", "E 8" + degree_sign + "00'00.0\"", lat_msg},
        // UTM: a northing of 99 999 km lies far beyond the pole
        {3, false, "32U", "99999999", "0500000", "Hochwert: Mit diesem Wert ergibt sich kein Ort auf der Erde."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat + " " + c.lon);
        geo::format_select(c.format);
        test::Scripted s;
        if (c.is_new) dlg().fill_new();
        else dlg().fill(old);
        show(
            s,
            [&](WAYPOINT& d) {
                if (c.is_new) keys(d.nam, "NEW");
                if (!c.zone.empty()) type(d.zone, c.zone);
                type(d.lat, c.lat);
                type(d.lon, c.lon);
                d.OK->click();
                EXPECT_EQ(d.edit_state, 2);   // still open
                EXPECT_EQ(txt(d.lat), vb::ucase(c.lat));
                EXPECT_EQ(txt(d.lon), vb::ucase(c.lon));
                d.Abbr->click();
            },
            [&](test::Scripted& s) { s.box(c.message, platform::vbOK, true); });
        EXPECT_EQ(core::wayp_anz, old);
        EXPECT_EQ(core::wayp[old].pos(), was);
        EXPECT_EQ(core::wayp_box.count(), 1);
        EXPECT_FALSE(core::wayp_changed);
    }

    // The same coordinates within range are stored.
    geo::format_select(0);
    test::Scripted s;
    dlg().fill_new();
    show(s, [](WAYPOINT& d) {
        keys(d.nam, "NEW");
        type(d.lat, "S 90.00000");
        type(d.lon, "W 180.00000");
        d.OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_NEAR(deg(core::wayp[1].pos().lat), -90, 1e-5);
}

// UTM texts no UTM position can have are refused like a latitude of 95 degrees: zone 99 would land
// on zone 39, about 2200 km away. The field is named, its text kept and the focus put there; the
// waypoint keeps its place. GeoConvert refuses the same texts ("99n 391779 5820072",
// "33n 7441000 5820072", "33n 391779 28711000": zone, easting, northing out of range) and reads
// "33n 391779 5820072" as 52.519999 13.404996.
TEST_F(WpStore, UtmTextsOutsideTheGridAreRefusedNamingTheField)
{
    const int berlin = add_wp("BERLIN", pos(52.52, 13.405));
    add_wp("MUENCH", pos(48.137, 11.575));
    const core::pos_rec was = core::wayp[berlin].pos();
    geo::format_select(3);   // UTM
    struct Case {
        std::string zone, east, north;
        int caption;   // the field named
    } cases[] = {
        {"99U", "0391779", "5820072", 4206},
        {"33U", "7441000", "5820072", 2300},
        {"33U", "0391779", "28711000", 2320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone + " " + c.east + " " + c.north);
        test::Scripted s;
        dlg().fill(berlin);
        show(
            s,
            [&](WAYPOINT& d) {
                type(d.zone, c.zone);
                type(d.lon, c.east);
                type(d.lat, c.north);
                d.OK->click();
                EXPECT_EQ(d.edit_state, 2);   // still open, everything as typed
                EXPECT_EQ(txt(d.zone), c.zone);
                EXPECT_EQ(txt(d.lon), c.east);
                EXPECT_EQ(txt(d.lat), c.north);
                QLineEdit* named = c.caption == 4206 ? d.zone : c.caption == 2300 ? d.lon : d.lat;
                EXPECT_EQ(d.focusWidget(), named);
                d.Abbr->click();
            },
            [&](test::Scripted& s) { s.box(core::lang_text(8701, core::lang_text(c.caption)), platform::vbOK, true); });
        EXPECT_EQ(core::wayp[berlin].pos(), was);
        EXPECT_FALSE(core::wayp_changed);
    }

    // The same place in its own zone is stored where GeoConvert puts it.
    test::Scripted s;
    dlg().fill(berlin);
    show(s, [](WAYPOINT& d) {
        type(d.zone, "33U");
        type(d.lon, "0391779");
        type(d.lat, "5820072");
        d.OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_LT(metres(core::wayp[berlin].pos(), pos(52.519999, 13.404996)), 1.5);
    EXPECT_TRUE(core::wayp_changed);
}

TEST_F(WpStore, AnEditKeepsPositionAndTimeUnlessThePositionChanged)
{
    int i = add_wp("KEEP", pos(47, 8));
    refp_box = "ELSE";
    core::wayp[i].time = 12345;
    core::wayp[i].dist = 7;
    test::Scripted s;
    dlg().fill(i);
    show(s, [](WAYPOINT& d) {
        keys(d.kom, "COMMENT");
        d.OK->click();
    });
    EXPECT_EQ(core::wayp[i].time, 12345);
    EXPECT_EQ(core::wayp[i].pos(), pos(47, 8));
    EXPECT_EQ(core::wayp[i].dist, 7);
    EXPECT_EQ(core::wayp[i].comment(), "COMMENT");
    EXPECT_EQ(core::wayp_box.count(), 1);   // its old line was replaced
}

TEST_F(WpStore, DuplicateNameAnswers)
{
    // 0: keep the old one (nothing stored, also for an edit); 1: take the new one, delete the old;
    // 2: keep both with the new name the conflict dialog gives.
    for (int answer = 0; answer < 3; ++answer) {
        SCOPED_TRACE(answer);
        resets();
        SetUp();
        add_wp("TWIN", pos(47, 8));
        int e = add_wp("OTHER", pos(47.2, 8.2));
        add_route("R", "OTHER $TWIN  $");
        test::Scripted s;
        dlg().fill(e);
        show(
            s,
            [](WAYPOINT& d) {
                d.nam->selectAll();
                keys(d.nam, "TWIN");
                d.OK->click();
            },
            [&](test::Scripted& s) {
                s.modal("einfueg_q", [answer](QWidget* w) {
                    auto* q = static_cast<edit::einfueg_q*>(w);
                    q->wp_sel_Click(answer);
                    if (answer == 2) q->set_nam_text("TWIN2");
                    q->OK_Click();
                    return platform::ModalAccepted;
                });
                if (answer == 1) s.box_text(4320);
                if (answer == 2) s.box_text(4320);
            });
        EXPECT_FALSE(dlg().isVisible());
        if (answer == 0) {
            EXPECT_EQ(core::wayp_anz, 1);
            EXPECT_EQ(core::wayp[e].name(), "OTHER ");
            EXPECT_FALSE(core::wayp_changed);
        } else if (answer == 1) {
            ASSERT_EQ(core::wayp_anz, 0);
            EXPECT_EQ(core::wayp[0].name(), "TWIN  ");
            EXPECT_EQ(core::wayp_box.count(), 1);
            EXPECT_EQ(core::wayp_akt, 0);
            // The edited waypoint's visits follow its new name, and the old TWIN's visits now
            // lead to the stored one.
            EXPECT_EQ(core::rou[0].keys, "TWIN  $TWIN  $");
        } else {
            EXPECT_EQ(core::wayp_anz, 1);
            EXPECT_EQ(core::wayp[e].name(), "TWIN2 ");
            EXPECT_EQ(core::wayp[0].name(), "TWIN  ");
            EXPECT_EQ(core::rou[0].keys, "TWIN2 $TWIN  $");
        }
    }
}

TEST_F(WpStore, RenamingRewritesRoutesAndNamesEachVisit)
{
    int a = add_wp("OLD", pos(47, 8));
    add_wp("OLD", pos(47.3, 8.3), "@ABC long");
    add_wp("X", pos(47.1, 8));
    add_route("R1", "X     $OLD   $X     $OLD   $");
    add_route("R2", "X     $");
    add_route("R3", "OLD   @ABC$OLD   $");
    test::Scripted s;
    dlg().fill(a);
    show(
        s,
        [](WAYPOINT& d) {
            d.nam->selectAll();
            keys(d.nam, "NEW");
            d.OK->click();
        },
        [](test::Scripted& s) { s.box("OLD    wurde in Route(n) 1,1,3 durch NEW    ersetzt.", platform::vbOK, true); });
    EXPECT_EQ(core::rou[0].keys, "X     $NEW   $X     $NEW   $");
    EXPECT_EQ(core::rou[1].keys, "X     $");
    // A longer key that begins with the old one is another waypoint's and keeps its place.
    EXPECT_EQ(core::rou[2].keys, "OLD   @ABC$NEW   $");
}

TEST_F(WpStore, StoringTheReferencePointMovesItAndANewWaypointCanJoinTheOpenRoute)
{
    int r = add_wp("REF", pos(47, 8));
    core::refp.name = "REF";
    core::refp_pos = pos(47, 8);
    refp_box = "REF";
    add_route("R", "REF   $");
    core::rou_akt = 0;
    core::rou_win_open = true;
    test::Scripted s;
    dlg().fill(r);
    show(s, [](WAYPOINT& d) {
        type(d.lat, "N47.5");
        d.OK->click();
    });
    EXPECT_LT(metres(core::refp_pos, pos(47.5, 8)), 1.0);
    EXPECT_EQ(core::wayp[r].dist, 0);

    dlg().fill_new();
    show(
        s,
        [](WAYPOINT& d) {
            type_new(d, "N2", "N47.6", "E8");
            d.OK->click();
        },
        [](test::Scripted& s) { s.box_text(4330, vbNo); });
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_NEAR(core::wayp[1].dist, 11.13, 0.01);   // 0.1 degree of latitude on the sphere
}

TEST_F(WpStore, ProximityOffIsStoredNegativeAndOfferedToTheMarkedWaypoints)
{
    core::gar_prox = true;
    int e = add_wp("E", pos(47, 8), "", true);
    int m = add_wp("M", pos(47.1, 8), "", true);
    int u = add_wp("U", pos(47.2, 8), "", false);
    core::wayp[e].prox = 50;
    refp_box = "E";
    test::Scripted s;
    dlg().fill(e);
    show(
        s,
        [](WAYPOINT& d) {
            EXPECT_EQ(WpDlgTest::txt(d.Prox_feld), "5.0");
            d.Prox_akt->click();   // switched off
            d.OK->click();
        },
        [](test::Scripted& s) { s.box("Proximity aus (5.0 km) auch", vbYes); });
    EXPECT_EQ(core::wayp[e].prox, -50);
    EXPECT_EQ(core::wayp[m].prox, -50);
    EXPECT_EQ(core::wayp[u].prox, 0);
    EXPECT_EQ(sorts, 1);
}

TEST_F(WpStore, AProximityTypedBeyondTheRangeIsRedAndStoredAs999)
{
    core::gar_prox = true;
    int e = add_wp("E", pos(47, 8));
    test::Scripted s;
    dlg().fill(e);
    show(s, [](WAYPOINT& d) {
        d.Prox_akt->click();
        type(d.Prox_feld, "120");
        EXPECT_EQ(d.prox_val, 1200);
        EXPECT_EQ(platform::back_color(d.Prox_feld), 0x0000FF);
        type(d.Prox_feld, "2,5");
        EXPECT_EQ(d.prox_val, 25);
        EXPECT_EQ(platform::back_color(d.Prox_feld), 0xFFFFFF);
        type(d.Prox_feld, "120");
        d.OK->click();
    });
    EXPECT_EQ(core::wayp[e].prox, 999);

    // Opened again, the field shows what was stored, written by the program: white.
    dlg().fill(e);
    show(s, [](WAYPOINT& d) {
        d.show();
        QApplication::setActiveWindow(&d);   // the desktop activates the shown dialog
        QApplication::processEvents();
        ASSERT_TRUE(d.Prox_feld->isVisible());
        EXPECT_EQ(txt(d.Prox_feld), "99.9");
        EXPECT_EQ(platform::back_color(d.Prox_feld), 0xFFFFFF);
        QTest::mouseClick(d.Abbr, Qt::LeftButton);
    });
}

// A double click on a nearest waypoint fills the dialog with that waypoint: its proximity is
// written by the program in the field's unit (miles here), and a field that was red from an
// out-of-range entry turns white, also when the text written happens to be the one typed.
TEST_F(WpStore, ANearestWaypointTakenByDoubleClickShowsItsProximityWhite)
{
    core::gar_prox = true;
    core::dist_unit_i = 1;   // miles
    core::units_apply();
    const int a = add_wp("A", pos(47, 8));
    core::wayp[a].prox = 10;
    const int b = add_wp("B", pos(47.01, 8));
    core::wayp[b].prox = 999;   // 99.9 km, 62.1 miles
    test::Scripted s;
    dlg().fill(a);
    show(
        s,
        [&](WAYPOINT& d) {
            d.show();
            QApplication::setActiveWindow(&d);   // the desktop activates the shown dialog
            QApplication::processEvents();
            ASSERT_TRUE(d.Prox_feld->isVisible());
            QTest::mouseClick(d.Prox_feld, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), d.Prox_feld);
            QTest::keyClick(d.Prox_feld, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d.Prox_feld, "99.9");   // 160 km: beyond the range
            EXPECT_EQ(platform::back_color(d.Prox_feld), 0x0000FF);
            ASSERT_EQ(d.naechst_key[0], "B     ");
            ASSERT_TRUE(d.naechst[0]->isVisible());
            QTest::mouseDClick(d.naechst[0], Qt::LeftButton);
            EXPECT_EQ(core::wayp_akt, b);
            EXPECT_EQ(txt(d.Prox_feld), "62.1");
            EXPECT_EQ(platform::back_color(d.Prox_feld), 0xFFFFFF);
            QTest::mouseClick(d.Abbr, Qt::LeftButton);
        },
        [](test::Scripted& s) { s.box_text(4300, platform::vbOK); });
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp[a].prox, 10);
    EXPECT_EQ(core::wayp[b].prox, 999);
}

TEST_F(WpStore, ProximityShownInTheDistanceUnitOrMapMillimetres)
{
    core::gar_prox = true;
    int e = add_wp("E", pos(47, 8));
    core::wayp[e].prox = 50;
    struct Case {
        int unit;
        bool mm;
        const char* shown;
    } cases[] = {{0, false, "5.0"}, {1, false, "3.1"}, {0, true, "100"}};
    for (const Case& c : cases) {
        core::dist_unit_i = c.unit;
        core::units_apply();
        test::Scripted s;
        dlg().fill(e);
        show(s, [&](WAYPOINT& d) {
            if (c.mm) d.Massstab_akt->click();
            EXPECT_EQ(txt(d.Prox_feld), c.shown);
            EXPECT_EQ(platform::from_q(d.prox_km->text()), c.mm ? "mm" : core::dist_unit);
            if (c.mm) d.Massstab_akt->click();
            d.Abbr->click();
        });
    }
}

TEST_F(WpStore, SymbolAndModeAreCarriedOverOnYes)
{
    core::gar_symb = 1;
    core::symbols_reset();
    int e = add_wp("E", pos(47, 8), "", true);
    int m = add_wp("M", pos(47.1, 8), "", true);
    test::Scripted s;
    dlg().fill(e);
    ASSERT_GT(dlg().symb->count(), 3);
    const int want = dlg().symb->itemData(3).toInt();
    show(
        s,
        [](WAYPOINT& d) {
            d.symb->setCurrentIndex(3);
            d.symb_Click();
            d.Symbmode[2]->click();
            d.OK->click();
        },
        [](test::Scripted& s) { s.box_text(4340, vbYes).box_text(4350, vbNo); });
    EXPECT_EQ(core::wayp[e].symb, want);
    EXPECT_EQ(core::wayp[e].disp_mode, 2);
    EXPECT_EQ(core::wayp[m].symb, want);
    EXPECT_EQ(core::wayp[m].disp_mode, 0);
}

// The question for the other marked waypoints names the symbol chosen, as the symbol list shows it.
TEST_F(WpStore, TheSymbolQuestionNamesTheSymbol)
{
    core::gar_symb = 1;
    core::symbols_reset();
    int e = add_wp("E", pos(47, 8), "", true);
    int m = add_wp("M", pos(47.1, 8), "", true);
    test::Scripted s;
    dlg().fill(e);
    ASSERT_GT(dlg().symb->count(), 3);
    ASSERT_EQ(dlg().symb->currentIndex(), 0);
    const std::string shown = platform::from_q(dlg().symb->itemText(1));
    ASSERT_FALSE(vb::trim(shown).empty());
    show(
        s,
        [](WAYPOINT& d) {
            d.show();
            QApplication::setActiveWindow(&d);   // the desktop activates the shown dialog
            QApplication::processEvents();
            ASSERT_TRUE(d.symb->isVisible());
            QTest::mouseClick(d.nam, Qt::LeftButton);
            // Tab through the fields to the symbol list
            for (int k = 0; k < 40 && QApplication::focusWidget() != d.symb; ++k)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), d.symb);
            QTest::keyClick(d.symb, Qt::Key_Down);   // the next symbol of the list
            ASSERT_TRUE(d.OK->isEnabled());
            QTest::mouseClick(d.OK, Qt::LeftButton);
        },
        [&](test::Scripted& s) { s.box(core::lang_text(4340, shown), vbYes, true); });
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp[m].symb, core::wayp[e].symb);
    EXPECT_EQ(core::symb_text(core::wayp[e].symb), shown);
}

TEST_F(WpStore, ANewWaypointAtAGivenPositionIsStoredAsGiven)
{
    refp_box = "ELSE";
    edit::wp_relativ_keep = true;
    geo::wp_default_lat = "N47";
    geo::wp_default_lon = "E008";
    const core::pos_rec at = pos(47.123456, 8.654321);
    test::Scripted s;
    s.modal("WAYPOINT", [](QWidget* w) {
        auto& d = *static_cast<WAYPOINT*>(w);
        d.Form_Activate();
        EXPECT_EQ(d.edit_state, 2);
        EXPECT_FALSE(d.relativ->isChecked());   // the map starts without relative entry
        keys(d.nam, "MAP");
        d.OK->click();
        return platform::ModalAccepted;
    });
    edit::wayp_dialog_at(at);
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_LT(metres(core::wayp[0].pos(), at), 1.0);
    EXPECT_EQ(core::wayp_box.count(), 1);
}

TEST_F(WpStore, TheMainWindowsEntryFillsShowsAndReadsBack)
{
    edit::edit_install();
    app::edit_wire();
    ASSERT_TRUE(app::hooks.wp_dialog_show);
    ASSERT_TRUE(app::hooks.such_show);
    app::WpDialogFields f;
    f.nam = "MAIN";
    f.kom = "FROM LIST";
    f.lat = "N47.5\xB0";
    f.lon = "E008.5\xB0";
    f.alt = "250";
    f.ok_enabled = true;
    core::wayp_akt = core::wayp_anz + 1;
    test::Scripted s;
    s.modal("WAYPOINT", [](QWidget* w) {
        auto& d = *static_cast<WAYPOINT*>(w);
        d.Form_Activate();
        EXPECT_EQ(d.edit_state, 2);
        keys(d.kom, "!");
        d.OK->click();
        return platform::ModalAccepted;
    });
    app::hooks.wp_dialog_show(f);
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp[0].name(), "MAIN  ");
    EXPECT_EQ(core::wayp[0].alt, 250);
    EXPECT_LT(metres(core::wayp[0].pos(), pos(47.5, 8.5)), 1.0);
    EXPECT_EQ(f.kom, "FROM LIST!");
    EXPECT_EQ(core::wayp_akt, 0);
}
