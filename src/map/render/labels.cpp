#include "map/render/labels.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "geo/sphere.h"
#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace map {

namespace {

std::vector<queued_label> queue;

// The waypoint discs the leaders keep out of, found by their centre's cell: sorted by row, then
// column, when first asked after an addition.
struct Disc {
    int cy, cx;   // the centre's cell
    float x, y, r;
    bool operator<(const Disc& o) const { return cy != o.cy ? cy < o.cy : cx < o.cx; }
};
struct Discs {
    std::vector<Disc> all;
    bool sorted = true;
    float r_max = 0;
    unsigned generation = 0;   // the hit grid's they were added to
};
Discs discs;

// A drawing coordinate's hit grid cell: rounded, halves to even. Adding and taking away 1.5 x 2^23
// leaves a float of this size rounded to a whole number in the current (nearest-even) mode.
// Far-away values (never a cell of the grid) come back far outside it.
inline int cell(float v)
{
    if (std::fabs(v) < 4e6f) {
        const float t = (v + 12582912.0f) - 12582912.0f;
        return int(t);
    }
    return v > 0 ? 1 << 24 : -(1 << 24);
}

// The cells a loop step at v covers. A value on an exact half lies on the border of two cells and
// covers both (rounding it alone, halves to even, would read every other cell of a row of such
// steps twice and its neighbour never); any other value covers the cell it rounds to.
inline bool on_half(float v) { return v - std::floor(v) == 0.5f; }
inline int cell_lo(float v) { return on_half(v) ? int(std::floor(v)) : cell(v); }
inline int cell_hi(float v) { return on_half(v) ? int(std::floor(v)) + 1 : cell(v); }
// A step of a walk away from the point: of the two cells of a half, the one ahead (Search::step_marks
// reads the one behind too where no earlier step of the walk did).
inline int step_cell(float v, float s) { return on_half(v) ? int(std::floor(v)) + (s > 0 ? 1 : 0) : cell(v); }

// The cells that the loop "for (v = v0; v <= v1; v += 1)" in float covers, from the first step's
// lowest to the last step's highest (consecutive steps cover adjacent or shared cells, so there
// are no gaps); with skip, the cells of the step equal to p are left out (when there is one).
// Steps outside 0 .. vmax count only with keep_all.
struct Span {
    int lo = 0, hi = -1;   // empty when lo > hi
    int skip_lo = 0, skip_hi = -1;
    bool has(int c) const { return c >= lo && c <= hi && !(c >= skip_lo && c <= skip_hi); }
};
Span span_of(float v0, float v1, float p, bool skip, float vmax, bool keep_all)
{
    Span s;
    bool first = true;
    for (float v = v0; v <= v1; v += 1) {
        if (!keep_all && (v < 0 || v > vmax)) continue;
        if (first) s.lo = cell_lo(v), first = false;
        s.hi = cell_hi(v);
        if (skip && v == p) s.skip_lo = cell_lo(p), s.skip_hi = cell_hi(p);
    }
    return s;
}

// The first point of point i's speed window and the window's length in seconds.
void speed_window(int i, int& j, int64_t& dt)
{
    const auto& t = core::track_pts;
    const int w = core::speed_filter == 1 ? 60 : core::speed_filter == 2 ? 300 : 1;
    j = i;
    while (j >= 1) {
        if (t[size_t(j)].pause) break;
        if (t[size_t(j)].time == 0) {
            ++j;
            break;
        }
        if (int64_t(t[size_t(i)].time) - t[size_t(j)].time >= w) break;
        --j;
    }
    if (j > i) j = i;
    dt = int64_t(t[size_t(i)].time) - t[size_t(j)].time;
}

double seg_dist(int k)
{
    float d = 0;
    int16_t b = 0;
    geo::dist_dir_int(core::track_pts[size_t(k - 1)].pos, core::track_pts[size_t(k)].pos, d, b);
    return d;
}

float speed_of(double dist, int64_t dt) { return float(dist / double(dt) * 3600 / core::speed_fak * core::einh_fak); }

}   // namespace

float track_speed_calc(int i, std::string& text)
{
    if (i < 0 || i > core::track_anz || size_t(i) >= core::track_pts.size()) return 0;
    int j = 0;
    int64_t dt = 0;
    speed_window(i, j, dt);
    if (dt < 1) return 0;
    double sum = 0;
    for (int k = j + 1; k <= i; ++k) sum += seg_dist(k);
    text = " " + (dt < 60 ? core::lang_text(4770, std::to_string(dt), "s")
                          : core::lang_text(4770, std::to_string(dt / 60), "min"));
    return speed_of(sum, dt);
}

float track_speed(int i)
{
    std::string t;
    return track_speed_calc(i, t);
}

std::vector<double> track_dist_prefix()
{
    std::vector<double> p(size_t(std::max(core::track_anz + 1, 0)), 0.0);
    for (int k = 1; k < int(p.size()); ++k) p[size_t(k)] = p[size_t(k - 1)] + seg_dist(k);
    return p;
}

float track_speed(int i, const std::vector<double>& prefix)
{
    if (i < 0 || size_t(i) >= prefix.size()) return 0;
    int j = 0;
    int64_t dt = 0;
    speed_window(i, j, dt);
    if (dt < 1) return 0;
    return speed_of(prefix[size_t(i)] - prefix[size_t(j)], dt);
}

std::string track_speed_text(int i)
{
    std::string t;
    const float v = track_speed_calc(i, t);
    return num_text_20(v) + core::speed_unit + t;
}

std::string wp_label_text(const std::string& text, int16_t alt)
{
    std::string s = vb::trim(text);
    if (alt != -32768) s += vb::format(alt / core::alt_fak, "0") + " " + core::alt_unit;
    return s;
}

std::string wp_label(int i)
{
    const core::wayp_rec& w = core::wayp[i];
    return wp_label_text(w.comment(), w.alt);
}

