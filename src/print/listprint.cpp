#include "print/listprint.h"

#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "core/hooks.h"
#include "edit/choosers.h"
#include "formats/listwin.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "platform/regional.h"
#include "platform/vb.h"
#include "print/selprinter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace print {

std::string wp_label(int k)
{
    const core::wayp_rec& w = core::wayp[k];
    std::string s = vb::trim(w.comment());
    if (w.alt != -32768) s += " " + vb::format(w.alt / core::alt_fak, "0") + core::alt_unit;
    return s;
}

namespace {

const std::string deg = "\xB0";

// True when `need` (mm) is wider than `room` (mm) by a twip or more: widths summed in floating
// point stray from their exact sum by an ulp or so, which must not count as too wide.
bool wider(double need, double room) { return std::llround(need * 1440 / 25.4) > std::llround(room * 1440 / 25.4); }

// A printed number: the pattern's text with the decimal separator of the user's locale.
std::string num(double v, const char* pattern) { return platform::decimal_regional(vb::format(v, pattern)); }

// Raised by the cancel test: the job leaves for its cancel path.
struct Cancelled {};

class ListJob {
public:
    ListJob(platform::PrintDoc& d, edit::selwp& s) : d_(d), s_(s) {}

    platform::PrintDoc& d_;
    edit::selwp& s_;
    double col_gap = 0, line_limit = 0, route_limit = 0, left_x = 0;
    int pos_format = 0;
    int wp_printed = 0, rou_printed = 0;
    // Printed without a position: waypoints and route points that the position format cannot
    // name (outside its area, or beyond a chosen zone's reach); their position cells stay empty.
    int wp_no_pos = 0, rp_no_pos = 0;
    double progress_time = 0;

    bool set(QCheckBox* c) const { return c->isChecked(); }

    void prepare()
    {
        d_.set_font_name("Arial");
        d_.set_font_size(11);
        col_gap = d_.TextWidth("B");
        line_limit = d_.ScaleHeight() - 2 * d_.TextHeight("W");
        route_limit = d_.ScaleHeight() - 10 * d_.TextHeight("W");
        pos_format = formats::list_window().posform_index();
    }

    // ---- page frame ----
    // Where the lines of a page start: below the page header, on page 1 at its top.
    double body_top = 0;
    void new_page()
    {
        d_.NewPage();
        d_.CurrentX = left_x;
        d_.print(core::lang_text(2630, std::to_string(d_.Page())));
        d_.print("");
        body_top = d_.CurrentY;
    }
    void cancel_test()
    {
        if (core::op_abort) throw Cancelled{};
    }
    void wp_update(int index)
    {
        app::Op& op = app::Op::instance();
        if (core::wayp_anz > 0) {
            op.draw_bar(app::progress_w * index / core::wayp_anz);
            op.refresh();
        }
        op.set_anz(core::lang_text(core::count_text(core::page_wp_printing_texts, wp_printed), vb::str(d_.Page()), vb::str(wp_printed)));
        platform::do_events();
    }
    void rou_update()
    {
        app::Op& op = app::Op::instance();
        op.draw_bar(app::progress_w);
        op.refresh();
        op.set_anz(core::lang_text(core::count_text(core::page_rou_printing_texts, rou_printed), vb::str(d_.Page()), vb::str(rou_printed)));
        platform::do_events();
    }
    bool timed(bool last)
    {
        const double now = platform::mono_seconds();
        if (now - progress_time >= 1 || last) {
            progress_time = now;
            return true;
        }
        return false;
    }
    // A leg line, a sum or direct line, the second line of an instruction: a new page first when
    // the line would start in the last two line heights.
    void leg_break()
    {
        if (d_.CurrentY >= line_limit) new_page();
    }

