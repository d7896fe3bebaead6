// Waypoint records of the receiver: packets laid out by the simulator's builders (from the
// published record layouts) or by hand, decoded and encoded by the codec.
#include "link/wpt_codec.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "link/link.h"
#include "support/garmin_records.h"
#include "support/progdir.h"
#include "support/scripted.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test::rec;

namespace {

// A received packet as the link hands it over: DLE, id, size, data, checksum, DLE, ETX, no
// stuffing.
std::string pkt(int id, const std::string& data)
{
    // The body is id byte, size byte and data; the checksum makes body plus checksum sum to zero
    // mod 256. For example, id 35 with no data sums to 35, which gives a checksum of 221; the
    // outer % 256 turns a sum that is already a multiple of 256 into 0 rather than 256.
    std::string body = u8(id) + u8(int(data.size())) + data;
    int sum = 0;
    for (unsigned char c : body) sum += c;
    // A 0x10 byte inside the data stays single here, so these frames only match what the decoder
    // is handed after unstuffing.
    return "\x10" + body + u8((256 - sum % 256) % 256) + "\x10\x03";
}

// Whole days since core::time_base turned into seconds, plus one: the value the decoder gives a
// waypoint whose record carries no usable time.
int32_t today_first_second() { return int32_t((vb::date_today() - core::time_base) * 86400.0 + 1.0); }

class CodecTest : public ::testing::Test {
protected:
    test::ProgramDir dir;
    test::Scripted no_boxes;   // a box a test does not expect fails it instead of waiting
    // Every reset runs before and after each test, so a protocol array entry, symbol set or codec
    // state that one test sets is not seen by the next.
    void SetUp() override
    {
        core::lang_reset();
        core::settings_reset();
        core::symbols_reset();
        rlink::gar_prot.clear();
        rlink::codec_reset();
    }
    void TearDown() override
    {
        core::settings_reset();
        core::symbols_reset();
        rlink::gar_prot.clear();
        rlink::codec_reset();
    }
    // Builds the record with the builder for dtype, frames it under id (35 by default, 19 for the
    // proximity types) and decodes it as the same dtype.
    static core::wp_in_rec dec(int dtype, const Wpt& w, int id = 35)
    {
        return rlink::gar_wpt_decode(pkt(id, wpt(dtype, w)), dtype);
    }
    // An altitude of -32768 is what the decoder gives for "no altitude" (see bin_to_single_int
    // with no_value_bytes).
    static core::wayp_rec wp(const std::string& name, const std::string& comment, int32_t lat = 0, int32_t lon = 0)
    {
        core::wayp_rec r;
        r.set_name(name);
        r.set_comment(comment);
        r.set_pos({lat, lon});
        r.alt = -32768;
        return r;
    }
};

}   // namespace

