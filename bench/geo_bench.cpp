// Position texts in every format, both ways: 30,000 positions spread over each format's area
// turned into texts, and those texts read back, on each format's own datum.
#include "bench_app.h"
#include "core/globals.h"
#include "core/datum_file.h"
#include "core/pos.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/projection.h"
#include "geo/select.h"
#include "geo/textpos.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Number of positions each format is timed on; the items processed are reported as iterations
// times this count.
constexpr int count = 30000;

struct Area {
    double lat0, lat1, lon0, lon1;
};

// Gives the latitude and longitude range in degrees over which a format's positions are drawn; any
// format number without its own case falls to the default, which spans almost the whole globe
// (latitudes -79 to 83).
Area area_of(int format)
{
    switch (format) {
    case geo::fmt_gk: return {47.5, 54.5, 6.5, 14.5};
    case geo::fmt_swiss: return {46.0, 47.7, 6.0, 10.4};
    case geo::fmt_lambert: return {42.0, 50.9, -4.5, 8.0};
    case geo::fmt_british: return {50.0, 58.5, -5.5, 1.5};
    case geo::fmt_irish: return {51.5, 55.3, -10.2, -6.0};
    case geo::fmt_nz: return {-46.5, -34.5, 167.0, 178.5};
    case geo::fmt_user: return {50.0, 58.5, -5.5, 1.5};   // OSGB national grid
    case geo::fmt_user + 1: return {51.5, 55.3, -10.2, -6.0};
    case geo::fmt_user + 2: return {55.3, 68.9, 11.0, 24.0};
    case geo::fmt_user + 3: return {-46.5, -34.5, 167.0, 178.5};
    default: return {-79.0, 83.0, -180.0, 180.0};
    }
}

bool setup()
{
    // The static runs the datum file search once, on the first call; every later benchmark gets
    // the same result, a false one included.
    static const bool ok = bench::datum_file_beside();
    return ok;
}

std::vector<core::pos_rec> positions(int format)
{
    const Area a = area_of(format);
    // Seeding with 12345 plus the format gives each format the same positions on every run, so the
    // text and inverse benchmarks rebuild exactly the positions the forward benchmark converts.
    std::mt19937 rng(12345 + format);
    std::uniform_real_distribution<double> lat(a.lat0, a.lat1), lon(a.lon0, a.lon1);
    std::vector<core::pos_rec> r(count);
    for (auto& p : r) {
        // Degrees become the program's 32-bit units, with 180 degrees mapped to 2^31; for example,
        // 90 degrees becomes 1,073,741,824.
        p.lat = static_cast<int32_t>(std::lround(lat(rng) / 180 * 2147483648.0));
        p.lon = static_cast<int32_t>(std::lround(lon(rng) / 180 * 2147483648.0));
    }
    return r;
}

// Selects the benchmark's format with its datum; false (and the benchmark skipped) without a
// datum file.
bool start(benchmark::State& state, int& format)
{
    if (!setup()) {
        state.SkipWithError("Datum.ini not found");
        return false;
    }
    // The benchmark's first argument is the format number; it also indexes the label texts, so it
    // must stay below their count.
    format = static_cast<int>(state.range(0));
    geo::format_select(format);
    geo::zone_sel = 0;
    state.SetLabel(geo::posform_texts()[static_cast<size_t>(format)]);
    return true;
}

void BM_PosToText(benchmark::State& state)
{
    int format;
    if (!start(state, format)) return;
    const auto pts = positions(format);
    // The three strings are declared outside the loops, so each conversion reuses their storage.
    std::string zone, east, north;
    for (auto _ : state) {
        for (const auto& p : pts) {
            geo::pos_to_grid_text(p, zone, east, north, 0);
            benchmark::DoNotOptimize(east);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_TextToPos(benchmark::State& state)
{
    int format;
    if (!start(state, format)) return;
    struct Texts {
        std::string zone, east, north;
    };
    std::vector<Texts> texts;
    // All texts are made before timing starts, so only the reading back is measured.
    for (const auto& p : positions(format)) {
        Texts t;
        geo::pos_to_grid_text(p, t.zone, t.east, t.north, 0);
        texts.push_back(t);
    }
    core::pos_rec out{};
    for (auto _ : state) {
        for (const auto& t : texts) {
            geo::grid_text_to_pos(t.zone, t.east, t.north, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The iterating inverses alone (Swiss grid, Lambert), their rounds the quick way (0) and by
// the closed formula only (1), on the grid numbers of the same positions.
void BM_Inverse(benchmark::State& state)
{
    int format;
    if (!start(state, format)) return;
    const bool formula = state.range(1) != 0;
    struct Grid {
        int zone;
        double east, north;
    };
    std::vector<Grid> grid;
    for (const auto& p : positions(format)) {
        std::string zone, east, north;
        geo::pos_to_grid_text(p, zone, east, north, 0);
        if (east.empty() || north.empty()) continue;   // beyond the grid's range
        Grid g{std::atoi(zone.c_str()), std::stod(east), std::stod(north)};
        if (format == geo::fmt_swiss) {
            // The Swiss inverse is given the grid numbers minus these fixed offsets, in the same
            // way the Lambert branch removes its zone's false easting and northing.
            g.east -= 600000;
            g.north -= 200000;
        } else {
            g.east -= geo::lambert_zone(g.zone).false_easting;
            g.north -= geo::lambert_zone(g.zone).false_northing;
        }
        grid.push_back(g);
    }
    float phi, lam;
    for (auto _ : state) {
        for (const auto& g : grid) {
            if (format == geo::fmt_swiss)
                geo::swiss_inverse(static_cast<float>(g.east), static_cast<float>(g.north), phi, lam, formula);
            else geo::lambert_inverse(g.zone, g.east, g.north, phi, lam, formula);
            benchmark::DoNotOptimize(phi);
            benchmark::DoNotOptimize(lam);
        }
    }
    // Items are counted from the grid list, not from the full count, since positions whose texts
    // came out empty were dropped.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(grid.size()));
}

// Runs every format number from 0 to 14, each with its own area and seed.
BENCHMARK(BM_PosToText)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);
// The product gives four runs: the Swiss grid and Lambert, each with the quick rounds (0) and the
// closed formula (1).
BENCHMARK(BM_Inverse)->ArgsProduct({{geo::fmt_swiss, geo::fmt_lambert}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToPos)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
