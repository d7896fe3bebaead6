#include "core/lang.h"
#include "core/settings.h"
#include "map/render/calcodec.h"
#include "map/render/calfile.h"
#include "map_util.h"
#include "platform/fileio.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace maptest;
using map::cal_pkt;
using map::karte;

namespace {

const std::string nl = "\r\n";

// A text file as the calibration dialog writes it, laid out by hand from the file's line table.
std::string text_cal(const std::string& title, const std::string& size, const std::string& p1, const std::string& p2,
                     const std::string& stretch, const std::string& dpi, const std::string& edges)
{
    return "Roamkit cal" + nl + "201" + nl + title + nl + size + nl + p1 + nl + p2 + nl + stretch + nl + dpi + nl +
           edges + nl;
}

std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(int64_t v)
{
    std::string r;
    for (int i = 0; i < 4; ++i) r += char((v >> (8 * i)) & 0xFF);
    return r;
}

// The binary form, byte by byte from its offset table.
std::string binary_cal(int version, int32_t w, int32_t h, int16_t dpi, int16_t title_len, const std::string& title)
{
    std::string b = "Roamkit mapcal" + le16(version) + le32(w) + le32(h);
    b += le32(150) + le32(220) + le32(564310981) + le32(101408950) + "WP1   ";      // point 1 at offset 24
    b += le32(1850) + le32(1310) + le32(565637100) + le32(-104196239) + "B 2   ";   // point 2 at offset 46
    return b + le16(dpi) + le16(title_len) + title;                                 // offsets 68, 70, 72
}

class CalFile : public MapTest {
protected:
    std::string path(const std::string& name) const { return dir->file(name).string(); }
    std::string read(const std::string& name) const { return dir->read(name); }
    // What a refused file must leave as it was: the map record, the points, stretch and resolution.
    static void state_before_refusal()
    {
        karte[0].pic_w = 640;
        karte[0].pic_h = 480;
        karte[0].edge = {1, 2, 3, 4};
        cal_pkt[0].pos = pos(1, 1);
        map::map_stretch = 3;
        map::scan_dpi = 75;
    }
    static void expect_nothing_taken()
    {
        EXPECT_EQ(map::cal_state, 1);
        EXPECT_EQ(karte[0].pic_w, 640);
        EXPECT_EQ(karte[0].pic_h, 480);
        EXPECT_EQ(karte[0].edge[0], 1);
        EXPECT_EQ(cal_pkt[0].pos, pos(1, 1));
        EXPECT_EQ(map::map_stretch, 3);
        EXPECT_EQ(map::scan_dpi, 75);
    }
};

TEST_F(CalFile, TextFilesRoundTripByteForByte)
{
    const std::string files[] = {
        text_cal("Blatt 5213 Hohe Rh\xF6n", "2000 1500", "120.0 80.0 564310981 101408950 WP1   ",
                 "1880.5 1320.0 565637100 -104196239 A B   ", "1.5", "150", " 0   0   0   0  "),
        text_cal("x", "1 1", "0.0 0.0 -1073741824 -2147483648       ", "-3.5 99999.9 1073741824 2147483647 123456",
                 "-0.5", "0", " 1999.5   .5   12   1E+20  "),
        text_cal("Karte", "640 480", "-10.0 500.0 0 0 ABCDEF", "0.1 0.2 1 -1 ZZ    ", "0.0", "300",
                 " 640   480   0  -1  "),
    };
    for (const std::string& f : files) {
        dir->write("a.cal", f);
        map::cal_read(path("a.cal"), 0);
        ASSERT_EQ(map::cal_state, 3) << f;
        map::cal_write(path("b.cal"));
        EXPECT_EQ(read("b.cal"), f);
    }
    // the values as read
    dir->write("a.cal", files[0]);
    map::cal_read(path("a.cal"), 0);
    EXPECT_EQ(karte[0].pic_w, 2000);
    EXPECT_EQ(karte[0].pic_h, 1500);
    EXPECT_EQ(cal_pkt[1].px, 1880.5);
    EXPECT_EQ(cal_pkt[1].pos, (core::pos_rec{565637100, -104196239}));
    EXPECT_EQ(cal_pkt[1].wp_name, "A B   ");
    EXPECT_EQ(map::map_stretch, 1.5f);
    EXPECT_EQ(map::scan_dpi, 150);
    EXPECT_EQ(map::karte_titel, "Blatt 5213 Hohe Rh\xF6n");
    EXPECT_EQ(map::karte_titel2, "a" + nl + "Blatt 5213 Hohe Rh\xF6n");
    dir->write("a.cal", files[1]);
    map::cal_read(path("a.cal"), 0);
    EXPECT_EQ(cal_pkt[0].wp_name, "      ");
    EXPECT_EQ(karte[0].edge, (std::array<double, 4>{1999.5, 0.5, 12, 1e20}));
}

TEST_F(CalFile, TextReadingRules)
{
    struct Case {
        std::string file;
        double edge0;
        std::string name0;
        int32_t height;
    };
    const std::string p2 = "1 1 1 1 B";
    const Case cases[] = {
        // no line 9: edges 0
        {"Roamkit cal\r\n201\r\nT\r\n10 20\r\n5 6 7 8 ABCDEFGH\r\n" + p2 + "\r\n0\r\n75\r\n", 0, "ABCDEF", 20},
        // version 150, runs of blanks, a name of three characters, a short edge line
        {"Roamkit cal\r\n150\r\nT\r\n  10   20 \r\n5   6 7  8 ABC\r\n" + p2 + "\r\n0\r\n75\r\n 3", 3, "ABC   ", 20},
        // an empty version line, a bare CR line end, lines without their last CR LF
        {"Roamkit cal\r\n\r\nT\r10 20.5\r\n5 6 7 8\r\n" + p2 + "\r\n0\r\n75", 0, "      ", 20},
    };
    for (const Case& c : cases) {
        karte[0].edge = {9, 9, 9, 9};
        dir->write("m.cal", c.file);
        map::cal_read(path("m.cal"), 0);
        ASSERT_EQ(map::cal_state, 3) << c.file;
        EXPECT_EQ(karte[0].edge[0], c.edge0) << c.file;
        EXPECT_EQ(karte[0].edge[3], 0) << c.file;
        EXPECT_EQ(cal_pkt[0].wp_name, c.name0) << c.file;
        EXPECT_EQ(karte[0].pic_h, c.height) << c.file;
        EXPECT_EQ(map::scan_dpi, 75);
    }
}

TEST_F(CalFile, BinaryFormLaidOutByHand)
{
    dir->write("b.cal", binary_cal(201, 2000, 1500, 200, 5, "Titel"));
    karte[0].edge = {1, 2, 3, 4};
    map::map_stretch = 7;
    map::cal_read(path("b.cal"), 0);
    ASSERT_EQ(map::cal_state, 3);
    EXPECT_EQ(karte[0].pic_w, 2000);
    EXPECT_EQ(karte[0].pic_h, 1500);
    EXPECT_EQ(cal_pkt[0].px, 150);
    EXPECT_EQ(cal_pkt[0].py, 220);
    EXPECT_EQ(cal_pkt[0].pos, (core::pos_rec{564310981, 101408950}));
    EXPECT_EQ(cal_pkt[0].wp_name, "WP1   ");
    EXPECT_EQ(cal_pkt[1].pos, (core::pos_rec{565637100, -104196239}));
    EXPECT_EQ(cal_pkt[1].wp_name, "B 2   ");
    EXPECT_EQ(map::scan_dpi, 200);
    EXPECT_EQ(map::karte_titel, "Titel");
    EXPECT_EQ(map::map_stretch, 0);
    EXPECT_EQ(karte[0].edge, (std::array<double, 4>{0, 0, 0, 0}));
    // an empty title stays empty; a title with line breaks is read on one line
    dir->write("b.cal", binary_cal(17, 20, 15, 0, 0, ""));
    map::cal_read(path("b.cal"), 0);
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::karte_titel, "");
    dir->write("b.cal", binary_cal(17, 20, 15, 0, 9, "Ost\r\nWest"));
    map::cal_read(path("b.cal"), 0);
    EXPECT_EQ(map::karte_titel, "Ost West");
}

