// The list sort: the rebuild as the job "SOR" with its marking and current line kept, the
// cancel that leaves the short list, the sort-key box and its handlers, and the spatial indexes
// of the distance keys against the plain scans.
#include "core/datum_file.h"
#include "core/lang.h"
#include "core/hooks.h"
#include "core/routes.h"
#include "link/hooks.h"
#include "app/shell.h"
#include "core/wayp_insert.h"
#include "app/wayplist.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/sphere.h"
#include "geo/select.h"
#include "mainwin_support.h"
#include "platform/vb.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <map>
#include <optional>
#include <random>
#include <tuple>

using namespace mainwin;
using app::Form1;

namespace {

class ListSort : public MainWinTest {
protected:
    Form1* f = nullptr;
    // A position up to spread/2 degrees off (lat, lon) either way, brought onto the globe.
    static core::pos_rec around(std::mt19937& rng, double lat, double lon, double spread)
    {
        std::uniform_real_distribution<double> u(0, 1);
        const double dlat = (u(rng) - 0.5) * spread, dlon = (u(rng) - 0.5) * spread;
        return deg(std::clamp(lat + dlat, -90.0, 90.0), std::remainder(lon + dlon, 360.0));
    }
    void SetUp() override
    {
        MainWinTest::SetUp();
        f = &Form1::instance();
        app::form1_hooks_install();
        app::sort_combo_fill();
    }
    void choose_key(int text)
    {
        for (int i = 0; i < f->sort->ListCount(); ++i)
            if (f->sort->List(i) == core::lang_text(text)) {
                test::Scripted s;
                if (core::wayp_anz >= 0) s.modal("op", app::Op::run_shown);
                // as the user picks it: the same key again runs the handler too
                f->sort->setCurrentIndex(i);
                emit f->sort->activated(i);
                EXPECT_TRUE(s.done());
                return;
            }
        FAIL() << "no sort key " << text;
    }
    // Five waypoints, names out of order, distances in another order.
    void five()
    {
        const char* names[] = {"E", "B", "D", "A", "C"};
        const float dists[] = {3, 5, 1, 4, 2};
        for (int k = 0; k < 5; ++k) {
            int i = add_wp(names[k], "", {});
            core::wayp[i].dist = dists[k];
            core::wayp_box.add_item(core::wayp_line(i, false), i);
        }
    }
    std::vector<int> marked_items() const
    {
        std::vector<int> r;
        for (int i = 0; i < core::wayp_box.count(); ++i)
            if (core::wayp_box.selected(i)) r.push_back(core::wayp_box.item_data(i));
        std::sort(r.begin(), r.end());
        return r;
    }
};

}   // namespace

TEST_F(ListSort, AnEmptyTableSortsNothingAndShowsNoJobWindow)
{
    test::Scripted s;
    app::wayp_sort();
    EXPECT_TRUE(s.shown.empty());
}

TEST_F(ListSort, TheRebuildOrdersByTheKeyAndKeepsMarkingAndCurrentWaypoint)
{
    five();
    choose_key(1650);
    EXPECT_EQ(items(), (std::vector<int>{3, 1, 4, 2, 0}));
    core::wayp_box.set_selected(core::wayp_box.find_data(1), true);
    core::wayp_box.set_selected(core::wayp_box.find_data(4), true);
    core::wayp_box.set_list_index(core::wayp_box.find_data(2));
    EXPECT_EQ(core::wayp_akt, 2);   // the list's click took the current waypoint

    choose_key(2220);
    EXPECT_EQ(items(), (std::vector<int>{2, 4, 0, 3, 1}));
    EXPECT_EQ(marked_items(), (std::vector<int>{1, 4}));
    EXPECT_EQ(core::wayp_box.item_data(core::wayp_box.list_index()), 2);
    EXPECT_EQ(f->anz->text().toStdString(), " 2 / 5");
    // The view shows the same marking.
    EXPECT_EQ(f->wayp->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(f->wayp->currentIndex().row(), core::wayp_box.list_index());
    EXPECT_EQ(f->head->text().toStdString(), core::wayp_box.head());
}

TEST_F(ListSort, MarkedLinesGoToTheTopAndClearingAfterAChangedMarkingChecksTheBoxAgain)
{
    five();
    choose_key(1650);
    core::wayp_box.set_selected(core::wayp_box.find_data(0), true);   // "E"
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f->sort_oben->setChecked(true);
        f->sort_oben_Click();
    }
    EXPECT_EQ(items(), (std::vector<int>{0, 3, 1, 4, 2}));
    EXPECT_EQ(core::wayp_box.line(0).substr(0, 2), "* ");

    // Clearing with the marking unchanged: the list returns to the plain order.
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f->sort_oben->setChecked(false);
        f->sort_oben_Click();
    }
    EXPECT_EQ(items(), (std::vector<int>{3, 1, 4, 2, 0}));

    // Marking changed while the marked lines stood at the top: clearing checks the box again.
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f->sort_oben->setChecked(true);
        f->sort_oben_Click();
    }
    core::wayp_box.set_selected(core::wayp_box.find_data(3), true);   // "A", shown with the dot
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f->sort_oben->setChecked(false);
        f->sort_oben_Click();
    }
    EXPECT_TRUE(f->sort_oben->isChecked());
    EXPECT_EQ(items(), (std::vector<int>{3, 0, 1, 4, 2}));
}

