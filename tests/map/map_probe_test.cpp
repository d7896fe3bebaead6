// The drawing probe draws the fixture tour (tests/fixtures/map/tour_README.txt) from its files:
// positions, the labels along the track and the title in the PDF's text layer (pdftotext), the
// sheet ended or discarded, a bad call refused with status 2.
#include "support/c_numbers.h"
#include "support/need_tool.h"
#include "support/progdir.h"

#include <QLocale>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path probe_exe = fs::path(ROAMKIT_BUILD_DIR) / "map_probe";
const fs::path fixtures = fs::path(ROAMKIT_FIXTURES_DIR) / "map";

struct ShellRun {
    int status = -1;
    std::string out;
};

ShellRun sh(const std::string& cmd)
{
    ShellRun r;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) r.out += buf;
        const int st = ::pclose(f);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

ShellRun probe(const std::string& args)
{
    return sh("env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " " + args + " 2>/dev/null");
}

class MapProbe : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');   // a table's case: "Name/A4"
        dir = fs::temp_directory_path() / ("map_probe_test_" + std::to_string(::getpid()) + "_" + name);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string tour(const std::string& extra = "") const
    {
        return "--wp " + (fixtures / "tour.wpt").string() + " --track " + (fixtures / "tour.plt").string() +
               " --format 0 --scale 50000 --center \"47.015 8.0\" " + extra;
    }
    std::string out(const std::string& name) const { return (dir / name).string(); }
};

std::string pdf_text(const std::string& pdf) { return sh("pdftotext -raw " + pdf + " - 2>/dev/null").out; }
int pdf_pages(const std::string& pdf)
{
    const std::string info = sh("pdfinfo " + pdf + " 2>/dev/null").out;
    const size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

TEST_F(MapProbe, PositionsFollowTheScaleAndTheCentre)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    const ShellRun r = probe(tour("--out " + out("a.png") + " --positions"));
    ASSERT_EQ(r.status, 0);
    std::map<std::string, std::pair<double, double>> at;
    std::istringstream is(r.out);
    for (std::string kind, id; is >> kind >> id;) is >> at[kind + id].first >> at[kind + id].second;
    ASSERT_TRUE(at.count("T0") && at.count("T34") && at.count("WBRUECK") && at.count("WGIPFEL"));
    // 3401.837 m (GeodSolve) at 1 : 50 000 is 68.04 mm on paper, due north: up the sheet.
    EXPECT_NEAR(at["T0"].second - at["T34"].second, 3401.837 / 50, 0.4);
    EXPECT_NEAR(at["T0"].first, at["T34"].first, 0.05);
    // The centre 47.015 N lies halfway along the track, in the middle of the 278.9 x 197.4 sheet.
    EXPECT_NEAR((at["T0"].second + at["T34"].second) / 2, 197.4 / 2, 0.5);
    EXPECT_NEAR(at["T0"].first, 278.9 / 2, 0.5);
    // BRUECK lies 0.002 degrees east: 151.6 m at 47 N (GeodSolve -i 47.0045 8 47.0045 8.002).
    EXPECT_NEAR(at["WBRUECK"].first - at["T0"].first, 151.6 / 50, 0.1);
    // The picture is the sheet at 0.1 mm per pixel.
    const QImage img(QString::fromStdString(out("a.png")));
    EXPECT_EQ(img.width(), 2789);
    EXPECT_EQ(img.height(), 1974);
}

// At coarse scales the centre still lies in the middle of the sheet and the track is drawn there,
// as the map window draws such scales: the track's 3401.837 m (GeodSolve) shrink to a fraction
// of a millimetre due north.
TEST_F(MapProbe, CoarseScalesDrawAroundTheCentre)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    for (const long scale : {5000000L, 13000000L, 20000000L}) {
        const std::string args = "--wp " + (fixtures / "tour.wpt").string() + " --track " +
                                 (fixtures / "tour.plt").string() + " --format 0 --scale " + std::to_string(scale) +
                                 " --center \"47.015 8.0\" --out " + out("c.png") + " --positions";
        const ShellRun r = probe(args);
        ASSERT_EQ(r.status, 0) << scale;
        std::map<std::string, std::pair<double, double>> at;
        std::istringstream is(r.out);
        for (std::string kind, id; is >> kind >> id;) is >> at[kind + id].first >> at[kind + id].second;
        ASSERT_TRUE(at.count("T0") && at.count("T34")) << scale << "\n" << r.out;
        EXPECT_NEAR(at["T0"].second - at["T34"].second, 3401.837 / scale * 1000, 0.003 * 3401.837 / scale * 1000)
            << scale;
        EXPECT_NEAR((at["T0"].second + at["T34"].second) / 2, 197.4 / 2, 0.5) << scale;
        EXPECT_NEAR(at["T0"].first, 278.9 / 2, 0.5) << scale;
        // The track is drawn there (its line is wider than a pixel of 0.1 mm).
        const QImage img(QString::fromStdString(out("c.png")));
        ASSERT_FALSE(img.isNull()) << scale;
        EXPECT_NE(img.pixel(int(std::lround(at["T0"].first * 10)), int(std::lround(at["T0"].second * 10))),
                  qRgb(255, 255, 255))
            << scale;
    }
}

TEST_F(MapProbe, PdfSheetHoldsTitleScaleAndTrackLabels)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdftotext").status == 0, "pdftotext");
    const ShellRun r = probe(
        tour("--options zeigen_zeit=1 zeit_feld=15 zeigen_meil=1 meil_feld=1 track_titel=Tour "
             "--out " +
             out("a.pdf")));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(pdf_pages(out("a.pdf")), 1);
    const std::string text = pdf_text(out("a.pdf"));
    EXPECT_NE(text.find("Tour 1 : 50 000"), std::string::npos) << text;
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string l; std::getline(is, l);) lines.push_back(l);
    const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    // Milestones every kilometre with the section's start and end; time marks every 15
    // minutes with the exact times of the first and last point.
    // the probe shows numbers with the decimal separator of its locale, the one of this run
    const std::string km34 = "3" + QLocale::system().decimalPoint().toStdString() + "4 km";
    for (const std::string l : {"0 km", "1", "2", "3", km34.c_str(), "10:03", "10:15", "10:30", "10:37"})
        EXPECT_TRUE(has(l)) << l;
    EXPECT_FALSE(has("10:45"));
    EXPECT_FALSE(has("4"));
}

// Where a word stands on the printed page (pdftotext -bbox), in millimetres from its top-left
// corner.
struct WordBox {
    double x0, y0, x1, y1;
};
// The words of a PDF with their boxes, in the order pdftotext reads them.
std::vector<std::pair<std::string, WordBox>> pdf_word_list(const std::string& pdf)
{
    std::vector<std::pair<std::string, WordBox>> words;
    const std::string html = sh("pdftotext -bbox " + pdf + " - 2>/dev/null").out;
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    const double mm = 25.4 / 72;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5].str(), WordBox{test::c_stod(m[1]) * mm, test::c_stod(m[2]) * mm, test::c_stod(m[3]) * mm,
                                             test::c_stod(m[4]) * mm}});
    }
    return words;
}

