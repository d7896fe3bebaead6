// Helpers of the geodesy tests: degrees <-> semicircles and the reference tables in
// tests/fixtures/geo (lines "inputs | outputs", '#' lines are the header naming the command).
#pragma once

#include "core/pos.h"
#include "support/progdir.h"

#include <cmath>
#include <memory>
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

}   // namespace geotest

#include "core/globals.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

namespace geotest {

// Every geodesy test starts from a clean state with the shipped "Datum.ini" read in a fresh
// program folder, the start-up's selection (format 0, WGS 84), km, 1 : 50 000, grid values in
// metres.
class GeoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::make_unique<test::ProgramDir>();
        reset_all();
        core::datum_file_read();
        geo::datum_select_start();
    }
    void TearDown() override
    {
        reset_all();
        dir.reset();
    }
    static void reset_all()
    {
        geo::geo_reset();
        core::einh_fak = 1000.0f;
        core::grid_km = false;
        core::massstab = 50000;
    }
    // Selects a format and either its own datum or the named one.
    void use(int format, const std::string& datum_name = "")
    {
        geo::format_select(format);
        if (!datum_name.empty()) select_datum(datum_name);
    }
    static void select_datum(const std::string& name)
    {
        for (size_t i = 0; i < geo::datum.size(); ++i)
            if (geo::datum[i].name == name) {
                geo::datum_sel = static_cast<int>(i);
                return;
            }
        FAIL() << "no datum " << name;
    }
    std::unique_ptr<test::ProgramDir> dir;
};

// Metres between two positions (small distances, for tolerances).
inline double metres(const core::pos_rec& a, const core::pos_rec& b)
{
    const double dlat = deg(a.lat) - deg(b.lat);
    double dlon = deg(a.lon) - deg(b.lon);
    if (dlon > 180) dlon -= 360;
    if (dlon < -180) dlon += 360;
    const double k = 111319.49;
    return std::hypot(dlat * k, dlon * k * std::cos(deg(a.lat) * M_PI / 180));
}

}   // namespace geotest
