// The list printout job end to end: the chooser's choice, the printer choice, the waypoint table
// and the route legs as they stand in the PDF (read back with pdftotext -layout and pdfinfo), page
// breaks with their headers, cancel and error paths that leave no document behind.
#include "support/c_numbers.h"
#include "support/user_locale.h"
#include "print/print_fixture.h"

#include "core/count_text.h"
#include "core/map_settings.h"
#include "core/times.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "print/listprint.h"

#include <QPushButton>

namespace test {
namespace {

TEST_F(PrintTest, WaypointListPrintsTitleColumnsAndLines)
{
    choose(true, false, false, false);
    core::refp.name = "HOME  ";
    wp("ALPHA ", "Upper Hut", 47.25, 8.5, 12.34f, 5, 1200);
    wp("BRAVO ", "", 46.75, 9.0, 3.0f, 270);
    const std::string msg = print_pdf();
    EXPECT_EQ(msg, core::lang_text(8900, " 1", " 2", " 0"));
    // One page in the singular, in either language, one blank before each number.
    EXPECT_NE(msg.find(core::lang_akt == 0 ? "1 Seite," : "1 page,"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("  "), std::string::npos) << msg;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(pdf_pages(pdf), 1);
    const std::string t = pdf_text(pdf);
    EXPECT_NE(t.find("Alpine tour"), std::string::npos);
    EXPECT_TRUE(has_seq(t, {"Waypoints", "Grad", "WGS 84", "Sortiert nach Name"})) << t;
    EXPECT_EQ(t.find("WaypointsGrad"), std::string::npos) << t;
    // Column titles left to right: name, comment, latitude, longitude, the reference title.
    EXPECT_TRUE(has_seq(t, {"Name", "Beschreibung", "Breite", "L\xC3\xA4nge", "von HOME"})) << t;
    // A waypoint line: name, comment in lower case with the altitude, latitude, longitude,
    // distance and bearing.
    std::string zone, east, north;
    geo::pos_to_grid_text(core::wayp[0].pos(), zone, east, north, 0);
    const std::string lat = platform::to_q(north).toStdString(), lon = platform::to_q(east).toStdString();
    EXPECT_TRUE(has_seq(t, {"ALPHA", "upper hut 1200m", lat, lon, "12.3 km", "005\xC2\xB0"})) << t;
    EXPECT_TRUE(has_seq(t, {"E009.00000\xC2\xB0", "3.0 km", "270\xC2\xB0"})) << t;
    // Distances right-aligned in one column, bearings left-aligned in the next.
    const auto words = pdf_words(pdf);
    EXPECT_NEAR(right_end(words, "ALPHA", "km"), right_end(words, "BRAVO", "km"), 0.1);
    EXPECT_GT(right_end(words, "ALPHA", "km"), right_end(words, "ALPHA", "1200m"));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PrintTest, OnlyMarkedWaypointsAndGridColumns)
{
    choose(true, true, false, false);
    geo::format_select(3);
    lw.posform_i = 3;
    wp("ALPHA ", "a", 47.25, 8.5);
    wp("BRAVO ", "b", 46.75, 9.0);
    wp("CHARLY", "c", 46.5, 9.5);
    list.marks = {false, true, true};
    print_pdf();
    const std::string t = pdf_text(pdf);
    EXPECT_EQ(t.find("ALPHA"), std::string::npos);
    EXPECT_NE(t.find("BRAVO"), std::string::npos);
    EXPECT_NE(t.find("CHARLY"), std::string::npos);
    EXPECT_TRUE(has_seq(t, {"Name", "Beschreibung", "Zone", "Rechtswert", "Hochwert"})) << t;
    std::string zone, east, north;
    geo::pos_to_grid_text(core::wayp[1].pos(), zone, east, north, 0);
    EXPECT_TRUE(has_seq(t, {"BRAVO", "b", vb::trim(zone), east, north})) << t;
}

TEST_F(PrintTest, LongListBreaksPagesWithHeaders)
{
    choose(true, false, false, false);
    for (int i = 0; i < 150; ++i) wp("W" + vb::format(i, "00000"), "c", 47.0 + i * 0.001, 8.0);
    const std::string msg = print_pdf();
    const int pages = pdf_pages(pdf);
    ASSERT_GE(pages, 3);
    EXPECT_EQ(msg, core::lang_text(2655, vb::str(pages), " 150", " 0"));
    EXPECT_EQ(pdf_text(pdf, 1).find(core::lang_text(2630, 1)), std::string::npos);
    for (int p = 2; p <= pages; ++p) {
        const auto lines = text_lines(pdf_text(pdf, p));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(vb::trim(lines.front()), core::lang_text(2630, p)) << "page " << p;
    }
    // Every waypoint once, in list order.
    const std::string all = pdf_text(pdf);
    size_t at = 0;
    for (int i = 0; i < 150; ++i) {
        const size_t f = all.find("W" + vb::format(i, "00000"), at);
        ASSERT_NE(f, std::string::npos) << i;
        at = f;
    }
    // A4 portrait.
    const std::string info = run_tool("pdfinfo '" + pdf.string() + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+595[.0-9]* x 84[12][.0-9]* pts \\(A4\\)"))) << info;
}

// Three points: north, then east, with speeds, a course correction and an instruction.
TEST_F(PrintTest, RouteLegsInTheirColumns)
{
    choose(false, false, true, false);
    wp("ALPHA ", "", 47.0, 8.0);
    wp("BRAVO ", "", 47.1, 8.0);
    wp("CHARLY", "", 47.1, 8.1);
    route("Ridge walk", "ALPHA $BRAVO $CHARLY$", "$5$4$", "$-10$$", "$$left$");
    route("Other", "CHARLY$ALPHA $", "", "", "", 3);
    const std::string msg = print_pdf();
    EXPECT_EQ(msg, core::lang_text(8900, " 1", " 0", " 2"));
    const std::string t = pdf_text(pdf);
    EXPECT_TRUE(has_seq(t, {"Alpine tour", "Routen", "Grad", "WGS 84"})) << t;
    EXPECT_TRUE(has_seq(t, {"Route 01 Ridge walk"}));
    EXPECT_TRUE(has_seq(t, {"Route 02 Other"}));
    float d1 = 0, d2 = 0, dd = 0;
    int16_t b1 = 0, b2 = 0, bd = 0;
    geo::dist_dir_int(core::wayp[1].pos(), core::wayp[0].pos(), d1, b1);
    geo::dist_dir_int(core::wayp[2].pos(), core::wayp[1].pos(), d2, b2);
    geo::dist_dir_int(core::wayp[2].pos(), core::wayp[0].pos(), dd, bd);
    ASSERT_EQ(b1, 0);
    const std::string deg = "\xC2\xB0";
    auto km = [](float d) { return vb::format(d, "0.0"); };
    // Leg 1 due north with the correction -10: 350 degrees, its time at 5 km/h and the speed.
    const std::string time1 = vb::trim(core::dur_text(vb::clng(d1 / 5 * 3600)));
    const std::string time2 = vb::trim(core::dur_text(vb::clng(d2 / 4 * 3600)));
    EXPECT_TRUE(has_seq(t, {"01 ALPHA", "N 47.00000" + deg, "E008.00000" + deg})) << t;
    EXPECT_TRUE(
        has_seq(t, {"02 BRAVO", "N 47.10000" + deg, "E008.00000" + deg, km(d1), "km", "350" + deg, time1, "5.0 km/h"}))
        << t;
    EXPECT_TRUE(has_seq(t, {"03 CHARLY", "N 47.10000" + deg, "E008.10000" + deg, km(d2), "km",
                            vb::format(b2, "000") + deg, time2, "4.0 km/h", "left"}))
        << t;
    const std::string sum_time = vb::trim(core::dur_text(vb::clng(d1 / 5 * 3600 + d2 / 4 * 3600)));
    EXPECT_TRUE(has_seq(t, {"Summe", km(d1 + d2), "km", sum_time})) << t;
    EXPECT_TRUE(has_seq(t, {"direkt", km(dd), "km", vb::format(bd, "000") + deg})) << t;
    // The second route has no speeds: no time on its sum line.
    EXPECT_TRUE(has_seq(t, {"Summe", km(dd), "km", "direkt", km(dd), "km", vb::format(bd + 180, "000") + deg})) << t;
    // Distances right-aligned in one column (legs, total, direct), times and speeds in theirs.
    const auto words = pdf_words(pdf);
    const double col = right_end(words, "BRAVO", "km");
    EXPECT_GT(col, 0);
    EXPECT_NEAR(right_end(words, "CHARLY", "km"), col, 0.1);
    EXPECT_NEAR(right_end(words, "Summe", "km"), col, 0.1);
    EXPECT_NEAR(right_end(words, "direkt", "km"), col, 0.1);
    EXPECT_NEAR(right_end(words, "BRAVO", "km/h"), right_end(words, "CHARLY", "km/h"), 0.1);
    EXPECT_NEAR(right_end(words, "BRAVO", time1), right_end(words, "Summe", sum_time), 0.1);
}

// Waypoints and routes: the routes follow after two empty lines, or on a new page with its
// header when those lines end in the last fifth of the page. The list grows a waypoint at a
// time (the line height depends on the fonts installed) until the routes move to page 2.
TEST_F(PrintTest, RoutesAfterWaypointsOnTheSameOrANewPage)
{
    choose(true, false, true, false);
    int moved = 0, full = 0;   // list lengths where the routes moved, where the list itself overflowed
    for (int n = 20; n <= 160 && !full; ++n) {
        core::model_reset();
        list.clear();
        list.install();
        for (int i = 0; i < n; ++i) wp("W" + vb::format(i, "00000"), "", 47.0 + i * 0.001, 8.0);
        route("Loop", "W00000$W00001$");
        print_pdf();
        const int pages = pdf_pages(pdf);
        const std::string first = pdf_text(pdf, 1);
        const std::string last = pdf_text(pdf, pages);
        if (first.find("W" + vb::format(n - 1, "00000")) == std::string::npos) full = n;
        if (!moved) {
            ASSERT_LE(pages, 2) << n;
            EXPECT_NE(last.find("Route 01 Loop"), std::string::npos) << n;
            EXPECT_EQ(last.find(core::lang_text(2650)), std::string::npos);   // no second title block
            if (pages == 2) {
                moved = n;
                EXPECT_EQ(first.find("Route 01 Loop"), std::string::npos) << n;
                EXPECT_EQ(vb::trim(text_lines(last).front()), core::lang_text(2630, 2));
            }
        }
        std::filesystem::remove(pdf);
    }
    ASSERT_GT(moved, 0);
    ASSERT_GT(full, 0);
    // The routes moved while a fifth of the page was still free, not when the page was full.
    EXPECT_LT(moved, full - 3);
    EXPECT_GT(moved, full * 7 / 10) << moved << " " << full;
}

TEST_F(PrintTest, RouteWithMissingWaypointPrintsQuestionMarkAndCompletes)
{
    choose(false, false, true, false);
    wp("ALPHA ", "", 47.0, 8.0);
    wp("BRAVO ", "", 47.1, 8.0);
    route("Broken", "ALPHA $GHOST $BRAVO $", "$5$5$");
    const std::string msg = print_pdf();   // no error box expected
    EXPECT_EQ(msg, core::lang_text(core::count_text(core::list_printed_texts, 1, 0, 1), " 1", " 0", " 1"));
    const auto lines = text_lines(pdf_text(pdf));
    bool ghost = false;
    for (const auto& l : lines)
        if (l.find("GHOST") != std::string::npos) ghost = vb::trim(l.substr(l.find("GHOST") + 5)) == "?";
    EXPECT_TRUE(ghost);
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PrintTest, ErrorInsideTheJobDiscardsTheDocument)
{
    choose(true, false, false, false);
    wp("ALPHA ", "", 47.0, 8.0);
    list.items = {0, 5};   // a list line whose waypoint does not exist
    list.marks = {false, false};
    Scripted s;
    expect_job(s);
    expect_choice(s);
    s.box("op_Druck", platform::vbOK);
    run_job("DRU");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PrintTest, CancelLeavesNoDocument)
{
    choose(true, false, false, false);
    for (int i = 0; i < 40; ++i) wp("W" + vb::format(i, "00000"), "", 47.0, 8.0);
    clock.on_read = [this] {
        clock.t += 0.3;
        if (app::job_running()) core::op_abort = true;
    };
    Scripted s;
    expect_job(s);
    expect_choice(s);
    run_job("DRU");   // no file dialog: nothing was completed
    clock.on_read = nullptr;
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2656));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(leftovers(), 0);
}

// The print job hides the cancel button for its last steps; a later job shows it again, and
// pressing it (as a user can press only a visible button) cancels that job.
TEST_F(PrintTest, EveryPrintAfterACompletedOneShowsAUsableCancelButton)
{
    choose(true, false, false, false);
    for (int i = 0; i < 40; ++i) wp("W" + vb::format(i, "00000"), "", 47.0, 8.0);
    app::Op& op = app::Op::instance();
    print_pdf();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::filesystem::remove(pdf);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        bool shown_in_job = false;
        clock.on_read = [&] {
            clock.t += 0.3;
            if (!app::job_running()) return;
            shown_in_job = shown_in_job || op.Abbr->isVisible();
            if (op.Abbr->isVisible()) op.Abbr->click();
        };
        Scripted s;
        expect_job(s);
        expect_choice(s);
        run_job("DRU");   // cancelled: no file dialog
        clock.on_read = nullptr;
        EXPECT_TRUE(shown_in_job);
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2656));
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PrintTest, NothingChosenOrChoiceCancelledPrintsNothing)
{
    wp("ALPHA ", "", 47.0, 8.0);
    {
        // neither box ticked ("only marked" ticks its box with it, so it stays clear too)
        choose(false, false, false, false);
        Scripted s;
        expect_job(s);   // no printer choice
        run_job("DRU");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2590));
    }
    {
        choose(true, false, false, false);
        Scripted s;
        expect_job(s);
        s.modal("Selprinter", [](QWidget* w) {
            static_cast<print::Selprinter*>(w)->CancelButton_Click();
            return platform::ModalRejected;
        });
        run_job("DRU");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2590));
    }
    {
        // The PDF file not chosen at the end: nothing went anywhere.
        Scripted s;
        expect_job(s);
        expect_choice(s);
        s.file([](const platform::FileRequest&) { return platform::FileAnswer{}; });
        run_job("DRU");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2590));
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PrintTest, PrinterGetsTheCompleteDocument)
{
    choose(true, false, true, false);
    wp("ALPHA ", "", 47.0, 8.0);
    route("One", "ALPHA $");
    Scripted s;
    expect_job(s);
    expect_choice(s, "Office Laser");
    run_job("DRU");
    ASSERT_EQ(printers.submitted.size(), 1u);
    const std::string t = pdf_text(printers.submitted[0]);
    EXPECT_NE(t.find("ALPHA"), std::string::npos);
    EXPECT_NE(t.find("Route 01 One"), std::string::npos);
    EXPECT_EQ(platform::printer_device(), "Office Laser");
    EXPECT_EQ(leftovers(), 0);
}