// The tables of printed sheets, one case per paper (each runs the probe for every case of its
// table on that paper, so that the cases run apart and none takes minutes).
class MapProbeSheet : public MapProbe, public ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(Paper, MapProbeSheet, ::testing::Values("A4", "A5", "Letter"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The first box of each word.
std::map<std::string, WordBox> pdf_words(const std::string& pdf)
{
    std::map<std::string, WordBox> words;
    for (const auto& [word, box] : pdf_word_list(pdf)) words.emplace(word, box);
    return words;
}

// On the page the time marks of the first and the last point stand as far apart as the points:
// 3401.837 m (GeodSolve) at 1 : 50 000, due north; the title is centred at the top of the sheet
// (the PDF target's printable area has equal margins, so it is centred on the A4 page too).
TEST_F(MapProbe, PrintedLabelsLieWhereTheirPointsAreAndTheTitleIsCentred)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdftotext").status == 0, "pdftotext");
    const ShellRun r = probe(tour("--options zeigen_zeit=1 zeit_feld=15 track_titel=Tour --out " + out("a.pdf")));
    ASSERT_EQ(r.status, 0);
    const auto w = pdf_words(out("a.pdf"));
    ASSERT_TRUE(w.count("10:03") && w.count("10:37") && w.count("Tour") && w.count("000"));
    EXPECT_NEAR(w.at("10:03").y0 - w.at("10:37").y0, 3401.837 / 50, 0.4);
    EXPECT_NEAR(w.at("10:03").x0, w.at("10:37").x0, 0.05);
    // "Tour   1 : 50 000" on the A4 page of 297 mm in landscape, inside its 10 mm margin.
    EXPECT_NEAR((w.at("Tour").x0 + w.at("000").x1) / 2, 297.0 / 2, 0.5);
    EXPECT_GE(w.at("Tour").y0, 9.0);
    EXPECT_LT(w.at("Tour").y0, 12.0);
}

// The page's width in mm (pdfinfo's "Page size: W x H pts").
double pdf_page_width(const std::string& pdf)
{
    const std::string info = sh("pdfinfo " + pdf + " 2>/dev/null").out;
    const size_t p = info.find("Page size:");
    return p == std::string::npos ? -1 : test::c_atof(info.c_str() + p + 10) * 25.4 / 72;
}

// The printed sheet's top line is the title and the scale. Whatever the title's length, the
// paper and the orientation, the scale "1 : 50 000" stands whole on the page, inside the
// printable area (10 mm margins on the PDF target's sheet), and so does every word of the line:
// a title too long for the line is cut at its end and marked "..." (pdftotext -bbox of the
// printed PDF). A title that fits stays whole; a cut one ends before the north arrow.
TEST_P(MapProbeSheet, APrintedSheetKeepsTheScaleCaptionWholeOnThePaper)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdftotext").status == 0, "pdftotext");
    ROAMKIT_NEED_TOOL(sh("command -v pdfinfo").status == 0, "pdfinfo");
    const auto title_of = [](size_t n) {
        std::string t;
        for (size_t k = 0; t.size() < n; ++k)
            t += (k % 3 == 0 ? "Gratweg" : k % 3 == 1 ? "ueber" : "Alp") + std::string(" ");
        t.resize(n);
        while (!t.empty() && t.back() == ' ') t.back() = 'x';
        return t;
    };
    const double margin = 10, slack = 0.3;   // (pdftotext's boxes are the fonts' boxes)
    const std::string paper = GetParam();
    for (const int landscape : {0, 1})
        for (const size_t length :
             {size_t(0), size_t(12), size_t(40), size_t(129), size_t(130), size_t(140), size_t(400), size_t(10000)}) {
            const std::string what = paper + (landscape ? " landscape" : " portrait") + ", " + std::to_string(length) +
                                     " characters";
            SCOPED_TRACE(what);
            const std::string title = title_of(length);
            const ShellRun r = probe(tour("--paper " + paper + (landscape ? "" : " --portrait") +
                                          " --options \"track_titel=" + title + "\" --out " + out("t.pdf")));
            ASSERT_EQ(r.status, 0);
            const double page_w = pdf_page_width(out("t.pdf"));
            ASSERT_GT(page_w, 100);
            const std::map<std::string, std::pair<double, double>> sizes = {{"A4", {210, 297}},
                                                                            {"A5", {148, 210}},
                                                                            {"Letter", {215.9, 279.4}}};
            EXPECT_NEAR(page_w, landscape ? sizes.at(paper).second : sizes.at(paper).first, 0.5);
            // The top line: the words level with the topmost ":" (of "1 : 50 000").
            const auto words = pdf_word_list(out("t.pdf"));
            double top = 1e9;
            for (const auto& [word, box] : words)
                if (word == ":") top = std::min(top, box.y0);
            ASSERT_LT(top, margin + 6);
            std::vector<std::pair<std::string, WordBox>> line;
            for (const auto& w : words)
                if (std::abs(w.second.y0 - top) < 0.5) line.push_back(w);
            std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.second.x0 < b.second.x0; });
            ASSERT_GE(line.size(), 4u);
            for (const auto& [word, box] : line) {
                EXPECT_GE(box.x0, margin - slack) << word;
                EXPECT_LE(box.x1, page_w - margin + slack) << word;
            }
            const size_t n = line.size();
            EXPECT_EQ(line[n - 4].first + line[n - 3].first + line[n - 2].first + line[n - 1].first, "1:50000");
            std::string shown;
            for (size_t k = 0; k + 4 < n; ++k) shown += (k ? " " : "") + line[k].first;
            if (shown == title) continue;
            // Cut: a start of the title, marked, filling the line.
            ASSERT_GE(shown.size(), 4u) << shown;
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
            const std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(title.compare(0, kept.size(), kept), 0) << shown;
            // It fills the line up to the north arrow's "N" (the topmost "N"), which it leaves whole.
            const WordBox* north = nullptr;
            for (const auto& [word, box] : words)
                if (word == "N" && (!north || box.y0 < north->y0)) north = &box;
            ASSERT_TRUE(north);
            EXPECT_GT(line[n - 1].second.x1, north->x0 - 8) << shown;
            EXPECT_LT(line[n - 1].second.x1, north->x0) << shown;
        }
}

// A calibrated picture under the drawing: a north-up UTM picture of 200 x 150 pixels of 20 m on
// the ground of cal_utm_corners.txt (its corners and the pixel at 60 % of its width and height,
// converted by GeoConvert). Its four coloured quarters meet at that pixel, and a waypoint at its
// position (not drawn) gives the place on the sheet where they must meet.
TEST_F(MapProbe, MapPictureLiesWhereGeoConvertPutsItsPixels)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    std::vector<std::pair<double, double>> ll;   // latitude, longitude of the three rows
    {
        std::ifstream in(fixtures / "cal_utm_corners.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream is(line.substr(line.find('|') + 1));
            double la = 0, lo = 0;
            is >> la >> lo;
            ll.push_back({la, lo});
        }
    }
    ASSERT_EQ(ll.size(), 3u);
    const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
    const std::string nl = "\r\n";
    {
        std::ofstream cal(dir / "m.cal", std::ios::binary);
        cal << "Roamkit cal" << nl << "201" << nl << "Blatt" << nl << "200 150" << nl << "0.0 0.0 " << semi(ll[0].first)
            << " " << semi(ll[0].second) << " A" << nl << "200.0 150.0 " << semi(ll[1].first) << " "
            << semi(ll[1].second) << " B" << nl << "0.0" << nl << "0" << nl << nl;
        std::ofstream wpt(dir / "p.wpt", std::ios::binary);
        wpt << "OziExplorer Waypoint File Version 1.1" << nl << "WGS 84" << nl << "Reserved 2" << nl << "Reserved 3"
            << nl;
        // The meeting point, and the picture's corners (south-west, north-east) as waypoints.
        const char* names[] = {"SW", "NE", "MEET"};
        for (size_t k = 0; k < 3; ++k) {
            const size_t i = (k + 2) % 3;   // MEET first
            char row[160];
            test::c_snprintf(row, sizeof row, "%zu,%s,%.9f,%.9f,,0,1,3,0,65535,%s,0,0,0,-777,6,0,17", k + 1, names[i],
                          ll[i].first, ll[i].second, names[i]);
            wpt << row << nl;
        }
    }
    // Pixel (120, 90) counts from the bottom-left corner: row 60 from the top.
    const QRgb nw = qRgb(255, 0, 0), ne = qRgb(0, 160, 0), sw = qRgb(0, 0, 255), se = qRgb(200, 200, 0);
    QImage pic(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) pic.setPixel(x, y, y < 60 ? (x < 120 ? nw : ne) : (x < 120 ? sw : se));
    ASSERT_TRUE(pic.save(QString::fromStdString(out("m.bmp")), "BMP"));

    char centre[64];
    test::c_snprintf(centre, sizeof centre, "\"%.9f %.9f\"", ll[2].first, ll[2].second);
    const ShellRun r = probe("--wp " + out("p.wpt") + " --map " + out("m.cal") + " --format 3 --scale 50000 --center " +
                             centre + " --options zeigen_w=0 --out " + out("a.png") + " --positions");
    ASSERT_EQ(r.status, 0);
    std::istringstream is(r.out);
    std::string kind, name;
    double x = 0, y = 0;
    ASSERT_TRUE(is >> kind >> name >> x >> y);
    ASSERT_EQ(name, "MEET");
    // Drawn in the UTM grid of --format 3: the corners lie 4000 m east and 3000 m north of each
    // other in the grid, 80 by 60 mm at 1 : 50 000 (a drawing in degrees: 79.9 by 60.05 mm).
    std::map<std::string, std::pair<double, double>> corner;
    for (std::string k, n; is >> k >> n;) is >> corner[n].first >> corner[n].second;
    ASSERT_TRUE(corner.count("SW") && corner.count("NE")) << r.out;
    EXPECT_NEAR(corner["NE"].first - corner["SW"].first, 80.0, 0.01);
    EXPECT_NEAR(corner["SW"].second - corner["NE"].second, 60.0, 0.01);
    const QImage img(QString::fromStdString(out("a.png")));
    ASSERT_FALSE(img.isNull());
    // One millimetre (2.5 picture pixels) from the meeting point in each quarter, 0.1 mm per pixel.
    const auto at = [&](double dx, double dy) {
        return img.pixel(int(std::lround((x + dx) * 10)), int(std::lround((y + dy) * 10)));
    };
    EXPECT_EQ(at(-1, -1), nw);
    EXPECT_EQ(at(1, -1), ne);
    EXPECT_EQ(at(-1, 1), sw);
    EXPECT_EQ(at(1, 1), se);
    // The picture's edges: 4 km by 3 km are 80 by 60 mm at 1 : 50 000; pixel (120, 90) lies
    // 48 mm from its west edge and 36 mm from its south edge.
    EXPECT_NE(at(-48.5, -1), nw);
    EXPECT_EQ(at(-47.5, -1), nw);
    EXPECT_EQ(at(31.5, -1), ne);
    EXPECT_NE(at(32.5, -1), ne);
    EXPECT_EQ(at(-1, 35.5), sw);
    EXPECT_NE(at(-1, 36.5), sw);
    EXPECT_EQ(at(-1, -23.5), nw);
    EXPECT_NE(at(-1, -24.5), nw);
}

