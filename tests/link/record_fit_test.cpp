// Received records against the data type the unit announced, through the download jobs and the
// receiver simulator: a record too short for its type, or one whose text runs past its end, is
// left out and told (never read from the bytes behind it into the lists); a record at its exact
// length, one whose trailing texts are absent, and one with bytes beyond its layout (as later
// units send) read whole. The records are laid out by hand from the published layouts (the
// support library's `wpt`, `rte_hdr`, `rte_link`, `trk_hdr`, `trk_point`); each type's length is
// checked against the table of the waypoint record codec first.
#include "app/op.h"
#include "core/count_text.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "link_fixture.h"
#include "platform/vb.h"

using namespace test::rec;
using test::SimPacket;

namespace {

// The data types' lengths from the codec's tables (fixed types), or of the fixed part before
// the ident (D105, D106, D108).
struct TypeLen {
    int dtype;
    size_t length;
    bool texts;   // the type ends in NUL-terminated texts
};
const TypeLen kTypes[] = {{100, 58, false}, {101, 63, false}, {102, 64, false}, {103, 60, false},
                          {104, 65, false}, {105, 10, true},  {106, 24, true},  {107, 65, false},
                          {108, 48, true},  {150, 115, false}, {151, 124, false}, {152, 124, false},
                          {154, 126, false}, {155, 127, false}};

Wpt wsrc(int dtype, int k)
{
    Wpt w;
    w.ident = "WPT" + std::to_string(k);
    w.lat = (k + 1) * 52000;
    w.lon = -(k + 1) * 41000;
    w.cmnt = "NOTE" + std::to_string(k);
    w.smbl = 18;
    w.color = 255;
    w.wpt_class = dtype == 108 ? 0 : dtype == 151 ? 2 : dtype == 106 ? 0 : 4;   // the user class
    // the last texts of D106 and D108 not empty: a record one byte short ends inside one
    w.lnk_ident = "LK";
    w.addr = "A";
    w.cross_road = "X";
    return w;
}

enum class Cut {
    Exact,         // as the type lays it out
    OneShort,      // its last byte missing
    Trailing,      // three bytes more than the layout
    IdentOpen,     // (text types) the record ends inside its ident
    TextsAbsent,   // (text types) the record ends after its ident's NUL
};
const char* cut_name(Cut c)
{
    switch (c) {
    case Cut::Exact: return "exact length";
    case Cut::OneShort: return "one byte short";
    case Cut::Trailing: return "three bytes beyond the layout";
    case Cut::IdentOpen: return "ending inside its ident";
    case Cut::TextsAbsent: return "ending after its ident";
    }
    return "";
}
bool fits(Cut c) { return c == Cut::Exact || c == Cut::Trailing || c == Cut::TextsAbsent; }

std::string cut_record(const TypeLen& t, std::string d, Cut c)
{
    switch (c) {
    case Cut::Exact: return d;
    case Cut::OneShort: d.pop_back(); return d;
    case Cut::Trailing: return d + "\x01\x7F\x10";
    case Cut::IdentOpen: return d.substr(0, t.length + 3);
    case Cut::TextsAbsent: return d.substr(0, d.find('\0', t.length) + 1);
    }
    return d;
}

class RecordFit : public test::TransferRuns {
protected:
    std::string run_job(const char* job)
    {
        test::TransferBoxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run(job);
        return op2();
    }
    static std::string told(int kept, int announced, int dtype)
    {
        return core::lang_text(core::count_text(core::records_received_of_texts, announced), kept, announced) + " " +
               core::lang_text(core::count_text(core::short_records_texts, 1), 1, dtype);
    }
};

}   // namespace

