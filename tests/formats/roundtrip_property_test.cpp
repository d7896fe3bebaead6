// Every writer and its reader, as a property over random lists and tracks full of the awkward
// cases (roundtrip_cases.h): what the write job saves with "OK" reads back to the same data, and a
// write that cannot hold the list leaves no "OK" and counts in a box, by kind, exactly what will
// not come back. A fixed set of seeds runs
// here; tests/fuzz/roundtrip_fuzz.cpp lets the fuzzer choose the cases.
#include "formats_fixture.h"
#include "roundtrip_cases.h"

namespace {

// The number of seeds: `fixed`, or ROUNDTRIP_SEEDS for a longer search by hand.
uint64_t seeds(uint64_t fixed)
{
    const char* v = std::getenv("ROUNDTRIP_SEEDS");
    return v && *v ? std::strtoull(v, nullptr, 10) : fixed;
}

class RoundTrip : public test::FormatsTest {
protected:
    roundtrip::Host host;

    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        roundtrip::corpscon_templates([this](const std::string& n, const std::string& b) { dir().write(n, b); });
        host.reset_tables = [this] { reset_tables(); };
        host.add_wp = [](const roundtrip::Wp& w) { add_wp(w.name, w.comment, {w.lat, w.lon}, w.time, 0, 0, 0, w.alt); };
        host.path = [this](const std::string& n) { return path(n); };
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    static std::string lines(const std::vector<std::string>& faults)
    {
        std::string s;
        for (const std::string& x : faults) s += "\n  " + x;
        return s;
    }
};

TEST_F(RoundTrip, EveryWaypointWriterReadsBackOrSaysWhatIsMissing)
{
    const std::vector<int> ds = roundtrip::datums();
    for (uint64_t seed = 1; seed <= seeds(12); ++seed) {
        for (const roundtrip::Format& f : roundtrip::waypoint_formats()) {
            roundtrip::Draw d(seed * 1000 + uint64_t(f.posform));
            const roundtrip::Table t = roundtrip::make_table(d, f.posform);
            const int datum = d.chance(70) ? geo::datum_wgs : ds[d.below(uint32_t(ds.size()))];
            const std::vector<std::string> faults = roundtrip::waypoints(host, f, t, datum);
            EXPECT_TRUE(faults.empty()) << roundtrip::describe(f) << " seed " << seed << " datum "
                                        << geo::datum[size_t(datum)].name << ":" << lines(faults);
        }
    }
}

TEST_F(RoundTrip, EveryTrackWriterReadsBackOrSaysWhatIsMissing)
{
    const std::vector<int> ds = roundtrip::datums();
    for (uint64_t seed = 1; seed <= seeds(8); ++seed) {
        for (const roundtrip::Format& f : roundtrip::track_formats()) {
            roundtrip::Draw d(seed * 7919 + uint64_t(f.posform));
            const std::vector<roundtrip::TrackPt> pts = roundtrip::make_track(d, f.posform);
            const int datum = d.chance(70) ? geo::datum_wgs : ds[d.below(uint32_t(ds.size()))];
            const std::vector<std::string> faults = roundtrip::track(host, f, pts, datum);
            EXPECT_TRUE(faults.empty()) << roundtrip::describe(f) << " seed " << seed << " datum "
                                        << geo::datum[size_t(datum)].name << ":" << lines(faults);
        }
    }
}

// Lists the search found, each through the whole round trip: routes through two waypoints the
// file writes under one name, which its reader ties to the first of them. A route
// that reads back with the points of an earlier one is removed by the read as a copy: the write
// counts all its points.
TEST_F(RoundTrip, RoutesThatReadBackAsACopyAreCounted)
{
    const int32_t lat = roundtrip::semi(-23.07), lon = roundtrip::semi(-43.37);
    // Gardown keeps no "@" comment; the own text list spells "<X" and ";X" alike, as "-X"
    const struct {
        roundtrip::Format format;
        std::vector<roundtrip::Wp> wps;
    } lists[] = {
        {{"Gardown", "l.gd", 0},
         {{"DUP", "@1a", lat, lon}, {"DUP", "@2b, x", lat, lon + 99999}, {"X", "", lat + 99999, lon}}},
        {{"Roamkit", "l.txt", 0}, {{"<X", "", lat, lon}, {";X", "", lat, lon + 99999}, {"Y", "", lat + 99999, lon}}},
        {{"Roamkit", "l.txt", 3, 1}, {{"<X", "", lat, lon}, {";X", "", lat, lon + 99999}, {"Y", "", lat + 99999, lon}}},
    };
    const std::vector<std::vector<std::vector<int>>> cases = {
        {{0, 2}, {1, 2}},                          // the second through the other of the pair
        {{1, 2}, {0, 2}},                          // the first through it
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}},        // one point of five
        {{0, 1, 1}, {0, 0, 1, 0}, {0, 1, 1, 1}},   // a copy between two that are not
    };
    for (const auto& list : lists) {
        for (const auto& routes : cases) {
            roundtrip::Table t;
            t.wps = list.wps;
            for (const std::vector<int>& points : routes)
                t.routes.push_back({"R" + std::to_string(t.routes.size()), points});
            const std::vector<std::string> faults = roundtrip::waypoints(host, list.format, t, geo::datum_wgs);
            EXPECT_TRUE(faults.empty()) << roundtrip::describe(list.format) << " routes "
                                        << testing::PrintToString(routes) << ":" << lines(faults);
        }
    }
}