// Names and comments with umlauts, accents, digits and punctuation, sorted by name and by comment,
// with marked lines at the top: the order a reader of the list expects (Windows-1252 bytes).
TEST_F(ListSort, NamesAndCommentsSortCaseFreeWithUmlautsAtTheirLetters)
{
    const struct {
        const char* name;
        const char* comment;
    } wps[] = {
        {"ZAUN", "zebra"},
        {"\xC4RGER", "\xE4hre"},
        {"\xD6L", "\xF6l"},
        {"_X", "_unten"},
        {"12", "12 Uhr"},
        {"apfel", "Apfel"},
        {"STRA\xDF"
         "E",
         "Stra\xDF"
         "e"},
        {"STRASS", "strass"},
        {"\xC9"
         "COLE",
         "\xE9"
         "cole"},
    };
    for (const auto& w : wps)
        core::wayp_box.add_item(core::wayp_line(add_wp(w.name, w.comment, {}), false), core::wayp_anz);
    choose_key(1650);
    // _X, 12, apfel, ÄRGER, ÉCOLE, ÖL, STRASS, STRAßE, ZAUN
    EXPECT_EQ(items(), (std::vector<int>{3, 4, 5, 1, 8, 2, 7, 6, 0}));
    choose_key(180);
    // _unten, 12 Uhr, ähre, Apfel, école, öl, strass, Straße, zebra
    EXPECT_EQ(items(), (std::vector<int>{3, 4, 1, 5, 8, 2, 7, 6, 0}));
    // Marked lines gather at the top, each part in the key's order.
    core::wayp_box.set_selected(core::wayp_box.find_data(0), true);
    core::wayp_box.set_selected(core::wayp_box.find_data(1), true);
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f->sort_oben->setChecked(true);
        f->sort_oben_Click();
    }
    EXPECT_EQ(items(), (std::vector<int>{1, 0, 3, 4, 5, 8, 2, 7, 6}));
}

TEST_F(ListSort, ACancelledSortGivesTheShortListUntilAKeyIsChosenAgain)
{
    for (int k = 0; k < 10; ++k) add_wp("N" + std::to_string(9 - k), "comment", {});
    // The user presses cancel while the third line is built.
    int calls = 0;
    clock.on_read = [&] {
        if (++calls == 3) app::Op::instance().Abbr_Click();
        clock.t += 0.01;
    };
    choose_key(1650);
    ASSERT_EQ(core::wayp_box.count(), 10);
    EXPECT_TRUE(core::list_fast);
    int shorts = 0;
    for (const std::string& l : lines()) shorts += l.size() == 6 ? 1 : 0;
    EXPECT_EQ(shorts, 7);   // waypoints 3 to 9 as bare names
    EXPECT_EQ(core::wayp_box.head(), core::lang_text(2210));
    EXPECT_EQ(app::Op::instance().anz_text(), core::lang_text(2190, 10));

    // A later rebuild keeps the short form.
    clock.on_read = [&] { clock.t += 0.01; };
    sort_now();
    for (const std::string& l : lines()) EXPECT_EQ(l.size(), 6u);
    // Choosing a key again leaves it.
    choose_key(1650);
    EXPECT_FALSE(core::list_fast);
    for (const std::string& l : lines()) EXPECT_GT(l.size(), 6u);
    EXPECT_NE(core::wayp_box.head(), core::lang_text(2210));
}