// Point texts from a track file (a line of code 3 names the point after it): a long text is
// wrapped at the blank nearest character 20, a short one stays one line.
TEST_F(MapProbe, PointTextsOfATrackAreWrittenBesideTheirPoints)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdftotext").status == 0, "pdftotext");
    const fs::path plt = dir / "texts.plt";
    {
        std::FILE* f = std::fopen(plt.c_str(), "w");
        std::fputs(
            "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
            "0,2,255,Texte,0,0,2,8421376\r\n0\r\n"
            "47.000000,8.000000,1,1312.3,45444.4187500,,\r\n"
            "0,0,3,Gipfelkreuz am Rand des Waldes\r\n"
            "47.004500,8.000000,0,1394.4,45444.4222222,,\r\n"
            "0,0,3,Brunnen\r\n"
            "47.009000,8.004000,0,1400.0,45444.4257000,,\r\n",
            f);
        std::fclose(f);
    }
    // Both paths relative to the folder the probe is called from.
    const ShellRun r = sh("cd " + dir.string() + " && env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " +
                          probe_exe.string() +
                          " --track texts.plt --format 0 --scale 25000 --center \"47.0045 8.002\""
                          " --options zeigen_txt=1 --out t.pdf 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines;
    std::istringstream is(pdf_text(out("t.pdf")));
    for (std::string l; std::getline(is, l);) lines.push_back(l);
    const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("Gipfelkreuz am Rand")) << pdf_text(out("t.pdf"));
    EXPECT_TRUE(has("des Waldes"));
    EXPECT_TRUE(has("Brunnen"));
}

// An empty sheet is not printed unless empty sheets are wanted: the probe then writes no PDF,
// and says so with status 1 instead of ending as if it had written one.
TEST_F(MapProbe, EmptySheetGivesNoPageUnlessEmptySheetsAreWanted)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdfinfo").status == 0, "pdfinfo");
    // A view far away from every object, and one of nothing at all.
    const std::string far = "--wp " + (fixtures / "tour.wpt").string() + " --track " +
                            (fixtures / "tour.plt").string() + " --format 0 --scale 25000 --center \"40 20\" ";
    const std::string nothing = "--format 0 --scale 25000 --center \"47 8\" ";
    for (const std::string& view : {far, nothing}) {
        SCOPED_TRACE(view);
        const ShellRun r = sh("env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " " + view +
                              "--out " + out("none.pdf") + " 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("nothing was drawn on the sheet, so no PDF was written"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(out("none.pdf")));
        ASSERT_EQ(probe(view + "--options OK_leer=1 --out " + out("empty.pdf")).status, 0);
        EXPECT_EQ(pdf_pages(out("empty.pdf")), 1);
        fs::remove(out("empty.pdf"));
    }
}

// Fine scales draw around their centre in degree and grid formats alike: the program's own
// positions there are whole metres (grid) or single-precision radians (degrees), and the
// centre lies within two metres on the ground of the middle of the frame. A waypoint on the
// centre is listed there.
TEST_F(MapProbe, FineScalesDrawAroundTheCentre)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    const std::string nl = "\r\n";
    {
        std::ofstream wpt(dir / "c.wpt", std::ios::binary);
        wpt << "OziExplorer Waypoint File Version 1.1" << nl << "WGS 84" << nl << "Reserved 2" << nl << "Reserved 3"
            << nl << "1,MITTE,47.015000000,8.000000000,,0,1,3,0,65535,MITTE,0,0,0,-777,6,0,17" << nl;
    }
    for (const long scale : {500L, 1000L, 2000L})
        for (const int format : {0, 1, 3, 5, 7}) {
            SCOPED_TRACE(testing::Message() << "1 : " << scale << ", format " << format);
            const ShellRun r = probe("--wp " + out("c.wpt") + " --format " + std::to_string(format) + " --scale " +
                                     std::to_string(scale) + " --center \"47.015 8.0\" --out " + out("f.png") +
                                     " --positions");
            ASSERT_EQ(r.status, 0);
            std::istringstream is(r.out);
            std::string kind, name;
            double x = 0, y = 0;
            ASSERT_TRUE(is >> kind >> name >> x >> y) << r.out;
            EXPECT_EQ(name, "MITTE");
            const double allowed = std::max(0.5, 2000.0 / double(scale));
            EXPECT_LE(std::hypot(x - 278.9 / 2, y - 197.4 / 2), allowed + 0.5);   // the sheet's middle, framed
            EXPECT_TRUE(fs::exists(out("f.png")));
            fs::remove(out("f.png"));
        }
}

TEST_F(MapProbe, ATinyMilestoneStepEndsAndLabelsEachPointAtMostOnce)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdftotext").status == 0, "pdftotext");
    const ShellRun r = probe(tour("--options zeigen_meil=1 meil_feld=0.0000001 OK_leer=1 --out " + out("m.pdf")));
    ASSERT_EQ(r.status, 0);
    std::istringstream is(pdf_text(out("m.pdf")));
    int labels = 0;   // milestone texts: "0.0", "0.1", ..., "3.40 km"
    const std::regex milestone("[0-9]+[.,][0-9]+( km)?");   // the separator of the probe's locale
    for (std::string l; std::getline(is, l);) labels += std::regex_match(l, milestone);
    EXPECT_GT(labels, 30);
    EXPECT_LE(labels, 35);   // one for each of the 35 points at most
}

TEST_F(MapProbe, BadCallsAndUnreadableFilesExitWithTwo)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    const std::string missing = out("missing.plt");
    const fs::path junk = dir / "junk.plt";
    {
        std::FILE* f = std::fopen(junk.c_str(), "w");
        std::fputs("no track here\n", f);
        std::fclose(f);
    }
    const std::string cases[] = {
        "",                                                                                // nothing
        "--format 0 --scale 50000 --center \"47 8\" --out " + out("x.png") + " --bogus",   // unknown argument
        "--format 0 --scale 50000 --center \"47\" --out " + out("x.png"),                  // half a centre
        "--format 0 --scale 50000 --center \"47 8\" --out " + out("x.bmp"),                // unknown output type
        "--format 0 --scale 50000 --center \"47 8\" --options nonsense=1 --out " + out("x.png"),
        "--track " + missing + " --format 0 --scale 50000 --center \"47 8\" --out " + out("x.png"),
        "--track " + junk.string() + " --format 0 --scale 50000 --center \"47 8\" --out " + out("x.png"),
        "--track " + (fixtures / "tour_README.txt").string() + " --format 0 --scale 50000 --center \"47 8\" --out " +
            out("x.png"),
    };
    for (const std::string& c : cases) EXPECT_EQ(probe(c).status, 2) << c;
    EXPECT_FALSE(fs::exists(out("x.png")));
}

