#include "core/list_index.h"

#include "core/globals.h"
#include "core/routes.h"
#include "core/spatial.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "geo/sphere.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace core {

namespace {

// ---- the plain scans and the bounds of the searches --------------------------------------------

struct Leg {
    pos_rec a, b;
    float len = 0, bear = 0;   // dist_dir_flat from a to b, once per leg
    Vec3 ua, ub;               // the ends on the unit sphere
    double sag = 0;            // how far the arc bulges beyond the chord a-b
    int ia = 0, ib = 0;        // the ends' places among the legs' distinct ends
};

// Chord distance from q to the straight segment a-b in space. Every point of a leg's arc lies
// within the sagitta of that segment, so the arc lies no nearer than this less the sagitta.
double segment_chord(const Vec3& q, const Vec3& a, const Vec3& b)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double wx = q.x - a.x, wy = q.y - a.y, wz = q.z - a.z;
    const double uu = ux * ux + uy * uy + uz * uz;
    double t = uu > 0 ? (wx * ux + wy * uy + wz * uz) / uu : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * ux, dy = wy - t * uy, dz = wz - t * uz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The legs of the routes chosen for the route-distance key (rou_sel "1" at the route's place):
// every further point found closes a leg from the point found before it.
std::vector<Leg> chosen_legs()
{
    std::vector<Leg> legs;
    for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
        if (vb::mid(rou_sel, r + 1, 1) != "1") continue;
        bool have = false;
        pos_rec prev;
        for (Tokens t(std::as_const(rou)[r].keys, '$'); !t.empty();) {
            int k = route_key_find(t.next());
            if (k < 0) continue;
            const pos_rec& p = wayp[k].pos();
            if (have) legs.push_back({prev, p});
            prev = p;
            have = true;
        }
    }
    return legs;
}

float near_scan(int i)
{
    float best = 1000000000.0f;
    const pos_rec& p = wayp[i].pos();
    for (int j = 0; j <= wayp_anz; ++j) {
        if (j == i) continue;
        float d;
        int16_t b;
        geo::dist_dir_int(wayp[j].pos(), p, d, b);
        if (d < best) best = d;
    }
    return best;
}

float track_scan(const pos_rec& p)
{
    float best = 10000.0f;
    for (int k = 0; k <= core::track_anz && k < int(core::track_pts.size()); ++k) {
        float d;
        int16_t b;
        geo::dist_dir_int(core::track_pts[size_t(k)].pos, p, d, b);
        if (d < best) best = d;
    }
    return best;
}

float legs_scan(const std::vector<Leg>& legs, const pos_rec& p)
{
    float best = 10000.0f;
    for (const Leg& l : legs) {
        float d = geo::dist_to_segment(l.a, l.b, p);
        if (d < best) best = d;
    }
    return best;
}

// The route-membership column of a key: "n  ", "03 " or "03+".
std::string rte_text(int first, bool more)
{
    if (first < 0) return "n  ";
    std::string t = vb::format(first + 1, "00") + " ";
    if (more) t[2] = '+';
    return t;
}

std::string rte_scan(const std::string& key)
{
    int first = -1;
    for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
        if (!route_has_key(std::as_const(rou)[r].keys, key)) continue;
        if (first >= 0) return rte_text(first, true);
        first = r;
    }
    return rte_text(first, false);
}

// Chord limits of the spatial searches, in unit-sphere chord length; 3 means no limit.
//
// Points: the distance that dist_dir computes from 32-bit floats lies within a few metres of the
// true great-circle distance (up to about 140 degrees apart), so every item whose true distance
// exceeds the best found by more than the margin computes larger than the best as well.
double point_limit(float best)
{
    const double m = double(best) * einh_fak;
    const double margin = 50.0 + 1e-5 * m;
    const double angle = (m + margin) / geo::earth_r;
    if (!std::isfinite(angle) || angle >= 2.4) return 3.0;
    return 2.0 * std::sin(angle / 2.0);
}