void point_mark(DrawRun& r, float x, float y, bool printing)
{
    auto triangle = [&](PainterSurface& s, float h, int colour) {
        s.line(x - h, y + h, x + h, y + h, colour);
        s.line(x - h, y + h, x, y - h, colour);
        s.line(x + h, y + h, x, y - h, colour);
    };
    if (r.screen) triangle(*r.screen, 2, 0);
    if (printing && r.paper) triangle(*r.paper, 1, print_draw_col);
}

void line_clip_x(float& x1, float& y1, float& x2, float& y2, float xc)
{
    if (x1 == x2) return;
    const float m = (y2 - y1) / (x2 - x1);
    const float ax = x1, ay = y1;
    y1 = ay + (xc - ax) * m;
    x1 = xc;
    y2 = ay + (0 - ax) * m;
    x2 = 0;
}

// ---- label placement ---------------------------------------------------------------------------

void label_disc_add(float x, float y, float radius)
{
    if (discs.generation != hit_grid.generation()) label_discs_clear();
    if (!std::isfinite(x) || !std::isfinite(y) || !(radius > 0)) return;
    discs.all.push_back({cell(y), cell(x), x, y, radius});
    discs.sorted = false;
    discs.r_max = std::max(discs.r_max, radius);
}

void label_discs_clear()
{
    discs.all.clear();
    discs.sorted = true;
    discs.r_max = 0;
    discs.generation = hit_grid.generation();
}

namespace {

// The leader from the point (x, y) to (lx, ly) passes inside no disc but those that hold the
// point itself. In double, against each disc's centre and radius; the discs near the line are
// found row by row of their centres' cells.
bool leader_clear_of_discs(float x, float y, float lx, float ly)
{
    if (discs.all.empty() || discs.generation != hit_grid.generation()) return true;
    if (!discs.sorted) {
        std::sort(discs.all.begin(), discs.all.end());
        discs.sorted = true;
    }
    const double ax = x, ay = y, bx = lx, by = ly, ux = bx - ax, uy = by - ay, len2 = ux * ux + uy * uy;
    const auto blocks = [&](const Disc& c) {
        const double r = c.r, px = c.x - ax, py = c.y - ay;
        if (px * px + py * py < r * r) return false;   // the point lies inside it
        const double t = len2 > 0 ? std::clamp((px * ux + py * uy) / len2, 0.0, 1.0) : 0.0;
        const double qx = px - t * ux, qy = py - t * uy;
        return qx * qx + qy * qy < r * r;
    };
    const double R = discs.r_max;
    const double y0 = std::min(ay, by) - R, y1 = std::max(ay, by) + R;
    // A centre rounds to its cell: it lies within half a unit of it.
    const double row0 = std::floor(y0 - 0.5), row1 = std::ceil(y1 + 0.5);
    if (!(row1 - row0 < 1e5 && row0 > -2e9 && row1 < 2e9))
        return std::none_of(discs.all.begin(), discs.all.end(), blocks);
    for (int cy = int(row0); cy <= int(row1); ++cy) {
        // The part of the line within reach of a centre in this row, and the columns round it.
        double xa = 0, xb = 0;
        const double lo = cy - 0.5 - R, hi = cy + 0.5 + R;
        if (uy == 0) {
            if (ay < lo || ay > hi) continue;
            xa = std::min(ax, bx), xb = std::max(ax, bx);
        } else {
            double t0 = (lo - ay) / uy, t1 = (hi - ay) / uy;
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
            if (t0 > t1) continue;
            xa = ax + t0 * ux, xb = ax + t1 * ux;
            if (xa > xb) std::swap(xa, xb);
        }
        const double c0 = std::floor(xa - R - 0.5), c1 = std::ceil(xb + R + 0.5);
        if (!(c0 > -2e9 && c1 < 2e9)) return std::none_of(discs.all.begin(), discs.all.end(), blocks);
        const Disc from{cy, int(c0), 0, 0, 0};
        for (auto it = std::lower_bound(discs.all.begin(), discs.all.end(), from);
             it != discs.all.end() && it->cy == cy && it->cx <= int(c1); ++it)
            if (blocks(*it)) return false;
    }
    return true;
}

struct Candidate {
    float ox, oy;
    bool right;
    int8_t xi = 0, yi = 0;   // which of the ring's four x and four y offsets (see ring)
};

// The twelve places of ring d for a box of w by h, in the order they are tried. x offsets:
// 0 = d + 1, 1 = r, 2 = 0, 3 = -w (2 and 3 the same on every ring); y offsets: 0 = 0, 1 = -h
// (the same on every ring), 2 = b, 3 = t.
void ring(float d, float w, float h, Candidate (&c)[12])
{
    const float r = -1 - w - d, b = d + 1, t = -h - d - 1;
    c[0] = {d + 1, 0, false, 0, 0};
    c[1] = {d + 1, -h, false, 0, 1};
    c[2] = {r, 0, true, 1, 0};
    c[3] = {r, -h, true, 1, 1};
    c[4] = {0, b, false, 2, 2};
    c[5] = {-w, b, true, 3, 2};
    c[6] = {0, t, false, 2, 3};
    c[7] = {-w, t, true, 3, 3};
    c[8] = {d + 1, b, false, 0, 2};
    c[9] = {d + 1, t, false, 0, 3};
    c[10] = {r, b, true, 1, 2};
    c[11] = {r, t, true, 1, 3};
}

LabelIndex* active_index = nullptr;

// The cells one side of the box scan visits: those that the loop "for (v = v0; v <= v1; v += 1)"
// in float covers (span_of), less those of the step where v equals p, given as runs of whole
// cells. Below the next power of two every v + m is exact; where the sum passes a power of two it
// is rounded once, as the float addition rounds it, and the next stretch starts there: walking
// the stretches finds the last step and whether p is one. False when the values leave the range
// where this holds: the caller then reads cell by cell.
struct Runs {
    int n;   // set by axis_runs
    int lo[12], hi[12];
    bool add(int a, int b)
    {
        if (a > b) return true;
        if (n > 0 && a == hi[n - 1] + 1) {
            hi[n - 1] = b;
            return true;
        }
        if (n == 12) return false;
        lo[n] = a;
        hi[n] = b;
        ++n;
        return true;
    }
};

// The next power of two above v (1 <= v < 2^24), from the float's exponent bits.
inline double pow2_above(float v)
{
    return double(std::bit_cast<float>(((std::bit_cast<uint32_t>(v) >> 23) + 1) << 23));
}
// floor and ceil of a value 0 <= a < 2^31.
inline int64_t floor_pos(double a) { return int64_t(a); }
inline int64_t ceil_pos(double a)
{
    const int64_t t = int64_t(a);
    return double(t) < a ? t + 1 : t;
}

bool axis_runs(float v0, float v1, float p, Runs& out)
{
    out.n = 0;
    if (!(v0 <= v1)) return true;
    float v = v0;
    double last = v0;
    bool hit = false;
    while (v <= v1) {
        if (!(v >= 0) || v >= 4e6f) return false;
        const double dv = v;
        const double top = dv < 1 ? 1.0 : pow2_above(v);
        const int64_t steps = ceil_pos(top - dv);   // v + m stays below top for m < steps
        const int64_t n = std::min(steps, floor_pos(double(v1) - dv) + 1);
        const double q = double(p) - dv;
        if (q >= 0 && q < double(n) && q == double(floor_pos(q))) hit = true;
        last = dv + double(n - 1);       // exact below the power of two
        if (n < steps) break;            // the end came before the power of two
        v = float(dv + double(steps));   // the one rounded sum
    }
    const int lo = cell_lo(v0), hi = cell_hi(float(last));
    if (!hit) return out.add(lo, hi);
    return out.add(lo, cell_lo(p) - 1) && out.add(cell_hi(p) + 1, hi);
}

// Any bit a .. b of a row set.
bool row_any(const uint64_t* row, int a, int b)
{
    const int wa = a >> 6, wb = b >> 6;
    const uint64_t ma = ~uint64_t(0) << (a & 63), mb = ~uint64_t(0) >> (63 - (b & 63));
    if (wa == wb) return (row[wa] & ma & mb) != 0;
    if (row[wa] & ma) return true;
    for (int w = wa + 1; w < wb; ++w)
        if (row[w]) return true;
    return (row[wb] & mb) != 0;
}

// Places refused without reading their box. Unless the point lies near an exact half (where the
// box's steps cover two cells each and the point's row and column two), every place's box reads a
// whole rectangle of at least
// wq x hq cells: one cell per step from cell(v0) on, less the point's row and column, which lie
// within one cell of the box's edge; so its top-left cell is at most two cells right of and below
// the box's first cell. The index's table for height hq gives, for that first cell, the longest
// run of free cells in a band of hq rows starting within those two cells: shorter than wq, and
// the box is not free.
struct QuickRefusal {
    LabelIndex* index = nullptr;
    const std::vector<uint16_t>* runs = nullptr;
    const std::vector<uint16_t>* blocks = nullptr;
    const std::vector<uint16_t>* down = nullptr;
    int wq = 0, hq = 0;
    int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
    bool failed = false;
    int j0 = 0, j1 = -1, r0 = 0, r1 = -1;   // the blocks proven so far

