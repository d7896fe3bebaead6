#include "geo/sphere.h"

#include "geo/units.h"
#include "geo/vbmath.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>

namespace geo {

namespace {

constexpr long long two31 = 2147483648LL;
constexpr long long two32 = 4294967296LL;
// 2^31 semicircles times the ratio of the 32-bit float nearest to pi and pi itself: every
// longitude up to this far past 180 degrees east is 180 degrees east within float resolution.
constexpr long long lon_float_slack = 64;

// The unwrapped difference of two longitudes brought into (-pi, pi]: points on both sides of
// the 180-degree meridian are neighbours, not a world apart.
double lon_diff(double l1, double l2)
{
    double d = l1 - l2;
    if (d > pi) d -= two_pi;
    else if (d <= -pi) d += two_pi;
    return d;
}

}   // namespace

int32_t rad_to_semi_lat(double rad) { return vb::clng(rad / semi_rad); }

int32_t rad_to_semi_lon(double rad)
{
    double r = round_even(rad / semi_rad);
    if (std::isnan(r)) vb::raise(vb::errOverflow);
    if (r >= two31) r = (r <= two31 + lon_float_slack) ? -two31 : r - two32;
    else if (r < -two31) r = (r >= -two31 - lon_float_slack) ? -two31 : r + two32;
    return vb::clng(r);
}

float semi_to_rad(int32_t semi) { return static_cast<float>(semi * semi_rad); }

float arc_cos(double& x)
{
    if (x == 1) return 0.0f;
    if (x == -1) return pi_f;
    return sng(atan_d(vdiv(-x, vsqrt(1 - x * x))) + pi_half);
}

double arc_sin(double x)
{
    if (x == 1) return pi_half;
    if (x == -1) return -pi_half;
    return atan_d(vdiv(x, vsqrt(1 - x * x)));
}

double arc_tan2(double x, double y)
{
    if (x > 0) return atan_d(y / x);
    if (x < 0) return y >= 0 ? atan_d(y / x) + pi : atan_d(y / x) - pi;
    if (y > 0) return pi_half;
    if (y < 0) return -pi_half;
    return 0;
}

int16_t angle_norm(int offset, const std::string& text)
{
    int v = vb::cint(offset + vb::val(text));
    while (v < 0) v += 360;
    return static_cast<int16_t>(v % 360);
}

namespace {

// The terms of dist_dir that depend on the second point only. A list measured from the
// reference point asks for the same second point over and over: the last one is kept.
struct SecondPoint {
    int32_t lat = 0, lon = 0;
    bool valid = false;
    float phi, lam, c;
    double sin_c, cos_c;
    unit_vec u;
};

const SecondPoint& second_point(const pos_rec& p)
{
    static SecondPoint last;
    if (last.valid && last.lat == p.lat && last.lon == p.lon) return last;
    SecondPoint s;
    s.lat = p.lat;
    s.lon = p.lon;
    s.phi = semi_to_rad(p.lat);
    s.lam = semi_to_rad(p.lon);
    s.c = sng(pi_half - s.phi);
    s.sin_c = sin_d(s.c);
    s.cos_c = cos_d(s.c);
    s.u = pos_unit_vec(p);
    s.valid = true;
    last = s;
    return last;
}

}   // namespace

unit_vec pos_unit_vec(const pos_rec& p)
{
    const float phi = semi_to_rad(p.lat), lam = semi_to_rad(p.lon);
    const double cp = cos_d(phi);
    return {sng(cos_d(lam) * cp), sng(sin_d(lam) * cp), sng(sin_d(phi))};
}

float unit_vec_dist(const unit_vec& a, const unit_vec& b) { return chord2_dist(unit_vec_chord2(a, b)); }

float chord2_dist(double chord2)
{
    const float k = sng(std::sqrt(chord2));
    const double angle = 2 * arc_sin(k / 2.0);
    return sng(angle * earth_r / einh_fak);
}

void dist_dir(const pos_rec& p1, const pos_rec& p2, float& dist, float& bear)
{
    const SecondPoint& q = second_point(p2);
    const float phi1 = semi_to_rad(p1.lat), lam1 = semi_to_rad(p1.lon);
    const float lam2 = q.lam;
    const float c1 = sng(pi_half - phi1), c2 = q.c;
    const float dlam = sng(lon_diff(lam1, lam2));

    float alpha;
    if (dlam == 0) {
        alpha = (static_cast<double>(c2) - c1 < 0) ? pi_f : 0.0f;
    } else {
        float v;
        if (abs_d(phi1) > small_angle) v = sng(vdiv(q.sin_c / tan_d(c1) - cos_d(dlam) * q.cos_c, sin_d(dlam)));
        else v = sng(vdiv(-q.cos_c * cos_d(dlam), sin_d(dlam)));
        alpha = sng(pi_half - atan_d(v));
        if (dlam < 0) alpha = sng(alpha - pi);
    }

    dist = unit_vec_dist(pos_unit_vec(p1), q.u);

    bear = sng(alpha / degree);
    if (bear < 0) bear = sng(bear + 360.0);
}

void dist_dir_int(const pos_rec& p1, const pos_rec& p2, float& dist, int16_t& bear)
{
    float b = 0;
    dist_dir(p1, p2, dist, b);
    // a bearing just below 360 rounds to north, 0
    bear = vb::cint(b);
    if (bear >= 360) bear = static_cast<int16_t>(bear - 360);
}

void dist_dir_flat(const pos_rec& p1, const pos_rec& p2, float& dist, float& bear)
{
    const float phi1 = semi_to_rad(p1.lat), lam1 = semi_to_rad(p1.lon);
    const float phi2 = semi_to_rad(p2.lat), lam2 = semi_to_rad(p2.lon);
    const float dphi = sng(static_cast<double>(phi1) - phi2);
    const float phim = sng((static_cast<double>(phi1) + phi2) / 2);
    const float dx = sng(lon_diff(lam1, lam2) * cos_d(phim));
    double c = cos_d(dx) * cos_d(dphi);
    dist = sng(arc_cos(c) * earth_r / einh_fak);
    bear = sng(arc_tan2(sin_d(dphi), tan_d(dx)) / degree);
    if (bear < 0) bear = sng(bear + 360.0);
}

void dist_to_wgs(float d, float b, const pos_rec& p, pos_rec& out)
{
    try {
        const pos_rec start = p;
        if (d == 0) {
            out = start;
            return;
        }
        if (abs_d(d) < 1.0f) {
            dist_to_wgs_dir(d, b, start, out);
            return;
        }
        const float phi = semi_to_rad(start.lat), lam = semi_to_rad(start.lon);
        // Into 0 <= b < 360 (by remainder: a huge bearing must not loop for ever).
        double bb = std::fmod(static_cast<double>(b), 360.0);
        if (bb < 0) bb += 360.0;
        b = sng(bb);
        if (b >= 360.0f) b = 0.0f;
        const float A = sng(b * degree);
        const float delta = sng(d / earth_r * einh_fak);

        // The destination on the great circle in the quadrant-safe form: latitude from its sine
        // and the horizontal part, longitude step from both of its components. (Taking the
        // colatitude from the sine rule instead loses kilometres where the
        // destination lies near the equator and metres per kilometre elsewhere.)
        double sin_a = sin_d(A), cos_a = cos_d(A);
        if (b == 0) {
            sin_a = 0;
            cos_a = 1;
        }
        if (b == 180) {
            sin_a = 0;
            cos_a = -1;
        }
        const double north = cos_d(phi) * cos_d(delta) - sin_d(phi) * sin_d(delta) * cos_a;
        const double east = sin_d(delta) * sin_a;
        const double up = sin_d(phi) * cos_d(delta) + cos_d(phi) * sin_d(delta) * cos_a;
        const float phi2 = sng(arc_tan2(std::sqrt(north * north + east * east), up));
        const float dlam = sng(arc_tan2(north, east));
        float lam2 = sng(static_cast<double>(lam) + dlam);
        if (lam2 >= pi_f) lam2 = sng(lam2 - two_pi);
        else if (lam2 < -pi_f) lam2 = sng(lam2 + two_pi);

        pos_rec r;
        r.lat = rad_to_semi_lat(phi2);
        r.lon = rad_to_semi_lon(lam2);
        out = r;
    } catch (const std::exception& e) {
        platform::report_error(e, "dist_to_wgs");
    }
}

void dist_to_wgs_dir(float d, float b, const pos_rec& p, pos_rec& out)
{
    try {
        const float phi = semi_to_rad(p.lat), lam = semi_to_rad(p.lon);
        const float A = sng(b * degree);
        const float delta = sng(d / earth_r * einh_fak);
        const float dphi = sng(atan_d(tan_d(delta) * cos_d(A)));
        const float dlam = sng(vdiv(arc_sin(sin_d(delta) * sin_d(A)), cos_d(phi + dphi / 2.0)));
        double phi2 = static_cast<double>(phi) + dphi;
        double lam2 = static_cast<double>(lam) + dlam;
        // A step past either pole comes down on the far side of it.
        if (phi2 > pi_half) {
            phi2 = pi - phi2;
            lam2 += pi;
        } else if (phi2 < -pi_half) {
            phi2 = -pi - phi2;
            lam2 += pi;
        }
        while (lam2 > pi) lam2 -= two_pi;
        while (lam2 < -pi) lam2 += two_pi;
        pos_rec r;
        r.lat = rad_to_semi_lat(phi2);
        r.lon = rad_to_semi_lon(lam2);
        out = r;
    } catch (const std::exception& e) {
        platform::report_error(e, "dist_to_wgs_dir");
    }
}

float dist_to_segment(const pos_rec& a, const pos_rec& b, const pos_rec& p)
{
    float d2, b2;
    dist_dir_flat(a, b, d2, b2);
    return dist_to_segment(a, b, p, d2, b2);
}

float dist_to_segment(const pos_rec& a, const pos_rec& b, const pos_rec& p, float d2, float b2)
{
    float d1, b1;
    dist_dir_flat(a, p, d1, b1);
    int side = 0;
    const float cross = segment_foot(d1, b1, d2, b2, side);
    if (side < 0) return d1;
    if (side > 0) {
        float d3, b3;
        dist_dir_flat(b, p, d3, b3);
        return d3;
    }
    return cross;
}

float segment_foot(float d1, float b1, float d2, float b2, int& side)
{
    const float delta = sng((static_cast<double>(b1) - b2) * degree);
    const float x = sng(d1 * cos_d(delta));
    side = x < 0 ? -1 : x > d2 ? 1 : 0;
    if (side != 0) return 0;
    return sng(abs_d(d1 * sin_d(delta)));
}

bool segment_cross(const pos_rec& p1, const pos_rec& p2, const pos_rec& q1, const pos_rec& q2)
{
    struct Seg {
        double x1, y1, x2, y2;
        bool vertical;
        double m = 0, k = 0;
    };
    auto make = [](const pos_rec& a, const pos_rec& b) {
        Seg s{double(a.lon), double(a.lat), double(b.lon), double(b.lat), a.lon == b.lon};
        if (!s.vertical) {
            const int32_t dx = vb::to_i32(static_cast<long long>(b.lon) - a.lon);
            const int32_t dy = vb::to_i32(static_cast<long long>(b.lat) - a.lat);
            s.m = static_cast<double>(dy) / dx;
            s.k = s.y1 - s.m * s.x1;
        }
        return s;
    };
    auto in_range = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    const Seg s1 = make(p1, p2), s2 = make(q1, q2);

    // A vertical segment (one longitude) crosses a sloped or level one where that one's line
    // passes its longitude within the vertical segment's latitude range.
    if (s1.vertical || s2.vertical) {
        if (s1.vertical && s2.vertical) return false;
        const Seg& v = s1.vertical ? s1 : s2;
        const Seg& o = s1.vertical ? s2 : s1;
        if (!in_range(v.x1, o.x1, o.x2)) return false;
        return in_range(o.m * v.x1 + o.k, v.y1, v.y2);
    }
    if (s1.m == s2.m) return false;
    const double x = (s2.k - s1.k) / (s1.m - s2.m);
    return in_range(x, s1.x1, s1.x2) && in_range(x, s2.x1, s2.x2);
}

double lon_around(int32_t lon, int32_t ref)
{
    int64_t d = int64_t(lon) - int64_t(ref);
    if (d >= 2147483648LL) d -= 4294967296LL;
    else if (d < -2147483648LL) d += 4294967296LL;
    return double(d);
}

int32_t lon_wrap(double semi)
{
    double r = std::nearbyint(semi);   // halves to even
    if (r >= 2147483648.0) r -= 4294967296.0;
    else if (r < -2147483648.0) r += 4294967296.0;
    return vb::clng(r);
}

bool within_5m(const pos_rec& p, const pos_rec& back)
{
    const double k = 20003931.5 / 2147483648.0;   // metres of a semicircle unit along a meridian
    const double dn = (double(back.lat) - double(p.lat)) * k;
    const double de = double(int32_t(uint32_t(back.lon) - uint32_t(p.lon))) * k *
                      std::cos(double(p.lat) / 2147483648.0 * M_PI);
    return std::hypot(dn, de) < 5.0;
}

}   // namespace geo
