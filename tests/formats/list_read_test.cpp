// A file read into the main list through the job "W_O" with the real main window: the lines the
// read leaves in the list (before the re-sort that follows it) stand exactly as if each had been
// put at its place as it came, after the equal lines before it, for every sort key the list has,
// with files in random order full of lines that sort alike, read into an empty list, added to a
// filled one and read again over themselves at moved positions.
#include "support/c_numbers.h"
#include "app/mainwin_support.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "formats/formats.h"
#include "platform/collate.h"
#include "support/progdir.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <optional>
#include <random>

namespace {

struct Line {
    std::string text;
    int data = 0;
    bool marked = false;
    bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os)
{
    *os << '"' << l.text << "\" " << l.data << (l.marked ? " marked" : "");
}

std::vector<Line> list_now()
{
    std::vector<Line> r;
    for (int i = 0; i < core::wayp_box.count(); ++i)
        r.push_back({core::wayp_box.line(i), core::wayp_box.item_data(i), core::wayp_box.selected(i)});
    return r;
}

// Stands between the list and its view: notes the lines as they arrive (and the lines that
// were there before the first), and passes every notification on.
class Recorder : public core::WaypBoxObserver {
public:
    core::WaypBoxObserver* next = nullptr;
    std::optional<std::vector<Line>> before;
    std::vector<Line> added;
    int removed = 0;
    // A waypoint read again: its line changed in place stands for the line removed and added.
    bool record_changes = false;
    std::vector<int> replaced;

    void line_inserted(int pos) override
    {
        if (!before) {
            before = list_now();
            before->erase(before->begin() + pos);
        }
        added.push_back({core::wayp_box.line(pos), core::wayp_box.item_data(pos), core::wayp_box.selected(pos)});
        if (next) next->line_inserted(pos);
    }
    void line_removed(int pos) override
    {
        ++removed;
        if (next) next->line_removed(pos);
    }
    void list_reset() override
    {
        if (next) next->list_reset();
    }
    void line_changed(int pos) override
    {
        if (record_changes) {
            replaced.push_back(core::wayp_box.item_data(pos));
            added.push_back({core::wayp_box.line(pos), core::wayp_box.item_data(pos), core::wayp_box.selected(pos)});
        }
        if (next) next->line_changed(pos);
    }
    void marks_changed(int first, int last) override
    {
        if (next) next->marks_changed(first, last);
    }
    void current_changed(int pos) override
    {
        if (next) next->current_changed(pos);
    }
    void head_changed() override
    {
        if (next) next->head_changed();
    }
    void count_changed() override
    {
        if (next) next->count_changed();
    }
};

// The list as the list box built it before: every line inserted where an upper bound of its sort
// key puts it, one after the other.
std::vector<Line> one_by_one(std::vector<Line> list, const std::vector<Line>& added)
{
    std::vector<std::string> keys;
    for (const Line& l : list) keys.push_back(platform::list_sort_key(l.text));
    for (const Line& l : added) {
        const std::string key = platform::list_sort_key(l.text);
        const auto at = std::upper_bound(keys.begin(), keys.end(), key) - keys.begin();
        keys.insert(keys.begin() + at, key);
        list.insert(list.begin() + at, l);
    }
    return list;
}

int ties(const std::vector<Line>& list)
{
    int n = 0;
    for (size_t i = 1; i < list.size(); ++i)
        n += platform::list_sort_key(list[i - 1].text) == platform::list_sort_key(list[i].text) ? 1 : 0;
    return n;
}

// An OziExplorer waypoint file: the first waypoint (the reference point of an empty list) at
// 47 N 8 E, then groups of three in random order. The members of a group have the same name and
// comment but for their case, the same distance and bearing from the first waypoint (within the
// rounding of their texts), the same time, symbol and proximity, and two of them the same
// longitude, one the same latitude; each stands in a position cell of its own. `variant` gives
// another file with further members of the same groups.
std::string ozi_file(int variant, unsigned seed, double moved = 0)
{
    struct Wp {
        std::string name, comment;
        double lat, lon;
    };
    std::vector<Wp> wps;
    const char* names[][3] = {{"abc", "ABC", "Abc"}, {"aBc", "abC", "ABc"}};
    const char* comments[][3] = {{"summit", "SUMMIT", "Summit"}, {"sUMMIT", "Summit", "SUMMIT"}};
    for (int g = 0; g < 60; ++g) {
        const double d = (50.0 + 0.9 * g) / 111.2 * (g % 2 ? -1 : 1);   // north or south, degrees
        char num[8];
        std::snprintf(num, sizeof num, "%02d", g);
        const double lat = 47.0 + d, lon = 8.0 + 0.002 * variant;
        wps.push_back({std::string(names[variant][0]) + num, comments[variant][0], lat, lon});
        wps.push_back({std::string(names[variant][1]) + num, comments[variant][1], lat + (d > 0 ? 3e-4 : -3e-4), lon});
        wps.push_back({std::string(names[variant][2]) + num, comments[variant][2], lat, lon + 5e-4});
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> off(-0.5, 0.5);
    for (int k = 0; k < 60; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "R%d%03d", variant, k);
        wps.push_back({name, k % 2 ? "summit" : "Hut", 47.0 + off(rng), 8.0 + off(rng)});
    }
    std::shuffle(wps.begin(), wps.end(), rng);
    if (variant == 0) wps.insert(wps.begin(), {"HOME", "start", 47.0, 8.0});
    std::string out = "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    int n = 0;
    for (const Wp& w : wps) {
        const double mv = w.name == "HOME" ? 0 : moved;   // the reference point stays
        char line[200];
        test::c_snprintf(line, sizeof line, "%d,%s, %.6f, %.6f,, 0, 1, 3, 0, 65535,%s, 0, 0, 0, -777\r\n", ++n,
                      w.name.c_str(), w.lat + mv, w.lon - mv, w.comment.c_str());
        out += line;
    }
    return out;
}

class ListRead : public mainwin::MainWinTest, public testing::WithParamInterface<int> {
protected:
    Recorder rec;
    void SetUp() override
    {
        MainWinTest::SetUp();
        formats::formats_reset();
        start_settled();
        formats::formats_register();
        core::gar_symb = 1;
        core::gar_prox = true;
        app::sort_combo_fill();
        rec.next = core::wayp_box.observer;
        core::wayp_box.observer = &rec;
    }
    void TearDown() override
    {
        core::wayp_box.observer = rec.next;
        formats::formats_reset();
        MainWinTest::TearDown();
    }
    void choose_key(int text)
    {
        app::Form1& f = app::Form1::instance();
        for (int i = 0; i < f.sort->ListCount(); ++i)
            if (f.sort->List(i) == core::lang_text(text)) {
                test::Scripted s;   // the list is empty: nothing to sort, nothing to ask
                f.sort->setCurrentIndex(i);
                emit f.sort->activated(i);
                EXPECT_TRUE(s.done());
                return;
            }
        FAIL() << "no sort key " << text;
    }
    // Reads `file` with the job "W_O" and compares the list the read left (before the re-sort)
    // with the same lines put in one by one.
    // `again`: the file holds the list's waypoints at other positions (each conflict answered
    // "the new waypoint"); the list before is the one the read starts from, unmarked.
    void read_and_compare(const std::string& file, bool again = false)
    {
        dir.write("in.wpt", file);
        core::selfil_name = dir.file("in.wpt").string();
        core::wp_fmt = "OziExplorer";
        rec.before.reset();
        rec.added.clear();
        rec.replaced.clear();
        rec.record_changes = again;
        if (again) {
            rec.before = list_now();
            for (Line& l : *rec.before) l.marked = false;
        }
        std::optional<std::vector<Line>> read;
        auto sort = core::hooks.wayp_sort;
        core::hooks.wayp_sort = [&] {
            if (rec.before && !read) read = list_now();   // the first re-sort after lines came
            if (sort) sort();
        };
        {
            test::Scripted s;
            s.modal("op", app::Op::run_shown);
            app::job_run("W_O");
            EXPECT_TRUE(s.done());
        }
        core::hooks.wayp_sort = sort;
        if (!read) read = list_now();   // sorted by route membership: no re-sort follows
        rec.record_changes = false;
        ASSERT_TRUE(rec.before);
        EXPECT_EQ(rec.removed, 0);
        std::vector<Line> start = *rec.before;
        for (int d : rec.replaced) {
            auto it = std::find_if(start.begin(), start.end(), [d](const Line& l) { return l.data == d; });
            ASSERT_NE(it, start.end());
            start.erase(it);
        }
        const std::vector<Line> expected = one_by_one(start, rec.added);
        ASSERT_EQ(read->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*read)[i], expected[i]) << "line " << i;
            if (HasFailure()) return;
        }
        EXPECT_EQ(core::wayp_akt, expected[0].data);   // the read makes the first line current
        EXPECT_GT(ties(expected), 10) << "too few lines that sort alike to show their order";
    }
};

}   // namespace