TEST_F(CalFile, NewerVersionsAndOtherFilesAreRefused)
{
    test::Scripted s;
    s.box_text(2390).box_text(2390).box_text(4800);
    dir->write("v1.cal", text_cal("T", "10 10", "1 1 1 1 A", "2 2 2 2 B", "0", "0", ""));
    std::string f = read("v1.cal");
    f.replace(f.find("201"), 3, "202");
    dir->write("v1.cal", f);
    map::cal_read(path("v1.cal"), 0);
    EXPECT_EQ(map::cal_state, 1);
    dir->write("v2.cal", binary_cal(202, 10, 10, 0, 0, ""));
    map::cal_read(path("v2.cal"), 0);
    EXPECT_EQ(map::cal_state, 1);
    dir->write("v3.cal", "Roamkit cal.\r\n201\r\n");
    map::cal_read(path("v3.cal"), 0);
    EXPECT_EQ(map::cal_state, 1);
    // Told once in the session: read again, the same file says nothing more.
    map::cal_read(path("v3.cal"), 0);
    EXPECT_EQ(map::cal_state, 1);
    EXPECT_EQ(s.styles, (std::vector<int>{platform::vbExclamation, platform::vbExclamation, platform::vbCritical}));
}

// Values the fit cannot use: the file is refused with a critical box titled with text 4780, the
// points are not taken and the map record keeps what it had.
TEST_F(CalFile, UnusableValuesAreRefused)
{
    const std::string ok1 = "120.0 80.0 564310981 101408950 A", ok2 = "1880.0 1320.0 565637100 104196239 B";
    struct Case {
        const char* what;
        std::string file;
        std::string box;   // part of the message
    };
    const std::string value_in = "4782";
    const Case cases[] = {
        {"stretch -100", text_cal("T", "2000 1500", ok1, ok2, "-100.0", "150", ""), "line 7 (stretch)"},
        {"stretch below -100 (mirrored)", text_cal("T", "2000 1500", ok1, ok2, "-150", "150", ""), "line 7"},
        {"stretch beyond a float", text_cal("T", "2000 1500", ok1, ok2, "1E+40", "150", ""),
         "Number too large in line 7 (stretch)"},
        {"width 0", text_cal("T", "0 1500", ok1, ok2, "0.0", "150", ""), "line 4 (picture size)"},
        {"negative height", text_cal("T", "2000 -5", ok1, ok2, "0.0", "150", ""), "line 4"},
        {"latitude beyond the pole", text_cal("T", "2000 1500", ok1, "1 1 1073741825 0 B", "0.0", "150", ""), "line 6"},
        {"latitude beyond 32 bits", text_cal("T", "2000 1500", "1 1 9999999999 0 A", ok2, "0.0", "150", ""),
         "Number too large in line 5 (first calibration point)"},
        {"pixel not finite", text_cal("T", "2000 1500", "1E+999 1 1 1 A", ok2, "0.0", "150", ""), "line 5"},
        {"edge not finite", text_cal("T", "2000 1500", ok1, ok2, "0.0", "150", "1 2 3 -1E+999"), "line 9 (map edges)"},
        {"dpi beyond 16 bits", text_cal("T", "2000 1500", ok1, ok2, "0.0", "40000", ""),
         "Number too large in line 8 (scan resolution)"},
        {"short text file", "Roamkit cal\r\n201\r\nT\r\n2000 1500\r\n" + ok1 + "\r\n",
         "Line 6 of the calibration file"},
        {"binary: negative title length", binary_cal(201, 2000, 1500, 150, -1, "x"), "byte 70"},
        {"binary: title beyond the end", binary_cal(201, 2000, 1500, 150, 20, "short"),
         "ends before the end of the field at byte 72"},
        {"binary: zero height", binary_cal(201, 2000, 0, 150, 0, ""), "byte 16"},
        {"binary: cut in point 2", binary_cal(201, 2000, 1500, 150, 0, "").substr(0, 50), "the field at byte 50"},
    };
    core::lang_akt = 1;   // English texts, to see the place in the message
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "bad" + std::to_string(++n) + ".cal";   // each file told once
        state_before_refusal();
        dir->write(name, c.file);
        {
            test::Scripted s;
            s.box(c.box);
            map::cal_read(path(name), 0);
            EXPECT_EQ(s.styles, std::vector<int>{platform::vbCritical});
            ASSERT_EQ(s.shown.size(), 1u);
            EXPECT_NE(s.shown[0].find(path(name)), std::string::npos) << s.shown[0];   // naming the file
        }
        expect_nothing_taken();
    }
}

