/*
 * Draws the last two layers of a map drawing: labels at track points, and the finish.
 * track_texts_draw runs time marks, milestones and point texts in that order with one shared
 * DrawPacer and the run's label fonts. Each pass walks core::track_pts from 0 to core::track_anz,
 * with a LabelColour that follows section starts, and places labels through wp_symbol_draw.
 * drawing_finish draws the diagram, then the title kept left of the north-arrow box stored in the
 * DrawRun, then ends or discards the printed sheet (or offers a restart after an empty view), and
 * finally the edit-point mark. finish_install puts both into draw_layers.
 */
#include "map/render/finish.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "formats/listwin.h"
#include "formats/trackjobs.h"
#include "geo/sphere.h"
#include "geo/vbmath.h"
#include "map/render/diagram.h"
#include "map/render/labels.h"
#include "map/render/transform.h"
#include "platform/colors.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/regional.h"

#include <QDate>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace map {

namespace {

constexpr int red = 0xFF, blue = 0xFF0000, white = 0xFFFFFF;

std::string text(int n) { return core::lang_text(n); }

// The colour of the track labels: red at the start, changed where a section begins.
class LabelColour {
public:
    // Setting red at once makes each labelling pass start red, with r.fore already agreeing.
    explicit LabelColour(DrawRun& r) : r_(r) { set(red); }
    void at(const core::track_rec& p)
    {
        // A section_col of 0 keeps the colour and 1 swaps red and blue; any other value takes
        // col_code_rgb(section_col - 1), so 3 gives code 2.
        if (p.section_col == 0) return;
        if (p.section_col == 1) set(colour_ == red ? blue : red);
        else set(core::col_code_rgb(p.section_col - 1));
    }
    int colour() const { return colour_; }
private:
    void set(int c)
    {
        colour_ = c;
        r_.fore = c;
        // The printer colour follows only when printing in colour.
        if (r_.print_flag == 1 && core::print_col) print_draw_col = c;
    }
    DrawRun& r_;
    int colour_ = red;
};

// The lower bound is the caller's: milestones pass draw_h - sheet_off_y so the bottom strip stays
// free.
bool inside(float x, float y, float bottom) { return x >= 0 && x <= draw_w && y >= 0 && y <= bottom; }

using vb::clng;

void circle_on(QPainter& p, float x, float y, float radius, int colour)
{
    QPen pen(platform::bgr(colour));
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(x, y), radius, radius);
}

// The mark of a labelled track point: a small circle, and the point kept free of labels.
void point_circle(DrawRun& r, float x, float y, int colour)
{
    if (r.screen) circle_on(r.screen->painter(), x, y, 1, colour);
    if (r.print_flag == 1 && r.paper) circle_on(r.paper->painter(), x, y, 0.5f, print_draw_col);
    // clng rounds the point to the hit_grid cell it falls in.
    hit_grid.at(clng(x), clng(y), 0) = 1000;
}

// A label beside a track point, placed clear of what is drawn.
bool track_label(DrawRun& r, const std::string& t1, const std::string& t2, float x, float y)
{
    return wp_symbol_draw(r, t1, t2, x, y, 1, -1, r.print_flag);
}

// Time of day and duration are handled in whole seconds, so that marks fall due exactly.
int64_t date_seconds(int32_t t) { return std::llround(core::time_to_date(t) * 86400.0); }