// Nameless routes all read back numbered alike (the search found these): a nameless route whose
// only waypoint the file cannot hold (near the pole, in MGRS) is written without points and not
// read back; the route read next is the one after it, whether that came back whole or lost the
// point of a waypoint of a repeated name.
TEST_F(RoundTrip, ANamelessRouteWrittenWithoutPointsTakesNoRouteRead)
{
    const int32_t lat = roundtrip::semi(-23.07), lon = roundtrip::semi(-43.37);
    const int32_t pole_lat = roundtrip::semi(-88.3), pole_lon = roundtrip::semi(-163.8);
    const std::vector<roundtrip::Wp> wps = {{"POLE", "", pole_lat, pole_lon},
                                            {"<X", "", lat, lon},
                                            {";X", "", lat, lon + 99999},
                                            {"Y", "", lat + 99999, lon}};
    const std::vector<std::vector<roundtrip::Route>> cases = {
        {{"", {0}}, {"", {1, 3}}},       // the next nameless route comes back whole
        {{"", {0}}, {"<r", {1, 2}}},     // it loses the point of ";X", read as "-X", that of "<X"
        {{"", {0}}, {"Tour", {2, 3}}},   // a named one
    };
    for (const auto& routes : cases) {
        roundtrip::Table t;
        t.wps = wps;
        t.routes = routes;
        const std::vector<std::string> faults =
            roundtrip::waypoints(host, {"Roamkit", "l.txt", 4, 1}, t, geo::datum_wgs);
        EXPECT_TRUE(faults.empty()) << "second route " << roundtrip::show(routes[1].name) << ":" << lines(faults);
    }
}

// A list whose last route has no points (the search found it): such a route does not come back,
// and the file must not read as cut short after its name.
TEST_F(RoundTrip, ARouteWithoutPointsLastInTheListReadsBackQuietly)
{
    const int32_t lat = roundtrip::semi(-23.07), lon = roundtrip::semi(-43.37);
    roundtrip::Table t;
    t.wps = {{"A", "", lat, lon}, {"B", "", lat, lon + 99999}};
    t.routes = {{"x y", {0, 1}}, {"Tour", {}}};
    for (const roundtrip::Format& f : roundtrip::waypoint_formats()) {
        if (!f.routes) continue;
        const std::vector<std::string> faults = roundtrip::waypoints(host, f, t, geo::datum_wgs);
        EXPECT_TRUE(faults.empty()) << roundtrip::describe(f) << ":" << lines(faults);
    }
}

}   // namespace