TEST_F(ListSort, TheSortKeyBoxFollowsSymbolsProximityAndTheKindOfFormat)
{
    auto texts = [this] {
        std::vector<int> r;
        for (int i = 0; i < f->sort->ListCount(); ++i) {
            int n = 0;
            for (int t : {1650, 2330, 180, 2220, 2230, 1080, 2260, 930, 940, 950, 960, 1450, 1090, 1100, 2340})
                if (f->sort->List(i) == core::lang_text(t)) n = t;
            r.push_back(n);
        }
        return r;
    };
    EXPECT_EQ(texts(), (std::vector<int>{1650, 180, 2220, 2230, 1080, 2260, 930, 940, 1450, 1090, 1100}));
    f->sort->set_ListIndex(4);
    core::gar_symb = 1;
    core::gar_prox = true;
    app::sort_combo_fill();
    EXPECT_EQ(texts(), (std::vector<int>{1650, 2330, 180, 2220, 2230, 1080, 2260, 930, 940, 1450, 1090, 1100, 2340}));
    EXPECT_EQ(f->sort->ListIndex(), 5);   // the same key, one place down
    EXPECT_EQ(core::list_sort_text, core::lang_text(1080));
    // Without symbols again the key moves back up; the symbol key itself gives way to the name.
    core::gar_symb = 0;
    app::sort_combo_fill();
    EXPECT_EQ(f->sort->ListIndex(), 4);
    EXPECT_EQ(core::list_sort_text, core::lang_text(1080));
    core::gar_symb = 1;
    app::sort_combo_fill();
    f->sort->set_ListIndex(1);
    core::gar_symb = 0;
    app::sort_combo_fill();
    EXPECT_EQ(f->sort->ListIndex(), 0);
    core::gar_symb = 1;
    app::sort_combo_fill();

    // A grid format names the coordinate keys for east and north, in their places.
    f->posform->set_items(geo::builtin_format_names());
    f->posform->set_ListIndex(3);
    app::sort_combo_fill();
    EXPECT_EQ(texts(), (std::vector<int>{1650, 2330, 180, 2220, 2230, 1080, 2260, 960, 950, 1450, 1090, 1100, 2340}));
}

TEST_F(ListSort, TheTrackKeyWithoutATrackSaysSoAndSortsAllTheSame)
{
    five();
    test::Scripted s;
    s.box_text(1280);
    s.modal("op", app::Op::run_shown);
    for (int i = 0; i < f->sort->ListCount(); ++i)
        if (f->sort->List(i) == core::lang_text(1100)) f->sort->set_ListIndex(i);
    EXPECT_TRUE(s.done());
    for (const std::string& l : lines()) EXPECT_EQ(l.substr(0, 6), "9999??");
}

TEST_F(ListSort, TheRouteKeyTakesTheChosenRoutes)
{
    five();
    core::rou.resize(3);
    core::rou_anz = 2;
    std::string caption;
    app::hooks.hook_selrou_choose = [&](const std::string& c) {
        caption = c;
        return std::string("101");
    };
    choose_key(1090);
    EXPECT_EQ(caption, core::lang_text(3840));
    EXPECT_EQ(core::rou_sel, "101");
}

// Routes read from the receiver into a list sorted by the distance to routes: the route download
// ends by sorting the list again (as for the route key), and the routes it added count as chosen.
// The points of the new route showed "9999??" (their lines were made before the route existed)
// until the user sorted again.
TEST_F(ListSort, RoutesReadFromTheReceiverCountInTheDistanceToRoutes)
{
    auto semi = [](double d) { return int32_t(std::lround(d / 180 * 2147483648.0)); };
    for (const auto& [name, lat, lon] : {std::tuple{"A", 47.0, 8.0}, {"B", 47.1, 8.0}, {"C", 47.05, 8.01}}) {
        const int i = add_wp(name, "", {semi(lat), semi(lon)});
        core::wayp_box.add_item(core::wayp_line(i, false), i);
    }
    choose_key(1090);   // no routes yet: none chosen
    for (const std::string& l : lines()) EXPECT_EQ(l.substr(0, 6), "9999??");
    // what the download leaves: a new route over A and B, the lines as they were
    core::rou.resize(1);
    core::rou[0].keys = core::wayp_name(0) + "$" + core::wayp_name(1) + "$";
    core::rou_anz = 0;
    app::link_wire();
    ASSERT_TRUE(rlink::hooks.route_sort);
    rlink::hooks.route_sort();
    EXPECT_EQ(core::rou_sel, "1");
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].substr(0, 6), "   0.0") << l[0];
    EXPECT_EQ(l[1].substr(0, 6), "   0.0") << l[1];
    EXPECT_NE(l[2].substr(0, 6), "9999??") << l[2];   // C, beside the leg
}