TEST_P(ListRead, AFileReadPutsEveryLineWhereTheLineByLineInsertionPutIt)
{
    // A short track for the distance to the track, a route through some of the waypoints for
    // the route keys (all chosen for the distance to the routes).
    core::track_resize(1);
    core::track_pts[0].pos = deg(47.3, 8.1);
    core::track_pts[1].pos = deg(46.7, 7.9);
    choose_key(GetParam());
    core::rou.resize(2);
    core::rou[0].keys = "abc00 $ABC01 $Abc02 $";
    core::rou[1].keys = "abc02 $aBc03 $";
    core::rou_anz = 1;
    core::rou_sel = "11";

    read_and_compare(ozi_file(0, 7));
    ASSERT_EQ(core::wayp_anz, 240);
    // Added to the list: the new lines are marked and stand after the equal lines already there.
    read_and_compare(ozi_file(1, 11));
    ASSERT_EQ(core::wayp_anz, 480);
    // The first file again, every waypoint but the reference point 100 m further north-west:
    // each line read again gives way to its new line, which stands where removing the old one
    // and adding it puts it.
    core::hooks.einfueg_q = [](const core::wayp_rec&, core::wp_in_rec&, int) { return 4; };   // new, always
    read_and_compare(ozi_file(0, 7, 0.001), true);
    ASSERT_EQ(core::wayp_anz, 480);
    EXPECT_EQ(rec.replaced.size(), 240u);
}

INSTANTIATE_TEST_SUITE_P(EverySortKey, ListRead,
                         testing::Values(core::key_name, core::key_comment, core::key_dist, core::key_bear,
                                         core::key_near, core::key_age, core::key_first_deg, core::key_second_deg,
                                         core::key_symbol, core::key_route, core::key_route_dist, core::key_track_dist,
                                         core::key_prox),
                         [](const testing::TestParamInfo<int>& p) { return "Key" + std::to_string(p.param); });