TEST_F(CodecTest, ByteFieldConverters)
{
    using rlink::bin_to_single_int;
    EXPECT_EQ(bin_to_single_int(hex("00 00 80 3F")), 1);
    EXPECT_EQ(bin_to_single_int(hex("00 00 00 00")), 0);
    // 32768.0 does not fit a 16-bit value, so it comes back as -32768, the same as no value.
    EXPECT_EQ(bin_to_single_int(hex("00 00 00 47")), -32768);   // 32768.0
    EXPECT_EQ(bin_to_single_int(rlink::no_value_bytes), -32768);
    // Halves round to even: -12.5 gives -12 and 13.5 gives 14.
    EXPECT_EQ(bin_to_single_int(f32(-12.5f)), -12);   // halves to even
    EXPECT_EQ(bin_to_single_int(f32(13.5f)), 14);
    EXPECT_EQ(bin_to_single_int(f32(-32767.0f)), -32767);
    // 32766.6 rounds to 32767, the largest value that still fits.
    EXPECT_EQ(bin_to_single_int(f32(32766.6f)), 32767);
    EXPECT_EQ(bin_to_single_int(hex("00 00 80 7F")), -32768);   // infinity
    // Empty input gives 0, not the no-value -32768.
    EXPECT_EQ(bin_to_single_int(""), 0);

    // single_to_bin gives the IEEE bytes of values a single holds exactly
    for (float v : {1.0f, -1.0f, 150.0f, 100.0f, 99900.0f, -500.0f, 0.5f, 8.0f, 1024.0f, 3.0e-3f})
        EXPECT_EQ(rlink::single_to_bin(v), f32(v)) << v;
    EXPECT_EQ(rlink::single_to_bin(0), std::string(4, '\0'));
    EXPECT_EQ(to_hex(rlink::single_to_bin(1.0e25f)), "51 59 04 69");

    // Four bytes, little-endian, two's complement.
    EXPECT_EQ(rlink::long_to_bin(-2), hex("FE FF FF FF"));
    EXPECT_EQ(rlink::long_to_bin(0x12345678), hex("78 56 34 12"));

    // radians -> semicircles, through single precision
    EXPECT_EQ(rlink::bin_to_double(f64(0.0)), 0);
    const double semi = core::semi_rad;
    double r = 0.8;   // about 45.8 degrees
    // The expected value repeats the path: the double is rounded to float, divided by semi_rad and
    // rounded to the nearest integer.
    EXPECT_EQ(rlink::bin_to_double(f64(r)), int32_t(std::nearbyint(double(float(r)) / semi)));
    EXPECT_EQ(rlink::bin_to_double(f64(-r)), -int32_t(std::nearbyint(double(float(r)) / semi)));
    // a half turn (a little more, in single precision) wraps instead of overflowing
    const auto half = int64_t(std::nearbyint(double(float(3.14159265358979)) / semi));
    // Guards the premise, so that the next check really exercises the wrap.
    ASSERT_GE(half, int64_t(1) << 31);
    // The value at or above 2^31 comes back less 2^32, as a negative int32.
    EXPECT_EQ(rlink::bin_to_double(f64(3.14159265358979)), int32_t(half - (int64_t(1) << 32)));

    std::string s = std::string("AB\0CD", 5);
    // Returns the text before the first NUL and leaves the rest, without that NUL, in s.
    EXPECT_EQ(rlink::str_cut_nul(s), "AB");
    EXPECT_EQ(s, "CD");
    s = "AB";
    // With no NUL, the whole string is returned and s is left empty; an empty s then gives an
    // empty result.
    EXPECT_EQ(rlink::str_cut_nul(s), "AB");
    EXPECT_EQ(s, "");
    EXPECT_EQ(rlink::str_cut_nul(s), "");
}

TEST_F(CodecTest, CommentFieldAndTimeStamp)
{
    // Always 40 bytes: an empty comment becomes 16 underscores, a NUL and 23 spaces. Leading
    // blanks are trimmed and letters uppercased, so "hello world" is 11 characters, a NUL and 28
    // spaces.
    EXPECT_EQ(rlink::gar_comment_field(""), std::string(16, '_') + std::string(1, '\0') + std::string(23, ' '));
    EXPECT_EQ(rlink::gar_comment_field("  hello world"), "HELLO WORLD" + std::string(1, '\0') + std::string(28, ' '));
    EXPECT_EQ(rlink::gar_comment_field(std::string(45, 'x')), std::string(40, 'X'));   // 40 characters lose the NUL

    // A nonzero time field is taken as it stands; a zero, blank or empty field falls back to the
    // first second of today.
    EXPECT_EQ(rlink::wpdat(u32(12345), ""), 12345);
    EXPECT_EQ(rlink::wpdat(std::string(4, '\0'), "no date"), today_first_second());
    EXPECT_EQ(rlink::wpdat("    ", ""), today_first_second());
    EXPECT_EQ(rlink::wpdat("", ""), today_first_second());
    // a date in the comment: 01-JAN-90 00:00:00 is one day after the base
    EXPECT_EQ(rlink::wpdat(std::string(4, '\0'), "01-JAN-90 00:00:00"), 86400);
}