    // ---- wrapping ----
    // The longest start of `t` that is no wider than `room` with `pad` after it (widths grow with
    // the length, so a binary search over lengths finds it).
    size_t fitting(const std::string& t, double room, const std::string& pad = "")
    {
        size_t lo = 0, hi = t.size();   // the first lo characters fit; more than hi do not
        while (lo < hi) {
            const size_t mid = lo + (hi - lo + 1) / 2;
            if (d_.TextWidth(t.substr(0, mid) + pad) <= room) lo = mid;
            else hi = mid - 1;
        }
        return lo;
    }
    // How many leading characters of `t` go on a line of `room` with `pad` after them: up to and
    // with the last blank among those that fit, or up to a blank right after them. Where neither
    // is: with `cut_words` as many as fit, otherwise only the first character. 0 when not even
    // one character fits.
    size_t fit(const std::string& t, double room, bool cut_words, const std::string& pad = "")
    {
        const size_t m = fitting(t, room, pad);
        if (m == 0 || m == t.size()) return m;
        if (t[m] == ' ') return m;
        const size_t b = t.find_last_of(' ', m - 1);
        if (b != std::string::npos) return b + 1;
        return cut_words ? m : 1;
    }
    // `t` in lines no wider than `width`, broken after blanks, inside a word only where a word
    // alone is wider than a line; at least one character a line.
    std::vector<std::string> wrap(const std::string& t, double width)
    {
        std::vector<std::string> lines;
        std::string rest = vb::rtrim(t);
        while (!rest.empty()) {
            size_t n = d_.TextWidth(rest) <= width ? rest.size() : fit(rest, width, true);
            if (n == 0) n = 1;   // a character wider than the line: printed all the same
            lines.push_back(vb::rtrim(std::string_view(rest).substr(0, n)));
            rest = vb::ltrim(std::string_view(rest).substr(n));
        }
        if (lines.empty()) lines.emplace_back();
        return lines;
    }
    // A line of the title block from `x`: on further lines where it is wider than the page, and
    // on the next page from where a line would start in the last two line heights (titles grow
    // with every file added to the list). The page header is plain; the lines after it go on in
    // the emphasis and colour given.
    void print_lines(const std::string& t, double x, bool underline = false, QColor colour = Qt::black)
    {
        for (const std::string& line : wrap(t, d_.ScaleWidth() - x)) {
            if (d_.CurrentY >= line_limit) {
                d_.set_underline(false);
                d_.set_fore_color(Qt::black);
                new_page();
                d_.set_underline(underline);
                d_.set_fore_color(colour);
            }
            d_.CurrentX = x;
            d_.print(line);
        }
    }