// Rounds toward minus infinity for b > 0, so a time before the epoch falls into the previous day:
// floor_div(-1, 86400) is -1, not 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Mode 0 labels the time of day. Modes 1 and 3 label the time since the track or section start;
// only mode 1 moves the start forward at pause points, so the gap before a pause does not count.
void time_marks(DrawRun& r, DrawPacer& pace)
{
    const auto& T = core::track_pts;
    const int n = core::track_anz;
    // A negative track_anz means no points, and nothing is drawn.
    if (panel.zeigen_t != 1 || core::map_opts.vals_check[0] != 1 || n < 0) return;
    draw_status(text(5150));
    draw_yield();
    LabelColour col(r);
    const bool clock = core::map_opts.zeigen_uhr == 0;
    // The day of month is printed only when the first and last points differ in time / 86400.
    const bool multi_day = clock && T[0].time / 86400 != T[size_t(n)].time / 86400;
    const int mode = clock ? 0 : 1 + 2 * (core::map_opts.zeigen_uhrp == 1 ? 1 : 0);
    const bool printing = r.print_flag == 1;
    int64_t next_mark = 0, start = 0, prev_raw = 0;
    bool marked = false;
    int interval = 1;
    // A refused interval leaves the time marks out; the milestones and point texts still follow.
    if (!time_mark_interval(core::map_opts.vals_text[0], interval)) return;   // the field refuses it
    // Interval in seconds: 15 minutes gives 900.
    const int64_t iv = int64_t(interval) * 60;
    for (int i = 0; i <= n; ++i) {
        const core::track_rec& p = T[size_t(i)];
        const int64_t raw = date_seconds(p.time);
        int64_t t = raw;
        col.at(p);
        const bool starts = p.section_col > 0;
        if (mode != 0) {
            if (i == 0 || starts) start = raw;
            else if (mode == 1 && p.pause) start += raw - prev_raw;
            t = raw - start;
        }
        prev_raw = raw;
        // A mark still pending carries over only onto a pause or section-start point. Otherwise it
        // is due at the first and last points, once t reaches the last mark plus one interval, or
        // when time runs back more than five intervals.
        marked = marked && (p.pause || starts);
        if (i == 0 || i == n || t >= next_mark + iv || t <= next_mark - 5 * iv) marked = true;
        // The next point begins a pause or a section.
        const bool break_next = i < n && (T[size_t(i + 1)].pause || T[size_t(i + 1)].section_col > 0);
        const bool boundary = p.pause || starts || i == 0 || i == n || break_next;
        // A mark that falls due by the next point's time is drawn here, before the break; mode 1
        // skips this.
        if (break_next && mode != 1 && date_seconds(T[size_t(i + 1)].time) >= next_mark + iv) marked = true;
        if (i < n && T[size_t(i + 1)].section_col > 0) marked = true;
        if (marked) {
            // Rounds down to the interval within the hour. Take t = 37 500 s and 15 minutes: the
            // hour start is 36 000 and minute 25 becomes 15, so the mark is 36 900 (10:15) and the
            // next is due at 37 800. An interval over 60 rounds to the whole hour.
            const int64_t day = floor_div(t, 86400), sod = t - day * 86400;
            const int64_t minute = sod / 60 % 60;
            int64_t shown = day * 86400 + sod / 3600 * 3600 + (minute - minute % interval) * 60;
            next_mark = shown;
            // Points at a boundary show their exact time rather than the rounded mark.
            if (boundary) shown = t;
            float x = 0, y = 0;
            track_pt_xy(i, x, y);
            if (inside(x, y, draw_h)) {
                point_circle(r, x, y, col.colour());
                std::string first, second;
                if (mode == 0) {
                    const int64_t sd = shown - floor_div(shown, 86400) * 86400;
                    first = vb::format(double(sd / 3600), "00") + ":" + vb::format(double(sd / 60 % 60), "00");
                    // On paper, a drawing spanning days adds the day of month, counting days from
                    // 1899-12-30.
                    if (printing && multi_day)
                        second = std::to_string(QDate(1899, 12, 30).addDays(floor_div(shown, 86400)).day());
                } else {
                    // Durations are written by core::dur_text.
                    first = vb::trim(core::dur_text(clng(double(shown))));
                }
                track_label(r, first, second, x, y);
            }
        }
        pace.tick();
    }
}

