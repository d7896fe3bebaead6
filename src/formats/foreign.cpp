#include "formats/foreign.h"

#include "core/lang.h"
#include "formats/listwin.h"
#include "core/globals.h"
#include "core/save.h"
#include "core/hooks.h"
#include "core/wayp_insert.h"
#include "geo/datum.h"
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

}  // namespace formats
