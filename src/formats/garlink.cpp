/*
 * Writes and reads Garlink waypoint and track files: a head line naming "Lat/Lon" and the datum,
 * then one line in fixed columns per record. Writers select format 1 through a FormatKeeper, start
 * with head_line and build the whole text in one string; the waypoint writer also reports names
 * that several waypoints share. Readers decode the bytes, then let head_ok check the head text,
 * where the user may go on or stop. Only after that do they select format 1, read the datum (kWgs
 * as fallback) and apply the records. Waypoint dates are written to the minute, track dates to the
 * second.
 */
#include "formats/garlink.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "core/track.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>

namespace formats {

namespace {

// The datum named in the head line of both files, and the fallback that datum_lesen receives when
// reading.
const std::string kWgs = "WGS-84";

// The head line of both files.
std::string head_line() { return "Description:Lat/Lon,," + datum_schreiben(kWgs) + core::crlf; }

// Latitude and longitude fields, each 12 characters and a blank (format 1 selected).
std::string pos_fields(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    north = geo::dec_point(north);
    east = geo::dec_point(east);
    // Moves the first two characters of the latitude text and the first character of the longitude
    // text behind the rest, with a "0" in front. This relies on the layout that format 1 gives
    // pos_to_grid_text.
    return "0" + vb::mid(north, 3) + vb::left(north, 2) + vb::mid(east, 2) + vb::left(east, 1) + " ";
}

// "yy.mm.dd hh:nn" of a receiver time, with ":ss" when asked.
std::string date_field(int32_t t, bool seconds)
{
    int y, mo, d, h, mi, s;
    time_parts(t, y, mo, d, h, mi, s);
    // Only the last two digits of the year are kept: 1998 gives "98", 2005 gives "05".
    std::string f = vb::format(y % 100, "00") + "." + vb::format(mo, "00") + "." + vb::format(d, "00") + " " +
                    vb::format(h, "00") + ":" + vb::format(mi, "00");
    if (seconds) f += ":" + vb::format(s, "00");
    return f + " ";
}

// The head line must name "Lat/Lon"; otherwise the user decides (text 2470): false on Cancel.
bool head_ok(const std::string& head)
{
    // Any head containing "Lat/Lon" passes without a question. Otherwise the box's default button
    // is Cancel, and any answer other than Cancel lets the read go on.
    if (head.find("Lat/Lon") != std::string::npos) return true;
    if (platform::msgbox(core::lang_text(2470), platform::vbOKCancel | platform::vbExclamation |
                                                    platform::vbDefaultButton2) != platform::vbCancel)
        return true;
    read_stop_note();   // the user ended the read
    return false;
}

}   // namespace

void garlink_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    std::string out = head_line();
    write_begin(job, "Garlink file");
    NameRepeats names;
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        names.add(one_line(w.name()), k);
        std::string c = one_line(w.comment());
        // Only a leading "@" is replaced; the comment is neither trimmed nor shortened.
        if (!c.empty() && c[0] == '@') c[0] = '-';
        out += one_line(w.name()) + " " + pos_fields(w.pos()) + date_field(file_time(w.time), false) + c + core::crlf;
    });
    names.report(job.shortfall, "Garlink");
    write_finish(job, core::selfil_name, out);
}

void garlink_wp_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    WpDecoded d = garlink_wp_decode(bytes);
    // The head is checked before the FormatKeeper is made, so a stopped read changes neither the
    // position format nor the datum.
    if (!head_ok(d.datum)) return;
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(d.datum, kWgs);
    WpApplySteps steps;
    steps.keep = &keep;
    wp_apply(job, d, steps);
}

// ---- the track -----------------------------------------------------------------------------------

void garlink_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    std::string out = head_line();
    track_write_points(job, "Garlink file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        out += pos_fields(r.pos) + date_field(r.time, true) + core::crlf;
    });
    job.finish(out);
}

void garlink_track_read(TrackReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    TrackDecoded d = garlink_track_decode(bytes);
    // A stopped track read is marked as not having reached the end of the file.
    if (!head_ok(d.datum)) {
        job.reached_end = false;
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(d.datum, kWgs);
    // No steps are given: the track points apply with track_apply's own handling of heads and
    // times.
    track_apply(job, d, {});
}

}   // namespace formats
