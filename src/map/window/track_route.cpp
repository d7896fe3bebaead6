#include "map/window/track_route.h"

#include "core/globals.h"
#include "geo/sphere.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace map {

namespace {

constexpr int32_t kCellMax = (1 << 21) - 1;   // highest cell column (semicircles >> 10)
constexpr int32_t kCellMin = -(1 << 21);
constexpr double kSemiPerRad = 2147483648.0 / 3.141592654;

// Calls f(j) for every waypoint 0..hi that may lie within `limit` (user unit) of p: the cells
// of a box somewhat larger than the limit, split where it crosses 180 degrees.
template <class F>
void near_waypoints(const core::WaypTable& w, int hi, const core::pos_rec& p, float limit, F&& f)
{
    if (!(limit > 0)) return;   // no distance lies below it
    // Angular radius with room for the 32-bit float arithmetic of the distance.
    const double ang = std::min(3.2, double(limit) * core::einh_fak / geo::earth_r * 1.02 + 4e-6);
    const double semi = ang * kSemiPerRad;
    const int32_t lat_c = p.lat >> 10, lon_c = p.lon >> 10;
    const int64_t dlat = int64_t(std::ceil(semi / 1024)) + 1;
    const int32_t lat_lo = int32_t(std::max<int64_t>(kCellMin, lat_c - dlat));
    const int32_t lat_hi = int32_t(std::min<int64_t>(kCellMax, lat_c + dlat));
    const double lat_rad = std::abs(double(p.lat) / kSemiPerRad) + ang;
    int64_t dlon = int64_t(kCellMax) + 1;   // the whole circle
    if (lat_rad < 1.5607) {                 // below 89.4 degrees
        const double s = semi / std::cos(lat_rad);
        dlon = std::min<int64_t>(dlon, int64_t(std::ceil(s / 1024)) + 1);
    }
    if (2 * dlon + 1 >= (int64_t(1) << 22)) {
        w.for_each_in_cells(lat_lo, lat_hi, kCellMin, kCellMax, hi, f);
        return;
    }
    const int64_t lo = lon_c - dlon, up = lon_c + dlon;
    if (lo < kCellMin) {
        w.for_each_in_cells(lat_lo, lat_hi, int32_t(lo + (int64_t(1) << 22)), kCellMax, hi, f);
        w.for_each_in_cells(lat_lo, lat_hi, kCellMin, int32_t(up), hi, f);
    } else if (up > kCellMax) {
        w.for_each_in_cells(lat_lo, lat_hi, int32_t(lo), kCellMax, hi, f);
        w.for_each_in_cells(lat_lo, lat_hi, kCellMin, int32_t(up - (int64_t(1) << 22)), hi, f);
    } else {
        w.for_each_in_cells(lat_lo, lat_hi, int32_t(lo), int32_t(up), hi, f);
    }
}

float dist(const core::pos_rec& a, const core::pos_rec& b)
{
    float d = 0, bear = 0;
    geo::dist_dir(a, b, d, bear);
    return d;
}

// A time from which a leg speed can be taken: a whole time of day, not a date only (the
// remainder keeps the sign, so none and negative codes fail).
bool timed(int32_t t) { return t % 86400 >= 2; }

}   // namespace

