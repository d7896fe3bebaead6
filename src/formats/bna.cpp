#include "formats/bna.h"

#include "core/count_text.h"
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
#include <map>

namespace formats {

namespace {

// The point line of a position; empty when the position format has no text for it (a point
// outside the grid's area), as such a line would not read back.
std::string point_line(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    if (east.empty() || north.empty()) return {};
    if (list_window().posform_index() == 0) {
        east = vb::left(east, 10);
        north = vb::left(north, 10);
        east = (east.rfind("W", 0) == 0 ? "-" : "") + vb::mid(east, 2);
        north = (north.rfind("S", 0) == 0 ? "-" : "") + vb::mid(north, 3);
    }
    if (!pos_texts_hold(p, {zone, east, north})) return {};
    return (zone.empty() ? std::string() : zone + ",") + east + "," + north;
}

// A text between the header's quotes: BNA has no way to write a quote inside one, so a quote
// becomes an apostrophe (a comma inside the quotes is read back as part of the text); a line
// break is a blank.
std::string quoted(const std::string& text)
{
    std::string t = one_line(text);
    std::replace(t.begin(), t.end(), '"', '\'');
    return "\"" + t + "\"";
}

}   // namespace

void bna_wp_write(WpWriteJob& job)
{
    const std::string nl = core::crlf;
    std::string out;
    write_begin(job, "BNA file");
    // A route point is read back as the first waypoint of the file at its place: the written
    // point line of each waypoint, with the key of the first waypoint written there.
    std::map<std::string, std::string> at_line;
    int unwritable = 0;
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        const std::string line = point_line(w.pos());
        if (line.empty()) {
            ++unwritable;
            --job.wp_count;
            return;
        }
        at_line.emplace(line, core::wayp_name(k));
        out += quoted(w.name()) + "," + quoted(vb::trim(w.comment())) + ",1" + nl + line + nl;
    });
    int left_out = 0, other_point = 0;
    for_chosen_routes(job, [&](int r) {
        // the count is that of the point lines that follow: a key that names no waypoint or a
        // point outside the grid writes none, and would otherwise take the next record's header
        // for a point; a route without any point is not written (its count would be 0)
        std::vector<std::string> lines;
        for (int k : route_points(core::rou[size_t(r)])) {
            std::string line = point_line(core::wayp[k].pos());
            if (line.empty()) {
                ++left_out;
                continue;
            }
            const auto at = at_line.find(line);
            if (at != at_line.end() && at->second != core::wayp_name(k)) ++other_point;
            lines.push_back(std::move(line));
        }
        if (lines.empty()) {
            // (a route without any point is no route the readers keep)
            if (!route_points(core::rou[size_t(r)]).empty()) --job.rou_count;
            return;
        }
        out += "\"Route" + vb::str(job.rou_count) + " \"," + quoted(core::rou[size_t(r)].name.str()) + "," +
               vb::str(-double(lines.size())) + " " + nl;
        for (const std::string& l : lines) out += l + nl;
    });
    ListWindow& lw = list_window();
    if (unwritable > 0)
        shortfall_add(job.shortfall, core::lang_text(core::count_text(core::wp_outside_grid_texts, unwritable), unwritable, lw.posform_text(), path_msg(core::selfil_name)));
    if (left_out > 0)
        shortfall_add(job.shortfall, core::lang_text(core::count_text(core::rp_outside_grid_texts, left_out), left_out, lw.posform_text(), path_msg(core::selfil_name)));
    shortfall_route_points(job.shortfall, other_point, "BNA");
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
    // a segment runs up to the next break, at most to the end of the range; its header counts the
    // point lines written (a point outside the grid's area is left out and counted)
    std::vector<std::string> segment;
    auto segment_end = [&] {
        if (segment.empty()) return;
        out += "\"Track\",\"Track\"," + vb::str(-double(segment.size())) + " " + nl;
        for (const std::string& l : segment) out += l + nl;
        segment.clear();
    };
    track_write_points(job, "BNA file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        if (r.pause) segment_end();
        std::string line = point_line(r.pos);
        if (line.empty()) {
            ++job.unwritable;
            --job.count;
            return;
        }
        segment.push_back(std::move(line));
    });
    segment_end();
    if (job.unwritable > 0)
        job.shortfall = core::lang_text(core::count_text(core::tp_outside_grid_texts, job.unwritable), job.unwritable, list_window().posform_text(),
                                        path_msg(core::selfil_name));
    job.finish(out);
}

namespace {

// A head line holds a waypoint when its count (the field after its last comma) is 1; its point
// line has no quotes.
unsigned bna_line_kind(std::string_view line)
{
    if (line.empty() || line.front() != '"') return 0;
    const size_t comma = line.rfind(',');
    return comma != std::string_view::npos && vb::trim(std::string(line.substr(comma + 1))) == "1"
               ? unsigned(core::held_waypoints)
               : 0u;
}

}   // namespace

void bna_track_read(TrackReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    // a waypoint record beside the track's: its name goes with a save of the track alone
    file_kinds_note(bytes, bna_line_kind, true);
    TrackDecoded d = bna_track_decode(bytes);
    track_apply(job, d, {});
}

}   // namespace formats