// Legs: dist_to_segment works with flat approximations. On a leg of at most 100 km, both ends
// within 75 degrees of the equator, seen from a point within 80 degrees, its result for a true
// distance D up to a few thousand kilometres stays above 0.9 D less 5 % of the leg's length and
// less 1 km (the flat distances err by a few per cent, the bearings by the meridians'
// convergence over the leg). A leg is left out only when its box lies beyond that, and only
// while the best distance is below 1000 km; long and polar legs are always measured.
//
// Closer in, the same legs and points: the result stays above leg_floor(D, L) = D - (D + L)^2 / R
// less 50 m for a true distance D up to 1500 km. The flat distances and bearings err by about
// tan(latitude) / 8 times (D + L)^2 / R (0.46 at 75 degrees, the most found over 80 million
// sampled legs and points in both distance units); the bound allows twice that, and 50 m for
// the rounding of the 32-bit results, where at most a metre and a half was seen. leg_floor grows
// with D up to far beyond 1500 km, so a lower bound of D gives a lower bound of the result.
constexpr double leg_floor_reach = 1.4e6;   // with the chord's shortfall, D stays below 1500 km
double leg_floor(double d, double len) { return d - (d + len) * (d + len) / geo::earth_r - 50.0; }

double leg_limit(float best)
{
    const double m = double(best) * einh_fak;
    if (!std::isfinite(m) || m > 1.0e6) return 3.0;
    double angle = (m + 0.05 * 1.0e5 + 1000.0) / 0.9 / geo::earth_r;
    // the distance beyond which leg_floor of the longest leg exceeds m: the smaller root of
    // (D + L)^2 / R - (D + L) + L + 50 + m = 0, in its stable form
    const double c = 1.0e5 + 50.0 + m, disc = 1.0 - 4.0 * c / geo::earth_r;
    if (disc > 0) {
        const double reach = 2.0 * c / (1.0 + std::sqrt(disc)) - 1.0e5;
        if (reach <= leg_floor_reach) angle = std::min(angle, reach * (1.0 + 1e-9) / geo::earth_r);
    }
    if (angle >= 2.4) return 3.0;
    return 2.0 * std::sin(angle / 2.0);
}
constexpr double leg_safe_angle = 1.0e5 / 6378137.0;
constexpr int32_t leg_safe_lat = 894784853;     // 75 degrees in semicircles
constexpr int32_t query_safe_lat = 954437177;   // 80 degrees in semicircles

// A position's unit vector as the distance routine rounds it (32-bit floats), held in doubles
// for the trees: the squared chord of two of these, summed as below, is the routine's own.
Vec3 dist_vec(const pos_rec& p)
{
    const geo::unit_vec u = geo::pos_unit_vec(p);
    return {u.x, u.y, u.z};
}
double chord2(const Vec3& a, const Vec3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The smallest distance from a point to the items a search offers, exactly as the scan with
// dist_dir finds it from `start` down: the routine's distance never falls as the squared chord
// of the rounded vectors grows, so the nearest item is the one of the smallest squared chord,
// only that one is converted, and a box farther than it cannot hold a nearer item. Until an item
// is found, the limit is that of the start value with the routine's error margin.
class Nearest {
public:
    explicit Nearest(float start) : start_(start), start_limit_(point_limit(start)), limit_(start_limit_) {}
    double limit() const { return limit_; }
    void take(const Vec3& q, const Vec3& v)
    {
        const double s = chord2(q, v);
        if (s < s_min_) accept(s);
    }
    // For a caller that checks an item only once it would be the nearest.
    bool nearer(double s) const { return s < s_min_; }
    void accept(double s)
    {
        s_min_ = s;
        // a hair above the chord: the tree's box test sums the same terms, but may round apart
        limit_ = std::min(start_limit_, std::sqrt(s) * (1.0 + 1e-12) + 1e-15);
    }
    float result() const
    {
        if (!(s_min_ < std::numeric_limits<double>::infinity())) return start_;
        const float d = geo::chord2_dist(s_min_);
        return d < start_ ? d : start_;
    }
private:
    float start_;
    double start_limit_, limit_;
    double s_min_ = std::numeric_limits<double>::infinity();
};

// Distances by position: open addressing in one table, at most half full.
class PosMemo {
public:
    // The value kept for key; fresh (and the value 0) when the key is new.
    float& at(uint64_t key, bool& fresh)
    {
        if (2 * (count_ + 1) > slots_.size()) grow();
        size_t i = place(key);
        while (slots_[i].used && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
        fresh = !slots_[i].used;
        if (fresh) {
            slots_[i] = {key, 0.0f, true};
            ++count_;
        }
        return slots_[i].value;
    }

private:
    struct Slot {
        uint64_t key = 0;
        float value = 0;
        bool used = false;
    };
    std::vector<Slot> slots_;
    size_t count_ = 0;
    size_t place(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1); }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& o : old) {
            if (!o.used) continue;
            size_t i = place(o.key);
            while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = o;
        }
    }
};

