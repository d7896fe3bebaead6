#include "formats/ozi.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/save.h"
#include "core/wayp_box.h"
#include "core/count_text.h"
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

#include <algorithm>
#include <cmath>

namespace formats {

namespace {

const char kDelim = ',';
const std::string kWgs = "WGS 84";

std::string num_print(long long v) { return vb::str(double(v)) + " "; }

// A text field: OziExplorer writes a comma inside a field as character 209, which the reader
// turns back into a comma; a line break is a blank.
std::string field(std::string_view t)
{
    std::string r = one_line(t);
    std::replace(r.begin(), r.end(), ',', '\xD1');
    return r;
}

// Items 1 to 5 of a waypoint line: index, name, latitude, longitude, date, symbol.
std::string wp_head(int k)
{
    const core::wayp_rec& w = core::wayp[k];
    std::string lat, lon;
    deg_fields(w.pos(), lat, lon);
    return num_print(k + 1) + "," + field(w.name()) + "," + lat + lon + vb::str(ozi_date(file_time(w.time))) + "," +
           num_print(w.symb);
}

// The file of the pair: the chosen path with `ext` in place of its last four characters, spelled
// as the chosen one ("TOUR.WPT" with "TOUR.RTE"), or a file there whose name differs from that
// only in case ("TOUR.rte" beside "Tour.wpt"; of several the first by name); the chosen file
// itself when it is the `ext` file.
std::string pair_path(const std::string& chosen, const char* ext)
{
    if (chosen.size() < 4) return chosen + ext;
    const std::string tail = chosen.substr(chosen.size() - 4);
    if (vb::lcase(tail) == ext) return chosen;
    return core::companion_on_disk(chosen.substr(0, chosen.size() - 4) + core::spelt_like(ext, tail),
                                   std::string::npos);
}

bool has(const std::string& opts, char c) { return opts.find(c) != std::string::npos; }

}   // namespace

std::vector<core::WriteTarget> ozi_wp_files(const std::string& chosen, const std::string& opts)
{
    std::vector<core::WriteTarget> files;
    if (has(opts, 'W')) files.push_back({pair_path(chosen, ".wpt"), "W", core::held_waypoints});
    if (has(opts, 'R')) files.push_back({pair_path(chosen, ".rte"), "R", core::held_waypoints | core::held_routes});
    return files;
}

// ---- writing -------------------------------------------------------------------------------------

void ozi_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    write_begin(job, "OziExplorer file");
    const std::string nl = core::crlf;
    // The chosen path with the last four characters made ".wpt" and ".rte". The list's file is
    // the waypoint file: the save command takes its name from core::selfil_name, which names it
    // after the job, whichever file was written last.
    const std::string chosen = core::selfil_name;
    std::string path = chosen;
    auto with_ext = [&chosen](const char* ext) { return pair_path(chosen, ext); };
    if (job.options.find('W') != std::string::npos) core::selfil_name = with_ext(".wpt");
    bool failed = false;