// The sum line, the direct line and the second line of a wrapped instruction take the page-break
// test: whatever the number of points, no text falls below the printable area.
TEST_F(PrintTest, RouteLinesNeverFallOffThePage)
{
    choose(false, false, true, false);
    for (int i = 0; i < 80; ++i) wp("P" + vb::format(i, "00000"), "", 47.0 + i * 0.01, 8.0);
    const std::string longtext(40, 'x');
    const std::string instr = "go on along the " + longtext + " and then " + longtext + " until the end";
    for (int n = 44; n <= 56; ++n) {
        core::rou.clear();
        core::rou_anz = -1;
        std::string keys, instrs;
        for (int i = 0; i < n; ++i) {
            keys += "P" + vb::format(i, "00000") + "$";
            instrs += (i == n - 1 ? instr : std::string()) + "$";
        }
        route("Long", keys, "", "", instrs);
        print_pdf();
        // pdftotext's bounding boxes: every word above the bottom margin of the PDF target (10 mm).
        const std::string bbox = run_tool("pdftotext -bbox '" + pdf.string() + "' -");
        std::smatch m;
        std::string rest = bbox;
        double lowest = 0;
        while (std::regex_search(rest, m, std::regex("yMax=\"([0-9.]+)\""))) {
            lowest = std::max(lowest, test::c_stod(m[1]));
            rest = m.suffix();
        }
        EXPECT_LE(lowest, 287 / 25.4 * 72) << n << " points";
        const std::string t = pdf_text(pdf);
        EXPECT_NE(t.find("Summe"), std::string::npos);
        EXPECT_NE(t.find("direkt"), std::string::npos);
        EXPECT_NE(t.find("until the end"), std::string::npos) << n;
        std::filesystem::remove(pdf);
    }
}