// The indexes of one rebuild of the list.
struct BuildCtx {
    int depth = 0;
    // The table changed while the rebuild lives: its indexes are made again when next asked.
    void stale()
    {
        BuildCtx fresh;
        fresh.depth = depth;
        *this = std::move(fresh);
    }
    bool near_ready = false, track_ready = false, route_ready = false, rte_ready = false;
    // The distances found so far to the track and to the legs, by position: a position measured
    // again (also by the rebuild after a batch that measured it on the same track or legs) costs
    // one look-up.
    PosMemo track_memo, route_memo;
    static uint64_t pos_key(const pos_rec& p) { return uint64_t(uint32_t(p.lat)) << 32 | uint32_t(p.lon); }
    BoxTree near_tree, track_tree, leg_tree;
    std::vector<Leg> legs;
    std::vector<int> unsafe_legs;
    // the flat distance and bearing of the point being measured from each distinct leg end,
    // valid where end_seen holds the current round
    std::vector<std::pair<float, float>> end_db;
    std::vector<uint64_t> end_seen;
    uint64_t end_round = 0;
    std::unordered_map<std::string, std::pair<int, bool>> rte;

    BoxTree::Item point_item(const pos_rec& p, int id)
    {
        Vec3 v = dist_vec(p);
        return {v, v, id};
    }

    std::vector<float> near_all;
    void near_prepare()
    {
        near_ready = true;
        std::vector<BoxTree::Item> items;
        items.reserve(size_t(wayp_anz + 1));
        for (int j = 0; j <= wayp_anz; ++j) items.push_back(point_item(wayp[j].pos(), j));
        near_tree.build(std::move(items));
    }

    // Every waypoint's nearest other at once (a rebuild asks for all of them), in the tree's
    // order: one search after another runs through the same part of the tree.
    float near(int i)
    {
        if (!near_ready) {
            near_prepare();
            near_all.assign(size_t(wayp_anz + 1), 1000000000.0f);
            for (const BoxTree::Item& self : near_tree.items()) {
                const Vec3& q = self.lo;
                Nearest best(1000000000.0f);
                near_tree.search(
                    q, [&] { return best.limit(); },
                    [&](const BoxTree::Item& it) {
                        if (it.id != self.id) best.take(q, it.lo);
                    });
                near_all[size_t(self.id)] = best.result();
            }
        }
        return near_all[size_t(i)];
    }

    float track(const pos_rec& p)
    {
        if (!track_ready) {
            track_ready = true;
            std::vector<BoxTree::Item> items;
            const int n = std::min(core::track_anz + 1, int(core::track_pts.size()));
            items.reserve(size_t(std::max(n, 0)));
            for (int k = 0; k < n; ++k) items.push_back(point_item(core::track_pts[size_t(k)].pos, k));
            track_tree.build(std::move(items));
        }
        bool fresh = false;
        float& memo = track_memo.at(pos_key(p), fresh);
        if (!fresh) return memo;
        const Vec3 q = dist_vec(p);
        Nearest best(10000.0f);
        track_tree.search(
            q, [&] { return best.limit(); }, [&](const BoxTree::Item& it) { best.take(q, it.lo); });
        memo = best.result();
        return memo;
    }

    float route(const pos_rec& p)
    {
        bool fresh = false;
        float& memo = route_memo.at(pos_key(p), fresh);   // route_measure leaves the memo alone
        if (!fresh) return memo;
        memo = route_measure(p);
        return memo;
    }

