#include "formats/wptext.h"

#include "core/count_text.h"
#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/save.h"
#include "core/wayp_box.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <map>

namespace formats {

namespace {

bool zone_format(int f) { return f == 3 || f == 4 || f == 7 || f == 8 || f == 9; }
bool degree_format(int f) { return f >= 0 && f <= 2; }

// A whole number as the line writer prints it: sign place and one blank after.
std::string num_print(long long v) { return vb::str(double(v)) + " "; }

// The zone (with its separator) and the two coordinate fields of a position; `ok` false when the
// format has no text for it that reads back to the place (a point outside the grid's area).
std::string coord_fields(const core::pos_rec& p, int fmt, char sep, bool* ok = nullptr)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    if (ok)
        *ok = pos_texts_hold(p, {zone_format(fmt) ? vb::ucase(vb::trim(zone)) : std::string(),
                                 vb::ucase(vb::trim(east)), vb::ucase(vb::trim(north))});
    std::string r;
    if (zone_format(fmt)) r += zone + sep;
    const bool deg = degree_format(fmt);
    r += core::pad_right(deg ? north : east, std::max<size_t>(12, (deg ? north : east).size())) + sep;
    r += core::pad_right(deg ? east : north, std::max<size_t>(12, (deg ? east : north).size()));
    return r;
}

std::string pad12(const std::string& s) { return core::pad_right(s, std::max<size_t>(12, s.size())); }

}   // namespace

// ---- writing -------------------------------------------------------------------------------------

void wp_text_write(WpWriteJob& job)
{
    ListWindow& lw = list_window();
    const int ti = selfil_trenn_index();
    const char sep = ti == 1 ? ';' : ti == 2 ? ',' : '\t';
    const int fmt = lw.posform_index();
    const bool deg = degree_format(fmt);
    const std::string nl = core::crlf;

    // the comment column is as wide as the longest comment written
    size_t width = 0;
    {
        const int lines = core::main_list.count ? core::main_list_count() : core::wayp_anz + 1;
        for (int i = 0; i < lines; ++i) {
            int k = core::main_list.item ? core::main_list_item(i) : i;
            if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k))
                width = std::max(width, field_text(vb::trim(one_line(core::wayp[k].comment())), sep).size());
        }
    }

    std::string out = "Waypoints " + lw.posform_text() + " " + lw.datum_text() + nl;
    out += std::string(6, ' ') + sep + std::string(width, ' ') + sep;
    if (zone_format(fmt)) out += std::string("Zone ") + sep;
    out += pad12(core::lang_text(deg ? 940 : 960)) + sep + pad12(core::lang_text(deg ? 930 : 950)) + sep;
    out += std::string(" Time    ") + sep + "Symbol" + sep + "Alt" + nl;

    write_begin(job, "TXT file");
    int unwritable = 0;
    std::vector<bool> unwritten(size_t(std::max(core::wayp_anz + 1, 0)));   // the waypoints left out
    // the reader spells names as the receiver does: two names of the list may become one
    NameRepeats names;
    auto key = [](const core::wayp_rec& w) { return wptext_key(one_line(w.name()), vb::trim(one_line(w.comment()))); };
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        bool ok = true;
        const std::string coords = coord_fields(w.pos(), fmt, sep, &ok);
        // a waypoint outside the grid's area has no position text: its line could not be read back
        if (!ok) {
            ++unwritable;
            unwritten[size_t(k)] = true;
            --job.wp_count;
            return;
        }
        names.add(key(w), k);
        out += name_field_text(one_line(w.name()), sep) + sep +
               core::pad_right(field_text(vb::trim(one_line(w.comment())), sep), width) + sep;
        out += coords + sep;
        out += num_print(w.time) + sep + num_print(w.disp_mode * 256 + w.symb);
        if (w.alt != -32768) out += sep + vb::cstr(w.alt);
        out += nl;
    });
    if (unwritable > 0)
        job.shortfall = core::lang_text(core::count_text(core::wp_outside_grid_texts, unwritable), unwritable, lw.posform_text(), path_msg(core::selfil_name));
    names.report(job.shortfall, "Roamkit Text");
    int left_out = 0;
    RouteCopies copies;

    bool first_route = true;
    for_chosen_routes(job, [&](int r) {
        if (first_route) out += nl;
        first_route = false;
        const core::rou_rec& ro = core::rou[size_t(r)];
        out += nl + "Route " + vb::format(r + 1, "00") + sep + field_text(one_line(ro.name.str()), sep) + nl;
        out += std::string(6, ' ') + sep + sep + (zone_format(fmt) ? std::string(1, sep) : "") + pad12("") + sep +
               pad12("") + sep + core::lang_text(2240) + sep + core::pad_left(core::dist_unit, 7) + sep + "   hh:mm" +
               sep + core::pad_left(core::speed_unit, 7) + nl;
        int n = 0, first = -1, last = -1, shared = 0;
        std::vector<std::string> keys;   // the points as the reader will take them
        double total = 0, secs = 0;
        core::Tokens corrections(ro.corrections, '$'), speeds(ro.speeds, '$');
        for (int k : route_points(ro)) {
            // each point's tokens belong to the leg that ends at it (the first point's to none)
            const std::string correction(corrections.next());
            const double speed = vb::val(speeds.next());
            // the point of a waypoint left out would name no waypoint of the file: it is left
            // out with it, and counted
            if (unwritten[size_t(k)]) {
                ++left_out;
                continue;
            }
            ++n;
            const core::wayp_rec& w = core::wayp[k];
            shared += names.shared(key(w), k);
            keys.push_back(key(w));
            out += name_field_text(one_line(w.name()), sep) + sep + field_text(vb::trim(one_line(w.comment())), sep) +
                   sep + coord_fields(w.pos(), fmt, sep);
            if (last >= 0) {
                float dist = 0;
                int16_t bear = 0;
                geo::dist_dir_int(w.pos(), core::wayp[last].pos(), dist, bear);
                bear = geo::angle_norm(bear, correction);
                out += sep + core::pad_left(std::to_string(bear), 4) + sep + core::pad_left(vb::format(dist, "0.0"), 7);
                total += dist;
                if (speed > 0) {
                    double s = double(dist) * core::einh_fak / 1000.0 / speed * 3600.0;
                    secs += s;
                    out += sep + core::dur_text(vb::clng(s)) + sep +
                           core::pad_left(vb::format(speed * 1000.0 / core::speed_fak, "0.0"), 7);
                }
            } else {
                first = k;
            }
            last = k;
            out += nl;
        }
        copies.add(one_line(ro.name.str()), std::move(keys), shared);
        out += std::string("<end> ") + sep + "Summ      " + sep + core::pad_left(vb::format(total, "0.0"), 7) + sep +
               core::dur_text(vb::clng(secs)) + nl;
        if (first >= 0) {
            float dist = 0;
            int16_t bear = 0;
            geo::dist_dir_int(core::wayp[last].pos(), core::wayp[first].pos(), dist, bear);
            out += std::string(6, ' ') + sep + "Direct    " + sep + core::pad_left(vb::format(dist, "0.0"), 7) + sep +
                   core::pad_left(std::to_string(bear), 4) + "\xB0" + nl;
        }
    });
    if (left_out > 0)
        shortfall_add(job.shortfall, core::lang_text(core::count_text(core::rp_outside_grid_texts, left_out), left_out, lw.posform_text(), path_msg(core::selfil_name)));
    copies.report(job.shortfall, "Roamkit Text");
    write_finish(job, core::selfil_name, out);
}