TEST_F(CodecTest, DecodesTheCommonFieldsOfEveryType)
{
    Wpt w;
    w.ident = "ab c";
    w.lat = 0x1A2B3C4D;
    w.lon = -123456789;
    w.time = 5000;
    w.cmnt = "Hallo";
    w.dst = 250.0f;
    w.alt16 = 321;
    w.wpt_class = 4;   // the user class where a type has classes (D150, D152, D154, D155, D450)
    for (int t : {100, 101, 102, 103, 104, 107, 150, 152, 154, 155, 400, 403, 450, 999}) {
        SCOPED_TRACE(t);
        Wpt x = w;
        if (t == 151) x.wpt_class = 2;
        // Proximity types are framed under id 19, the rest under id 35; the pseudo type 999 is
        // first built as D100.
        core::wp_in_rec r = dec(t == 999 ? 100 : t, x, t >= 400 && t != 999 ? 19 : 35);
        if (t == 999) r = rlink::gar_wpt_decode(pkt(35, wpt(101, x)), 999);   // unknown type: read as D100
        // The ident is uppercased and padded with spaces to six characters.
        EXPECT_EQ(r.name, "AB C  ");
        EXPECT_EQ(r.pos.lat, w.lat);
        EXPECT_EQ(r.pos.lon, w.lon);
        bool is150 = t == 150 || t == 450;
        EXPECT_EQ(r.comment, "Hallo");
        // D150 and D450 records give today's first second instead of the 5000 that was written.
        EXPECT_EQ(r.time, is150 ? today_first_second() : 5000);
        bool has_dist = t == 101 || t == 102 || t == 104 || t == 107 || t == 152 || t == 154 || t == 155 || t == 400 ||
                        t == 403 || t == 450;
        // 250 m gives 2: the distance is kept in hundreds of metres, rounded half to even (see
        // ProximityDistances).
        EXPECT_EQ(r.prox, has_dist ? 2 : 0);
        bool alt16 = is150 || t == 152 || t == 154 || t == 155;
        EXPECT_EQ(r.alt, alt16 ? 321 : -32768);
        EXPECT_EQ(r.symb_disp, 0);   // no symbol set: symbol words of no table
    }
}

TEST_F(CodecTest, ProximityDistances)
{
    struct {
        float m;
        int prox;
    } cases[] = {
        {150.0f, 2}, {250.0f, 2}, {350.0f, 4}, {0.0f, 0}, {99900.0f, -328}, {1.0e25f, -328}, {-500.0f, -5},
    };
    for (auto& c : cases) {
        Wpt w;
        w.dst = c.m;
        EXPECT_EQ(dec(400, w, 19).prox, c.prox) << c.m;
    }
}

TEST_F(CodecTest, RejectsPacketsThatAreNoWaypointFrames)
{
    Wpt w;
    std::string good = pkt(35, wpt(100, w));
    EXPECT_EQ(rlink::gar_wpt_decode(good, 100).name, "WPT001");
    // A route waypoint under id 30 decodes like id 35.
    EXPECT_EQ(rlink::gar_wpt_decode(pkt(30, wpt(100, w)), 100).name, "WPT001");   // route waypoint
    std::string cases[] = {
        "", "\x10", good.substr(0, good.size() - 1), good + "x", pkt(34, wpt(100, w)), "X" + good.substr(1),
    };
    for (const auto& p : cases) {
        core::wp_in_rec r = rlink::gar_wpt_decode(p, 100);
        // A refused frame gives a name of six NULs, an empty comment and zero altitude and time.
        EXPECT_EQ(r.name, std::string(6, '\0'));
        EXPECT_EQ(r.comment, "");
        EXPECT_EQ(r.alt, 0);
        EXPECT_EQ(r.time, 0);
    }
    // under L002 the waypoint id is 43, and 35 is the Records packet
    rlink::gar_prot(0, 0) = 2;
    EXPECT_EQ(rlink::gar_wpt_decode(pkt(43, wpt(100, w)), 100).name, "WPT001");
    // Under L002 the L001 waypoint id 35 is refused.
    EXPECT_EQ(rlink::gar_wpt_decode(good, 100).name, std::string(6, '\0'));
}