    float route_measure(const pos_rec& p)
    {
        if (!route_ready) {
            route_ready = true;
            legs = chosen_legs();
            std::unordered_map<uint64_t, int> ends;
            for (Leg& l : legs) {
                geo::dist_dir_flat(l.a, l.b, l.len, l.bear);
                l.ia = ends.try_emplace(pos_key(l.a), int(ends.size())).first->second;
                l.ib = ends.try_emplace(pos_key(l.b), int(ends.size())).first->second;
            }
            end_seen.assign(ends.size(), 0);
            end_db.resize(ends.size());
            std::vector<BoxTree::Item> items;
            for (int k = 0; k < int(legs.size()); ++k) {
                Leg& l = legs[size_t(k)];
                Vec3 a = unit_vec(l.a), b = unit_vec(l.b);
                l.ua = a;
                l.ub = b;
                double c = chord(a, b);
                double theta = 2.0 * std::asin(std::min(c / 2.0, 1.0));
                bool safe = theta <= leg_safe_angle && std::abs(l.a.lat) <= leg_safe_lat &&
                            std::abs(l.b.lat) <= leg_safe_lat;
                if (!safe) {
                    unsafe_legs.push_back(k);
                    continue;
                }
                // the arc bulges beyond the chord by at most the sagitta
                double s = 1.0 - std::cos(theta / 2.0) + 1e-9;
                l.sag = s;
                items.push_back({{std::min(a.x, b.x) - s, std::min(a.y, b.y) - s, std::min(a.z, b.z) - s},
                                 {std::max(a.x, b.x) + s, std::max(a.y, b.y) + s, std::max(a.z, b.z) + s},
                                 k});
            }
            leg_tree.build(std::move(items));
        }
        float best = 10000.0f;
        // dist_to_segment, with the flat distance and bearing from each leg end worked out once
        // per point: consecutive legs of a route share an end.
        ++end_round;
        auto from_end = [&](int id, const pos_rec& e) -> const std::pair<float, float>& {
            if (end_seen[size_t(id)] != end_round) {
                end_seen[size_t(id)] = end_round;
                std::pair<float, float>& db = end_db[size_t(id)];
                geo::dist_dir_flat(e, p, db.first, db.second);
            }
            return end_db[size_t(id)];
        };
        auto take = [&](int k) {
            const Leg& l = legs[size_t(k)];
            const auto [d1, b1] = from_end(l.ia, l.a);
            int side = 0;
            float d = geo::segment_foot(d1, b1, l.len, l.bear, side);
            if (side < 0) d = d1;
            else if (side > 0) d = from_end(l.ib, l.b).first;
            if (d < best) best = d;
        };
        for (int k : unsafe_legs) take(k);
        const bool polar = std::abs(p.lat) > query_safe_lat;
        // The limit changes only with the best distance: its sine is worked out once per change.
        float limit_of = -1.0f;
        double limit = 3.0, limit_m = std::numeric_limits<double>::infinity();
        auto current_limit = [&] {
            if (polar) return 3.0;
            if (best != limit_of) {
                limit_of = best;
                limit = leg_limit(best);
                limit_m = double(best) * einh_fak;
                if (!(limit_m <= 1.0e6)) limit_m = std::numeric_limits<double>::infinity();
            }
            return limit;
        };
        const Vec3 q = unit_vec(p);
        // A leg whose box is near enough is measured only when its arc can be as near too.
        leg_tree.search(q, current_limit, [&](int k) {
            const Leg& l = legs[size_t(k)];
            const double c = segment_chord(q, l.ua, l.ub) - l.sag;
            if (c > current_limit()) return;
            // both bounds with this leg's own length (the flat one, 1 % added) in place of the
            // longest leg's
            if (c > 0 && std::isfinite(limit_m)) {
                const double d = 2.0 * std::asin(std::min(c / 2.0, 1.0)) * geo::earth_r;
                const double len = double(l.len) * einh_fak * 1.01;
                if (d * 0.9 > limit_m + 0.05 * len + 1000.0) return;
                if (d <= leg_floor_reach && leg_floor(d, len) > limit_m) return;
            }
            take(k);
        });
        return best;
    }

    std::string route_member(const std::string& key)
    {
        if (!rte_ready) {
            rte_ready = true;
            for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
                for (Tokens t(std::as_const(rou)[r].keys, '$'); !t.empty();) {
                    auto [it, fresh] = rte.try_emplace(std::string(t.next()), r, false);
                    if (!fresh && it->second.first != r) it->second.second = true;
                }
            }
        }
        auto it = rte.find(key);
        return it == rte.end() ? rte_text(-1, false) : rte_text(it->second.first, it->second.second);
    }
};

