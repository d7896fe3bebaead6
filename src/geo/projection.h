// The projections behind the grid formats, on the ellipsoid of the datum in effect: transverse
// Mercator (Krueger's series, both ways), the Swiss oblique conformal double projection and the French
// Lambert conformal conic. Angles in radians, lengths in metres, 32-bit floats between steps.
#pragma once

namespace geo {

// Transverse Mercator about central meridian lam0 (degrees), scale 1, on the datum in effect:
// X the northing from the equator, Y the easting from the central meridian (metres). False where
// the projection has no place for the position (farther from the meridian than the series holds,
// `tm_eta_limit`, or more than 90 degrees of longitude from it): X is then 0 and Y infinite with
// the sign of the side.
bool tm_forward(double phi, double lam, float lam0_deg, double& X, double& Y);
// The easting's reach: the plane's coordinate across the meridian, in radians of the rectifying
// sphere (about 6367 km), up to which the forward projection gives a place (4000 km: Krueger's
// series holds to millimetres there).
constexpr double tm_eta_limit = 0.63;
// The meridian arc from the equator to latitude phi (radians).
double tm_meridian_arc(double phi);
// The inverse: x the easting from the central meridian, y the northing from the equator (both
// divided by the scale factor); radians. A northing beyond the pole gives a latitude beyond 90
// degrees.
void tm_inverse(double x, double y, float lam0_deg, double& phi, double& lam);

// Swiss grid: Y east and X north of the projection centre.
void swiss_forward(float phi, float lam, float& X, float& Y);
// The inverses iterate; `formula_only` works every round by the closed formula alone (the quick
// way gives the same floats; tests hold the two against each other).
void swiss_inverse(float y_east, float x_north, float& phi, float& lam, bool formula_only = false);

// French Lambert zone (1..4; other numbers zone 2): grid easting and northing with the false
// origin; the inverse takes them less the false origin.
void lambert_forward(int zone, float phi, float lam, float& E, float& N);
void lambert_inverse(int zone, double x_east, double y_north, float& phi, float& lam, bool formula_only = false);

void projection_cache_reset();

}   // namespace geo
