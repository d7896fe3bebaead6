#include "formats/wpplus.h"

#include "app/op.h"
#include "app/op2.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace formats {

namespace {

const std::string kWgs = "WGS84";

std::string wp_fields(int k)
{
    const core::wayp_rec& w = core::wayp[k];
    std::string lat, lon;
    deg_fields(w.pos(), lat, lon);
    int y, mo, d, h, mi, s;
    time_parts(w.time, y, mo, d, h, mi, s);
    return "D," + w.name() + "," + lat + lon + vb::format(mo, "00") + "/" + vb::format(d, "00") + "/" +
           vb::format(y, "0000") + "," + vb::format(h, "00") + ":" + vb::format(mi, "00") + ":" + vb::format(s, "00") +
           "," + w.comment() + " ";
}

}  // namespace

void wpplus_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    const std::string datum = datum_schreiben(kWgs);
    const std::string nl = core::crlf;
    std::string out = "Datum," + datum + "," + datum + ",0,0,0,0,0" + nl;
    job.pointer.busy(true);
    app::Op::instance().set_anz("Waypoint+ TXT file");
    platform::do_events();
    const int lines = core::main_list.count ? core::main_list_count() : core::wayp_anz + 1;
    for (int i = 0; i < lines; ++i) {
        int k = core::main_list.item ? core::main_list_item(i) : i;
        if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k)) {
            ++job.wp_count;
            out += "WP," + wp_fields(k) + nl;
        }
        if (job.progress(i, lines - 1)) break;
    }
    if (!job.aborted && job.options.find('R') != std::string::npos) {
        for (int r = 0; r <= core::rou_anz && r < int(core::rou.size()) && !core::op_abort; ++r) {
            if (!job.route_chosen(r)) continue;
            ++job.rou_count;
            out += "RN," + std::to_string(r) + " ," + core::rou[size_t(r)].name.str() + nl;
            std::string keys = core::rou[size_t(r)].keys;
            while (!keys.empty()) {
                std::string key = core::str_token(keys, '$');
                if (key.empty()) continue;
                int k = core::wayp_find(key, -1, core::wayp_anz);
                if (k >= 0) out += "RP," + wp_fields(k) + nl;
            }
        }
    }
    app::Op2::instance().set_anz(core::lang_text(2580, job.wp_count, job.rou_count));
    job.pointer.busy(false);
    if (!text_file_write(core::selfil_name, out)) return;
    if (!job.aborted && !core::op_abort) app::Op::instance().set_akt("OK");
}

void wpplus_wp_read(WpReadJob& job)
{
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    std::vector<TextLine> lines = text_lines(*data);
    std::string head = lines.empty() ? std::string() : lines[0].text;
    if (core::str_token(head, ',') != "Datum") {
        platform::msgbox(core::lang_text(2430, path_msg(core::selfil_name)), platform::vbCritical);
        return;
    }
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_lesen(core::str_token(head, ','), kWgs);
    app::Op::instance().set_anz("");
    job.pointer.busy(true);
    core::wp_select_busy = true;
    job.file_len = (long long)data->size();
    const int mode = job.had_list ? -3 : -1;
    core::rou_rec route;
    route.name = "";
    auto give = [&] {
        if (route.keys.empty()) return;
        ++job.rou_count;
        core::rou_add(route);
    };

    for (size_t li = 1; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ',');
        if (key == "WP" || key == "RP") {
            if (core::str_token(rest, ',') != "D") {
                read_stop_text(2450);
                return;
            }
            ++job.wp_count;
            core::wp_in_rec rec;
            rec.name = core::str_token(rest, ',');
            std::string lat = core::str_token(rest, ',');
            std::string lon = core::str_token(rest, ',');
            rec.time = core::date_parse_en(core::str_token(rest, ',') + " 00:00:00");
            core::str_token(rest, ',');
            rec.comment = vb::trim(core::str_token(rest, ','));
            rec.prox = 0;
            rec.symb_disp = 0;
            rec.alt = -32768;
            geo::grid_text_to_pos("", lon, lat, rec.pos);
            int m = mode;
            core::wayp_einfueg(rec, m);
            if (key == "RP") {
                if (core::token_count(route.keys, '$') < core::max_wp_rou) route.keys += vb::trim(rec.name.str()) + "$";
            } else if (!vb::trim(route.name.str()).empty()) {
                give();
                route.name = "";
            }
        } else if (key == "RN") {
            give();
            core::str_token(rest, ',');
            route = core::rou_rec{};
            route.name = rest.empty() ? std::string("_") : rest;
        }
        if (job.progress(lines[li].end)) break;
    }
    give();
    job.branch_end(2);
    keep.restore();
    wp_read_common_end();
}

}  // namespace formats