BuildCtx* g_ctx = nullptr;


// The routes as the route keys last saw them: every route's key list and the chosen routes.
struct RouteSnap {
    int anz = -2;
    std::string sel;
    std::vector<std::string> keys;
    uint64_t generation = ~uint64_t(0);   // the table's count of changes when last compared

    bool same()
    {
        if (anz != rou_anz || sel != rou_sel) return false;
        if (generation == RouTable::generation()) return true;
        const int last = std::min(rou_anz, int(rou.size()) - 1);
        if (int(keys.size()) != last + 1) return false;
        for (int r = 0; r <= last; ++r)
            if (std::as_const(rou)[r].keys != keys[size_t(r)]) return false;
        generation = RouTable::generation();
        return true;
    }
    void take()
    {
        generation = RouTable::generation();
        anz = rou_anz;
        sel = rou_sel;
        const int last = std::min(rou_anz, int(rou.size()) - 1);
        keys.resize(size_t(std::max(last + 1, 0)));
        for (int r = 0; r <= last; ++r) keys[size_t(r)].assign(std::as_const(rou)[r].keys);
    }
};

// The measures of the distance keys while a batch adds lines to the list (a file read, a
// download): each line gets the value the plain scan gives at that moment, over the table as it
// stands then, but through indexes kept up to date as waypoints come, instead of a scan per line.
struct LiveCtx {
    // ---- nearest other waypoint: an octree over the cube around the unit sphere, filled as
    // waypoints come. A cell holds up to cell_max entries and splits into eight when one more
    // comes (a cell of the finest level, a few metres wide, holds any number). Each entry keeps
    // the position it was indexed at: a waypoint that moved is indexed again and its older entry
    // leaves the tree.
    struct Entry {
        int j;
        pos_rec pos;
        Vec3 v;
    };
    struct Leaf {
        Vec3 v;
        int id;
    };
    struct Cell {
        int kids = -1;      // the first of its eight children, -1 for a leaf
        uint8_t used = 0;   // of an inner cell: the children that hold entries, a bit each
        std::vector<Leaf> ids;
    };
    // the root spans -2 .. 2 on each axis: every corner and edge is a sum of powers of two,
    // exact in doubles, so each cell's box holds exactly the entries put there
    static constexpr size_t cell_max = 12;
    static constexpr int depth_max = 23;   // cells of 4 / 2^23, about three metres
    static constexpr double root_lo = -2.0, root_size = 4.0;
    std::vector<Entry> entries;
    std::vector<int> latest;   // waypoint -> its entry, -1 none
    std::vector<Cell> cells;   // cells[0] is the root
    int near_upto = -1;        // waypoints 0..near_upto are indexed

