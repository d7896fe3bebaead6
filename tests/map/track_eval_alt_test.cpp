// The range evaluation's lowest and highest altitude take every point of the range, its first
// and its last among them. Feet by hand: 410 m / 0.3048 = 1345.1 ft, 900 m = 2952.8 ft,
// 300 m = 984.3 ft, 1000 m = 3280.8 ft.
#include "track_tools_fixture.h"

#include "core/settings.h"

#include <string>
#include <vector>

using namespace map;

namespace {

// Each test reads the evaluation box through its labels, after a range has been marked and
// evaluated in feet.
class TrackEvalAlt : public test::TrackTools {
protected:
    void SetUp() override
    {
        TrackTools::SetUp();
        // Keeps the last lines handed to the box hook, so the test sees what auswert_renew
        // produced.
        eval_hooks.box = [this](const std::vector<EvalLine>& l) { box = l; };
    }
    void TearDown() override
    {
        // Puts metres back even when a case fails midway, so feet never leak into the next test.
        core::alt_fak = 1.0f;
        core::alt_unit = "m";
        TrackTools::TearDown();
    }
    // Finds the line whose label is the language text of that number; "(no line)" makes a missing
    // line fail as a readable mismatch instead of a crash.
    std::string value_of(int text) const
    {
        const std::string t = core::lang_text(text);
        for (const EvalLine& l : box)
            if (l.label == t) return l.value;
        return "(no line)";
    }
    std::vector<EvalLine> box;
};

}   // namespace

TEST_F(TrackEvalAlt, TheRangesFirstAndLastPointCountForItsAltitudes)
{
    struct Case {
        const char* what;
        std::vector<int> alts;
        // a and b bound the range by point index; low and high are metres as range_stats gives
        // them.
        int a, b, low, high;
        const char *low_ft, *high_ft;
    } cases[] = {
        {"lowest at the first point", {410, 500, 600, 550, 480}, 0, 4, 410, 600, "1345 ft", "1969 ft"},
        {"highest at the first point", {900, 500, 520, 430, 416}, 0, 4, 416, 900, "1365 ft", "2953 ft"},
        {"lowest at the last point", {500, 600, 550, 520, 300}, 0, 4, 300, 600, "984 ft", "1969 ft"},
        {"highest at the last point", {500, 600, 550, 520, 1000}, 0, 4, 500, 1000, "1640 ft", "3281 ft"},
        {"a range inside, lowest at its first", {100, 410, 500, 600, 550, 50}, 1, 4, 410, 600, "1345 ft", "1969 ft"},
        {"a range inside, highest at its first", {1000, 900, 500, 520, 430, 2000}, 1, 4, 430, 900, "1411 ft",
         "2953 ft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_track(int(c.alts.size()));
        for (size_t i = 0; i < c.alts.size(); ++i) track_pts[i].alt = int16_t(c.alts[i]);
        const RangeStats s = range_stats(c.a, c.b);
        EXPECT_EQ(s.alt_low, c.low);
        EXPECT_EQ(s.alt_high, c.high);
        // Feet are metres divided by this factor: 416 m / 0.3048 = 1364.8, shown as "1365 ft".
        core::alt_fak = 0.3048f;
        core::alt_unit = "ft";
        track_sel_from = c.a;
        track_sel_to = c.b;
        // Emptied first, so lines left from an earlier case cannot satisfy the checks.
        box.clear();
        auswert_renew();   // the altitudes and the unit changed under the same range
        EXPECT_EQ(value_of(4535), c.low_ft);
        EXPECT_EQ(value_of(4536), c.high_ft);
        core::alt_fak = 1.0f;
        core::alt_unit = "m";
    }
}
