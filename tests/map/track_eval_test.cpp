#include "track_tools_fixture.h"

#include "core/count_text.h"
#include "core/settings.h"
#include "platform/vb.h"
#include "support/progdir.h"
#include "support/user_locale.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

using namespace map;
using test::Scripted;

namespace {

class TrackEval : public test::TrackTools {
protected:
    void SetUp() override
    {
        TrackTools::SetUp();
        eval_hooks.box = [this](const std::vector<EvalLine>& l) { box = l; };
    }
    // The label of each line, or its first value where it has no label.
    bool has_line(int text) const
    {
        const std::string t = core::lang_text(text);
        for (const EvalLine& l : box)
            if (l.label == t || l.value == t) return true;
        return false;
    }
    const EvalLine* line_of(int text) const
    {
        const std::string t = core::lang_text(text);
        for (const EvalLine& l : box)
            if (l.label == t) return &l;
        return nullptr;
    }
    std::vector<EvalLine> box;
};

struct FixtureRow {
    int32_t lat, lon, time;
    double step_m, speed_ms;
};

// tests/fixtures/map/track_range.txt: the points with GeodSolve step distances and gpsbabel speeds.
std::vector<FixtureRow> load_fixture()
{
    std::istringstream in(test::read_fixture("map/track_range.txt"));
    std::vector<FixtureRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        FixtureRow r;
        ls >> r.lat >> r.lon >> r.time >> r.step_m >> r.speed_ms;
        rows.push_back(r);
    }
    return rows;
}

void put_track(const std::vector<FixtureRow>& rows)
{
    track_resize(int(rows.size()) - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        track_pts[i].pos = {rows[i].lat, rows[i].lon};
        track_pts[i].time = rows[i].time;
        track_pts[i].alt = -32768;
    }
    track_pts[0].section_col = 1;
}

}   // namespace

// Distances against GeodSolve, durations and speeds against gpsbabel's track speeds, within
// 0.5 %: every single step, and the whole range.
TEST_F(TrackEval, RangeAgreesWithGeodSolveAndGpsbabel)
{
    const std::vector<FixtureRow> rows = load_fixture();
    ASSERT_EQ(rows.size(), 6u);
    put_track(rows);
    double total_m = 0, total_s = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const RangeStats s = range_stats(int(k) - 1, int(k));
        EXPECT_NEAR(s.total_dist * 1000, rows[k].step_m, rows[k].step_m * 0.005);
        const double dt = rows[k].time - rows[k - 1].time;
        EXPECT_EQ(s.total_time, long(dt));
        EXPECT_NEAR(s.speed / 3.6, rows[k].speed_ms, rows[k].speed_ms * 0.005);
        total_m += rows[k].step_m;
        total_s += dt;
    }
    const RangeStats s = range_stats(0, 5);
    EXPECT_NEAR(s.total_dist * 1000, total_m, total_m * 0.005);
    EXPECT_NEAR(s.direct_dist * 1000, 3081.367095175, 3081.367 * 0.005);
    EXPECT_EQ(s.total_time, 420);
    EXPECT_EQ(s.moving_time, 420);
    EXPECT_NEAR(s.speed, total_m / total_s * 3.6, total_m / total_s * 3.6 * 0.005);

    // The box of the whole track marked.
    track_sel_from = 0;
    track_sel_to = 5;
    auswert();
    ASSERT_NE(line_of(4410), nullptr);
    EXPECT_EQ(line_of(4410)->value, core::lang_text(core::count_text(core::whole_track_texts, 6), 6));
    EXPECT_EQ(line_of(4490)->value, "0:07");
    EXPECT_EQ(line_of(4500)->value, vb::format(s.total_dist, "0.0 ") + "km");
    EXPECT_EQ(line_of(4520)->value, vb::format(s.speed, "0.0 ") + "km/h");
    EXPECT_FALSE(has_line(4535));   // no altitudes
}