    void near_reset()
    {
        entries.clear();
        latest.clear();
        cells.clear();
        near_upto = -1;
    }
    bool live(int id) const
    {
        const Entry& e = entries[size_t(id)];
        return e.j <= wayp_anz && latest[size_t(e.j)] == id;
    }
    int entry_new(int j)
    {
        const int id = int(entries.size());
        const pos_rec& p = std::as_const(wayp)[j].pos();
        entries.push_back({j, p, dist_vec(p)});
        if (int(latest.size()) <= j) latest.resize(size_t(j) + 1, -1);
        latest[size_t(j)] = id;
        return id;
    }
    // The child of a cell with corner lo and edge size that holds v; lo becomes the child's.
    static int child_of(const Vec3& v, Vec3& lo, double half)
    {
        int k = 0;
        if (v.x >= lo.x + half) k |= 4, lo.x += half;
        if (v.y >= lo.y + half) k |= 2, lo.y += half;
        if (v.z >= lo.z + half) k |= 1, lo.z += half;
        return k;
    }
    // The leaf that holds v, with its corner, edge, depth, parent and place among the parent's
    // children; on the way down each cell's mark of the child taken is set when `mark`.
    struct Place {
        int c = 0, parent = -1, k = 0, depth = 0;
        Vec3 lo{root_lo, root_lo, root_lo};
        double size = root_size;
    };
    Place leaf_of(const Vec3& v, bool mark)
    {
        Place at;
        while (cells[size_t(at.c)].kids >= 0) {
            at.size /= 2;
            at.parent = at.c;
            at.k = child_of(v, at.lo, at.size);
            if (mark) cells[size_t(at.c)].used |= uint8_t(1 << at.k);
            at.c = cells[size_t(at.c)].kids + at.k;
            ++at.depth;
        }
        return at;
    }
    void cell_put(int id)
    {
        if (cells.empty()) cells.emplace_back();
        const Vec3& v = entries[size_t(id)].v;
        Place at = leaf_of(v, true);
        cells[size_t(at.c)].ids.push_back({v, id});
        // a full leaf splits, and again where all its entries went to one child
        while (cells[size_t(at.c)].ids.size() > cell_max && at.depth < depth_max) {
            std::vector<Leaf> ids;
            ids.swap(cells[size_t(at.c)].ids);
            const int kids = int(cells.size());
            cells.resize(cells.size() + 8);
            Cell& full = cells[size_t(at.c)];
            full.kids = kids;
            at.size /= 2;
            for (const Leaf& e : ids) {
                Vec3 l = at.lo;
                const int kid = child_of(e.v, l, at.size);
                full.used |= uint8_t(1 << kid);
                cells[size_t(kids + kid)].ids.push_back(e);
            }
            at.c = kids + child_of(v, at.lo, at.size);
            ++at.depth;
        }
    }
    // Takes an entry out of the leaf that holds it.
    void cell_drop(int id)
    {
        if (cells.empty()) return;
        const Place at = leaf_of(entries[size_t(id)].v, false);
        std::vector<Leaf>& ids = cells[size_t(at.c)].ids;
        const auto it = std::find_if(ids.begin(), ids.end(), [id](const Leaf& e) { return e.id == id; });
        if (it == ids.end()) return;
        *it = ids.back();
        ids.pop_back();
        if (ids.empty() && at.parent >= 0) cells[size_t(at.parent)].used &= uint8_t(~(1 << at.k));
    }
    void near_add(int j) { cell_put(entry_new(j)); }
    void near_moved(int j)
    {
        if (j > near_upto) return;
        const int id = j < int(latest.size()) ? latest[size_t(j)] : -1;
        if (id >= 0 && entries[size_t(id)].pos == std::as_const(wayp)[j].pos()) return;
        if (id >= 0) cell_drop(id);   // the entry of its former place goes
        near_add(j);
    }
    // Every entry of cell c (corner lo, edge size) and its children that can be nearer than
    // the best so far, the nearer children first.
    template <class Take>
    void cell_search(int c, const Vec3& lo, double size, const Vec3& q, const Nearest& best, Take& take) const
    {
        const Cell& cell = cells[size_t(c)];
        if (cell.kids < 0) {
            for (const Leaf& e : cell.ids) take(e);
            return;
        }
        const double half = size / 2;
        // per axis the squared distance to the lower and to the upper half
        auto axis = [](double v, double a, double m, double b, double out[2]) {
            const double l = v < a ? a - v : v > m ? v - m : 0.0;
            const double u = v < m ? m - v : v > b ? v - b : 0.0;
            out[0] = l * l;
            out[1] = u * u;
        };
        double dx[2], dy[2], dz[2];
        axis(q.x, lo.x, lo.x + half, lo.x + size, dx);
        axis(q.y, lo.y, lo.y + half, lo.y + size, dy);
        axis(q.z, lo.z, lo.z + half, lo.z + size, dz);
        // the child on q's side of each middle first (the nearest), then the others that can
        // still hold a nearer entry
        const int own = (q.x >= lo.x + half ? 4 : 0) | (q.y >= lo.y + half ? 2 : 0) | (q.z >= lo.z + half ? 1 : 0);
        auto visit = [&](int k) {
            if (!(cell.used >> k & 1)) return;
            const double l = best.limit();
            if (dx[k >> 2 & 1] + dy[k >> 1 & 1] + dz[k & 1] > l * l) return;
            const Vec3 klo{k & 4 ? lo.x + half : lo.x, k & 2 ? lo.y + half : lo.y, k & 1 ? lo.z + half : lo.z};
            cell_search(cell.kids + k, klo, half, q, best, take);
        };
        visit(own);
        for (int k = 0; k < 8; ++k)
            if (k != own) visit(k);
    }

