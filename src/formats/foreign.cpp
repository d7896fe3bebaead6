#include "formats/foreign.h"

#include "app/op.h"
#include "app/op2.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "formats/listwin.h"
#include "core/globals.h"
#include "core/save.h"
#include "core/hooks.h"
#include "core/wayp_insert.h"
#include "geo/datum.h"
#include "map/window/track.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "geo/select.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace formats {

void posform_choose(int i)
{
    ListWindow& lw = list_window();
    lw.posform_select(i);
    geo::posform_sel = lw.posform_index();
    geo::datum_sel = lw.datum_index();
}

void datum_choose(int i)
{
    ListWindow& lw = list_window();
    lw.datum_select(i);
    geo::datum_sel = lw.datum_index();
}

FormatKeeper::~FormatKeeper() { restore(); }

void FormatKeeper::restore()
{
    if (posform_ >= 0) posform_choose(posform_);
    if (datum_ >= 0) datum_choose(datum_);
    posform_ = datum_ = -1;
}

void FormatKeeper::use_format(int posform)
{
    const int d = datum_ >= 0 ? datum_ : list_window().datum_index();
    posform_choose(posform);
    if (d >= 0) datum_choose(d);
}

void datum_lesen(const std::string& file_datum, const std::string& wgs_name)
{
    ListWindow& lw = list_window();
    const int wgs = geo::datum_wgs;
    if (!wgs_name.empty() && file_datum.find(wgs_name) != std::string::npos) {
        datum_choose(wgs);
        return;
    }
    for (int i = 0; i < lw.datum_count(); ++i) {
        const std::string item = lw.datum_item(i);
        if (!item.empty() && file_datum.find(item) != std::string::npos) {
            datum_choose(i);
            return;
        }
    }
    // Names the table has only in regional variants, and other spellings, through its aliases.
    if (const int a = geo::datum_alias_index(file_datum); a >= 0 && a < lw.datum_count()) {
        datum_choose(a);
        return;
    }
    if (lw.datum_index() != wgs) {
        int a = platform::msgbox(core::lang_text(3000, lw.datum_text()), platform::vbYesNo | platform::vbExclamation);
        if (a == platform::vbYes) datum_choose(wgs);
    } else {
        platform::msgbox(core::lang_text(2990), platform::vbExclamation);
    }
}

std::string datum_schreiben(const std::string& wgs_name)
{
    ListWindow& lw = list_window();
    const int wgs = geo::datum_wgs;
    if (lw.datum_index() != wgs) {
        int a = platform::msgbox(core::lang_text(3010, lw.datum_text()), platform::vbYesNo | platform::vbExclamation);
        if (a == platform::vbYes) datum_choose(wgs);
    }
    if (!wgs_name.empty() && lw.datum_index() == wgs) return wgs_name;
    return lw.datum_text();
}

std::vector<TextLine> text_lines(std::string_view b)
{
    std::vector<TextLine> r;
    size_t i = 0;
    while (i < b.size()) {
        size_t j = i;
        while (j < b.size() && b[j] != '\r' && b[j] != '\n') ++j;
        std::string t(b.substr(i, j - i));
        if (j < b.size() && b[j] == '\r') {
            ++j;
            if (j < b.size() && b[j] == '\n') ++j;
        } else if (j < b.size()) {
            ++j;
        }
        r.push_back({std::move(t), (long long)j});
        i = j;
    }
    return r;
}

bool text_file_write(const std::string& path, const std::string& text)
{
    platform::AtomicFile f(path);
    if (!f.write(text) || !f.commit()) {
        platform::msgbox(core::lang_text(2505, path_msg(path)), platform::vbCritical);
        return false;
    }
    return true;
}

std::string path_msg(const std::string& path) { return platform::utf8_to_1252(path); }

void deg_fields(const core::pos_rec& p, std::string& lat, std::string& lon)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    east = geo::dec_point(east);
    north = geo::dec_point(north);
    auto field = [](const std::string& t, bool neg, size_t from) {
        std::string body = t.size() > from ? t.substr(from) : std::string();
        if (!body.empty()) body.back() = ',';
        return (neg ? " -" : " ") + body;
    };
    lon = field(east, !east.empty() && east[0] == 'W', 1);
    lat = field(north, !north.empty() && north[0] == 'S', 2);
}

void read_stop_text(int text)
{
    core::wayp_insert_reset();
    platform::msgbox(core::lang_text(text, path_msg(core::selfil_name)), platform::vbCritical);
    if (core::hook_wp_count_show) core::hook_wp_count_show();
}

void time_parts(int32_t t, int& y, int& mo, int& d, int& h, int& mi, int& s)
{
    vb::date_split(double(t) / 86400.0 + core::time_base, y, mo, d, h, mi, s);
}