// Under German number settings every number of the box carries the decimal comma: distances,
// speeds and the direct line's bearing alike ("45.0°" stood beside "3,1 km"). Under a locale whose
// decimal sign the program's texts cannot hold (Arabic, Persian) they keep the point, and the
// times of the box are readable as well.
TEST_F(TrackEval, TheBoxsNumbersTakeTheUsersDecimalSeparator)
{
    put_track(load_fixture());
    const RangeStats s = range_stats(0, 5);
    const std::pair<const char*, char> users[] = {{"de_DE", ','}, {"ar_EG", '.'}, {"fa_IR", '.'}};
    for (const auto& [locale, sep] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        track_sel_from = 0;
        track_sel_to = 5;
        auswert_renew();   // the box anew for each user, not the one kept for the same range
        const auto regional = [sep = sep](std::string t) {
            std::replace(t.begin(), t.end(), '.', sep);
            return t;
        };
        ASSERT_NE(line_of(4510), nullptr);
        EXPECT_EQ(line_of(4500)->value, regional(vb::format(s.total_dist, "0.0 ")) + "km");
        EXPECT_EQ(line_of(4510)->value, regional(vb::format(s.direct_dist, "0.0 ")) + "km " +
                                            regional(vb::format(s.direct_bear, "0.0")) + "\xB0");
        EXPECT_EQ(line_of(4520)->value, regional(vb::format(s.speed, "0.0 ")) + "km/h");
        EXPECT_NE(line_of(4510)->value.find(sep), std::string::npos);
        for (const EvalLine& l : box)
            for (const std::string& t : {l.label, l.value, l.value2}) EXPECT_EQ(t.find('?'), std::string::npos) << t;
    }
}

TEST_F(TrackEval, PointsWithoutTimeGiveNoDurations)
{
    put_track(load_fixture());
    struct {
        int index;
        int32_t time;
        int text;
    } cases[] = {
        {0, 0, 4540},            // the first point without time: not decades of duration
        {3, 2147483647, 4540},   // the receiver's "no time"
        {3, 1054548000, 4550},   // time backwards
    };
    for (auto& c : cases) {
        put_track(load_fixture());
        track_pts[size_t(c.index)].time = c.time;
        const RangeStats s = range_stats(0, 5);
        EXPECT_FALSE(s.times_usable());
        EXPECT_EQ(s.total_time, 0);
        EXPECT_EQ(s.speed, 0);
        EXPECT_GT(s.total_dist, 3.0f);   // distances regardless
        track_sel_from = 0;
        track_sel_to = 5 - (&c - cases) % 2;   // a changed range on every run
        auswert();
        EXPECT_TRUE(has_line(c.text)) << c.index;
        EXPECT_TRUE(has_line(4560));
        EXPECT_EQ(line_of(4490), nullptr);
    }
}

TEST_F(TrackEval, RangeCountsPausesSectionsAndAltitudes)
{
    make_track(10);
    track_pts[3].pause = true;   // 1 s after its predecessor: a short pause
    track_pts[6].pause = true;
    track_pts[6].time = 2000;   // a long one
    track_pts[7].time = 2001;
    track_pts[8].time = 2002;
    track_pts[9].time = 2003;
    track_pts[5].section_col = 3;
    track_pts[8].alt = -32768;
    const RangeStats s = range_stats(1, 9);
    EXPECT_EQ(s.pauses, 2);
    EXPECT_EQ(s.short_pauses, 1);
    EXPECT_EQ(s.sections, 1);
    EXPECT_EQ(s.alt_low, 101);   // the range's first point counts too
    EXPECT_EQ(s.alt_high, 109);
    EXPECT_EQ(s.alt_state, 2);
    EXPECT_EQ(s.total_time, 2003 - 1001);
    EXPECT_EQ(s.moving_time, 6);   // the steps ending at pause points are left out
}

// The lowest and highest altitude of a range take in its first point: rides laid out by hand
// that start at their lowest or their highest point, shown in feet (metres / 0.3048, worked out
// by hand: 410 m = 1345.1 ft, 900 m = 2952.8 ft, 520 m = 1706.0 ft, 415 m = 1361.5 ft).
TEST_F(TrackEval, TheRangesAltitudesTakeInItsFirstPoint)
{
    const struct {
        const char* what;
        std::vector<int> alts;
        const char *low, *high;
    } cases[] = {
        {"starts at its lowest", {410, 415, 700, 520}, "1345 ft", "2297 ft"},
        {"starts at its highest", {900, 520, 415, 450}, "1362 ft", "2953 ft"},
        {"only the first point has one", {410, -32768, -32768}, "1345 ft", "1345 ft"},
    };
    core::alt_fak = 0.3048f;
    core::alt_unit = "ft";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_track(int(c.alts.size()));
        for (size_t i = 0; i < c.alts.size(); ++i) track_pts[i].alt = int16_t(c.alts[i]);
        track_sel_from = 0;
        track_sel_to = track_anz;
        auswert();
        ASSERT_NE(line_of(4535), nullptr);
        EXPECT_EQ(line_of(4535)->value, c.low);
        EXPECT_EQ(line_of(4536)->value, c.high);
        track_sel_from = track_sel_to = 0;
        auswert();   // the range off: the next one is a change
    }
    core::alt_fak = 1.0f;
    core::alt_unit = "m";
}