    QuickRefusal(LabelIndex* ix, float px, float py, float box_w, float box_h)
    {
        if (!ix || ix->width <= 0) return;
        const double dx = px, dy = py, w = box_w, h = box_h;
        if (!(std::fabs(dx) < 1e6 && std::fabs(dy) < 1e6 && w < 1e6 && h < 1e6)) return;
        // The float sums of the box's edges and the loops' steps stray from the exact values by a
        // few ulps of the largest value involved; tol covers that many times over.
        const double big = double(std::max(ix->width, ix->height)) + std::fabs(dx) + std::fabs(dy) + w + h + 4;
        const double tol = big * 0x1p-18;
        const auto near_half = [&](double v) { return std::fabs(v - std::floor(v) - 0.5) <= tol; };
        if (near_half(dx) || near_half(dx - w) || near_half(dy) || near_half(dy - h)) return;
        wq = int(std::floor(w + 2 - 2 * tol)) - 2;
        hq = int(std::floor(h + 2 - 2 * tol)) - 2;
        if (wq < 1 || hq < 1 || hq > ix->height || wq > 65000) return;
        index = ix;
        // The square of ring 0 in the bits' numbering (cell + 2), widened.
        sx0 = int(std::floor(dx - w)) - 4, sx1 = int(std::ceil(dx)) + 6;
        sy0 = int(std::floor(dy - h)) - 4, sy1 = int(std::ceil(dy)) + 6;
    }

    // Takes the index's table for height hq: one worked out already, or (make) a new one. True
    // when the refusals can be used.
    bool attach(bool make)
    {
        if (!index) return false;
        const LabelIndex::FreeRuns* f = index->free_runs(hq, make);
        if (!f) return false;
        runs = &f->cells;
        blocks = &f->blocks;
        down = &f->down;
        return true;
    }

    // True when every box of ring d is refused below: all blocks that the boxes' first cells
    // can lie in (the square [x - w - d, x + d] x [y - h - d, y + d], widened by a few cells for
    // the rounding) hold only entries shorter than wq. The blocks proven so far are kept, and
    // the square only grows from ring to ring; once a block fails, the rings are tried place by
    // place.
    bool ring_refused(int d)
    {
        if (failed) return false;
        const int bx0 = std::clamp(sx0 - d, 0, index->width - 1) >> 3;
        const int bx1 = std::clamp(sx1 + d, 0, index->width - 1) >> 3;
        const int by0 = std::clamp(sy0 - d, 0, index->height - 1) >> 3;
        const int by1 = std::clamp(sy1 + d, 0, index->height - 1) >> 3;
        for (int r = by0; r <= by1; ++r) {
            const uint16_t* row = blocks->data() + size_t(r) * size_t(index->block_cols);
            const bool in_rows = r >= r0 && r <= r1;
            for (int j = bx0; j <= bx1; ++j) {
                if (in_rows && j >= j0 && j <= j1) {
                    j = j1;   // proven already
                    continue;
                }
                if (row[j] >= wq) {
                    failed = true;
                    return false;
                }
            }
        }
        j0 = bx0, j1 = bx1, r0 = by0, r1 = by1;
        return true;
    }

