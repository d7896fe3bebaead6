// Map sheets on the printer through the drawing routine and the map panel's print group: one
// document per sheet, the every-sheet run at a typed scale, the stop on a cancelled choice or an
// abort, empty sheets, black-and-white pages, the sheets joining at the scale (pdftotext word
// boxes against GeodSolve) and the print lock of the panel.
#include "support/c_numbers.h"
#include "print/print_fixture.h"
#include "support/user_locale.h"
#include "support/need_tool.h"

#include "app/shell.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "map/map_util.h"
#include "geo/datum.h"
#include "map/render/calfile.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/mapfind.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace test {
namespace {

using maptest::pos;

class MapSheetsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        map::map_render_reset();
        map::drawing_reset();
        core::track_reset();
        core::map_opts = core::MapOptions{};
        app::zeich_state = 0;
        map::map_window_install();
        print::print_install();   // after the drawing's reset, which empties its hooks
    }
    void TearDown() override
    {
        maptest::map_window_uninstall();
        map::map_render_reset();
        core::track_reset();
        core::map_opts = core::MapOptions{};
        PrintTest::TearDown();
    }

    // The fixture track: a zigzag over lat 47.000 .. 47.090, lon 8.000 .. 8.030.
    static void track()
    {
        const int n = 91;
        core::track_resize(n - 1);
        for (int i = 0; i < n; ++i) core::track_pts[size_t(i)].pos = pos(47.0 + i * 0.001, 8.0 + (i % 2 ? 0.03 : 0.0));
    }
    // The panel with the track shown and framed, in landscape, the map window 600 pixels wide.
    map::zeich_st& panel(int scale_mode = 0, const std::string& scale = "1 : 25 000")
    {
        if (core::track_anz < 0) track();   // showing no track would offer to read one
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0, map::panel.zeigen_t = 1;
        map::panel.gesamt_t = 1;
        map::panel.massstab_akt = scale_mode;
        map::panel.massstab_feld = scale;
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich::instance().resize(600, 300);
        return p;
    }
    // Overview of the track, then "Zoom Maßstab" and a drawing at the typed scale, then "all
    // sheets" with `empty` for "empty sheets too".
    map::zeich_st& every_sheet_ready(bool empty)
    {
        track();
        map::zeich_st& p = panel();
        p.OK_Click(0);
        p.Massstab_akt[1]->click();
        p.OK[0]->click();
        EXPECT_TRUE(p.OK_alle->isVisibleTo(&p));
        p.OK_alle->click();
        if (empty) p.OK_leer->click();
        return p;
    }
    static std::string page_size(const std::filesystem::path& pdf)
    {
        std::smatch m;
        const std::string info = run_tool("pdfinfo '" + pdf.string() + "'");
        return std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+ x [0-9.]+) pts")) ? m[1].str() : "";
    }
};

// Sheets per side at 1 : 25 000 for a north-south extent of `metres` on a usable sheet height of
// `sheet_mm`: the scale that fits the extent, to the nearest 500, in whole multiples of 25 000.
double sheets_ratio(double metres, double sheet_mm)
{
    const double fit = std::floor(metres / sheet_mm * 1000 / 500 + 0.5) * 500;
    return fit / 25000;
}

TEST_F(MapSheetsTest, EverySheetAtTheTypedScaleGivesOneDocumentPerSheet)
{
    map::zeich_st& p = every_sheet_ready(true);
    {
        Scripted s;
        expect_choice(s, "Office Laser");   // asked for the first sheet only
        p.OK[1]->click();
    }
    std::istringstream ref(read_fixture("print/map_sheets.txt"));
    double ns_sphere = 0, ns_ellipsoid = 0, ew = 0;
    for (std::string line; std::getline(ref, line);)
        if (!line.empty() && line[0] != '#') std::istringstream(line) >> ns_sphere >> ns_ellipsoid >> ew;
    ASSERT_GT(ns_sphere, 0);
    // The north-south extent decides, and the count is far from a whole-sheet boundary.
    ASSERT_LT(ew / map::sheet_scroll_x, ns_sphere / map::sheet_scroll_y);
    const double r = sheets_ratio(ns_sphere, map::sheet_scroll_y);
    ASSERT_EQ(std::floor(r), std::floor(sheets_ratio(ns_ellipsoid, map::sheet_scroll_y)));
    ASSERT_GT(r - std::floor(r), 0.05);
    ASSERT_LT(r - std::floor(r), 0.95);
    const int per_side = int(std::floor(r)) + 1;

    ASSERT_EQ(int(printers.submitted.size()), per_side * per_side);
    for (const auto& f : printers.submitted) {
        EXPECT_EQ(pdf_pages(f), 1) << f;
        EXPECT_EQ(page_size(f), "842 x 595");   // A4 landscape
    }
    EXPECT_TRUE(has_seq(pdf_text(printers.submitted.front()), {"1", ":", "25", "000"}));
    // A complete run unchecks "all sheets", which hides "empty sheets too".
    EXPECT_FALSE(p.OK_alle->isChecked());
    EXPECT_FALSE(p.OK_leer->isVisibleTo(&p));
    EXPECT_EQ(leftovers(), 0);
    // The landscape page of the printer is the sheet of later screen drawings.
    EXPECT_EQ(core::ini_get(core::profil_akt, "Printer"), "287.0 200.0");
}

// The sheets join without gap or overlap at the typed scale: a point's place on its sheet plus
// the sheets below it gives its distance north of another point. Points 0 and 90 of the fixture
// track lie due north of each other, 10018.754 m apart on the drawing's sphere (GeodSolve, in
// print/map_sheets.txt): 400.750 mm at 1 : 25 000, more than one sheet.
TEST_F(MapSheetsTest, SheetsJoinAtTheTypedScale)
{
    core::map_opts.zeigen_txt = 1;
    map::zeich_st& p = every_sheet_ready(true);
    core::track_pts[0].text = "SUED";
    core::track_pts[90].text = "NORD";
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    const int n = int(printers.submitted.size());
    const int per_side = int(std::lround(std::sqrt(double(n))));
    ASSERT_EQ(per_side * per_side, n);
    // North and east in mm from the first sheet's page corner, by the first sheet showing the word.
    constexpr double mm_per_pt = 25.4 / 72;
    auto place = [&](const std::string& word, double& north, double& east) {
        for (int i = 0; i < n; ++i)
            for (const PdfWord& w : pdf_words(printers.submitted[size_t(i)]))
                if (w.text == word) {
                    const int col = i / per_side, row = i % per_side;   // columns outside, rows inside
                    north = row * double(map::sheet_scroll_y) - w.y1 * mm_per_pt;
                    east = col * double(map::sheet_scroll_x) + w.x0 * mm_per_pt;
                    return true;
                }
        return false;
    };
    double n0 = 0, e0 = 0, n90 = 0, e90 = 0;
    ASSERT_TRUE(place("SUED", n0, e0));
    ASSERT_TRUE(place("NORD", n90, e90));
    std::istringstream ref(read_fixture("print/map_sheets.txt"));
    double ns_sphere = 0;
    for (std::string line; std::getline(ref, line);)
        if (!line.empty() && line[0] != '#') std::istringstream(line) >> ns_sphere;
    ASSERT_GT(ns_sphere, 0);
    EXPECT_NEAR(n90 - n0, ns_sphere / 25000 * 1000, 0.5);
    EXPECT_NEAR(e90, e0, 0.2);
}