TEST_F(CodecTest, ShortPacketsDecodeWithoutRunningPastTheirEnd)
{
    rlink::long_ident_warned = true;   // cut idents run into the checksum: no message here
    for (int t : {100, 101, 104, 105, 106, 107, 108, 150, 151, 155, 403, 450}) {
        for (size_t n : {0, 3, 10, 30, 60}) {
            // The data is cut to n bytes; pkt writes the size byte from the cut length, so only
            // the record itself is short.
            std::string d = wpt(t, Wpt{}).substr(0, n);
            EXPECT_NO_THROW(rlink::gar_wpt_decode(pkt(35, d), t)) << t << " " << n;
        }
    }
}

TEST_F(CodecTest, D108ColoursClassesAndLongIdents)
{
    Wpt w;
    w.ident = "ABC";
    w.color = 255;
    EXPECT_EQ(dec(108, w).comment, "");
    w.color = 9;
    w.cmnt = "ABC";
    // Colour 9 appends "&R" and colour 4 appends "&DB"; colour 255 appends nothing.
    EXPECT_EQ(dec(108, w).comment, "ABC&R");
    w.color = 4;
    EXPECT_EQ(dec(108, w).comment, "ABC&DB");
    w.color = 20;   // beyond the list: nothing appended
    EXPECT_EQ(dec(108, w).comment, "ABC");
    w.color = 9;
    w.cmnt = std::string(45, 'C');
    // The comment is cut to 37 characters, so with its colour code it comes to 39.
    EXPECT_EQ(dec(108, w).comment, std::string(37, 'C') + "&R");

    // an airport without a comment
    Wpt a;
    a.ident = "EDDF";
    a.wpt_class = 0x40;
    a.color = 255;
    a.cc = "DE";
    a.city = "X";
    a.facility = "Y";
    a.alt = 100.0f;
    // Class 0x40 writes "@A", then the country code, city, facility and the elevation in metres.
    EXPECT_EQ(dec(108, a).comment, "@ADE X Y 100M");
    a.state = "HE";
    a.facility = "X";
    a.alt = no_value;
    EXPECT_EQ(dec(108, a).comment, "@ADE HE X");   // no elevation known: none written
    a.cmnt = "Frankfurt";
    // Once there is a comment, it takes the place of the state, city and facility.
    EXPECT_EQ(dec(108, a).comment, "@ADE Frankfurt");
    a.wpt_class = 0x43;
    EXPECT_EQ(dec(108, a).comment, "@VDE Frankfurt");
    EXPECT_EQ(dec(108, a).alt, -32768);

    // an ident longer than 6 characters: one message, the rest goes into the comment
    test::Scripted ui;
    // Only one box is scripted, so a second long-ident message from the decode below would fail
    // the test.
    ui.box_text(3020, platform::vbOK);
    Wpt l;
    l.ident = "ABCDEFGH";
    l.color = 255;
    l.cmnt = "rest";
    core::wp_in_rec r = dec(108, l);
    EXPECT_EQ(r.name, "ABCDEF");
    // The characters past the sixth go in front of the comment, with a space between.
    EXPECT_EQ(r.comment, "GH rest");
    l.wpt_class = 0x41;
    l.cc = "FR";
    EXPECT_EQ(dec(108, l).comment, "@IFR GH rest");   // no second message
}

TEST_F(CodecTest, D105AndD106NamesFromTheirIdents)
{
    Wpt w;
    w.ident = "AB";
    EXPECT_EQ(dec(106, w).name, "AB    ");
    EXPECT_EQ(dec(106, w).comment, "AB");
    w.lnk_ident = "CD";
    // D106 joins ident and lnk_ident with '-' for the name, padded to six; the comment keeps them
    // unpadded.
    EXPECT_EQ(dec(106, w).name, "AB-CD ");
    EXPECT_EQ(dec(106, w).comment, "AB-CD");
    w.lat = 77;
    w.lon = -88;
    w.ident = "k2";
    core::wp_in_rec r = dec(105, w);
    // D105 uppercases the name but keeps the ident's case in the comment, and gets today's first
    // second as its time.
    EXPECT_EQ(r.name, "K2    ");
    EXPECT_EQ(r.comment, "k2");
    EXPECT_EQ(r.pos.lat, 77);
    EXPECT_EQ(r.pos.lon, -88);
    EXPECT_EQ(r.time, today_first_second());
}

