#include "formats/bna.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "core/track.h"
#include "formats/listwin.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>

namespace formats {

namespace {

std::string point_line(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    if (list_window().posform_index() == 0) {
        east = vb::left(east, 10);
        north = vb::left(north, 10);
        east = (east.rfind("W", 0) == 0 ? "-" : "") + vb::mid(east, 2);
        north = (north.rfind("S", 0) == 0 ? "-" : "") + vb::mid(north, 3);
    }
    return (zone.empty() ? std::string() : zone + ",") + east + "," + north;
}

// A text between the header's quotes: BNA has no way to write a quote inside one, so a quote
// becomes an apostrophe (a comma inside the quotes is read back as part of the text).
std::string quoted(std::string t)
{
    std::replace(t.begin(), t.end(), '"', '\'');
    return "\"" + t + "\"";
}

}   // namespace

void bna_wp_write(WpWriteJob& job)
{
    const std::string nl = core::crlf;
    std::string out;
    write_begin(job, "BNA file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        out += quoted(w.name()) + "," + quoted(vb::trim(w.comment())) + ",1" + nl + point_line(w.pos()) + nl;
    });
    for_chosen_routes(job, [&](int r) {
        // the count is that of the point lines that follow: a key that names no waypoint
        // writes none, and would otherwise take the next record's header for a point
        const std::vector<int> points = route_points(core::rou[size_t(r)]);
        out += "\"Route" + vb::str(job.rou_count) + " \"," + quoted(core::rou[size_t(r)].name.str()) + "," +
               vb::str(-double(points.size())) + " " + nl;
        for (int k : points) out += point_line(core::wayp[k].pos()) + nl;
    });
    write_finish(job, core::selfil_name, out);
}

void bna_wp_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    WpDecoded d = bna_wp_decode(bytes);
    wp_apply(job, d, {});
}


// ---- the track -----------------------------------------------------------------------------------

void bna_track_write(TrackWriteJob& job)
{
    const std::string nl = core::crlf;
    std::string out;
    int left = 0;
    track_write_points(job, "BNA file", [&](int i) {
        if (left <= 0) {
            // a segment runs up to the next break, at most to the end of the range
            int n = 1;
            while (i + n <= job.to && !core::track_pts[size_t(i + n)].pause) ++n;
            out += "\"Track\",\"Track\"," + vb::str(-n) + " " + nl;
            left = n;
        }
        out += point_line(core::track_pts[size_t(i)].pos) + nl;
        --left;
    });
    job.finish(out);
}

void bna_track_read(TrackReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    TrackDecoded d = bna_track_decode(bytes);
    track_apply(job, d, {});
}

}   // namespace formats
