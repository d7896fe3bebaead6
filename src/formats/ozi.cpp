#include "formats/ozi.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/save.h"
#include "core/wayp_box.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "core/types.h"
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

#include <cmath>

namespace formats {

namespace {

const char kDelim = ',';
const std::string kWgs = "WGS 84";

std::string num_print(long long v) { return vb::str(double(v)) + " "; }

// Items 1 to 5 of a waypoint line: index, name, latitude, longitude, date, symbol.
std::string wp_head(int k)
{
    const core::wayp_rec& w = core::wayp[k];
    std::string lat, lon;
    deg_fields(w.pos(), lat, lon);
    return num_print(k + 1) + "," + w.name() + "," + lat + lon + vb::str(ozi_date(w.time)) + "," + num_print(w.symb);
}

std::string comment_out(const std::string& c)
{
    std::string r = c;
    for (char& ch : r)
        if (ch == ',') ch = '\xD1';
    return r;
}

}  // namespace

double ozi_date(int32_t t) { return double(t) / 86400.0 + core::time_base; }

int32_t ozi_time(double date, bool whole_days)
{
    double d = date - core::time_base;
    double s = whole_days ? std::floor(d) * 86400.0 : std::nearbyint(d * 86400.0);
    if (!(s >= -2147483648.0 && s <= 2147483647.0)) return 0;
    return int32_t(s);
}

std::string ozi_alt_text(int16_t alt)
{
    if (alt == -32768) return " -777";
    return " " + vb::cstr(vb::clng(alt / 0.3048));
}

int16_t ozi_alt_read(const std::string& field)
{
    std::string f = vb::trim(field);
    if (f.empty()) return -32768;
    double ft = vb::val(f);
    if (ft == -777) return -32768;
    return vb::cint(ft * 0.3048);
}

// ---- writing -------------------------------------------------------------------------------------

void ozi_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    write_begin(job, "OziExplorer file");
    const std::string nl = core::crlf;
    std::string& path = core::selfil_name;
    auto with_ext = [&](const char* ext) { return path.size() >= 4 ? path.substr(0, path.size() - 4) + ext : path + ext; };
    bool failed = false;

    if (job.options.find('W') != std::string::npos) {
        path = with_ext(".wpt");
        std::string out = "OziExplorer Waypoint File Version 1.0" + nl + datum + nl + "Reserved 2" + nl + "Reserved 3" + nl;
        for_chosen_waypoints(job, [&](int k) {
            const core::wayp_rec& w = core::wayp[k];
            out += wp_head(k) + ", 1, 3,   8388608,     65535," + comment_out(w.comment()) + ", 0, 0, 0, " +
                   ozi_alt_text(w.alt) + nl;
        });
        failed = job.aborted || core::op_abort || !text_file_write(path, out);
    }
    if (!failed && job.options.find('R') != std::string::npos && !job.aborted) {
        path = with_ext(".rte");
        std::string out = "OziExplorer Route File Version 1.0" + nl + datum + nl + "Reserved 2" + nl + "Reserved 3" + nl;
        for_chosen_routes(job, [&](int r) {
            const std::string rn = vb::format(job.rou_count - 1, "0 ");
            out += "R," + rn + "," + core::rou[size_t(r)].name.str() + "," + nl;
            int point = 0;
            for (int k : route_points(core::rou[size_t(r)])) {
                const std::string& c = core::wayp[k].comment();
                out += "W," + rn + "," + vb::format(++point, "0 ") + "," + wp_head(k) +
                       ", 1, 0,   8388608,     65535," + c.substr(0, c.find(',')) + ", 0, 0" + nl;
            }
        });
        failed = core::op_abort || !text_file_write(path, out);
    }

    core::job_window().report(core::lang_text(2580, job.wp_count, job.rou_count));
    job.pointer.busy(false);
    // a cancelled save leaves the old files as they were
    if (!failed && !job.aborted && !core::op_abort) core::job_window().set_result("OK");
}

// ---- reading -------------------------------------------------------------------------------------