    // True when the box from (x0, y0) on (inside the grid) is certainly not free: first the
    // largest entry of its 8 x 8 block (a small table), then its own. whole_x: the box's columns
    // do not hold the point's column, so it reads every one of them from cell(x0) on, at least
    // wq + 3: its run must start exactly there.
    bool refuses(float x0, float y0, bool whole_x = false) const
    {
        const int a = cell(x0) + 2, t = cell(y0) + 2;
        if ((*blocks)[size_t(t >> 3) * size_t(index->block_cols) + size_t(a >> 3)] < wq) return true;
        const size_t at = size_t(t) * size_t(index->width) + size_t(a);
        return whole_x ? (*down)[at] < wq + 3 : (*runs)[at] < wq;
    }
};

struct Search {
    Search(float x_, float y_, float w_, float h_, int xmax_, int ymax_)
        : x(x_), y(y_), w(w_), h(h_), xmax(xmax_), ymax(ymax_)
    {
        own_x = cell(x), own_y = cell(y);
    }
    float x, y, w, h;
    int xmax, ymax;
    int own_x = 0, own_y = 0;              // the point's own mark
    const LabelIndex* index = nullptr;     // the bits of layer 0, when good for this grid
    const QuickRefusal* quick = nullptr;   // the label's quick refusals, once it has a table
    // The cell runs of the ring's x and y offsets, worked out when first needed: state 0 not
    // yet, 1 worked out, 2 read cell by cell.
    Runs xr[4], yr[4];
    int8_t xs[4] = {}, ys[4] = {};
    void new_ring() { xs[0] = xs[1] = ys[2] = ys[3] = 0; }
    // Layer 0 of the hit grid, read directly: every cell read lies in -1 .. xmax + 1 by
    // -1 .. ymax + 1 (the grid reaches from -2 to xmax + 2), the bounds tests come first.
    const int16_t* cells = nullptr;
    int stride = 0;
    int occ(int cx, int cy) const { return cells[cy * stride + cx]; }

    // The box with a margin of one unit lies in the grid and covers nothing but the row and the
    // column through the point.
    bool box_free(const Candidate& c)
    {
        const float x0 = x + c.ox - 1, x1 = x + c.ox + w + 1;
        const float y0 = y + c.oy - 1, y1 = y + c.oy + h + 1;
        if (x0 < 0 || x1 > float(xmax) || y0 < 0 || y1 > float(ymax)) return false;
        if (quick && quick->refuses(x0, y0)) return false;
        if (index) {
            int8_t& sx = xs[c.xi];
            int8_t& sy = ys[c.yi];
            if (sx == 0) sx = axis_runs(x0, x1, x, xr[c.xi]) ? 1 : 2;
            if (sy == 0) sy = axis_runs(y0, y1, y, yr[c.yi]) ? 1 : 2;
            if (sx == 1 && sy == 1) {
                const Runs& rx = xr[c.xi];
                const Runs& ry = yr[c.yi];
                for (int j = 0; j < ry.n; ++j)
                    for (int cy = ry.lo[j]; cy <= ry.hi[j]; ++cy) {
                        const uint64_t* row = index->bits.data() + size_t(cy + 2) * size_t(index->words);
                        for (int i = 0; i < rx.n; ++i)
                            if (row_any(row, rx.lo[i] + 2, rx.hi[i] + 2)) return false;
                    }
                return true;
            }
        }
        // Cell by cell: every cell the box's steps cover, less the row and the column of the point.
        const Span sx = span_of(x0, x1, x, true, 0, true), sy = span_of(y0, y1, y, true, 0, true);
        for (int cy = sy.lo; cy <= sy.hi; ++cy) {
            if (!sy.has(cy)) continue;
            const int16_t* row = cells + cy * stride;
            for (int cx = sx.lo; cx <= sx.hi; ++cx)
                if (sx.has(cx) && row[cx] != 0) return false;
        }
        return true;
    }

    // Bit i set: place i of the ring may be free. Without the quick refusals every place; with
    // them the ring's four x and four y offsets are worked out once (the same sums as box_free
    // makes) and a place off the grid or refused by the table is left out.
    unsigned open_places(const Candidate (&c)[12], int d) const
    {
        if (!quick) return 0xFFF;
        // The places that hold each x offset (0 .. 3) and each y offset (0 .. 3); see ring.
        static constexpr int of_x[4] = {0, 2, 4, 5}, of_y[4] = {0, 1, 4, 6};
        bool in_x[4], in_y[4];
        float x0[4], y0[4];
        for (int i = 0; i < 4; ++i) {
            const Candidate& a = c[of_x[i]];
            x0[i] = x + a.ox - 1;
            in_x[i] = !(x0[i] < 0 || x + a.ox + w + 1 > float(xmax));
            const Candidate& b = c[of_y[i]];
            y0[i] = y + b.oy - 1;
            in_y[i] = !(y0[i] < 0 || y + b.oy + h + 1 > float(ymax));
        }
        unsigned open = 0;
        for (int i = 0; i < 12; ++i) {
            const int xi = c[i].xi, yi = c[i].yi;
            // x offsets 0 and 1 (d + 1 and -1 - w - d) hold the point's column only on ring 0.
            if (in_x[xi] && in_y[yi] && !quick->refuses(x0[xi], y0[yi], xi <= 1 && d >= 1)) open |= 1u << i;
        }
        return open;
    }