// Every line of the text form is checked for what it holds (the line table of the file: 1
// header, 2 version, 3 title, 4 width and height, 5 and 6 the points as px py latitude
// longitude name, 7 stretch, 8 scan resolution, 9 the four edges, nothing after): a line that
// is missing, holds too few or too many fields, a field that is no number or a number out of
// range refuses the file with a message naming the file and the line, and nothing is taken.
// The three- and four-point files are what a program calibrating with more points would write.
TEST_F(CalFile, EveryLineIsCheckedForWhatItHolds)
{
    const std::string size = "2000 1500", p1 = "120.0 80.0 564310981 101408950 A",
                      p2 = "1880.0 1320.0 565637100 104196239 B", p3 = "500.0 700.0 565000000 102000000 C",
                      p4 = "1500.0 200.0 564500000 103500000 D", edges = " 0   0   0   0  ";
    const auto file = [](const std::vector<std::string>& lines) {
        std::string f = "Roamkit cal";
        for (const std::string& l : lines) f += nl + l;
        return f + nl;
    };
    enum Fault { missing, unusable, too_large, extra };
    struct Case {
        const char* what;
        std::string file;
        int line;
        Fault fault;
    };
    const Case cases[] = {
        {"a third point where the stretch belongs", file({"201", "T", size, p1, p2, p3, "0.0", "150", edges}), 7,
         unusable},
        {"a third and a fourth point", file({"201", "T", size, p1, p2, p3, p4, "0.0", "150", edges}), 7, unusable},
        {"a point line without its position", file({"201", "T", size, "100.0 100.0", p2, "0.0", "150", edges}), 5,
         unusable},
        {"a point line without its longitude", file({"201", "T", size, p1, "1880.0 1320.0 565637100", "0.0", "150"}), 6,
         unusable},
        {"a point's latitude that is no number",
         file({"201", "T", size, "120.0 80.0 56431O981 101408950 A", p2, "0.0", "150"}), 5, unusable},
        {"a point's pixel that is no number",
         file({"201", "T", size, p1, "1880,0 1320.0 565637100 104196239 B", "0.0", "150"}), 6, unusable},
        {"a longitude beyond 32 bits",
         file({"201", "T", size, p1, "1880.0 1320.0 565637100 2147483648 B", "0.0", "150"}), 6, too_large},
        {"a version line of two numbers", file({"201 3", "T", size, p1, p2, "0.0", "150"}), 2, unusable},
        {"a version that is no number", file({"v201", "T", size, p1, p2, "0.0", "150"}), 2, unusable},
        {"a size line without its height", file({"201", "T", "2000", p1, p2, "0.0", "150"}), 4, unusable},
        {"a size line of three numbers", file({"201", "T", "2000 1500 24", p1, p2, "0.0", "150"}), 4, unusable},
        {"a height that is no number", file({"201", "T", "2000 1500px", p1, p2, "0.0", "150"}), 4, unusable},
        {"a height beyond 32 bits", file({"201", "T", "2000 3000000000", p1, p2, "0.0", "150"}), 4, too_large},
        {"a stretch with a decimal comma", file({"201", "T", size, p1, p2, "1,5", "150"}), 7, unusable},
        {"an empty stretch line", file({"201", "T", size, p1, p2, "", "150"}), 7, unusable},
        {"a stretch line of two numbers", file({"201", "T", size, p1, p2, "0.0 5", "150"}), 7, unusable},
        {"a resolution with its unit", file({"201", "T", size, p1, p2, "0.0", "150 dpi"}), 8, unusable},
        {"a resolution that is no number", file({"201", "T", size, p1, p2, "0.0", "dpi"}), 8, unusable},
        {"the resolution line missing", file({"201", "T", size, p1, p2, "0.0"}), 8, missing},
        {"five edges", file({"201", "T", size, p1, p2, "0.0", "150", "1 2 3 4 5"}), 9, unusable},
        {"an edge that is no number", file({"201", "T", size, p1, p2, "0.0", "150", "1 2 x 4"}), 9, unusable},
        {"a line after the edges", file({"201", "T", size, p1, p2, "0.0", "150", edges, "0.0"}), 10, extra},
        {"a point after the edges", file({"201", "T", size, p1, p2, "0.0", "150", edges, "", p3}), 11, extra},
    };
    core::lang_akt = 1;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "line" + std::to_string(++n) + ".cal";   // each file told once
        const std::string at = std::to_string(c.line);
        const std::string what = c.line >= 2 && c.line <= 9 ? core::lang_text(9660 + c.line - 2) : "";
        std::string text;
        switch (c.fault) {
        case missing: text = core::lang_text(9652, at, path(name), what); break;
        case unusable: text = core::lang_text(9654, at, what, path(name)); break;
        case too_large: text = core::lang_text(9653, at, what, path(name)); break;
        case extra: text = core::lang_text(9670, at, path(name)); break;
        }
        state_before_refusal();
        dir->write(name, c.file);
        {
            test::Scripted s;
            s.box(text, platform::vbOK, true);
            map::cal_read(path(name), 0);
            EXPECT_EQ(s.styles, std::vector<int>{platform::vbCritical});
        }
        expect_nothing_taken();
    }
    // What the layout allows is still read: empty lines after the edges, a point without a
    // name, a version line left empty, an edge line with fewer than four edges.
    dir->write("fine.cal", file({"", "T", size, "120.0 80.0 564310981 101408950", p2, "-2.5", "300", "7 8", "", ""}));
    {
        test::Scripted s;
        map::cal_read(path("fine.cal"), 0);
    }
    ASSERT_EQ(map::cal_state, 3);
    EXPECT_EQ(cal_pkt[0].wp_name, "      ");
    EXPECT_EQ(map::map_stretch, -2.5f);
    EXPECT_EQ(map::scan_dpi, 300);
    EXPECT_EQ(karte[0].edge, (std::array<double, 4>{7, 8, 0, 0}));
}

