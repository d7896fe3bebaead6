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

std::string wp_fields(int k)
{
    const core::wayp_rec& w = core::wayp[k];
    std::string lat, lon;
    deg_fields(w.pos(), lat, lon);
    return "D," + w.name() + "," + lat + lon + date_time(w.time) + "," + w.comment() + " ";
}

}  // namespace

void wpplus_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    const std::string nl = core::crlf;
    std::string out = "Datum," + datum + "," + datum + ",0,0,0,0,0" + nl;
    write_begin(job, "Waypoint+ TXT file");
    for_chosen_waypoints(job, [&](int k) { out += "WP," + wp_fields(k) + nl; });
    for_chosen_routes(job, [&](int r) {
        out += "RN," + std::to_string(r) + " ," + core::rou[size_t(r)].name.str() + nl;
        for (int k : route_points(core::rou[size_t(r)])) out += "RP," + wp_fields(k) + nl;
    });
    write_finish(job, core::selfil_name, out);
}

void wpplus_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    std::string head = lines.empty() ? std::string() : lines[0].text;
    if (core::str_token(head, ',') != "Datum") {
        platform::msgbox(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_lesen(core::str_token(head, ','), kWgs);
    read_records_begin(job);
    RouteCollector route(job);

    for (size_t li = 1; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ',');
        if (key == "WP" || key == "RP") {
            if (core::str_token(rest, ',') != "D") {
                read_stop_text(2450);
                return;
            }
            core::wp_in_rec rec;
            rec.name = core::str_token(rest, ',');
            std::string lat = core::str_token(rest, ',');
            std::string lon = core::str_token(rest, ',');
            rec.time = core::date_parse_en(core::str_token(rest, ',') + " 00:00:00");
            core::str_token(rest, ',');
            rec.comment = vb::trim(core::str_token(rest, ','));
            rec.prox = 0;
            rec.symb_disp = 0;
            rec.alt = -32768;
            geo::grid_text_to_pos("", lon, lat, rec.pos);
            read_insert(job, rec);
            if (key == "RP") {
                route.add_key(rec.name.str());
            } else if (route.named()) {
                route.give();
                route.start("");
            }
        } else if (key == "RN") {
            route.give();
            core::str_token(rest, ',');
            route.start(rest.empty() ? std::string("_") : rest);
        }
        if (job.progress(lines[li].end)) break;
    }
    route.give();
    read_finish(job, &keep);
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
    std::vector<TextLine> lines = track_file_lines(job);
    std::string head = lines.empty() ? std::string() : lines[0].text;
    if (core::str_token(head, ',') != "Datum") {
        job.reached_end = false;
        platform::msgbox(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(core::str_token(head, ','), kWgs);
    bool first = true;
    for (size_t li = 1; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        if (core::str_token(rest, ',') != "TP") continue;
        if (core::str_token(rest, ',') != "D") {
            platform::msgbox(core::lang_text(2450, path_msg(core::selfil_name)), platform::vbCritical);
            break;
        }
        TrackPoint p;
        std::string lat = core::str_token(rest, ',');
        std::string lon = core::str_token(rest, ',');
        std::string date = core::str_token(rest, ',');
        p.time = core::date_parse_en(date + " " + core::str_token(rest, ','));
        p.pause = first || rest.find('1') != std::string::npos;
        p.section_col = first ? 1 : 0;
        p.alt = -32768;
        track_pos(p, "", lon, lat);
        if (!track_add(job, p)) break;
        first = false;
        if (track_progress(job, lines[li].end)) break;
    }
    job.branch_end();
}

}  // namespace formats