// dist is the distance since the section start. moved is the distance since the last label,
// leaving out segments that end at pause points. start is the time of the last label, giving the
// speed shown beside a milestone.
void milestones(DrawRun& r, DrawPacer& pace)
{
    const auto& T = core::track_pts;
    const int n = core::track_anz;
    const std::string& field = core::map_opts.vals_text[1];
    // A field whose value is not above 0 draws no milestones.
    if (panel.zeigen_t != 1 || core::map_opts.vals_check[1] != 1 || !(vb::val(field) > 0)) return;
    draw_status(text(5160));
    draw_yield();
    LabelColour col(r);
    // A "." in the typed step gives one-decimal labels.
    const bool decimals = field.find('.') != std::string::npos;
    const std::string plain_format = decimals ? "0.0" : "0";
    bool marked = false;
    float dist = 0, next_ms = 0, moved = 0;
    int64_t start = n >= 0 ? T[0].time : -1;   // the speed of the first stretch counts from point 0
    // A tiny typed step would label every point many times over: it is held at a minimum.
    const float step = std::max(float(vb::val(field)), milestone_step_min);
    for (int i = 0; i <= n; ++i) {
        const core::track_rec& p = T[size_t(i)];
        col.at(p);
        float seg = 0;
        if (i > 0) {
            int16_t bear = 0;
            geo::dist_dir_int(p.pos, T[size_t(i - 1)].pos, seg, bear);
            dist += seg;
        }
        // At a pause point the segment's time is added to start and its distance left out of
        // moved, so the pause lowers neither figure.
        if (i > 0 && p.pause) start += int64_t(p.time) - T[size_t(i - 1)].time;
        else moved += seg;
        // A point without a positive time suppresses the speed until start is set again.
        if (p.time <= 0) start = -1;
        const bool starts = p.section_col > 0;
        // A section start resets the distances and the speed stretch, so milestones count again
        // from 0.
        if (starts) {
            dist = next_ms = moved = 0;
            start = p.time;
        }
        // Due once the distance reaches the next milestone.
        marked = dist >= next_ms;
        bool boundary = true;
        if (i < n) {
            const bool starts_next = T[size_t(i + 1)].section_col > 0;
            // The point before a section start and the last point are always labelled, as
            // boundaries.
            boundary = starts_next || starts || i == 0;
            if (starts_next) marked = true;
        } else {
            marked = true;
        }
        if (marked) {
            // Distance 2.37 with step 0.5 gives 2.0; after the label next_ms becomes 2.5.
            next_ms = milestone_floor(dist, step);
            std::string fmt = plain_format;
            // Boundary points at a nonzero distance show their real distance, with one more
            // decimal and the unit.
            if (dist > 0 && boundary) fmt = decimals ? "0.00" : "0.0";
            // (the drawing's numbers carry the user's decimal separator, as the diagram's do)
            std::string label = fmt == "0" ? vb::format(std::trunc(next_ms), "0")
                                           : platform::decimal_regional(vb::format(boundary ? dist : next_ms, fmt));
            if (boundary) label += " " + core::dist_unit;
            float x = 0, y = 0;
            track_pt_xy(i, x, y);
            // Only a drawn label restarts start and moved, so milestones outside the view lengthen
            // the next speed stretch.
            if (inside(x, y, draw_h - sheet_off_y)) {
                point_circle(r, x, y, col.colour());
                std::string speed_text;
                if (core::map_opts.zeigen_mg == 1 && start > 0) {
                    const double elapsed = double(p.time) - double(start);
                    if (elapsed > 0) {
                        const float speed = float(moved / elapsed * 3600 / core::speed_fak * core::einh_fak);
                        // Speeds of 20 or more drop the decimal.
                        speed_text = platform::decimal_regional(vb::format(speed, speed >= 20 ? "0 " : "0.0 ")) +
                                     core::speed_unit;
                    }
                }
                start = p.time;
                moved = 0;
                track_label(r, label, speed_text, x, y);
            }
            next_ms += step;
        }
        pace.tick();
    }
}

void point_texts(DrawRun& r, DrawPacer& pace)
{
    // Only points with text are labelled, and only they advance the pacer.
    if (panel.zeigen_t != 1 || core::map_opts.zeigen_txt != 1) return;
    draw_status(text(5170));
    draw_yield();
    LabelColour col(r);
    for (int i = 0; i <= core::track_anz; ++i) {
        const core::track_rec& p = core::track_pts[size_t(i)];
        col.at(p);
        if (p.text.empty()) continue;
        float x = 0, y = 0;
        track_pt_xy(i, x, y);
        if (inside(x, y, draw_h)) track_label(r, "", point_text_wrap(p.text), x, y);
        pace.tick();
    }
}

