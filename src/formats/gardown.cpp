/*
 * Writes and reads Gardown text files of waypoints, routes and track points. Both writers select
 * position format 1 through a FormatKeeper, put a "D  " datum line first and build the whole text
 * in one string, which write_finish or job.finish receives. pos_fields and date_field give the
 * fixed columns that waypoint and track lines share. Both readers take the file's bytes and decode
 * them, and they stop with text 2430 when the layout is not recognised. They then note which
 * record kinds the lines hold and apply the decoded steps, where a head step reads the datum line.
 */
#include "formats/gardown.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "core/track.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>

namespace formats {

namespace {

// The datum written into the "D  " line of both writers; its leading "100" is also the fallback
// datum_lesen receives in datum_line.
const std::string kWgs = "100   WGS 84";

// Latitude (12) and longitude (13) fields (format 1 selected).
std::string pos_fields(const core::pos_rec& p)
{
    // The slices below count from 1 (vb::mid, vb::left) and depend on the fixed layout that format
    // 1 gives pos_to_grid_text. They take the latitude's first character, its third and fourth,
    // and six characters from its sixth on. From the longitude they take four leading characters
    // and six from its sixth on. Each minute column gets a trailing "0".
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    north = geo::dec_point(north);
    east = geo::dec_point(east);
    return vb::mid(north, 1, 1) + vb::mid(north, 3, 2) + " " + vb::mid(north, 6, 6) + "0 " + vb::left(east, 4) + " " +
           vb::mid(east, 6, 6) + "0 ";
}

// "    Nov 05 20:49:22 1998 " (25 characters).
std::string date_field(int32_t t)
{
    // The month must be 1..12: the month names stand three characters apiece, so month 11 reads
    // substr(30, 3), "Nov".
    int y, mo, d, h, mi, s;
    time_parts(t, y, mo, d, h, mi, s);
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    return "    " + months.substr(size_t(3 * (mo - 1)), 3) + " " + vb::format(d, "00") + " " + vb::format(h, "00") +
           ":" + vb::format(mi, "00") + ":" + vb::format(s, "00") + " " + vb::format(y, "0000") + " ";
}

// A "D  " line: degrees and minutes in the job's datum, then the file's datum.
void datum_line(FormatKeeper& keep, const std::string& rest)
{
    // Format 1 is selected before the datum is read, so the position columns of the following
    // lines are read in that format.
    keep.use_format(1);
    datum_lesen(rest, "100");
}

}   // namespace

void gardown_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    const std::string nl = core::crlf;
    // The datum line goes first in the text, before any record, so that readers meet it as their
    // head step.
    std::string out = "D  " + datum_schreiben(kWgs) + nl;
    write_begin(job, "Gardown file");
    // Collects each written name with its waypoint index; report() puts names that several
    // waypoints share into the job's shortfall.
    NameRepeats names;
    RouteCopies copies;
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        names.add(one_line(w.name()), k);
        // The comment is cut to 16 characters and then trimmed; a leading "@" becomes "-".
        std::string c = vb::trim(one_line(w.comment()).substr(0, 16));
        if (!c.empty() && c[0] == '@') c[0] = '-';
        out += "W  " + one_line(w.name()) + " " + pos_fields(w.pos()) + date_field(file_time(w.time)) + c + nl;
    });
    for_chosen_routes(job, [&](int r) {
        // The route number is one-based, with two digits and a trailing blank: route index 0 gives
        // "01 ", which is used in both the "R  " and the "E  " line.
        const std::string num = vb::format(r + 1, "00 ");
        // a route without a name is read as none: "_" stands for it, as the readers show it
        const std::string name = one_line(core::rou[size_t(r)].name.str());
        out += "R  " + num + (vb::trim(name).empty() ? std::string("_") : name) + nl;
        // a route point names its waypoint by name alone
        std::vector<std::string> points;
        int shared = 0;
        // Route keys are separated by "$"; empty keys between separators are skipped.
        for (core::Tokens t(core::rou[r].keys, '$'); !t.empty();) {
            const std::string_view key = t.next();
            if (key.empty()) continue;
            const int k = core::wayp_find(key, -1, core::wayp_anz);
            // A key that matches no waypoint among the first wayp_anz still gets a "WR " line,
            // named by its first six characters.
            const std::string name = one_line(k >= 0 ? core::wayp[k].name() : vb::left(key, 6));
            // Only points that found their waypoint are counted as sharing a repeated name; the
            // count goes with the route to RouteCopies.
            if (k >= 0) shared += names.shared(name, k);
            out += "WR " + name + nl;
            points.push_back(name);
        }
        copies.add(name, std::move(points), shared);
        out += "E  " + num + nl;
    });
    names.report(job.shortfall, "Gardown");
    copies.report(job.shortfall, "Gardown");
    write_finish(job, core::selfil_name, out);
}

namespace {

// The kinds of records a line of the format holds, by its first word.
unsigned gardown_line_kind(std::string_view key)
{
    // A "WR " line counts as both a waypoint and a route record, since it names a waypoint inside
    // a route.
    if (key == "W") return core::held_waypoints;
    if (key == "WR") return core::held_waypoints | core::held_routes;
    if (key == "R") return core::held_routes;
    if (key == "T") return core::held_track;
    return 0;
}

}   // namespace

void gardown_wp_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    WpDecoded d = gardown_wp_decode(bytes);
    // An unrecognised file is left before the FormatKeeper is made, so the position format and
    // datum stay untouched.
    if (!d.recognised) {
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    file_kinds_note(bytes, gardown_line_kind);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    WpApplySteps steps;
    steps.keep = &keep;
    steps.head = [&](const WpStep& it) {
        datum_line(keep, it.text);
        return true;
    };
    // The point's date text goes to core::date_parse, the same parser the track reader uses.
    steps.time = [](const WpStep& it) { return core::date_parse(it.when); };
    wp_apply(job, d, steps);
}

// ---- the track -----------------------------------------------------------------------------------

void gardown_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    // The track file, like the waypoint file, begins with the WGS 84 datum line in format 1.
    std::string out = "D  " + datum_schreiben(kWgs) + core::crlf;
    track_write_points(job, "Gardown file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        out += "T  " + pos_fields(r.pos) + date_field(r.time) + core::crlf;
    });
    job.finish(out);
}

void gardown_track_read(TrackReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    TrackDecoded d = gardown_track_decode(bytes);
    if (!d.recognised) {
        // Marks the track read as not finished, so the caller can tell an unreadable file from a
        // completed one.
        job.reached_end = false;
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    file_kinds_note(bytes, gardown_line_kind);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    TrackApplySteps steps;
    steps.head = [&](const TrackStep& it) {
        datum_line(keep, it.extra);
        return true;
    };
    steps.time = [](const TrackStep& it) { return core::date_parse(it.when); };
    track_apply(job, d, steps);
}

}   // namespace formats
