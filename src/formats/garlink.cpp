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

const std::string kWgs = "WGS-84";

// The head line of both files.
std::string head_line()
{
    return "Description:Lat/Lon,," + datum_schreiben(kWgs) + core::crlf;
}

// Latitude and longitude fields, each 12 characters and a blank (format 1 selected).
std::string pos_fields(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    north = geo::dec_point(north);
    east = geo::dec_point(east);
    return "0" + vb::mid(north, 3) + vb::left(north, 2) + vb::mid(east, 2) + vb::left(east, 1) + " ";
}

// "yy.mm.dd hh:nn" of a receiver time, with ":ss" when asked.
std::string date_field(int32_t t, bool seconds)
{
    int y, mo, d, h, mi, s;
    time_parts(t, y, mo, d, h, mi, s);
    std::string f = vb::format(y % 100, "00") + "." + vb::format(mo, "00") + "." + vb::format(d, "00") + " " +
                    vb::format(h, "00") + ":" + vb::format(mi, "00");
    if (seconds) f += ":" + vb::format(s, "00");
    return f + " ";
}

// The head line must name "Lat/Lon"; otherwise the user decides (text 2470): false on Cancel.
bool head_ok(const std::vector<TextLine>& lines)
{
    if (!lines.empty() && lines[0].text.find("Lat/Lon") != std::string::npos) return true;
    return platform::msgbox(core::lang_text(2470), platform::vbOKCancel | platform::vbExclamation |
                                                       platform::vbDefaultButton2) != platform::vbCancel;
}

// Two-digit years: 00-29 are 2000-2029, the others 1930-1999.
int full_year(const std::string& two)
{
    int y = vb::cint(vb::val(two));
    return y < 30 ? 2000 + y : 1900 + y;
}

// The days since 1989-12-31 of the "yy.mm.dd" at the start of `f` (empty parts count 0).
double day_of(const std::string& f)
{
    return vb::date_serial(full_year(vb::mid(f, 1, 2)), vb::cint(vb::val(vb::mid(f, 4, 2))),
                           vb::cint(vb::val(vb::mid(f, 7, 2)))) -
           core::time_base;
}

// "hh:nn:ss" (or "hh:nn") as a fraction of a day; anything else is a type mismatch.
double time_of_day(const std::string& field)
{
    const std::string t = vb::trim(field);
    int part[3] = {0, 0, 0}, n = 0;
    size_t i = 0;
    while (true) {
        size_t j = t.find(':', i);
        std::string p = t.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (p.empty() || p.size() > 2 || p.find_first_not_of("0123456789") != std::string::npos || n == 3) vb::raise(13);
        part[n++] = std::stoi(p);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    if (n < 2 || part[0] > 23 || part[1] > 59 || part[2] > 59) vb::raise(13);
    return (part[0] * 3600 + part[1] * 60 + part[2]) / 86400.0;
}

}  // namespace

void garlink_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    std::string out = head_line();
    write_begin(job, "Garlink file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        std::string c = w.comment();
        if (!c.empty() && c[0] == '@') c[0] = '-';
        out += w.name() + " " + pos_fields(w.pos()) + date_field(w.time, false) + c + core::crlf;
    });
    write_finish(job, core::selfil_name, out);
}

void garlink_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    if (!head_ok(lines)) return;
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(lines.empty() ? std::string() : lines[0].text, kWgs);
    read_records_begin(job);
    for (size_t li = 1; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        core::wp_in_rec rec;
        rec.name = core::str_token(rest, ' ');
        const std::string lat = core::str_token(rest, ' ');
        const std::string lon = core::str_token(rest, ' ');
        rec.time = vb::clng(day_of(rest) * 86400.0 + 1);
        rec.comment = vb::mid(rest, 16);
        read_insert_at(job, rec, "", lon, lat);
        if (job.progress(lines[li].end)) break;
    }
    read_finish(job, &keep);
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
    std::vector<TextLine> lines = track_file_lines(job);
    if (!head_ok(lines)) {
        job.reached_end = false;
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(lines.empty() ? std::string() : lines[0].text, kWgs);
    track_titel_set("Garlink import");
    bool first_done = false;
    for (size_t li = 1; li < lines.size(); ++li) {
        const std::string& l = lines[li].text;
        TrackPoint p;
        const double when = day_of(vb::mid(l, 27, 8)) + time_of_day(vb::mid(l, 36, 8));
        p.time = vb::clng(std::floor(when * 86400.0 + 0.5));
        p.pause = track_gap_break(p.time);
        p.section_col = first_done ? 0 : 1;
        p.alt = -32768;
        track_pos(p, "", vb::mid(l, 14, 12), vb::mid(l, 1, 12));
        if (!track_add(job, p)) break;
        first_done = true;
        if (track_progress(job, lines[li].end)) break;
    }
    job.branch_end();
}

}  // namespace formats
