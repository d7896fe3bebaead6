/*
 * Converts between geographic coordinates in radians and New Zealand map grid offsets, using
 * 32-bit floats. Going forward, the real series A turns the scaled latitude offset into dpsi, and
 * the complex series B turns dpsi + i·dlon into northing + i·easting. The inverse starts from
 * series C, refines the result with two Newton steps, and then series D gives the latitude back.
 */
#include "geo/nzmg.h"

#include "geo/vbmath.h"

namespace geo {

namespace {

constexpr double nz_a = 6378388.0;
constexpr double nz_lon0 = 3.0194196063444445;   // 173 degrees
constexpr double deg = 0.017453292522222223;

constexpr double A[11] = {0,          0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                          -0.0055161, 0.0026906,    -0.001333,     0.00067,     -0.00034};
constexpr double D[10] = {0,          1.5627014243, 0.5185406398, -0.03333098, -0.1052906,
                          -0.0368594, 0.007317,     0.0122,       0.00394,     -0.0013};
const cx B[7] = {{0, 0},
                 {0.7557853228f, 0},
                 {0.249204646f, 0.003371507f},
                 {-0.001541739f, 0.041058560f},
                 {-0.10162907f, 0.01727609f},
                 {-0.26623489f, -0.36249218f},
                 {-0.6870983f, -1.1651967f}};
const cx C[7] = {{0, 0},
                 {1.3231270439f, 0},
                 {-0.577245789f, -0.007809598f},
                 {0.508307513f, -0.112208952f},
                 {-0.15094762f, 0.18200602f},
                 {1.01418179f, 1.64497696f},
                 {1.9660549f, 2.5127645f}};

}   // namespace

cx cx_div(cx u, cx v)
{
    const float d = sng(static_cast<double>(v.re) * v.re + static_cast<double>(v.im) * v.im);
    return {sng(vdiv(static_cast<double>(u.re) * v.re + static_cast<double>(u.im) * v.im, d)),
            sng(vdiv(static_cast<double>(u.im) * v.re - static_cast<double>(u.re) * v.im, d))};
}

void geo_to_nzmg(float lon, float lat, float& east, float& north)
{
    // Latitude offset from 41 S in units of 100000 arc-seconds (3600 / 100000 = 0.036 per degree):
    // 41 S gives 0 and 40 S gives 0.036.
    const float dphi = sng((lat / deg + 41.0) * 0.036);
    float dpsi = sng(A[1] * dphi);
    float p = sng(static_cast<double>(dphi) * dphi);
    for (int k = 2; k <= 10; ++k) {
        dpsi = sng(dpsi + A[k] * p);
        p = sng(static_cast<double>(p) * dphi);
    }
    const cx zeta{dpsi, sng(lon - nz_lon0)};
    cx s = cx_mul(B[1], zeta);
    cx pw = cx_mul(zeta, zeta);
    for (int k = 2; k <= 6; ++k) {
        s = cx_add(s, cx_mul(pw, B[k]));
        if (k < 6) pw = cx_mul(pw, zeta);
    }
    // The real part is the northing and the imaginary part the easting, scaled by nz_a into metres
    // from the false origin.
    east = sng(s.im * nz_a);
    north = sng(s.re * nz_a);
}

void nzmg_to_geo(float east, float north, float& lon, float& lat)
{
    const cx z{sng(north / nz_a), sng(east / nz_a)};
    cx zeta = cx_mul(C[1], z);
    cx pw = cx_mul(z, z);
    for (int k = 2; k <= 6; ++k) {
        zeta = cx_add(zeta, cx_mul(C[k], pw));
        pw = cx_mul(pw, z);
    }
    // Two Newton steps on f(zeta) = sum of B[k] zeta^k = z. Here den is f'(zeta) and num is z plus
    // the sum of (k-1) B[k] zeta^k, so num / den equals zeta - (f(zeta) - z) / f'(zeta).
    for (int step = 0; step < 2; ++step) {
        cx num = z, den = B[1], q = zeta;
        for (int k = 2; k <= 6; ++k) {
            den = cx_add(den, cx_scale(cx_mul(B[k], q), static_cast<float>(k)));
            q = cx_mul(q, zeta);
            num = cx_add(num, cx_scale(cx_mul(q, B[k]), static_cast<float>(k - 1)));
        }
        zeta = cx_div(num, den);
    }
    const float dpsi = zeta.re, dlam = zeta.im;
    float dphi = sng(D[1] * dpsi);
    float p = sng(static_cast<double>(dpsi) * dpsi);
    for (int k = 2; k <= 9; ++k) {
        dphi = sng(dphi + D[k] * p);
        p = sng(static_cast<double>(p) * dpsi);
    }
    // Undoes the 0.036 scaling back to degrees from 41 S and then converts to radians; the
    // longitude adds back 173 degrees.
    lat = sng((dphi / 0.036 - 41.0) * deg);
    lon = sng(dlam + 173.0 * deg);
}

}   // namespace geo
