#include "support/c_numbers.h"
#include "core/lang.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo_util.h"
#include "support/scripted.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace geotest;

namespace {

class DatumFile : public GeoTest {};

TEST_F(DatumFile, ShippedFileHasEveryFormatsDatumAndWgs84Last)
{
    EXPECT_GE(geo::datum.size(), 100u);
    ASSERT_EQ(geo::datum_of_format.size(), 11u + geo::user_grid.size());
    for (int f = 0; f < geo::format_count(); ++f) EXPECT_GE(geo::format_datum_index(f), 0) << "format " << f;
    EXPECT_EQ(geo::datum_wgs, static_cast<int>(geo::datum.size()) - 1);
    EXPECT_EQ(geo::datum.back().name, "WGS 84");
    // Start-up: last datum selected, then format 0 selects its own datum (WGS 84 too).
    EXPECT_EQ(geo::posform_sel, 0);
    EXPECT_EQ(geo::datum_sel, geo::datum_wgs);
    EXPECT_EQ(geo::posform_texts().size(), 11u + geo::user_grid.size());
    EXPECT_EQ(geo::posform_texts()[5],
              "(D) Gau\xDF-Kr\xFC"
              "ger");
}

TEST_F(DatumFile, DerivedValues)
{
    select_datum("OSGB36 (Great Britain)");
    const geo::datum_rec& d = geo::datum_akt();
    // Airy 1830: a 6377563.396, 1/f 299.3249646 (da 573.604, df 0.11960024e-4).
    EXPECT_FLOAT_EQ(d.a, 6377563.396f);
    EXPECT_NEAR(1 / d.f, 299.3249646, 1e-3);
    EXPECT_FLOAT_EQ(d.b, static_cast<float>((1 - d.f) * static_cast<double>(d.a)));
    EXPECT_NEAR(d.e2, 0.00667054, 1e-7);
    EXPECT_NEAR(d.ep2, 0.00671533, 1e-7);
    EXPECT_NEAR(d.n, 0.00167322, 1e-7);
    EXPECT_EQ(d.dx, 375);
    EXPECT_EQ(d.dy, -111);
    EXPECT_EQ(d.dz, 431);
}

// Every datum of the shipped file has its ellipsoid as PROJ's database gives it for that datum
// (axis and flattening within what the floats they are kept in hold), and its
// shift is one of PROJ's translations to WGS 84 for it, within the whole metres the file keeps
// (tests/fixtures/geo/datum_ellipsoids.txt names the query). Viti Levu 1912 had the axis of its
// Clarke 1880 in feet (da -14548065), Schwarzeck the Bessel axis where its datum has the Namibian
// one (87 m longer).
TEST_F(DatumFile, ShippedDatumsHaveTheirEllipsoidAndShiftAsProjHasThem)
{
    std::map<std::string, std::vector<std::string>> ref;
    for (const Row& r : rows("datum_ellipsoids.txt", '\t')) ref[r.in[0]] = r.in;
    int shifts = 0;
    for (const geo::datum_rec& d : geo::datum) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(ref.count(d.name));
        const std::vector<std::string>& r = ref[d.name];
        ASSERT_EQ(r.size(), 6u);
        ASSERT_NE(r[1], "-") << "PROJ has no datum of this name";
        EXPECT_NEAR(d.a, test::c_stod(r[2]), 0.01 + d.a * 6e-8) << r[1];   // a float holds the axis to 0.25 m
        EXPECT_NEAR(d.f, test::c_stod(r[3]), 3e-10) << r[1];               // and the flattening to 2e-10
        if (r[4] == "-") continue;   // DHDN's mean shift, WGS 72's rotation: no translation in PROJ
        const std::vector<std::string> t = words(r[4]);
        EXPECT_LE(std::fabs(d.dx - test::c_stod(t[0])), 1.0) << r[5];
        EXPECT_LE(std::fabs(d.dy - test::c_stod(t[1])), 1.0) << r[5];
        EXPECT_LE(std::fabs(d.dz - test::c_stod(t[2])), 1.0) << r[5];
        ++shifts;
    }
    EXPECT_GT(shifts, 150);
}

struct ParseCase {
    const char* what;
    std::string file;
};