// The distance keys measure through spatial indexes while the whole list is built; single lines
// scan every waypoint, leg and track point. Both must give the same minima.
namespace {

void expect_same_distance_lines(std::initializer_list<int> keys = {1080, 1090, 1100})
{
    const int n = core::wayp_anz + 1;
    for (int key : keys) {
        SCOPED_TRACE(key);
        core::list_sort_text = core::lang_text(key);
        std::vector<std::string> plain, indexed;
        for (int i = 0; i < n; ++i) plain.push_back(core::wayp_line(i, false));
        {
            core::ListBuild build;
            for (int i = 0; i < n; ++i) indexed.push_back(core::wayp_line(i, false));
        }
        int diff = 0;
        for (int i = 0; i < n; ++i)
            if (plain[size_t(i)] != indexed[size_t(i)] && ++diff < 5)
                ADD_FAILURE() << i << ": " << plain[size_t(i)] << " / " << indexed[size_t(i)];
        EXPECT_EQ(diff, 0);
    }
}

}   // namespace

TEST_F(ListSort, TheIndexedDistanceKeysGiveTheSameLinesAsThePlainScansAnywhereOnEarth)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    // Clusters, twins on one spot, points near the poles and across the date line.
    for (int k = 0; k < 300; ++k) add_wp("C" + std::to_string(k), "", around(rng, 47, 8, 2));
    for (int k = 0; k < 50; ++k) add_wp("T" + std::to_string(k), "", deg(47.25, 8.5));
    for (int k = 0; k < 80; ++k) add_wp("P" + std::to_string(k), "", around(rng, 88, 0, 8));
    for (int k = 0; k < 80; ++k) add_wp("D" + std::to_string(k), "", around(rng, -10, 180, 3));
    for (int k = 0; k < 120; ++k) add_wp("G" + std::to_string(k), "", around(rng, 0, 0, 360));
    // Routes through any waypoints: short legs, long legs, legs near the pole.
    const int n = core::wayp_anz + 1;
    for (int r = 0; r < 8; ++r) {
        core::rou_rec rec;
        for (int p = 0; p < 12; ++p) rec.keys += core::wayp_name(int(u(rng) * n)) + "$";
        core::rou.push_back(rec);
    }
    core::rou_anz = 7;
    core::rou_sel = "11011111";
    core::track_resize(1999);
    for (int k = 0; k <= core::track_anz; ++k)
        core::track_pts[size_t(k)].pos = k < 1500 ? around(rng, 47, 8, 3) : around(rng, 60, 170, 40);
    expect_same_distance_lines();
}

