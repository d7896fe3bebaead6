#include "formats/gardown.h"

#include "core/globals.h"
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
#include "map/window/track.h"
#include "platform/vb.h"

#include <algorithm>

namespace formats {

namespace {

const std::string kWgs = "100   WGS 84";

// Latitude (12) and longitude (13) fields (format 1 selected).
std::string pos_fields(const core::pos_rec& p)
{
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
    int y, mo, d, h, mi, s;
    time_parts(t, y, mo, d, h, mi, s);
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    return "    " + months.substr(size_t(3 * (mo - 1)), 3) + " " + vb::format(d, "00") + " " + vb::format(h, "00") + ":" +
           vb::format(mi, "00") + ":" + vb::format(s, "00") + " " + vb::format(y, "0000") + " ";
}

// Puts `s` into `t` from position `at` (1-based), at most `len` characters, the length kept.
void put(std::string& t, size_t at, size_t len, const std::string& s)
{
    t.replace(at - 1, std::min({len, s.size()}), s.substr(0, std::min(len, s.size())));
}

// Latitude, longitude and time of a "W  " or "T  " line whose name (if any) was taken off.
void fields(std::string& rest, core::pos_rec& pos, int32_t& time)
{
    std::string lat = core::str_token(rest, ' ');
    lat += "\xB0" + core::str_token(rest, ' ');
    std::string lon = core::str_token(rest, ' ');
    lon += "\xB0" + core::str_token(rest, ' ');
    rest = vb::mid(rest, 5);
    const std::string month = vb::ucase(core::str_token(rest, ' '));
    const std::string day = core::str_token(rest, ' ');
    const std::string clock = core::str_token(rest, ' ');
    const std::string year = core::str_token(rest, ' ');
    std::string t = "dd-MMM-yy hh:mm:ss";
    put(t, 4, 3, month);
    put(t, 1, 2, day);
    put(t, 11, 8, clock);
    put(t, 8, 2, vb::right(year, 2));
    time = core::date_parse(t);
    geo::grid_text_to_pos("", lon, lat, pos);
}

// A "D  " line: degrees and minutes in the job's datum, then the file's datum.
void datum_line(FormatKeeper& keep, const std::string& rest)
{
    keep.use_format(1);
    datum_lesen(rest, "100");
}

}  // namespace

void gardown_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    const std::string nl = core::crlf;
    std::string out = "D  " + datum_schreiben(kWgs) + nl;
    write_begin(job, "Gardown file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        std::string c = vb::trim(w.comment().substr(0, 16));
        if (!c.empty() && c[0] == '@') c[0] = '-';
        out += "W  " + w.name() + " " + pos_fields(w.pos()) + date_field(w.time) + c + nl;
    });
    for_chosen_routes(job, [&](int r) {
        const std::string num = vb::format(r + 1, "00 ");
        out += "R  " + num + core::rou[size_t(r)].name.str() + nl;
        for (core::Tokens t(core::rou[r].keys, '$'); !t.empty();) out += "WR " + vb::left(t.next(), 6) + nl;
        out += "E  " + num + nl;
    });
    write_finish(job, core::selfil_name, out);
}

void gardown_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    read_records_begin(job);
    RouteCollector route(job);
    for (const TextLine& l : lines) {
        const std::string type = vb::left(l.text, 3);
        std::string rest = vb::mid(l.text, 4);
        if (type == "D  ") {
            datum_line(keep, rest);
        } else if (type == "R  ") {
            core::str_token(rest, ' ');
            route.route.name = rest;
            route.route.colour = 0;
        } else if (type == "E  ") {
            route.give();
            route.start("");
        } else if (type == "W  ") {
            core::wp_in_rec rec;
            rec.name = core::str_token(rest, ' ');
            fields(rest, rec.pos, rec.time);
            rec.comment = vb::trim(rest);
            rec.prox = 0;
            rec.symb_disp = 0;
            rec.alt = -32768;
            read_insert(job, rec);
            if (route.named()) route.add_key(rec.name.str());
        } else if (type == "WR ") {
            const std::string name = core::pad_right(core::str_token(rest, ' ').substr(0, 6), 6);
            if (route.named()) route.add_key(name);
        }
        if (job.progress(l.end)) break;
    }
    read_finish(job, &keep);
}

// ---- the track -----------------------------------------------------------------------------------

void gardown_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    std::string out = "D  " + datum_schreiben(kWgs) + core::crlf;
    track_write_points(job, "Gardown file", [&](int i) {
        const map::track_rec& r = map::track_pts[size_t(i)];
        out += "T  " + pos_fields(r.pos) + date_field(r.time) + core::crlf;
    });
    job.finish(out);
}

void gardown_track_read(TrackReadJob& job)
{
    std::vector<TextLine> lines = track_file_lines(job);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    bool first_done = false;
    for (const TextLine& l : lines) {
        const std::string type = vb::left(l.text, 3);
        std::string rest = vb::mid(l.text, 4);
        if (type == "D  ") {
            datum_line(keep, rest);
            continue;
        }
        if (type != "T  ") continue;
        TrackPoint p;
        core::pos_rec pos;
        fields(rest, pos, p.time);
        p.lat = pos.lat;
        p.lon = pos.lon;
        p.alt = -32768;
        p.pause = track_gap_break(p.time);
        p.section_col = first_done ? 0 : 1;
        if (!track_add(job, p)) break;
        first_done = true;
        if (track_progress(job, l.end)) break;
    }
    job.branch_end();
}

}  // namespace formats
