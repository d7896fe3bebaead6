#include "formats/tracktext.h"

#include "core/count_text.h"
#include "core/progress.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "formats/foreign.h"
#include "formats/wptext.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/textpos.h"
#include "core/track.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace formats {

namespace {

// The position formats whose lines carry a zone field: those with a zone text (UTM, MGRS, Lambert,
// British and Irish grids), as in the waypoint list.
bool has_zone(int f) { return track_text_zone_format(f); }

// A title over 12 blanks: cut to 12 and padded to 12.
std::string col12(const std::string& s)
{
    std::string t = s.substr(0, 12);
    t.resize(12, ' ');
    return t;
}
// A coordinate padded to 12; a longer one is kept whole, so that no part of the position is lost.
std::string coord12(const std::string& s) { return s.size() >= 12 ? s : s + std::string(12 - s.size(), ' '); }

// A number as a print statement writes it: a blank (or "-") before and a blank after.
std::string print_num(long long v) { return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " "; }


}   // namespace

// ---- writing -----------------------------------------------------------------------------------

void track_text_write(TrackWriteJob& job)
{
    ListWindow& lw = list_window();
    const int trenn = selfil_trenn_index();
    const char sepc = trenn == 1 ? ';' : trenn == 2 ? ',' : '\t';
    const std::string sep(1, sepc);
    const int f = lw.posform_index();
    geo::posform_sel = f;
    geo::datum_sel = lw.datum_index();
    const std::string crlf = "\r\n";

    std::string out = "Track " + lw.posform_text() + " " + lw.datum_text() + crlf;
    std::string titles;
    if (has_zone(f)) titles += "Zone " + sep;
    titles += col12(core::lang_text(f <= 2 ? 940 : 960)) + sep;
    titles += col12(core::lang_text(f <= 2 ? 930 : 950)) + sep;
    titles += " Time     " + sep + " Flag" + sep + "Descr." + sep + "Alt";
    out += titles + crlf;

    core::job_window().status("TXT file");
    platform::do_events();
    job.pointer.busy(true);
    for (int i = job.from; i <= job.to; ++i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        std::string zone, first, second;
        geo::pos_to_grid_text(r.pos, zone, first, second, 0);
        // a point outside the grid's area has no text that reads back to it
        if (!pos_texts_hold(r.pos, {has_zone(f) ? vb::trim(zone) : std::string(), vb::trim(first), vb::trim(second)})) {
            ++job.unwritable;
            if (job.progress(i)) break;
            continue;
        }
        ++job.count;
        std::string line;
        if (has_zone(f)) line += zone + sep;
        if (f <= 2) line += coord12(second) + sep + coord12(first) + sep;
        else line += coord12(first) + sep + coord12(second) + sep;
        line += print_num(r.time) + sep;
        line += print_num(2LL * r.section_col + (r.pause ? 1 : 0)) + sep;
        line += field_text(one_line(r.text), sepc);
        if (r.alt != -32768) line += sep + std::to_string(r.alt);
        out += line + crlf;
        if (job.progress(i)) break;
    }
    if (job.unwritable > 0)
        job.shortfall = core::lang_text(core::count_text(core::tp_outside_grid_texts, job.unwritable), job.unwritable, lw.posform_text(), path_msg(core::selfil_name));
    job.finish(out);
}

// ---- reading -----------------------------------------------------------------------------------

void track_text_read(TrackReadJob& job)
{
    ListWindow& lw = list_window();
    const std::string bytes = job_file_bytes(job.file_len);
    const std::string line1 = first_line(bytes);
    if (line1.rfind("Track", 0) != 0) {
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    // the position format named in the title line; the datum stays as it was until the file's
    // datum is looked up
    const int keep_datum = lw.datum_index();
    if (!text_title_format(line1)) return;
    if (keep_datum >= 0) datum_choose(keep_datum);
    datum_lesen(line1, "");
    const int posform = lw.posform_index();
    track_apply_decoding(job, TrackDecoded{}, {},
                         [&](TrackSink sink) { return tracktext_decode(bytes, posform, std::move(sink)); });
}

}   // namespace formats