    // The box's corner nearest the point: where the leader line ends.
    void corner(const Candidate& c, float& lx, float& ly) const
    {
        lx = x + c.ox + (c.right ? w : 0);
        ly = y + c.oy + (c.oy < 0 ? h : 0);
    }

    bool on_grid(int cx, int cy) const { return cx >= 0 && cx <= xmax && cy >= 0 && cy <= ymax; }

    // One step of a leader's walk (kind 0 diagonal, 1 across, 2 down) at v, the loop value (x;
    // y going down), u the other coordinate of a diagonal step, going sx across and sy down: the
    // marks of the cells the step covers and of their neighbours across the walk (for a diagonal
    // step, across and down). A coordinate on an exact half lies on a cell border and covers the
    // cells on both sides: a diagonal step reads both (its row and column move on at every step,
    // so no earlier step read the one behind), a straight one the one ahead, and at its first
    // step the one behind as well (the point's other cell). The point's own mark is not read.
    // False when the step's cell ahead lies off the grid.
    bool step_marks(int kind, float v, float u, float sx, float sy, bool first, long& add) const
    {
        int a0, a1, b0, b1;   // the cells read along the walk's axes, before the neighbours
        if (kind == 0) {
            if (!on_grid(step_cell(v, sx), step_cell(u, sy))) return false;
            a0 = cell_lo(v), a1 = cell_hi(v), b0 = cell_lo(u), b1 = cell_hi(u);
        } else {
            const float s = kind == 1 ? sx : sy;
            const int ahead = step_cell(v, s), behind = first ? (s > 0 ? cell_lo(v) : cell_hi(v)) : ahead;
            const int fixed = kind == 1 ? cell(y) : cell(x);
            if (kind == 1 ? !on_grid(ahead, fixed) : !on_grid(fixed, ahead)) return false;
            const int lo = std::min(ahead, behind), hi = std::max(ahead, behind);
            if (kind == 1) a0 = lo, a1 = hi, b0 = b1 = fixed;
            else a0 = a1 = fixed, b0 = lo, b1 = hi;
        }
        // The neighbours read: the rows above and below, the columns beside.
        const bool rows = kind != 2, cols = kind != 1;
        if (a0 == a1 && b0 == b1) {   // one cell, at least a whole unit from the point's

            const int16_t* p = cells + b0 * stride + a0;
            add = p[0] + (cols ? p[1] + p[-1] : 0) + (rows ? p[stride] + p[-stride] : 0);
            return true;
        }
        long sum = 0;
        auto read = [&](int cx, int cy) {
            if (cx != own_x || cy != own_y) sum += occ(cx, cy);
        };
        for (int cy = b0; cy <= b1; ++cy)
            for (int cx = a0 - (cols ? 1 : 0); cx <= a1 + (cols ? 1 : 0); ++cx) read(cx, cy);
        if (rows)
            for (int cx = a0; cx <= a1; ++cx) {
                read(cx, b0 - 1);
                read(cx, b1 + 1);
            }
        add = sum;
        return true;
    }

    // The leader line from the point to the corner crosses marks worth at most d.
    bool path_free(const Candidate& c, int d) const
    {
        float lx = 0, ly = 0;
        corner(c, lx, ly);
        long sum = 0, add = 0;
        bool first = true;
        if (std::fabs(lx - x) > 0.5f && std::fabs(ly - y) > 0.5f) {
            const float sx = lx > x ? 1.f : -1.f, sy = ly > y ? 1.f : -1.f;
            float cy = y + sy;
            for (float cx = x + sx; sx > 0 ? cx <= lx : cx >= lx; cx += sx) {
                if (!step_marks(0, cx, cy, sx, sy, first, add)) return false;
                sum += add;
                if (sum > d) return false;
                cy += sy;
                first = false;
            }
        } else if (std::fabs(lx - x) > 0.5f) {
            const float sx = lx > x ? 1.f : -1.f;
            for (float cx = x + sx; sx > 0 ? cx <= lx : cx >= lx; cx += sx) {
                if (!step_marks(1, cx, 0, sx, 0, first, add)) return false;
                sum += add;
                if (sum > d) return false;
                first = false;
            }
        } else {
            if (ly == y) return true;
            const float sy = ly > y ? 1.f : -1.f;
            for (float cy = y + sy; sy > 0 ? cy <= ly : cy >= ly; cy += sy) {
                if (!step_marks(2, cy, 0, 0, sy, first, add)) return false;
                sum += add;
                if (sum > d) return false;
                first = false;
            }
        }
        return true;
    }

    // The leaders of a ring's places run from the point in eight directions (four diagonals, two
    // across, two down), each the first steps of one walk: a leader is as long as its ring is
    // wide, so as the rings grow each walk is taken further instead of being walked anew per place.
    // The sums only grow along a walk (no cell is negative), so a leader is free when the walk's
    // sum up to its corner is at most d, as path_free finds cell by cell.
    enum class Leader : uint8_t { free, taken, never };   // never: nor on any later ring
    struct Walk {     // set up at its first question (a label asks only some of them)
        float v, u;   // the next step's loop value (x; y going down) and its other coordinate
        float last;   // the loop value of the last step taken
        int steps;
        long sum;
        float asked_end;   // the last question and its answer (two places of a ring share one)
        int asked_d;
        Leader answer;
    };
    Walk walks[8];
    unsigned walks_begun = 0;

    // One step of walk k: false when it leaves the grid (asked again, the step is worked out
    // again).
    template <int kind>
    bool take(Walk& k, float step_v, float sy)
    {
        long add = 0;
        if (!step_marks(kind, k.v, k.u, kind == 2 ? 0 : step_v, kind == 2 ? step_v : sy, k.steps == 0, add))
            return false;
        if constexpr (kind == 0) k.u += sy;
        k.sum += add;
        k.last = k.v;
        ++k.steps;
        return true;
    }

