// Helpers of the geodesy tests: degrees <-> semicircles and the reference tables in
// tests/fixtures/geo (lines "inputs | outputs", '#' lines are the header naming the command).
#pragma once

#include "core/pos.h"
#include "support/progdir.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace geotest {

inline int32_t semi(double deg)
{
    double s = std::nearbyint(deg / 180.0 * 2147483648.0);
    if (s >= 2147483648.0) s -= 4294967296.0;
    return static_cast<int32_t>(s);
}
inline double deg(int32_t semi) { return semi / 2147483648.0 * 180.0; }
inline core::pos_rec pos(double lat, double lon) { return {semi(lat), semi(lon)}; }

// Angle difference in degrees, wrapped into (-180, 180].
inline double angle_diff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

struct Row {
    std::vector<std::string> in, out;   // whitespace-separated words (TAB-separated when tabbed)
    std::string line;
};

inline std::vector<std::string> words(const std::string& s, char tab = 0)
{
    std::vector<std::string> r;
    if (tab) {
        std::string cur;
        std::istringstream is(s);
        while (std::getline(is, cur, tab)) r.push_back(cur);
        return r;
    }
    std::istringstream is(s);
    std::string w;
    while (is >> w) r.push_back(w);
    return r;
}

// Rows of a fixture; `tab` set: the two sides are TAB-separated fields, not words.
inline std::vector<Row> rows(const std::string& name, char tab = 0)
{
    std::vector<Row> r;
    std::istringstream is(test::read_fixture("geo/" + name));
    std::string line;
    while (std::getline(is, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto bar = line.find(" | ");
        Row row;
        row.line = line;
        row.in = words(line.substr(0, bar), tab);
        if (bar != std::string::npos) row.out = words(line.substr(bar + 3), tab);
        r.push_back(row);
    }
    return r;
}

}  // namespace geotest