// A map whose picture is missing, a folder or no picture, and views that reach past 180 degrees
// (a centre near the date line; a sheet wider than the whole earth at the equator's south-west
// corner): a message naming the picture or the view on standard error, status 2, no picture.
TEST_F(MapProbe, UnusableMapPicturesAndViewsPastTheDateLineExitWithTwoAndSaySo)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    const std::string nl = "\r\n";
    const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
    for (const char* n : {"missing", "folder", "junk"}) {
        std::ofstream cal(dir / (std::string(n) + ".cal"), std::ios::binary);
        cal << "Roamkit cal" << nl << "201" << nl << "T" << nl << "100 100" << nl << "0.0 0.0 " << semi(47.0) << " "
            << semi(8.0) << " A" << nl << "100.0 100.0 " << semi(47.1) << " " << semi(8.15) << " B" << nl << "0.0" << nl
            << "100" << nl << nl;
    }
    fs::create_directory(dir / "folder.bmp");
    std::ofstream(dir / "junk.jpg", std::ios::binary) << "not a picture";
    const std::string view = " --format 0 --scale 50000 --center \"47.05 8.07\" --out " + out("x.png");
    const std::string wp = "--wp " + (fixtures / "tour.wpt").string() + " --format 0 --out " + out("x.png");
    const struct {
        std::string args, said;
    } cases[] = {
        {"--map " + out("missing.cal") + view, out("missing.bmp")},
        {"--map " + out("folder.cal") + view, out("folder.bmp")},
        {"--map " + out("junk.cal") + view, out("junk.jpg")},
        {wp + " --scale 50000 --center \"47 179.99\"", "47 179.99"},
        {wp + " --scale 50000 --center \"0 180\"", "0 180"},
        {wp + " --scale 50000 --center \"-47 -180\"", "-47 -180"},
        {wp + " --scale 100000000 --center \"0 0\"", "1 : 100000000"},
        {wp + " --scale 100000000 --sheet 2000x2000 --center \"47 8\"", "1 : 100000000"},
    };
    for (const auto& c : cases) {
        const ShellRun r = sh("env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " " + c.args +
                              " 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find("map_probe: "), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_FALSE(fs::exists(out("x.png"))) << c.args;
    }
}

// The probe's exit status tells a drawing made apart from a box shown on the way: a folder of
// a red map g (47.0 .. 47.1 N) and a map b (47.0 .. 47.2 N, nearest the view's centre at
// 47.08 N) drawn with "Beste Karte aus diesem Ordner". With b's picture cut in its rows, b is
// told and left out and g is drawn: status 3 and the picture written (before: status 1 and no
// picture). With b whole, b is drawn: status 0. b's picture is a top-down BMP, all blue,
// laid out from the BMP description (40-byte header, height -100, 24-bit rows of 300 bytes);
// drawn as the current map it is blue too (before, its size was taken for an empty one and
// nothing was drawn). A current map whose two calibration points lie on one pixel stops the
// drawing: status 1, no picture.
TEST_F(MapProbe, TheExitStatusTellsADrawingMadeApartFromABoxShown)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    const std::string nl = "\r\n";
    const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
    const auto cal = [&](const fs::path& f, double lat0, double lat1, double px1) {
        std::ofstream(f, std::ios::binary)
            << "Roamkit cal" << nl << "201" << nl << "T" << nl << "100 100" << nl << "0.0 0.0 " << semi(lat0) << " "
            << semi(8.0) << " A" << nl << px1 << ".0 " << px1 << ".0 " << semi(lat1) << " " << semi(8.15) << " B" << nl
            << "0.0" << nl << "100" << nl << nl;
    };
    std::string bmp = "BM";
    const auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bmp += char((v >> (8 * i)) & 0xFF);
    };
    put(54 + 30000, 4), put(0, 4), put(54, 4);
    put(40, 4), put(100, 4), put(uint32_t(-100), 4), put(1, 2), put(24, 2), put(0, 4), put(30000, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int i = 0; i < 10000; ++i) bmp += std::string("\xC0\x00\x00", 3);   // blue, green, red
    {
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString(out("g.bmp")), "BMP"));
    }
    cal(dir / "g.cal", 47.0, 47.1, 100);
    cal(dir / "b.cal", 47.0, 47.2, 100);
    fs::create_directories(dir / "one");
    cal(dir / "one" / "p.cal", 47.0, 47.2, 0);   // both points on pixel 0, 0
    std::ofstream(dir / "one" / "p.bmp", std::ios::binary) << bmp;
    const std::string view = " --format 0 --scale 50000 --center \"47.08 8.075\" --out " + out("x.png");
    const std::string best = " --options zeigen_k_best=1";
    const struct {
        const char* what;
        std::string picture, args;
        int status;
        QRgb centre;   // the sheet's middle; 0: no picture written
    } cases[] = {
        {"b cut in its rows, best map", bmp.substr(0, bmp.size() / 2), "--map " + out("g.cal") + best, 3,
         qRgb(255, 0, 0)},
        {"b whole, best map", bmp, "--map " + out("g.cal") + best, 0, qRgb(0, 0, 192)},
        {"b whole, the current map", bmp, "--map " + out("b.cal"), 0, qRgb(0, 0, 192)},
        {"a current map without extent", bmp, "--map " + (dir / "one" / "p.cal").string(), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "b.bmp", std::ios::binary) << c.picture;
        fs::remove(out("x.png"));
        const ShellRun r = sh("env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " " + c.args +
                              view + " 2>&1 >/dev/null");
        EXPECT_EQ(r.status, c.status) << r.out;
        if (c.status == 3) {
            EXPECT_NE(r.out.find(out("b.bmp")), std::string::npos) << r.out;
        }   // the box, naming b
        if (c.status == 0) {
            EXPECT_EQ(r.out.find("map_probe: "), std::string::npos) << r.out;
        }
        if (!c.centre) {
            EXPECT_FALSE(fs::exists(out("x.png")));
            continue;
        }
        const QImage img(QString::fromStdString(out("x.png")));
        EXPECT_FALSE(img.isNull());
        if (!img.isNull()) {
            EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2), c.centre);
        }
    }
}