    float near(int i)
    {
        if (wayp_anz < near_upto) near_reset();   // waypoints went: indexed anew
        while (near_upto < wayp_anz) near_add(++near_upto);
        near_moved(i);
        const Vec3 q = dist_vec(std::as_const(wayp)[i].pos());
        Nearest best(1000000000.0f);
        auto take = [&](const Leaf& l) {
            const double s = chord2(q, l.v);
            if (best.nearer(s) && entries[size_t(l.id)].j != i && live(l.id)) best.accept(s);
        };
        if (!cells.empty()) cell_search(0, {root_lo, root_lo, root_lo}, root_size, q, best, take);
        return best.result();
    }

    // ---- track, routes: the rebuild's indexes, made again when what they cover changed.
    std::unique_ptr<BuildCtx> track_ctx, route_ctx, member_ctx;
    int track_anz_seen = -2;
    const void* track_data_seen = nullptr;
    size_t track_size_seen = 0;
    float track_unit_seen = 0, legs_unit_seen = 0;   // the distance unit the measures are in
    RouteSnap leg_snap, member_snap;
    std::unordered_set<std::string> leg_keys;   // every key of the chosen routes
    int legs_upto = -1;                         // waypoints 0..legs_upto were looked at

    float track(const pos_rec& p)
    {
        if (!track_ctx || track_anz_seen != track_anz || track_data_seen != track_pts.data() ||
            track_size_seen != track_pts.size() || track_unit_seen != einh_fak) {
            track_ctx = std::make_unique<BuildCtx>();
            track_unit_seen = einh_fak;
            track_anz_seen = track_anz;
            track_data_seen = track_pts.data();
            track_size_seen = track_pts.size();
        }
        return track_ctx->track(p);
    }

    void legs_drop() { route_ctx.reset(); }
    // A waypoint that came or moved: the legs change when a chosen route names it.
    void legs_touch(int j)
    {
        if (route_ctx && leg_keys.count(wayp_name(j))) legs_drop();
    }
    float route(const pos_rec& p)
    {
        if (route_ctx && wayp_anz < legs_upto) legs_drop();
        for (; legs_upto < wayp_anz; ++legs_upto) legs_touch(legs_upto + 1);
        if (route_ctx && (!leg_snap.same() || legs_unit_seen != einh_fak)) legs_drop();
        if (!route_ctx) {
            route_ctx = std::make_unique<BuildCtx>();
            legs_unit_seen = einh_fak;
            leg_snap.take();
            leg_keys.clear();
            for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
                if (vb::mid(rou_sel, r + 1, 1) != "1") continue;
                for (Tokens t(std::as_const(rou)[r].keys, '$'); !t.empty();) leg_keys.insert(std::string(t.next()));
            }
            legs_upto = wayp_anz;
        }
        return route_ctx->route(p);
    }

    // Route membership: the table of keys once the routes stood still between two lines; while
    // they change from line to line (a route download), the scan.
    std::string member(const std::string& key)
    {
        if (!member_snap.same()) {
            member_snap.take();
            member_ctx.reset();
            return rte_scan(key);
        }
        if (!member_ctx) member_ctx = std::make_unique<BuildCtx>();
        return member_ctx->route_member(key);
    }

    // ---- what the table tells
    // Entry j changed its position, name or comment.
    void changed(int j)
    {
        near_moved(j);
        if (j <= legs_upto) legs_touch(j);
    }
    // The table holds n entries: the entries from n on are gone (a later entry there is new).
    void resized(int n)
    {
        for (int j = std::max(n, 0); j <= near_upto; ++j) {
            const int id = j < int(latest.size()) ? latest[size_t(j)] : -1;
            if (id >= 0) cell_drop(id);
            if (j < int(latest.size())) latest[size_t(j)] = -1;
        }
        near_upto = std::min(near_upto, n - 1);
        if (n <= legs_upto) {
            legs_drop();
            legs_upto = n - 1;
        }
    }
};

LiveCtx* g_live = nullptr;

// What a batch measured on the track and on the legs, for the rebuild that follows it (the
// common end of a file read): taken only when everything the measures depend on is still the
// same: the distance unit, the track, the legs (the chosen routes and their points' positions).
struct Handover {
    std::unique_ptr<BuildCtx> track, route;
    std::vector<pos_rec> track_pts;   // the track it was measured on
    float track_unit = 0, route_unit = 0;
};
Handover g_hand;

