#include "geo/projection.h"

#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/sphere.h"
#include "geo/vbmath.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cmath>
#include <cstring>

namespace geo {

namespace {

// tan(pi/4 + x/2) and the isometric factor ((1 - e sin x) / (1 + e sin x))^(k).
double iso_factor(double e, double x, double k)
{
    const double s = e * sin_d(x);
    return vpow(vdiv(1 - s, 1 + s), k);
}

// artanh x = ln((1 + x) / (1 - x)) / 2, for |x| < 1; a short series where x is small (the
// eccentricity terms).
double artanh(double x)
{
    if (std::fabs(x) < 0.1) {
        // x + x^3/3 + ... + x^17/17: the next term is below 1e-19 of x
        const double x2 = x * x;
        double p = 1.0 / 17;
        for (const double c : {1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0}) p = p * x2 + c;
        return x * p;
    }
    return 0.5 * std::log((1 + x) / (1 - x));
}

// The inverses iterate on a latitude whose every round is stored as a float. A round is first
// worked out the quick way, through logarithms and from the round before (fewer and cheaper
// library calls than the closed formula's powers, tangent and arc tangent); both ways lie within
// 1e-14 of the true value where they are used, so where `same_float_near` holds for the quick
// value, its float is the one the formula gives. Otherwise (one round in some ten thousand) the
// formula decides.

// Later rounds move the latitude by little (a hundredth of a radian and less): their sines
// and arc tangents are taken from the round before by short series in the small difference,
// each within 1e-18 of the true value where it is used.
constexpr double step_limit = 1e-2;

// x - x^3/3 + ... and x + x^3/3 + ..., for |x| <= 0.03 (the next term is below 1e-18)
double atan_small(double z)
{
    const double z2 = z * z;
    return z * (1 - z2 * (1.0 / 3 - z2 * (1.0 / 5 - z2 * (1.0 / 7 - z2 * (1.0 / 9)))));
}
double artanh_small(double u)
{
    const double u2 = u * u;
    return u * (1 + u2 * (1.0 / 3 + u2 * (1.0 / 5 + u2 * (1.0 / 7 + u2 * (1.0 / 9)))));
}

// sin and cos of a latitude, artanh of its sine and of e times its sine, carried from the last
// latitude to the next one.
struct LatitudeSine {
    // `with_t`: artanh(sin) is wanted as well
    LatitudeSine(double ecc, bool with_t) : e(ecc), want_t(with_t) {}
    double e;
    bool want_t;
    bool have = false;
    double f = 0, s = 0, c = 0, t = 0, te = 0;   // latitude, sin, cos, artanh(s), artanh(e s)

    void start(double at, double sin_at, double cos_at)
    {
        f = at;
        s = sin_at;
        c = cos_at;
        if (want_t) t = artanh(s);
        te = artanh(e * s);
        have = true;
    }

    void move_to(double to)
    {
        const double d = to - f;
        if (!(have && std::fabs(d) <= step_limit)) {
            start(to, std::sin(to), std::cos(to));
            return;
        }
        const double d2 = d * d;
        const double sd = d * (1 - d2 * (1.0 / 6 - d2 * (1.0 / 120 - d2 * (1.0 / 5040))));   // sin d
        const double cd1 = -d2 * (0.5 - d2 * (1.0 / 24 - d2 * (1.0 / 720)));                 // cos d - 1
        const double ds = s * cd1 + c * sd;
        const double s_new = s + ds;
        // artanh a - artanh b = artanh((a - b) / (1 - a b))
        if (want_t) {
            const double u = ds / (1 - s_new * s);
            t = std::fabs(u) <= 0.03 ? t + artanh_small(u) : artanh(s_new);
        }
        te += artanh_small(e * ds / (1 - e * e * s_new * s));
        c += c * cd1 - s * sd;
        s = s_new;
        f = to;
    }
};

// atan p of the last p, moved to a new p.
struct ArcTangent {
    bool have = false;
    double p = 0, a = 0;

