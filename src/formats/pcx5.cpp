#include "formats/pcx5.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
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

namespace formats {

namespace {

const std::string kWgsLine =
    "WGS 84               100 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00";
const std::string kWpTitle =
    "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION                  "
    "            PROXIMITY";

// The header block (lines 1 to 9) with the datum text.
std::string header(const std::string& version, const std::string& datum)
{
    const std::string nl = core::crlf;
    return "H  SOFTWARE NAME & VERSION" + nl + "I  PCX5 " + version + "  Created by Roamkit " + vb::str(203) + " " +
           nl + nl + "H  R DATUM                IDX DA            DF            DX            DY            DZ" + nl +
           "M  G " + datum + nl + nl + "H  COORDINATE SYSTEM" + nl + "U  LAT LON DM" + nl + nl;
}

// Latitude (12) and longitude (13) fields in degrees and decimal minutes (format 1 selected).
std::string pos_fields(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    north = geo::dec_point(north);
    east = geo::dec_point(east);
    std::string lat = vb::mid(north, 1, 1) + vb::mid(north, 3, 2) + vb::mid(north, 6, 6) + "   ";
    std::string lon = vb::left(east, 4) + vb::mid(east, 6, 6) + "   ";
    return lat + lon;
}

// What the "M" and "U" lines of a file set (the datum to keep and the coordinate system) and
// the question when a record comes before any "U" line.
struct Pcx5State {
    int system = -1;   // 0 DEG, 1 DM, 2 DMS; -1 not yet known
    int keep_datum = -1;

    // An "M" (datum text) or "U" (system) line.
    void head(bool datum, const std::string& text, int system_named)
    {
        if (datum) {
            datum_lesen(text, "WGS 84");
            keep_datum = list_window().datum_index();
            return;
        }
        system = system_named;
        posform_choose(system);
        datum_choose(keep_datum);
    }
    // Before a record: false when the system is unknown and the user cancels the question.
    bool known()
    {
        if (system >= 0) return true;
        ListWindow& lw = list_window();
        int a = platform::msgbox(core::lang_text(2460),
                                 platform::vbOKCancel | platform::vbExclamation | platform::vbDefaultButton2);
        if (a == platform::vbCancel) {
            read_stop_note();   // the user ended the read
            return false;
        }
        if (lw.posform_index() > 2 || lw.posform_index() < 0) {
            posform_choose(1);
            datum_choose(keep_datum);
        }
        system = lw.posform_index();
        return true;
    }
    // The record's coordinate tokens in the program's degree notation.
    void rebuild(PosTexts& pos) const
    {
        pos.north = pcx5_coord_text(pos.north, system, true);
        pos.east = pcx5_coord_text(pos.east, system, false);
    }
};

}   // namespace

std::string pcx5_date(int32_t t)
{
    int y, mo, d, h, mi, s;
    time_parts(t, y, mo, d, h, mi, s);
    static const std::string months = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    return vb::format(d, "00") + "-" + months.substr(size_t(3 * (mo - 1)), 3) + "-" + vb::format(y % 100, "00") + " " +
           vb::format(h, "00") + ":" + vb::format(mi, "00") + ":" + vb::format(s, "00");
}

void pcx5_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    // The software version the file names: an emptied answer is asked again, with the stored
    // version proposed once more; Cancel leaves the save undone, and says so.
    std::string version;
    for (;;) {
        std::string def = vb::trim(core::ini_get(core::profil_akt, "pcx5"));
        if (def.empty()) def = "2.08";
        const platform::InputAnswer a = platform::inputbox_typed(core::lang_text(2510, "PCX5"), "PCX5 Export", def);
        if (a.cancelled) {
            core::write_cancelled();
            return;
        }
        version = a.text;
        if (!version.empty()) break;
    }
    core::ini_put(core::profil_akt, "pcx5", version);

    const std::string nl = core::crlf;
    std::string out = header(version, datum_schreiben(kWgsLine)) + kWpTitle + nl;
    write_begin(job, "PCX5 file");
    NameRepeats names;
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        names.add(one_line(w.name()), k);
        std::string tail = std::string(40, ' ') + " 0.00000e+00";
        std::string c = one_line(w.comment()).substr(0, 40);
        if (!c.empty() && c[0] == '@') c[0] = '-';
        tail.replace(0, c.size(), c);
        out += "W  " + one_line(w.name()) + " " + pos_fields(w.pos()) + pcx5_date(file_time(w.time)) +
               (w.alt == -32768 ? std::string(" -9999 ") : " " + vb::cstr(w.alt) + " ") + tail + nl;
    });
    names.report(job.shortfall, "PCX5");
    write_finish(job, core::selfil_name, out);
}

namespace {

// The kinds of records a line of the format holds, by its first word.
unsigned pcx5_line_kind(std::string_view key)
{
    if (key == "W") return core::held_waypoints;
    if (key == "R") return core::held_routes;
    if (key == "T") return core::held_track;
    return 0;
}

}   // namespace

void pcx5_wp_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    WpDecoded d = pcx5_wp_decode(bytes);
    if (!d.recognised) {
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    file_kinds_note(bytes, pcx5_line_kind);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    Pcx5State st;
    st.keep_datum = list_window().datum_index();
    WpApplySteps steps;
    steps.keep = &keep;
    steps.head = [&](const WpStep& it) {
        st.head(it.kind == WpStep::Datum, it.text, it.number);
        return true;
    };
    steps.point = [&](WpStep& it) {
        if (st.system < 0) job.progress_now(it.end);
        if (!st.known()) return false;
        st.rebuild(it.pos);
        return true;
    };
    steps.time = [](const WpStep& it) { return core::date_parse(it.when); };
    wp_apply(job, d, steps);
}

// ---- the track -----------------------------------------------------------------------------------

void pcx5_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    std::string def = vb::trim(core::ini_get(core::profil_akt, "pcx5"));
    if (def.empty()) def = "2.08";
    // An emptied answer is written as the empty version; Cancel leaves the save undone, and says so.
    const platform::InputAnswer a = platform::inputbox_typed(core::lang_text(2510, "PCX5"), "PCX5 Export", def);
    if (a.cancelled) {
        job.aborted = true;   // nothing is written; the old file stays as it was
        job.finish(std::string());
        return;
    }
    const std::string version = a.text;
    if (!version.empty()) core::ini_put(core::profil_akt, "pcx5", version);
    const std::string nl = core::crlf;
    const std::string title = "H  LATITUDE    LONGITUDE    DATE      TIME     ALT";
    std::string out = header(version, datum_schreiben(kWgsLine)) + title + nl;
    track_write_points(job, "PCX5 file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        if (r.pause && i != 0) out += nl + title + nl;
        out += "T  " + pos_fields(r.pos) + pcx5_date(r.time) +
               (r.alt == -32768 ? std::string(" -9999 ") : " " + vb::cstr(r.alt)) + nl;
    });
    job.finish(out);
}

void pcx5_track_read(TrackReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    TrackDecoded d = pcx5_track_decode(bytes);
    if (!d.recognised) {
        job.reached_end = false;
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    file_kinds_note(bytes, pcx5_line_kind);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    Pcx5State st;
    st.keep_datum = list_window().datum_index();
    TrackApplySteps steps;
    steps.head = [&](const TrackStep& it) {
        st.head(it.kind == TrackStep::Datum, it.extra, it.number);
        return true;
    };
    steps.point = [&](TrackStep& it) {
        if (!st.known()) return false;
        st.rebuild(it.pos);
        return true;
    };
    steps.time = [](const TrackStep& it) { return core::date_parse(it.when); };
    track_apply(job, d, steps);
}

}   // namespace formats