// B5 portrait, degrees-minutes-seconds, keys carrying their "@" comment and legs with a speed
// made the leg line reach past the printable width, and an empty instruction there hung the job.
// Now the leg lines fit the page: on B5 beside the position, on a strip of paper too narrow for
// that in a line of their own below it. On a page too narrow for even that the line still
// reaches past the edge, and the instruction goes whole onto the next line. Every instruction
// prints whole, in order; what fits the page stays inside it.
TEST_F(PrintTest, InstructionOnAFullLineEndsTheLine)
{
    choose(false, false, true, false);
    geo::format_select(2);
    lw.posform_i = 2;
    wp("ALPHA ", "@abc first", 47.0, 8.0);
    wp("BRAVO ", "@def second", 47.1, 8.0);
    wp("CHARLY", "@ghi third", 47.1, 8.1);
    std::string longer;
    for (int i = 0; i < 12; ++i) longer += "follow the path number " + std::to_string(i) + " ";
    route("Ridge", "ALPHA @abc$BRAVO @def$CHARLY@ghi$", "$5$4$", "", "$$turn left at the chapel$");
    route("Long", "ALPHA @abc$BRAVO @def$", "$5$", "", "$" + longer + "$");
    // The text without its blanks and line breaks: a word broken at the line's end reads whole.
    auto solid = [](std::string t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                t.end());
        return t;
    };
    const struct {
        const char* what;
        QPageSize size;
        bool fits;
    } cases[] = {
        {"B5", QPageSize(QPageSize::B5), true},
        {"a strip 110 mm wide", QPageSize(QSizeF(110, 250), QPageSize::Millimeter, "strip"), true},
        {"a strip 60 mm wide", QPageSize(QSizeF(60, 250), QPageSize::Millimeter, "narrow"), false},
    };
    for (const auto& c : cases) {
        printers.page = QPageLayout(c.size, QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        const size_t before = printers.submitted.size();
        platform::printer_reset();   // the page is taken when the printer is chosen
        Scripted s;
        expect_job(s);
        expect_choice(s, "Office Laser");
        if (c.size.size(QPageSize::Millimeter).width() < 150) s.box(core::lang_text(4890), platform::vbOK);
        run_job("DRU");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(8900, " 1", " 0", " 2")) << c.what;
        ASSERT_EQ(printers.submitted.size(), before + 1) << c.what;
        const auto pdf_file = printers.submitted.back();
        const std::string t = pdf_text(pdf_file);
        EXPECT_TRUE(has_seq(t, {"turn", "left", "at", "the", "chapel"})) << c.what << "\n" << t;
        EXPECT_NE(solid(t).find(solid(longer)), std::string::npos) << c.what << "\n" << t;
        const auto words = pdf_words(pdf_file);
        const double right_edge = (c.size.size(QPageSize::Millimeter).width() - 5) / 25.4 * 72;
        for (const PdfWord& w : words) {
            if (w.text == "turn" || w.text == "chapel" || w.text == "follow" || w.text == "path") {
                EXPECT_LE(w.x1, right_edge + 0.5) << c.what;
            }
        }
        if (c.fits) {
            EXPECT_EQ(layout_faults(pdf_file, 5), std::vector<std::string>{}) << c.what << "\n" << t;
        } else {
            // The position reaches past the edge; the instruction stands alone on the next line.
            const auto charly = pdf_line(words, "CHARLY@ghi"), turn = pdf_line(words, "turn");
            ASSERT_FALSE(charly.empty());
            ASSERT_EQ(turn.size(), 5u) << t;
            EXPECT_GT(turn[0].y0, charly[0].y0 + 1);
        }
    }
}