TEST_F(DatumFile, ParsingRules)
{
    std::vector<geo::SkippedLine> skipped;
    // A first line with fewer than eleven fields; df scaling; halves to even; two all-zero lines.
    geo::datum_table_parse(
        "A, B ,C\r\n"
        "one,0,0.0002,0.5,1.5,-2.5\r\n"
        "two,10,0.0003,0,0,0\r\n"
        "zero1,0,0,0,0,0\r\n"
        "#grid,one,9,0,1,2500000.5,1000001.5\r\n"
        "\r\n"
        "zero2,,,,,\r\n",
        &skipped);
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(geo::datum_of_format.size(), 12u);
    EXPECT_EQ(geo::datum_of_format[0], "A");
    EXPECT_EQ(geo::datum_of_format[1], " B ");
    EXPECT_EQ(geo::datum_of_format[2], "C");
    for (int i = 3; i < 11; ++i) EXPECT_EQ(geo::datum_of_format[i], "");
    EXPECT_EQ(geo::datum_of_format[11], "one");
    ASSERT_EQ(geo::datum.size(), 5u);   // one, two, zero1, the unnamed empty line, zero2
    EXPECT_NEAR(0.003352810665 - geo::datum[0].f, 0.0002, 1e-9);
    EXPECT_NEAR(0.003352810665 - geo::datum[1].f, 0.00000003, 1e-9);
    EXPECT_FLOAT_EQ(geo::datum[1].a, 6378127.0f);
    EXPECT_EQ(geo::datum[0].dx, 0);
    EXPECT_EQ(geo::datum[0].dy, 2);
    EXPECT_EQ(geo::datum[0].dz, -2);
    EXPECT_EQ(geo::datum[3].name, "");
    EXPECT_EQ(geo::datum_wgs, 4);   // the last all-zero line wins
    ASSERT_EQ(geo::user_grid.size(), 1u);
    EXPECT_EQ(geo::user_grid_name[0], "grid");
    EXPECT_EQ(geo::user_grid[0].false_easting, 2500000);
    EXPECT_EQ(geo::user_grid[0].false_northing, 1000002);
    EXPECT_FLOAT_EQ(geo::user_grid[0].central_meridian, 9.0f);
}

TEST_F(DatumFile, UserGridPlaceDoesNotMatter)
{
    auto read = [](const std::string& s) {
        geo::datum_table_parse(s);
        std::vector<std::string> r;
        for (auto& d : geo::datum) r.push_back(d.name);
        for (auto& n : geo::user_grid_name) r.push_back("#" + n);
        for (auto& n : geo::datum_of_format) r.push_back("@" + n);
        return r;
    };
    auto before = read("x\r\n#g1,d1,1,2,1,3,4\r\n#g2,d2,1,2,1,3,4\r\nd1,0,0,1,1,1\r\nd2,0,0,0,0,0\r\n");
    auto between = read("x\r\nd1,0,0,1,1,1\r\n#g1,d1,1,2,1,3,4\r\nd2,0,0,0,0,0\r\n#g2,d2,1,2,1,3,4\r\n");
    auto after = read("x\r\nd1,0,0,1,1,1\r\nd2,0,0,0,0,0\r\n#g1,d1,1,2,1,3,4\r\n#g2,d2,1,2,1,3,4");
    EXPECT_EQ(before, between);
    EXPECT_EQ(before, after);
}