void ozi_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    if (lines.empty() || (lines[0].text.find("OziExplorer Waypoint File") == std::string::npos &&
                          lines[0].text.find("OziExplorer Route File") == std::string::npos)) {
        platform::msgbox(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_lesen(lines.size() > 1 ? lines[1].text : std::string(), kWgs);
    read_records_begin(job);
    // a route is counted when it is handed over with its points
    RouteCollector route(job);

    for (size_t li = 4; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        if (vb::trim(rest).empty()) break;
        std::string first = vb::trim(core::str_token(rest, kDelim));
        bool route_point = false;
        if (first == "R") {
            route.give();
            core::str_token(rest, kDelim);
            std::string name = vb::trim(core::str_token(rest, kDelim));
            route.start(name.empty() ? std::string("_") : name);
            if (job.progress(lines[li].end)) break;
            continue;
        }
        if (first == "W") {
            route_point = true;
            for (int i = 0; i < 3; ++i) core::str_token(rest, kDelim);
        } else if (route.named()) {
            route.give();
            route.start("");
        }
        core::wp_in_rec rec;
        rec.name = core::str_token(rest, kDelim);
        std::string lat = core::str_token(rest, kDelim);
        std::string lon = core::str_token(rest, kDelim);
        rec.time = ozi_time(vb::val(core::str_token(rest, kDelim)), true);
        rec.symb_disp = vb::cint(vb::val(core::str_token(rest, kDelim)));
        for (int i = 0; i < 4; ++i) core::str_token(rest, kDelim);
        std::string desc = vb::trim(core::str_token(rest, kDelim));
        for (char& ch : desc)
            if (ch == '\xD1') ch = ',';
        rec.comment = desc;
        for (int i = 0; i < 3; ++i) core::str_token(rest, kDelim);
        rec.alt = ozi_alt_read(core::str_token(rest, kDelim));
        rec.prox = 0;
        geo::grid_text_to_pos("", lon, lat, rec.pos);
        read_insert(job, rec);
        if (route_point) route.add_key(rec.name.str());
        if (job.progress(lines[li].end)) break;
    }
    route.give();
    read_finish(job, &keep);
}

// ---- the track (".plt") ------------------------------------------------------------------------------

void ozi_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    const std::string nl = core::crlf;
    const std::string title = track_titel();
    std::string out = "OziExplorer Track Point File Version 2.0" + nl + datum + nl + "Altitude is in Feet" + nl +
                      "Reserved 3" + nl + "0,2,255," + title.substr(0, title.find(',')) + ",0" + nl +
                      num_print(job.to - job.from + 1) + nl;
    track_write_points(job, "OziExplorer file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        std::string lat, lon;
        deg_fields(r.pos, lat, lon);
        out += lat + lon + num_print(r.pause ? 1 : 0) +
               (r.alt == -32768 ? std::string(", -777,") : ", " + vb::cstr(vb::clng(r.alt / 0.3048)) + ",") +
               vb::str(ozi_date(r.time)) + nl;
    });
    job.finish(out);
}

void ozi_track_read(TrackReadJob& job)
{
    std::vector<TextLine> lines = track_file_lines(job);
    if (lines.empty() || lines[0].text.find("OziExplorer Track Point File") == std::string::npos) {
        job.reached_end = false;
        platform::msgbox(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(lines.size() > 1 ? lines[1].text : std::string(), kWgs);
    if (lines.size() > 4) {
        std::string l5 = lines[4].text;
        for (int i = 0; i < 3; ++i) core::str_token(l5, kDelim);
        track_titel_set(core::str_token(l5, kDelim));
    }
    std::string waiting;
    bool first_done = false;
    for (size_t li = 6; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        if (vb::trim(rest).empty()) continue;
        if (vb::trim(core::token_n(rest, kDelim, 3)) == "3") {
            waiting = vb::trim(core::token_n(rest, kDelim, 4));
            continue;
        }
        TrackPoint p;
        std::string lat = core::str_token(rest, kDelim);
        std::string lon = core::str_token(rest, kDelim);
        std::string code = core::str_token(rest, kDelim);
        p.pause = !first_done || code.find('1') != std::string::npos;
        p.section_col = !first_done || !waiting.empty() ? 1 : 0;
        p.text = waiting;
        waiting.clear();
        p.alt = ozi_alt_read(core::str_token(rest, kDelim));
        p.time = ozi_time(vb::val(core::str_token(rest, kDelim)), false);
        track_pos(p, "", lon, lat);
        if (!track_add(job, p)) break;
        first_done = true;
        if (track_progress(job, lines[li].end)) break;
    }
    job.branch_end();
}

}  // namespace formats