// The title: the track's, else the shown routes' names or the list's, else the map's; a title
// that still holds the placeholder of a new list or an untitled map counts as none.
std::string drawing_title()
{
    // Titles containing this language text count as empty.
    const std::string placeholder = text(1330);
    const auto fresh = [&](std::string t) {
        // An empty placeholder never matches, so every title is kept.
        return !placeholder.empty() && t.find(placeholder) != std::string::npos ? std::string() : t;
    };
    std::string title = panel.zeigen_t != 0 ? fresh(formats::track_titel()) : std::string();
    // Shown route names come before the list window's title.
    if (title.empty()) title = fresh(!route_names_shown.empty() ? route_names_shown : formats::list_window().title());
    if (title.empty() && panel.zeigen_k == 1) title = fresh(karte_titel);
    return title;
}

}   // namespace

// Accepts an optional sign, digits and at most one ".", with blanks around. " 7.5 " rounds to 8,
// "-3" gives 1, and "1e2" or "." is refused.
bool time_mark_interval(const std::string& field, int& minutes)
{
    const std::string t = vb::trim(field);
    size_t k = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool digits = false, point = false;
    for (; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9') digits = true;
        else if (t[k] == '.' && !point) point = true;
        else return false;
    }
    if (!digits) return false;
    const double v = geo::round_even(vb::val(t));
    // The negated test also refuses a value that is not a number.
    if (!(v <= time_mark_interval_max)) return false;
    minutes = v < 1 ? 1 : int(v);
    return true;
}

std::string point_text_wrap(const std::string& t)
{
    if (t.size() <= 20) return t;
    std::string s = t;
    // Checks positions 20, then 19 and 21, then 18 and 22, and so on. The first blank found
    // becomes the TAB, so the left one wins at equal distance: blanks at 18 and 22 break at 18.
    for (int k = 0; k <= 19; ++k) {
        bool done = false;
        for (int pos : {20 - k, 20 + k}) {   // 1-based character positions
            if (pos >= 1 && size_t(pos) <= s.size() && s[size_t(pos - 1)] == ' ') {
                s[size_t(pos - 1)] = '\t';
                done = true;
                break;
            }
        }
        if (done) break;
    }
    // With no blank within positions 1 to 39, or a TAB already in the text, the TAB is inserted
    // after character 20 unless one is present.
    if (s.find('\t') == std::string::npos) s = s.substr(0, 20) + "\t" + s.substr(20);
    return s;
}

std::string title_caption(const std::string& title, int32_t scale) { return title + "   " + scale_caption(scale); }

// The bisection relies on widths growing with the prefix length; hi starts at the full title,
// which callers reach only after the whole line failed.
std::string title_cut(const std::string& title, const std::string& after, double room,
                      const std::function<double(const std::string&)>& width)
{
    // The longest start of the title that fits with the mark (widths grow with the text).
    const std::string tail = "..." + after;
    const auto cut = [&](size_t n) { return vb::rtrim(title.substr(0, n)) + tail; };
    size_t lo = 0, hi = title.size();   // cut(lo) is tried last; hi never fits
    // Even "..." with the scale is too wide.
    if (width(cut(0)) > room) return "";
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (width(cut(mid)) <= room) lo = mid;
        else hi = mid;
    }
    // A cut keeping no character of the title counts as no fit.
    return lo == 0 ? "" : cut(lo);
}

std::string title_caption(const std::string& title, int32_t scale, double room,
                          const std::function<double(const std::string&)>& width)
{
    std::string whole = title_caption(title, scale);
    if (width(whole) <= room) return whole;
    const std::string cut = title_cut(title, "   " + scale_caption(scale), room, width);
    // When nothing fits, the scale alone is returned even if it is wider than room.
    return cut.empty() ? scale_caption(scale) : cut;
}

// With line_h 15 and an arrow box starting at x 400 inside the top line, the room ends at 397. It
// is clamped to 0..room, and an arrow below the line leaves room unchanged.
double room_left_of(const std::optional<QRectF>& arrow, double line_h, double room)
{
    // (a gap of a fifth of the line's height between the two)
    if (!arrow || arrow->top() >= line_h) return room;
    return std::clamp(arrow->left() - line_h / 5, 0.0, room);
}

// With room 600, w 200 and right 350, centring would end at 400, so the line moves to 150; it
// never starts left of 0.
float caption_x(double w, double room, double right)
{
    const double centred = std::max(0.0, (room - w) / 2);
    return float(centred + w <= right ? centred : std::max(0.0, right - w));
}