    // ---- waypoint section ----
    void waypoints()
    {
        const bool only_marked = set(s_.ausw_wm);
        const int lines = core::main_list.count ? core::main_list.count() : 0;
        auto printed = [&](int i) { return !only_marked || core::main_list.marked(i); };
        const bool symb = core::gar_symb != 0;
        auto symb_text = [](int k) { return std::get<std::string>(core::symb_ext(core::wayp[k].symb, 0)); };
        const bool degrees = pos_format <= 2;
        const bool zoned = pos_format == 3 || pos_format == 4 || pos_format == 7 || pos_format == 8 || pos_format == 9;
        // The cells of a waypoint as printed: zone, first and second coordinate (latitude before
        // longitude in the degree formats), distance and bearing from the reference point.
        struct Cells {
            std::string zone, c1, c2, dist, dir;
        };
        auto cells = [&](int k) {
            const core::wayp_rec& w = core::wayp[k];
            Cells c;
            std::string t1, t2;
            geo::pos_to_grid_text(w.pos(), c.zone, t1, t2, 0);
            c.c1 = degrees ? t2 : t1;
            c.c2 = degrees ? t1 : t2;
            c.dist = w.dist < 10000 ? num(w.dist, "0.0 ") + core::dist_unit : "9999??";
            c.dir = vb::format(w.bear, "000") + deg;
            return c;
        };

        // Every column as wide as its widest text, title or cell, and one column gap more (two
        // for the distance, which is right-aligned one gap before the bearing).
        const std::string title1 = core::lang_text(degrees ? 940 : 960), title2 = core::lang_text(degrees ? 930 : 950);
        double w_sy = d_.TextWidth("Sy"), w_name = d_.TextWidth(core::lang_text(1650)),
               w_kom = d_.TextWidth(core::lang_text(180)), w_zone = zoned ? d_.TextWidth("Zone") : 0,
               w_c1 = d_.TextWidth(title1), w_c2 = d_.TextWidth(title2),
               w_dist = d_.TextWidth(num(0, "0.0 ") + core::dist_unit), w_dir = d_.TextWidth("000" + deg);
        for (int i = 0; i < lines; ++i) {
            if (printed(i)) {
                const int k = core::main_list.item(i);
                const core::wayp_rec& w = core::wayp[k];
                if (symb) w_sy = std::max(w_sy, d_.TextWidth(symb_text(k)));
                w_name = std::max(w_name, d_.TextWidth(w.name()));
                w_kom = std::max(w_kom, d_.TextWidth(vb::lcase(wp_label(k))));
                const Cells c = cells(k);
                if (zoned) w_zone = std::max(w_zone, d_.TextWidth(c.zone));
                w_c1 = std::max(w_c1, d_.TextWidth(c.c1));
                w_c2 = std::max(w_c2, d_.TextWidth(c.c2));
                w_dist = std::max(w_dist, d_.TextWidth(c.dist));
                w_dir = std::max(w_dir, d_.TextWidth(c.dir));
            }
            if (timed(false)) {
                platform::do_events();
                cancel_test();
            }
        }
        w_dist += 2 * col_gap;
        const std::string ref_title = core::lang_text(2610, vb::trim(core::refp.name.str()));
        const double w_ref = d_.TextWidth(ref_title);
        if (w_dist + w_dir < w_ref) w_dist = w_ref - w_dir;
        w_sy = symb ? w_sy + col_gap : 0;
        w_name += col_gap;
        w_kom += col_gap;
        w_zone = zoned ? w_zone + col_gap : 0;
        w_c1 += col_gap;
        w_c2 += col_gap;
        // A table wider than the page narrows the comment column, down to its title; longer
        // comments wrap onto further lines. Where even that is too wide, the comments leave the
        // row: each stands on lines of its own below its waypoint, from the comment column's
        // place to the page's right edge, under a title row of its own.
        auto table_w = [&] { return w_sy + w_name + w_kom + w_zone + w_c1 + w_c2 + w_dist + w_dir; };
        bool stacked = false;
        if (wider(table_w(), d_.ScaleWidth())) {
            w_kom = std::max(d_.TextWidth(core::lang_text(180)) + col_gap, w_kom + d_.ScaleWidth() - table_w());
            if (wider(table_w(), d_.ScaleWidth())) {
                stacked = true;
                w_kom = 0;
            }
        }
        left_x = std::clamp((d_.ScaleWidth() - table_w()) / 4, 0.0, 10.0);

        // Title block.
        formats::ListWindow& lw = formats::list_window();
        print_lines(lw.title(), left_x);
        d_.print("");
        print_lines(core::lang_text(260) + "   " + lw.posform_text() + "   " + lw.datum_text() + "   " +
                        core::lang_text(320) + " " + lw.sort_text(),
                    left_x);
        d_.print("");

        const double x_name = left_x + w_sy, x_kom = x_name + w_name, x_zone = x_kom + w_kom, x_c1 = x_zone + w_zone,
                     x_c2 = x_c1 + w_c1, x_dist = x_c2 + w_c2, x_dir = x_dist + w_dist, x_end = x_dir + w_dir;
        // The column title row stands on the page of the first waypoint line, right above it: a
        // new page first when that line (after the row and an empty line) would start on the next.
        const double line_h = d_.TextHeight("W");
        if (d_.CurrentY > body_top && d_.CurrentY + (stacked ? 3 : 2) * line_h >= line_limit) new_page();
        d_.set_underline(true);
        double top = d_.CurrentY;
        auto at = [&](double x, const std::string& t) {
            d_.CurrentX = x;
            d_.CurrentY = top;
            d_.print(t);
        };
        if (symb) at(left_x, "Sy");
        at(x_name, core::lang_text(1650));
        if (!stacked) at(x_kom, core::lang_text(180));
        if (zoned) at(x_zone, "Zone");
        at(x_c1, title1);
        at(x_c2, title2);
        at(x_end - w_ref, ref_title);
        if (stacked) {
            d_.CurrentX = x_kom;
            d_.print(core::lang_text(180));
        }
        d_.print("");
        d_.set_underline(false);

        const bool red_marks = !only_marked && core::print_col && core::wp_sel_anz >= 2;
        for (int i = 0; i < lines; ++i) {
            if (printed(i)) {
                ++wp_printed;
                const int k = core::main_list.item(i);
                const core::wayp_rec& w = core::wayp[k];
                // The comment in its column, on as many lines as it needs; a waypoint is not split
                // across pages unless it is taller than a page: such a block starts where it is
                // and goes on at the top of the next page.
                const std::string kom = vb::lcase(wp_label(k));
                std::vector<std::string> kom_lines;
                if (stacked) {
                    if (!vb::trim(kom).empty()) kom_lines = wrap(vb::trim(kom), d_.ScaleWidth() - x_kom);
                } else {
                    kom_lines = d_.TextWidth(kom) + col_gap <= w_kom ? std::vector<std::string>{kom}
                                                                     : wrap(kom, w_kom - col_gap);
                }
                const size_t first_kom = stacked ? 1 : 0;   // the comment's first line in the block
                const size_t block = std::max<size_t>(1, first_kom + kom_lines.size());
                const bool taller_than_page = double(block + 1) * line_h >= line_limit;
                if (taller_than_page ? d_.CurrentY >= line_limit
                                     : d_.CurrentY + double(block - 1) * line_h >= line_limit) {
                    wp_update(i);
                    cancel_test();
                    new_page();
                    progress_time = platform::mono_seconds();
                }
                top = d_.CurrentY;
                const bool red = red_marks && core::main_list.marked(i);
                if (red) d_.set_fore_color(QColor(255, 0, 0));
                if (symb) {
                    d_.CurrentX = left_x;
                    d_.print(symb_text(k), false);
                }
                d_.CurrentX = x_name;
                d_.print(w.name(), false);
                const Cells c = cells(k);
                if (c.c1.empty() || c.c2.empty()) ++wp_no_pos;
                if (zoned) at(x_zone, c.zone);
                at(x_c1, c.c1);
                at(x_c2, c.c2);
                at(x_dir - d_.TextWidth(c.dist) - col_gap, c.dist);
                at(x_dir, c.dir);
                double y = top + double(first_kom) * line_h;
                bool broken = false;
                for (size_t l = 0; l < kom_lines.size(); ++l) {
                    if (y >= line_limit) {
                        d_.set_fore_color(Qt::black);   // the page's head line
                        new_page();
                        if (red) d_.set_fore_color(QColor(255, 0, 0));
                        y = d_.CurrentY;
                        broken = true;
                    }
                    d_.CurrentX = x_kom;
                    d_.CurrentY = y;
                    d_.print(kom_lines[l]);
                    y += line_h;
                }
                d_.CurrentX = 0;
                d_.CurrentY = broken ? y : top + double(block) * line_h;
                d_.set_fore_color(Qt::black);
            }
            if (timed(i == lines - 1)) {
                wp_update(i);
                cancel_test();
            }
        }
    }