// The waypoint table in every kind of position format, on A4 and on A5: no text outside the
// printable area, no two columns touching. The zone column counts in the table width (UTM made
// the bearings lose their "°" at the page's edge); distances of 1000 and more fit their column
// (they ran into the coordinates); the list header keeps a blank after "Waypoints".
TEST_F(PrintTest, WaypointTableStaysOnThePageWithItsColumnsApart)
{
    choose(true, false, false, false);
    lw.posform = geo::posform_texts();
    core::refp.name = "HOME  ";
    const struct {
        int format;
        double lat, lon;
    } formats_[] = {{0, 47.0, 8.0}, {2, -33.9, 151.2}, {3, 47.0, 8.0}, {4, -33.9, 151.2},
                    {7, 46.5, 2.5}, {8, 52.0, -1.5},   {9, 53.3, -7.5}};
    const struct {
        const char* name;
        QPageSize size;
        double margin;
    } pages[] = {{"A4", QPageSize(QPageSize::A4), 10}, {"A5", QPageSize(QPageSize::A5), 10}};
    for (const auto& f : formats_) {
        for (const auto& pg : pages) {
            const std::string what = "format " + std::to_string(f.format) + " on " + pg.name;
            core::model_reset();
            list.clear();
            list.install();
            core::refp.name = "HOME  ";
            core::gar_symb = f.format == 0 ? 1 : 0;   // the symbol column in front, once
            geo::format_select(f.format);
            lw.posform_i = f.format;
            const std::string comment = "am wegkreuz beim alten brunnen unter der grossen linde";
            wp("NEAR  ", comment, f.lat, f.lon, 12.3f, 5, 1200);
            wp("FAR   ", "Ferne", f.lat + 0.01, f.lon + 0.01, 4506.4f, 271);
            wp("AWAY  ", "", f.lat - 0.01, f.lon, 9999.9f, 90, 17);
            wp("BEYOND", "x", f.lat, f.lon - 0.01, 20380.0f, 359);
            platform::printer_reset();
            printers.page = QPageLayout(pg.size, QPageLayout::Portrait,
                                        QMarginsF(pg.margin, pg.margin, pg.margin, pg.margin), QPageLayout::Millimeter);
            const size_t before = printers.submitted.size();
            Scripted s;
            expect_job(s);
            expect_choice(s, "Office Laser");
            if (pg.size.size(QPageSize::Millimeter).width() < 150) s.box(core::lang_text(4890), platform::vbOK);
            run_job("DRU");
            ASSERT_EQ(printers.submitted.size(), before + 1) << what;
            const auto pdf_file = printers.submitted.back();
            const std::string t = pdf_text(pdf_file);
            EXPECT_EQ(layout_faults(pdf_file, pg.margin), std::vector<std::string>{}) << what << "\n" << t;
            const auto words = pdf_words(pdf_file);
            auto count = [&](const std::string& text) {
                return std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
            };
            EXPECT_EQ(count("Waypoints"), 1) << what << "\n" << t;
            EXPECT_EQ(count("Sy"), core::gar_symb ? 1 : 0) << what << "\n" << t;
            // The reference title whole, every bearing with its degree sign.
            EXPECT_TRUE(has_seq(t, {"von", "HOME"})) << what << "\n" << t;
            for (const char* bearing : {"005\xC2\xB0", "271\xC2\xB0", "090\xC2\xB0", "359\xC2\xB0"})
                EXPECT_EQ(count(bearing), 1) << what << " " << bearing << "\n" << t;
            // Distances as words of their own, right-aligned in one column.
            for (const char* dist : {"12.3", "4506.4", "9999.9", "9999??"})
                EXPECT_EQ(count(dist), 1) << what << " " << dist;
            EXPECT_NEAR(right_end(words, "NEAR", "km"), right_end(words, "FAR", "km"), 0.1) << what;
            EXPECT_NEAR(right_end(words, "NEAR", "km"), right_end(words, "BEYOND", "9999??"), 0.1) << what;
            // Every coordinate and zone a word (or words) of its own: none merged with a comment.
            for (int k = 0; k <= core::wayp_anz; ++k) {
                std::string zone, c1, c2;
                geo::pos_to_grid_text(core::wayp[k].pos(), zone, c1, c2, 0);
                for (const std::string& cell : {zone, c1, c2}) {
                    if (vb::trim(cell).empty()) continue;
                    EXPECT_TRUE(has_seq(t, {" " + platform::to_q(vb::trim(cell)).toStdString()}))
                        << what << " " << cell << "\n"
                        << t;
                }
            }
            // The comment and the altitude whole, in order, wrapped or not, each line starting
            // in one column.
            const std::vector<std::string> kom = {"am",    "wegkreuz", "beim",    "alten", "brunnen",
                                                  "unter", "der",      "grossen", "linde", "1200m"};
            std::vector<PdfWord> found;
            for (const PdfWord& w : words)
                if (std::find(kom.begin(), kom.end(), w.text) != kom.end()) found.push_back(w);
            std::sort(found.begin(), found.end(), [](const PdfWord& a, const PdfWord& b) {
                return std::abs(a.y0 - b.y0) >= 1 ? a.y0 < b.y0 : a.x0 < b.x0;
            });
            std::vector<std::string> order;
            for (const PdfWord& w : found) order.push_back(w.text);
            EXPECT_EQ(order, kom) << what << "\n" << t;
            for (const PdfWord& w : found) {
                if (std::abs(w.y0 - found.front().y0) >= 1 && w.x0 < found.front().x0 + 1) {
                    EXPECT_NEAR(w.x0, found.front().x0, 0.5) << what << " " << w.text;
                }
            }
        }
    }
}

