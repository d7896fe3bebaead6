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

// Removes the first "." of a text.
std::string drop_point(std::string t)
{
    const size_t p = t.find('.');
    if (p != std::string::npos) t.erase(p, 1);
    return t;
}

}   // namespace

namespace {

}   // namespace

void corpscon_wp_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    WpDecoded d = corpscon_decode(bytes);
    WpApplySteps steps;
    // at the first data line: UTM when the head names a zone, else degrees, minutes and
    // seconds, on WGS 84 (they stay so after the read)
    steps.head = [](const WpStep& it) {
        posform_choose(it.number);
        datum_choose(geo::datum_wgs);
        return true;
    };
    wp_apply(job, d, steps);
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
            // the zone the template carries has no band letter, and a zone without one reads
            // as northern: a file of southern points says so in a head line of its own
            if (utm && w.pos().lat < 0) out += "; Hemisphere = South" + nl;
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

}   // namespace formats