// Every sheet on the PDF target: one file name asked once, the sheets written beside each other
// as NAME-1.pdf, NAME-2.pdf, ..., each its own one-page document. A cancelled file choice stops
// the whole run; the next PDF file dialog starts in the folder last used.
TEST_F(MapSheetsTest, EverySheetToPdfAsksOnceAndWritesNumberedFiles)
{
    namespace fs = std::filesystem;
    const fs::path folder = dir().path() / "sheets";
    fs::create_directories(folder);
    map::zeich_st& p = every_sheet_ready(true);
    {
        Scripted s;
        expect_choice(s);                              // the PDF target
        s.file([&](const platform::FileRequest& r) {   // a second dialog would fail the test
            EXPECT_TRUE(r.save);
            platform::FileAnswer a;
            a.files = {(folder / "karte.pdf").string()};
            return a;
        });
        p.OK[1]->click();
    }
    const int per_side = map::blatt_x.max / 10 + 1;
    ASSERT_GT(per_side, 1);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want;
    for (int i = 1; i <= per_side * per_side; ++i) want.push_back("karte-" + std::to_string(i) + ".pdf");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
    for (const std::string& n : want) EXPECT_EQ(pdf_pages(folder / n), 1) << n;
    EXPECT_FALSE(p.OK_alle->isChecked());   // the run completed
    EXPECT_EQ(leftovers(), 0);

    // Cancel in the file dialog: nothing written, no later sheet drawn or asked for.
    int sheets = 0;
    const auto objects = map::draw_layers[map::layer_objects];
    map::draw_layers[map::layer_objects] = [&](map::DrawRun& r) {
        ++sheets;
        if (objects) objects(r);
    };
    fs::remove_all(folder);
    fs::create_directories(folder);
    p.OK_alle->setChecked(true);
    p.OK_alle_Click();
    {
        Scripted s;
        expect_choice(s);
        s.file([&](const platform::FileRequest& r) {
            EXPECT_EQ(r.file_name, folder.string() + "/");   // the folder last used
            return platform::FileAnswer{};
        });
        p.OK[1]->click();
    }
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(p.OK_alle->isChecked());
    EXPECT_EQ(leftovers(), 0);

    // A single sheet still asks for its own file and writes it under that name.
    p.OK_alle->setChecked(false);
    p.OK_alle_Click();
    {
        Scripted s;
        expect_choice(s);
        s.file([&](const platform::FileRequest& r) {
            EXPECT_EQ(r.file_name, folder.string() + "/");
            platform::FileAnswer a;
            a.files = {(folder / "one.pdf").string()};
            return a;
        });
        p.OK[1]->click();
    }
    EXPECT_TRUE(fs::exists(folder / "one.pdf"));
}

TEST_F(MapSheetsTest, CancelledPrinterChoiceStopsTheWholeRun)
{
    map::zeich_st& p = every_sheet_ready(true);
    {
        Scripted s;   // one choice, cancelled; no later sheet asks or prints
        s.modal("Selprinter", [](QWidget* w) {
            static_cast<print::Selprinter*>(w)->CancelButton_Click();
            return platform::ModalRejected;
        });
        p.OK[1]->click();
    }
    EXPECT_TRUE(printers.submitted.empty());
    EXPECT_TRUE(p.OK_alle->isChecked());
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(MapSheetsTest, AbortDuringASheetDiscardsItAndEndsTheRun)
{
    map::zeich_st& p = every_sheet_ready(true);
    int sheets = 0;
    map::draw_layers[map::layer_objects] = [&](map::DrawRun&) {
        if (++sheets == 2) p.Abbr->click();
    };
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(printers.submitted.size(), 1u);   // the first sheet stays printed
    EXPECT_TRUE(p.OK_alle->isChecked());
    EXPECT_EQ(platform::from_q(p.aktion->text()), core::lang_text(2656));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(MapSheetsTest, EmptySheetIsDiscardedUnlessEmptySheetsAreWanted)
{
    const struct {
        bool drawn, empty_wanted;
        size_t documents;
    } cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 1}};
    track();
    for (const auto& c : cases) {
        const size_t before = printers.submitted.size();
        map::zeich_st& p = panel();
        p.OK_leer->setChecked(c.empty_wanted);
        map::draw_layers[map::layer_objects] = [&](map::DrawRun&) { map::drawn_any = c.drawn; };
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
        EXPECT_EQ(printers.submitted.size() - before, c.documents) << c.drawn << c.empty_wanted;
        EXPECT_EQ(leftovers(), 0);
    }
}

TEST_F(MapSheetsTest, ErrorWhilePrintingIsReportedAndPrintsNothing)
{
    track();
    map::zeich_st& p = panel();
    map::draw_layers[map::layer_objects] = [](map::DrawRun&) {
        map::drawn_any = 1;
        throw std::runtime_error("Overflow");
    };
    Scripted s;
    expect_choice(s, "Office Laser");
    s.box("Overflow in zeich_zeichnen");
    p.OK[1]->click();
    EXPECT_TRUE(printers.submitted.empty());
    EXPECT_EQ(leftovers(), 0);
    EXPECT_TRUE(p.OK[1]->isVisibleTo(&p));
}

// Colours of a page rastered by poppler, as ImageMagick lists them ("(r,g,b)" per colour).
std::vector<std::array<int, 3>> page_colours(const std::filesystem::path& pdf)
{
    const std::string png = pdf.string() + "-r";
    run_tool("pdftoppm -r 40 -png -singlefile '" + pdf.string() + "' '" + png + "'");
    const std::string out = run_tool("convert '" + png + ".png' -unique-colors -depth 8 txt:-");
    std::vector<std::array<int, 3>> v;
    const std::regex rgb("\\((\\d+),(\\d+),(\\d+)");
    for (std::sregex_iterator it(out.begin(), out.end(), rgb), end; it != end; ++it)
        v.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
    return v;
}

TEST_F(MapSheetsTest, BlackAndWhiteSheetHoldsOnlyGreys)
{
    ROAMKIT_NEED_TOOL(!run_tool("command -v pdftoppm >/dev/null && command -v convert >/dev/null && echo yes").empty(),
                      "pdftoppm or ImageMagick's convert");
    track();
    // A layer that draws in colour on the page: red and cyan lines, a filled blue box.
    map::draw_layers[map::layer_objects] = [](map::DrawRun& r) {
        map::drawn_any = 1;
        if (!r.paper) return;
        r.paper->draw_width = 40;
        r.paper->line(20, 20, 200, 150, 0xFF);
        r.paper->line(20, 150, 200, 20, 0xFFFF00);
        r.paper->painter().fillRect(QRectF(100, 60, 40, 30), QColor(0, 0, 255));
    };
    for (bool colour : {true, false}) {
        core::print_col = colour;
        map::zeich_st& p = panel();
        Scripted s;
        expect_choice(s);
        expect_pdf_file(s);
        p.OK[1]->click();
        ASSERT_EQ(pdf_pages(pdf), 1);
        int coloured = 0;
        const auto colours = page_colours(pdf);
        for (const auto& c : colours)
            if (c[0] != c[1] || c[1] != c[2]) ++coloured;
        ASSERT_GT(colours.size(), 2u);
        if (colour) EXPECT_GT(coloured, 0);   // the check sees colour where there is some
        else EXPECT_EQ(coloured, 0);
        std::filesystem::remove(pdf);
    }
}

TEST_F(MapSheetsTest, PrintButtonPrintsOneSheetUnlessEverySheetAtTheTypedScale)
{
    // "All sheets" counts only for the print button in "Zoom Maßstab".
    map::zeich_st& p = every_sheet_ready(true);
    p.Massstab_akt[0]->click();
    p.OK_alle->setChecked(true);
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    EXPECT_EQ(printers.submitted.size(), 1u);
    // With the diagram shown the every-sheet run is refused.
    p.Massstab_akt[1]->click();
    p.OK[0]->click();
    p.OK_alle->setChecked(true);
    p.zeigen_diag->setChecked(true);
    {
        Scripted s;
        s.box_text(5801);
        p.OK[1]->click();
    }
    EXPECT_EQ(printers.submitted.size(), 1u);
    EXPECT_TRUE(p.aktion->text().isEmpty());
}