TEST_F(CalFile, MissingFileTwoPicturesAndTheLastMap)
{
    // no calibration file: placeholder title, edges 0, state 1
    map::karte_dir = path("scan.jpg");
    karte[0].edge = {5, 5, 5, 5};
    map::cal_read(path("scan.cal"), 0);
    EXPECT_EQ(map::cal_state, 1);
    EXPECT_EQ(map::karte_titel, "");   // no title yet, and no placeholder of a new list
    EXPECT_EQ(map::karte_titel2, "scan.jpg");
    EXPECT_EQ(karte[0].edge[2], 0);

    // two pictures of the name: one message, the file is read all the same
    dir->write("two.bmp", "x");
    dir->write("TWO.JPG", "x");
    dir->write("two.cal", text_cal("T", "10 10", "1 1 1 1 A", "2 2 2 2 B", "0", "0", ""));
    {
        test::Scripted s;
        s.box_text(4781);
        map::cal_read(path("two.cal"), 0);
        EXPECT_EQ(map::cal_state, 3);
    }

    // empty name: the current map, from [Main] "Last_K0" when none is known
    map::karte_dir.clear();
    map::cal_state = 2;
    map::cal_read("", 0);
    EXPECT_EQ(map::cal_file, "");
    EXPECT_EQ(map::cal_state, 2);
    core::ini_put("Main", "Last_K0", path("two.jpg") + "|JPG");
    core::map_opts.zeigen_k_best = 1;
    {
        test::Scripted s;   // the two pictures were told once already
        map::cal_read("", 0);
    }
    EXPECT_EQ(map::karte_dir, path("two.jpg"));
    EXPECT_EQ(map::cal_file, path("two.cal"));
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::karte_titel2, dir->path().string());   // the folder, with the best-map option
}

