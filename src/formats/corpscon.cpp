#include "formats/corpscon.h"

#include "core/globals.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "geo/postext.h"
#include "geo/datum.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/vb.h"

#include <optional>

namespace formats {

namespace {

// "45 30 15.5" -> "45°30'15.5".
std::string dms_text(std::string parts)
{
    std::string d = core::str_token(parts, ' ');
    std::string m = core::str_token(parts, ' ');
    return d + "\xB0" + m + "'" + core::str_token(parts, ' ');
}

// The text up to its first ".".
std::string whole(const std::string& t) { return t.substr(0, t.find('.')); }

// Removes the first "." of a text.
std::string drop_point(std::string t)
{
    const size_t p = t.find('.');
    if (p != std::string::npos) t.erase(p, 1);
    return t;
}

}  // namespace

void corpscon_wp_read(WpReadJob& job)
{
    std::vector<TextLine> lines = job_file_lines(job);
    read_records_begin(job);
    std::string zone;
    bool started = false;
    for (const TextLine& l : lines) {
        if (!l.text.empty() && l.text[0] == ';') {
            const int at = vb::instr(l.text, "UTM Zone");
            if (at > 0) zone = vb::trim(core::token_n(vb::mid(l.text, at + 11), ',', 1));
        } else {
            if (!started) {
                started = true;
                posform_choose(zone.empty() ? 2 : 3);
                datum_choose(geo::datum_wgs);
            }
            std::string rest = l.text;
            const std::string name = core::str_token(rest, ',');
            const std::string first = "0" + vb::trim(core::str_token(rest, ','));
            const std::string second = vb::trim(core::str_token(rest, ','));
            core::wp_in_rec rec;
            rec.name = vb::left(name, 6);
            rec.comment = name;
            if (zone.empty())
                read_insert_at(job, rec, "", "W" + dms_text(second), dms_text(first));
            else
                read_insert_at(job, rec, zone, whole(first), whole(second));
        }
        if (job.progress(l.end)) break;
    }
    read_finish(job, nullptr);
}

void corpscon_wp_write(WpWriteJob& job)
{
    const std::string ext = vb::lcase(vb::right(core::selfil_name, 4));
    const bool utm = ext == ".utm";
    posform_choose(utm ? 3 : 2);
    datum_choose(geo::datum_wgs);
    const std::string nl = core::crlf;
    std::string out;
    int n = 0;
    write_begin(job, "CORPSCON file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        std::string zone, east, north;
        geo::pos_to_grid_text(w.pos(), zone, east, north, n);
        east = geo::dec_point(east);
        north = geo::dec_point(north);
        if (n++ == 0) {
            // the head: the user's template, its first "##" of a line the zone
            const std::optional<std::string> head = platform::read_file("c_header" + ext);
            if (!head) vb::raise(vb::errFileNotFound);
            for (const TextLine& t : text_lines(*head)) {
                std::string line = t.text;
                const size_t at = line.find("##");
                if (at != std::string::npos) line.replace(at, 2, vb::left(zone, 2));
                out += line + nl;
            }
        }
        out += w.name() + std::string(14, ' ') + ",";
        if (utm) {
            if (!east.empty() && east[0] == '0') east[0] = ' ';
            out += " " + drop_point(east) + ", " + drop_point(north) + nl;
        } else {
            out += vb::mid(north, 3, 2) + " " + vb::mid(north, 6, 2) + " " + vb::mid(north, 9, 4) + "," +
                   vb::mid(east, 2, 3) + " " + vb::mid(east, 6, 2) + " " + vb::mid(east, 9, 4) + nl;
        }
    });
    write_finish(job, core::selfil_name, out);
}

}  // namespace formats