TrPass track_route_pass(const TrInput& in, const TrProgress& progress)
{
    const std::vector<core::track_rec>& pts = *in.track;
    const core::WaypTable& wps = *in.wayp;
    const int from = in.from, to = in.to;
    const int hi = std::min(in.wayp_hi, wps.size() - 1);
    // Below zero not even the ends of a leg lie within the limit, and the walk would make new
    // waypoints on the same track point for ever: such a limit counts as 0.
    const float limit = in.limit < 0 ? 0.0f : in.limit;
    TrPass out;
    auto pt = [&](int k) -> const core::pos_rec& { return pts.at(size_t(k)).pos; };
    auto report = [&](int phase, double frac) { return !progress || progress(phase, frac, out); };

    // Preparation: for each waypoint its nearest section point below the limit (the lowest
    // index on a tie); near[k - from] is the highest waypoint whose nearest point is k.
    std::vector<int> near;
    std::vector<int> best_k;
    if (in.wmode) {
        near.assign(size_t(to - from + 1), -1);
        best_k.assign(size_t(hi + 1), -1);
        std::vector<float> best_d(size_t(hi + 1), 0);
        for (int k = from; k <= to; ++k) {
            if ((k - from) % 256 == 0 && !report(0, to > from ? double(k - from) / (to - from) : 1.0)) {
                out.cancelled = out.cancelled_in_prep = true;
                return out;
            }
            const core::pos_rec& p = pt(k);
            near_waypoints(wps, hi, p, limit, [&](int j) {
                const float d = dist(wps[j].pos(), p);
                if (d < limit && (best_k[size_t(j)] < 0 || d < best_d[size_t(j)])) {
                    best_k[size_t(j)] = k;
                    best_d[size_t(j)] = d;
                }
            });
        }
        for (int j = 0; j <= hi; ++j)
            if (best_k[size_t(j)] >= 0) near[size_t(best_k[size_t(j)] - from)] = j;
    }

    std::set<std::string> made;   // keys of the new waypoints so far
    std::string name = in.first_name;
    auto taken = [&](const std::string& key) { return wps.find_key(key, -1, hi) >= 0 || made.count(key) > 0; };

    int cur = from;
    int chosen = -1;   // existing waypoint for the next route point
    if (in.wmode) {
        float bd = 0;
        near_waypoints(wps, hi, pt(from), limit, [&](int j) {
            const float d = dist(wps[j].pos(), pt(from));
            if (d < limit && (chosen < 0 || d < bd || (d == bd && j < chosen))) {
                chosen = j;
                bd = d;
            }
        });
        // The waypoint stands for the first point; the walk goes on from that point, so a
        // section of two points still ends at its last one.
        if (chosen >= 0) {
            const int k = best_k[size_t(chosen)];
            if (k >= 0 && near[size_t(k - from)] == chosen) near[size_t(k - from)] = -1;
        }
    }

    int pending = -1, a = to;   // candidate waypoint and the section point it is nearest to
    int scan = from;            // entries of `near` below scan are all -1
    core::pos_rec prev_pos{};
    int32_t prev_time = 0;
    int witness = -1;   // the point that failed the last stretch test
    // Every point k0..k1 within the limit of the segment a-b; an empty stretch fails.
    auto stretch_ok = [&](const core::pos_rec& sa, const core::pos_rec& sb, int k0, int k1) {
        if (k1 < k0) return false;
        if (witness >= k0 && witness <= k1 && geo::dist_to_segment(sa, sb, pt(witness)) > limit) return false;
        for (int k = k0; k <= k1; ++k)
            if (geo::dist_to_segment(sa, sb, pt(k)) > limit) {
                witness = k;
                return false;
            }
        return true;
    };

    for (;;) {
        core::pos_rec rp;
        int32_t rt = 0;
        if (chosen < 0) {
            const core::track_rec& t = pts.at(size_t(cur));
            core::wayp_name_unique_if(name, "", taken);
            TrNewWp w;
            w.name = vb::left(name + "      ", 6);
            w.pos = t.pos;
            w.time = t.time;
            w.alt = t.alt;
            w.track = cur;
            made.insert(w.name);
            out.new_wps.push_back(w);
            out.keys += w.name + "$";
            rp = t.pos;
            rt = t.time;
        } else {
            out.keys += core::wayp_key(wps[chosen].name(), wps[chosen].comment()) + "$";
            rp = wps[chosen].pos();
            rt = wps[chosen].time;
        }
        double speed = 0;
        if (out.n > 0 && timed(rt) && timed(prev_time)) {
            const int64_t dt = int64_t(rt) - prev_time;
            if (dt > 0) speed = double(dist(rp, prev_pos)) / double(dt) * 3.6 * core::einh_fak;
        }
        prev_pos = rp;
        prev_time = rt;
        if (speed > 0) out.speeds += vb::format(speed, "0.00");
        out.speeds += "$";
        ++out.n;
        if (!report(1, to > from ? double(cur - from) / (to - from) : 1.0)) {
            out.cancelled = true;
            break;
        }
        if (cur >= to) break;

        if (in.wmode && pending < 0) {
            while (scan <= to && near[size_t(scan - from)] < 0) ++scan;
            if (scan <= to) {
                pending = near[size_t(scan - from)];
                a = scan;
                near[size_t(scan - from)] = -1;
            }
        }
        if (pending < 0) a = to;
        chosen = -1;
        if (pending >= 0 && stretch_ok(prev_pos, wps[pending].pos(), cur, a)) {
            chosen = pending;
            cur = a;
            pending = -1;
        }
        if (chosen < 0) {
            int e = a;
            for (; e >= cur + 1; --e)
                if (stretch_ok(prev_pos, pt(e), cur, e)) break;
            // No farther point fits: a new waypoint on the current point. The walk never goes
            // back behind it (a candidate nearest to an earlier point is no reason to).
            if (e < cur + 1) e = cur;
            cur = e;
        }
    }
    return out;
}

bool track_route_limit(const std::string& text, float& limit)
{
    std::string t = vb::trim(text);
    for (char& c : t)
        if (c == ',') c = '.';
    size_t k = t.empty() || t[0] != '+' ? 0 : 1;
    bool digits = false, point = false;
    for (; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9') digits = true;
        else if (t[k] == '.' && !point) point = true;
        else return false;
    }
    const float v = float(vb::val(t));
    if (!digits || !(v > 0) || !std::isfinite(v)) return false;
    limit = v;
    return true;
}

int track_route_split_count(int n, int max_wp_rou)
{
    // With one point per route every route after the first holds two (the carried one and the
    // next), so each point starts a route.
    if (max_wp_rou <= 1) return n;
    return int(std::trunc(double(n - 1) / (max_wp_rou - 1) + 0.999));
}

std::vector<TrRoute> track_route_split(const std::string& name, const std::string& keys, const std::string& speeds,
                                       int max_wp_rou)
{
    // A limit below one point splits as one does, as the count above has it (else the first
    // point would open a second route and leave the first one empty).
    const int per_route = std::max(max_wp_rou, 1);
    std::vector<TrRoute> out(1);
    out[0].name = vb::left(name, 16);
    std::string k = keys, s = speeds, carried;
    int counter = 0;
    while (!k.empty()) {
        const size_t pk = k.find('$'), ps = s.find('$');
        const std::string key = k.substr(0, pk), sp = ps == std::string::npos ? std::string() : s.substr(0, ps);
        k.erase(0, pk == std::string::npos ? k.size() : pk + 1);
        s.erase(0, ps == std::string::npos ? s.size() : ps + 1);
        if (++counter > per_route) {
            TrRoute r;
            r.name = vb::left(name + "-" + std::to_string(out.size() + 1), 16);
            r.keys = carried;
            r.speeds = "$";
            out.push_back(r);
            counter = 2;
        }
        carried = key + "$";
        out.back().keys += carried;
        out.back().speeds += sp + "$";
    }
    return out;
}

float track_route_enlarge(float limit, int n, int max_wp_rou, int count)
{
    if (count < 20) {
        if (max_wp_rou > 0 && n > 2 * max_wp_rou) return float(limit * std::sqrt(double(n) / max_wp_rou));
        return float(limit * 1.2);
    }
    return limit * 2;
}

}   // namespace map
