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
const std::string kWpTitle = "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION                  "
                             "            PROXIMITY";

// The header block (lines 1 to 9) with the datum text.
std::string header(const std::string& version, const std::string& datum)
{
    const std::string nl = core::crlf;
    return "H  SOFTWARE NAME & VERSION" + nl + "I  PCX5 " + version + "  Created by Roamkit " + vb::str(203) + " " + nl +
           nl + "H  R DATUM                IDX DA            DF            DX            DY            DZ" + nl +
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

// Rebuilds a record's coordinate token into the program's degree notation.
std::string rebuild(const std::string& t, int system, bool lat)
{
    const int head = lat ? 3 : 4;
    if (system == 1) return vb::left(t, head) + "\xB0" + vb::mid(t, head + 1);
    if (system == 2)
        return vb::left(t, head) + "\xB0" + vb::mid(t, head + 1, 2) + "'" + vb::mid(t, head + 3);
    return t;
}

// What the "M" and "U" lines of a file set: the datum to keep and the coordinate system.
struct Pcx5State {
    int system = -1;         // 0 DEG, 1 DM, 2 DMS; -1 not yet known
    int keep_datum = -1;
    bool cancelled = false;

    // Takes an "M" or "U" line; false for other lines.
    bool head_line(const std::string& key, const std::string& rest, const std::string& line)
    {
        ListWindow& lw = list_window();
        if (key == "M") {
            std::string t = vb::trim(line);
            datum_lesen(t.size() > 2 ? t.substr(2) : std::string(), "WGS 84");
            keep_datum = lw.datum_index();
            return true;
        }
        if (key != "U") return false;
        const std::string u = vb::trim(rest);
        int s = u == "LAT LON DEG" ? 0 : u == "LAT LON DM" ? 1 : u == "LAT LON DMS" ? 2 : -1;
        if (s >= 0) {
            system = s;
            posform_choose(s);
            datum_choose(keep_datum);
        }
        return true;
    }
    // Before a record: false when the system is unknown and the user cancels the question.
    bool known()
    {
        if (system >= 0) return true;
        ListWindow& lw = list_window();
        int a = platform::msgbox(core::lang_text(2460), platform::vbOKCancel | platform::vbExclamation | platform::vbDefaultButton2);
        if (a == platform::vbCancel) return false;
        if (lw.posform_index() > 2 || lw.posform_index() < 0) {
            posform_choose(1);
            datum_choose(keep_datum);
        }
        system = lw.posform_index();
        return true;
    }
    // Latitude, longitude, date and time, altitude of a record; the rest stays in `rest`.
    void fields(std::string& rest, core::pos_rec& pos, int32_t& time, int16_t& alt) const
    {
        std::string lat = rebuild(core::str_token(rest, ' '), system, true);
        std::string lon = rebuild(core::str_token(rest, ' '), system, false);
        std::string date = core::str_token(rest, ' ');
        date += " " + core::str_token(rest, ' ');
        time = core::date_parse(date);
        // an altitude that is no number stops the read (the job reports the error)
        std::string a = core::str_token(rest, ' ');
        if (a.empty() || a.find_first_not_of("+-.0123456789Ee") != std::string::npos) vb::raise(13);
        double v = vb::val(a);
        alt = v == -9999 ? int16_t(-32768) : vb::cint(v);
        geo::grid_text_to_pos("", lon, lat, pos);
    }
};

}  // namespace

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
    // the software version the file names; Cancel (an empty answer) leaves the save undone
    std::string def = vb::trim(core::ini_get(core::profil_akt, "pcx5"));
    if (def.empty()) def = "2.08";
    const std::string version = platform::inputbox(core::lang_text(2510, "PCX5"), "PCX5 Export", def);
    if (version.empty()) return;
    core::ini_put(core::profil_akt, "pcx5", version);

    const std::string nl = core::crlf;
    std::string out = header(version, datum_schreiben(kWgsLine)) + kWpTitle + nl;
    write_begin(job, "PCX5 file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        std::string tail = std::string(40, ' ') + " 0.00000e+00";
        std::string c = w.comment().substr(0, 40);
        if (!c.empty() && c[0] == '@') c[0] = '-';
        tail.replace(0, c.size(), c);
        out += "W  " + w.name() + " " + pos_fields(w.pos()) + pcx5_date(w.time) +
               (w.alt == -32768 ? std::string(" -9999 ") : " " + vb::cstr(w.alt) + " ") + tail + nl;
    });
    write_finish(job, core::selfil_name, out);
}

void pcx5_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    ListWindow& lw = list_window();
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    Pcx5State st;
    st.keep_datum = lw.datum_index();
    read_records_begin(job);
    RouteCollector route(job);

    for (size_t li = 0; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ' ');
        if (st.head_line(key, rest, lines[li].text)) {
        } else if (key == "W") {
            if (st.system < 0) job.progress_now(lines[li].end);
            if (!st.known()) break;
            core::wp_in_rec rec;
            rec.name = core::str_token(rest, ' ');
            st.fields(rest, rec.pos, rec.time, rec.alt);
            rec.comment = vb::trim(vb::left(rest, 40));
            std::string after = vb::mid(rest, 41);
            rec.prox = vb::cint(vb::val(core::str_token(after, ' ')) / 100.0);
            rec.symb_disp = 0;
            read_insert(job, rec);
            if (route.named()) route.add_key(rec.name.str());
        } else if (key == "R") {
            route.give();
            std::string name = core::str_token(rest, ' ');
            route.start(name.empty() ? std::string("_") : name);
        } else if (!route.route.keys.empty()) {
            route.give();
            route.start("");
        }
        if (job.progress(lines[li].end)) break;
    }
    route.give();
    read_finish(job, &keep);
}

// ---- the track -----------------------------------------------------------------------------------

void pcx5_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(1);
    std::string def = vb::trim(core::ini_get(core::profil_akt, "pcx5"));
    if (def.empty()) def = "2.08";
    const std::string version = platform::inputbox(core::lang_text(2510, "PCX5"), "PCX5 Export", def);
    if (!version.empty()) core::ini_put(core::profil_akt, "pcx5", version);
    const std::string nl = core::crlf;
    const std::string title = "H  LATITUDE    LONGITUDE    DATE      TIME     ALT";
    std::string out = header(version, datum_schreiben(kWgsLine)) + title + nl;
    track_write_points(job, "PCX5 file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        if (r.pause && i != 0) out += nl + title + nl;
        out += "T  " + pos_fields(r.pos) + pcx5_date(r.time) + (r.alt == -32768 ? std::string(" -9999 ") : " " + vb::cstr(r.alt)) + nl;
    });
    job.finish(out);
}

void pcx5_track_read(TrackReadJob& job)
{
    std::vector<TextLine> lines = track_file_lines(job);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    Pcx5State st;
    st.keep_datum = list_window().datum_index();
    bool after_point = false, first_done = false;
    for (size_t li = 0; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ' ');
        if (st.head_line(key, rest, lines[li].text)) continue;
        if (key != "T") {
            after_point = false;
            continue;
        }
        if (!st.known()) break;
        TrackPoint p;
        core::pos_rec pos;
        st.fields(rest, pos, p.time, p.alt);
        p.lat = pos.lat;
        p.lon = pos.lon;
        p.pause = !after_point;
        p.section_col = first_done ? 0 : 1;
        if (!track_add(job, p)) break;
        after_point = first_done = true;
        if (track_progress(job, lines[li].end)) break;
    }
    job.branch_end();
}

}  // namespace formats