// ---- reading -------------------------------------------------------------------------------------

namespace {

// The position format the title line names: the first item whose text up to "°" and whose rest
// after it both occur in the title; -1 for none.
int title_format(const std::string& title)
{
    ListWindow& lw = list_window();
    for (int i = 0; i < lw.posform_count(); ++i) {
        const std::string item = lw.posform_item(i);
        size_t deg = item.find('\xB0');
        std::string head = item.substr(0, deg);
        std::string rest = deg == std::string::npos ? "" : item.substr(deg + 1);
        if (title.find(head) != std::string::npos && (rest.empty() || title.find(rest) != std::string::npos)) return i;
    }
    return -1;
}

}   // namespace

bool text_title_format(const std::string& title)
{
    const int found = title_format(title);
    if (found >= 0) {
        posform_choose(found);
        return true;
    }
    if (platform::msgbox(core::lang_text(2440), platform::vbOKCancel | platform::vbExclamation) != platform::vbCancel)
        return true;
    read_stop_note();   // the user ended the read
    return false;
}

void wp_text_read(WpReadJob& job)
{
    const std::string bytes = job_file_bytes(job.file_len);
    const std::string title = first_line(bytes);
    if (title.rfind("Waypoints", 0) != 0) {
        read_stop_box(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    if (!text_title_format(title)) return;
    datum_lesen(title, "");
    WpDecoded d = wptext_decode(bytes, list_window().posform_index());
    WpApplySteps steps;
    steps.end_mode = 1;
    wp_apply(job, d, steps);
}

}   // namespace formats