    // Starts from a known arc tangent.
    void start(double p0, double a0)
    {
        p = p0;
        a = a0;
        have = true;
    }

    double of(double to)
    {
        // atan p - atan q = atan((p - q) / (1 + p q))
        const double z = (to - p) / (1 + to * p);
        a = have && std::fabs(z) <= 0.03 ? a + atan_small(z) : std::atan(to);
        p = to;
        have = true;
        return a;
    }
};

}   // namespace

namespace {

// Transverse Mercator by Krueger's series in the third flattening n to the sixth order (as
// Karney, "Transverse Mercator with an accuracy of a few nanometers", J. Geodesy 2011, gives
// them): through the conformal latitude and the rectifying sphere, exact to millimetres within
// 4000 km of the central meridian. Worked in 64-bit; only the results are stored as floats.
struct TmCoefficients {
    bool valid = false;
    float a = 0, f = 0;                   // the ellipsoid they were made for
    double e2 = 0;                        // first eccentricity squared
    double A = 0;                         // radius of the rectifying sphere
    std::array<double, 7> alp{}, bet{};   // forward and inverse series, index 1..6
};
TmCoefficients tm_cache;

const TmCoefficients& tm_coefficients()
{
    const datum_rec& d = datum_akt();
    TmCoefficients& c = tm_cache;
    if (c.valid && c.a == d.a && c.f == d.f) return c;
    const double f = d.f, n = f / (2 - f);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    c.e2 = f * (2 - f);
    c.A = static_cast<double>(d.a) / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
    c.alp = {0,
             n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
             13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
             61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
             49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
             34729 * n5 / 80640 - 3418889 * n6 / 1995840,
             212378941 * n6 / 319334400};
    c.bet = {0,
             n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800,
             n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720,
             17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720,
             4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600,
             4583 * n5 / 161280 - 108847 * n6 / 3991680,
             20648693 * n6 / 638668800};
    c.a = d.a;
    c.f = d.f;
    c.valid = true;
    return c;
}

// e atanh(e x), also for an ellipsoid drawn out along its axis (e2 < 0) and for the sphere.
double e_atanh(double e2, double x)
{
    if (e2 > 0) {
        const double e = std::sqrt(e2);
        return e * std::atanh(e * x);
    }
    if (e2 < 0) {
        const double e = std::sqrt(-e2);
        return -e * std::atan(e * x);
    }
    return 0;
}

// tan of the conformal latitude from tan of the latitude.
double conformal_tan(double e2, double tau)
{
    const double tau1 = std::sqrt(1 + tau * tau);
    const double sig = std::sinh(e_atanh(e2, tau / tau1));
    return std::sqrt(1 + sig * sig) * tau - sig * tau1;
}

// Its inverse by Newton's method (two rounds to the last bit).
double latitude_tan(double e2, double taup)
{
    const double e2m = 1 - e2;
    double tau = std::fabs(taup) > 70 ? taup * std::exp(e_atanh(e2, 1.0)) : taup / e2m;
    // quadratic convergence: a step below sqrt(eps)/10 leaves an error far below eps
    const double tol = 1.5e-9 * std::max(1.0, std::fabs(taup));
    for (int round = 0; round < 8; ++round) {
        const double taupa = conformal_tan(e2, tau);
        const double dtau = (taup - taupa) * (1 + e2m * tau * tau) /
                            (e2m * std::sqrt(1 + tau * tau) * std::sqrt(1 + taupa * taupa));
        tau += dtau;
        if (!(std::fabs(dtau) >= tol)) break;
    }
    return tau;
}

// z + sign * sum c[j] sin(2 j z) over j = 1..6 (z = x + i y complex), by Clenshaw's recurrence
// (worked in real parts: b = c[j] + 2 cos(2z) b1 - b2).
std::complex<double> krueger_sum(const std::array<double, 7>& c, std::complex<double> z, double sign)
{
    // sin 2z and cos 2z from one sine, cosine, hyperbolic sine and cosine each
    const double s2 = std::sin(2 * z.real()), c2 = std::cos(2 * z.real());
    const double sh = std::sinh(2 * z.imag()), ch = std::cosh(2 * z.imag());
    const double ar = 2 * c2 * ch, ai = -2 * s2 * sh;   // 2 cos 2z
    double b1r = 0, b1i = 0, b2r = 0, b2i = 0;
    for (int j = 6; j >= 1; --j) {
        const double br = c[static_cast<size_t>(j)] + ar * b1r - ai * b1i - b2r;
        const double bi = ar * b1i + ai * b1r - b2i;
        b2r = b1r;
        b2i = b1i;
        b1r = br;
        b1i = bi;
    }
    const double sr = s2 * ch, si = c2 * sh;   // sin 2z
    return {z.real() + sign * (b1r * sr - b1i * si), z.imag() + sign * (b1r * si + b1i * sr)};
}

// Longitude difference wrapped to -pi .. pi.
double lon_diff(double lam, double lam0)
{
    double l = std::remainder(lam - lam0, 2 * M_PI);
    if (l == -M_PI) l = M_PI;
    return l;
}

}   // namespace

void projection_cache_reset() { tm_cache = TmCoefficients{}; }

bool tm_forward(double phi, double lam, float lam0_deg, double& X, double& Y)
{
    const TmCoefficients& c = tm_coefficients();
    const double l = lon_diff(lam, lam0_deg * degree);
    // (the float nearest a right angle lies beyond it: its tangent would change sign)
    const double tau = std::fabs(phi) < M_PI / 2 ? std::tan(phi) : std::copysign(1e100, phi);
    const double taup = conformal_tan(c.e2, tau);
    const double cl = std::cos(l), r = std::hypot(taup, cl);
    // At the equator 90 degrees from the meridian the plane has no place (the easting is
    // infinite); the series holds to a distance of about 4000 km from the meridian. Beyond 90
    // degrees of longitude (near the poles, behind them) the grids give no text either.
    const double etap = r > 0 ? std::asinh(std::sin(l) / r) : std::copysign(HUGE_VAL, l);
    if (!(std::fabs(etap) <= tm_eta_limit) || cl < 0) {
        X = 0;
        Y = std::copysign(HUGE_VAL, l);
        return false;
    }
    const std::complex<double> z = krueger_sum(c.alp, {std::atan2(taup, cl), etap}, 1);
    X = c.A * z.real();
    Y = c.A * z.imag();
    return true;
}

double tm_meridian_arc(double phi)
{
    // the grids ask for their latitude of origin at every call: the last one is kept
    static struct {
        bool valid = false;
        double phi = 0, arc = 0;
        float a = 0, f = 0;
    } last;
    const datum_rec& d = datum_akt();
    if (last.valid && last.phi == phi && last.a == d.a && last.f == d.f) return last.arc;
    double X, Y;
    tm_forward(phi, 0, 0, X, Y);
    last = {true, phi, X, d.a, d.f};
    return X;
}

void tm_inverse(double x, double y, float lam0_deg, double& phi, double& lam)
{
    const TmCoefficients& c = tm_coefficients();
    const std::complex<double> zp = krueger_sum(c.bet, {y / c.A, x / c.A}, -1);
    const double xip = zp.real(), etap = zp.imag();
    const double s = std::sinh(etap), cx = std::cos(xip), r = std::hypot(s, cx);
    double p, l;
    if (r > 0) {
        l = std::atan2(s, cx);
        p = std::atan(latitude_tan(c.e2, std::sin(xip) / r));
        // A northing beyond the pole gives a latitude beyond 90 degrees: no place.
        if (std::fabs(xip) > M_PI / 2) p = std::copysign(M_PI, p) - p;
    } else {
        l = 0;
        p = std::copysign(pi / 2, std::sin(xip));
    }
    phi = p;
    lam = lam0_deg * degree + l;
}

namespace {

struct SwissConst {
    float phi0, alpha, b0, K, R, e;
    double sin_b0, cos_b0, ln_K;
};

SwissConst swiss_const_make(float phi0)
{
    const datum_rec& d = datum_akt();
    SwissConst s;
    s.phi0 = phi0;
    s.e = sng(vsqrt(d.e2));
    const double c0 = cos_d(phi0);
    s.alpha = sng(vsqrt(1 + d.ep2 * std::pow(c0, 4)));
    s.b0 = sng(arc_sin(sin_d(phi0) / s.alpha));
    s.K = sng(tan_d(pi / 4 + s.b0 / 2.0) / vpow(tan_d(pi / 4 + phi0 / 2.0), s.alpha) *
              iso_factor(s.e, -phi0, s.alpha * static_cast<double>(s.e) / 2));
    s.R = sng(static_cast<double>(d.a) * d.a / d.b / (1 + d.ep2 * c0 * c0));
    s.sin_b0 = sin_d(s.b0);
    s.cos_b0 = cos_d(s.b0);
    s.ln_K = s.K > 0 ? std::log(static_cast<double>(s.K)) : 0;
    return s;
}

// The constants of the last few ellipsoids and parameters asked for, made when a new set comes.
template <class Value, size_t N>
class LastConst {
public:
    template <class Make>
    const Value& get(const std::array<double, N>& key, Make make)
    {
        if (used_ && same(entry_[hit_].key, key)) return entry_[hit_].value;
        for (size_t i = 0; i < used_; ++i)
            if (same(entry_[i].key, key)) {
                hit_ = i;
                return entry_[i].value;
            }
        // a few sets at once (the four Lambert zones of one view): the oldest one gives way
        hit_ = next_;
        Entry& e = entry_[next_];
        next_ = (next_ + 1) % entry_.size();
        used_ = std::max(used_, next_ == 0 ? entry_.size() : next_);
        e.value = make();
        e.key = key;
        return e.value;
    }

private:
    struct Entry {
        std::array<double, N> key{};
        Value value{};
    };
    // bit for bit (a NaN parameter is a set of its own too, and is not made anew each time)
    static bool same(const std::array<double, N>& a, const std::array<double, N>& b)
    {
        return std::memcmp(a.data(), b.data(), sizeof(double) * N) == 0;
    }
    std::array<Entry, 4> entry_{};
    size_t used_ = 0, next_ = 0, hit_ = 0;
};

// The forward and the inverse projection each keep their own (their origins differ a little).
SwissConst swiss_const(float phi0, LastConst<SwissConst, 6>& last)
{
    const datum_rec& d = datum_akt();
    return last.get({phi0, d.a, d.b, d.e2, d.ep2, d.f}, [&] { return swiss_const_make(phi0); });
}

}   // namespace

void swiss_forward(float phi, float lam, float& X, float& Y)
{
    static LastConst<SwissConst, 6> last;
    const SwissConst s = swiss_const(sng(swiss_phi0), last);
    const float S = sng(s.K * vpow(tan_d(pi / 4 + phi / 2.0), s.alpha) *
                        iso_factor(s.e, phi, s.alpha * static_cast<double>(s.e) / 2));
    const float b = sng(2 * atan_d(S) - pi / 2);
    const float l = sng(s.alpha * (static_cast<double>(lam) - sng(swiss_lam0)));
    const float bq = sng(arc_sin(cos_d(s.b0) * sin_d(b) - sin_d(s.b0) * cos_d(b) * cos_d(l)));
    const float lq = sng(atan_d(vdiv(sin_d(l), sin_d(s.b0) * tan_d(b) + cos_d(s.b0) * cos_d(l))));
    X = sng(s.R * vlog(tan_d(pi / 4 + bq / 2.0)));
    Y = sng(static_cast<double>(s.R) * lq);
}

namespace {

// One round of the Swiss inverse by the closed formula: the latitude on the ellipsoid whose
// sphere latitude f would be.
double swiss_round(const SwissConst& s, float f)
{
    return 2 * (atan_d(s.K * vpow(tan_d(pi / 4 + f / 2.0), s.alpha) *
                       iso_factor(s.e, f, s.alpha * static_cast<double>(s.e) / 2)) -
                pi / 4);
}

// The same rounds through ln tan(pi/4 + x/2) = artanh(sin x) and ln iso = -2k artanh(e sin f).
class SwissRounds {
public:
    SwissRounds(const SwissConst& s, bool formula_only) : s_(s), formula_only_(formula_only), sine_(s.e, true) {}