std::vector<TextLine> job_file_lines(WpReadJob& job)
{
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    job.file_len = (long long)data->size();
    return text_lines(*data);
}

void read_records_begin(WpReadJob& job)
{
    app::Op::instance().set_anz("");
    job.pointer.busy(true);
    core::wp_select_busy = true;
}

void read_insert(WpReadJob& job, core::wp_in_rec& rec)
{
    ++job.wp_count;
    int mode = job.had_list ? -3 : -1;
    core::wayp_einfueg(rec, mode);
}

void read_finish(WpReadJob& job, FormatKeeper* keep)
{
    job.branch_end(2);
    if (keep) keep->restore();
    wp_read_common_end();
}

RouteCollector::RouteCollector(WpReadJob& j) : job(j) { route.name = ""; }

void RouteCollector::give()
{
    if (route.keys.empty()) return;
    ++job.rou_count;
    core::rou_add(route);
}

void RouteCollector::start(const std::string& name)
{
    route = core::rou_rec{};
    route.name = name;
}

bool RouteCollector::named() const { return !vb::trim(route.name.str()).empty(); }

void RouteCollector::add_key(const std::string& name)
{
    if (core::token_count(route.keys, '$') < core::max_wp_rou) route.keys += vb::trim(name) + "$";
}

void write_begin(WpWriteJob& job, const char* kind)
{
    job.pointer.busy(true);
    app::Op::instance().set_anz(kind);
    platform::do_events();
}

void for_chosen_waypoints(WpWriteJob& job, const std::function<void(int k)>& fn)
{
    const int lines = core::main_list.count ? core::main_list_count() : core::wayp_anz + 1;
    for (int i = 0; i < lines; ++i) {
        int k = core::main_list.item ? core::main_list_item(i) : i;
        if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k)) {
            ++job.wp_count;
            fn(k);
        }
        if (job.progress(i, lines - 1)) break;
    }
}

void for_chosen_routes(WpWriteJob& job, const std::function<void(int r)>& fn)
{
    if (job.aborted || job.options.find('R') == std::string::npos) return;
    for (int r = 0; r <= core::rou_anz && r < int(core::rou.size()) && !core::op_abort; ++r) {
        if (!job.route_chosen(r)) continue;
        ++job.rou_count;
        fn(r);
    }
}

std::vector<int> route_points(const core::rou_rec& r)
{
    std::vector<int> points;
    for (core::Tokens t(r.keys, '$'); !t.empty();) {
        const std::string_view key = t.next();
        if (key.empty()) continue;
        int k = core::wayp_find(key, -1, core::wayp_anz);
        if (k >= 0) points.push_back(k);
    }
    return points;
}

void write_finish(WpWriteJob& job, const std::string& path, const std::string& text)
{
    app::Op2::instance().set_anz(core::lang_text(2580, job.wp_count, job.rou_count));
    job.pointer.busy(false);
    // a cancelled save leaves the old file as it was (the save command has not removed it)
    if (job.aborted || core::op_abort) return;
    if (text_file_write(path, text)) app::Op::instance().set_akt("OK");
}

std::vector<TextLine> track_file_lines(TrackReadJob& job)
{
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    job.file_len = (long long)data->size();
    app::Op::instance().set_anz("");
    job.pointer.busy(true);
    return text_lines(*data);
}

bool track_add(TrackReadJob& job, const TrackPoint& p)
{
    if (!track_append(p)) {
        platform::msgbox(core::lang_text(2400), platform::vbCritical);
        return false;
    }
    ++job.count;
    return true;
}

void track_pos(TrackPoint& p, const std::string& zone, const std::string& east, const std::string& north)
{
    core::pos_rec pos;
    geo::grid_text_to_pos(zone, east, north, pos);
    p.lat = pos.lat;
    p.lon = pos.lon;
}

void read_insert_at(WpReadJob& job, core::wp_in_rec& rec, const std::string& zone, const std::string& east,
                    const std::string& north)
{
    rec.prox = 0;
    rec.symb_disp = 0;
    rec.alt = -32768;
    geo::grid_text_to_pos(zone, east, north, rec.pos);
    read_insert(job, rec);
}

bool track_gap_break(int32_t time)
{
    return map::track_anz < 0 || int64_t(time) - int64_t(map::track_pts[size_t(map::track_anz)].time) > 300;
}

bool track_progress(TrackReadJob& job, long long pos)
{
    if (!job.progress(pos, job.count)) return false;
    platform::msgbox(core::lang_text(2420), platform::vbCritical);
    return true;
}

void track_write_points(TrackWriteJob& job, const char* kind, const std::function<void(int i)>& fn)
{
    app::Op::instance().set_anz(kind);
    platform::do_events();
    job.pointer.busy(true);
    for (int i = job.from; i <= job.to; ++i) {
        ++job.count;
        fn(i);
        if (job.progress(i)) break;
    }
}

}  // namespace formats