// While a batch adds lines (a file read, a download), each line's nearest other waypoint comes
// from an index filled as the waypoints come: it must be the scan's value over the waypoints
// there at that moment, anywhere on Earth: clusters, twins on one spot, the poles, both sides
// of the date line, on the equator and the zero meridian; waypoints moved in the batch.
TEST_F(ListSort, TheNearestWaypointWhileABatchAddsLinesIsTheScansAnywhereOnEarth)
{
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<core::pos_rec> at;
    for (int k = 0; k < 300; ++k) at.push_back(around(rng, 47, 8, 2));
    for (int k = 0; k < 40; ++k) at.push_back(deg(47.25, 8.5));
    for (int k = 0; k < 80; ++k) at.push_back(around(rng, 88, 0, 8));
    for (int k = 0; k < 40; ++k) at.push_back(deg(90, k * 9.0 - 180));
    for (int k = 0; k < 80; ++k) at.push_back(around(rng, -10, 180, 3));
    for (int k = 0; k < 60; ++k) at.push_back(deg(k % 3 ? 0 : (u(rng) - 0.5) * 1e-5, k % 2 ? 0 : 90 * (k % 4 - 1.5)));
    for (int k = 0; k < 120; ++k) at.push_back(around(rng, 0, 0, 360));
    std::shuffle(at.begin(), at.end(), rng);
    core::list_sort_text = core::lang_text(1080);
    auto scan = [](int i) {
        float best = 1000000000.0f;
        for (int j = 0; j <= core::wayp_anz; ++j) {
            if (j == i) continue;
            float d;
            int16_t b;
            geo::dist_dir_int(core::wayp[j].pos(), core::wayp[i].pos(), d, b);
            if (d < best) best = d;
        }
        return core::dist_text(best);
    };
    int diff = 0;
    core::WaypListBox::Batch batch(core::wayp_box);
    for (size_t k = 0; k < at.size(); ++k) {
        std::vector<int> lines = {add_wp("N" + std::to_string(k), "", at[k])};
        if (k % 37 == 36) {   // an earlier waypoint moved (to a twin of another, or aside)
            const int j = int(u(rng) * double(k));
            core::wayp[j].set_pos(k % 2 ? at[k / 2] : around(rng, -60, -100, 30));
            lines.push_back(j);
        }
        for (int i : lines) {
            const std::string line = core::wayp_line(i, false), want = scan(i);
            if (line.substr(0, 6) != want && ++diff < 5)
                ADD_FAILURE() << k << " " << i << ": " << line << " / " << want;
        }
    }
    EXPECT_EQ(diff, 0);
}

TEST_F(ListSort, TheIndexedRouteDistancesMatchAlongWalksAtEveryLatitude)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    for (double band : {0.0, 45.0, -62.0, 70.0, 74.5}) {
        SCOPED_TRACE(band);
        core::model_reset();
        core::track_reset();
        // Waypoints around the band; the first 240 carry the routes: walks whose legs run
        // from a few hundred metres to about 100 km, in every direction.
        const double widen = 1.0 / std::max(0.2, std::cos(band * M_PI / 180));
        for (int k = 0; k < 700; ++k)
            add_wp("W" + std::to_string(k), "",
                   deg(std::clamp(band + (u(rng) - 0.5) * 12, -74.9, 74.9),
                       std::remainder(20 + (u(rng) - 0.5) * 16 * widen, 360.0)));
        for (int r = 0; r < 12; ++r) {
            core::rou_rec rec;
            double lat = band + (u(rng) - 0.5) * 8, lon = 20 + (u(rng) - 0.5) * 10 * widen;
            const double step = r < 4 ? 0.05 : r < 8 ? 0.3 : 0.8;
            for (int p = 0; p < 20; ++p) {
                const int i = r * 20 + p;
                lat = std::clamp(lat + (u(rng) - 0.5) * step, -74.9, 74.9);
                lon += (u(rng) - 0.5) * step * widen;
                core::wayp[i].set_pos(deg(lat, lon));
                rec.keys += core::wayp_name(i) + "$";
            }
            core::rou.push_back(rec);
        }
        core::rou_anz = 11;
        core::rou_sel = std::string(12, '1');
        // Waypoints right on and beside the legs.
        for (int k = 240; k < 400; ++k) {
            const int a = int(u(rng) * 239);
            const core::pos_rec pa = core::wayp[a].pos(), pb = core::wayp[a + 1].pos();
            const double t = u(rng), off = (u(rng) - 0.5) * 40000;
            core::wayp[k].set_pos({int32_t(pa.lat + t * (double(pb.lat) - pa.lat) + off),
                                   int32_t(pa.lon + t * (double(pb.lon) - pa.lon) - off)});
        }
        expect_same_distance_lines({1090});
    }
}