    // The latitude near which the rounds start, with its sine and cosine.
    void start(double f, double sin_f, double cos_f) { sine_.start(f, sin_f, cos_f); }

    float next(float f)
    {
        if (!formula_only_ && std::fabs(f) <= 1.2f && s_.K > 0 && std::fabs(s_.e) < 0.5f) {
            sine_.move_to(f);
            // The formula's tan(pi/4 + f/2) takes the program's ten-digit pi: that is
            // tan(pi/4 + x/2) for x = f + c, c = (pi - true pi)/2, and artanh(sin(f + c)) =
            // artanh(sin f) + c / cos f to within c^2 (1e-20).
            constexpr double c = (pi - M_PI) / 2;
            const double psi = s_.ln_K + s_.alpha * (sine_.t + c / sine_.c) -
                               s_.alpha * static_cast<double>(s_.e) * sine_.te;
            const double x = 2 * (atan_.of(std::exp(psi)) - pi / 4);
            if (same_float_near(x)) return static_cast<float>(x);
        }
        return sng(swiss_round(s_, f));
    }

private:
    const SwissConst& s_;
    bool formula_only_;
    LatitudeSine sine_;
    ArcTangent atan_;
};

}   // namespace

void swiss_inverse(float y_east, float x_north, float& phi, float& lam, bool formula_only)
{
    static LastConst<SwissConst, 6> last;
    const SwissConst s = swiss_const(0.81947404f, last);
    const float bq = sng(2 * atan_d(exp_d(x_north / static_cast<double>(s.R))) - pi / 2);
    const float lq = sng(y_east / static_cast<double>(s.R));
    const double sb = sin_d(bq), cb = cos_d(bq), sl = sin_d(lq), cl = cos_d(lq);
    const double sin_b = s.cos_b0 * sb + s.sin_b0 * cb * cl;
    SwissRounds rounds(s, formula_only);
    float b;
    if (!formula_only && std::fabs(sin_b) < 0.99) {
        // the arc sine as arc_sin works it out; its sine and cosine start the rounds
        const double cos_b = std::sqrt(1 - sin_b * sin_b);
        const double bd = std::atan(sin_b / cos_b);
        b = sng(bd);
        rounds.start(bd, sin_b, cos_b);
    } else {
        b = sng(arc_sin(sin_b));
    }
    // tan bq as sin / cos (the two differ by a few units in the last place), where the angle
    // cannot turn on that difference
    float l = 0;
    bool quick_l = false;
    if (const double den = s.cos_b0 * cl - s.sin_b0 * (sb / cb); !formula_only && std::fabs(den) > 0.1) {
        const double ld = std::atan(sl / den);
        quick_l = same_float_near(ld);
        l = static_cast<float>(ld);
    }
    if (!quick_l) l = sng(atan_d(vdiv(sl, s.cos_b0 * cl - s.sin_b0 * tan_d(bq))));
    float f = b;
    for (int round = 0; round < 9; ++round) {
        const float b1 = rounds.next(f);
        if (abs_d(static_cast<double>(b1) - b) < 0.0000003f) break;
        f = sng(static_cast<double>(f) + b - b1);
    }
    phi = f;
    lam = sng(l / static_cast<double>(s.alpha) + swiss_lam0);
}

namespace {

struct LambertConst {
    float e, n, F, rho0;
};

double lam_m(double e2, double x) { return cos_d(x) / vsqrt(1 - e2 * sin_d(x) * sin_d(x)); }
double lam_t(double e, double x) { return tan_d(pi / 4 - x / 2) / iso_factor(e, x, e / 2); }

LambertConst lambert_const_make(const LambertZone& z)
{
    const datum_rec& d = datum_akt();
    LambertConst c;
    c.e = sng(vsqrt(d.e2));
    const float p1 = sng(z.phi1 * degree), p2 = sng(z.phi2 * degree), p0 = sng(z.phi0 * degree);
    const double m1 = lam_m(d.e2, p1), m2 = lam_m(d.e2, p2);
    const double t1 = lam_t(c.e, p1), t2 = lam_t(c.e, p2), t0 = lam_t(c.e, p0);
    c.n = sng(vdiv(vlog(m1 / m2), vlog(t1 / t2)));
    c.F = sng(m1 / (c.n * vpow(t1, c.n)));
    c.rho0 = sng(static_cast<double>(d.a) * c.F * vpow(t0, c.n));
    return c;
}

LambertConst lambert_const(const LambertZone& z)
{
    static LastConst<LambertConst, 7> last;
    const datum_rec& d = datum_akt();
    return last.get({z.phi1, z.phi2, z.phi0, d.a, d.b, d.e2, d.f}, [&] { return lambert_const_make(z); });
}

}   // namespace

void lambert_forward(int zone, float phi, float lam, float& E, float& N)
{
    const LambertZone& z = lambert_zone(zone);
    const LambertConst c = lambert_const(z);
    const datum_rec& d = datum_akt();
    const float rho = sng(static_cast<double>(d.a) * c.F * vpow(lam_t(c.e, phi), c.n));
    const float theta = sng(c.n * (static_cast<double>(lam) - sng(lambert_lam0_deg * degree)));
    E = sng(rho * sin_d(theta) + z.false_easting);
    N = sng(c.rho0 - rho * cos_d(theta) + z.false_northing);
}

namespace {

// The rounds of the Lambert inverse: the latitude for isometric ratio t, from latitude f.
class LambertRounds {
public:
    // `atan_t`: atan t, where the rounds start (the sphere's latitude)
    LambertRounds(const LambertConst& c, double t, double atan_t, bool formula_only)
        : c_(c), t_(t), formula_only_(formula_only), sine_(c.e, false)
    {
        atan_.start(t, atan_t);
    }

