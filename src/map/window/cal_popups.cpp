/*
 * Builds the map window's calibration popup once and then reuses it: two entries set calibration
 * point 1 or 2, and thirteen set or clear the map's edges at the pressed place. cal_popup_show
 * first runs cal_popup_prepare. That turns the press from drawing coordinates into picture pixels
 * between the picture's corners and shows only the edge entries that fit the place. It then stores
 * the press in maus_x / maus_y, which the entry handlers read later. The handlers write a point's
 * "a/W" pixel labels or karte_at(0).edge, and beep when the corners or label sizes give no pixel.
 * cal_pan_Click runs the reverse conversion, from a point's pixel back to the drawing, to centre
 * the view on it.
 */
#include "map/window/cal_popups.h"
#include "map/window/popups.h"

#include "geo/vbmath.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/transform.h"
#include "map/window/cal_state.h"
#include "map/window/zeich.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <cmath>
#include <optional>

namespace map {

namespace {

// A QPointer becomes null when the menu is destroyed, so cal_popup then builds the menu and its
// entries again.
QPointer<QMenu> popup_menu;
CalPopup popup;

// "a/W" of a pixel label (none without the label).
PixelLabel label_nums(const QLabel* l) { return pixel_label(l ? platform::from_q(l->text()) : std::string()); }

// The picture's lower left (A) and upper right (B) corners on the drawing.
struct Corners {
    float xa = 0, ya = 0, xb = 0, yb = 0;
    bool ok = false;
};
// Uses the picture of map 0. The result is ok only when neither corner's x came back as no_xy.
Corners corners()
{
    Corners c;
    wgs_to_xy(karte_at(0).corner1, c.xa, c.ya, -1);
    wgs_to_xy(karte_at(0).corner2, c.xb, c.yb, -1);
    c.ok = c.xa != no_xy && c.xb != no_xy;
    return c;
}

// A drawing coordinate as a picture pixel: (d - a) * size / (b - a); false when the picture has
// no extent on the drawing or no size, so that nothing is divided by zero.
bool to_pixel(double d, double a, double b, double size, double& out)
{
    if (b == a || size == 0) return false;
    // Example: d 150 between a 100 and b 300 on a picture 800 wide gives (150 - 100) * 800 / 200 =
    // pixel 200.
    out = (d - a) * size / (b - a);
    return std::isfinite(out);
}

// Calibration point index's pixel labels with the picture's corners; none without the frame.
struct PointLabels {
    CalFrame* f;
    Corners c;
    PixelLabel x, y;
};
std::optional<PointLabels> point_labels(int index)
{
    CalFrame* f = CalFrame::get();
    // Only points 1 and 2 (index 0 and 1) exist.
    if (!f || index < 0 || index > 1) return std::nullopt;
    const size_t i = size_t(index);
    return PointLabels{f, corners(), label_nums(f->x[i]), label_nums(f->y[i])};
}

}   // namespace

CalPopup& cal_popup()
{
    if (!popup_menu) {
        // A rebuilt menu starts from an empty struct, so no action pointers of the destroyed menu
        // are kept.
        popup = CalPopup{};
        QWidget* parent = &zeich::instance();
        popup_menu = new QMenu(parent);
        popup_menu->setObjectName("m_calp");
        popup.m_calp = popup_menu;
        for (int i = 0; i < 2; ++i) {
            // The two point entries take numbers 5470 and 5480. Each lambda captures its own index
            // for calp_Click.
            QAction* a = menu_entry(popup_menu, "calp", 5470 + 10 * i);
            QObject::connect(a, &QAction::triggered, popup_menu, [i] { calp_Click(i); });
            popup.calp[size_t(i)] = a;
        }
        // The separator is kept as calp[2] so that prepare can hide it when no edge entry is
        // shown.
        popup.calp[2] = popup_menu->addSeparator();
        for (int k = 0; k < 13; ++k) {
            QAction* a = menu_entry(popup_menu, "bord", 6550 + k);
            QObject::connect(a, &QAction::triggered, popup_menu, [k] { bord_Click(k); });
            popup.bord[size_t(k)] = a;
        }
    }
    return popup;
}

bool cal_popup_prepare(float x, float y)
{
    CalPopup& p = cal_popup();
    CalFrame* f = CalFrame::get();
    // Point 2 cannot be placed while it is fixed to point 1, because calp_Click moves it together
    // with point 1.
    p.calp[1]->setEnabled(!(f && f->fest->isChecked()));
    const Corners c = corners();
    // The picture's pixel width and height come from point 1's labels; without the frame both are
    // 0, so to_pixel fails and nothing is placed.
    const double W = label_nums(f ? f->x[0] : nullptr).size, H = label_nums(f ? f->y[0] : nullptr).size;
    double px = 0, py = 0;
    const bool placed = c.ok && to_pixel(x, c.xa, c.xb, W, px) && to_pixel(y, c.ya, c.yb, H, py);
    const auto& edge = karte_at(0).edge;
    const bool right_set = edge[0] > 0, bottom_set = edge[1] > 0, left_set = edge[2] > 0, top_set = edge[3] > 0;
    // The bands are the outer 30% of each side. Example: with W 1000, px 800 lies in the right
    // band (700 < 800 < 1000). py grows from corner A (lower) to corner B (upper), so a small py
    // is the bottom band.
    const bool r = 0.7 * W < px && px < W, b = 0 < py && py < 0.3 * H;
    const bool l = 0 < px && px < 0.3 * W, t = 0.7 * H < py && py < H;
    const bool outside = px <= 0 || px >= W || py <= 0 || py >= H;
    // Entries 0..3 set one edge inside its band, 4..7 set the two edges of a corner (right+bottom,
    // left+bottom, left+top, right+top), 8..11 clear an edge that is set when the press lies
    // beyond it, and 12 clears all of them.
    const bool show[13] = {r,
                           b,
                           l,
                           t,
                           r && b,
                           l && b,
                           l && t,
                           r && t,
                           px >= W && right_set,
                           py <= 0 && bottom_set,
                           px <= 0 && left_set,
                           py >= H && top_set,
                           outside && (right_set || bottom_set || left_set || top_set)};
    bool any = false;
    for (size_t k = 0; k < 13; ++k) {
        p.bord[k]->setVisible(placed && show[k]);
        any = any || (placed && show[k]);
    }
    p.calp[2]->setVisible(any);
    return placed;
}

void cal_popup_show(float x, float y)
{
    // The press is stored after prepare and before showing, because the entries' handlers run
    // later and read maus_x / maus_y.
    cal_popup_prepare(x, y);
    maus_x = x;
    maus_y = y;
    popup_show(cal_popup().m_calp);   // through the dialog seam, as the other popup menus
}

void calp_Click(int index)
{
    const auto pt = point_labels(index);
    if (!pt) return;
    CalFrame* f = pt->f;
    const size_t i = size_t(index);
    const Corners& c = pt->c;
    const PixelLabel &xi = pt->x, &yi = pt->y;
    double p = 0, q = 0;
    // The pixel is worked out from point index's own label sizes, so each point may carry its own
    // picture size.
    if (!c.ok || !to_pixel(maus_x, c.xa, c.xb, xi.size, p) || !to_pixel(maus_y, c.ya, c.yb, yi.size, q)) {
        platform::beep();
        return;
    }
    // While point 2 is fixed, placing point 1 shifts point 2 by the same pixel distance. Example:
    // point 1 goes from 100 to 130 and point 2 from 400 to 430. xi and yi are copies, so point 2's
    // shift uses point 1's old pixel.
    const bool follow = index == 0 && f->fest->isChecked();
    // The label keeps its size after the slash. Pixels are rounded to whole numbers, so 200.5
    // gives "200/800".
    const auto text = [](double v, double size) { return num_text_1(float(v)) + "/" + vb::cstr(size); };
    if (follow) {
        const PixelLabel x1 = label_nums(f->x[1]), y1 = label_nums(f->y[1]);
        const double dx = p - xi.a, dy = q - yi.a;
        f->x[1]->setText(platform::to_q(text(geo::round_even(x1.a + dx), x1.size)));
        f->y[1]->setText(platform::to_q(text(geo::round_even(y1.a + dy), y1.size)));
    }
    f->x[i]->setText(platform::to_q(text(geo::round_even(p), xi.size)));
    f->y[i]->setText(platform::to_q(text(geo::round_even(q), yi.size)));
    // Point 1 gives phase 2 and point 2 gives phase 1; the blink tick is run at once after the
    // phase is set.
    blink_phase = int16_t(2 - index);
    if (zeich::loaded()) zeich::instance().blink_Timer();
    cal_check_frame();
    cal_panel_state();
}

void bord_Click(int index)
{
    CalFrame* f = CalFrame::get();
    if (!f || index < 0 || index > 12) return;
    auto& edge = karte_at(0).edge;
    // Clearing entries need no press position, so they act without the corners.
    if (index >= 8) {
        if (index == 12) edge = {};
        else edge[size_t(index - 8)] = 0;
        return;
    }
    const Corners c = corners();
    const double W = label_nums(f->x[0]).size, H = label_nums(f->y[0]).size;
    // Both edges of a corner entry are worked out before either is set.
    std::array<double, 4> next = edge;
    for (int k = index, n = 0; n < 2; ++n) {
        double v = 0;
        // Even edges (0 right, 2 left) are measured along x and odd ones (1 bottom, 3 top) along
        // y. The value stored is a picture pixel.
        const bool ok = c.ok && (k % 2 == 0 ? to_pixel(maus_x, c.xa, c.xb, W, v) : to_pixel(maus_y, c.ya, c.yb, H, v));
        if (!ok) {
            platform::beep();
            return;
        }
        next[size_t(k % 4)] = v;
        if (k < 4) break;
        // A corner entry's second edge: entry 4 gives edges 0 then 1, 5 gives 1 then 2, 6 gives 2
        // then 3, 7 gives 3 then 0.
        k = (k - 3) % 4;
    }
    edge = next;
}

void cal_pan_Click(int index)
{
    const auto pt = point_labels(index);
    if (!pt) return;
    const Corners& c = pt->c;
    const PixelLabel &xi = pt->x, &yi = pt->y;
    if (!c.ok || xi.size == 0 || yi.size == 0) {
        platform::beep();
        return;
    }
    // Reverse of to_pixel. Example: xa 100, xb 300, pixel 200 of 800 gives 200 * 200 / 800 + 100 =
    // 150.
    const float x = float((double(c.xb) - c.xa) * xi.a / xi.size + c.xa);
    const float y = float((double(c.yb) - c.ya) * yi.a / yi.size + c.ya);
    core::pos_rec P;
    xy_to_wgs(x, y, P);
    core::pos_rec E;
    view_span(E);
    // The new view box has the current span E, centred on the point's position.
    const double lon0 = geo::round_even(P.lon - E.lon / 2.0), lat0 = geo::round_even(P.lat - E.lat / 2.0);
    const double lon1 = geo::round_even(P.lon + E.lon / 2.0), lat1 = geo::round_even(P.lat + E.lat / 2.0);
    // The view bounds are int32_t, so a box that would not fit beeps instead of being cut.
    const auto fits = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0; };
    if (!fits(lon0) || !fits(lat0) || !fits(lon1) || !fits(lat1)) {
        platform::beep();
        return;
    }
    // The scale mode is set to 2 before the view is set and drawn.
    panel_scale_mode_set(2);
    view_lon0 = int32_t(lon0), view_lat0 = int32_t(lat0), view_lon1 = int32_t(lon1), view_lat1 = int32_t(lat1);
    zeich_zeichnen0();
}

}   // namespace map
