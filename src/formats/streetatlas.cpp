#include "formats/streetatlas.h"

#include "core/count_text.h"
#include "core/globals.h"
#include "core/lang.h"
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


}   // namespace

void streetatlas_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    no_datum_write_start(keep);
    std::string out;
    write_begin(job, "StreetAtlas file");
    // name and comment go into one text, which the reader cuts into a name again: two waypoints
    // of the list may come back under one key ("DUP" with "@1" and with "@12" both as "DUP @1")
    NameRepeats names;
    // a text holding a position as a line starts with reads back as a damaged line, not taken
    int damaged = 0;
    std::string damaged_names;
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        const std::string text = one_line(vb::trim(w.name()) + " " + vb::trim(w.comment()));
        names.add(streetatlas_key(text), k);
        if (streetatlas_text_read_as_damage(text) && ++damaged <= 5)
            damaged_names += (damaged > 1 ? ", " : "") + vb::trim(w.name());
        out += pos_fields(w.pos()) + text + core::crlf;
    });
    names.report(job.shortfall, "StreetAtlas");
    if (damaged > 0)
        shortfall_add(job.shortfall, core::lang_text(core::count_text(core::wp_text_holds_position_texts, damaged), damaged, damaged_names + (damaged > 5 ? ", ..." : ""),
                                                     path_msg(core::selfil_name)));
    write_finish(job, core::selfil_name, out);
}

void streetatlas_wp_read(WpReadJob& job) { no_datum_wp_read(job, streetatlas_wp_decode); }

// ---- the track -----------------------------------------------------------------------------------

void streetatlas_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    no_datum_write_start(keep);
    std::string out;
    int damaged = 0;
    track_write_points(job, "StreetAtlas file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        const std::string text = one_line(r.text);
        damaged += streetatlas_text_read_as_damage(text);
        out += pos_fields(r.pos) + text + core::crlf;
    });
    if (damaged > 0) shortfall_add(job.shortfall, core::lang_text(core::count_text(core::tp_text_holds_position_texts, damaged), damaged, path_msg(core::selfil_name)));
    job.finish(out);
}

void streetatlas_track_read(TrackReadJob& job) { no_datum_track_read(job, streetatlas_track_decode); }

}   // namespace formats
