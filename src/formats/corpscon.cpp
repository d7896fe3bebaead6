#include "formats/corpscon.h"

#include "core/count_text.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "geo/postext.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace formats {

namespace {

// The text up to its first "." (the reader drops the decimals).
std::string whole_metres(const std::string& t) { return t.substr(0, t.find('.')); }

// Removes the first "." of a text.
std::string drop_point(std::string t)
{
    const size_t p = t.find('.');
    if (p != std::string::npos) t.erase(p, 1);
    return t;
}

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

namespace {

// The one UTM zone and hemisphere of a ".utm" file: its head names the zone without a band
// letter, and a head line says when the points are southern.
struct UtmFrame {
    int zone = 0;
    bool south = false;
    bool operator==(const UtmFrame& o) const { return zone == o.zone && south == o.south; }
};

// The zone list's choice for the time of the writer.
class ZoneChoice {
public:
    ZoneChoice() : saved_(geo::zone_sel) {}
    ~ZoneChoice() { geo::zone_sel = saved_; }
    ZoneChoice(const ZoneChoice&) = delete;
    ZoneChoice& operator=(const ZoneChoice&) = delete;
private:
    int saved_;
};

// The easting and northing fields of a ".utm" data line in the frame (zone chosen), or false
// when the point does not read back there: no text, or a text that names another place (the
// other hemisphere, too far from the zone's meridian).
bool utm_fields(const core::pos_rec& p, const UtmFrame& f, std::string& east, std::string& north)
{
    geo::zone_sel = f.zone;
    std::string zone;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    if (east.empty() || north.empty()) return false;
    east = geo::dec_point(east);
    north = geo::dec_point(north);
    if (east[0] == '0') east[0] = ' ';
    east = drop_point(east);
    north = drop_point(north);
    // read back as the reader reads the line: the whole metres in the zone and hemisphere
    PosTexts t{vb::format(f.zone, "00") + (f.south ? "M" : "N"), whole_metres("0" + vb::trim(east)),
               whole_metres(vb::trim(north))};
    if (geo::pos_text_fault(t.zone, t.east, t.north) != geo::PosTextFault::none) return false;
    core::pos_rec back = p;
    return pos_from_texts(t, back) && geo::within_5m(p, back);
}

// The frame that holds the most of the waypoints (the first of equals), out of the zones and
// hemispheres the waypoints lie in; `misses` the waypoints it cannot hold.
UtmFrame utm_frame(const std::vector<int>& points, int& misses)
{
    std::vector<UtmFrame> candidates;
    for (int k : points) {
        geo::zone_sel = 0;
        std::string zone, east, north;
        geo::pos_to_grid_text(core::wayp[k].pos(), zone, east, north, 0);
        const UtmFrame f{int(vb::val(vb::left(zone, 2))), core::wayp[k].pos().lat < 0};
        if (f.zone >= 1 && f.zone <= 60 && std::find(candidates.begin(), candidates.end(), f) == candidates.end())
            candidates.push_back(f);
    }
    UtmFrame best;
    misses = int(points.size());
    for (const UtmFrame& f : candidates) {
        int m = 0;
        for (int k : points) {
            std::string east, north;
            if (!utm_fields(core::wayp[k].pos(), f, east, north) && ++m >= misses) break;
        }
        if (m < misses) {
            misses = m;
            best = f;
        }
        if (misses == 0) break;
    }
    return best;
}

}   // namespace

void corpscon_wp_write(WpWriteJob& job)
{
    const std::string ext = vb::lcase(vb::right(core::selfil_name, 4));
    const bool utm = ext == ".utm";
    posform_choose(utm ? 3 : 2);
    datum_choose(geo::datum_wgs);
    ZoneChoice zone_kept;
    const std::string nl = core::crlf;
    std::string out;
    int n = 0, unwritable = 0, changed = 0;
    NameRepeats names;
    UtmFrame frame;
    if (utm) {
        // one zone and hemisphere for the whole file, chosen before the first line
        std::vector<int> points;
        const int lines = core::main_list.count ? core::main_list_count() : core::wayp_anz + 1;
        for (int i = 0; i < lines; ++i) {
            const int k = core::main_list.item ? core::main_list_item(i) : i;
            if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k)) points.push_back(k);
        }
        int misses = 0;
        frame = utm_frame(points, misses);
    }
    write_begin(job, "CORPSCON file");
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        std::string zone, east, north;
        if (utm) {
            if (frame.zone == 0 || !utm_fields(w.pos(), frame, east, north)) {
                ++unwritable;
                --job.wp_count;
                return;
            }
            zone = vb::format(frame.zone, "00");
        } else {
            geo::pos_to_grid_text(w.pos(), zone, east, north, 0);
            east = geo::dec_point(east);
            north = geo::dec_point(north);
        }
        if (n++ == 0) {
            // the head: the user's template, its first "##" of a line the zone
            const std::string template_name = "c_header" + ext;
            const std::optional<std::string> head = platform::read_file(template_name);
            if (!head) {
                // told with its name and the folder it is looked for in; the write stops there
                std::error_code ec;
                platform::msgbox(core::lang_text(9311, path_msg(template_name),
                                                 path_msg(std::filesystem::current_path(ec).string())),
                                 platform::vbCritical);
                vb::raise(32755);
            }
            for (const TextLine& t : text_lines(*head)) {
                std::string line = t.text;
                const size_t at = line.find("##");
                if (at != std::string::npos) line.replace(at, 2, vb::left(zone, 2));
                out += line + nl;
            }
            // the zone the template carries has no band letter, and a zone without one reads
            // as northern: a file of southern points says so in a head line of its own
            if (utm && frame.south) out += "; Hemisphere = South" + nl;
        }
        // a comma would end the name, a ";" at its start make the line a comment
        bool c = false;
        std::string name = held_text(w.name(), ",", '-', c);
        if (name[0] == ';') {
            name[0] = '-';
            c = true;
        }
        changed += c;
        names.add(name, k);
        out += name + std::string(14, ' ') + ",";
        if (utm) {
            out += " " + east + ", " + north + nl;
        } else {
            // the longitude counts west; a southern latitude and an eastern longitude are negative
            const bool south = !north.empty() && north[0] == 'S';
            const bool east_side = !east.empty() && east[0] == 'E';
            out += (south ? "-" : "") + vb::mid(north, 3, 2) + " " + vb::mid(north, 6, 2) + " " + vb::mid(north, 9, 4) +
                   "," + (east_side ? "-" : "") + vb::mid(east, 2, 3) + " " + vb::mid(east, 6, 2) + " " +
                   vb::mid(east, 9, 4) + nl;
        }
    });
    shortfall_changed(job.shortfall, changed, "CORPSCON");
    names.report(job.shortfall, "CORPSCON");
    // no zone holds any of them (all beyond the bands, north of 88 degrees or south of 80): no zone
    // to name
    if (unwritable > 0 && frame.zone == 0)
        shortfall_add(job.shortfall, core::lang_text(core::count_text(core::wp_no_utm_zone_texts, unwritable), unwritable, path_msg(core::selfil_name)));
    else if (unwritable > 0)
        shortfall_add(job.shortfall,
                      core::lang_text(core::count_text(core::wp_other_zone_texts, unwritable), unwritable, vb::format(frame.zone, "00") + (frame.south ? " S" : " N"),
                                      path_msg(core::selfil_name)));
    write_finish(job, core::selfil_name, out);
}

}   // namespace formats
