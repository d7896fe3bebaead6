#include "print/listprint.h"

#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/globals.h"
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
#include "platform/vb.h"
#include "print/selprinter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QListWidget>
#include <algorithm>
#include <optional>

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
    void new_page()
    {
        d_.NewPage();
        d_.CurrentX = left_x;
        d_.print(core::lang_text(2630, std::to_string(d_.Page())));
        d_.print("");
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
        op.set_anz(core::lang_text(2620, vb::str(d_.Page()), vb::str(wp_printed)));
        platform::do_events();
    }
    void rou_update()
    {
        app::Op& op = app::Op::instance();
        op.draw_bar(app::progress_w);
        op.refresh();
        op.set_anz(core::lang_text(2621, vb::str(d_.Page()), vb::str(rou_printed)));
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

    // ---- waypoint section ----
    void waypoints()
    {
        const bool only_marked = set(s_.ausw_wm);
        const int lines = core::main_list.count ? core::main_list.count() : 0;
        auto printed = [&](int i) { return !only_marked || core::main_list.marked(i); };
        const bool symb = core::gar_symb != 0;
        auto symb_text = [](int k) { return std::get<std::string>(core::symb_ext(core::wayp[k].symb, 0)); };

        double w_sy = 0, w_name = 0, w_kom = 0, w_c1 = 0, w_c2 = 0, w_zone = 0;
        float max_dist = 0;
        std::string zone, t1, t2;
        for (int i = 0; i < lines; ++i) {
            if (printed(i)) {
                const int k = core::main_list.item(i);
                const core::wayp_rec& w = core::wayp[k];
                if (symb) w_sy = std::max(w_sy, d_.TextWidth(symb_text(k)));
                w_name = std::max(w_name, d_.TextWidth(w.name()));
                w_kom = std::max(w_kom, d_.TextWidth(vb::lcase(wp_label(k))));
                if (w_c1 == 0) {
                    geo::pos_to_grid_text(w.pos(), zone, t1, t2, 0);
                    if (!t1.empty() && !t2.empty()) w_c1 = w_c2 = d_.TextWidth(t2);
                }
                max_dist = std::max(max_dist, w.dist);
            }
            if (timed(false)) {
                platform::do_events();
                cancel_test();
            }
        }
        const bool degrees = pos_format <= 2;
        const std::string title1 = core::lang_text(degrees ? 940 : 960), title2 = core::lang_text(degrees ? 930 : 950);
        w_sy = std::max(w_sy, d_.TextWidth("Sy"));
        w_name = std::max(w_name, d_.TextWidth(core::lang_text(1650)));
        w_kom = std::max(w_kom, d_.TextWidth(core::lang_text(180)));
        w_c1 = std::max(w_c1, d_.TextWidth(title1));
        w_c2 = std::max(w_c2, d_.TextWidth(title2));
        double w_dist = max_dist < 10000 ? d_.TextWidth(vb::format(max_dist, "0.0") + core::dist_unit) + 2 * col_gap
                                         : d_.TextWidth("9999??") + 2 * col_gap;
        const double w_dir = d_.TextWidth("000" + deg);
        const std::string ref_title = core::lang_text(2610, vb::trim(core::refp.name.str()));
        const double w_ref = d_.TextWidth(ref_title);
        if (w_dist + w_dir < w_ref) w_dist = w_ref - w_dir;
        w_sy = symb ? w_sy + col_gap : 0;
        w_name += col_gap;
        w_kom += col_gap;
        w_c1 += col_gap;
        w_c2 += col_gap;
        auto table_w = [&] { return w_sy + w_name + w_kom + w_c1 + w_c2 + w_dist + w_dir; };
        if (d_.ScaleWidth() < table_w()) w_kom = std::max(0.0, w_kom + d_.ScaleWidth() - table_w());
        left_x = std::clamp((d_.ScaleWidth() - table_w()) / 4, 0.0, 10.0);

        // Title block.
        formats::ListWindow& lw = formats::list_window();
        d_.CurrentX = left_x;
        d_.print(lw.title());
        d_.print("");
        d_.CurrentX = left_x;
        d_.print(core::lang_text(260) + lw.posform_text() + "   " + lw.datum_text() + "   " + core::lang_text(320) +
                 " " + lw.sort_text());
        d_.print("");

        const bool zoned = pos_format == 3 || pos_format == 4 || pos_format == 7 || pos_format == 8 || pos_format == 9;
        const double x_name = left_x + w_sy, x_kom = x_name + w_name, x_zone = x_kom + w_kom;
        d_.set_underline(true);
        if (zoned) w_zone = d_.TextWidth("ZoneW");
        const double x_c1 = x_zone + w_zone, x_c2 = x_c1 + w_c1, x_dist = x_c2 + w_c2, x_dir = x_dist + w_dist,
                     x_end = x_dir + w_dir;
        double top = d_.CurrentY;
        auto at = [&](double x, const std::string& t) {
            d_.CurrentX = x;
            d_.CurrentY = top;
            d_.print(t);
        };
        if (symb) at(left_x, "Sy");
        at(x_name, core::lang_text(1650));
        at(x_kom, core::lang_text(180));
        if (zoned) at(x_zone, "Zone");
        at(x_c1, title1);
        at(x_c2, title2);
        at(x_end - w_ref, ref_title);
        d_.print("");
        d_.set_underline(false);

        const bool red_marks = !only_marked && core::print_col && core::wp_sel_anz >= 2;
        for (int i = 0; i < lines; ++i) {
            if (printed(i)) {
                ++wp_printed;
                if (d_.CurrentY >= line_limit) {
                    wp_update(i);
                    cancel_test();
                    new_page();
                    progress_time = platform::mono_seconds();
                }
                const int k = core::main_list.item(i);
                const core::wayp_rec& w = core::wayp[k];
                top = d_.CurrentY;
                d_.CurrentX = left_x;
                if (red_marks && core::main_list.marked(i)) d_.set_fore_color(QColor(255, 0, 0));
                if (symb) {
                    d_.print(symb_text(k), false);
                    d_.CurrentX = x_name;
                    d_.CurrentY = top;
                }
                d_.print(w.name(), false);
                d_.CurrentX = x_kom;
                d_.CurrentY = top;
                const std::string kom = vb::lcase(wp_label(k));
                d_.print(kom);
                geo::pos_to_grid_text(w.pos(), zone, t1, t2, 0);
                const std::string& c1 = degrees ? t2 : t1;
                const std::string& c2 = degrees ? t1 : t2;
                if (d_.TextWidth(kom) <= w_kom) d_.CurrentY = top;
                else top = d_.CurrentY;
                if (zoned) at(x_zone, zone);
                at(x_c1, c1);
                at(x_c2, c2);
                const std::string dist = w.dist < 10000 ? vb::format(w.dist, "0.0 ") + core::dist_unit : "9999??";
                at(x_dir - d_.TextWidth(dist) - col_gap, dist);
                at(x_dir, vb::format(w.bear, "000") + deg);
                d_.set_fore_color(Qt::black);
            }
            if (timed(i == lines - 1)) {
                wp_update(i);
                cancel_test();
            }
        }
    }

    // How many leading characters of `t` fit into `room` with `pad` after them, broken after the
    // last blank among them. Where no blank is among them: with `cut_words` as many as fit,
    // otherwise only the first character. 0 when not even one character fits.
    size_t fit(const std::string& t, double room, bool cut_words, const std::string& pad = "")
    {
        size_t m = t.size();
        while (m > 0 && d_.TextWidth(t.substr(0, m) + pad) > room) --m;
        if (m == 0 || m == t.size()) return m;
        const size_t b = t.find_last_of(' ', m - 1);
        if (b != std::string::npos) return b + 1;
        return cut_words ? m : 1;
    }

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
        std::string rest = vb::ltrim(std::string_view(instr).substr(m));
        const double width = d_.ScaleWidth() - left_x;
        while (!rest.empty()) {
            size_t n = d_.TextWidth(rest) <= width ? rest.size() : fit(rest, width, true);
            if (n == 0) n = 1;   // a character wider than the line: printed all the same
            const std::string piece = vb::rtrim(std::string_view(rest).substr(0, n));
            rest = vb::ltrim(std::string_view(rest).substr(n));
            leg_break();
            d_.CurrentX = std::max(0.0, d_.ScaleWidth() - d_.TextWidth(piece));
            d_.print(piece);
        }
    }

    // ---- route section ----
    void routes(bool after_waypoints)
    {
        formats::ListWindow& lw = formats::list_window();
        if (!after_waypoints) {
            d_.CurrentX = left_x;
            d_.print(lw.title());
            d_.print("");
            d_.CurrentX = left_x;
            d_.print(core::lang_text(2650) + "   " + lw.posform_text() + "   " + lw.datum_text());
            d_.print("");
        }
        d_.CurrentX = left_x;
        const double nr_w = d_.TextWidth("00") + col_gap;
        const double dist_w = d_.TextWidth("000000.0") + col_gap;
        const double dir_w = d_.TextWidth("000" + deg) + col_gap;
        const double time_w = d_.TextWidth("00d00:00") + col_gap;
        const double speed_w = d_.TextWidth("100.0 " + core::speed_unit) + col_gap;
        double zone_w = 0, coord_w = 0;

        const bool only_chosen = set(s_.ausw_rm);
        auto chosen = [&](int i) {
            if (!only_chosen) return true;
            return i <= s_.Routen_m->count() - 1 && s_.Routen_m->item(i)->isSelected();
        };
        double key_w = 0;
        for (int i = 0; i <= core::rou_anz; ++i) {
            if (!chosen(i)) continue;
            std::string keys = core::rou[size_t(i)].keys;
            while (!keys.empty()) key_w = std::max(key_w, d_.TextWidth(core::str_token(keys, '$')));
        }
        key_w += 3 * col_gap;
        const double pos_x = left_x + nr_w + key_w;
        double dist_end = 0, time_end = 0, speed_end = 0;
        auto places = [&] {
            dist_end = pos_x + zone_w + 2 * coord_w + dist_w;
            time_end = dist_end + dir_w + time_w;
            speed_end = time_end + speed_w;
        };
        places();
        auto right = [&](double bound, const std::string& t, bool end_line) {
            d_.CurrentX = bound - d_.TextWidth(t) - col_gap;
            d_.print(t, end_line);
        };
        auto dist_text = [](float v) { return vb::format(v, "0.0 ") + core::dist_unit; };
        auto dir_text = [](int v) { return vb::format(v, "000") + deg; };

        for (int i = 0; i <= core::rou_anz; ++i) {
            if (chosen(i)) {
                const core::rou_rec& r = core::rou[size_t(i)];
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
                d_.CurrentX = left_x;
                d_.set_underline(true);
                d_.print(core::lang_text(2651, vb::format(i + 1, "00 ") + vb::trim(std::string(r.name))));
                d_.set_underline(false);
                d_.set_fore_color(Qt::black);
                d_.print("");

                std::string keys = r.keys, speeds = r.speeds, corrs = r.corrections, instrs = r.instructions;
                float sum_dist = 0, sum_time = 0;
                int n = 1;
                int start_wp = -1, last_wp = -1;
                core::pos_rec prev{};
                bool prev_known = false;
                while (!keys.empty()) {
                    const std::string key = core::str_token(keys, '$');
                    const std::string speed = core::str_token(speeds, '$');
                    const std::string corr = core::str_token(corrs, '$');
                    std::string instr = core::str_token(instrs, '$');
                    const int j = core::route_key_find(key);
                    leg_break();
                    d_.CurrentX = left_x;
                    d_.print(vb::format(n, "00 "), false);
                    d_.CurrentX = left_x + nr_w;
                    d_.print(key, false);
                    d_.CurrentX = pos_x;
                    core::pos_rec p{};
                    if (j >= 0) {
                        p = core::wayp[j].pos();
                        std::string zone, t1, t2;
                        geo::pos_to_grid_text(p, zone, t1, t2, 0);
                        if (coord_w == 0) {
                            coord_w = d_.TextWidth(vb::trim(t1)) + col_gap;
                            zone_w = d_.TextWidth(vb::trim(zone)) + col_gap;
                            places();
                        }
                        d_.print(pos_format <= 2 ? t2 + "  " + t1 : zone + "  " + t1 + "  " + t2, false);
                    } else {
                        // A key no waypoint carries: no position, and no leg to or from it.
                        d_.print("?", false);
                    }
                    if (n == 1) {
                        start_wp = j;
                        d_.print("");
                    } else {
                        if (j >= 0 && prev_known) {
                            float dist = 0;
                            int16_t bear = 0;
                            geo::dist_dir_int(p, prev, dist, bear);
                            sum_dist += dist;
                            right(dist_end, dist_text(dist), false);
                            d_.CurrentX = dist_end;
                            d_.print(dir_text(geo::angle_norm(bear, corr)), false);
                            const float v = float(vb::val(speed));
                            if (v > 0) {
                                const float t = dist / v * core::einh_fak / 1000 * 3600;
                                if (sum_time >= 0) sum_time += t;
                                right(time_end, vb::trim(core::dur_text(vb::clng(t))), false);
                                right(speed_end, vb::format(v * 1000 / core::speed_fak, "##0.0 ") + core::speed_unit,
                                      false);
                            } else {
                                sum_time = -1;
                            }
                        } else {
                            sum_time = -1;
                        }
                        instruction(vb::trim(instr));
                    }
                    last_wp = j;
                    prev = p;
                    prev_known = j >= 0;
                    ++n;
                }
                leg_break();
                d_.CurrentX = pos_x + zone_w + coord_w;
                d_.print(core::lang_text(2652), false);
                const bool sum_known = sum_time > 0;
                right(dist_end, dist_text(sum_dist), !sum_known);
                if (sum_known) right(time_end, vb::trim(core::dur_text(vb::clng(sum_time))), true);

                leg_break();
                const std::string corr = core::str_token(corrs, '$');
                d_.CurrentX = pos_x + zone_w + coord_w;
                d_.print(core::lang_text(2653), false);
                if (start_wp >= 0 && last_wp >= 0) {
                    float dist = 0;
                    int16_t bear = 0;
                    geo::dist_dir_int(core::wayp[last_wp].pos(), core::wayp[start_wp].pos(), dist, bear);
                    right(dist_end, dist_text(dist), false);
                    d_.CurrentX = dist_end;
                    d_.print(dir_text(geo::angle_norm(bear, corr)));
                } else if (r.keys.empty()) {
                    right(dist_end, dist_text(0), false);
                    d_.CurrentX = dist_end;
                    d_.print(dir_text(geo::angle_norm(0, corr)));
                } else {
                    right(dist_end, "?", true);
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
        op2.set_anz(core::lang_text(2655, vb::str(doc->Page()), vb::str(job.wp_printed), vb::str(job.rou_printed)));
        platform::do_events();
        if (!doc->EndDoc(core::lang_text(3837))) op2.set_anz(core::lang_text(2590));
    } catch (const std::exception& e) {
        if (doc && doc->open()) doc->KillDoc();
        hourglass.reset();
        platform::report_error(e, "op_Druck");
    }
}

}   // namespace print