// Map pictures whose readers warn of something harmless, and pictures that lose pixels, as the
// map b nearest the view (47.0 .. 47.2 N) beside a red map g, drawn with "Beste Karte aus diesem
// Ordner": a picture that decodes whole is drawn (status 0, b's blue in the middle), one that
// loses pixels or cannot be decoded is told naming it and g is drawn (status 3, red).
// The pictures: 100 x 100 pixels, a band of a green-to-cyan gradient over blue #0000C0, written by
// ImageMagick (the command below), then changed by hand: the JPEG with 3 bytes put before its end
// marker (libjpeg: "extraneous bytes before marker 0xd9"), with the major version of its JFIF
// segment (the byte after "JFIF\0") set to 3 (libjpeg: "unknown JFIF revision number"), with
// the last three bytes of its scan header (spectral range, approximation) set to 0 (libjpeg:
// "Invalid SOS parameters for sequential JPEG"), and
// either of them cut halfway through its scan and closed by an end marker, a progressive JPEG
// (`-interlace JPEG`) with 5 bytes put before its second scan, and that one cut in its last
// scan and closed by an end marker, and that one without its fifth scan; the GIF with its
// LZW code size (the byte after the picture's descriptor and colour table, walked by the GIF
// description) set to 0 or 12, with its picture's width (descriptor bytes 5-6) set to 0, and a
// file b.gif holding the JPEG's bytes. The judge of a JPEG is ImageMagick's pixel compare with
// the clean picture (`compare -quiet -metric AE`, 0 pixels differ for a whole one).
// Before: the JPEG with the bytes before its end marker was refused, the cut one with the JFIF
// version 3 was drawn (half grey) with no box, so was the cut one with the zeroed scan bytes,
// as was the progressive one missing a scan, and the GIFs were drawn black or wrong with no box.
// Also: the JPEG and one with a restart marker after every second row of blocks (the fixture
// restart.jpg, its README gives the commands) without their end marker (all pixels there), the
// latter with 3 bytes put before its first restart marker, and that one cut in its scan, with
// and without an end marker; the JPEG cut in its scan without an end marker, and the progressive
// one ending with the coded data of its fifth scan. Before, the JPEGs without their end marker
// were refused, and the one with the 3 bytes, cut and closed by an end marker, was drawn with
// a third of it grey (the bytes were the decoder's first warning, which hid the rest).
TEST_F(MapProbe, APictureIsRefusedOnlyForLostPixels)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v convert >/dev/null && command -v compare >/dev/null && echo yes").out == "yes\n",
                      "ImageMagick's convert and compare");
    const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
    const auto cal = [&](const std::string& name, double lat1) {
        std::ofstream(out(name), std::ios::binary)
            << "Roamkit cal\r\n201\r\nT\r\n100 100\r\n0.0 0.0 " << semi(47.0) << " " << semi(8.0)
            << " A\r\n100.0 100.0 " << semi(lat1) << " " << semi(8.15) << " B\r\n0.0\r\n100\r\n\r\n";
    };
    cal("g.cal", 47.1);
    cal("b.cal", 47.2);
    {
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString(out("g.bmp")), "BMP"));
    }
    const auto made = [&](const std::string& name, const std::string& options) {
        const std::string f = out("src-" + name);
        EXPECT_EQ(sh("convert \\( -size 16x100 gradient:'#00ff00-#00ffff' -rotate 90 \\) \\( -size 100x84 "
                     "xc:'#0000c0' \\) -append -alpha off " +
                     options + " '" + f + "'")
                      .status,
                  0);
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string jpg = made("p.jpg", "-quality 90"), gif = made("p.gif", "-colors 64");
    const std::string prog = made("i.jpg", "-quality 90 -interlace JPEG");
    ASSERT_GT(jpg.size(), 500u);
    ASSERT_EQ(jpg.substr(jpg.size() - 2), "\xFF\xD9");
    const size_t jfif = jpg.find(std::string("JFIF\0", 5));
    ASSERT_NE(jfif, std::string::npos);
    const std::string extra = jpg.substr(0, jpg.size() - 2) + "\x12\x34\x56\xFF\xD9";
    std::string v3 = jpg;
    v3[jfif + 5] = 3;
    // the scan header's spectral range and approximation bytes (its last three) zeroed, as some
    // writers leave them in a sequential JPEG (libjpeg: "Invalid SOS parameters for sequential JPEG")
    std::string sos0 = jpg;
    {
        const size_t sos = jpg.find("\xFF\xDA");
        ASSERT_NE(sos, std::string::npos);
        const size_t end = sos + 2 + (size_t(uint8_t(jpg[sos + 2])) << 8 | uint8_t(jpg[sos + 3]));
        sos0.replace(end - 3, 3, std::string(3, '\0'));
    }
    const auto cut = [](const std::string& b) {
        return b.substr(0, (b.rfind("\xFF\xDA") + b.size()) / 2) + "\xFF\xD9";
    };
    // the progressive JPEG with 5 bytes before its second scan's header
    const size_t second_scan = prog.find("\xFF\xDA", prog.find("\xFF\xDA") + 2);
    ASSERT_NE(second_scan, std::string::npos);
    const std::string prog_extra = prog.substr(0, second_scan) + "\x11\x22\x33\x44\x55" + prog.substr(second_scan);
    // the progressive JPEG with its fifth scan (header and data) taken out (libjpeg: "Inconsistent
    // progression sequence" at the next one)
    std::vector<size_t> scans;
    for (size_t k = prog.find("\xFF\xDA"); k != std::string::npos; k = prog.find("\xFF\xDA", k + 2)) scans.push_back(k);
    ASSERT_GE(scans.size(), 6u);
    const std::string prog_gap = prog.substr(0, scans[4]) + prog.substr(scans[5]);
    // the GIF's LZW code size and its picture's descriptor
    size_t at = 13;
    const auto u = [&](size_t k) { return unsigned(uint8_t(gif.at(k))); };
    if (u(10) & 0x80) at += 3u << ((u(10) & 7) + 1);
    while (u(at) == 0x21) {
        for (at += 2; u(at) != 0;) at += u(at) + 1;
        ++at;
    }
    ASSERT_EQ(u(at), 0x2Cu);
    const size_t descriptor = at;
    at += 10 + ((u(at + 9) & 0x80) ? 3u << ((u(at + 9) & 7) + 1) : 0u);
    ASSERT_GE(u(at), 2u);
    ASSERT_LE(u(at), 8u);
    std::string gif0 = gif, gif12 = gif, gif_w0 = gif;
    gif0[at] = 0;
    gif12[at] = 12;
    gif_w0[descriptor + 5] = gif_w0[descriptor + 6] = 0;
    // the JPEG with a restart marker after every second row of blocks (the fixture's README), and that one
    // with 3 bytes put before its first restart marker
    std::string rst;
    {
        std::ifstream in(fixtures / "restart.jpg", std::ios::binary);
        rst.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::ofstream(out("src-r.jpg"), std::ios::binary) << rst;
    }
    const size_t rst0 = rst.find("\xFF\xD0");
    ASSERT_NE(rst0, std::string::npos);
    ASSERT_GT(rst0, rst.rfind("\xFF\xDA"));
    ASSERT_LT(rst0, (rst.rfind("\xFF\xDA") + rst.size()) / 2);   // the cut lies after it
    const std::string rst_extra = rst.substr(0, rst0) + "\x12\x34\x56" + rst.substr(rst0);
    const auto no_end = [](const std::string& b) { return b.substr(0, b.size() - 2); };
    // the progressive JPEG ending with its fifth scan's coded data (no end marker): up to the
    // first marker after that scan that is no stuffed zero
    size_t fifth_end = scans[4] + 2 + (size_t(uint8_t(prog[scans[4] + 2])) << 8 | uint8_t(prog[scans[4] + 3]));
    while (!(uint8_t(prog[fifth_end]) == 0xFF && uint8_t(prog[fifth_end + 1]) != 0)) ++fifth_end;
    const std::string prog_five = prog.substr(0, fifth_end);
    const struct {
        const char* what;
        std::string name, bytes;
        bool whole;
        const char* clean = "src-p.jpg";   // a JPEG's clean picture
    } cases[] = {
        {"the JPEG as written", "b.jpg", jpg, true},
        {"the JPEG with 3 bytes before its end marker", "b.jpg", extra, true},
        {"the JPEG with JFIF version 3", "b.jpg", v3, true},
        {"the JPEG cut in its scan, then an end marker", "b.jpg", cut(jpg), false},
        {"the JPEG with JFIF version 3 cut in its scan, then an end marker", "b.jpg", cut(v3), false},
        {"the JPEG with 3 bytes before its end marker cut in its scan, then an end marker", "b.jpg", cut(extra), false},
        {"the JPEG with its scan's spectral bytes zeroed", "b.jpg", sos0, true},
        {"the same cut in its scan, then an end marker", "b.jpg", cut(sos0), false},
        {"the progressive JPEG with 5 bytes before its second scan", "b.jpg", prog_extra, true, "src-i.jpg"},
        {"the same cut in its last scan, then an end marker", "b.jpg", cut(prog_extra), false, "src-i.jpg"},
        {"the progressive JPEG without its fifth scan", "b.jpg", prog_gap, false, "src-i.jpg"},
        {"the JPEG without its end marker", "b.jpg", no_end(jpg), true},
        {"the JPEG cut in its scan, without an end marker", "b.jpg", no_end(cut(jpg)), false},
        {"the progressive JPEG ending with its fifth scan, without an end marker", "b.jpg", prog_five, false,
         "src-i.jpg"},
        {"the JPEG with restart markers", "b.jpg", rst, true, "src-r.jpg"},
        {"the JPEG with restart markers without its end marker", "b.jpg", no_end(rst), true, "src-r.jpg"},
        {"the JPEG with 3 bytes before its first restart marker", "b.jpg", rst_extra, true, "src-r.jpg"},
        {"the same cut in its scan, then an end marker", "b.jpg", cut(rst_extra), false, "src-r.jpg"},
        {"the same cut in its scan, without an end marker", "b.jpg", no_end(cut(rst_extra)), false, "src-r.jpg"},
        {"the JPEG with restart markers cut in its scan, then an end marker", "b.jpg", cut(rst), false, "src-r.jpg"},
        {"the GIF as written", "b.gif", gif, true},
        {"the GIF with an LZW code size of 0", "b.gif", gif0, false},
        {"the GIF with an LZW code size of 12", "b.gif", gif12, false},
        {"the GIF with a picture 0 pixels wide", "b.gif", gif_w0, false},
        {"a JPEG named b.gif", "b.gif", jpg, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(out("b.jpg"));
        fs::remove(out("b.gif"));
        std::ofstream(out(c.name), std::ios::binary) << c.bytes;
        if (c.name == "b.jpg") {   // ImageMagick's judgement: the pixels differing from the clean picture
            const ShellRun differ = sh("compare -quiet -metric AE '" + out(c.clean) + "' '" + out(c.name) +
                                       "' null: 2>&1 >/dev/null");
            EXPECT_EQ(differ.out == "0", c.whole) << differ.out;
        }
        fs::remove(out("x.png"));
        const ShellRun r = sh("env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " --map " +
                              out("g.cal") +
                              " --options zeigen_k_best=1 --format 0 --scale 50000 --center \"47.08 8.075\" --out " +
                              out("x.png") + " 2>&1 >/dev/null");
        EXPECT_EQ(r.status, c.whole ? 0 : 3) << r.out;
        if (!c.whole) {
            EXPECT_NE(r.out.find(out(c.name)), std::string::npos) << r.out;
        }
        const QImage img(QString::fromStdString(out("x.png")));
        ASSERT_FALSE(img.isNull());
        const QRgb m = img.pixel(img.width() / 2, img.height() / 2);
        if (c.whole) {
            EXPECT_TRUE(qBlue(m) > 150 && qRed(m) < 60) << std::hex << m;
        } else {
            EXPECT_EQ(m, qRgb(255, 0, 0)) << std::hex << m;
        }
    }
}

// A map with a GIF and a JPEG of its name beside its calibration file: the probe draws the
// picture the program opens (.bmp, then .jpg, then .gif), the JPEG (red); before, the probe
// looked in its own order and drew the GIF (blue).
TEST_F(MapProbe, TheCurrentMapsPictureIsTheOneTheProgramOpens)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v convert >/dev/null && echo yes").out == "yes\n", "ImageMagick's convert");
    const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
    ASSERT_EQ(sh("convert -size 100x100 xc:'#0000c0' '" + out("m.gif") + "' && convert -size 100x100 xc:'#ff0000' '" +
                 out("m.jpg") + "'")
                  .status,
              0);
    std::ofstream(out("m.cal"), std::ios::binary)
        << "Roamkit cal\r\n201\r\nT\r\n100 100\r\n0.0 0.0 " << semi(47.0) << " " << semi(8.0) << " A\r\n100.0 100.0 "
        << semi(47.2) << " " << semi(8.15) << " B\r\n0.0\r\n100\r\n\r\n";
    const ShellRun r = probe("--map " + out("m.cal") + " --format 0 --scale 250000 --center \"47.1 8.075\" --out " +
                             out("x.png"));
    EXPECT_EQ(r.status, 0) << r.out;
    const QImage img(QString::fromStdString(out("x.png")));
    ASSERT_FALSE(img.isNull());
    const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
    EXPECT_TRUE(qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) << std::hex << c;
}