TEST_F(MapSheetsTest, ChangesOfWhatASheetShowsHideThePrintButtonUntilTheNextDrawing)
{
    track();
    map::zeich_st& p = panel();
    p.OK_Click(0);
    ASSERT_TRUE(p.OK[1]->isVisibleTo(&p));
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"scale typed", [&] { p.Massstab_feld->setText("1:25000"); }},
        {"scale mode", [&] { p.Massstab_akt[1]->click(); }},
        {"frame by", [&] { p.gesamt_t->click(); }},
        {"orientation", [&] { p.quer->click(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_FALSE(p.OK[1]->isVisibleTo(&p)) << what;
        EXPECT_FALSE(p.OK_alle->isVisibleTo(&p)) << what;
        p.OK_Click(0);
        EXPECT_TRUE(p.OK[1]->isVisibleTo(&p)) << what;
    }
}

TEST_F(MapSheetsTest, ScaleFieldSetsTheScaleAndIsRewrittenOnLeaving)
{
    map::zeich_st& p = panel();
    core::massstab = 50000;
    p.Massstab_feld->setText("1:0");
    EXPECT_EQ(core::massstab, 50000);   // no positive number: the scale stays
    p.Massstab_feld->setText("1:25000");
    EXPECT_EQ(core::massstab, 25000);
    p.Massstab_feld_LostFocus();
    EXPECT_EQ(platform::from_q(p.Massstab_feld->text()), "1 : 25 000");
    p.Massstab_feld->setText("1 : 50 000");
    p.Massstab_feld_GotFocus();
    EXPECT_EQ(p.Massstab_feld->selectedText(), "50");
}

TEST_F(MapSheetsTest, FrameByBoxSelectsTheOverviewAndAutomaticOrientation)
{
    map::zeich_st& p = panel(1);
    p.quer_auto->setChecked(true);
    p.quer->setCheckState(Qt::Checked);
    p.gesamt_w->click();
    EXPECT_TRUE(p.Massstab_akt[0]->isChecked());
    EXPECT_EQ(p.quer->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(core::map_opts.quer, 2);
    // "Every sheet" follows its box.
    p.OK_alle->click();
    EXPECT_TRUE(p.OK_leer->isVisibleTo(&p));
    p.OK_alle->click();
    EXPECT_FALSE(p.OK_leer->isVisibleTo(&p));
}


// ---- texts of the grid, the sheet division and the scale bar ----

// Pixel classes of the window's picture (the text is smoothed: only the strong pixels count).
bool is_black(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
bool is_blue(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200; }
bool is_magenta(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) > 200; }

// Counts the pixels of a class in a rectangle of the window given in millimetres.
int count_px(const QImage& img, double x0, double y0, double x1, double y1, bool (*cls)(QRgb))
{
    int n = 0;
    const int px0 = std::max(0, int(x0 * map::scale_ratio_x)),
              px1 = std::min(img.width(), int(x1 * map::scale_ratio_x));
    const int py0 = std::max(0, int(y0 * map::scale_ratio_y)),
              py1 = std::min(img.height(), int(y1 * map::scale_ratio_y));
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) n += cls(img.pixel(x, y));
    return n;
}

// Height in pixels of the "N" over the scale bar: the magenta pixels above the bar's north end,
// which hangs from the top margin (y = sheet_off_y); the bar and its arrowhead lie below it.
int north_letter_height(const QImage& img)
{
    const int x0 = int((map::draw_w - 30) * map::scale_ratio_x);
    const int y1 = int(map::sheet_off_y * map::scale_ratio_y) - 1;
    int top = -1, bottom = -1;
    for (int y = 0; y < y1; ++y)
        for (int x = x0; x < img.width(); ++x)
            if (is_magenta(img.pixel(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// On the window the grid labels are blue, the sheet numbers cyan and the scale bar's texts
// magenta, at the map-text size of the font dialog (font_sizes 8).
TEST_F(MapSheetsTest, GridSheetNumberAndScaleBarTextsHaveTheirColoursAndTheMapTextSize)
{
    const auto sizes = core::font_sizes;
    track();
    map::zeich_st& p = panel();
    p.zeigen_g->setChecked(true);
    std::map<int, int> n_height;
    for (int size : {6, 12}) {
        core::font_sizes[8] = size;
        p.OK_Click(0);
        const QImage& img = map::zeich::instance().store();
        // The label row of the easting lines along the bottom: blue text, nothing black.
        EXPECT_GT(count_px(img, 0, map::draw_h - 2.5, map::draw_w, map::draw_h, is_blue), 0) << size;
        EXPECT_EQ(count_px(img, 0, map::draw_h - 2.5, map::draw_w, map::draw_h, is_black), 0) << size;
        // The "N" and the distance text of the scale bar at the right: magenta, nothing black.
        EXPECT_EQ(count_px(img, map::draw_w - 30, 0, map::draw_w, map::sheet_off_y + 12.0, is_black), 0) << size;
        n_height[size] = north_letter_height(img);
        EXPECT_GT(n_height[size], 0) << size;
    }
    // Twice the size, twice the letter (pixel rounding aside).
    const double ratio = double(n_height[12]) / n_height[6];
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.5);

    // The sheet numbers along the bottom at the typed scale, without the grid: cyan, nothing black.
    core::font_sizes[8] = 8;
    p.zeigen_g->setChecked(false);
    p.Massstab_akt[1]->click();
    p.OK[0]->click();
    ASSERT_TRUE(map::blatt_x.visible);
    const QImage& img = map::zeich::instance().store();
    const auto is_cyan = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 200 && qBlue(c) > 200; };
    int cyan_px = 0;
    const int rows = int(2.5 * map::scale_ratio_y);
    for (int y = img.height() - rows; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) cyan_px += is_cyan(img.pixel(x, y));
    EXPECT_GT(cyan_px, rows * 3);   // more than the three border lines through the row
    EXPECT_EQ(count_px(img, 0, map::draw_h - 2.5, map::draw_w, map::draw_h, is_black), 0);
    core::font_sizes = sizes;
}

// The first word equal to `text` in a list of word boxes, its box in mm on the page.
const PdfWord* word(const std::vector<PdfWord>& words, const std::string& text)
{
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

// On the page the grid labels and the scale bar's texts are placed with the printer's text size:
// the bottom label row ends one printed text height above the map's lower edge, and the "N" and
// the distance text are both centred on the (north-up, upright) bar.
TEST_F(MapSheetsTest, PrintedGridAndScaleBarTextsArePlacedWithThePrintersTextSize)
{
    const auto sizes = core::font_sizes;
    core::font_sizes[8] = 12;   // a window text far from the printer's: the old placement shows
    track();
    map::zeich_st& p = panel();
    p.zeigen_g->setChecked(true);
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    ASSERT_EQ(printers.submitted.size(), 1u);
    constexpr double mm = 25.4 / 72;
    const auto words = pdf_words(printers.submitted[0]);
    // The office printer's A4 landscape page: 5 mm margins, the map 200 mm high below the top one.
    const double map_bottom = 5 + 200;
    double lowest = 0, height = 0;
    for (const PdfWord& w : words)
        if (w.y1 * mm > lowest) lowest = w.y1 * mm, height = (w.y1 - w.y0) * mm;
    ASSERT_GT(lowest, 150);
    EXPECT_NEAR(map_bottom - lowest, height, 0.6);

    // "1 km" at 1 : 25 000 and the "N" at the top right: the same centre.
    const PdfWord *n = nullptr, *one = nullptr, *km = nullptr;
    for (const PdfWord& w : words) {
        if (w.text == "N" && (!n || w.y0 < n->y0)) n = &w;
        if (w.text == "km" && (!km || w.y0 < km->y0)) km = &w;
    }
    ASSERT_TRUE(n && km);
    for (const PdfWord& w : words)
        if (w.text == "1" && std::abs(w.y0 - km->y0) < 1 && w.x1 < km->x0) one = &w;
    ASSERT_TRUE(one);
    EXPECT_GT(km->y0, n->y1);   // the distance under the "N"
    EXPECT_NEAR((n->x0 + n->x1) / 2 * mm, (one->x0 + km->x1) / 2 * mm, 0.3);
    core::font_sizes = sizes;
}

// After a sheet was printed the window shows its normal picture: the title, the scale bar's
// text and the labels stand on white boxes, not on the black of the page's settings.
TEST_F(MapSheetsTest, TheWindowKeepsItsPictureWhileASheetIsPrinted)
{
    core::map_opts.zeigen_txt = 1;
    track();
    core::track_pts[45].text = "MITTE";
    map::zeich_st& p = panel();
    p.zeigen_g->setChecked(true);
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    ASSERT_EQ(printers.submitted.size(), 1u);
    constexpr double mm = 25.4 / 72;
    const auto words = pdf_words(printers.submitted[0]);
    const QImage& img = map::zeich::instance().store();
    // Each text's place on the page, less the 5 mm margin, is its place on the window (the page
    // box is the printer's, the window's own box starts at the same corner).
    for (const char* t : {"Alpine", "km", "MITTE"}) {
        const PdfWord* w = word(words, t);
        ASSERT_TRUE(w) << t;
        const double x0 = w->x0 * mm - 5, y0 = w->y0 * mm - 5;
        const double x1 = std::min(w->x1 * mm - 5, x0 + 4), y1 = std::min(w->y1 * mm - 5, y0 + 2);
        const int all = std::max(1, int((x1 - x0) * map::scale_ratio_x) * int((y1 - y0) * map::scale_ratio_y));
        // A glyph covers far less than its box; a filled box covers all of it.
        EXPECT_LT(count_px(img, x0, y0, x1, y1, is_black), all / 2) << t;
    }
}


// A pale map printed with the diagram shown lies in the page's map area at the drawing's scale.
// The picture: north-up UTM, 200 x 150 pixels for 4000 x 3000 m (corners converted by
// GeoConvert, map/cal_utm_corners.txt), four pale quarters; framed by the map, in the UTM
// format, so its printed size is 4000 and 3000 m at the scale in the title.
TEST_F(MapSheetsTest, PaleMapPrintedWithTheDiagramKeepsItsShapeAndScale)
{
    ROAMKIT_NEED_TOOL(!run_tool("command -v pdftoppm >/dev/null && echo yes").empty(), "pdftoppm");
    std::vector<std::pair<double, double>> ll;
    {
        std::istringstream in(read_fixture("map/cal_utm_corners.txt"));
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
    const std::string cal = dir().file("m.cal").string(), bmp = dir().file("m.bmp").string();
    {
        const std::string nl = "\r\n";
        std::ofstream f(cal, std::ios::binary);
        f << "Roamkit cal" << nl << "201" << nl << "Blatt" << nl << "200 150" << nl << "0.0 0.0 " << semi(ll[0].first)
          << " " << semi(ll[0].second) << " A" << nl << "200.0 150.0 " << semi(ll[1].first) << " " << semi(ll[1].second)
          << " B" << nl << "0.0" << nl << "0" << nl << nl;
    }
    const QRgb quarter[4] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(200, 200, 0)};
    QImage pic(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) pic.setPixel(x, y, quarter[(y < 60 ? 0 : 2) + (x < 120 ? 0 : 1)]);
    ASSERT_TRUE(pic.save(QString::fromStdString(bmp), "BMP"));
    geo::format_select(3);
    map::cal_read(cal, 0);
    ASSERT_EQ(map::cal_state, 3);
    map::karte_dir = map::karte[0].pic_path = bmp;
    map::cal_file = map::karte[0].cal_path = cal;
    // A short track inside the picture, so that the diagram has something to show.
    core::track_resize(9);
    for (int i = 0; i <= 9; ++i) {
        core::track_rec& t = core::track_pts[size_t(i)];
        t.pos = pos(ll[2].first + i * 0.001, ll[2].second);
        t.time = 1000000000 + 60 * i;
        t.alt = int16_t(400 + 10 * i);
    }
    map::zeich_st& p = map::zeich_st::instance();
    map::panel.zeigen_w = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 1, map::panel.zeigen_t = 1;
    map::panel.gesamt_k = 1, map::panel.gesamt_t = 0;
    map::panel.massstab_akt = 0;
    core::map_opts.quer = 1;
    p.panel_put();
    p.zeigen_k_h->setChecked(true);
    p.zeigen_diag->setChecked(true);
    map::zeich::instance().resize(600, 300);
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    ASSERT_EQ(printers.submitted.size(), 1u);
    ASSERT_GT(map::diag_band_h, 0);
    // The scale from the title "... 1 : N NNN".
    const auto words = pdf_words(printers.submitted[0]);
    std::string digits;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == ":" && words[i - 1].text == "1") {
            for (size_t k = i + 1; k < words.size() && std::abs(words[k].y0 - words[i].y0) < 1; ++k)
                digits += words[k].text;
            break;
        }
    const double scale = test::c_atof(digits.c_str());
    ASSERT_GT(scale, 1000) << digits;

    // The page at 100 dpi: the box of the pale quarters (128 + channel / 2).
    const std::string png = printers.submitted[0].string() + "-r";
    run_tool("pdftoppm -r 100 -png -singlefile '" + printers.submitted[0].string() + "' '" + png + "'");
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const auto pale_quarter = [&](QRgb c) {
        for (QRgb q : quarter) {
            const int r = 128 + qRed(q) / 2, g = 128 + qGreen(q) / 2, b = 128 + qBlue(q) / 2;
            if (std::abs(qRed(c) - r) <= 12 && std::abs(qGreen(c) - g) <= 12 && std::abs(qBlue(c) - b) <= 12)
                return true;
        }
        return false;
    };
    // Pixels inside the quarters only (with their eight neighbours), so that the smoothed edge
    // of another colour does not count; the box then grows by the one pixel of each side.
    const auto inner = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!pale_quarter(page.pixel(x + dx, y + dy))) return false;
        return true;
    };
    int x0 = page.width(), x1 = -1, y0 = page.height(), y1 = -1;
    for (int y = 1; y + 1 < page.height(); ++y)
        for (int x = 1; x + 1 < page.width(); ++x)
            if (inner(x, y))
                x0 = std::min(x0, x - 1), x1 = std::max(x1, x + 1), y0 = std::min(y0, y - 1), y1 = std::max(y1, y + 1);
    ASSERT_GE(x1, 0);
    // The pale map is the window's buffer (about 2 pixels per mm here) with the map's one-pixel
    // outline (grey once pale) inside its edges: up to a buffer pixel less on each side.
    const double px_mm = 25.4 / 100, buffer_px = 1 / map::scale_ratio_x;
    EXPECT_NEAR((x1 - x0 + 1) * px_mm, 4000 / scale * 1000, 2 * buffer_px + px_mm);
    EXPECT_NEAR((y1 - y0 + 1) * px_mm, 3000 / scale * 1000, 2 * buffer_px + px_mm);
    // Wholly above the diagram band: the page's map area ends 5 mm + draw_h from the top.
    EXPECT_LT((y1 + 1) * px_mm, 5 + map::draw_h + 0.3);
    geo::format_select(0);
}


// Under German number settings the printed diagram's numbers all carry the decimal comma: the
// distance ticks (written with std::to_chars, whatever the C library's locale) as well as the
// total; and so do the track's milestones. Under a locale whose decimal sign the program's texts
// cannot hold (Arabic, Persian) they all keep the point, and the sheet holds no "?".
class MapSheetsUser : public MapSheetsTest, public ::testing::WithParamInterface<std::pair<const char*, char>> {};

TEST_P(MapSheetsUser, TheDiagramAndTheMilestonesTakeTheUsersDecimalSeparator)
{
    // ten points 0.001 degrees apart northwards: about 1.1 km
    core::track_resize(9);
    for (int i = 0; i <= 9; ++i) {
        core::track_rec& t = core::track_pts[size_t(i)];
        t.pos = pos(47.0 + i * 0.001, 8.0);
        t.time = 1000000000 + 60 * i;
        t.alt = int16_t(400 + 10 * i);
    }
    core::track_pts[0].pause = true;
    map::zeich_st& p = panel();
    p.meil_feld->setText("0.5");   // milestones every 0.5 km
    p.zeigen_meil->setChecked(true);
    core::map_opts.vals_check[1] = 1;
    core::map_opts.vals_text[1] = "0.5";
    p.zeigen_diag->setChecked(true);
    map::zeich::instance().resize(600, 300);
    const auto [locale, sep] = GetParam();
    test::UserLocale user(locale);
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    ASSERT_EQ(printers.submitted.size(), 1u);
    ASSERT_GT(map::diag_band_h, 0);
    const std::string t = pdf_text(printers.submitted[0]);
    const std::regex own(std::string("^[0-9]+\\") + sep + "[0-9]+$"),
        other(std::string("^[0-9]+\\") + (sep == ',' ? '.' : ',') + "[0-9]+$");
    int regional = 0;
    for (const PdfWord& w : pdf_words(printers.submitted[0])) {
        regional += std::regex_match(w.text, own) && w.text != "0.1";
        // (the scale bar's "0.1" is a fixed text, not a number the drawing formats)
        if (w.text != "0.1") {
            EXPECT_FALSE(std::regex_match(w.text, other)) << w.text << "\n" << t;
        }
    }
    EXPECT_GE(regional, 4) << t;   // ticks, the total, milestones
    EXPECT_TRUE(has_seq(t, {std::string("0") + sep + "5"})) << t;
    EXPECT_EQ(t.find('?'), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(Users, MapSheetsUser,
                         ::testing::Values(std::pair<const char*, char>{"de_DE", ','},
                                           std::pair<const char*, char>{"ar_EG", '.'},
                                           std::pair<const char*, char>{"fa_IR", '.'}),
                         [](const auto& info) { return std::string(info.param.first); });

// Printed waypoint and route labels in their own printer sizes (font dialog: waypoint 1, route 3,
// second text 5), measured on the page: pdftotext's word boxes grow with the font size, so their
// heights stand to each other as the sizes do, and the lines of a label follow each other by the
// printed line height (its word box), whatever the window's text sizes.
TEST_F(MapSheetsTest, PrintedLabelsUseTheirPrinterSizesAndArePlacedWithThem)
{
    const auto sizes = core::font_sizes;
    core::font_sizes[0] = 8, core::font_sizes[1] = 14;   // waypoint label: window, page
    core::font_sizes[2] = 8, core::font_sizes[3] = 12;   // route label
    core::font_sizes[4] = 6, core::font_sizes[5] = 16;   // the second text's small font
    core::font_sizes[9] = 6;                             // grid and scale bar on the page
    core::map_opts.zeigen_wk = 1, core::map_opts.Zeigen_wn = 1, core::map_opts.zeigen_rn = 1;
    core::map_opts.zeigen_wkd = 0, core::map_opts.Zeigen_ws = 0;
    // A comment of 24 characters is written in two lines of 16 and 8.
    const int a = wp("GIPFEL", "AAAAAAAAAAAAAAAABBBBBBBB", 47.02, 8.01);
    const int b = wp("HUETTE", "", 47.06, 8.02);
    core::wayp_box.clear();
    core::wayp_box.add_item("GIPFEL", a);
    core::wayp_box.add_item("HUETTE", b);
    route("TOUR", core::wayp_name(a) + "$" + core::wayp_name(b) + "$");
    track();
    map::zeich_st& p = panel();
    map::panel.zeigen_w = 1, map::panel.zeigen_r = 1, map::panel.zeigen_t = 0;
    map::panel.gesamt_w = 1, map::panel.gesamt_t = 0;
    p.panel_put();
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        p.OK[1]->click();
    }
    ASSERT_EQ(printers.submitted.size(), 1u);
    const auto words = pdf_words(printers.submitted[0]);
    const PdfWord *name = word(words, "GIPFEL"), *c1 = word(words, "AAAAAAAAAAAAAAAA"), *c2 = word(words, "BBBBBBBB"),
                  *route_name = word(words, "TOUR"), *km = word(words, "km");
    ASSERT_TRUE(name && c1 && c2 && route_name && km);
    const auto h = [](const PdfWord* w) { return w->y1 - w->y0; };
    EXPECT_NEAR(h(name) / h(km), 14.0 / 6, 0.15);
    EXPECT_NEAR(h(route_name) / h(km), 12.0 / 6, 0.15);
    EXPECT_NEAR(h(c1) / h(km), 16.0 / 6, 0.15);
    EXPECT_NEAR(h(c2) / h(c1), 1.0, 0.02);
    // The label's lines one under the other by their printed heights, left-aligned or
    // right-aligned together.
    EXPECT_NEAR(c1->y0 - name->y0, h(name), 0.08 * h(name));
    EXPECT_NEAR(c2->y0 - c1->y0, h(c1), 0.08 * h(c1));
    EXPECT_TRUE(std::abs(c1->x0 - name->x0) < 0.5 || std::abs(c1->x1 - name->x1) < 0.5);
    core::font_sizes = sizes;
    core::wayp_box.clear();
}

// A folder of a good map g (red, 47.0 .. 47.1 N) and a map b whose picture `name` holds
// `bytes` (47.0 .. 47.2 N), drawn with "Beste Karte aus diesem Ordner" (and "4 auf einmal"
// with `four`): b is told once, naming its picture, and g is drawn on the window, also at a
// typed scale, and printed. The overview framing both is centred on b.
class MapPictureChoice : public MapSheetsTest {
protected:
    int folders = 0;
    // The folder of g and b, the view of g drawn, then "Beste Karte aus diesem Ordner" ticked.
    void two_maps(const std::string& name, const std::string& bytes, bool four, std::filesystem::path& folder)
    {
        const std::string nl = "\r\n";
        const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
        const auto cal = [&](const std::filesystem::path& f, double lat0, double lon0, double lat1, double lon1) {
            std::ofstream(f, std::ios::binary)
                << "Roamkit cal" << nl << "201" << nl << "T" << nl << "100 100" << nl << "0.0 0.0 " << semi(lat0) << " "
                << semi(lon0) << " A" << nl << "100.0 100.0 " << semi(lat1) << " " << semi(lon1) << " B" << nl << "0.0"
                << nl << "100" << nl << nl;
        };
        folder = dir().path() / ("maps" + std::to_string(folders++));
        std::filesystem::create_directories(folder);
        map::pic_slots_reset();
        map::cal_told_reset();
        QImage good(100, 100, QImage::Format_RGB32);
        good.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(good.save(QString::fromStdString((folder / "g.bmp").string()), "BMP"));
        cal(folder / "g.cal", 47.0, 8.0, 47.1, 8.15);
        std::ofstream(folder / name, std::ios::binary) << bytes;
        cal(folder / "b.cal", 47.0, 8.0, 47.2, 8.15);

        map::karte_dir = (folder / "g.bmp").string();
        map::cal_file = (folder / "g.cal").string();
        map::cal_state = 0;
        core::map_opts.zeigen_k_best = 0;
        core::map_opts.zeigen_k_best4 = four ? 1 : 0;
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = 0, map::panel.zeigen_r = 0, map::panel.zeigen_t = 0, map::panel.zeigen_k = 1;
        map::panel.gesamt_k = 1, map::panel.massstab_akt = 0, map::panel.massstab_feld = "1 : 25 000";
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich::instance().resize(600, 300);
        p.OK_Click(0);   // the view of g, in which the folder's maps are found
        core::map_opts.zeigen_k_best = 1;
        p.panel_put();
    }

    void bad_picture_leaves_the_choice(const std::string& name, const std::string& bytes, bool four = false)
    {
        std::filesystem::path folder;
        two_maps(name, bytes, four, folder);
        if (HasFatalFailure()) return;
        map::zeich_st& p = map::zeich_st::instance();
        const std::string bad = (folder / name).string();
        const auto good_drawn = [&] {
            ASSERT_EQ(map::karte_anz, 0);
            EXPECT_EQ(map::karte_at(0).pic_path, (folder / "g.bmp").string());
            EXPECT_EQ(map::drawn_any, 1);
            // the middle of the part of g on the window
            const auto& k = map::karte_at(0).corner_xy;   // x of corner 1, x of corner 2, y of corner 1, y of corner 2
            const float x0 = std::max(k[0], 0.0f), x1 = std::min(k[1], map::draw_w);
            const float y0 = std::max(k[3], 0.0f), y1 = std::min(k[2], map::draw_h);
            ASSERT_LT(x0 + 2, x1);
            ASSERT_LT(y0 + 2, y1);
            const QImage& store = map::zeich::instance().store();
            if (!four) {
                EXPECT_EQ(store.pixel(int((x0 + x1) / 2 * map::scale_ratio_x), int((y0 + y1) / 2 * map::scale_ratio_y)),
                          qRgb(255, 0, 0));
                return;
            }
            // four at once lay the maps out in their own places: red fills a good part of the window
            int red = 0, all = 0;
            for (int y = 0; y < store.height(); y += 4)
                for (int x = 0; x < store.width(); x += 4, ++all) red += store.pixel(x, y) == qRgb(255, 0, 0);
            EXPECT_GT(red, all / 10);
        };
        {
            Scripted s;
            s.box(core::lang_text(9680, bad), platform::vbOK, true);
            p.OK_Click(0);
            good_drawn();
            EXPECT_TRUE(s.done());
        }
        {
            Scripted s;   // told once: no box, no question of the empty view
            p.Massstab_akt[1]->click();
            p.OK[0]->click();
            good_drawn();
            EXPECT_EQ(platform::from_q(p.aktion->text()), core::lang_text(7000, name));
        }
        const size_t before = printers.submitted.size();
        {
            Scripted s;
            expect_choice(s, "Office Laser");
            p.OK[1]->click();
        }
        ASSERT_EQ(printers.submitted.size(), before + 1);
        bool red = false;
        for (const auto& col : page_colours(printers.submitted.back()))
            red = red || (col[0] > 200 && col[1] < 60 && col[2] < 60);
        EXPECT_TRUE(red) << "the good map on the sheet";
    }

    // b's picture whole: b, nearest the view, is drawn on the window (blue, #0000C0, in the
    // middle of its place there) and printed (blue on the sheet, and not the red of g), with no
    // box.
    void whole_picture_is_drawn(const std::string& name, const std::string& bytes)
    {
        std::filesystem::path folder;
        two_maps(name, bytes, false, folder);
        if (HasFatalFailure()) return;
        map::zeich_st& p = map::zeich_st::instance();
        const auto blue = [](int r, int g, int b) { return r < 60 && g < 60 && std::abs(b - 192) < 40; };
        {
            Scripted s;   // no box
            p.OK_Click(0);
            ASSERT_GE(map::karte_anz, 0);
            EXPECT_EQ(map::karte_at(0).pic_path, (folder / name).string());
            EXPECT_EQ(map::drawn_any, 1);
            const auto& k = map::karte_at(0).corner_xy;   // x of corner 1, x of corner 2, y of corner 1, y of corner 2
            const float x0 = std::max(k[0], 0.0f), x1 = std::min(k[1], map::draw_w);
            const float y0 = std::max(k[3], 0.0f), y1 = std::min(k[2], map::draw_h);
            ASSERT_LT(x0 + 2, x1);
            ASSERT_LT(y0 + 2, y1);
            const QRgb c = map::zeich::instance().store().pixel(int((x0 + x1) / 2 * map::scale_ratio_x),
                                                                int((y0 + y1) / 2 * map::scale_ratio_y));
            EXPECT_TRUE(blue(qRed(c), qGreen(c), qBlue(c))) << std::hex << c;
            EXPECT_TRUE(s.done());
        }
        const size_t before = printers.submitted.size();
        {
            Scripted s;
            expect_choice(s, "Office Laser");
            p.OK[1]->click();
        }
        ASSERT_EQ(printers.submitted.size(), before + 1);
        bool on_sheet = false, red = false;
        for (const auto& col : page_colours(printers.submitted.back())) {
            on_sheet = on_sheet || blue(col[0], col[1], col[2]);
            red = red || (col[0] > 200 && col[1] < 60 && col[2] < 60);
        }
        EXPECT_TRUE(on_sheet) << "the map nearest the view on the sheet";
        EXPECT_FALSE(red) << "the farther map on the sheet";
    }
};

// A picture of a kind no reader takes, cut short before its data, or too large to decode, on
// the map nearest the view with "Beste Karte aus diesem Ordner": the map leaves the choice
// (told once, naming its picture) and the good map covering the view is drawn on the window,
// also at a typed scale (not nothing drawn and the question whether to draw the overview), and
// printed (the sheet is not dropped as empty). The bad map reaches from
// the good one's south edge to 0.1 degree north of it, so that the overview framing both is
// centred on the bad one.
TEST_F(MapPictureChoice, AMapWhosePictureCannotBeReadLeavesTheChoiceOnTheWindowAndTheSheet)
{
    ROAMKIT_NEED_TOOL(!run_tool("command -v pdftoppm >/dev/null && command -v convert >/dev/null && echo yes").empty(),
                      "pdftoppm or ImageMagick's convert");
    // A JPEG cut before its scan (its size is in the header, its pixels are not).
    QByteArray jpeg;
    {
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&b, "JPG"));
        jpeg.truncate(jpeg.indexOf("\xFF\xDA"));
        ASSERT_GT(jpeg.size(), 100);
    }
    // A BMP header of 40,000 x 40,000 pixels of 24 bits (4.8 GB) before a few bytes.
    std::string huge_bmp = "BM";
    {
        const auto le = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) huge_bmp += char((v >> (8 * i)) & 0xFF);
        };
        le(54 + 16, 4), le(0, 4), le(54, 4);                          // file header: size, reserved, data offset
        le(40, 4), le(40000, 4), le(40000, 4), le(1, 2), le(24, 2);   // info header
        le(0, 4), le(0, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
        huge_bmp += std::string(16, '\x55');
    }
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    const struct {
        const char* what;
        std::string name, bytes;
    } cases[] = {
        {"random bytes", "b.bmp", noise},
        {"an empty JPEG", "b.jpg", ""},
        {"a JPEG cut before its scan", "b.jpg", std::string(jpeg.constData(), size_t(jpeg.size()))},
        {"a BMP too large to decode", "b.bmp", huge_bmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bad_picture_leaves_the_choice(c.name, c.bytes);
    }
}