std::vector<pos_rec> track_positions()
{
    std::vector<pos_rec> v;
    for (int k = 0; k <= track_anz && k < int(track_pts.size()); ++k) v.push_back(track_pts[size_t(k)].pos);
    return v;
}

void live_reset()
{
    if (!g_live) return;
    if (g_live->track_ctx && g_live->track_ctx->track_ready) {
        g_hand.track = std::move(g_live->track_ctx);
        g_hand.track_pts = track_positions();
        g_hand.track_unit = g_live->track_unit_seen;
    }
    if (g_live->route_ctx && g_live->route_ctx->route_ready) {
        g_hand.route = std::move(g_live->route_ctx);
        g_hand.route_unit = g_live->legs_unit_seen;
    }
    delete g_live;
    g_live = nullptr;
}

// A rebuild takes what the last batch measured when it still holds.
void hand_take(BuildCtx& c)
{
    if (g_hand.track && g_hand.track_unit == einh_fak && g_hand.track_pts == track_positions()) {
        BuildCtx& h = *g_hand.track;
        c.track_ready = true;
        c.track_tree = std::move(h.track_tree);
        c.track_memo = std::move(h.track_memo);
    }
    if (g_hand.route && g_hand.route_unit == einh_fak) {
        BuildCtx& h = *g_hand.route;
        const std::vector<Leg> now = chosen_legs();
        bool same = now.size() == h.legs.size();
        for (size_t k = 0; same && k < now.size(); ++k) same = now[k].a == h.legs[k].a && now[k].b == h.legs[k].b;
        if (same) {
            c.route_ready = true;
            c.legs = std::move(h.legs);
            c.unsafe_legs = std::move(h.unsafe_legs);
            c.end_db = std::move(h.end_db);
            c.end_seen = std::move(h.end_seen);
            c.end_round = h.end_round;
            c.leg_tree = std::move(h.leg_tree);
            c.route_memo = std::move(h.route_memo);
        }
    }
    g_hand = Handover{};
}

// The batch's measures while the main list's batch lives and no rebuild runs.
LiveCtx* live()
{
    if (g_ctx || !wayp_box.batching()) return nullptr;
    if (!g_live) {
        g_hand = Handover{};
        g_live = new LiveCtx;
    }
    return g_live;
}


}   // namespace

// ---- what a line asks ----------------------------------------------------------------------------

float list_nearest(int i)
{
    if (g_ctx) return g_ctx->near(i);
    if (LiveCtx* lv = live()) return lv->near(i);
    return near_scan(i);
}

float list_track_dist(const pos_rec& p)
{
    if (g_ctx) return g_ctx->track(p);
    if (LiveCtx* lv = live()) return lv->track(p);
    return track_scan(p);
}

float list_route_dist(const pos_rec& p)
{
    if (g_ctx) return g_ctx->route(p);
    if (LiveCtx* lv = live()) return lv->route(p);
    return legs_scan(chosen_legs(), p);
}

std::string list_route_member(const std::string& key)
{
    if (g_ctx) return g_ctx->route_member(key);
    if (LiveCtx* lv = live()) return lv->member(key);
    return rte_scan(key);
}

// ---- the rebuild, the batch and what the table tells ----------------------------------------------

ListBuild::ListBuild()
{
    if (!g_ctx) {
        g_ctx = new BuildCtx;
        hand_take(*g_ctx);
    }
    ++g_ctx->depth;
}

ListBuild::~ListBuild()
{
    if (--g_ctx->depth == 0) {
        delete g_ctx;
        g_ctx = nullptr;
    }
}

void list_index_changed(int index)
{
    if (g_live) g_live->changed(index);
    if (g_ctx) g_ctx->stale();
}

void list_index_resized(int n)
{
    if (g_live) g_live->resized(n);
    if (g_ctx) g_ctx->stale();
}

void list_index_reloaded()
{
    if (g_live) g_live->resized(0);
    if (g_ctx) g_ctx->stale();
    g_hand = Handover{};
}


void list_index_batch_end() { live_reset(); }

}   // namespace core
