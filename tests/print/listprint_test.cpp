// The list printout job end to end: the chooser's choice, the printer choice, the waypoint table
// and the route legs as they stand in the PDF (read back with pdftotext -layout and pdfinfo), page
// breaks with their headers, cancel and error paths that leave no document behind.
#include "print/print_fixture.h"

#include "core/map_settings.h"
#include "core/times.h"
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
    EXPECT_EQ(msg, core::lang_text(2655, " 1", " 2", " 0"));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(pdf_pages(pdf), 1);
    const std::string t = pdf_text(pdf);
    EXPECT_NE(t.find("Alpine tour"), std::string::npos);
    EXPECT_TRUE(has_seq(t, {"WaypointsGrad", "WGS 84", "Sortiert nach Name"})) << t;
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
    EXPECT_EQ(msg, core::lang_text(2655, " 1", " 0", " 2"));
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
    EXPECT_EQ(msg, core::lang_text(2655, " 1", " 0", " 1"));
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
        choose(false, true, false, true);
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
            lowest = std::max(lowest, std::stod(m[1]));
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

}   // namespace
}   // namespace test
