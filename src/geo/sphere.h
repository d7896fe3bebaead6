// Distances, bearings and positions from distance and bearing on the sphere of radius
// 6378137 m, and the small arc functions they share. Positions are semicircles on WGS 84;
// distances are in the user's distance unit (einh_fak metres), bearings in degrees
// clockwise from north. In every distance-and-bearing routine the bearing is the direction in
// which position 1 lies as seen from position 2 (callers pass the target first, the origin second).
#pragma once

#include "geo/pos.h"

#include <cstdint>
#include <string>

namespace geo {

constexpr double pi = 3.141592654;
constexpr double two_pi = 6.283185308;
constexpr double pi_half = pi / 2;
constexpr double degree = 0.017453292522222223;   // radians per degree
constexpr double earth_r = 6378137.0;             // sphere radius, metres
constexpr float pi_f = 3.1415927f;                // pi as a 32-bit float
constexpr float small_angle = 0.000001f;          // near-equator and near-pole switch

float arc_cos(double& x);
double arc_sin(double x);
// Angle of the vector (x, y), x given first: atan(y / x) in the right quadrant.
double arc_tan2(double x, double y);
// offset + the number in text, rounded, brought into 0..359.
int16_t angle_norm(int offset, const std::string& text);

// Great circle by the chord: distance and bearing of p1 as seen from p2.
void dist_dir(const pos_rec& p1, const pos_rec& p2, float& dist, float& bear);
// The same with the bearing rounded to whole degrees (halves to even).
void dist_dir_int(const pos_rec& p1, const pos_rec& p2, float& dist, int16_t& bear);
// A position's unit vector and the distance (user unit) between two of them along the great
// circle by the chord, exactly as dist_dir computes its distance: a walk along many points
// converts each point once and needs no bearing.
struct unit_vec {
    float x, y, z;
};
unit_vec pos_unit_vec(const pos_rec& p);
float unit_vec_dist(const unit_vec& a, const unit_vec& b);
// unit_vec_dist in two steps: the squared chord of the two vectors (their float components
// subtracted in double), then the distance of that. unit_vec_dist(a, b) equals
// chord2_dist(unit_vec_chord2(a, b)), and chord2_dist never falls as the squared chord grows, so
// the nearest of many vectors is the one of the smallest squared chord and only that one needs
// converting.
inline double unit_vec_chord2(const unit_vec& a, const unit_vec& b)
{
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y,
                 dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}
float chord2_dist(double chord2);
// Mean-latitude approximation for short pieces.
void dist_dir_flat(const pos_rec& p1, const pos_rec& p2, float& dist, float& bear);

// Destination from start p at distance d (user unit) and bearing b (degrees) on the great
// circle; below one user unit the short flat step. `out` may be `p` itself.
void dist_to_wgs(float d, float b, const pos_rec& p, pos_rec& out);
// The short flat step (also used alone for map-millimetre offsets).
void dist_to_wgs_dir(float d, float b, const pos_rec& p, pos_rec& out);

// Distance of p from the segment a-b (user unit): cross-track when the foot lies between the
// ends, else the distance to the nearer end.
float dist_to_segment(const pos_rec& a, const pos_rec& b, const pos_rec& p);
// The same with the leg's own distance and bearing (dist_dir_flat from a to b) given, for callers
// that measure many points against one leg.
float dist_to_segment(const pos_rec& a, const pos_rec& b, const pos_rec& p, float ab_dist, float ab_bear);
// The step of dist_to_segment after the flat distance d1 and bearing b1 of p from a: the
// cross-track distance with side 0 when the foot lies between the ends; side -1 when it lies
// before a (the distance is d1), side 1 beyond b (the distance is that of p from b).
float segment_foot(float d1, float b1, float ab_dist, float ab_bear, int& side);
// True when segment p1-p2 crosses segment q1-q2 (raw semicircles, longitude as x).
bool segment_cross(const pos_rec& p1, const pos_rec& p2, const pos_rec& q1, const pos_rec& q2);

// Whether `back` lies within 5 m of `p` in metres on the ground (not the user's unit): how a
// writer tells that the texts it writes for a place read back as that place. The flat measure
// of short distances, both differences in doubles, the longitude the short way round (across
// 180 degrees too); pole to pole is 2^31 semicircles of 20003931.5 m.
bool within_5m(const pos_rec& p, const pos_rec& back);

// The longitude `lon` as seen from `ref`: the signed difference in semicircles, brought into
// -180..180 degrees, so that sums of such offsets average points on both sides of 180 degrees
// to their middle, not to the far side of the globe.
double lon_around(int32_t lon, int32_t ref);
// A longitude in semicircles (rounded, halves to even) brought into -2^31 .. 2^31 - 1.
int32_t lon_wrap(double semi);

// Radians to semicircles, rounded halves to even. A latitude outside the 32-bit range is an
// overflow error; a longitude of 180 degrees east (up to the 32-bit float nearest to pi) is
// stored as 180 degrees west (-2^31), anything further east wraps round.
int32_t rad_to_semi_lat(double rad);
int32_t rad_to_semi_lon(double rad);
// Semicircles to radians as the 32-bit float every routine holds.
float semi_to_rad(int32_t semi);

}   // namespace geo
