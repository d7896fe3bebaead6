#include "core/count_text.h"
#include "core/lang.h"
#include "core_env.h"
#include "platform/paths.h"
#include "platform/vb.h"
#include "support/scripted.h"

#include <set>
#include <sstream>
#include <vector>

using namespace core;

namespace {

class Symbols : public test::CoreEnv {
protected:
    // A small set file: indexes up to 40 with gaps, 20 lines.
    void write_set_file()
    {
        std::string f = "12:1A FLAG Flag, red\r\n7 Anchor\r\n";
        for (int i = 0; i < 17; ++i)
            f += std::to_string(i < 7 ? i : i + 6) + ":" + std::to_string(100 + i) + " S" + std::to_string(i) +
                 " Symbol " + std::to_string(i) + "\r\n";
        f += "40:1A DUP Same code as 12\r\n";
        dir->write("SYMBOL_3.INI", f);
    }
};

TEST_F(Symbols, LinesOfTheFile)
{
    write_set_file();
    gar_symb = 2;
    EXPECT_EQ(symb_max, -1);
    EXPECT_EQ(symb_code(12), 26);
    EXPECT_EQ(symb_max, 40);
    EXPECT_EQ(symb_order_max, 19);
    EXPECT_EQ(symb_abbr_width, 4);
    EXPECT_EQ(symb_abbr(12), "FLAG");
    EXPECT_EQ(symb_text(12), "FLAG Flag, red");
    EXPECT_EQ(symb_abbr(7), "    ");   // no abbreviation, padded
    EXPECT_EQ(symb_text(7), "     Anchor");
    EXPECT_EQ(symb_code(7), 7);
    EXPECT_EQ(symb_code(0), 0x100);
    EXPECT_EQ(symb_place(12), 0);
    EXPECT_EQ(symb_place(7), 1);
    EXPECT_EQ(symb_at(1), 7);
    EXPECT_EQ(symb_text_at(0), "FLAG Flag, red");
    // an index without a line
    EXPECT_EQ(symb_place(30), -1);
    EXPECT_EQ(symb_abbr(30), "    ");
    // a code two lines share: the lower index
    EXPECT_EQ(symb_index_of(26), 12);
    EXPECT_EQ(symb_index_of(0x101), 1);
    EXPECT_EQ(symb_index_of(0), -1);   // indexes without a line hold no code
    EXPECT_EQ(symb_index_of(999), -1);
    // beyond the table
    EXPECT_EQ(symb_abbr(41), "?");
    EXPECT_EQ(symb_text(41), "?");
    EXPECT_EQ(symb_text_at(20), "?");
    EXPECT_EQ(symb_code(41), 0);
    EXPECT_EQ(symb_place(41), -1);
    EXPECT_EQ(symb_at(20), -1);
    EXPECT_EQ(symb_info(), " 2 40");
    EXPECT_EQ(std::get<std::string>(symb_ext(12, 0)), "FLAG");
    EXPECT_EQ(std::get<int>(symb_ext(26, 32)), 12);
    EXPECT_EQ(std::get<std::string>(symb_ext(12, 99)), "");
}

TEST_F(Symbols, NegativeIndexIsReported)
{
    write_set_file();
    gar_symb = 2;
    test::Scripted s;
    s.box(vb::error_text(vb::errSubscript) + " in symb_ext", platform::vbOK, true);
    EXPECT_EQ(symb_abbr(-1), "");
}

TEST_F(Symbols, MalformedLinesAreSkipped)
{
    std::filesystem::remove(dir->file("SYMBOL_2.INI"));   // found without regard to case
    dir->write("symbol_2.ini",
               "0 DOT Dot\r\n\r\n   \r\nabc X Not an index\r\n-3 X Negative\r\n5:XYZ X Bad code\r\n"
               "6:12345 X Code too long\r\n9\r\n40000 X Index too large\r\n;comment\r\n"
               // a waypoint keeps its symbol index in one byte beside the display mode
               "256 X Above a byte\r\n300:2C X Spills into the mode\r\n32767 X Largest word\r\n"
               "2:8000 NEG Lowest code\r\n3 LAST Last line without line end");
    gar_symb = 1;
    test::Scripted s;
    s.box(lang_text(core::count_text(core::no_symbol_lines_texts, 10), 10, "SYMBOL_2.INI"), platform::vbOK, true);
    EXPECT_EQ(symb_text(0), "DOT  Dot");
    EXPECT_EQ(symb_max, 3);
    EXPECT_EQ(symb_order_max, 2);
    EXPECT_EQ(symb_code(2), -32768);
    EXPECT_EQ(symb_text(3), "LAST Last line without line end");
    EXPECT_EQ(symb_place(1), -1);
    EXPECT_EQ(symb_index_of(0x2C), -1);
}

TEST_F(Symbols, IndexOfTheLastByteIsTaken)
{
    dir->write("SYMBOL_3.INI", "255:1B X Last byte\r\n");
    gar_symb = 2;
    EXPECT_EQ(symb_from_gar(0x1B, 1, "A"), 256 + 255);
}

TEST_F(Symbols, MissingFileIsReportedOnce)
{
    std::filesystem::remove(dir->file("SYMBOL_3.INI"));
    gar_symb = 2;
    test::Scripted s;
    s.box(lang_text(1010, "SYMBOL_3.INI", platform::program_dir().string()), platform::vbOK, true);
    EXPECT_EQ(symb_abbr(0), "?");
    EXPECT_EQ(symb_index_of(18), -1);
    EXPECT_EQ(symb_file, "");
    EXPECT_EQ(symb_add(18, "X"), -1);
    // a received code the missing table lacks: no offer to enter it in a file that is not there
    EXPECT_EQ(symb_from_gar(18, 1, "A"), 256);
    EXPECT_EQ(s.styles, std::vector<int>{platform::vbCritical});
}

// A file of that name that cannot be read (here a folder) is named as one that cannot be read.
TEST_F(Symbols, UnreadableFileIsReportedOnce)
{
    std::filesystem::remove(dir->file("SYMBOL_3.INI"));
    std::filesystem::create_directory(dir->file("SYMBOL_3.INI"));
    gar_symb = 2;
    test::Scripted s;
    s.box(lang_text(8840, "SYMBOL_3.INI", platform::program_dir().string()), platform::vbOK, true);
    EXPECT_EQ(symb_abbr(0), "?");
    EXPECT_EQ(symb_file, "");
    EXPECT_EQ(symb_index_of(18), -1);
    EXPECT_EQ(s.styles, std::vector<int>{platform::vbCritical});
}

TEST_F(Symbols, UnknownCodeIsAppendedAndFound)
{
    write_set_file();
    // make every index up to 40 used, so the new symbol gets 41
    std::string f = dir->read("SYMBOL_3.INI");
    for (int i = 8; i <= 39; ++i)
        if (i != 12 && (i < 13 || i > 22))
            f += std::to_string(i) + ":" + std::to_string(200 + i) + " F" + std::to_string(i) + " Fill\r\n";
    dir->write("SYMBOL_3.INI", f);
    gar_symb = 2;
    test::Scripted s;
    s.box(lang_text(1780, "CAMP01"), platform::vbYes, true);
    s.box(lang_text(1790, "SYMBOL_3.INI"), platform::vbOK, true);
    EXPECT_EQ(symb_from_gar(8197, 5, "CAMP01"), 2 * 256 + 41);
    std::string after = dir->read("SYMBOL_3.INI");
    EXPECT_EQ(after, f + "41:2005 ?? <CAMP01>\r\n");
    EXPECT_EQ(symb_index_of(8197), 41);
    EXPECT_EQ(symb_text(41), "??   <CAMP01>");
    // later codes are added without asking, into the first free slot... there is none: 42
    EXPECT_EQ(symb_from_gar(-1, 1, "TOP   "), 256 + 42);
    EXPECT_EQ(dir->read("SYMBOL_3.INI"), after + "42:FFFF ?? <TOP   >\r\n");

    // the next run reads the appended lines back
    symbols_reset();
    EXPECT_EQ(symb_index_of(8197), 41);
    EXPECT_EQ(symb_code(42), -1);
}

TEST_F(Symbols, AddedCodeTakesTheFirstFreeIndex)
{
    dir->write("SYMBOL_2.INI", "0 A Zero\r\n5 B Five\r\n");
    gar_symb = 1;
    EXPECT_EQ(symb_add(77, "WP1"), 1);
    EXPECT_EQ(symb_place(1), 2);
    EXPECT_EQ(symb_at(2), 1);
    EXPECT_EQ(dir->read("SYMBOL_2.INI"), "0 A Zero\r\n5 B Five\r\n01:4D ?? <WP1>\r\n");
}

TEST_F(Symbols, AfterNoMissingCodesGiveZero)
{
    write_set_file();
    gar_symb = 2;
    test::Scripted s;
    s.box(lang_text(1780, "A"), platform::vbNo, true);
    std::string before = dir->read("SYMBOL_3.INI");
    EXPECT_EQ(symb_from_gar(5000, 5, "A"), 0);
    EXPECT_EQ(symb_from_gar(5001, 1, "B"), 0);   // not asked again
    EXPECT_EQ(dir->read("SYMBOL_3.INI"), before);
}

TEST_F(Symbols, UnwritableFileIsReportedOnceAndTheSymbolStillWorks)
{
    write_set_file();
    gar_symb = 2;
    std::string before = dir->read("SYMBOL_3.INI");
    platform::fail_write_after = 0;
    test::Scripted s;
    s.box(lang_text(1780, "A"), platform::vbYes, true);
    s.box(lang_text(1790, "SYMBOL_3.INI"), platform::vbOK, true);
    s.box(lang_text(1796, "SYMBOL_3.INI"), platform::vbOK, true);
    int a = symb_from_gar(5000, 1, "A") & 255;
    int b = symb_from_gar(5001, 1, "B") & 255;
    EXPECT_EQ(symb_index_of(5000), a);
    EXPECT_EQ(symb_index_of(5001), b);
    EXPECT_NE(a, b);
    EXPECT_EQ(dir->read("SYMBOL_3.INI"), before);
}

TEST_F(Symbols, DisplayModes)
{
    dir->write("SYMBOL_2.INI", "0 A Zero\r\n");
    dir->write("SYMBOL_3.INI", "0:12 A Zero\r\n");
    struct Case {
        int set, display, mode;
    };
    const std::vector<Case> cases = {
        {2, 0, 0}, {2, 1, 1}, {2, 3, 0}, {2, 5, 2}, {2, 2, 0}, {1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {1, 5, 0}, {1, -1, 0},
    };
    for (const auto& c : cases) {
        gar_symb = c.set;
        int code = c.set == 2 ? 18 : 0;
        EXPECT_EQ(symb_from_gar(code, c.display, "X"), c.mode * 256) << c.set << " " << c.display;
    }
    gar_symb = 0;
    EXPECT_EQ(symb_from_gar(18, 1, "X"), 256 - 1);   // no symbol set: index -1
    EXPECT_EQ(dspl_suffix(0), " + " + lang_text(1650));
    EXPECT_EQ(dspl_suffix(1), "");
    EXPECT_EQ(dspl_suffix(2), " + " + lang_text(1800));
    EXPECT_EQ(dspl_suffix(3), "");
}

// The shipped tables: the small set is codes 0 to 15, the large set holds every code that
// gpsbabel's own table knows.
TEST_F(Symbols, ShippedTables)
{
    test::Scripted s;   // no message: no malformed lines
    gar_symb = 1;
    EXPECT_EQ(symb_max, -1);
    for (int i = 0; i <= 15; ++i) EXPECT_EQ(symb_code(i), i);
    EXPECT_EQ(symb_max, 15);
    EXPECT_EQ(symb_order_max, 15);

    gar_symb = 2;
    EXPECT_EQ(symb_code(0), 18);   // the plain waypoint first
    std::istringstream in(test::read_fixture("gpsbabel_symbol_codes.tsv"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int code = std::stoi(line);
        EXPECT_GE(symb_index_of(code), 0) << line;
        ++n;
    }
    EXPECT_GT(n, 250);
    std::set<int> codes;
    for (int i = 0; i <= symb_max; ++i) {
        EXPECT_GE(symb_place(i), 0);
        codes.insert(symb_code(i));
    }
    EXPECT_EQ(int(codes.size()), symb_max + 1);   // no code twice
}

}   // namespace