    template <int kind>
    Leader walk(Walk& k, float step, float sy, float end, int d, long cap)
    {
        if (step > 0) {
            while (k.v <= end) {
                if (!take<kind>(k, step, sy)) return Leader::never;
                k.v += step;
                if (k.sum > d) return k.sum > cap ? Leader::never : Leader::taken;
            }
        } else {
            while (k.v >= end) {
                if (!take<kind>(k, step, sy)) return Leader::never;
                k.v += step;
                if (k.sum > d) return k.sum > cap ? Leader::never : Leader::taken;
            }
        }
        return k.sum <= d ? Leader::free : k.sum > cap ? Leader::never : Leader::taken;
    }

    Leader leader(const Candidate& c, int d, float limit)
    {
        float lx = 0, ly = 0;
        corner(c, lx, ly);
        int kind = 0;   // 0 diagonal, 1 across, 2 down
        float sx = 0, sy = 0;
        if (std::fabs(lx - x) > 0.5f && std::fabs(ly - y) > 0.5f) {
            sx = lx > x ? 1.f : -1.f, sy = ly > y ? 1.f : -1.f;
        } else if (std::fabs(lx - x) > 0.5f) {
            kind = 1, sx = lx > x ? 1.f : -1.f;
        } else {
            if (ly == y) return Leader::free;
            kind = 2, sy = ly > y ? 1.f : -1.f;
        }
        const int dir = kind == 0   ? (sx > 0 ? 0 : 1) + (sy > 0 ? 0 : 2)
                        : kind == 1 ? (sx > 0 ? 4 : 5)
                                    : (sy > 0 ? 6 : 7);
        Walk& k = walks[dir];
        const float step = kind == 2 ? sy : sx, end = kind == 2 ? ly : lx;
        if ((walks_begun >> dir & 1) == 0) {
            walks_begun |= 1u << dir;
            k = Walk{kind == 2 ? y + sy : x + sx, y + sy, 0, 0, 0, 0, -1, Leader::taken};
        } else if (k.asked_d == d && k.asked_end == end) {
            return k.answer;
        }
        // A shorter leader than the walk so far (never on growing rings): read cell by cell.
        if (k.steps > 0 && !(step > 0 ? k.last <= end : k.last >= end))
            return path_free(c, d) ? Leader::free : Leader::taken;
        const long cap = long(limit);
        if (k.sum > cap) return Leader::never;   // its last step is part of this leader too
        k.answer = kind == 0   ? walk<0>(k, step, sy, end, d, cap)
                   : kind == 1 ? walk<1>(k, step, sy, end, d, cap)
                               : walk<2>(k, step, sy, end, d, cap);
        k.asked_d = d;
        k.asked_end = end;
        return k.answer;
    }
};

}   // namespace

bool label_box(DrawRun& r, std::string_view t1, std::string_view t2, bool printing, LabelBox& b)
{
    if (t1.empty() && t2.empty()) return false;
    b.t1.assign(vb::trim_view(t1));
    const std::string_view t2t = vb::trim_view(t2);
    b.two_lines = false;
    if (const auto p = t2t.find('\t'); p != std::string_view::npos) {
        b.line1.assign(t2t.substr(0, p));
        b.line2.assign(t2t.substr(p + 1));
        b.two_lines = true;
        b.has_t2 = !b.line1.empty() || !b.line2.empty();
    } else {
        b.line1.assign(t2t);
        b.line2.clear();
        b.has_t2 = !t2t.empty();
    }

    // The box: text 1 in the current font, text 2 in the small label font, measured on the
    // surface drawn on (the printer's page at its sizes when printing, else the window).
    const double font = r.font_size, paper_font = r.paper_font_size;
    const QSizeF s1 = text_size(r, b.t1, printing);
    b.w1 = float(s1.width());
    b.L = float(s1.height());
    b.h1 = b.t1.empty() ? 0 : b.L;
    b.H = b.h1;
    b.W = b.w1;
    b.w_l1 = b.w_l2 = b.hs = 0;
    if (b.has_t2) {
        r.font_size = core::font_sizes[4];
        r.paper_font_size = core::font_sizes[5];
        const QSizeF a = text_size(r, b.line1, printing);
        b.hs = float(a.height());
        b.w_l1 = float(a.width());
        b.H += b.hs;
        if (b.two_lines) {
            b.H += b.hs;
            b.w_l2 = float(text_size(r, b.line2, printing).width());
        }
        r.font_size = font;
        r.paper_font_size = paper_font;
        b.W = std::max({b.W, b.w_l1, b.w_l2});
    }
    return true;
}

bool wp_symbol_draw(DrawRun& r, const std::string& t1, const std::string& t2, float x, float y, int mode, int index,
                    int16_t print_flag)
{
    if (t1.empty() && t2.empty()) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    LabelBox b;
    label_box(r, t1, t2, print_flag != 0, b);
    return label_place(r, b, x, y, mode, index, print_flag);
}