// Where the flat measure of a leg strays most from the true distance: legs of 60 to 100 km
// near 75 degrees north and south, in pairs a few hundred metres to a few kilometres apart, with
// waypoints close beside their middles. A search that leaves out a leg too early (taking its
// result for larger than it is) gives a waypoint the other leg's distance.
TEST_F(ListSort, TheIndexedRouteDistancesMatchBesideLongLegsFarNorthAndSouth)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(0, 1);
    for (double band : {74.95, -74.95, 60.0}) {
        SCOPED_TRACE(band);
        core::model_reset();
        core::track_reset();
        const double sign = band < 0 ? -1 : 1, widen = 1.0 / std::cos(band * M_PI / 180);
        for (int r = 0; r < 16; ++r) {
            // a pair of legs: from a, 60 to 100 km in any direction, and the same moved aside
            const double lat = band - sign * u(rng) * 0.3, lon = 20 + r * 1.5 * widen;
            const double len = (0.54 + 0.36 * u(rng)), az = u(rng) * 2 * M_PI;
            const double dlat = len * std::cos(az) * (band == 60.0 ? 1 : 0.2), dlon = len * std::sin(az) * widen;
            const double aside = (0.003 + 0.03 * u(rng)) * (r % 2 ? 1 : -1);
            core::rou_rec rec;
            for (int k = 0; k < 2; ++k) {
                const double olat = k ? aside * std::sin(az) : 0, olon = k ? -aside * std::cos(az) * widen : 0;
                const int a = add_wp("L" + std::to_string(r) + "A" + std::to_string(k), "",
                                     deg(lat + olat, lon + olon));
                const int b = add_wp("L" + std::to_string(r) + "B" + std::to_string(k), "",
                                     deg(std::clamp(lat + olat + dlat, -74.99, 74.99), lon + olon + dlon));
                rec.keys += core::wayp_name(a) + "$" + core::wayp_name(b) + "$";
                if (k == 0) rec.keys += core::wayp_name(b) + "$" + core::wayp_name(a) + "$";
            }
            core::rou.push_back(rec);
            // waypoints beside the legs, most near their middles
            for (int k = 0; k < 40; ++k) {
                const double t = k % 4 ? 0.3 + 0.4 * u(rng) : u(rng), off = (u(rng) - 0.5) * 0.05;
                add_wp("W" + std::to_string(r) + "_" + std::to_string(k), "",
                       deg(lat + t * dlat + off * std::sin(az), lon + t * dlon - off * std::cos(az) * widen));
            }
        }
        core::rou_anz = int(core::rou.size()) - 1;
        core::rou_sel = std::string(core::rou.size(), '1');
        expect_same_distance_lines({1090});
    }
}

// MGRS with Zone 4 chosen and the list sorted by a coordinate: waypoints the zone cannot name
// (Europe, Australia, 400 km and more from the zone's meridian) keep their lines with an empty
// coordinate; those in the zone show their squares. The sort ends without "Invalid procedure
// call or argument in wayp_sort_do" and leaves no list empty.
TEST_F(ListSort, AChosenMgrsZoneKeepsEveryLineAndShowsNoError)
{
    const struct {
        const char* name;
        double lat, lon;
    } places[] = {{"KAUAI", 22.0, -159.5}, {"ZURICH", 47.4, 8.5},   {"SYDNEY", -33.9, 151.2},
                  {"WEST", 20.0, -168.0},  {"NORTH", 60.0, -140.0}, {"EQ", 0.0, -159.0}};
    core::datum_file_read();
    geo::datum_select_start();
    for (const auto& p : places) {
        const int i = add_wp(p.name, "", deg(p.lat, p.lon));
        core::wayp_box.add_item(core::wayp_line(i, false), i);
    }
    f->posform->set_items(geo::builtin_format_names());
    f->posform->set_ListIndex(geo::fmt_mgrs);
    geo::zone_sel = 4;
    app::sort_combo_fill();
    for (int key : {950, 960}) {
        SCOPED_TRACE(key);
        choose_key(key);
        ASSERT_EQ(core::wayp_box.count(), 6);
        std::map<std::string, std::string> line;
        int in_zone = 0;
        for (const std::string& whole : lines()) {
            const std::string l = vb::trim(whole);
            const std::string first = l.substr(0, l.find(' '));
            if (first.size() == 5 && first.rfind("04", 0) == 0) ++in_zone;
            else line[first] = l;
        }
        EXPECT_EQ(in_zone, 2) << "KAUAI and EQ in their squares";
        for (const char* name : {"ZURICH", "SYDNEY", "WEST", "NORTH"}) EXPECT_EQ(line.count(name), 1u) << name;
    }
}