// Comments wider than the page wrap onto further lines of their column, and a waypoint is never
// split across pages: a list long enough for several pages with every fifth comment a long one.
TEST_F(PrintTest, LongCommentsWrapAndKeepTheirWaypointOnOnePage)
{
    choose(true, false, false, false);
    std::string long_comment;
    for (int i = 0; i < 9; ++i) long_comment += "am wegkreuz beim alten brunnen ";
    for (int i = 0; i < 150; ++i) {
        const std::string comment = i % 5 == 0 ? long_comment + "ende" + std::to_string(i) : "kurz";
        wp("W" + vb::format(i, "00000"), comment, 47.0 + i * 0.001, 8.0, 1.0f, 0, int16_t(1000 + i));
    }
    print_pdf();
    const std::string t = pdf_text(pdf);
    ASSERT_GE(pdf_pages(pdf), 3);
    EXPECT_EQ(layout_faults(pdf, 10), std::vector<std::string>{}) << t;
    const auto words = pdf_words(pdf);
    auto find = [&](const std::string& text) {
        return std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
    };
    for (int i = 0; i < 150; i += 5) {
        const auto name = find("W" + vb::format(i, "00000"));
        const auto end = find("ende" + std::to_string(i));
        ASSERT_NE(name, words.end()) << i;
        ASSERT_NE(end, words.end()) << i;
        EXPECT_EQ(name->page, end->page) << i;
        EXPECT_GT(end->y0, name->y0 + 1) << i;   // wrapped below the waypoint's line
        // The altitude follows the comment's last word: after it on its line, or first on the
        // next line of the column.
        const auto alt = find(std::to_string(1000 + i) + "m");
        ASSERT_NE(alt, words.end()) << i;
        const auto first = find("W" + vb::format(i, "00000"));
        const bool same_line = std::abs(alt->y0 - end->y0) < 1 && alt->x0 > end->x1;
        const bool next_line = alt->y0 > end->y0 + 1 && alt->y0 < end->y0 + 2 * (end->y1 - end->y0) + 1 &&
                               alt->x0 < end->x0 && alt->x0 > first->x1;
        EXPECT_TRUE(same_line || next_line) << i;
    }
    // Every waypoint once, in list order, each comment's words whole.
    size_t at = 0;
    for (int i = 0; i < 150; ++i) {
        const size_t f = t.find("W" + vb::format(i, "00000"), at);
        ASSERT_NE(f, std::string::npos) << i;
        at = f;
    }
    EXPECT_EQ(static_cast<int>(
                  std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "brunnen"; })),
              30 * 9);
}

// A comment column narrowed by a wide table: comments of every length up to a few times its
// width, so that one of them fills the column exactly. Each keeps a blank before the next column
// (a comment that filled its column ran into the zone: "wegkreuzS").
TEST_F(PrintTest, CommentFillingItsColumnKeepsABlankBeforeTheNext)
{
    choose(true, false, false, false);
    lw.posform = geo::posform_texts();
    geo::format_select(3);
    lw.posform_i = 3;
    const std::string text = "wegkreuzwegkreuzwegkreuz wegkreuz wegkreuzwegkreuz wegkreuz";
    for (size_t n = 1; n <= text.size(); ++n)
        wp("W" + vb::format(int(n), "00000"), text.substr(0, n), -33.9 + double(n) * 0.001, 151.2, 4506.4f, 90);
    printers.page = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                QPageLayout::Millimeter);
    Scripted s;
    expect_job(s);
    expect_choice(s, "Office Laser");
    s.box(core::lang_text(4890), platform::vbOK);
    run_job("DRU");
    ASSERT_EQ(printers.submitted.size(), 1u);
    const auto pdf_file = printers.submitted.back();
    const std::string t = pdf_text(pdf_file);
    EXPECT_EQ(layout_faults(pdf_file, 10), std::vector<std::string>{}) << t;
    // No word holds comment letters together with the zone or a coordinate.
    for (const PdfWord& w : pdf_words(pdf_file))
        EXPECT_FALSE(w.text.find("wegkreuz") != std::string::npos &&
                     w.text.find_first_of("0123456789") != std::string::npos)
            << w.text;
}