TEST_F(TrackEval, AnUnchangedRangeKeepsItsBox)
{
    make_track(10);
    track_sel_from = 2;
    track_sel_to = 6;
    MenuState menus;
    eval_hooks.menus = [&](const MenuState& m) { menus = m; };
    auswert();
    EXPECT_TRUE(menus.loesch34_set);
    EXPECT_EQ(line_of(4410)->value, core::lang_text(4430, 5, 10));
    const std::vector<EvalLine> first = box;
    track_pts[4].pause = true;   // the bounds stay: the box stays as it was
    track_cur = 4;
    auswert();
    EXPECT_FALSE(menus.loesch34_set);
    ASSERT_EQ(box.size(), first.size());
    for (size_t i = 0; i < box.size(); ++i) EXPECT_EQ(box[i].value, first[i].value);
    track_sel_to = 7;
    auswert();
    EXPECT_EQ(line_of(4460)->value, "2");
}

TEST_F(TrackEval, PointEvaluation)
{
    make_track(3);
    PointControls ctl;
    eval_hooks.controls = [&](const PointControls& c) { ctl = c; };
    track_cur = 0;
    auswert();
    EXPECT_EQ(line_of(4570)->value, core::lang_text(4580, 1, 3));
    EXPECT_TRUE(has_line(4620));   // a pause on the first point
    EXPECT_EQ(ctl.pause, 2);
    EXPECT_EQ(ctl.abschnitt, 2);
    EXPECT_FALSE(ctl.back_enabled);
    track_cur = 2;
    track_pts[2].pause = true;
    track_pts[2].time = 1000 + 1 + 125;
    auswert();
    EXPECT_EQ(line_of(4630)->value, "0:02");
    EXPECT_TRUE(has_line(4650));   // the last point
    EXPECT_EQ(ctl.pause, 1);
    EXPECT_FALSE(ctl.fwd_enabled);
    track_pts[2].time = 10;
    auswert();
    EXPECT_TRUE(has_line(4640));
    // No track.
    track_resize(-1);
    auswert();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].label, core::lang_text(4400));
}

// A colour number beyond the options shows as the nearest one, and a failure inside a run
// leaves the evaluation usable afterwards.
TEST_F(TrackEval, AFailedRunLeavesTheEvaluationWorking)
{
    make_track(5);
    track_cur = 2;
    track_pts[2].section_col = 9;
    PointControls ctl;
    eval_hooks.controls = [&](const PointControls& c) { ctl = c; };
    auswert();
    EXPECT_EQ(ctl.farbe, 6);
    EXPECT_TRUE(ctl.farbe_visible);
    track_pts[2].section_col = 1;
    auswert();
    EXPECT_EQ(ctl.farbe, 0);

    eval_hooks.box = [](const std::vector<EvalLine>&) { throw std::runtime_error("Overflow"); };
    {
        Scripted s;
        s.box("Overflow in auswert");
        auswert();
    }
    EXPECT_FALSE(pt_fill_busy);
    int runs = 0;
    eval_hooks.box = [&](const std::vector<EvalLine>&) { ++runs; };
    auswert();
    EXPECT_EQ(runs, 1);
    // A run inside a run does nothing.
    eval_hooks.box = [&](const std::vector<EvalLine>&) {
        ++runs;
        auswert();
    };
    auswert();
    EXPECT_EQ(runs, 2);
}

TEST_F(TrackEval, MenuStates)
{
    make_track(10);
    track_pts[3].pause = true;
    track_pts[6].pause = true;
    track_pts[3].section_col = 2;
    track_sel_from = 3;
    track_sel_to = 5;
    MenuState m = menu_state();
    EXPECT_TRUE(m.mark_checked[0]);
    EXPECT_TRUE(m.mark_checked[1]);
    EXPECT_TRUE(m.mark_checked[2]);   // between the pauses at 3 and 6
    EXPECT_FALSE(m.mark_checked[3]);
    EXPECT_TRUE(m.loesch1_visible);
    EXPECT_EQ(m.loesch0_caption, core::lang_text(4380));
    track_sel_to = 9;   // to the end: the first point's pause decides
    EXPECT_TRUE(menu_state().mark_checked[2]);
    EXPECT_TRUE(menu_state().mark_checked[3]);
    track_range_hide();
    m = menu_state();
    EXPECT_FALSE(m.mark_checked[5]);
    EXPECT_TRUE(m.mark5_enabled);
    EXPECT_EQ(m.loesch0_caption, core::lang_text(4390));
}
