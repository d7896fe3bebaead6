// The projections behind the grid formats, on the ellipsoid of the datum in effect: transverse
// Mercator (series, both ways), the Swiss oblique conformal double projection and the French
// Lambert conformal conic. Angles in radians, lengths in metres, 32-bit floats between steps.
#pragma once

namespace geo {

// Transverse Mercator about central meridian lam0 (degrees), scale 1: X the northing from the
// equator, Y the easting from the central meridian.
void tm_forward(float phi, float lam, float lam0_deg, float& X, float& Y);
// The meridian arc from the equator (forward coefficients, kept per ellipsoid).
float tm_meridian_arc(float phi);
// The inverse: x the easting from the central meridian, y the northing from the equator (both
// divided by the scale factor).
void tm_inverse(float x, float y, float lam0_deg, float& phi, float& lam);
// The meridian arc used by the inverses for a latitude of origin.
float tm_meridian_arc_origin(float phi0);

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
