#include "formats/streetatlas.h"

#include "core/globals.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "geo/textpos.h"
#include "core/track.h"
#include "platform/vb.h"

namespace formats {

namespace {

// "47.12345,008.25432," or "-33.86500,-151.20900," (format 0 selected).
std::string pos_fields(const core::pos_rec& p)
{
    std::string lat, lon;
    deg_fields(p, lat, lon);
    return vb::ltrim(lat) + vb::ltrim(lon);
}

// The file names no datum: format 0 in the job's datum, then the datum question.
void read_start(FormatKeeper& keep)
{
    keep.use_format(0);
    datum_lesen("-", "");
}

}  // namespace

void streetatlas_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_schreiben("");   // may offer WGS 84; the file carries no datum
    std::string out;
    write_begin(job, "StreetAtlas file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        out += pos_fields(w.pos()) + vb::trim(w.name()) + " " + vb::trim(w.comment()) + core::crlf;
    });
    write_finish(job, core::selfil_name, out);
}

void streetatlas_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    read_start(keep);
    read_records_begin(job);
    for (const TextLine& l : lines) {
        if (vb::trim(l.text).empty()) continue;   // a blank line is no waypoint
        std::string rest = l.text;
        core::wp_in_rec rec;
        const std::string lat = core::str_token(rest, ',');
        const std::string lon = core::str_token(rest, ',');
        const std::string text = vb::ucase(vb::trim(rest));
        rec.comment = text;
        rec.name = vb::left(text, 6);
        read_insert_at(job, rec, "", lon, lat);
        if (job.progress(l.end)) break;
    }
    read_finish(job, &keep);
}

// ---- the track -----------------------------------------------------------------------------------

void streetatlas_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_schreiben("");
    std::string out;
    track_write_points(job, "StreetAtlas file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        out += pos_fields(r.pos) + r.text + core::crlf;
    });
    job.finish(out);
}

void streetatlas_track_read(TrackReadJob& job)
{
    std::vector<TextLine> lines = track_file_lines(job);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    read_start(keep);
    bool first_done = false;
    for (const TextLine& l : lines) {
        if (vb::trim(l.text).empty()) continue;   // a blank line is no point
        std::string rest = l.text;
        TrackPoint p;
        const std::string lat = core::str_token(rest, ',');
        const std::string lon = core::str_token(rest, ',');
        p.text = vb::trim(rest);
        p.time = 0;
        p.pause = !first_done;
        p.section_col = first_done ? 0 : 1;
        p.alt = -32768;
        track_pos(p, "", lon, lat);
        if (!track_add(job, p)) break;
        first_done = true;
        if (track_progress(job, l.end)) break;
    }
    job.branch_end();
}

}  // namespace formats