// Values the tables cannot hold (a shift beyond 16 bits, a false origin beyond 32 bits, an axis
// beyond a float) are told with their line and field, and the program ends, as for every other
// field the file holds out of its range (a line skipped with a warning would leave values just
// inside those bounds taken while worse ones were not).
TEST_F(DatumFile, ValuesBeyondTheTablesAreToldWithLineAndField)
{
    const std::string head = "WGS 84\r\ngood,0,0,1,2,3\r\n";
    const std::string tail = "WGS 84,0,0,0,0,0\r\n";
    const struct {
        const char* line;
        std::string fault;
    } cases[] = {
        {"far,0,0,40000,0,0", core::lang_text(9454, 3, core::lang_text(9450, "dx")) + " " +
                                  core::lang_text(9455, "40000", "-32768", "32767")},
        {"#wide,good,9,0,1,3000000000,0", core::lang_text(9454, 3, core::lang_text(9417)) + " " +
                                              core::lang_text(9455, "3000000000", "-100000000", "100000000")},
        {"huge,1e39,0,0,0,0",
         core::lang_text(9454, 3, core::lang_text(9451, "da")) + " " + core::lang_text(9456, "1e39", "?", "?")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        dir->write("Datum.ini", head + c.line + "\r\n" + tail);
        test::Scripted s;
        s.box(core::lang_text(9410, "Datum.ini", dir->path().string()) + core::crlf + c.fault, platform::vbOK, true);
        EXPECT_THROW(core::datum_file_read(), test::ProgramEnded);
        EXPECT_TRUE(s.done());
    }
}

// Without the datum WGS 84 no position can be shown or read: such a file, like a missing one, is
// told with the file and its folder, and the program ends.
TEST_F(DatumFile, FilesWithoutWgs84EndTheProgram)
{
    for (const char* content :
         {"", "WGS 84,WGS 84\r\n", "WGS 84", "WGS 84\r\nd1,0,0,1,1,1\r\n", "WGS 84\r\nd1,0,0,1,1,1\r\n\r\n"}) {
        SCOPED_TRACE(content);
        dir->write("Datum.ini", content);
        test::Scripted s;
        s.box(core::lang_text(9302, "Datum.ini", dir->path().string()), platform::vbOK, true);
        EXPECT_THROW(core::datum_file_read(), test::ProgramEnded);
        EXPECT_TRUE(s.done());
    }
}

TEST_F(DatumFile, MissingFileEndsTheProgramAndNameIsFoundWithoutCase)
{
    std::filesystem::rename(dir->file("Datum.ini"), dir->file("DATUM.INI"));
    {
        test::Scripted s;
        core::datum_file_read();
        EXPECT_GE(geo::datum.size(), 100u);
    }
    std::filesystem::remove(dir->file("DATUM.INI"));
    test::Scripted s;
    s.box_text(1010);
    EXPECT_THROW(core::datum_file_read(), test::ProgramEnded);
    EXPECT_NE(s.shown.at(0).find("Datum.ini"), std::string::npos);
    EXPECT_NE(s.shown.at(0).find(dir->path().string()), std::string::npos);
}

TEST_F(DatumFile, FormatSelectsItsDatum)
{
    geo::format_select(geo::fmt_british);
    EXPECT_EQ(geo::datum_akt().name, "OSGB36 (Great Britain)");
    geo::format_select(geo::fmt_nz);
    EXPECT_EQ(geo::datum_akt().name, "NZGD49");
    geo::format_select(geo::fmt_utm);
    EXPECT_EQ(geo::datum_akt().name, "WGS 84");
    geo::format_select(geo::fmt_user + 2);
    EXPECT_EQ(geo::datum_akt().name, "ETRS89");
}

// The shift against cs2cs with each datum's parameters as read, within 2e-5 degrees both ways.
TEST_F(DatumFile, ShiftAgreesWithCs2cs)
{
    std::istringstream is(test::read_fixture("geo/datum_shift.txt"));
    std::string line;
    int n = 0;
    while (std::getline(is, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto f = words(line, '\t');
        ASSERT_EQ(f.size(), 3u) << line;
        SCOPED_TRACE(line);
        select_datum(f[0]);
        auto in = words(f[1]), out = words(f[2]);
        const double lat = test::c_stod(in[0]), lon = test::c_stod(in[1]);
        const double elat = test::c_stod(out[0]), elon = test::c_stod(out[1]);
        core::pos_rec p{};
        geo::datum_shift_to_wgs(static_cast<float>(lat * geo::degree), static_cast<float>(lon * geo::degree), p);
        EXPECT_NEAR(deg(p.lat), elat, 2e-5);
        EXPECT_NEAR(angle_diff(deg(p.lon), elon), 0, 2e-5);
        float blat, blon;
        geo::datum_shift_from_wgs(pos(elat, elon), blat, blon);
        EXPECT_NEAR(blat / geo::degree, lat, 2e-5);
        EXPECT_NEAR(angle_diff(blon / geo::degree, lon), 0, 2e-5);
        ++n;
    }
    EXPECT_GT(n, 100);
}

TEST_F(DatumFile, AliasLinesNameDatumsOfTheTable)
{
    std::vector<geo::SkippedLine> skipped;
    geo::datum_table_parse(
        "x\r\n"
        "Big 1950 (north),0,0,1,1,1\r\n"
        "Big 1950 (mean),0,0,2,2,2\r\n"
        "=Big 1950,Big 1950 (mean)\r\n"
        "= Big 1950 North , Big 1950 (north) \r\n"
        "=Lost,Nowhere\r\n"
        "=no target\r\n"
        "=,Big 1950 (mean)\r\n"
        "WGS 84,0,0,0,0,0\r\n",
        &skipped);
    ASSERT_EQ(skipped.size(), 2u);   // an alias without target or without name is a bad line
    EXPECT_EQ(skipped[0].line, 7);
    EXPECT_EQ(skipped[1].line, 8);
    ASSERT_EQ(geo::datum.size(), 3u);   // aliases are no datums of the list
    EXPECT_EQ(geo::datum_wgs, 2);
    struct {
        const char* file;
        int want;
    } cases[] = {
        {"Big 1950", 1},       {"big 1950", 1}, {"  Datum: BIG 1950 here", 1},
        {"Big 1950 North", 0},   // the longest contained alias counts
        {"Lost", -1},            // its datum is not in the table
        {"Big 195", -1},       {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(geo::datum_alias_index(c.file), c.want) << c.file;
}

TEST_F(DatumFile, ShippedAliasesNameMeanVariantsAndShortSpellings)
{
    for (const auto& a : geo::datum_alias) EXPECT_GE(geo::datum_alias_index(a.alias), 0) << a.alias;
    struct {
        const char* file;
        const char* datum;
    } cases[] = {
        {"European 1950", "European 1950 (west mean)"},
        {"NAD27", "NAD27 (CONUS)"},
        {"NAD83", "WGS 84"},
        {"Pulkovo 1942", "Pulkovo 1942 (Russia)"},
        {"Tokyo", "Tokyo (Asia - Japan and South Korea)"},
        {"South American 1969", "SAD69 (South America north of 45S)"},
        {"Australian Geodetic 1984", "AGD84"},
        {"WGS84", "WGS 84"},
        {"OSGB 36", "OSGB36 (Great Britain)"},
        {"Potsdam", "DHDN Potsdam (Germany)"},
        {"Potsdam Rauenberg DHDN", "DHDN Potsdam (Germany)"},
        {"CH-1903", "CH1903 (Switzerland)"},
        {"NAD27 Alaska", "NAD27 (Alaska mainland)"},
    };
    for (const auto& c : cases) {
        const int i = geo::datum_alias_index(c.file);
        ASSERT_GE(i, 0) << c.file;
        EXPECT_EQ(geo::datum[size_t(i)].name, c.datum) << c.file;
    }
}

// The datum an alias names, against PROJ's own transformation of that datum at a point of its
// area: the table's mean shifts stay within 10 m (European 1950 in the west within 3 m).
TEST_F(DatumFile, AliasedDatumsShiftLikeCs2cs)
{
    int n = 0;
    for (const auto& r : rows("datum_alias_shift.txt", '\t')) {
        ASSERT_EQ(r.in.size(), 4u);
        SCOPED_TRACE(r.in[0] + " " + r.in[2]);
        const int i = geo::datum_alias_index(r.in[0]);
        ASSERT_GE(i, 0);
        geo::datum_sel = i;
        auto in = words(r.in[2]), out = words(r.in[3]);
        core::pos_rec p{};
        geo::datum_shift_to_wgs(static_cast<float>(test::c_stod(in[0]) * geo::degree),
                                static_cast<float>(test::c_stod(in[1]) * geo::degree), p);
        EXPECT_LT(metres(p, pos(test::c_stod(out[0]), test::c_stod(out[1]))), r.in[0] == "European 1950" ? 3.0 : 10.0);
        ++n;
    }
    EXPECT_GT(n, 15);
}

TEST_F(DatumFile, WgsShiftReturnsThePositionAndEastMeridianIsWest)
{
    const core::pos_rec p = pos(47.5, 8.5);
    float lat, lon;
    geo::datum_shift_from_wgs(p, lat, lon);
    core::pos_rec back{};
    geo::datum_shift_to_wgs(lat, lon, back);
    EXPECT_LT(metres(back, p), 1.0);
    // Both sides of 180 degrees, on a datum with shifts.
    select_datum("NZGD49");
    for (double lon : {179.9999, -179.9999, -180.0}) {
        const core::pos_rec q = pos(-44, lon);
        core::pos_rec r{};
        float la, lo;
        geo::datum_shift_from_wgs(q, la, lo);
        geo::datum_shift_to_wgs(la, lo, r);
        EXPECT_LT(metres(r, q), 1.0) << lon;
    }
}

// The shift takes a quicker way to its latitude where the float it ends on cannot differ; on
// every datum of the shipped file, anywhere on earth, it must be the formula's.
TEST_F(DatumFile, ShiftQuickWayGivesTheFormulasPositions)
{
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> lat(-geo::pi / 2, geo::pi / 2), lon(-geo::pi, geo::pi);
    int differ = 0;
    for (size_t d = 0; d < geo::datum.size(); ++d) {
        geo::datum_sel = static_cast<int>(d);
        for (int i = 0; i < 5000; ++i) {
            // every tenth point near a pole
            const double phi = i % 10 ? lat(rng) : std::copysign(geo::pi / 2 - std::fabs(lat(rng)) * 1e-6, lat(rng));
            const float la = static_cast<float>(phi), lo = static_cast<float>(lon(rng));
            core::pos_rec quick{}, formula{};
            geo::datum_shift_to_wgs(la, lo, quick);
            geo::datum_shift_to_wgs(la, lo, formula, true);
            if ((quick.lat != formula.lat || quick.lon != formula.lon) && ++differ <= 5)
                ADD_FAILURE() << geo::datum[d].name << " at " << la << " " << lo;
        }
    }
    EXPECT_EQ(differ, 0);
}

}   // namespace