// Every waypoint type: three waypoints, the middle one cut; what the list holds and the result
// line.
TEST_F(RecordFit, AWaypointRecordIsReadOnlyWhenItsTypeFits)
{
    for (const TypeLen& t : kTypes) {
        for (Cut c : {Cut::Exact, Cut::OneShort, Cut::Trailing, Cut::IdentOpen, Cut::TextsAbsent}) {
            if (!t.texts && (c == Cut::IdentOpen || c == Cut::TextsAbsent)) continue;
            SCOPED_TRACE("D" + std::to_string(t.dtype) + ", the middle record " + cut_name(c));
            fresh_receiver({"P000", "L001", "A010", "A100", "D" + std::to_string(t.dtype)});
            std::vector<std::string> recs;
            for (int k = 0; k < 3; ++k) {
                Wpt w = wsrc(t.dtype, k);
                std::string d = wpt(t.dtype, w);
                if (t.texts) ASSERT_GT(d.size(), t.length);
                else ASSERT_EQ(d.size(), t.length);
                recs.push_back(k == 1 ? cut_record(t, d, c) : d);
            }
            sim->set_waypoints(recs);
            const std::string text = run_job("W_L");
            std::vector<std::string> names;
            for (int i = 0; i <= core::wayp_anz; ++i) names.push_back(vb::trim(core::wayp[size_t(i)].name()));
            // a D106 waypoint is named by its ident and link ident
            auto name = [&](int k) {
                if (t.dtype != 106 || (k == 1 && c == Cut::TextsAbsent)) return "WPT" + std::to_string(k);
                return "WPT" + std::to_string(k) + "-L";
            };
            if (fits(c)) {
                EXPECT_EQ(names, (std::vector<std::string>{name(0), name(1), name(2)})) << text;
                EXPECT_EQ(text.find(core::lang_text(core::count_text(core::records_received_of_texts, 3), 2, 3)), std::string::npos) << text;
                ASSERT_EQ(core::wayp_anz, 2);
                EXPECT_EQ(core::wayp[1].pos().lat, 2 * 52000);
                EXPECT_EQ(core::wayp[1].pos().lon, -2 * 41000);
                // the comment is the record's own (none where the record ends before it)
                if (t.dtype != 105 && t.dtype != 106 && c != Cut::TextsAbsent) {
                    EXPECT_EQ(core::wayp[1].comment(), "NOTE1");
                }
                if (c == Cut::TextsAbsent && t.dtype == 108) {
                    EXPECT_EQ(core::wayp[1].comment(), "");
                }
            } else {
                EXPECT_EQ(names, (std::vector<std::string>{name(0), name(2)})) << text;
                EXPECT_EQ(text, told(2, 3, t.dtype));
            }
        }
    }
}

// A route of three points: its header, a link or a point cut (D201 headers, D108 points, D210
// links); the route keeps what fits, the result line tells what was left out.
TEST_F(RecordFit, ARouteRecordIsReadOnlyWhenItsTypeFits)
{
    struct Case {
        const char* what;
        size_t at;        // the record cut (0 header, 1 point, 2 link, ...)
        int drop;         // bytes taken off its end (-n: n bytes appended)
        int dtype;        // its type (0: it fits)
        const char* keys; // the route's points
        const char* instructions;
    };
    const Case cases[] = {
        {"all whole", 0, 0, 0, "WPT0  $WPT1  $WPT2  $", "$&A$&A$"},
        {"header with bytes beyond its layout", 0, -2, 0, "WPT0  $WPT1  $WPT2  $", "$&A$&A$"},
        {"header one byte short", 0, 1, 201, "WPT0  $WPT1  $WPT2  $", "$&A$&A$"},
        {"point one byte short", 3, 1, 108, "WPT0  $WPT2  $", "$&A$"},
        {"link ending inside its ident", 2, 1, 210, "WPT0  $WPT1  $WPT2  $", "$$&A$"},
        {"link one byte short of its fixed part", 2, 4, 210, "WPT0  $WPT1  $WPT2  $", "$$&A$"},
        {"link without an ident", 2, 3, 0, "WPT0  $WPT1  $WPT2  $", "$&A$&A$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_receiver({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210"});
        std::vector<SimPacket> p;
        ASSERT_EQ(rte_hdr(201, 1, "TOUR").size(), 21u);
        ASSERT_EQ(rte_link(0, "LK").size(), 23u);
        p.push_back({29, rte_hdr(201, 1, "TOUR")});
        for (int k = 0; k < 3; ++k) {
            if (k > 0) p.push_back({98, rte_link(0, "")});
            p.push_back({30, wpt(108, wsrc(108, k))});
        }
        // the link's ident "" is one NUL: "link ending inside its ident" gives it a text
        if (c.at == 2) p[c.at].data = rte_link(0, "LK");
        std::string& d = p[c.at].data;
        if (c.drop >= 0) d.resize(d.size() - size_t(c.drop));
        else d += std::string(size_t(-c.drop), '\x05');
        sim->set_routes(p);
        const std::string text = run_job("R_L");
        ASSERT_EQ(core::rou_anz, 0) << text;
        EXPECT_EQ(core::rou[0].keys, c.keys) << text;
        if (c.at == 2) {
            EXPECT_EQ(core::rou[0].instructions, c.instructions) << text;
        }
        if (c.dtype == 0) {
            EXPECT_EQ(text, core::lang_text(core::count_text(core::routes_received_texts, 1), 1));
            EXPECT_EQ(vb::trim(core::rou[0].name.str()), "TOUR");
        } else {
            EXPECT_EQ(text.rfind(told(5, 6, c.dtype), 0), 0u) << text;
        }
    }
}