// Pictures damaged in ways a reader meets only while decoding (a GIF or a JPEG cut inside its
// picture data, a BMP cut inside its rows; the readers decode them in part without a word), and
// unreadable pictures with "4 auf einmal", on the map nearest the view: the map leaves the
// choice as an unreadable one.
TEST_F(MapPictureChoice, AMapWhosePictureIsDamagedInItsDataLeavesTheChoice)
{
    ROAMKIT_NEED_TOOL(!run_tool("command -v pdftoppm >/dev/null && command -v convert >/dev/null && echo yes").empty(),
                      "pdftoppm or ImageMagick's convert");
    // Whole pictures of 100 x 100 pixels written by ImageMagick, then cut inside their data.
    const std::filesystem::path src = dir().path() / "src";
    std::filesystem::create_directories(src);
    run_tool("convert -size 100x100 plasma:fractal -colors 64 '" + (src / "p.gif").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -quality 90 '" + (src / "p.jpg").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type TrueColor '" + (src / "p.bmp").string() + "'");
    const std::string gif = dir().read("src/p.gif"), jpg = dir().read("src/p.jpg"), bmp = dir().read("src/p.bmp");
    ASSERT_GT(gif.size(), 2000u);
    ASSERT_GT(jpg.size(), 2000u);
    ASSERT_GT(bmp.size(), 30000u);
    // Whole pictures count as whole, also a progressive JPEG, a GIF of two frames with its
    // extensions, a bottom-up and a top-down BMP of 8 bits in run-length code and one of 8 bits
    // uncompressed, and the cut ones as cut.
    run_tool("convert -size 100x100 plasma:fractal -interlace Plane '" + (src / "i.jpg").string() + "'");
    run_tool("convert -delay 20 -size 100x100 plasma:fractal xc:blue -loop 0 '" + (src / "a.gif").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type Palette '" + (src / "8.bmp").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type Palette -flip -define bmp:top-down=true '" +
             (src / "8t.bmp").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type Palette -compress None '" + (src / "8u.bmp").string() + "'");
    for (const char* f : {"p.gif", "p.jpg", "p.bmp", "i.jpg", "a.gif", "8.bmp", "8t.bmp", "8u.bmp"}) {
        ASSERT_TRUE(std::filesystem::exists(src / f)) << f;
        EXPECT_TRUE(map::picture_whole((src / f).string())) << f;
        const std::string b = dir().read(std::string("src/") + f);
        std::ofstream(src / (std::string("cut-") + f), std::ios::binary) << b.substr(0, b.size() * 3 / 4);
        EXPECT_FALSE(map::picture_whole((src / (std::string("cut-") + f)).string())) << f;
    }
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    const struct {
        const char* what;
        std::string name, bytes;
        bool four;   // "4 auf einmal"
    } cases[] = {
        {"a GIF cut in the middle of its picture data", "b.gif", gif.substr(0, gif.size() / 2), false},
        {"a GIF cut after its picture's descriptor", "b.gif", gif.substr(0, gif.find(',') + 11), false},
        {"a JPEG cut in the middle of its scan", "b.jpg", jpg.substr(0, jpg.size() / 2), false},
        {"a BMP cut in the middle of its rows", "b.bmp", bmp.substr(0, bmp.size() / 2), false},
        {"random bytes, 4 at once", "b.bmp", noise, true},
        {"a GIF cut in the middle of its picture data, 4 at once", "b.gif", gif.substr(0, gif.size() / 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bad_picture_leaves_the_choice(c.name, c.bytes, c.four);
    }
}

// Every kind of picture the readers take, and the same pictures cut, as the map nearest the
// view with "Beste Karte aus diesem Ordner": a picture that ImageMagick's `identify
// -regard-warnings` reads in full is drawn on the window and printed with no box; a cut one
// leaves the choice, is told once naming it, and the next map is drawn and printed.
// Every picture is 100 x 100 pixels: a band of 16 rows at the top in a green-to-cyan gradient
// (100 colours along the row), the rest blue #0000C0, written by ImageMagick 6 with the
// command of its row; the header size of each BMP is checked from its bytes (offset 14).
// - Header of 12 bytes: `BMP2:`; 40: `BMP3:`; 108: `-intent Undefined -define bmp:format=bmp4`
//   (with a rendering intent ImageMagick writes 124); 124: plain `BMP:`.
// - Top-down rows: ImageMagick writes bottom-up only, so the test turns its picture over by
//   hand: the height field (offset 22) negated and the rows written in the reverse order.
// - Run-length code of 4 bits: ImageMagick writes none, so it is laid out here from the BMP
//   description: a 16-colour table, per row runs (count, two colours) or an absolute run
//   (0, count, pixels padded to an even count of bytes), an end-of-line code (0, 0) per row
//   and the end-of-picture code (0, 1); the header's data size is left 0, as some writers do.
// - JPEG with a thumbnail: an APP1 segment laid out from the EXIF description ("Exif\0\0", a
//   little-endian TIFF header, IFD0 with one Software entry, IFD1 giving the offset and length
//   of the thumbnail), holding a whole 16 x 16 JPEG with its own start and end markers, put
//   after the picture's start marker.
// Before: the 12-byte headers were called unreadable, a top-down BMP was not read at all (its
// size, asked before reading, came with a negative height), a JPEG with more than a MiB after
// its end marker was called unreadable, and a cut run-length picture whose header gives no data
// size was called whole. Also before: a GIF whose data lacks its empty end block (and its
// trailer) and a JPEG with a segment length of 0 or 1 were called unreadable, while a GIF keeping
// only the first sub-block of its data and JPEGs cut in their scan but ended by an end marker (or
// whose frame claims far more pixels than their data holds) were called whole.
TEST_F(MapPictureChoice, EveryPictureTheReadersTakeIsDrawnAndEveryCutOneLeavesTheChoice)
{
    ROAMKIT_NEED_TOOL(!run_tool("command -v pdftoppm >/dev/null && command -v convert >/dev/null && "
                                "command -v identify >/dev/null && echo yes")
                           .empty(),
                      "pdftoppm or ImageMagick's convert and identify");
    const std::filesystem::path src = dir().path() / "src";
    std::filesystem::create_directories(src);
    // `out` may begin with ImageMagick's format prefix ("BMP2:"), put before the whole path.
    const auto made = [&](const std::string& options, const std::string& out) {
        const size_t colon = out.find(':');
        const std::string name = out.substr(colon + 1), prefix = out.substr(0, colon + 1);
        run_tool(
            "convert \\( -size 16x100 gradient:'#00ff00-#00ffff' -rotate 90 \\) \\( -size 100x84 xc:'#0000c0' \\)"
            " -append -alpha off " +
            options + " '" + prefix + (src / name).string() + "'");
        return dir().read("src/" + name);
    };
    const auto le = [](const std::string& b, size_t i, int n) {
        uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | uint8_t(b.at(i + size_t(k)));
        return v;
    };
    // A bottom-up BMP of 40 bytes' header and uncompressed rows turned top-down.
    const auto top_down = [&](std::string b) {
        const uint32_t off = le(b, 10, 4), w = le(b, 18, 4), h = le(b, 22, 4), bits = le(b, 28, 2);
        const size_t row = (w * bits + 31) / 32 * 4;
        std::string rows;
        for (uint32_t y = h; y-- > 0;) rows += b.substr(off + y * row, row);
        b.replace(off, rows.size(), rows);
        const uint32_t neg = uint32_t(-int32_t(h));
        for (int i = 0; i < 4; ++i) b[22 + size_t(i)] = char(neg >> (8 * i));
        return b;
    };
    // The run-length coded BMP of 4 bits (bottom row first).
    std::string rle4;
    {
        std::string data;
        for (int y = 0; y < 100; ++y) {
            if (y < 84) data += std::string("\x64\x00", 2);                    // 100 pixels of colour 0
            else data += std::string("\x00\x06\x34\x56\x70\x00\x5E\x12", 8);   // 6 given pixels, then 94 of 1 and 2
            data += std::string("\x00\x00", 2);
        }
        data += std::string("\x00\x01", 2);
        const auto put = [](std::string& b, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xFF);
        };
        const uint32_t off = 14 + 40 + 16 * 4;
        rle4 = "BM";
        put(rle4, off + uint32_t(data.size()), 4), put(rle4, 0, 4), put(rle4, off, 4);
        put(rle4, 40, 4), put(rle4, 100, 4), put(rle4, 100, 4), put(rle4, 1, 2), put(rle4, 4, 2);
        put(rle4, 2, 4), put(rle4, 0, 4), put(rle4, 2835, 4), put(rle4, 2835, 4), put(rle4, 16, 4), put(rle4, 0, 4);
        put(rle4, 0x0000C0, 4);                                                          // colour 0: blue (B, G, R, 0)
        for (uint32_t i = 1; i < 16; ++i) put(rle4, (i * 16) << 8 | (255 - i * 8), 4);   // greens and blues
        rle4 += data;
    }
    // The JPEG with an EXIF thumbnail.
    const std::string jpg = made("-quality 90", "p.jpg");
    const std::string thumb = [&] {
        run_tool("convert -size 16x16 xc:'#00a0a0' -quality 80 '" + (src / "t.jpg").string() + "'");
        return dir().read("src/t.jpg");
    }();
    std::string exif_jpg;
    {
        std::string tiff("II*\0\x08\0\0\0", 8);
        const auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) tiff += char((v >> (8 * i)) & 0xFF);
        };
        put(1, 2), put(0x0131, 2), put(2, 2), put(3, 4), tiff += std::string("rk\0\0", 4), put(26, 4);   // IFD0
        put(2, 2), put(0x0201, 2), put(4, 2), put(1, 4), put(56, 4);                                     // IFD1
        put(0x0202, 2), put(4, 2), put(1, 4), put(uint32_t(thumb.size()), 4), put(0, 4);
        ASSERT_EQ(tiff.size(), 56u);
        const std::string payload = std::string("Exif\0\0", 6) + tiff + thumb;
        const size_t len = payload.size() + 2;
        exif_jpg = jpg.substr(0, 2) + "\xFF\xE1" + char(len >> 8) + char(len & 0xFF) + payload + jpg.substr(2);
    }
    const std::string td24 = top_down(made("", "BMP3:40-24t.bmp"));
    const std::string trailing = jpg + std::string(1536 * 1024, 'x');
    // The GIF, and where its picture's data (the code size, then sub-blocks) starts, walked by
    // the GIF description: header and screen descriptor, global colour table, extensions (label,
    // sub-blocks up to an empty one), then the picture's descriptor and local colour table.
    const std::string gif = made("-colors 64", "p.gif");
    size_t gif_data = 13;
    {
        const auto u = [&](size_t k) { return unsigned(uint8_t(gif.at(k))); };
        if (u(10) & 0x80) gif_data += 3u << ((u(10) & 7) + 1);
        while (u(gif_data) == 0x21) {
            for (gif_data += 2; u(gif_data) != 0;) gif_data += u(gif_data) + 1;
            ++gif_data;
        }
        ASSERT_EQ(u(gif_data), 0x2Cu);
        const unsigned flags = u(gif_data + 9);
        gif_data += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u) + 1;
        ASSERT_LT(gif_data + 1 + u(gif_data), gif.size() - 3) << "more than one sub-block of data";
    }
    ASSERT_EQ(gif.substr(gif.size() - 2), std::string("\0;", 2));   // the data's empty block, the trailer
    // A JPEG with a segment before its frame header (the decoder takes a length below 2 as 2).
    const size_t sof = jpg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const auto with_segment = [&](const std::string& seg) { return jpg.substr(0, sof) + seg + jpg.substr(sof); };
    // The JPEG whose frame header claims 60000 x 60000 pixels, its data that of 100 x 100.
    std::string huge_frame = jpg;
    huge_frame.replace(sof + 5, 4, std::string("\xEA\x60\xEA\x60", 4));

    const struct {
        const char* what;
        std::string name, bytes;
        int header;        // a BMP's header size; -header for one stored top-down
        int bits = 0;      // its bits per pixel
        int packing = 0;   // its compression: 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    } whole[] = {
        {"BMP, 12-byte header, 24 bits", "b.bmp", made("", "BMP2:12-24.bmp"), 12, 24},
        {"BMP, 12-byte header, 8-bit palette", "b.bmp", made("-type Palette", "BMP2:12-8.bmp"), 12, 8},
        {"BMP, 12-byte header, 4-bit palette", "b.bmp", made("-colors 16", "BMP2:12-4.bmp"), 12, 4},
        {"BMP, 40-byte header, 24 bits", "b.bmp", made("", "BMP3:40-24.bmp"), 40, 24},
        {"BMP, 40-byte header, 8-bit palette", "b.bmp", made("-type Palette -compress None", "BMP3:40-8.bmp"), 40, 8},
        {"BMP, 40-byte header, 8-bit palette, RLE8", "b.bmp", made("-type Palette -compress RLE", "BMP3:40-r8.bmp"), 40,
         8, 1},
        {"BMP, 40-byte header, 4-bit palette", "b.bmp", made("-colors 16 -compress None", "BMP3:40-4.bmp"), 40, 4},
        {"BMP, 40-byte header, 1 bit", "b.bmp", made("-colors 2 -compress None", "BMP3:40-1.bmp"), 40, 1},
        {"BMP, 40-byte header, 4-bit palette, RLE4 by hand", "b.bmp", rle4, 40, 4, 2},
        {"BMP, 40-byte header, 24 bits, top-down", "b.bmp", td24, -40, 24},
        {"BMP, 40-byte header, 8-bit palette, top-down", "b.bmp",
         top_down(made("-type Palette -compress None", "BMP3:40-8t.bmp")), -40, 8},
        {"BMP, 108-byte header, 24 bits", "b.bmp", made("-intent Undefined -define bmp:format=bmp4", "BMP:108.bmp"),
         108, 24},
        {"BMP, 124-byte header, 24 bits", "b.bmp", made("", "BMP:124-24.bmp"), 124, 24},
        {"BMP, 124-byte header, 32 bits in bit fields", "b.bmp", made("-type TrueColorAlpha", "BMP:124-32.bmp"), 124,
         32, 3},
        {"JPEG, baseline", "b.jpg", jpg, 0},
        {"JPEG, progressive", "b.jpg", made("-interlace JPEG", "i.jpg"), 0},
        {"JPEG followed by 1.5 MiB of other bytes", "b.jpg", trailing, 0},
        {"JPEG with an EXIF thumbnail", "b.jpg", exif_jpg, 0},
        {"GIF", "b.gif", gif, 0},
        {"GIF without the empty block ending its data and without its trailer", "b.gif",
         gif.substr(0, gif.size() - 2), 0},
        {"GIF without the empty block ending its data, with its trailer", "b.gif", gif.substr(0, gif.size() - 2) + ";",
         0},
        {"JPEG with a comment of length 0 before its frame", "b.jpg", with_segment(std::string("\xFF\xFE\0\0", 4)), 0},
        {"JPEG with an APP5 segment of length 1 before its frame", "b.jpg",
         with_segment(std::string("\xFF\xE5\0\x01", 4)), 0},
    };
    // Each cut inside its data (3/4 of the file; the JPEG with the thumbnail halfway through
    // the picture's own scan, well after the thumbnail's end marker).
    const auto cut = [](const std::string& b) { return b.substr(0, b.size() * 3 / 4); };
    const std::string& prog = whole[15].bytes;
    const struct {
        const char* what;
        std::string name, bytes;
    } cut_short[] = {
        {"BMP, 12-byte header, 24 bits, cut", "b.bmp", cut(whole[0].bytes)},
        {"BMP, 12-byte header, 4-bit palette, cut", "b.bmp", cut(whole[2].bytes)},
        {"BMP, 40-byte header, RLE8, cut", "b.bmp", cut(whole[5].bytes)},
        {"BMP, RLE4 by hand without a data size, cut", "b.bmp", cut(rle4)},
        {"BMP, top-down, 24 bits, cut", "b.bmp", cut(td24)},
        {"BMP, 124-byte header, 32 bits, cut", "b.bmp", cut(whole[13].bytes)},
        {"JPEG, progressive, cut", "b.jpg", cut(prog)},
        {"JPEG with an EXIF thumbnail, cut in its scan", "b.jpg",
         exif_jpg.substr(0, (exif_jpg.rfind("\xFF\xDA") + exif_jpg.size()) / 2)},
        {"GIF, cut", "b.gif", cut(whole[18].bytes)},
        {"GIF keeping the first sub-block of its data, then the empty block and the trailer", "b.gif",
         gif.substr(0, gif_data + 1 + uint8_t(gif[gif_data])) + std::string("\0;", 2)},
        {"JPEG cut in the middle of its scan, then an end marker", "b.jpg",
         jpg.substr(0, (jpg.rfind("\xFF\xDA") + jpg.size()) / 2) + "\xFF\xD9"},
        {"JPEG with an EXIF thumbnail cut in its scan, then an end marker", "b.jpg",
         exif_jpg.substr(0, (exif_jpg.rfind("\xFF\xDA") + exif_jpg.size()) / 2) + "\xFF\xD9"},
        {"JPEG whose frame header claims 60000 x 60000 pixels", "b.jpg", huge_frame},
    };
    ASSERT_EQ(std::string(whole[15].what), "JPEG, progressive");
    ASSERT_GT(exif_jpg.rfind("\xFF\xDA"), exif_jpg.find(thumb) + thumb.size());
    // ImageMagick's verdict: read in full, or with a warning or an error.
    const auto identified = [&](const std::string& name, const std::string& bytes) {
        const std::filesystem::path f = src / ("identify-" + name);
        std::ofstream(f, std::ios::binary) << bytes;
        return !run_tool("identify -regard-warnings '" + f.string() + "' >/dev/null 2>&1 && echo whole").empty();
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.bytes.size(), 100u);
        if (c.header != 0) {
            EXPECT_EQ(le(c.bytes, 14, 4), uint32_t(std::abs(c.header)));
            if (c.header == 12) {
                EXPECT_EQ(le(c.bytes, 24, 2), uint32_t(c.bits));
            } else {
                EXPECT_EQ(int32_t(le(c.bytes, 22, 4)) < 0, c.header < 0);
                EXPECT_EQ(le(c.bytes, 28, 2), uint32_t(c.bits));
                EXPECT_EQ(le(c.bytes, 30, 4), uint32_t(c.packing));
            }
        }
        ASSERT_TRUE(identified(c.name, c.bytes));
        whole_picture_is_drawn(c.name, c.bytes);
    }
    for (const auto& c : cut_short) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(identified(c.name, c.bytes));
        bad_picture_leaves_the_choice(c.name, c.bytes);
    }
}