TEST_F(CodecTest, ColourAndClassDecorationsOfTheOtherTypes)
{
    Wpt w;
    w.cmnt = "ABC";
    w.color = 2;
    EXPECT_EQ(dec(107, w).comment, "ABC&G");
    w.color = 0;
    EXPECT_EQ(dec(107, w).comment, "ABC");

    Wpt n;
    n.cc = "CH";
    n.wpt_class = 3;   // VOR
    n.cmnt = "Trasadingen";
    // VOR class 3 writes "@V" and the country code; class 7 adds nothing; D450 class 5 writes
    // "@R".
    EXPECT_EQ(dec(150, n).comment, "@VCH Trasadingen");
    n.wpt_class = 7;
    EXPECT_EQ(dec(150, n).comment, "Trasadingen");
    n.wpt_class = 5;
    EXPECT_EQ(dec(450, n, 19).comment, "@RCH Trasadingen");

    Wpt a;
    a.wpt_class = 0;   // airport
    a.cc = "US";
    a.state = "KS";
    a.city = "WICHITA";
    a.name = "MID-CONTINENT";
    a.alt16 = 402;
    // D152 airport: the country, state, city and name, then alt16 in metres.
    EXPECT_EQ(dec(152, a).comment, "@AUS KS WICHITA MID-CONTINENT 402M");
    a.wpt_class = 1;
    a.state = "  ";
    a.name = "WICHITA";
    // A blank state is left out, and the name, equal to the city, appears once.
    EXPECT_EQ(dec(151, a).comment, "@VUS WICHITA");
    a.wpt_class = 2;   // D151's user class
    EXPECT_EQ(dec(151, a).comment, "");
}

TEST_F(CodecTest, SymbolsAndDisplayModes)
{
    core::gar_symb = 2;   // SYMBOL_3.INI: index 0 has code 18, index 2 code 1
    Wpt w;
    w.smbl = 18;
    w.dspl = 1;
    // symb_disp is display mode * 256 + symbol index. Code 18 is index 0, and display byte 1 maps
    // to mode 1.
    EXPECT_EQ(dec(104, w).symb_disp, 1 * 256 + 0);
    w.smbl = 1;
    w.dspl = 5;
    // Code 1 is index 2; D155 display byte 5 maps to mode 2.
    EXPECT_EQ(dec(155, w).symb_disp, 2 * 256 + 2);
    w.dspl = 2;   // D108: display byte 2 is "symbol and comment"
    w.color = 255;
    EXPECT_EQ(dec(108, w).symb_disp, 2 * 256 + 2);
    w.dspl = 7;   // beyond the mapping: symbol and name
    EXPECT_EQ(dec(108, w).symb_disp, 0 * 256 + 2);
}

TEST_F(CodecTest, EncodesTheLayoutsOfTheBuilders)
{
    // the same waypoint through the codec and through the layouts of the published records
    core::gar_symb = 2;
    core::wayp_rec r = wp("AB1   ", "Hallo", 0x11223344, -5);
    r.prox = 3;
    r.symb = 2;   // code 1
    r.disp_mode = 2;
    Wpt w;
    w.ident = "AB1";
    w.lat = 0x11223344;
    w.lon = -5;
    // The comment goes out uppercased and ends with a NUL.
    w.cmnt = std::string("HALLO") + std::string(1, '\0');
    // prox 3 is sent as 300 m.
    w.dst = 300.0f;
    w.smbl = 1;
    struct {
        int t;
        int dspl;
    } cases[] = {{100, 0}, {101, 0}, {102, 0}, {103, 2}, {104, 5}, {400, 0}, {403, 2}};
    for (auto& c : cases) {
        Wpt x = w;
        x.dspl = c.dspl;
        EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, c.t)), to_hex(wpt(c.t, x))) << c.t;
    }
    // A type the codec does not know still encodes to an 18-byte record.
    EXPECT_EQ(rlink::gar_wpt_encode(r, 999).size(), 18u);

    Wpt v = w;   // D105/D106: the trimmed name
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 105)), to_hex(wpt(105, v)));
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 106)), to_hex(wpt(106, v)));

    // D107 with its colour taken from the comment
    r.set_comment("Hallo&B");
    Wpt c7 = w;
    c7.dspl = 2;
    c7.color = 3;
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 107)), to_hex(wpt(107, c7)));
    r.set_comment("HalloR&");   // not a colour code
    c7.color = 0;
    // A '&' that starts no colour code is sent as '-'.
    c7.cmnt = std::string("HALLOR-") + std::string(1, '\0');
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 107)), to_hex(wpt(107, c7)));
}

