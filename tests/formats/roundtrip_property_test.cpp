// Every writer and its reader, as a property over random lists and tracks full of the awkward
// cases (roundtrip_cases.h): what the write job saves with "OK" reads back to the same data, and a
// write that cannot hold the list says so in a box and leaves no "OK". A fixed set of seeds runs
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

}   // namespace