// A BMP of 100 x 100 pixels, 24 bits, all one colour (B, G, R), laid out by the BMP description.
std::string plain_bmp(const char* bgr)
{
    std::string bmp = "BM";
    const auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bmp += char((v >> (8 * i)) & 0xFF);
    };
    put(54 + 30000, 4), put(0, 4), put(54, 4);
    put(40, 4), put(100, 4), put(100, 4), put(1, 2), put(24, 2), put(0, 4), put(30000, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int i = 0; i < 10000; ++i) bmp.append(bgr, 3);
    return bmp;
}

// "4 auf einmal": the nearest map's picture is cut (a copy still being written), told and left
// out. Then the copy finishes: the next drawing must show the whole picture, as a drawing after
// a fresh start does, not the partial read kept in a picture slot.
TEST_F(MapPictureChoice, APictureCompletedAfterItWasToldCutIsDrawnWhole)
{
    const std::string bmp = plain_bmp("\xC0\x00\x00");
    std::filesystem::path folder;
    two_maps("b.bmp", bmp.substr(0, bmp.size() / 2), true, folder);
    if (HasFatalFailure()) return;
    map::zeich_st& p = map::zeich_st::instance();
    {
        Scripted s;
        s.box(core::lang_text(9680, (folder / "b.bmp").string()), platform::vbOK, true);
        p.OK_Click(0);
        EXPECT_TRUE(s.done());
    }
    std::ofstream(folder / "b.bmp", std::ios::binary | std::ios::trunc) << bmp;   // the copy finished
    {
        Scripted s;
        p.OK_Click(0);
    }
    const QImage after = map::zeich::instance().store().copy();
    map::pic_slots_reset();
    {
        Scripted s;
        p.OK_Click(0);
    }
    const QImage fresh = map::zeich::instance().store().copy();
    ASSERT_EQ(after.size(), fresh.size());
    int differ = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) differ += after.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels drawn from the partial read of the cut file";
}