// ---- the PDF's own drawing ----------------------------------------------------------------------

// The paths a PDF page paints, in points from the page's bottom-left corner: each subpath's
// points (curves by their end points and control points), and whether it was stroked or filled.
struct PdfPath {
    std::vector<std::vector<std::pair<double, double>>> subpaths;
    bool stroked = false, filled = false, curved = false;
    std::array<double, 3> fill{0, 0, 0};   // the fill colour (0 .. 1 each) when filled
};

// Qt writes the page contents deflated: every FlateDecode stream that reads as page contents
// (painting operators, no font or picture data) is inflated and run through the path operators
// with the current transformation (q, Q, cm); text objects are skipped.
std::vector<PdfPath> pdf_paths(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<PdfPath> paths;
    for (size_t at = 0; (at = pdf.find("stream", at)) != std::string::npos;) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
            at += 6;
            continue;
        }
        const size_t dict = pdf.rfind("<<", at);
        const std::string head = pdf.substr(dict, at - dict);
        size_t begin = at + 6;
        if (pdf[begin] == '\r') ++begin;
        if (pdf[begin] == '\n') ++begin;
        const size_t end = pdf.find("endstream", begin);
        if (end == std::string::npos) break;
        at = end + 9;
        if (head.find("/FlateDecode") == std::string::npos || head.find("/Subtype") != std::string::npos ||
            head.find("/Length1") != std::string::npos)
            continue;
        const std::string raw = pdf.substr(begin, end - begin);
        QByteArray z(4, '\0');
        const uint32_t guess = uint32_t(std::min<size_t>(raw.size() * 20, 64u << 20));
        for (int i = 0; i < 4; ++i) z[i] = char(guess >> (24 - 8 * i));
        z.append(raw.data(), qsizetype(raw.size()));
        const QByteArray plain = qUncompress(z);
        const std::string ops(plain.constData(), size_t(plain.size()));

        std::istringstream toks(ops);
        using M = std::array<double, 6>;
        M ctm{1, 0, 0, 1, 0, 0};
        std::vector<M> saved;
        std::vector<double> num;
        PdfPath cur;
        auto point = [&](double x, double y) {
            return std::make_pair(ctm[0] * x + ctm[2] * y + ctm[4], ctm[1] * x + ctm[3] * y + ctm[5]);
        };
        std::array<double, 3> fill{0, 0, 0};
        std::vector<std::array<double, 3>> fills;   // saved with q, restored with Q
        auto paint = [&](bool stroke, bool filled) {
            cur.stroked = stroke, cur.filled = filled;
            if (filled) cur.fill = fill;
            if (stroke || filled) paths.push_back(cur);
            cur = PdfPath{};
        };
        bool in_text = false;
        for (std::string t; toks >> t;) {
            if (in_text) {
                if (t == "ET") in_text = false;
                continue;
            }
            char* e = nullptr;
            const double v = test::c_strtod(t.c_str(), &e);
            if (e && *e == '\0' && !t.empty()) {
                num.push_back(v);
                continue;
            }
            auto arg = [&](size_t i, size_t n) { return num.size() >= n ? num[num.size() - n + i] : 0.0; };
            if (t == "BT") in_text = true;
            else if (t == "q") saved.push_back(ctm), fills.push_back(fill);
            else if (t == "Q" && !saved.empty()) {
                ctm = saved.back(), saved.pop_back();
                if (!fills.empty()) fill = fills.back(), fills.pop_back();
            } else if ((t == "scn" || t == "sc" || t == "rg") && num.size() >= 3)
                fill = {arg(0, 3), arg(1, 3), arg(2, 3)};
            else if (t == "g" && !num.empty()) fill = {arg(0, 1), arg(0, 1), arg(0, 1)};
            else if (t == "cm" && num.size() >= 6) {
                const M m{arg(0, 6), arg(1, 6), arg(2, 6), arg(3, 6), arg(4, 6), arg(5, 6)};
                ctm = M{m[0] * ctm[0] + m[1] * ctm[2],          m[0] * ctm[1] + m[1] * ctm[3],
                        m[2] * ctm[0] + m[3] * ctm[2],          m[2] * ctm[1] + m[3] * ctm[3],
                        m[4] * ctm[0] + m[5] * ctm[2] + ctm[4], m[4] * ctm[1] + m[5] * ctm[3] + ctm[5]};
            } else if (t == "m" && num.size() >= 2) cur.subpaths.push_back({point(arg(0, 2), arg(1, 2))});
            else if (t == "l" && num.size() >= 2 && !cur.subpaths.empty())
                cur.subpaths.back().push_back(point(arg(0, 2), arg(1, 2)));
            else if (t == "c" && num.size() >= 6 && !cur.subpaths.empty()) {
                for (int i = 0; i < 3; ++i) cur.subpaths.back().push_back(point(arg(2 * i, 6), arg(2 * i + 1, 6)));
                cur.curved = true;
            } else if (t == "re" && num.size() >= 4) {
                const double x = arg(0, 4), y = arg(1, 4), w = arg(2, 4), h = arg(3, 4);
                cur.subpaths.push_back({point(x, y), point(x + w, y), point(x + w, y + h), point(x, y + h)});
            } else if (t == "S" || t == "s") paint(true, false);
            else if (t == "f" || t == "F" || t == "f*") paint(false, true);
            else if (t == "B" || t == "B*" || t == "b" || t == "b*") paint(true, true);
            else if (t == "n") paint(false, false);
            num.clear();
        }
    }
    return paths;
}