bool label_place(DrawRun& r, const LabelBox& b, float x, float y, int mode, int index, int16_t print_flag)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const bool printing = print_flag != 0;
    const float L = b.L, W = b.W, H = b.H;
    Search s{x, y, W, H, hit_grid.ub(1) - 2, hit_grid.ub(2) - 2};
    if (!hit_grid.empty()) {
        s.cells = &hit_grid.at(0, 0, 0);
        s.stride = hit_grid.ub(1) - HitGrid::lb + 1;
        if (active_index && !active_index->built) active_index->build();
        if (active_index && active_index->generation == hit_grid.generation() && active_index->width == s.stride &&
            active_index->height == hit_grid.ub(2) - HitGrid::lb + 1)
            s.index = active_index;
    }
    int d = mode == 2 ? vb::cint(L) : 0;
    const float limit = s.cells ? (mode == 0 ? L : 0.9f * draw_h) : -1;
    bool placed = false;
    Candidate c{};
    Candidate ring_c[12];
    // The quick refusals: with a table that an earlier label of the pass had worked out from the
    // first ring on; else the table is worked out after the first ring failed (most labels that
    // fit do so there, so a pass whose labels all fit at once never works it out).
    std::optional<QuickRefusal> quick;
    if (s.index) {
        quick.emplace(active_index, x, y, W, H);
        if (quick->attach(false)) s.quick = &*quick;
    }
    // Out to one line (mode 0) most places are refused by their boxes; further out the leaders,
    // all taken once the walks have met marks in every direction, end the search early.
    const bool walk_first = mode != 0;
    const bool twins = std::max({std::fabs(x), std::fabs(y), W, H}) < 0x1p20f;
    while (!placed && float(d) <= limit) {
        ring(float(d), W, H, ring_c);
        // Beyond ring 0 a place needs a free leader: with the index those are read from the walks.
        unsigned leaders = 0xFFF;
        const bool walked = d >= 1 && s.index;
        if (walked && walk_first) {
            leaders = 0;
            bool never = true;
            Search::Leader answers[12];
            for (int i = 0; i < 12; ++i) {
                // Places 1, 3, 5 and 7 share their leader with 0, 2, 4 and 6 (the same corner
                // coordinate along the same direction, the other one off by rounding only).
                const Search::Leader f = twins && (i & 1) && i < 8 ? answers[i - 1] : s.leader(ring_c[i], d, limit);
                answers[i] = f;
                if (f == Search::Leader::free) leaders |= 1u << i;
                if (f != Search::Leader::never) never = false;
            }
            if (never) break;   // every leader of every later ring is taken too
        }
        if (leaders == 0 || (s.quick && quick->ring_refused(d))) {
            if (quick && !s.quick && quick->attach(true)) s.quick = &*quick;
            const int next = int(std::nearbyint(double(d) * 1.3));
            d = next == d ? d + 1 : next;
            continue;
        }
        s.new_ring();
        const unsigned open = s.open_places(ring_c, d) & leaders;
        for (int i = 0; i < 12; ++i) {
            const Candidate& k = ring_c[i];
            if ((open >> i & 1) == 0) continue;
            if (!s.box_free(k)) continue;
            if (d == 0 || (walked && (walk_first || s.leader(k, d, limit) == Search::Leader::free)) ||
                (!walked && s.path_free(k, d))) {
                if (d >= 1) {
                    float lx = 0, ly = 0;
                    s.corner(k, lx, ly);
                    if (!leader_clear_of_discs(x, y, lx, ly)) continue;
                }
                c = k;
                placed = true;
                break;
            }
        }
        if (placed) break;
        if (quick && !s.quick && quick->attach(true)) s.quick = &*quick;
        const int next = int(std::nearbyint(double(d) * 1.3));
        d = next == d ? d + 1 : next;
    }

    float bx = 0, by = 0;
    bool right = false;
    if (placed) {
        bx = x + c.ox;
        by = y + c.oy;
        right = c.right;
    } else {
        if (mode != 2 || core::map_opts.ueber != 1) return false;
        bx = x + 1;
        by = y;
    }
    const int back = placed ? 0xFFFFFF : 0xFFFF;

    // The box in the hit grid: occupied, and the waypoint it names (a box far beside the grid
    // is left alone: its counters would not even step at such values).
    // (The cells written lie in 0 .. xmax by 0 .. ymax, inside the grid: layers 0 and 1 are
    // written directly.)
    const bool near_grid = bx + W + 1 >= 0 && bx - 1 <= float(s.xmax) && by + H + 1 >= 0 && by <= float(s.ymax);
    int16_t* const layer0 = near_grid && !hit_grid.empty() ? &hit_grid.at(0, 0, 0) : nullptr;
    int16_t* const layer1 = layer0 ? &hit_grid.at(0, 0, 1) : nullptr;
    // Every cell the steps cover is marked once, so that a click anywhere on the box finds it.
    const Span cols = layer0 ? span_of(bx - 1, bx + W + 1, 0, false, float(s.xmax), false) : Span{};
    const Span rows = layer0 ? span_of(by, by + H + 1, 0, false, float(s.ymax), false) : Span{};
    for (int ix = cols.lo; ix <= cols.hi; ++ix) {
        for (int iy = rows.lo; iy <= rows.hi; ++iy) {
            const size_t at = size_t(iy) * size_t(s.stride) + size_t(ix);
            int16_t& o = layer0[at];
            if (o < 32767) ++o;
            layer1[at] = int16_t(index + 1);
            if (s.index) {
                const int bit = ix + 2;
                active_index->bits[size_t(iy + 2) * size_t(s.index->words) + size_t(bit >> 6)] |= uint64_t(1)
                                                                                                  << (bit & 63);
            }
        }
    }

    // The lines.
    float ty = by;
    if (!b.t1.empty()) {
        const float tx = right && b.has_t2 ? bx + W - b.w1 : bx;
        draw_text(r, b.t1, tx, ty, printing, back);
        ty += b.h1;
    }
    if (b.has_t2) {
        const double font = r.font_size, paper_font = r.paper_font_size;
        r.font_size = core::font_sizes[4];
        r.paper_font_size = core::font_sizes[5];
        draw_text(r, b.line1, right ? bx + W - b.w_l1 : bx, ty, printing, back);
        ty += b.hs;
        if (b.two_lines && !b.line2.empty()) draw_text(r, b.line2, right ? bx + W - b.w_l2 : bx, ty, printing, back);
        r.font_size = font;
        r.paper_font_size = paper_font;
    }

    // The leader line from the point to the box.
    if (placed && d >= 1 && (r.screen || r.paper)) {
        float lx = 0, ly = 0;
        s.corner(c, lx, ly);
        if (r.screen) r.screen->line(x, y, lx, ly, 0);
        if (printing && r.paper) r.paper->line(x, y, lx, ly, 0);
    }
    return placed;
}