// Lines added in a batch (a file read, a download, a paste) are measured through indexes kept up
// to date as waypoints come; without a batch each line scans. Both must end with the same list:
// the same lines (every value as the scan gives it at the moment the line is added), marks and
// current line, for every key, with new waypoints added to a filled list, waypoints of the same
// name read again at moved positions (also route points), routes that come and change meanwhile.
// The deletion of the marked lines in one step then leaves the list and the table that deleting
// them line by line leaves.
namespace {

struct Scene {
    std::vector<std::string> lines;
    std::vector<int> items;
    std::vector<bool> marks;
    int current = -1;
    std::vector<std::string> table;   // key and position of every waypoint in table order
    std::vector<std::string> routes;
    bool operator==(const Scene&) const = default;
};

Scene scene_now()
{
    Scene s;
    for (int i = 0; i < core::wayp_box.count(); ++i) {
        s.lines.push_back(core::wayp_box.line(i));
        s.items.push_back(core::wayp_box.item_data(i));
    }
    s.marks = core::wayp_box.marks();
    s.current = core::wayp_box.list_index() >= 0 ? core::wayp_box.item_data(core::wayp_box.list_index()) : -1;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        const core::pos_rec p = core::wayp[i].pos();
        s.table.push_back(core::wayp_name(i) + " " + std::to_string(p.lat) + " " + std::to_string(p.lon));
    }
    for (int r = 0; r <= core::rou_anz; ++r) s.routes.push_back(core::rou[r].keys);
    return s;
}

}   // namespace

TEST_F(ListSort, ABatchOfInsertionsAndTheDeletionInOneStepLeaveTheListOfTheLineByLineWay)
{
    auto rec_of = [](const std::string& name, core::pos_rec p) {
        core::wp_in_rec r;
        r.name = name;
        r.comment = "c";
        r.pos = p;
        r.alt = -32768;
        return r;
    };
    for (int key : {core::key_name, core::key_near, core::key_route, core::key_route_dist, core::key_track_dist,
                    core::key_dist}) {
        SCOPED_TRACE(key);
        Scene inserted[2], deleted[2];
        for (int batched = 0; batched < 2; ++batched) {
            core::model_reset();
            core::track_reset();
            core::wayp_box.clear();
            app::form1_hooks_install();
            core::hooks.refp_box_text = [] { return std::string(); };   // the first waypoint is the reference
            if (!batched) {
                // the line-by-line way: each line removed and added singly
                core::main_list.replace = nullptr;
                core::main_list.remove_lines = nullptr;
            }
            core::list_sort_text = core::lang_text(key);
            std::mt19937 rng(5);
            std::uniform_real_distribution<double> u(0, 1);
            auto near_here = [&] { return deg(47 + u(rng) * 0.3, 8 + u(rng) * 0.4); };
            // 60 waypoints in the list, a track beside them, two routes through old and coming
            // waypoints, all chosen
            core::wp_in_rec r;
            for (int k = 0; k < 60; ++k) {
                r = rec_of("A" + std::to_string(k), near_here());
                core::wayp_einfueg(r, -1);
            }
            core::wayp_einfueg(r, 3);
            core::track_resize(299);
            for (int k = 0; k <= core::track_anz; ++k) core::track_pts[size_t(k)].pos = deg(47.1 + k * 0.0005, 8.2);
            core::rou.resize(2);
            core::rou[0].keys = core::wayp_key("A3    ", "c") + "$" + core::wayp_key("B7    ", "c") + "$" +
                                core::wayp_key("A9    ", "c") + "$";
            core::rou[1].keys = core::wayp_key("A9    ", "c") + "$" + core::wayp_key("A12   ", "c") + "$";
            core::rou_anz = 1;
            core::rou_sel = "11";
            for (int k = 0; k < 60; k += 7) core::wayp_box.set_selected(core::wayp_box.find_data(k), true);
            core::wayp_box.set_list_index(core::wayp_box.find_data(20));
            core::hooks.einfueg_q = [](const core::wayp_rec&, core::wp_in_rec&, int) { return 4; };   // new, always

            std::optional<core::WaypListBox::Batch> batch;
            if (batched) batch.emplace(core::wayp_box);
            core::pos_rec moved_to = near_here();
            for (int k = 0; k < 150; ++k) {
                const int kind = int(u(rng) * 4);
                if (kind == 0) {   // the same waypoint at a moved position (A3 and A9 are route points)
                    const int a = int(u(rng) * 60);
                    moved_to = near_here();
                    r = rec_of("A" + std::to_string(a), moved_to);
                } else if (kind == 1) {   // a new one right beside the waypoint moved last
                    r = rec_of("B" + std::to_string(k), {moved_to.lat + 20000, moved_to.lon - 20000});
                } else {   // a new one (B7 comes into a route)
                    r = rec_of("B" + std::to_string(k), near_here());
                }
                core::wayp_einfueg(r, -3);
                if (k == 90) {   // a route read meanwhile
                    core::rou.resize(3);
                    core::rou[2].keys = core::wayp_key("B30   ", "c") + "$" + core::wayp_key("A20   ", "c") + "$";
                    core::rou_anz = 2;
                    core::rou_sel = "111";
                }
                if (k == 60 && batched) core::wayp_box.settle();   // a question halfway
            }
            if (batch) batch->end();
            core::wayp_einfueg(r, 3);
            inserted[batched] = scene_now();
            if (batched && (key == core::key_route_dist || key == core::key_track_dist)) {
                // The rebuild after the batch takes what the batch measured only while the track
                // and the legs are the same: here the legs are, a track point has moved.
                if (key == core::key_track_dist) core::track_pts[7].pos.lat += 3000;
                expect_same_distance_lines({key});
                if (key == core::key_track_dist) core::track_pts[7].pos.lat -= 3000;
                core::list_sort_text = core::lang_text(key);
            }
            EXPECT_GT(std::count(inserted[batched].marks.begin(), inserted[batched].marks.end(), true), 60);

            // the marked lines deleted, another line current
            core::wayp_box.set_list_index(core::wayp_box.find_data(30));
            core::wayp_loesch(-2);
            deleted[batched] = scene_now();
            EXPECT_LT(deleted[batched].lines.size(), 150u);
        }
        for (const Scene* sc : {inserted, deleted}) {
            EXPECT_EQ(sc[1].lines, sc[0].lines);
            EXPECT_EQ(sc[1].items, sc[0].items);
            EXPECT_EQ(sc[1].marks, sc[0].marks);
            EXPECT_EQ(sc[1].current, sc[0].current);
            EXPECT_EQ(sc[1].table, sc[0].table);
            EXPECT_EQ(sc[1].routes, sc[0].routes);
            if (HasFailure()) return;
        }
    }
}