TEST_F(CodecTest, EncodesD108)
{
    core::wayp_rec r = wp("ABC   ", "ABC&R", 10, 20);
    // A negative prox is sent as a negative distance: -3 becomes -300 m.
    r.prox = -3;   // switched off: a negative distance
    std::string d = rlink::gar_wpt_encode(r, 108);
    Wpt w;
    w.ident = "ABC";
    w.cmnt = "ABC";
    w.color = 9;
    w.lat = 10;
    w.lon = 20;
    w.dst = -300.0f;
    EXPECT_EQ(to_hex(d), to_hex(wpt(108, w)));
    EXPECT_EQ(to_hex(d.substr(32, 4)), "51 59 04 69");   // no altitude

    // "@ADE" becomes class 0x40 with country DE; "&DB" becomes colour 4 and is taken off the
    // comment.
    r.set_comment("@ADE Tower&DB");
    r.alt = 100;
    r.disp_mode = 2;
    r.prox = 0;
    Wpt a;
    a.ident = "ABC";
    a.wpt_class = 0x40;
    a.cc = "DE";
    a.cmnt = "TOWER";
    a.color = 4;
    a.lat = 10;
    a.lon = 20;
    a.alt = 100.0f;
    a.dspl = 2;
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 108)), to_hex(wpt(108, a)));

    // and back
    core::wp_in_rec back = rlink::gar_wpt_decode(pkt(35, rlink::gar_wpt_encode(r, 108)), 108);
    EXPECT_EQ(back.comment, "@ADE TOWER&DB");
    EXPECT_EQ(back.alt, 100);
}

TEST_F(CodecTest, EncodesTheClassTypes)
{
    core::wayp_rec r = wp("NAV1  ", "", 1, 2);
    r.alt = 555;   // never sent by these types
    r.prox = 1;
    Wpt w;
    w.ident = "NAV1";
    w.lat = 1;
    w.lon = 2;
    // An empty comment goes out as 16 underscores and a NUL.
    w.cmnt = std::string(16, '_') + std::string(1, '\0');
    w.dst = 100.0f;
    w.name = w.city = "";
    w.state = "  ";
    // D150, D450 and D152 use class 4 for a plain waypoint; D151 uses class 2.
    w.wpt_class = 4;
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 150)), to_hex(wpt(150, w)));
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 450)), to_hex(wpt(450, w)));
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 152)), to_hex(wpt(152, w)));
    w.wpt_class = 2;
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 151)), to_hex(wpt(151, w)));

    // "@VCH" becomes VOR class 3 with country CH; the remaining text is uppercased.
    r.set_comment("@VCH Trasadingen");
    Wpt v = w;
    v.wpt_class = 3;
    v.cc = "CH";
    v.cmnt = std::string("TRASADINGEN") + std::string(1, '\0');
    EXPECT_EQ(to_hex(rlink::gar_wpt_encode(r, 150)), to_hex(wpt(150, v)));
    // D154: "S" is the ninth letter of its list, class 8
    r.set_comment("@SXX ");
    std::string d = rlink::gar_wpt_encode(r, 154);
    // The D154 layout is 126 bytes: the country code sits at 120-121 and the class at 123. D155 is
    // one byte longer.
    ASSERT_EQ(d.size(), 126u);
    EXPECT_EQ(static_cast<unsigned char>(d[123]), 8);
    EXPECT_EQ(d.substr(120, 2), "XX");
    EXPECT_EQ(rlink::gar_wpt_encode(r, 155).size(), 127u);
}