// The current map's picture replaced on disk under the same name (another colour): the next
// drawing shows the new picture, not the one a slot holding the path kept.
TEST_F(MapPictureChoice, APictureChangedOnDiskIsReadAgain)
{
    std::filesystem::path folder;
    two_maps("b.bmp", plain_bmp("\xC0\x00\x00"), false, folder);
    if (HasFatalFailure()) return;
    map::zeich_st& p = map::zeich_st::instance();
    {
        Scripted s;
        p.OK_Click(0);
    }
    ASSERT_EQ(map::karte_at(0).pic_path, (folder / "b.bmp").string());
    EXPECT_EQ(map::pic_slot[0].image.pixel(50, 50), qRgb(0, 0, 0xC0));
    // green, one byte longer (so its size differs whatever the clock's resolution)
    std::ofstream(folder / "b.bmp", std::ios::binary | std::ios::trunc) << plain_bmp("\x00\xC0\x00") + '\0';
    {
        Scripted s;
        p.OK_Click(0);
    }
    EXPECT_EQ(map::pic_slot[0].image.pixel(50, 50), qRgb(0, 0xC0, 0));
}

// Redrawing the same view when the nearest map's picture is cut: no picture is read again (the
// good map's read stays in its slot): the cut picture is not read into that slot at each drawing
// with the good one read again in its place (seconds a drawing with big pictures).
TEST_F(MapPictureChoice, RedrawingWithACutNearestPictureReadsNoPictureAgain)
{
    const std::string bmp = plain_bmp("\xC0\x00\x00");
    std::filesystem::path folder;
    two_maps("b.bmp", bmp.substr(0, bmp.size() / 2), false, folder);
    if (HasFatalFailure()) return;
    map::zeich_st& p = map::zeich_st::instance();
    {
        Scripted s;
        s.box(core::lang_text(9680, (folder / "b.bmp").string()), platform::vbOK, true);
        p.OK_Click(0);
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(map::pic_slot[0].path, (folder / "g.bmp").string());
    const qint64 read = map::pic_slot[0].image.cacheKey();
    for (int k = 0; k < 2; ++k) {
        Scripted s;
        p.OK_Click(0);
        EXPECT_EQ(map::pic_slot[0].path, (folder / "g.bmp").string());
        EXPECT_EQ(map::pic_slot[0].image.cacheKey(), read) << "the good map's picture read again";
    }
}

}   // namespace
}   // namespace test