// A deletion while a batch adds lines, then one addition: the table closes the gap with its last
// waypoint and the new one takes the freed last index. Its nearest other waypoint is measured
// over the table as it is, never against the deleted waypoint (which stood right beside it).
TEST_F(ListSort, AfterADeletionInABatchTheNextLineDoesNotMeasureAgainstTheDeletedWaypoint)
{
    core::list_sort_text = core::lang_text(core::key_near);
    core::hooks.einfueg_q = [](const core::wayp_rec&, core::wp_in_rec&, int) { return 1; };
    core::WaypListBox::Batch batch(core::wayp_box);
    auto insert = [](const std::string& name, core::pos_rec p) {
        core::wp_in_rec r;
        r.name = name;
        r.pos = p;
        r.alt = -32768;
        core::wayp_einfueg(r, -1);
    };
    insert("GONE", deg(47, 8));
    insert("B", deg(48, 9));
    insert("C", deg(49, 10));
    core::wayp_box.select_range(0, core::wayp_box.count() - 1, false);
    core::wayp_box.set_selected(core::wayp_box.find_data(0), true);
    core::wayp_loesch(-2);
    ASSERT_EQ(core::wayp_anz, 1);
    insert("NEW", deg(47.001, 8));
    ASSERT_EQ(core::wayp_anz, 2);
    float d;
    int16_t b;
    geo::dist_dir_int(core::wayp[0].pos(), core::wayp[2].pos(), d, b);   // C moved to index 0
    float e;
    geo::dist_dir_int(core::wayp[1].pos(), core::wayp[2].pos(), e, b);
    const int line = core::wayp_box.find_data(2);
    ASSERT_GE(line, 0);
    EXPECT_EQ(core::wayp_box.line(line).substr(0, 6), core::dist_text(std::min(d, e)));
}