// Routes with legs of thousands of kilometres, days of travel and speeds of 1000 and more: each
// value in its column, right-aligned, inside the page, apart from its neighbours ("Total
// 20380.0 km" ran together, as did "4506.4086521.8 km").
TEST_F(PrintTest, RouteColumnsHoldTheirWidestValues)
{
    choose(false, false, true, false);
    wp("NORTH ", "", 60.0, 10.0);
    wp("SOUTH ", "", -40.0, 175.0);
    wp("WEST  ", "", 40.0, -74.0);
    wp("NEAR  ", "", 40.01, -74.0);
    route("World", "NORTH $SOUTH $WEST  $NEAR  $NORTH $", "$1500$3$$950$", "", "$$$$home again$");
    route("Short", "WEST  $NEAR  $", "$4$");
    for (const char* page : {"A4", "A5"}) {
        platform::printer_reset();
        printers.page = QPageLayout(QPageSize(std::string(page) == "A4" ? QPageSize::A4 : QPageSize::A5),
                                    QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        const size_t before = printers.submitted.size();
        Scripted s;
        expect_job(s);
        expect_choice(s, "Office Laser");
        if (std::string(page) == "A5") s.box(core::lang_text(4890), platform::vbOK);
        run_job("DRU");
        ASSERT_EQ(printers.submitted.size(), before + 1) << page;
        const auto pdf_file = printers.submitted.back();
        const std::string t = pdf_text(pdf_file);
        EXPECT_EQ(layout_faults(pdf_file, 10), std::vector<std::string>{}) << page << "\n" << t;
        const auto words = pdf_words(pdf_file);
        // Leg, total and direct distances end in one column; the total's label stands apart.
        std::vector<double> ends;
        for (const PdfWord& w : words)
            if (w.text == "km" && w.page == 1) ends.push_back(w.x1);
        ASSERT_GE(ends.size(), 8u) << t;
        for (double e : ends) EXPECT_NEAR(e, ends.front(), 0.1) << page << "\n" << t;
        float d = 0, sum = 0;
        int16_t b = 0;
        const int legs[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}};
        for (const auto& l : legs) {
            geo::dist_dir_int(core::wayp[l[0]].pos(), core::wayp[l[1]].pos(), d, b);
            sum += d;
            EXPECT_TRUE(has_seq(t, {vb::format(d, "0.0"), "km", vb::format(b, "000") + "\xC2\xB0"})) << page << "\n"
                                                                                                     << t;
        }
        EXPECT_TRUE(has_seq(t, {"Summe", vb::format(sum, "0.0"), "km"})) << page << "\n" << t;
        // The fast leg's speed and the slow leg's days-long time, each a word of its own.
        EXPECT_TRUE(has_seq(t, {"1500.0", "km/h"})) << page << "\n" << t;
        geo::dist_dir_int(core::wayp[2].pos(), core::wayp[1].pos(), d, b);
        EXPECT_TRUE(has_seq(t, {vb::trim(core::dur_text(vb::clng(d / 3 * 3600))), "3.0", "km/h"})) << page << "\n" << t;
        EXPECT_TRUE(has_seq(t, {"home", "again"})) << page << "\n" << t;
    }
}

TEST(PrintLabel, CommentTrimmedWithAltitude)
{
    ProgramDir d;
    core::model_reset();
    core::wayp.resize(1);
    core::wayp_anz = 0;
    core::wayp[0].set_comment("  Hut  ");
    core::wayp[0].alt = 1201;
    EXPECT_EQ(print::wp_label(0), "Hut 1201m");
    core::wayp[0].set_comment("");
    EXPECT_EQ(print::wp_label(0), " 1201m");
    core::wayp[0].alt = -32768;
    EXPECT_EQ(print::wp_label(0), "");
    core::model_reset();
}

// A list of 160 waypoints whose comments are too wide for A4 portrait, in every position format:
// the comment column is narrowed to the room left, and the table then fills the printable width
// exactly. Its width, summed in floating point, came out an ulp above the page's (190.00000000000006
// mm against 190) and the whole table fell into its stacked layout, every comment on lines of its
// own below its waypoint. The column titles stand on one line, the comments beside their names.
TEST_F(PrintTest, ATableNarrowedToThePageKeepsItsCommentColumnInEveryFormat)
{
    choose(true, false, false, false);
    lw.posform = geo::posform_texts();
    printers.page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                QPageLayout::Millimeter);
    const struct {
        double lat, lon;
    } places[] = {{47.0, 8.0}, {47.0, 8.0}, {47.0, 8.0},  {47.0, 8.0},  {47.0, 8.0},   {50.0, 8.5},
                  {47.0, 8.0}, {46.5, 2.5}, {52.0, -1.5}, {53.3, -7.5}, {-41.3, 174.8}};
    const std::string words = "am wegkreuz beim alten brunnen unter der grossen linde oberhalb des dorfes";
    for (int format = 0; format <= 10; ++format) {
        const std::string what = "format " + std::to_string(format);
        core::model_reset();
        list.clear();
        list.install();
        core::refp.name = "HOME  ";
        geo::format_select(format);
        lw.posform_i = format;
        for (int i = 0; i < 160; ++i)
            wp("W" + vb::format(i, "00000"), words.substr(0, size_t(10 + i * 7 % 60)), places[format].lat + i * 1e-4,
               places[format].lon + i * 1e-4, 12.3f + float(i), int16_t(i), int16_t(400 + i));
        platform::printer_reset();
        const size_t before = printers.submitted.size();
        Scripted s;
        expect_job(s);
        expect_choice(s, "Office Laser");
        run_job("DRU");
        ASSERT_EQ(printers.submitted.size(), before + 1) << what;
        const auto pdf_file = printers.submitted.back();
        const auto all = pdf_words(pdf_file);
        const auto line = pdf_line(all, "HOME");   // the column title row
        EXPECT_TRUE(
            std::any_of(line.begin(), line.end(), [](const PdfWord& w) { return w.text == core::lang_text(180); }))
            << what << "\n"
            << pdf_text(pdf_file, 1);
        // a short comment on its waypoint's line
        const auto first = pdf_line(all, "W00000");
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const PdfWord& w) { return w.text == "wegkreuz"; }))
            << what << "\n"
            << pdf_text(pdf_file, 1);
        EXPECT_EQ(layout_faults(pdf_file, 10), std::vector<std::string>{}) << what;
    }
}

