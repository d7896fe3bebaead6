#include "formats/wpplus.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "core/track.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace formats {

namespace {

const std::string kWgs = "WGS84";

// "mm/dd/yyyy,hh:nn:ss"
std::string date_time(int32_t t)
{
    int y, mo, d, h, mi, s;
    time_parts(t, y, mo, d, h, mi, s);
    return vb::format(mo, "00") + "/" + vb::format(d, "00") + "/" + vb::format(y, "0000") + "," + vb::format(h, "00") +
           ":" + vb::format(mi, "00") + ":" + vb::format(s, "00");
}

// The fields of a waypoint; a comma would end the name (the comment is the rest of the line and
// keeps its commas): `changed` set when one became "-".
std::string wp_fields(int k, bool& changed)
{
    const core::wayp_rec& w = core::wayp[k];
    std::string lat, lon;
    deg_fields(w.pos(), lat, lon);
    // the reader takes a comment that begins with a comma for a doubled separator: a blank
    // before it (the reader trims the comment) keeps it as it is
    const std::string comment = one_line(w.comment());
    return "D," + held_text(w.name(), ",", '-', changed) + "," + lat + lon + date_time(file_time(w.time)) + "," +
           (comment.starts_with(",") ? " " : "") + comment + " ";
}

}   // namespace

void wpplus_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    const std::string nl = core::crlf;
    std::string out = "Datum," + datum + "," + datum + ",0,0,0,0,0" + nl;
    write_begin(job, "Waypoint+ TXT file");
    int changed = 0;
    for_chosen_waypoints(job, [&](int k) {
        bool c = false;
        out += "WP," + wp_fields(k, c) + nl;
        changed += c;
    });
    for_chosen_routes(job, [&](int r) {
        // a route without points is none the read keeps, and a route name last in the file
        // without its points reads as a file cut short: it is not written
        const std::vector<int> points = route_points(core::rou[size_t(r)]);
        if (points.empty()) {
            --job.rou_count;
            return;
        }
        out += "RN," + std::to_string(r) + " ," + one_line(core::rou[size_t(r)].name.str()) + nl;
        bool c = false;
        for (int k : points) out += "RP," + wp_fields(k, c) + nl;
    });
    shortfall_changed(job.shortfall, changed, "Waypoint+");
    write_finish(job, core::selfil_name, out);
}

namespace {

// The kinds of records a line of the format holds, by its key (the first word up to its comma).
unsigned wpplus_line_kind(std::string_view key)
{
    key = key.substr(0, key.find(','));
    if (key == "WP") return core::held_waypoints;
    if (key == "RN") return core::held_routes;
    if (key == "RP") return core::held_waypoints | core::held_routes;
    if (key == "TP") return core::held_track;
    return 0;
}

}   // namespace

void wpplus_wp_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    WpDecoded d = wpplus_wp_decode(bytes);
    if (!d.recognised) {
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    file_kinds_note(bytes, wpplus_line_kind);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_lesen(d.datum, kWgs);
    WpApplySteps steps;
    steps.keep = &keep;
    steps.time = [](const WpStep& it) { return core::date_parse_en(it.when); };
    wp_apply(job, d, steps);
}

// ---- the track -----------------------------------------------------------------------------------

void wpplus_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    const std::string nl = core::crlf;
    std::string out = "Datum," + datum + "," + datum + ",0,0,0,0,0" + nl;
    track_write_points(job, "Waypoint+ TXT file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        std::string lat, lon;
        deg_fields(r.pos, lat, lon);
        out += "TP,D," + lat + lon + date_time(r.time) + ", " + (r.pause ? "1" : "0") + " " + nl;
    });
    job.finish(out);
}

void wpplus_track_read(TrackReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    TrackDecoded d = wpplus_track_decode(bytes);
    if (!d.recognised) {
        job.reached_end = false;
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    file_kinds_note(bytes, wpplus_line_kind);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(d.datum, kWgs);
    TrackApplySteps steps;
    steps.time = [](const TrackStep& it) { return core::date_parse_en(it.when); };
    track_apply(job, d, steps);
}

}   // namespace formats
