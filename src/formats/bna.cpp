#include "formats/bna.h"

#include "app/op.h"
#include "app/op2.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "formats/listwin.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace formats {

namespace {

std::string point_line(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    if (list_window().posform_index() == 0) {
        east = vb::left(east, 10);
        north = vb::left(north, 10);
        east = (east.rfind("W", 0) == 0 ? "-" : "") + vb::mid(east, 2);
        north = (north.rfind("S", 0) == 0 ? "-" : "") + vb::mid(north, 3);
    }
    return (zone.empty() ? std::string() : zone + ",") + east + "," + north;
}

}  // namespace

void bna_wp_write(WpWriteJob& job)
{
    const std::string nl = core::crlf;
    std::string out;
    job.pointer.busy(true);
    app::Op::instance().set_anz("BNA file");
    platform::do_events();
    const int lines = core::main_list.count ? core::main_list_count() : core::wayp_anz + 1;
    for (int i = 0; i < lines; ++i) {
        int k = core::main_list.item ? core::main_list_item(i) : i;
        if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k)) {
            ++job.wp_count;
            const core::wayp_rec& w = core::wayp[k];
            out += "\"" + w.name() + "\",\"" + vb::trim(w.comment()) + "\",1" + nl + point_line(w.pos()) + nl;
        }
        if (job.progress(i, lines - 1)) break;
    }
    if (!job.aborted && job.options.find('R') != std::string::npos) {
        for (int r = 0; r <= core::rou_anz && r < int(core::rou.size()) && !core::op_abort; ++r) {
            if (!job.route_chosen(r)) continue;
            ++job.rou_count;
            // the count is that of the point lines that follow: a key that names no waypoint
            // writes none, and would otherwise take the next record's header for a point
            std::vector<int> points;
            std::string keys = core::rou[size_t(r)].keys;
            while (!keys.empty()) {
                std::string key = core::str_token(keys, '$');
                if (key.empty()) continue;
                int k = core::wayp_find(key, -1, core::wayp_anz);
                if (k >= 0) points.push_back(k);
            }
            out += "\"Route" + vb::str(job.rou_count) + " \",\"" + core::rou[size_t(r)].name.str() + "\"," +
                   vb::str(-double(points.size())) + " " + nl;
            for (int k : points) out += point_line(core::wayp[k].pos()) + nl;
        }
    }
    app::Op2::instance().set_anz(core::lang_text(2580, job.wp_count, job.rou_count));
    job.pointer.busy(false);
    if (!text_file_write(core::selfil_name, out)) return;
    if (!job.aborted && !core::op_abort) app::Op::instance().set_akt("OK");
}

void bna_wp_read(WpReadJob& job)
{
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    std::vector<TextLine> lines = text_lines(*data);
    app::Op::instance().set_anz("");
    job.pointer.busy(true);
    core::wp_select_busy = true;
    job.file_len = (long long)data->size();
    const int mode = job.had_list ? -3 : -1;
    std::string zone;
    size_t li = 0;
    // the position of the next point line; false at the end of the file
    auto next_point = [&](core::pos_rec& p) {
        if (li >= lines.size()) return false;
        std::string t = lines[li++].text;
        if (core::token_count(t, ',') > 2) zone = core::str_token(t, ',');
        std::string east = core::str_token(t, ',');
        geo::grid_text_to_pos(zone, east, t, p);
        return true;
    };

    while (li < lines.size()) {
        std::string head = lines[li++].text;
        if (vb::val(core::token_n(head, ',', 3)) == 1) {
            ++job.wp_count;
            core::wp_in_rec rec;
            core::str_token(head, '"');
            rec.name = core::str_token(head, '"');
            core::str_token(head, '"');
            rec.comment = core::str_token(head, '"');
            rec.time = 0;
            rec.prox = 0;
            rec.symb_disp = 0;
            rec.alt = -32768;
            if (!next_point(rec.pos)) break;
            int m = mode;
            core::wayp_einfueg(rec, m);
        } else {
            ++job.rou_count;
            core::rou_rec route;
            core::str_token(head, ',');
            core::str_token(head, '"');
            route.name = core::str_token(head, '"');
            core::str_token(head, ',');
            double n = -vb::val(head);
            do {
                core::pos_rec p;
                if (!next_point(p)) break;
                int k = -1;
                for (int i = 0; i <= core::wayp_anz && k < 0; ++i)
                    if (core::wayp[i].pos().lat == p.lat && core::wayp[i].pos().lon == p.lon) k = i;
                std::string name;
                if (k >= 0) {
                    name = core::wayp[k].name();
                } else {
                    ++job.wp_count;
                    name = vb::trim(vb::left(route.name.str(), 6));
                    core::wayp_name_unique(name, "", -1);
                    core::wp_in_rec rec;
                    rec.name = name;
                    rec.pos = p;
                    rec.time = 0;
                    rec.prox = 0;
                    rec.symb_disp = 0;
                    rec.alt = -32768;
                    int m = mode;
                    core::wayp_einfueg(rec, m);
                    name = rec.name.str();
                }
                if (core::token_count(route.keys, '$') < core::max_wp_rou) route.keys += vb::trim(name) + "$";
                n -= 1;
            } while (n > 0);
            route.colour = 0;
            core::rou_add(route);
        }
        if (li > 0 && job.progress(lines[li - 1].end)) break;
    }
    job.branch_end(2);
    wp_read_common_end();
}

}  // namespace formats