// A waypoint whose comment needs more lines than a page holds (A5 with 50 mm margins: about
// eleven lines of 48 mm) is not put on a page of its own where it runs off the paper: it goes on
// at the top of the next page, every word inside the printable area, in order.
TEST_F(PrintTest, AWaypointTallerThanThePageGoesOnOnTheNextPage)
{
    choose(true, false, false, false);
    printers.page = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(50, 50, 50, 50),
                                QPageLayout::Millimeter);
    std::string comment;
    for (int i = 0; i < 150; ++i) comment += "wort" + std::to_string(i) + " ";
    wp("FIRST ", "kurz", 47.0, 8.0);
    wp("LONG  ", comment, 47.1, 8.0);
    wp("LAST  ", "ende", 47.2, 8.0);
    Scripted s;
    expect_job(s);
    expect_choice(s, "Office Laser");
    s.box(core::lang_text(4890), platform::vbOK);
    run_job("DRU");
    ASSERT_EQ(printers.submitted.size(), 1u);
    const auto pdf_file = printers.submitted.back();
    const std::string t = pdf_text(pdf_file);
    // (the table is wider than these 48 mm: only the page's height is looked at here)
    std::smatch m;
    const std::string info = run_tool("pdfinfo '" + pdf_file.string() + "'");
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")));
    const double bottom = test::c_stod(m[2]) - 50 / 25.4 * 72;
    const auto words = pdf_words(pdf_file);
    std::vector<std::string> order;
    for (const PdfWord& w : words) {
        EXPECT_LE(w.y1, bottom + 0.5) << w.text << " on page " << w.page;
        if (w.text.rfind("wort", 0) == 0) order.push_back(w.text);
    }
    std::vector<std::string> want;
    for (int i = 0; i < 150; ++i) want.push_back("wort" + std::to_string(i));
    EXPECT_EQ(order, want) << t;
    const int pages = pdf_pages(pdf_file);
    EXPECT_GE(pages, 3);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2655, vb::str(pages), " 3", " 0"));
}

// A list title grows with every file added to the list. One longer than the first page goes on
// at the top of the next page, the format line and the column title row after it: nothing is
// printed below the page's margin, every word of the title stands once and in order, and the
// column titles stand on the page of the first waypoint line, right above it. The route section's
// own title block (routes printed alone) goes on the same way.
TEST_F(PrintTest, ATitleLongerThanThePageGoesOnOnTheNextPageBeforeTheColumnTitles)
{
    const struct {
        const char* what;
        QPageSize size;
        size_t title_chars;
        bool routes;   // routes alone (their own title block), else waypoints alone
    } cases[] = {
        {"waypoints on A5", QPageSize(QPageSize::A5), 2500, false},
        {"waypoints on A4", QPageSize(QPageSize::A4), 8000, false},
        {"routes on A5", QPageSize(QPageSize::A5), 2500, true},
        {"routes on A4", QPageSize(QPageSize::A4), 8000, true},
    };
    const double margin = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {   // (a failed assertion ends this case only)
            core::model_reset();
            list.clear();
            list.install();
            choose(!c.routes, false, c.routes, false);
            std::vector<std::string> title_words;
            std::string title;
            while (title.size() < c.title_chars) {
                title_words.push_back("t" + vb::format(int(title_words.size()), "0000"));
                title += title_words.back() + " ";
            }
            lw.titel = title;
            lw.sort = {"Zeit"};   // (not "Name", the name column's title)
            std::string keys;
            for (int i = 0; i < 10; ++i) {
                wp("WP" + vb::format(i, "0000"), "c", 47.0 + i * 0.01, 8.0);
                keys += "WP" + vb::format(i, "0000") + "$";
            }
            if (c.routes) route("Loop", keys);
            platform::printer_reset();
            printers.page = QPageLayout(c.size, QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                                        QPageLayout::Millimeter);
            const size_t before = printers.submitted.size();
            Scripted s;
            expect_job(s);
            expect_choice(s, "Office Laser");
            if (c.size.size(QPageSize::Millimeter).width() < 150) s.box(core::lang_text(4890), platform::vbOK);
            run_job("DRU");
            ASSERT_EQ(printers.submitted.size(), before + 1);
            const auto pdf_file = printers.submitted.back();
            const std::string t = pdf_text(pdf_file);
            const int pages = pdf_pages(pdf_file);
            ASSERT_GE(pages, 2) << t;
            EXPECT_EQ(app::Op2::instance().anz_text(),
                      core::lang_text(core::count_text(core::list_printed_texts, pages, c.routes ? 0 : 10, c.routes ? 1 : 0),
                                      vb::str(pages), c.routes ? " 0" : " 10", c.routes ? " 1" : " 0"));
            const double bottom = c.size.size(QPageSize::Point).height() - margin / 25.4 * 72;
            const auto words = pdf_words(pdf_file);
            std::vector<std::string> order;
            for (const PdfWord& w : words) {
                EXPECT_LE(w.y1, bottom + 0.5) << w.text << " on page " << w.page;
                if (w.text.size() == 5 && w.text[0] == 't') order.push_back(w.text);
            }
            EXPECT_EQ(order, title_words);
            // Page 2 starts with its header; the title goes on under it.
            EXPECT_EQ(vb::trim(text_lines(pdf_text(pdf_file, 2)).front()), core::lang_text(2630, 2));
            auto find = [&](const std::string& text) {
                return std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
            };
            const auto first = find("WP0000");
            ASSERT_NE(first, words.end()) << t;
            const auto last_title_word = find(title_words.back());
            ASSERT_NE(last_title_word, words.end());
            if (c.routes) {
                // The format line after the title, then the route's head line and its points.
                const auto format_line = find(core::lang_text(2650));
                ASSERT_NE(format_line, words.end()) << t;
                EXPECT_TRUE(std::make_pair(last_title_word->page, last_title_word->y0) <
                            std::make_pair(format_line->page, format_line->y0));
                EXPECT_TRUE(has_seq(t, {"Route", "01", "Loop"})) << t;
                for (int i = 0; i < 10; ++i) EXPECT_NE(find("WP" + vb::format(i, "0000")), words.end()) << i;
            } else {
                // The column titles, each once, on the first waypoint's page just above its line.
                for (const std::string& title_word : {core::lang_text(1650), core::lang_text(180)}) {
                    SCOPED_TRACE(title_word);
                    ASSERT_EQ(std::count_if(words.begin(), words.end(),
                                            [&](const PdfWord& w) { return w.text == title_word; }),
                              1)
                        << t;
                    const auto head = find(title_word);
                    EXPECT_EQ(head->page, first->page);
                    EXPECT_LT(head->y0, first->y0);
                    EXPECT_GT(head->y0, first->y0 - 3 * (first->y1 - first->y0));
                    EXPECT_TRUE(std::make_pair(last_title_word->page, last_title_word->y0) <
                                std::make_pair(head->page, head->y0));
                }
                EXPECT_TRUE(has_seq(t, {core::lang_text(320), "Zeit"})) << t;
            }
        }();
    }
}