    // ---- route section ----
    // The end of a leg line: one blank and the instruction, and the line ends. An instruction
    // wider than the rest of the line breaks after the last blank that still fits with two
    // blanks of room; the rest stands right-aligned at the right edge on the following lines,
    // as many as it needs. A line with no room left ends, and the instruction goes whole below.
    void instruction(const std::string& instr)
    {
        const double room = d_.ScaleWidth() - d_.CurrentX;
        if (instr.empty()) {
            d_.print("");
            return;
        }
        if (d_.TextWidth(" " + instr) <= room) {
            d_.print(" " + instr);
            return;
        }
        const size_t m = fit(instr, room, false, "  ");
        d_.print(m > 0 ? " " + instr.substr(0, m) : std::string());
        const std::string rest = vb::ltrim(std::string_view(instr).substr(m));
        if (rest.empty()) return;
        for (const std::string& piece : wrap(rest, d_.ScaleWidth() - left_x)) {
            leg_break();
            d_.CurrentX = std::max(0.0, d_.ScaleWidth() - d_.TextWidth(piece));
            d_.print(piece);
        }
    }

    // One line per route point, as printed: the leg that ends there from the second point on.
    struct PointLine {
        std::string key, pos;
        bool leg = false;
        std::string dist, dir, time, speed, instr;
    };
    struct RouteBlock {
        std::vector<PointLine> points;
        std::string sum_dist, sum_time, direct_dist, direct_dir;
    };

