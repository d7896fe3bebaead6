#include "map/render/layer_objects.h"
#include "platform/vecstate.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "map/render/labels.h"
#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/vb.h"
#include "platform/regional.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <optional>
#include <vector>

namespace map {

namespace {

constexpr int white = 0xFFFFFF;

void status(int n)
{
    draw_status(core::lang_text(n));
    draw_yield();
}

// Serves the event queue at most every half second (the clock is read every 64 calls).
class Every {
public:
    void operator()()
    {
        if ((++n_ & 63) != 0) return;
        const double now = platform::mono_seconds();
        if (now - last_ < 0.5) return;
        draw_yield();
        last_ = platform::mono_seconds();
    }
private:
    unsigned n_ = 0;
    double last_ = platform::mono_seconds();
};

inline int cell(float v) { return int(std::nearbyint(v)); }
inline bool drawable(float x) { return x > no_xy / 2; }
inline bool in_area(float x, float y) { return x >= 0 && x <= draw_w && y >= 0 && y <= draw_h; }

// Lines with both ends on whole device pixels (the painter without its millimetre scale), with
// a cosmetic pen kept between lines of the same colour.
class PixelLines : public Surface {
public:
    explicit PixelLines(QPainter& p) : p_(p)
    {
        keep_ = p.worldTransform();
        p.resetTransform();
    }
    ~PixelLines() override { p_.setWorldTransform(keep_); }
    static QPoint px(float x, float y)
    {
        return {int(std::lround(double(x) * scale_ratio_x)), int(std::lround(double(y) * scale_ratio_y))};
    }
    void set_width(int w)
    {
        width_ = w;
        colour_ = -1;
    }
    void line(float x1, float y1, float x2, float y2, int colour) override { line_px(px(x1, y1), px(x2, y2), colour); }
    void line_px(QPoint a, QPoint b, int colour)
    {
        pen(colour);
        p_.drawLine(a, b);
        platform::vector_state_clear();
    }
    void circle(float x, float y, double rx, double ry, int colour)
    {
        pen(colour);
        p_.setBrush(Qt::NoBrush);
        p_.drawEllipse(QPointF(px(x, y)), rx, ry);
        platform::vector_state_clear();
    }
private:
    void pen(int colour)
    {
        if (colour == colour_) return;
        QPen pen(platform::bgr(colour));
        pen.setCosmetic(true);
        pen.setWidth(width_);
        p_.setPen(pen);
        colour_ = colour;
    }
    QPainter& p_;
    QTransform keep_;
    int width_ = 1;
    int colour_ = -1;
};

// The segments of one pass over the track. A segment whose end lands on the pixel where the last
// drawn segment ended, in the same colour, only repaints that pixel: it is passed over and the
// pixel is painted once more at the end of the piece, when no later segment starts there.
class TrackPen {
public:
    // Only one-pixel lines: a wider pen's cap at a lone point is not what a line's end paints.
    TrackPen(PixelLines& out, bool decimate, int width) : out_(out), decimate_(decimate && width == 1) {}
    // A segment between two points inside the area.
    void inside(float x1, float y1, float x2, float y2, int colour)
    {
        const QPoint a = PixelLines::px(x1, y1), b = PixelLines::px(x2, y2);
        if (decimate_ && at_end_ && b == end_ && colour == end_col_) {
            pending_ = true;
            return;
        }
        draw(a, b, colour);
    }
    // A segment with an end outside the area: clipped.
    void clipped(float x1, float y1, float x2, float y2, int colour)
    {
        flush();
        if (!drawable(x1) || !drawable(x2)) return;
        draw_line(out_, x1, y1, x2, y2, colour);
        at_end_ = false;
    }
    // The track breaks (a pause, or a point outside the area).
    void gap() { flush(); }
    void flush()
    {
        if (pending_) out_.line_px(end_, end_, end_col_);
        pending_ = false;
        at_end_ = false;
    }
private:
    void draw(QPoint a, QPoint b, int colour)
    {
        if (pending_ && a != end_) out_.line_px(end_, end_, end_col_);
        pending_ = false;
        out_.line_px(a, b, colour);
        end_ = b, end_col_ = colour, at_end_ = true;
    }
    PixelLines& out_;
    bool decimate_;
    bool at_end_ = false, pending_ = false;
    QPoint end_;
    int end_col_ = 0;
};

}   // namespace

// The painter with a thin pen of the colour and no fill (marks drawn as outlines).
QPainter& outline(QPainter& p, int colour)
{
    p.setPen(QPen(platform::bgr(colour), 0));
    p.setBrush(Qt::NoBrush);
    return p;
}

// ---- track ---------------------------------------------------------------------------------------

void track_layer(DrawRun& r)
{
    if (panel.zeigen_t != 1 || !r.painter) return;
    status(5070);
    const core::MapOptions& o = core::map_opts;
    float limit = 0;
    if (o.vals_check[2] == 1) {
        limit = float(vb::val(o.vals_text[2]));
        track_col_mode = 1;
    } else if (o.vals_check[3] == 1) {
        limit = float(vb::val(o.vals_text[3]) * core::alt_fak);
        track_col_mode = 2;
    } else {
        track_col_mode = 0;
    }
    const bool dots = o.zeigen_p == 1;
    const bool decimate = track_decimate && !dots;
    auto& pts = core::track_pts;
    PainterSurface* paper = r.print_flag == 1 ? r.paper : nullptr;   // the printed copy
    PixelLines out(*r.painter);
    Every tick;
    float px = -1, py = 0;

    // White border under the track.
    if ((panel.zeigen_k & o.zeigen_k_w) != 0) {
        const int width = dots ? 3 : 3 * core::font_sizes[14];
        out.set_width(width);
        TrackPen pen(out, decimate, width);
        if (paper) paper->draw_width = 5 * core::font_sizes[15], print_draw_col = white;
        for (int i = 0; i <= core::track_anz; ++i) {
            float x = 0, y = 0;
            track_pt_xy(i, x, y);
            if (in_area(x, y)) {
                if (px >= 0 && !pts[size_t(i)].pause) {
                    pen.inside(px, py, x, y, white);
                    if (paper) paper->line(px, py, x, y, print_draw_col);
                } else {
                    pen.gap();
                }
                if (dots) out.circle(x, y, 3, 3, white);
                px = x, py = y;
            } else {
                pen.gap();
                px = -1;
            }
            tick();
        }
        pen.flush();
    }

    // The track in its colours. Nothing leads to point 0: no point comes before it.
    std::vector<double> dist;
    if (track_col_mode == 1) dist = track_dist_prefix();
    const int width = dots ? 1 : core::font_sizes[14];
    out.set_width(width);
    TrackPen pen(out, decimate, width);
    if (paper) paper->draw_width = core::font_sizes[15], print_draw_col = 0;
    int code = core::track_col_start;
    int rgb = core::col_code_rgb(code);
    bool prev_in = false;
    for (int i = 0; i <= core::track_anz; ++i) {
        float x = 0, y = 0;
        track_pt_xy(i, x, y);
        core::track_rec& pt = pts[size_t(i)];
        if (i > 0) {
            if (track_col_mode == 1) pt.speed = track_speed(i, dist);
            if (track_col_mode == 1) code = core::track_col_limit(pt.speed, limit);
            else if (track_col_mode == 2) code = core::track_col_limit(pt.alt == -32768 ? -1e30 : pt.alt, limit);
            else code = core::track_col_section(code, pts[size_t(i - 1)].section_col);
            rgb = core::col_code_rgb(code);
            if (paper && core::print_col) print_draw_col = rgb;
        }
        const bool joined = i > 0 && !pt.pause;
        auto on_paper = [&](bool clip) {
            if (!paper || !drawable(px) || !drawable(x)) return;
            if (clip) draw_line(*paper, px, py, x, y, print_draw_col);
            else paper->line(px, py, x, y, print_draw_col);
        };
        if (in_area(x, y)) {
            hit_grid.at(cell(x), cell(y), 0) = 1;
            drawn_any = 1;
            if (i > 0) pts[size_t(i - 1)].eff_col = int16_t(code);
            pt.eff_col = int16_t(code);
            if (!joined) pen.gap();
            else if (prev_in) pen.inside(px, py, x, y, rgb);
            else pen.clipped(px, py, x, y, rgb);
            if (joined) on_paper(!prev_in);
            if (dots) out.circle(x, y, scale_ratio_x, scale_ratio_y, rgb);
            prev_in = true;
        } else {
            pt.eff_col = 0;
            if (joined) pen.clipped(px, py, x, y, rgb);
            else pen.gap();
            if (joined) on_paper(true);
            prev_in = false;
        }
        px = x, py = y;
        tick();
    }
    pen.flush();
    if (paper) paper->draw_width = 1;
}

// ---- routes --------------------------------------------------------------------------------------

void route_layer(DrawRun& r)
{
    for (int w = 0; w <= core::wayp_anz; ++w) core::wayp[w].draw_state = 0;
    if (panel.zeigen_r != 1 || !r.screen) return;
    status(5080);
    const core::MapOptions& o = core::map_opts;
    PainterSurface& s = *r.screen;
    QPainter& p = s.painter();
    const int width = core::font_sizes[12];
    s.draw_width = width;
    PainterSurface* paper = r.print_flag == 1 ? r.paper : nullptr;   // the printed copy
    const int paper_width = core::font_sizes[13];
    if (paper) {
        paper->draw_width = paper_width;
        if (!core::print_col) print_draw_col = 0;
    }
    const bool border = (panel.zeigen_k & o.zeigen_k_w) != 0;
    bool had_speed = false;
    Every tick;
    const int listed = hook_route_list_count ? hook_route_list_count() : 0;
    for (int ri = 0; ri <= core::rou_anz; ++ri) {
        const core::rou_rec& ro = core::rou[ri];
        std::string keys = ro.keys, speeds = ro.speeds, corr = ro.corrections, instr = ro.instructions;
        if (o.zeigen_rm == 1 && ri < listed && !(hook_route_list_selected && hook_route_list_selected(ri)))
            keys.clear();
        const int rgb = core::col_code_rgb(ro.colour);
        r.fore = rgb;
        const int n = core::token_count(keys, '$');
        int k = 0, found = 0;
        float run_dist = 0, run_dur = 0;
        float px = 0, py = 0;
        core::pos_rec ppos;
        while (!keys.empty()) {
            const std::string key = core::str_token(keys, '$');
            const std::string v_tok = core::str_token(speeds, '$');
            const std::string c_tok = core::str_token(corr, '$');
            const std::string i_tok = core::str_token(instr, '$');
            ++k;
            // The whole key names the waypoint; a key that names none is passed over, and the
            // route starts at its first point that exists.
            const int w = core::route_key_find(key);
            if (w < 0) {
                tick();
                continue;
            }
            ++found;
            if (paper && core::print_col) print_draw_col = rgb;
            float x = 0, y = 0;
            wp_xy(w, x, y);
            const core::pos_rec pos = core::wayp[w].pos();
            const bool near = std::fabs(x) <= 2 * draw_w && std::fabs(y) <= 2 * draw_h;
            if (found > 1 && drawable(px) && drawable(x)) {
                if (border) {
                    s.draw_width = 3 * width;
                    draw_line(s, px, py, x, y, white);
                    s.draw_width = width;
                    if (paper) {
                        paper->draw_width = 5 * paper_width;
                        draw_line(*paper, px, py, x, y, white);
                        paper->draw_width = paper_width;
                        print_draw_col = core::print_col ? rgb : 0;
                    }
                }
                draw_line(s, px, py, x, y, rgb);
                if (paper) draw_line(*paper, px, py, x, y, print_draw_col);

                std::string l1, l2, total;
                float d = 0;
                int16_t bear = 0;
                if (o.zeigen_rd == 1) {
                    const float v = float(vb::val(v_tok));
                    if (v > 0) {
                        had_speed = true;
                        geo::dist_dir_int(pos, ppos, d, bear);
                        const float t = d / v * core::einh_fak / 1000 * 3600;
                        if (o.zeigen_rz == 1) {
                            l1 = vb::trim(core::dur_text(vb::clng(t)));
                            l2 = platform::decimal_regional(vb::format(v * 1000 / core::speed_fak, "0.0 ")) +
                                 core::speed_unit;
                        }
                        if (run_dur >= 0) {
                            run_dur += t;
                            if (o.zeigen_rsum == 1) total = vb::trim(core::dur_text(vb::clng(run_dur)));
                        }
                    } else {
                        run_dur = -1;
                    }
                }
                if (o.zeigen_rs == 1) {
                    geo::dist_dir_int(pos, ppos, d, bear);
                    run_dist += d;
                    if (o.zeigen_rz == 1) {
                        if (!l1.empty()) l1 += " ";
                        l1 += platform::decimal_regional(vb::format(d, "0.0 ")) + core::dist_unit +
                              vb::format(geo::angle_norm(bear, c_tok), " 000") + "\xB0";
                    }
                    if (o.zeigen_rsum == 1) {
                        if (!total.empty()) total += " ";
                        total += platform::decimal_regional(vb::format(run_dist, "0.0 ")) + core::dist_unit;
                    }
                }
                if (o.zeigen_rt == 1) l2 = l2.empty() ? i_tok : l2 + core::lang_sep + i_tok;
                if (near) {
                    if (!(l1 + l2).empty()) wp_symbol_part(r, l1, l2, (x + px) / 2, (y + py) / 2, rgb);
                    if (!total.empty()) wp_symbol_part(r, total, "", x, y, rgb);
                }
            }
            if (near) {
                if (found == 1) {
                    point_mark(r, x, y, r.print_flag != 0);
                } else if (k < n) {
                    p.setPen(QPen(platform::bgr(rgb), 0));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(QPointF(x, y), 1.0, 1.0);
                    if (paper) outline(paper->painter(), print_draw_col).drawEllipse(QPointF(x, y), 0.5, 0.5);
                    platform::vector_state_clear();
                } else {
                    p.setPen(QPen(platform::bgr(rgb), 0));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(QRectF(x - 2, y - 2, 4, 4));
                    if (paper) outline(paper->painter(), print_draw_col).drawRect(QRectF(x - 1, y - 1, 2, 2));
                }
                if (found == 2) {
                    if (o.zeigen_rn == 1) wp_symbol_part(r, ro.name.str(), "", (3 * px + x) / 4, (3 * py + y) / 4, rgb);
                    if (o.zeigen_rm == 1) {
                        if (!route_names_shown.empty()) route_names_shown += " / ";
                        route_names_shown += vb::trim(ro.name.str());
                    }
                }
                if (x >= 0 && x <= float(hit_grid.ub(1)) && y >= 0 && y <= float(hit_grid.ub(2)))
                    hit_grid.at(cell(x), cell(y), 0) = 1000;
            }
            px = x, py = y, ppos = pos;
            core::wayp[w].draw_state = 1;
            tick();
        }
    }
    if (o.zeigen_rd == 1 && !had_speed) r.status_text = core::lang_text(5090);
    s.draw_width = 1;
    if (paper) paper->draw_width = 1;
}

// ---- waypoints -----------------------------------------------------------------------------------

void wp_texts(int i, bool printing, std::string& t1, std::string& t2)
{
    const core::MapOptions& o = core::map_opts;
    const core::wayp_rec& w = core::wayp[i];
    // Text 1: symbol abbreviation and name, blanks trimmed (built in place: thousands per drawing).
    t1.clear();
    if (o.Zeigen_ws != 0 && core::gar_symb > 0) {
        t1 = vb::trim_view(core::symb_abbr(w.symb));
        t1 += ' ';
    }
    if (o.Zeigen_wn == 1 || (o.Zeigen_wn == 2 && w.disp_mode == 0)) t1 += w.name();
    {
        const std::string_view t = vb::trim_view(t1);
        if (t.size() != t1.size()) t1.assign(t);
    }

    const bool comment = (o.zeigen_wk == 1 || (o.zeigen_wk == 2 && w.disp_mode == 2)) &&
                         (o.zeigen_wkd != 1 || printing);
    std::string c;
    t2.clear();
    if (comment) {
        c = wp_label(i);
        // Longer comments on two lines of 16 characters.
        if (c.size() < 20) {
            t2 = c;
        } else {
            const std::string_view v = c;
            t2.assign(v.substr(0, 16));
            t2 += core::lang_sep;
            t2 += v.substr(16, 16);
        }
    }
    if (o.zeigen_wc == 1 && (o.zeigen_wkd == 0 || printing)) {
        std::string zone, a, b;
        geo::pos_to_grid_text(w.pos(), zone, a, b, 0);
        if (!zone.empty()) a = zone + " " + a;
        const bool degrees = geo::posform_sel <= 2;
        const std::string& first = degrees ? b : a;
        const std::string& second = degrees ? a : b;
        t2 = comment ? first + " " + second + core::lang_sep + vb::left(c, 16) : first + core::lang_sep + second;
    }
}

namespace {

// Waypoint discs are stamped: each size and colour pair is painted once into a small picture,
// which is then put down centred on the pixel of every point (thousands per drawing).
class Discs {
public:
    explicit Discs(QPainter& p) : p_(p)
    {
        keep_ = p.worldTransform();
        p.resetTransform();
    }
    ~Discs() { p_.setWorldTransform(keep_); }
    void draw(float x, float y, double radius, int line, int fill)
    {
        const QImage& s = stamp(radius * scale_ratio_x, radius * scale_ratio_y, line, fill);
        const QPoint c = PixelLines::px(x, y);
        p_.drawImage(QPoint(c.x() - s.width() / 2, c.y() - s.height() / 2), s);
        platform::vector_state_clear();
    }
private:
    struct Stamp {
        double rx, ry;
        int line, fill;
        QImage img;
    };
    static const QImage& stamp(double rx, double ry, int line, int fill)
    {
        static std::vector<Stamp> made;
        for (const Stamp& s : made)
            if (s.rx == rx && s.ry == ry && s.line == line && s.fill == fill) return s.img;
        if (made.size() > 16) made.clear();
        const int w = 2 * int(std::ceil(rx)) + 3, h = 2 * int(std::ceil(ry)) + 3;
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setPen(QPen(platform::bgr(line), 0));
        q.setBrush(platform::bgr(fill));
        q.drawEllipse(QPointF(w / 2.0, h / 2.0), rx, ry);
        q.end();
        made.push_back({rx, ry, line, fill, img});
        return made.back().img;
    }
    QPainter& p_;
    QTransform keep_;
};

}   // namespace

void waypoint_layer(DrawRun& r)
{
    const core::MapOptions& o = core::map_opts;
    Every tick;
    if (panel.zeigen_w == 1) {
        status(5100);
        const core::WaypListBox& box = core::wayp_box;
        const int lines = std::min(box.count(), core::wayp_anz + 1);
        for (int i = 0; i < lines; ++i) {
            const int w = box.item_data(i);
            if (w < 0 || w > core::wayp_anz) continue;
            const bool sel = box.selected(i);
            if (o.zeigen_wm == 0) core::wayp[w].draw_state = sel ? 3 : 2;
            else if (sel) core::wayp[w].draw_state = 3;
        }
    }
    if ((panel.zeigen_w != 1 && panel.zeigen_r != 1) || !r.screen) return;
    QPainter& p = r.screen->painter();
    const float area_h = draw_h - float(sheet_off_y) / 2;
    auto each = [&](auto&& f) {
        for (int i = 0; i <= core::wayp_anz; ++i) {
            const int st = core::wayp[i].draw_state;
            float x = 0, y = 0;
            if (st >= 2) {
                wp_xy(i, x, y);
                if (x >= 0 && x <= draw_w && y >= 0 && y <= area_h) f(i, st, x, y);
            }
            tick();
        }
    };

    std::optional<Discs> discs(std::in_place, p);
    QPainter* pp = r.print_flag == 1 && r.paper ? &r.paper->painter() : nullptr;   // the printed copy
    auto paper_disc = [&](float x, float y, double radius, int colour) {
        if (!pp) return;
        pp->setPen(QPen(platform::bgr(colour), 0));
        pp->setBrush(platform::bgr(colour));
        pp->drawEllipse(QPointF(x, y), radius, radius);
    };
    if ((panel.zeigen_k & o.zeigen_k_w) != 0) {
        if (pp) print_draw_col = white;
        each([&](int, int, float x, float y) {
            discs->draw(x, y, 2, white, white);
            paper_disc(x, y, 1, white);
        });
    }
    if (pp) print_draw_col = 0;
    // The leaders keep out of the discs as the labels' surface shows them.
    label_discs_clear();
    auto mark = [&](int i, float x, float y, int fill) {
        discs->draw(x, y, 1, 0, fill);
        paper_disc(x, y, 0.5, 0);   // on paper the marked ones are black too
        label_disc_add(x, y, pp ? 0.5f : 1.0f);
        hit_grid.at(cell(x), cell(y), 0) = 1000;
        hit_grid_set(vb::cint(x), vb::cint(y), int16_t(i + 1));
    };
    each([&](int i, int st, float x, float y) {
        if (st == 2) mark(i, x, y, 0);
    });
    status(5110);
    each([&](int i, int st, float x, float y) {
        if (st == 3) mark(i, x, y, 0xFF);
    });
    discs.reset();
    p.setBrush(Qt::NoBrush);
    if (pp) pp->setBrush(Qt::NoBrush);

    // The route labels, now that every disc is in the hit grid.
    status(5120);
    r.font_size = core::font_sizes[2];
    r.paper_font_size = core::font_sizes[3];
    wp_symbol_part(r, "", "", 0, 0, r.print_flag);

    // Waypoint labels: those that fit near their point first, then the others further out.
    status(5130);
    r.fore = 0;
    r.font_size = core::font_sizes[0];
    r.paper_font_size = core::font_sizes[1];
    r.font_bold = false;
    if (r.print_flag != 0 && core::print_col) print_draw_col = 0;
    const bool printing = r.print_flag != 0;
    std::string t1, t2;
    const LabelIndex index;   // from here on only the labels write the hit grid
    // The labels without a place near their point, kept as measured for the second pass.
    struct Waiting {
        int i;
        float x, y;
        LabelBox box;
    };
    std::vector<Waiting> waiting;
    LabelBox box;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        core::wayp_rec& w = core::wayp[i];
        if (w.draw_state != 0) {
            float x = 0, y = 0;
            wp_xy(i, x, y);
            if (x < 0 || x > draw_w || y < 0 || y > area_h) {
                w.draw_state = 0;
            } else {
                drawn_any = 1;
                wp_texts(i, printing, t1, t2);
                if (!label_box(r, t1, t2, printing, box)) {
                    w.draw_state = 0;
                } else if (label_place(r, box, x, y, 0, i, r.print_flag)) {
                    w.draw_state = 0;
                } else {
                    w.draw_state = -1;
                    waiting.push_back({i, x, y, std::move(box)});
                }
            }
        }
        tick();
    }
    status(5140);
    // Each label of the drawing is composed once: the second pass takes the first pass's texts and
    // boxes (the discs were drawn from the same state); a waypoint the first pass did not leave
    // waiting is composed here.
    size_t k = 0;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        if (core::wayp[i].draw_state != 0) {
            while (k < waiting.size() && waiting[k].i < i) ++k;
            bool placed = false;
            if (k < waiting.size() && waiting[k].i == i) {
                const Waiting& a = waiting[k];
                placed = label_place(r, a.box, a.x, a.y, 2, i, r.print_flag);
            } else {
                float x = 0, y = 0;
                wp_xy(i, x, y);
                wp_texts(i, printing, t1, t2);
                placed = wp_symbol_draw(r, t1, t2, x, y, 2, i, r.print_flag);
            }
            if (!placed) ++label_miss;
        }
        tick();
    }
}

void objects_layer(DrawRun& r)
{
    track_layer(r);
    route_layer(r);
    waypoint_layer(r);
}

void objects_layer_install() { draw_layers[layer_objects] = objects_layer; }

}   // namespace map