// With dist 2.37 and step 0.5, k is 4 and the result is 2.0.
float milestone_floor(float dist, float step)
{
    if (!(dist > 0) || !(step > 0)) return 0;
    // Counted in double; the float result is moved by at most one step where rounding put it
    // on the wrong side (a step below the float's resolution there moves nothing).
    const double k = std::floor(double(dist) / step);
    float m = float(k * step);
    // Float rounding can put k*step just above dist or leave (k+1)*step still at or below it; one
    // step either way corrects that.
    if (m > dist) m = float((k - 1) * step);
    else if (float((k + 1) * step) <= dist) m = float((k + 1) * step);
    return std::max(m, 0.0f);
}

void track_texts_draw(DrawRun& r)
{
    // The label font of the track layers, on the window and on the sheet.
    r.font_size = core::font_sizes[6];
    // The passes run in this order and share one pacer, so its count spans all three.
    r.paper_font_size = core::font_sizes[7];
    DrawPacer pace;
    time_marks(r, pace);
    milestones(r, pace);
    point_texts(r, pace);
}

void drawing_finish(DrawRun& r)
{
    const bool printing = r.print_flag == 1;
    // The diagram is drawn before the title, so the title lies over it.
    if (diag_mode != 0) diag_draw(r, r.print_flag);
    r.fore = 0;
    r.font_bold = false;
    const std::string title = drawing_title();
    // On paper the title carries the scale at the print fonts; the window shows the title alone.
    if (printing && r.doc) {
        print_draw_col = 0;
        r.paper_font_size = core::font_sizes[11];
        r.font_size = core::font_sizes[10];
        // The caption stays on the paper and leaves the north arrow whole: a title too long is
        // shortened, the scale stays whole.
        const double room = r.doc->ScaleWidth();
        const auto width = [&](const std::string& t) { return text_size(r, t, true).width(); };
        const double right = room_left_of(r.arrow_paper, text_size(r, "0", true).height(), room);
        const std::string caption = title_caption(title, zeich_scale, right, width);
        draw_text(r, caption, caption_x(width(caption), room, right), 0, true, white);
    } else {
        r.font_size = core::font_sizes[10];
        const auto width = [&](const std::string& t) { return text_size(r, t, false).width(); };
        const double right = room_left_of(r.arrow_window, text_size(r, "0", false).height(), draw_w);
        const std::string shown = width(title) <= right ? title : title_cut(title, "", right, width);
        draw_text(r, shown, caption_x(width(shown), draw_w, right), 0, false, white);
    }

    if (printing) {
        // A sheet with nothing drawn is discarded unless panel.ok_leer allows empty sheets.
        if (!panel.ok_leer && !drawn_any) sheet_discard(r);
        draw_status(text(5180));
        draw_yield();
        // From here on the sheet goes out; what fails in handing it on is not reported.
        r.paper = nullptr;
        r.paper_surface.reset();
        if (r.doc && r.doc->open()) {
            try {
                r.doc->EndDoc(text(3837));
            } catch (...) {
            }
        }
        r.doc.reset();
    } else if (panel.massstab_akt != 0 && !drawn_any) {
        if (platform::msgbox(text(5185), platform::vbYesNo | platform::vbInformation) == platform::vbYes) {
            panel.massstab_akt = 0;
            if (hook_panel_put) hook_panel_put();
            r.restart = true;
            return;
        }
    }

    // Without the hook, -1 means no point is marked.
    const int k = hook_edit_point ? hook_edit_point() : -1;
    if (k >= 0 && k <= core::track_anz) {
        float x = 0, y = 0;
        track_pt_xy(k, x, y);
        // A point with no screen position gets no mark.
        if (x > no_xy) {
            const core::track_rec& p = core::track_pts[size_t(k)];
            const int colour = core::col_code_rgb(p.eff_col);
            mark_show(x, y, p.pause, colour, false);
            if (hook_mark_bereich) hook_mark_bereich(1, core::track_sel_from, core::track_sel_to);
            diag_cursor(p.diag_x, colour, false);
        }
    }
}

void finish_install()
{
    // Both slots must be filled before a drawing runs these layers.
    draw_layers[layer_track_texts] = track_texts_draw;
    draw_layers[layer_finish] = drawing_finish;
}

}   // namespace map