    float next(float f)
    {
        if (!formula_only_ && std::fabs(f) <= 1.5f && std::fabs(c_.e) < 0.5f && t_ > 0 && t_ < 1e300) {
            sine_.move_to(f);
            // ((1 - s) / (1 + s))^(e/2) = exp(-e artanh s)
            const double x = pi / 2 - 2 * atan_.of(t_ * std::exp(-c_.e * sine_.te));
            if (same_float_near(x)) return static_cast<float>(x);
        }
        return sng(pi / 2 - 2 * atan_d(t_ * iso_factor(c_.e, f, c_.e / 2.0)));
    }

private:
    const LambertConst& c_;
    double t_;
    bool formula_only_;
    LatitudeSine sine_;
    ArcTangent atan_;
};

}   // namespace

void lambert_inverse(int zone, double x, double y, float& phi, float& lam, bool formula_only)
{
    const LambertZone& z = lambert_zone(zone);
    const LambertConst c = lambert_const(z);
    const datum_rec& d = datum_akt();
    const double dy = c.rho0 - y;
    const float rho = sng((c.n < 0 ? -1 : 1) * std::sqrt(x * x + dy * dy));
    const float theta = sng(atan_d(vdiv(x, dy)));
    const float t = sng(vpow(rho / (static_cast<double>(d.a) * c.F), 1.0 / c.n));
    const double atan_t = atan_d(t);
    float f = sng(pi / 2 - 2 * atan_t);
    LambertRounds rounds(c, t, atan_t, formula_only);
    for (int round = 0; round < 9; ++round) {
        const float fn = rounds.next(f);
        const bool done = abs_d(static_cast<double>(f) - fn) < 0.0000003f;
        f = fn;
        if (done) break;
    }
    phi = f;
    lam = sng(theta / static_cast<double>(c.n) + lambert_lam0_inv);
}

}   // namespace geo