    // The texts of route i. The zone and first-coordinate widths are taken at the first point
    // of the printout that has a waypoint (they place the labels of the sum and direct lines).
    RouteBlock route_block(int i, double& zone_w, double& coord_w)
    {
        const core::rou_rec& r = core::rou[size_t(i)];
        auto dist_text = [](float v) { return num(v, "0.0 ") + core::dist_unit; };
        auto dir_text = [](int v) { return vb::format(v, "000") + deg; };
        RouteBlock b;
        std::string keys = r.keys, speeds = r.speeds, corrs = r.corrections, instrs = r.instructions;
        float sum_dist = 0, sum_time = 0;
        int start_wp = -1, last_wp = -1;
        core::pos_rec prev{};
        bool prev_known = false;
        for (int n = 1; !keys.empty(); ++n) {
            PointLine l;
            l.key = core::str_token(keys, '$');
            const std::string speed = core::str_token(speeds, '$');
            const std::string corr = core::str_token(corrs, '$');
            l.instr = vb::trim(core::str_token(instrs, '$'));
            const int j = core::route_key_find(l.key);
            core::pos_rec p{};
            if (j >= 0) {
                p = core::wayp[j].pos();
                std::string zone, t1, t2;
                geo::pos_to_grid_text(p, zone, t1, t2, 0);
                if (t1.empty() || t2.empty()) ++rp_no_pos;
                if (coord_w == 0) {
                    coord_w = d_.TextWidth(vb::trim(t1)) + col_gap;
                    zone_w = d_.TextWidth(vb::trim(zone)) + col_gap;
                }
                l.pos = pos_format <= 2 ? t2 + "  " + t1 : zone + "  " + t1 + "  " + t2;
            } else {
                // A key no waypoint carries: no position, and no leg to or from it.
                l.pos = "?";
            }
            if (n == 1) {
                start_wp = j;
            } else {
                l.leg = true;
                if (j >= 0 && prev_known) {
                    float dist = 0;
                    int16_t bear = 0;
                    geo::dist_dir_int(p, prev, dist, bear);
                    sum_dist += dist;
                    l.dist = dist_text(dist);
                    l.dir = dir_text(geo::angle_norm(bear, corr));
                    const float v = float(vb::val(speed));
                    if (v > 0) {
                        const float t = dist / v * core::einh_fak / 1000 * 3600;
                        if (sum_time >= 0) sum_time += t;
                        l.time = vb::trim(core::dur_text(vb::clng(t)));
                        l.speed = num(v * 1000 / core::speed_fak, "##0.0 ") + core::speed_unit;
                    } else {
                        sum_time = -1;
                    }
                } else {
                    sum_time = -1;
                }
            }
            last_wp = j;
            prev = p;
            prev_known = j >= 0;
            b.points.push_back(std::move(l));
        }
        b.sum_dist = dist_text(sum_dist);
        if (sum_time > 0) b.sum_time = vb::trim(core::dur_text(vb::clng(sum_time)));
        const std::string corr = core::str_token(corrs, '$');
        if (start_wp >= 0 && last_wp >= 0) {
            float dist = 0;
            int16_t bear = 0;
            geo::dist_dir_int(core::wayp[last_wp].pos(), core::wayp[start_wp].pos(), dist, bear);
            b.direct_dist = dist_text(dist);
            b.direct_dir = dir_text(geo::angle_norm(bear, corr));
        } else if (r.keys.empty()) {
            b.direct_dist = dist_text(0);
            b.direct_dir = dir_text(geo::angle_norm(0, corr));
        } else {
            b.direct_dist = "?";
        }
        return b;
    }

