// The every-sheet run of map printing: the order of the sheets, the stop on an abort or on a
// declined printer choice, the refusal with the diagram shown.
#include "print/print_fixture.h"

#include "print/sheets.h"

namespace test {
namespace {

struct SheetCase {
    int max_x, max_y;
    int stop_at;   // sheet number (from 0) whose printing ends otherwise, -1 none
    print::SheetEnd how;
    int sheets;   // sheets printed (tried)
    print::RunEnd end;
};

TEST_F(PrintTest, EverySheetRun)
{
    const SheetCase cases[] = {
        {40, 0, -1, print::SheetEnd::printed, 5, print::RunEnd::complete},    // five columns
        {20, 10, -1, print::SheetEnd::printed, 6, print::RunEnd::complete},   // 3 columns x 2 rows
        {20, 10, 2, print::SheetEnd::aborted, 3, print::RunEnd::stopped},
        {20, 10, 0, print::SheetEnd::not_set_up, 1, print::RunEnd::stopped},   // first choice declined
        {5, 9, -1, print::SheetEnd::printed, 1, print::RunEnd::complete},      // less than one sheet more
    };
    for (const SheetCase& c : cases) {
        std::vector<std::pair<float, float>> seen;
        float sx = -1, sy = -1;
        int scrolls = 0;
        print::SheetRun run;
        run.max_x = [&] { return c.max_x; };
        run.max_y = [&] { return c.max_y; };
        run.scroll_set = [&] { ++scrolls; };
        run.print_sheet = [&] {
            seen.emplace_back(sx, sy);
            return int(seen.size()) - 1 == c.stop_at ? c.how : print::SheetEnd::printed;
        };
        EXPECT_EQ(print::sheets_print_all(run, sx, sy), c.end);
        ASSERT_EQ(int(seen.size()), c.sheets) << c.max_x << " " << c.max_y;
        EXPECT_EQ(scrolls, c.sheets);
        if (c.max_y == 10 && c.sheets == 6) {
            const std::vector<std::pair<float, float>> order{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
            EXPECT_EQ(seen, order);
        }
    }
}

TEST_F(PrintTest, EverySheetRefusedWithDiagram)
{
    print::SheetRun run;
    run.diagram_shown = true;
    run.print_sheet = [] {
        ADD_FAILURE() << "printed";
        return print::SheetEnd::printed;
    };
    float sx = 0, sy = 0;
    Scripted s;
    s.box_text(5801);
    EXPECT_EQ(print::sheets_print_all(run, sx, sy), print::RunEnd::refused);
    EXPECT_EQ(s.styles.at(0), platform::vbCritical);
}

TEST_F(PrintTest, LaterSheetsKeepThePrinterWithoutAsking)
{
    printers.default_name = "Office Laser";
    {
        Scripted s;
        expect_choice(s, "Office Laser");
        EXPECT_TRUE(print::sheet_printer_setup(true, true));
    }
    Scripted none;   // no dialog for a later sheet
    EXPECT_TRUE(print::sheet_printer_setup(true, false));
    EXPECT_TRUE(platform::printer_landscape());
    EXPECT_GT(platform::printable_width(), platform::printable_height());
}

}   // namespace
}   // namespace test