namespace {

// What the box of a write that will not read back says, per format: the count and the kind of
// records (texts changed, waypoints of one name, route points, points outside the grid).
TEST_F(RoundTrip, TheBoxSaysHowManyAndWhichRecordsWillNotComeBack)
{
    using W = roundtrip::Wp;
    const int32_t lat = roundtrip::semi(46.95), lon = roundtrip::semi(7.44);   // Bern
    const int32_t far_lat = roundtrip::semi(-33.9), far_lon = roundtrip::semi(151.2);
    const int32_t pole_lat = roundtrip::semi(-88.3), pole_lon = roundtrip::semi(-163.8);
    const struct Case {
        const char *word, *file;
        int posform;
        std::vector<W> wps;
        std::vector<std::string> routes;          // keys of one route each
        std::vector<std::pair<int, int>> boxes;   // text number and count, in order
    } cases[] = {
        // a comma in a name, where the format has no way to write one
        {"Waypoint+", "w.txt", 0, {{"A,B", "", lat, lon}, {"C", "x, y", lat + 99999, lon}}, {}, {{9350, 1}}},
        {"Fugawi", "f.txt", 0, {{"A,B", "c, d", lat, lon}, {"C", "x, y", lat + 99999, lon}}, {}, {{9350, 2}}},
        {"CORPSCON", "c.geo", 0, {{";X", "", lat, lon}, {"A,B", "", lat + 99999, lon}}, {}, {{9350, 2}}},
        // two waypoints of one name told apart by "@" comments, and a route through the second
        {"Gardown",
         "g.gd",
         0,
         {{"DUP", "@1 a", lat, lon}, {"DUP", "@2 b", lat + 99999, lon}},
         {"DUP   @2 b$"},
         {{9353, 1}, {9351, 1}}},
        // routes through each of them to one more waypoint: the second reads back as a copy of
        // the first and goes, with both its points
        {"Gardown",
         "g.gd",
         0,
         {{"DUP", "@1 a", lat, lon}, {"DUP", "@2 b", lat + 99999, lon}, {"X", "", lat + 199999, lon}},
         {"DUP   @1 a$X     $", "DUP   @2 b$X     $"},
         {{9353, 1}, {9354, 2}}},
        // ... the same the other way round: the point of the first is lost, the second goes
        {"Gardown",
         "g.gd",
         0,
         {{"DUP", "@1 a", lat, lon}, {"DUP", "@2 b", lat + 99999, lon}, {"X", "", lat + 199999, lon}},
         {"DUP   @2 b$X     $", "DUP   @1 a$X     $"},
         {{9353, 1}, {9351, 1}, {9354, 2}}},
        {"Garlink", "g.swp", 0, {{"DUP", "@1 a", lat, lon}, {"DUP", "@2 b", lat + 99999, lon}}, {}, {{9353, 1}}},
        // StreetAtlas reads name and comment as one upper-case text, its first 6 characters the
        // name: "DUP @1" twice, and "abc" as "ABC"
        {"StreetAtlas",
         "s.txt",
         0,
         {{"DUP", "@1", lat, lon},
          {"DUP", "@12", lat + 99999, lon},
          {"abc", "", lat + 199999, lon},
          {"ABC", "", lat + 299999, lon},
          {"DUP", "@2", lat + 399999, lon}},
         {},
         {{9353, 2}}},
        // names the own text list spells alike
        {"Roamkit",
         "r.txt",
         0,
         {{"<X", "", lat, lon}, {";X", "", lat + 99999, lon}},
         {"<X    $;X    $"},
         {{9353, 1}, {9351, 1}}},   // the reader ties "-X" to the first: the point of ";X" is lost
        // BNA in the Swiss grid: a waypoint and a route point outside it
        {"Atlas",
         "b.bna",
         6,
         {{"IN", "", lat, lon}, {"OUT", "", far_lat, far_lon}},
         {"IN    $OUT   $", "OUT   $"},
         {{9400, 1}, {9352, 2}}},
        // the own text list in MGRS: a waypoint near the south pole has no position text there;
        // the points of the routes through it are left out with it, and counted
        {"Roamkit",
         "m.txt",
         4,
         {{"IN", "", lat, lon}, {"POLE", "", pole_lat, pole_lon}},
         {"IN    $POLE  $IN    $", "POLE  $"},
         {{9400, 1}, {9352, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        reset_tables();
        roundtrip::use(c.posform, geo::datum_wgs);
        for (const W& w : c.wps) host.add_wp(w);
        for (const std::string& keys : c.routes) add_route("R" + std::to_string(core::rou_anz + 2), keys);
        std::string box;
        const std::string format = std::string(c.word) == "Roamkit" ? "Roamkit Text" : c.word;
        for (const auto& [number, n] : c.boxes) {
            if (!box.empty()) box += core::crlf;
            const std::string p = formats::path_msg(path(c.file));
            // the text in the form its count takes
            int shown = number;
            for (const auto& forms : core::all_count_texts)
                if (forms[0] == number) shown = core::count_text(forms, n);
            box += number == 9400 || number == 9352 ? core::lang_text(shown, n, lw.posform[size_t(c.posform)], p)
                                                    : core::lang_text(shown, n, format, p);
        }
        test::Scripted s;
        expect_job(s);
        if (std::string(c.word) == "Fugawi") s.input("Fugawi", "3");
        s.box(box, platform::vbOK, true);
        core::selfil_name = path(c.file);
        core::wp_fmt = c.word;
        EXPECT_EQ(run_job("W_CWR"), "");
    }
}

}   // namespace