    void routes(bool after_waypoints)
    {
        const bool only_chosen = set(s_.ausw_rm);
        auto chosen = [&](int i) {
            if (!only_chosen) return true;
            return i <= s_.Routen_m->count() - 1 && s_.Routen_m->item(i)->isSelected();
        };

        // The texts of every chosen route first: each column is measured from the widest text
        // it will hold.
        std::vector<std::optional<RouteBlock>> blocks(size_t(std::max(core::rou_anz + 1, 0)));
        double zone_w = 0, coord_w = 0;
        double key_w = 0, pos_w = 0, dist_w = 0, dir_w = 0, time_w = 0, speed_w = 0;
        for (int i = 0; i <= core::rou_anz; ++i) {
            if (chosen(i)) {
                const RouteBlock& b = *(blocks[size_t(i)] = route_block(i, zone_w, coord_w));
                for (const PointLine& l : b.points) {
                    key_w = std::max(key_w, d_.TextWidth(l.key));
                    pos_w = std::max(pos_w, d_.TextWidth(l.pos));
                    dist_w = std::max(dist_w, d_.TextWidth(l.dist));
                    dir_w = std::max(dir_w, d_.TextWidth(l.dir));
                    time_w = std::max(time_w, d_.TextWidth(l.time));
                    speed_w = std::max(speed_w, d_.TextWidth(l.speed));
                }
                for (const std::string* t : {&b.sum_dist, &b.direct_dist}) dist_w = std::max(dist_w, d_.TextWidth(*t));
                dir_w = std::max(dir_w, d_.TextWidth(b.direct_dir));
                time_w = std::max(time_w, d_.TextWidth(b.sum_time));
            }
            if (timed(false)) {
                platform::do_events();
                cancel_test();
            }
        }
        auto gap = [&](double w) { return w > 0 ? w + col_gap : 0.0; };
        const double nr_w = d_.TextWidth("00") + col_gap;
        const double label_w = std::max(d_.TextWidth(core::lang_text(2652)), d_.TextWidth(core::lang_text(2653)));
        key_w += 3 * col_gap;
        pos_w = std::max(pos_w + col_gap, zone_w + coord_w + label_w + col_gap);
        dist_w += col_gap;
        dir_w = gap(dir_w);
        time_w = gap(time_w);
        speed_w = gap(speed_w);

        // Column places. Where the leg values do not fit beside the position, even from the
        // page's left edge, they stand on a line of their own below it, from the key column on,
        // and the labels of the sum and direct lines stand in that column too.
        bool two_lines = false;
        double pos_x = 0, label_x = 0, dist_end = 0, time_end = 0, speed_end = 0;
        auto places = [&] {
            pos_x = left_x + nr_w + key_w;
            label_x = two_lines ? left_x + nr_w : pos_x + zone_w + coord_w;
            dist_end = (two_lines ? label_x + label_w + col_gap : pos_x + pos_w) + dist_w;
            time_end = dist_end + dir_w + time_w;
            speed_end = time_end + speed_w;
            return std::max(speed_end, pos_x + pos_w) - col_gap;   // right end of the widest line
        };
        // Every place moves with the left edge: a line too wide moves left by its excess, as far
        // as the page's edge.
        auto fits = [&] {
            if (!wider(places(), d_.ScaleWidth())) return true;
            left_x = std::max(0.0, left_x - (places() - d_.ScaleWidth()));
            return !wider(places(), d_.ScaleWidth());
        };
        const double left0 = left_x;
        if (!fits()) {
            two_lines = true;
            left_x = left0;
            fits();
        }

        formats::ListWindow& lw = formats::list_window();
        if (!after_waypoints) {
            print_lines(lw.title(), left_x);
            d_.print("");
            print_lines(core::lang_text(2650) + "   " + lw.posform_text() + "   " + lw.datum_text(), left_x);
            d_.print("");
        }
        auto right = [&](double bound, const std::string& t, bool end_line) {
            d_.CurrentX = bound - d_.TextWidth(t) - col_gap;
            d_.print(t, end_line);
        };
        const double line_h = d_.TextHeight("W");

        for (int i = 0; i <= core::rou_anz; ++i) {
            if (chosen(i)) {
                const core::rou_rec& r = core::rou[size_t(i)];
                const RouteBlock& b = *blocks[size_t(i)];
                ++rou_printed;
                if (d_.CurrentY >= route_limit) {
                    rou_update();
                    cancel_test();
                    new_page();
                }
                QColor head = Qt::black;
                if (core::print_col) {
                    const int bgr = core::col_code_rgb(r.colour);
                    if (bgr != 0xFFFFFF) head = QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
                }
                d_.set_fore_color(head);
                d_.print("");
                d_.set_underline(true);
                print_lines(core::lang_text(2651, vb::format(i + 1, "00 ") + vb::trim(std::string(r.name))), left_x,
                            true, head);
                d_.set_underline(false);
                d_.set_fore_color(Qt::black);
                d_.print("");

                int n = 1;
                for (const PointLine& l : b.points) {
                    const bool leg_line = two_lines && l.leg && (!l.dist.empty() || !l.instr.empty());
                    // The point's line and its leg's line stay on one page.
                    if (d_.CurrentY + (leg_line ? line_h : 0) >= line_limit) new_page();
                    d_.CurrentX = left_x;
                    d_.print(vb::format(n++, "00 "), false);
                    d_.CurrentX = left_x + nr_w;
                    d_.print(l.key, false);
                    d_.CurrentX = pos_x;
                    d_.print(l.pos, !l.leg || two_lines);
                    if (!l.leg || (two_lines && !leg_line)) continue;
                    if (two_lines) d_.CurrentX = label_x;
                    if (!l.dist.empty()) {
                        right(dist_end, l.dist, false);
                        d_.CurrentX = dist_end;
                        d_.print(l.dir, false);
                    }
                    if (!l.time.empty()) {
                        right(time_end, l.time, false);
                        right(speed_end, l.speed, false);
                    }
                    instruction(l.instr);
                }
                leg_break();
                d_.CurrentX = label_x;
                d_.print(core::lang_text(2652), false);
                right(dist_end, b.sum_dist, b.sum_time.empty());
                if (!b.sum_time.empty()) right(time_end, b.sum_time, true);

                leg_break();
                d_.CurrentX = label_x;
                d_.print(core::lang_text(2653), false);
                right(dist_end, b.direct_dist, b.direct_dir.empty());
                if (!b.direct_dir.empty()) {
                    d_.CurrentX = dist_end;
                    d_.print(b.direct_dir);
                }
            }
            if (timed(i == core::rou_anz)) {
                rou_update();
                cancel_test();
            }
        }
    }
};

}   // namespace