void wp_symbol_part(DrawRun& r, const std::string& t1, const std::string& t2, float x, float y, int c)
{
    if (t1 == core::lang_sep) {
        queue.clear();
        return;
    }
    if (!t1.empty() || !t2.empty()) {
        queue.push_back({t1, t2, x, y, c});
        return;
    }
    // Draw the queue in the order of entry, serving the event queue every half second.
    double last = 0;
    bool first = true;
    std::optional<LabelIndex> index;
    if (!queue.empty()) index.emplace();
    for (const queued_label& q : queue) {
        r.fore = q.colour;
        r.font_bold = q.colour == 0xFF00;
        if (c == 1 && core::print_col) print_draw_col = q.colour;
        wp_symbol_draw(r, q.t1, q.t2, q.x, q.y, 1, -1, int16_t(c));
        const double now = platform::mono_seconds();
        if (first || now - last > 0.5) {
            first = false;
            last = now;
            platform::do_events();
            if (abbruch != 0) break;
        }
    }
    queue.clear();
    r.font_bold = false;
    if (abbruch != 0) throw DrawStop{};
}

LabelIndex::LabelIndex() : outer(active_index) { active_index = this; }

void LabelIndex::build()
{
    built = true;
    generation = hit_grid.generation();
    if (hit_grid.empty()) return;
    width = hit_grid.ub(1) - HitGrid::lb + 1;
    height = hit_grid.ub(2) - HitGrid::lb + 1;
    words = (width + 63) / 64;
    bits.assign(size_t(words) * size_t(height), 0);
    const int16_t* cells = &hit_grid.at(HitGrid::lb, HitGrid::lb, 0);
    for (int r = 0; r < height; ++r) {
        uint64_t* row = bits.data() + size_t(r) * size_t(words);
        const int16_t* src = cells + size_t(r) * size_t(width);
        for (int c = 0; c < width; ++c)
            if (src[c] != 0) row[c >> 6] |= uint64_t(1) << (c & 63);
    }
}

const LabelIndex::FreeRuns* LabelIndex::free_runs(int b, bool make)
{
    for (const FreeRuns& f : runs_by_height)
        if (f.height == b) return &f;
    if (!make) return nullptr;
    const size_t cells = size_t(width) * size_t(height);
    // (A height the grid cannot hold gets a table that refuses nothing.)
    std::vector<uint16_t> out(cells, 65535), down(cells, 65535);
    if (b >= 1 && b <= height && words > 0) {
        // band[t]: the OR of rows t .. t + b - 1, from the ORs within blocks of b rows: from a
        // row to its block's end and from the next block's start to a row.
        const size_t n = size_t(height) * size_t(words);
        std::vector<uint64_t> to_end(n), from_start(n);
        for (int t = height - 1; t >= 0; --t) {
            const uint64_t* row = bits.data() + size_t(t) * size_t(words);
            uint64_t* e = to_end.data() + size_t(t) * size_t(words);
            const bool last = (t + 1) % b == 0 || t == height - 1;
            for (int j = 0; j < words; ++j) e[j] = row[j] | (last ? 0 : e[j + words]);
        }
        for (int t = 0; t < height; ++t) {
            const uint64_t* row = bits.data() + size_t(t) * size_t(words);
            uint64_t* f = from_start.data() + size_t(t) * size_t(words);
            const bool first = t % b == 0;
            for (int j = 0; j < words; ++j) f[j] = row[j] | (first ? 0 : *(f + j - words));
        }
        // Per cell the run of free cells of its band from it rightwards (the last column's run
        // ends at the grid's edge; no band of b rows starts in the last b - 1 rows), then the
        // largest of those within two cells right and down.
        std::fill(out.begin(), out.end(), 0);
        std::fill(down.begin(), down.end(), 0);
        for (int t = 0; t + b <= height; ++t) {
            const uint64_t* e = to_end.data() + size_t(t) * size_t(words);
            const uint64_t* f = from_start.data() + size_t(t + b - 1) * size_t(words);
            uint16_t* run = out.data() + size_t(t) * size_t(width);
            unsigned next = 0;
            for (int c = width - 1; c >= 0; --c) {
                const int j = c >> 6;
                const bool taken = ((e[j] | f[j]) >> (c & 63) & 1) != 0;
                next = taken ? 0 : std::min(next + 1, 65535u);
                run[c] = uint16_t(next);
            }
            std::copy(run, run + width, down.data() + size_t(t) * size_t(width));
            for (int c = 0; c < width; ++c)
                for (int k = 1; k <= 2 && c + k < width; ++k) run[c] = std::max(run[c], run[c + k]);
        }
        for (std::vector<uint16_t>* table : {&out, &down})
            for (int t = 0; t < height; ++t) {
                uint16_t* run = table->data() + size_t(t) * size_t(width);
                for (int k = 1; k <= 2 && t + k < height; ++k) {
                    const uint16_t* below = run + size_t(k) * size_t(width);
                    for (int c = 0; c < width; ++c) run[c] = std::max(run[c], below[c]);
                }
            }
    }
    FreeRuns& f = runs_by_height.emplace_back();
    f.height = b;
    block_cols = (width + 7) / 8;
    f.blocks.assign(size_t(block_cols) * size_t((height + 7) / 8), 0);
    for (int t = 0; t < height; ++t) {
        const uint16_t* run = out.data() + size_t(t) * size_t(width);
        uint16_t* block = f.blocks.data() + size_t(t >> 3) * size_t(block_cols);
        for (int c = 0; c < width; ++c) block[c >> 3] = std::max(block[c >> 3], run[c]);
    }
    f.cells = std::move(out);
    f.down = std::move(down);
    return &f;
}

LabelIndex::~LabelIndex() { active_index = outer; }

const std::vector<queued_label>& label_queue() { return queue; }

void labels_reset()
{
    queue.clear();
    label_discs_clear();
    track_col_mode = 0;
    drawn_any = 0;
    label_miss = 0;
    route_names_shown.clear();
}

}   // namespace map