// A track of a header and three points (D310, D301): a point or the header cut.
TEST_F(RecordFit, ATrackRecordIsReadOnlyWhenItsTypeFits)
{
    struct Case {
        const char* what;
        size_t at;   // 0 the header, 1.. the points
        int drop;    // bytes taken off its end (-n: n bytes appended)
        int dtype;   // its type (0: it fits)
        int points;  // points kept
        const char* first_text;
    };
    const Case cases[] = {
        {"all whole", 0, 0, 0, 3, "LOG"},
        {"a point with bytes beyond its layout", 2, -3, 0, 3, "LOG"},
        {"a point one byte short", 2, 1, 301, 2, "LOG"},
        {"a point cut to its position", 2, 9, 301, 2, "LOG"},
        {"the header ending inside its ident", 0, 1, 310, 3, ""},
        {"the header of its two bytes alone", 0, 4, 310, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_receiver({"P000", "L001", "A010", "A100", "D108", "A301", "D310", "D301"});
        std::vector<SimPacket> p;
        p.push_back({99, trk_hdr("LOG")});
        for (int k = 0; k < 3; ++k) {
            TrkPt t;
            t.lat = (k + 1) * 52000;
            t.lon = -(k + 1) * 41000;
            t.time = uint32_t(1000000000 + 60 * k);
            t.alt = 100;
            t.new_trk = k == 0;
            p.push_back({34, trk_point(301, t)});
            ASSERT_EQ(p.back().data.size(), 21u);
        }
        std::string& d = p[c.at].data;
        if (c.drop >= 0) d.resize(d.size() - size_t(c.drop));
        else d += std::string(size_t(-c.drop), '\x05');
        sim->set_track(p);
        const std::string text = run_job("T_L");
        ASSERT_EQ(core::track_anz + 1, c.points) << text;
        EXPECT_EQ(core::track_pts[0].text, c.first_text);
        for (int i = 0; i <= core::track_anz; ++i) {
            const int k = c.dtype == 301 && i >= 1 ? i + 1 : i;   // the second point left out
            EXPECT_EQ(core::track_pts[size_t(i)].pos.lat, (k + 1) * 52000) << i;
            EXPECT_EQ(core::track_pts[size_t(i)].alt, 100) << i;
        }
        if (c.dtype == 0) EXPECT_EQ(text.find(core::lang_text(core::count_text(core::records_received_of_texts, 4), 3, 4)), std::string::npos) << text;
        else EXPECT_EQ(text, told(3, 4, c.dtype));
    }
}
