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

}  // namespace

void bna_wp_write(WpWriteJob& job)
{
    const std::string nl = core::crlf;
    std::string out;
    write_begin(job, "BNA file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        out += "\"" + w.name() + "\",\"" + vb::trim(w.comment()) + "\",1" + nl + point_line(w.pos()) + nl;
    });
    for_chosen_routes(job, [&](int r) {
        // the count is that of the point lines that follow: a key that names no waypoint
        // writes none, and would otherwise take the next record's header for a point
        const std::vector<int> points = route_points(core::rou[size_t(r)]);
        out += "\"Route" + vb::str(job.rou_count) + " \",\"" + core::rou[size_t(r)].name.str() + "\"," +
               vb::str(-double(points.size())) + " " + nl;
        for (int k : points) out += point_line(core::wayp[k].pos()) + nl;
    });
    write_finish(job, core::selfil_name, out);
}

void bna_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    read_records_begin(job);
    std::string zone;
    size_t li = 0;
    // the position of the next point line; false at the end of the file
    auto next_point = [&](core::pos_rec& p) {
        if (li >= lines.size()) return false;
        std::string t = lines[li++].text;
        if (core::token_count(t, ',') > 2) zone = core::str_token(t, ',');
        std::string east = core::str_token(t, ',');
        geo::grid_text_to_pos(zone, east, t, p);
        return true;
    };
    auto plain = [](core::wp_in_rec& rec) {
        rec.time = 0;
        rec.prox = 0;
        rec.symb_disp = 0;
        rec.alt = -32768;
    };

    while (li < lines.size()) {
        std::string head = lines[li++].text;
        if (vb::val(core::token_n(head, ',', 3)) == 1) {
            core::wp_in_rec rec;
            core::str_token(head, '"');
            rec.name = core::str_token(head, '"');
            core::str_token(head, '"');
            rec.comment = core::str_token(head, '"');
            plain(rec);
            if (!next_point(rec.pos)) break;
            read_insert(job, rec);
        } else {
            RouteCollector route(job);
            core::str_token(head, ',');
            core::str_token(head, '"');
            route.start(core::str_token(head, '"'));
            core::str_token(head, ',');
            double n = -vb::val(head);
            do {
                core::pos_rec p;
                if (!next_point(p)) break;
                int k = -1;
                for (int i = 0; i <= core::wayp_anz && k < 0; ++i)
                    if (core::wayp[i].pos().lat == p.lat && core::wayp[i].pos().lon == p.lon) k = i;
                std::string name;
                if (k >= 0) {
                    name = core::wayp[k].name();
                } else {
                    name = vb::trim(vb::left(route.route.name.str(), 6));
                    core::wayp_name_unique(name, "", -1);
                    core::wp_in_rec rec;
                    rec.name = name;
                    rec.pos = p;
                    plain(rec);
                    read_insert(job, rec);
                    name = rec.name.str();
                }
                route.add_key(name);
                n -= 1;
            } while (n > 0);
            route.route.colour = 0;
            // counted as a route even when none of its points could be read
            if (route.route.keys.empty()) ++job.rou_count;
            route.give();
        }
        if (job.progress(lines[li - 1].end)) break;
    }
    read_finish(job, nullptr);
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
    std::vector<TextLine> lines = track_file_lines(job);
    std::string zone;
    double left = 0;
    bool first_done = false;
    size_t li = 0;
    while (li < lines.size()) {
        std::string line = lines[li++].text;
        TrackPoint p;
        p.pause = left <= 0;
        if (p.pause) {
            // a header: its count, then the point line
            left = -vb::val(core::token_n(line, ',', 3));
            if (li >= lines.size()) break;
            line = lines[li++].text;
        }
        left -= 1;
        if (core::token_count(line, ',') > 2) zone = core::str_token(line, ',');
        std::string east = core::str_token(line, ',');
        track_pos(p, zone, east, line);
        p.time = 0;
        p.alt = -32768;
        p.section_col = first_done ? 0 : 1;
        if (!track_add(job, p)) break;
        first_done = true;
        if (track_progress(job, lines[li - 1].end)) break;
    }
    job.branch_end();
}

}  // namespace formats