// Random sheets (a fixed sequence per seed): 200 to 1000 waypoints round 47 N 8 E at 1 : 2000 to
// 1 : 25 000, in UTM (positions in whole metres put many of them, and their leaders' steps, on
// exact halves of the hit grid's millimetre cells) and in degrees, labelled with their names
// alone or with comments. On the printed page (the PDF's own strokes and discs) no leader passes
// inside the disc of a waypoint other than its own, unless its own waypoint lies inside that
// disc too. Before, diagonal leaders passed 0.35 to 0.47 mm from waypoints in the corner cells of
// their steps (a step reads its cell and the four beside it), and a leader from one of two
// waypoints sharing a cell crossed the other's disc.
TEST_F(MapProbe, NoLeaderCrossesTheDiscOfAnotherWaypoint)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    const double mm = 72 / 25.4;
    const unsigned seeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const char* notes[] = {"Hut by the lake", "812 m", "Summit cross of the northern ridge", "Bridge"};
    int leaders_seen = 0;
    for (const unsigned seed : seeds) {
        uint32_t r = seed * 2654435761u;
        auto next = [&] {
            r = r * 1664525u + 1013904223u;
            return double(r >> 8) / double(1u << 24);
        };
        const long scale = 2000 + 500 * long(next() * 47);
        const int count = 200 + int(next() * 801);
        const bool utm = seed % 2 == 1, comments = seed % 4 >= 2;
        const std::string what = "seed " + std::to_string(seed) + ": 1:" + std::to_string(scale) + ", " +
                                 std::to_string(count) + " waypoints" + (utm ? ", UTM" : ", degrees") +
                                 (comments ? ", with comments" : "");
        SCOPED_TRACE(what);
        // Spread over a sheet of about 260 x 180 mm (zone 32): 111.2 km a degree of latitude, 75.9
        // km a degree of longitude there.
        const double half_lat = 0.09 * double(scale) / 111200, half_lon = 0.13 * double(scale) / 75900;
        std::ostringstream wpt;
        wpt << "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
        for (int i = 0; i < count; ++i) {
            const double lat = 47 + (2 * next() - 1) * half_lat;
            const double lon = 8 + (2 * next() - 1) * half_lon;
            char line[200];
            test::c_snprintf(line, sizeof line, "%d,L%03d,%.6f,%.6f,,0,1,3,0,65535,%s,0,0,0,-777,6,0,17\r\n", i + 1, i,
                          lat, lon, comments ? notes[i % 4] : "");
            wpt << line;
        }
        std::ofstream(dir / "l.wpt", std::ios::binary) << wpt.str();
        const ShellRun run = probe(
            "--wp " + out("l.wpt") + " --format " + (utm ? "3" : "0") + " --scale " + std::to_string(scale) +
            " --center \"47 8\" --options zeigen_wk=" + (comments ? "1" : "0") + " --out " + out("l.pdf"));
        ASSERT_EQ(run.status, 0);
        struct Disc {
            double x, y, r;
        };
        std::vector<Disc> discs;
        std::vector<PdfPath> lines;
        for (const PdfPath& p : pdf_paths(out("l.pdf"))) {
            if (p.filled && p.curved && p.subpaths.size() == 1) {
                double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
                for (const auto& [x, y] : p.subpaths[0]) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
                // the black discs of the waypoints, 0.5 mm across the middle
                if (std::abs((x1 - x0) / 2 - 0.5 * mm) < 0.05 * mm && std::abs((y1 - y0) / 2 - 0.5 * mm) < 0.05 * mm)
                    discs.push_back({(x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2});
            } else if (p.stroked && !p.curved && p.subpaths.size() == 1 && p.subpaths[0].size() == 2) {
                lines.push_back(p);
            }
        }
        ASSERT_GE(discs.size(), size_t(count) * 9 / 10) << "discs found in the PDF";
        for (const PdfPath& l : lines) {
            const auto [ax, ay] = l.subpaths[0][0];
            const auto [bx, by] = l.subpaths[0][1];
            // a leader starts at the centre of its waypoint's disc
            const auto own = std::find_if(discs.begin(), discs.end(),
                                          [&](const Disc& d) { return std::hypot(d.x - ax, d.y - ay) < 0.02 * mm; });
            if (own == discs.end()) continue;
            ++leaders_seen;
            const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            for (const Disc& d : discs) {
                // (its own waypoint inside this disc: the leader starts inside it)
                if (std::hypot(d.x - own->x, d.y - own->y) < d.r) continue;
                const double t = len2 > 0
                                     ? std::clamp(((d.x - ax) * (bx - ax) + (d.y - ay) * (by - ay)) / len2, 0.0, 1.0)
                                     : 0.0;
                const double dist = std::hypot(ax + t * (bx - ax) - d.x, ay + t * (by - ay) - d.y);
                // (a leader along the disc's edge touches it: 0.005 mm for the PDF's rounding)
                EXPECT_GE(dist, d.r - 0.005 * mm)
                    << "the leader from (" << ax / mm << ", " << ay / mm << ") mm to (" << bx / mm << ", " << by / mm
                    << ") mm passes " << dist / mm << " mm from the centre of the waypoint at (" << d.x / mm << ", "
                    << d.y / mm << ") mm";
            }
        }
    }
    EXPECT_GT(leaders_seen, 200);   // the sheets have leaders to check
}

// The page's height in points (pdfinfo's "Page size: W x H pts").
double pdf_page_height_pt(const std::string& pdf)
{
    const std::string info = sh("pdfinfo " + pdf + " 2>/dev/null").out;
    std::smatch m;
    return std::regex_search(info, m, std::regex("Page size:\\s+[0-9.]+ x ([0-9.]+) pts")) ? test::c_stod(m[1]) : -1;
}

// What a printed sheet shows of its texts and strokes, in millimetres from the page's top-left
// corner: the words (pdftotext -bbox), the white boxes under the texts and the straight strokes
// (the PDF's own drawing, in the order drawn).
struct SheetMarks {
    std::vector<std::pair<std::string, WordBox>> words;
    struct Mark {
        WordBox box;   // a stroke from (x0, y0) to (x1, y1); a white box's corners
        size_t order;
    };
    std::vector<Mark> boxes, strokes;
};

SheetMarks sheet_marks(const std::string& pdf)
{
    SheetMarks m;
    m.words = pdf_word_list(pdf);
    const double mm = 25.4 / 72, h = pdf_page_height_pt(pdf);
    const auto paths = pdf_paths(pdf);
    for (size_t i = 0; i < paths.size(); ++i) {
        const PdfPath& p = paths[i];
        if (p.curved || p.subpaths.size() != 1) continue;
        const auto& pts = p.subpaths[0];
        if (p.filled && pts.size() == 4 && p.fill == std::array<double, 3>{1, 1, 1}) {
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
            for (const auto& [x, y] : pts)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            m.boxes.push_back({{x0 * mm, (h - y1) * mm, x1 * mm, (h - y0) * mm}, i});
        } else if (p.stroked && pts.size() == 2) {
            m.strokes.push_back(
                {{pts[0].first * mm, (h - pts[0].second) * mm, pts[1].first * mm, (h - pts[1].second) * mm}, i});
        }
    }
    return m;
}