TEST_F(CalFile, WritingIsAtomic)
{
    dir->write("w.cal", "old");
    karte[0].pic_w = 10;
    karte[0].pic_h = 10;
    platform::fail_write_after = 20;
    EXPECT_THROW(map::cal_write(path("w.cal")), std::exception);
    platform::fail_write_after.reset();
    EXPECT_EQ(read("w.cal"), "old");
    map::karte_titel = "";
    map::cal_write(path("w.cal"));
    // an empty title is written as an empty line and read back empty
    map::cal_read(path("w.cal"), 0);
    EXPECT_EQ(map::karte_titel, "");
}

// The writer keeps the title on its line and never puts down what the reader would refuse: a
// good file stays as it was.
TEST_F(CalFile, TheWriterKeepsTheTitleOnItsLineAndNeverWritesWhatTheReaderRefuses)
{
    karte[0].pic_w = 2000;
    karte[0].pic_h = 1500;
    cal_pkt[0].pos = pos(49.6, 9.0);
    cal_pkt[1].pos = pos(49.7, 9.1);
    cal_pkt[1].px = 2000, cal_pkt[1].py = 1500;
    map::karte_titel = "Nord\r\nblatt\rOst\nWest";
    map::cal_write(path("g.cal"));
    const std::string good = read("g.cal");
    EXPECT_EQ(good.substr(0, 50), "Roamkit cal\r\n201\r\nNord blatt Ost West\r\n2000 1500\r\n");
    EXPECT_EQ(map::cal_title_line("a\r\n\r\nb"), "a  b");
    {
        test::Scripted s;
        map::cal_read(path("g.cal"), 0);
    }
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::karte_titel, "Nord blatt Ost West");
    // A picture without area, or a stretch of -100 %: the reader would refuse the file.
    karte[0].pic_w = 0;
    EXPECT_THROW(map::cal_write(path("g.cal")), std::exception);
    EXPECT_EQ(read("g.cal"), good);
    karte[0].pic_w = 2000;
    map::map_stretch = -100;
    EXPECT_THROW(map::cal_write(path("g.cal")), std::exception);
    EXPECT_EQ(read("g.cal"), good);
}

}   // namespace