void op_Druck(const std::string&)
{
    app::Op& op = app::Op::instance();
    app::Op2& op2 = app::Op2::instance();
    std::optional<platform::PrintDoc> doc;
    std::optional<platform::WaitCursor> hourglass;
    try {
        op.set_anz("");
        platform::do_events();
        edit::selwp& s = edit::selwp::instance();
        const bool do_w = s.ausw_w->isChecked(), do_r = s.ausw_r->isChecked();
        if (!do_w && !do_r) {
            op2.set_anz(core::lang_text(2590));
            return;
        }
        if (!printer_setup(false, true)) {
            op2.set_anz(core::lang_text(2590));
            return;
        }
        hourglass.emplace();
        doc.emplace();
        ListJob job(*doc, s);
        job.prepare();
        op.set_anz(core::lang_text(2600));
        platform::do_events();
        try {
            if (do_w) job.waypoints();
            if (do_r) {
                if (do_w) {
                    doc->print("");
                    doc->print("");
                    if (doc->CurrentY >= 0.8 * doc->ScaleHeight()) job.new_page();
                }
                job.left_x = 10;
                doc->CurrentX = job.left_x;
                job.routes(do_w);
            }
        } catch (const Cancelled&) {
            op2.set_anz(core::lang_text(2656));
            doc->KillDoc();
            return;
        }
        op.Abbr->hide();
        platform::do_events();
        op.draw_bar(app::progress_w);
        op.refresh();
        const int pages = doc->Page();
        std::string done = core::lang_text(core::count_text(core::list_printed_texts, pages, job.wp_printed, job.rou_printed), vb::str(pages),
                                           vb::str(job.wp_printed), vb::str(job.rou_printed));
        // What was printed without a position, and why.
        const std::string format = formats::list_window().posform_text();
        if (job.wp_no_pos > 0) done += ". " + core::lang_text(core::count_text(core::wp_printed_no_pos_texts, job.wp_no_pos), job.wp_no_pos, format);
        if (job.rp_no_pos > 0) done += (job.wp_no_pos > 0 ? " " : ". ") + core::lang_text(core::count_text(core::rp_printed_no_pos_texts, job.rp_no_pos), job.rp_no_pos, format);
        op2.set_anz(done);
        platform::do_events();
        if (!doc->EndDoc(core::lang_text(3837))) op2.set_anz(core::lang_text(2590));
    } catch (const std::exception& e) {
        if (doc && doc->open()) doc->KillDoc();
        hourglass.reset();
        platform::report_error(e, "op_Druck");
    }
}

}   // namespace print
