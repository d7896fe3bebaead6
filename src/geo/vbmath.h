// Arithmetic that fails loudly, as the geodesy expects: a square root of a
// negative number, a division by zero and a value beyond the 32-bit float range are run-time
// errors (vb::Error) that the caller's handler reports, never silent NaN or infinity.
#pragma once

#include "platform/vb.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace geo {

// A value stored into a 32-bit float variable.
inline float sng(double x)
{
    // one test for NaN and for beyond the range
    if (!(std::fabs(x) <= FLT_MAX)) [[unlikely]]
        vb::raise(vb::errOverflow);
    return static_cast<float>(x);
}

// Whether every value within 1e-12 of x is stored as the same float as x. A quicker way to a
// value that lies within 1e-14 of the formula's (both well inside that bound) may then stand
// for the formula: the float is the same.
inline bool same_float_near(double x)
{
    constexpr double margin = 1e-12;
    const float xf = static_cast<float>(x);
    return std::isfinite(x) && static_cast<float>(x - margin) == xf && static_cast<float>(x + margin) == xf;
}

inline double vsqrt(double x)
{
    if (x < 0) vb::raise(vb::errIllegalCall);
    return std::sqrt(x);
}

inline double vdiv(double a, double b)
{
    if (b == 0) vb::raise(a == 0 ? vb::errOverflow : vb::errDivByZero);
    return a / b;
}

// ln of a non-positive number is an invalid argument.
inline double vlog(double x)
{
    if (x <= 0) vb::raise(vb::errIllegalCall);
    return std::log(x);
}

// x^y with the runtime's rules: a negative base needs a whole exponent.
inline double vpow(double x, double y)
{
    if (x < 0 && y != std::floor(y)) vb::raise(vb::errIllegalCall);
    if (x == 0 && y < 0) vb::raise(vb::errDivByZero);
    return std::pow(x, y);
}

// Functions evaluated in 64-bit whatever the argument's type (std::sin of a float would work
// in float).
inline double sin_d(double x) { return std::sin(x); }
inline double cos_d(double x) { return std::cos(x); }
inline double tan_d(double x) { return std::tan(x); }
inline double atan_d(double x) { return std::atan(x); }
inline double exp_d(double x) { return std::exp(x); }
inline double abs_d(double x) { return std::fabs(x); }

// Rounding to the nearest integer, halves to even.
inline double round_even(double x) { return std::nearbyint(x); }

}   // namespace geo