    if (job.options.find('W') != std::string::npos) {
        path = with_ext(".wpt");
        TextOut file(path);
        std::string& out = file.text;
        out += "OziExplorer Waypoint File Version 1.0" + nl + datum + nl + "Reserved 2" + nl + "Reserved 3" + nl;
        for_chosen_waypoints(job, [&](int k) {
            const core::wayp_rec& w = core::wayp[k];
            out += wp_head(k);
            out += ", 1, 3,   8388608,     65535,";
            out += field(w.comment());
            out += ", 0, 0, 0, ";
            out += ozi_alt_text(w.alt);
            out += nl;
            file.piece();
        });
        failed = job.aborted || core::op_abort || !file.keep();
    }
    if (!failed && job.options.find('R') != std::string::npos && !job.aborted) {
        path = with_ext(".rte");
        TextOut file(path);
        std::string& out = file.text;
        out += "OziExplorer Route File Version 1.0" + nl + datum + nl + "Reserved 2" + nl + "Reserved 3" + nl;
        for_chosen_routes(job, [&](int r) {
            const std::vector<int> points = route_points(core::rou[size_t(r)]);
            // a route line without its point lines is what a file cut short after it shows: a
            // route none of whose points is in the list (which a read drops all the same) is left
            // out of the file
            if (points.empty()) return;
            const std::string rn = vb::format(job.rou_count - 1, "0 ");
            out += "R," + rn + "," + field(core::rou[size_t(r)].name.str()) + "," + nl;
            int point = 0;
            // a route point line carries the whole comment: its "@" part tells the reader which
            // of two waypoints of one name the route runs through
            for (int k : points) {
                out += "W," + rn + "," + vb::format(++point, "0 ") + "," + wp_head(k) +
                       ", 1, 0,   8388608,     65535," + field(core::wayp[k].comment()) + ", 0, 0" + nl;
            }
            file.piece();
        });
        failed = core::op_abort || !file.keep();
        // the route file alone: it holds the waypoints of the routes, each with its whole line
        if (job.options.find('W') == std::string::npos)
            for (int k = 0; k <= core::wayp_anz; ++k)
                if (std::binary_search(job.route_keys.begin(), job.route_keys.end(), core::wayp_name(k)))
                    ++job.wp_count;
    }

    job.pointer.busy(false);
    // a cancelled save leaves the old files as they were; a failed one has shown why
    if (job.aborted || core::op_abort) {
        core::write_cancelled();
    } else if (!failed) {
        core::write_placed(core::lang_text(core::count_text(core::wp_rou_written_texts, job.wp_count, job.rou_count),
                                           job.wp_count, job.rou_count),
                           job.left_out(with_ext(has(job.options, 'W') ? ".wpt" : ".rte")));
        if (job.complete()) core::job_window().set_result("OK");
    }
}

// ---- reading -------------------------------------------------------------------------------------

void ozi_wp_read(WpReadJob& job)
{
    // The waypoints go into the table as their lines are decoded, the file read block by block.
    auto decode = [&job](WpSink sink) {
        LineCursor lines = job_file_lines(job.file_len);
        return ozi_wp_decode_to(lines, std::move(sink));
    };
    const WpDecoded head = wp_decode_head(decode);
    if (!head.recognised) {
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_lesen(head.datum, kWgs);
    WpApplySteps steps;
    steps.keep = &keep;
    // a waypoint line is rarely shorter than 60 bytes
    wp_apply_decoding(job, steps, size_t(std::max(job.file_len, 0LL) / 60), decode);
}

// ---- the track (".plt") ------------------------------------------------------------------------------

void ozi_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    const std::string nl = core::crlf;
    const std::string title = track_titel();
    TextOut file(core::selfil_name);
    std::string& out = file.text;
    out += "OziExplorer Track Point File Version 2.0" + nl + datum + nl + "Altitude is in Feet" + nl + "Reserved 3" +
           nl + "0,2,255," + title.substr(0, title.find(',')) + ",0" + nl + num_print(job.to - job.from + 1) + nl;
    std::string lat, lon;
    track_write_points(job, "OziExplorer file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        deg_fields(r.pos, lat, lon);
        out += lat;
        out += lon;
        out += r.pause ? " 1 " : " 0 ";   // num_print of the flag
        if (r.alt == -32768) {
            out += ", -777,";
        } else {
            out += ", ";
            out += vb::cstr(vb::clng(r.alt / 0.3048));
            out += ',';
        }
        out += vb::str(ozi_date(r.time));
        out += nl;
        file.piece();
    });
    job.finish(file);
}

void ozi_track_read(TrackReadJob& job)
{
    // The file is read as far as the decoding goes: a file far longer than the track table is
    // read only up to the point that finds the table full.
    auto decode = [&job](TrackSink sink) {
        LineCursor lines = job_file_lines(job.file_len);
        return ozi_track_decode_to(lines, std::move(sink));
    };
    const TrackDecoded d = track_head(decode);
    if (!d.recognised) {
        job.reached_end = false;
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    datum_lesen(d.datum, kWgs);
    track_apply_decoding(job, d, {}, decode);
}

}   // namespace formats