// How far two boxes reach into each other (the smaller of the two overlaps; 0 or less: apart).
double overlap(const WordBox& a, const WordBox& b)
{
    return std::min(std::min(a.x1, b.x1) - std::max(a.x0, b.x0), std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
}
bool inside(const WordBox& in, const WordBox& box, double slack)
{
    return in.x0 >= box.x0 - slack && in.x1 <= box.x1 + slack && in.y0 >= box.y0 - slack && in.y1 <= box.y1 + slack;
}
// Whether a stroke passes more than `depth` inside a box (checked along its length).
bool passes_inside(const WordBox& s, const WordBox& b, double depth)
{
    for (int k = 0; k <= 100; ++k) {
        const double x = s.x0 + (s.x1 - s.x0) * k / 100, y = s.y0 + (s.y1 - s.y0) * k / 100;
        if (x > b.x0 + depth && x < b.x1 - depth && y > b.y0 + depth && y < b.y1 - depth) return true;
    }
    return false;
}
std::string where(const WordBox& b)
{
    char t[120];
    test::c_snprintf(t, sizeof t, "(%.2f, %.2f)-(%.2f, %.2f) mm", b.x0, b.y0, b.x1, b.y1);
    return t;
}

// A printed sheet with a long title and the coordinate grid, on A4, A5 and Letter in both
// orientations, in MGRS and the British grid at 1 : 50 000 and in decimal degrees at a 1 degree
// step. On the page (pdftotext -bbox for the words, the PDF's own white boxes and strokes):
// - every word lies inside the white box of its own text or clear of every white box, so that
//   no text's box hides another (the cut title's caption hid the north arrow's "N"; the zone
//   label's box hid the first easting labels);
// - no white box is drawn over the north arrow (its shaft and head: the strokes ending where
//   the two head strokes of 1 mm meet) or over a label's tick (the short vertical strokes as
//   high as a label's box, beside it), and the caption stands left of the arrow;
// - the labels of one grid read alike: in degrees at 1 degree every meridian's label is
//   "E008°"-like and every parallel's "47°"-like (before, the first meridian read "E005.").
TEST_P(MapProbeSheet, APrintedSheetsTextsLeaveTheNorthArrowAndEachOtherWhole)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe map_probe");
    ROAMKIT_NEED_TOOL(sh("command -v pdftotext").status == 0, "pdftotext");
    ROAMKIT_NEED_TOOL(sh("command -v pdfinfo").status == 0, "pdfinfo");
    std::string title;
    while (title.size() < 300) title += "Gratweg ueber Alp ";
    const struct {
        const char* what;
        std::string args;
        int degrees;   // 0: a projected grid; 1: whole degrees; 2: finer steps in degrees
    } grids[] = {
        {"MGRS 1:50000", "--format 4 --scale 50000 --center \"47.05 9.5\"", 0},
        {"British grid 1:50000", "--format 8 --scale 50000 --center \"51.5 -0.12\"", 0},
        {"degrees at 1 degree", "--format 0 --scale 2000000 --center \"47.3 8.4\"", 1},
        {"UTM 1:50000", "--format 3 --scale 50000 --center \"47.05 9.5\"", 0},
        {"UTM 1:25000", "--format 3 --scale 25000 --center \"47.05 9.5\"", 0},
        {"Gauss-Krueger 1:50000", "--format 5 --scale 50000 --center \"50.1 8.6\"", 0},
        {"Swiss grid 1:25000", "--format 6 --scale 25000 --center \"46.95 7.45\"", 0},
        {"Lambert 1:50000", "--format 7 --scale 50000 --center \"48.85 2.35\"", 0},
        {"British grid 1:25000", "--format 8 --scale 25000 --center \"51.5 -0.12\"", 0},
        {"Irish grid 1:50000", "--format 9 --scale 50000 --center \"53.35 -6.26\"", 0},
        {"New Zealand grid 1:50000", "--format 10 --scale 50000 --center \"-41.29 174.78\"", 0},
        {"degrees at 1:500000", "--format 0 --scale 500000 --center \"47.3 8.4\"", 2},
        {"degrees and minutes at 1:50000", "--format 1 --scale 50000 --center \"47.3 8.4\"", 2},
        {"degrees, minutes and seconds at 1:25000", "--format 2 --scale 25000 --center \"47.3 8.4\"", 2},
    };
    const double slack = 0.3;   // (pdftotext's boxes are the fonts' boxes)
    int ticks_seen = 0;
    const std::string paper = GetParam();
    for (const auto& g : grids)
        for (const int landscape : {0, 1}) {
            const std::string what = std::string(g.what) + ", " + paper + (landscape ? " landscape" : " portrait");
            SCOPED_TRACE(what);
            const ShellRun r = probe(g.args + " --paper " + paper + (landscape ? "" : " --portrait") +
                                     " --options zeigen_g=1 OK_leer=1 \"wayp_titel=" + title + "\" --out " +
                                     out("g.pdf"));
            ASSERT_EQ(r.status, 0);
            const SheetMarks m = sheet_marks(out("g.pdf"));
            ASSERT_FALSE(m.boxes.empty());
            // Every word in its own box or clear of each box.
            for (const auto& [word, wb] : m.words)
                for (const auto& b : m.boxes)
                    if (!inside(wb, b.box, slack)) {
                        EXPECT_LE(overlap(wb, b.box), slack)
                            << "\"" << word << "\" at " << where(wb) << " under the box " << where(b.box);
                    }
            // The north arrow: the two head strokes meet at its tip.
            std::vector<SheetMarks::Mark> arrow;
            const auto len = [](const WordBox& s) { return std::hypot(s.x1 - s.x0, s.y1 - s.y0); };
            for (const auto& a : m.strokes)
                for (const auto& b : m.strokes)
                    if (&a != &b && std::abs(len(a.box) - std::sqrt(2.0)) < 0.05 &&
                        std::abs(len(b.box) - std::sqrt(2.0)) < 0.05 &&
                        std::hypot(a.box.x0 - b.box.x0, a.box.y0 - b.box.y0) < 0.01 &&
                        std::abs(a.box.x1 - b.box.x1) > 1.9 && arrow.empty()) {
                        for (const auto& c : m.strokes)
                            if (std::hypot(c.box.x0 - a.box.x0, c.box.y0 - a.box.y0) < 0.01 ||
                                std::hypot(c.box.x1 - a.box.x0, c.box.y1 - a.box.y0) < 0.01)
                                arrow.push_back(c);
                    }
            ASSERT_GE(arrow.size(), 3u) << "the arrow's shaft and head";
            // Ticks: vertical strokes as high as a box beside them.
            std::vector<SheetMarks::Mark> ticks;
            for (const auto& s : m.strokes) {
                if (std::abs(s.box.x1 - s.box.x0) > 0.01 || std::abs(s.box.y1 - s.box.y0) < 0.5) continue;
                for (const auto& b : m.boxes)
                    if (std::abs(std::min(s.box.y0, s.box.y1) - b.box.y0) < 0.05 &&
                        std::abs(std::max(s.box.y0, s.box.y1) - b.box.y1) < 0.05 && b.box.x0 > s.box.x0 &&
                        b.box.x0 - s.box.x0 < 1.5) {
                        ticks.push_back(s);
                        break;
                    }
            }
            ASSERT_GE(ticks.size(), 2u) << "the easting labels' ticks";
            ticks_seen += int(ticks.size());
            for (const auto* set : {&arrow, &ticks})
                for (const auto& s : *set)
                    for (const auto& b : m.boxes)
                        if (b.order > s.order) {
                            EXPECT_FALSE(passes_inside(s.box, b.box, 0.05))
                                << "the stroke " << where(s.box) << " under the box " << where(b.box);
                        }
            // The caption: the top line, left of the arrow.
            double arrow_left = 1e9;
            for (const auto& s : arrow) arrow_left = std::min({arrow_left, s.box.x0, s.box.x1});
            for (const auto& [word, wb] : m.words)
                if (word == ":" && wb.y0 < 20) {
                    for (const auto& [w2, b2] : m.words)
                        if (std::abs(b2.y0 - wb.y0) < 0.5) {
                            EXPECT_LT(b2.x1, arrow_left) << w2;
                        }
                }
            if (!g.degrees) continue;
            // Labels of one grid read alike.
            // (pdftotext writes UTF-8: the degree sign is C2 B0)
            const std::regex meridian("[EW][0-9]{3}.*"), parallel("[0-9]{2}(\\.|\xC2\xB0).*");
            const std::regex meridian_whole("[EW][0-9]{3}\xC2\xB0"), parallel_whole("[0-9]{2}\xC2\xB0");
            // at finer steps every label of a kind has one shape (its digits as 9s)
            const auto shape = [](std::string w) {
                for (char& c : w)
                    if (c >= '0' && c <= '9') c = '9';
                return w;
            };
            int meridians = 0, parallels = 0;
            std::string m_shape, p_shape;
            for (const auto& [word, wb] : m.words) {
                const bool is_m = std::regex_match(word, meridian), is_p = !is_m && std::regex_match(word, parallel);
                if (!is_m && !is_p) continue;
                ++(is_m ? meridians : parallels);
                if (g.degrees == 1) {
                    EXPECT_TRUE(std::regex_match(word, is_m ? meridian_whole : parallel_whole)) << word;
                } else {
                    std::string& first = is_m ? m_shape : p_shape;
                    if (first.empty()) first = shape(word);
                    EXPECT_EQ(shape(word), first) << word;
                }
            }
            EXPECT_GE(meridians, 2);
            EXPECT_GE(parallels, 2);
        }
    EXPECT_GT(ticks_seen, 0);
}

}   // namespace