// MGRS with a chosen zone names no position beyond the zone's square letters: such waypoints and
// route points print with empty position cells, and the final message says how many and why
// (the position format's area), as the text lists count the points they cannot write.
TEST_F(PrintTest, PositionsTheFormatCannotNameAreCountedInTheMessage)
{
    choose(true, false, true, false);
    lw.posform = geo::posform_texts();
    geo::format_select(4);
    lw.posform_i = 4;
    geo::zone_sel = 31;   // meridian 3 E
    for (int i = 0; i < 4; ++i) wp("IN" + vb::format(i, "0000"), "", 47.0 + 0.01 * i, 3.0);
    wp("OUT001", "", 47.0, 12.0);   // about 680 km east of the meridian: beyond the squares
    wp("OUT002", "", 47.1, 12.5);
    route("Across", "IN0000$OUT001$IN0001$");
    const std::string msg = print_pdf();
    EXPECT_EQ(msg, core::lang_text(core::count_text(core::list_printed_texts, 1, 6, 1), " 1", " 6", " 1") + ". " + core::lang_text(core::count_text(core::wp_printed_no_pos_texts, 2), 2, "MGRS") + " " +
                       core::lang_text(core::count_text(core::rp_printed_no_pos_texts, 1), 1, "MGRS"));
    EXPECT_NE(msg.find("2 Waypoints liegen au\xDF"
                       "erhalb des Gebiets des Positionsformats \"MGRS\""),
              std::string::npos)
        << msg;
    // The page as before: a waypoint in the zone with its position, those beyond it with their
    // name, distance and bearing only (the zone chosen, as while printing).
    const std::string t = pdf_text(pdf);
    std::string zone, east, north;
    geo::pos_to_grid_text(core::wayp[0].pos(), zone, east, north, 0);
    ASSERT_FALSE(east.empty());
    EXPECT_TRUE(has_seq(t, {"IN0000", vb::trim(zone), east, north})) << t;
    geo::pos_to_grid_text(core::wayp[4].pos(), zone, east, north, 0);
    EXPECT_TRUE(east.empty() && north.empty());
    const auto words = pdf_words(pdf);
    for (const char* name : {"OUT001", "OUT002"}) {
        std::vector<std::string> line;
        for (const PdfWord& w : pdf_line(words, name)) line.push_back(w.text);
        EXPECT_EQ(line, (std::vector<std::string>{name, "0.0", "km", "000\xC2\xB0"})) << t;
    }
}

// Under German number settings every distance and speed of the printout carries the decimal
// comma, those of the waypoint table and of the route legs alike, whatever the C library's
// locale. Under a locale whose decimal sign the program's texts cannot hold (Arabic, Persian) the
// printout keeps the point and holds no "?".
TEST_F(PrintTest, DistancesTakeTheUsersDecimalSeparator)
{
    choose(true, false, true, false);
    core::refp.name = "HOME  ";
    wp("ALPHA ", "", 47.0, 8.0, 12.34f, 5);
    wp("BRAVO ", "", 47.1, 8.0, 3.5f, 270);
    route("Ridge", "ALPHA $BRAVO $", "$5$");
    const std::pair<const char*, char> users[] = {{"de_DE", ','}, {"ar_EG", '.'}, {"fa_IR", '.'}};
    for (const auto& [locale, sep] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        const auto regional = [sep = sep](std::string t) {
            std::replace(t.begin(), t.end(), '.', sep);
            return t;
        };
        print_pdf();
        const std::string t = pdf_text(pdf);
        auto line_with = [&](const std::string& key) {
            for (const std::string& l : text_lines(t))
                if (l.find(key) != std::string::npos) return l;
            return std::string();
        };
        EXPECT_NE(line_with("ALPHA").find(regional("12.3 km")), std::string::npos) << t;
        EXPECT_NE(line_with("BRAVO").find(regional("3.5 km")), std::string::npos) << t;
        float d = 0;
        int16_t b = 0;
        geo::dist_dir_int(core::wayp[1].pos(), core::wayp[0].pos(), d, b);
        EXPECT_TRUE(has_seq(t, {regional(vb::format(d, "0.0")), "km"})) << t;
        EXPECT_TRUE(has_seq(t, {regional("5.0"), "km/h"})) << t;
        EXPECT_EQ(t.find('?'), std::string::npos) << t;
    }
}

}   // namespace
}   // namespace test
