// libFuzzer target: the own track file reader fed arbitrary bytes.
// Checks: no crash and no endless re-reading; the points it gives are the ones the file's layout
// allows (flag within 0..15, no negative time, the first point with a pause and a section); the
// table's room is kept; every point written back in the current version reads back the same.
#include "formats/trackfile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

void round_trip(const formats::TrackPoint& p)
{
    std::string bytes = formats::track_head_bytes("x") + formats::track_point_bytes(p);
    formats::TrackRead r = formats::track_read(bytes, 10);
    check(r.status == formats::TrackStatus::End && r.points.size() == 1);
    const formats::TrackPoint& b = r.points[0];
    check(b.lat == p.lat && b.lon == p.lon && b.time == p.time && b.text == p.text && b.alt == p.alt);
    check(b.pause && b.section_col == (p.section_col ? p.section_col : 1));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int room = size > 0 ? int(data[0] % 8) + 1 : 1;   // also a nearly full table
    formats::TrackRead r = formats::track_read(bytes, room);
    check(int(r.points.size()) <= room);
    if (!r.head_ok) {
        check(r.points.empty());
        return 0;
    }
    check(r.version <= formats::track_version);
    check(r.title.size() <= size);
    check(r.passes >= 1 && size_t(r.passes) <= size + 1);
    for (size_t i = 0; i < r.points.size(); ++i) {
        const formats::TrackPoint& p = r.points[i];
        check(p.time >= 0);
        check(p.section_col >= 0 && p.section_col <= 7);
        if (i == 0) check(p.pause && p.section_col != 0);
        round_trip(p);
    }
    // the same bytes with plenty of room read the same points as far as the small room went
    formats::TrackRead big = formats::track_read(bytes, 40000);
    if (r.status != formats::TrackStatus::Full) check(big.points.size() == r.points.size());
    return 0;
}
