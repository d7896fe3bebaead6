// Framing and frame cutting, on bytes laid out by hand from the frame format.
#include "link/frame.h"
#include "support/garmin_records.h"

#include <gtest/gtest.h>

using test::rec::hex;
using test::rec::to_hex;

TEST(Frame, BuildStuffsIdSizeDataAndChecksumButNotTheEnds)
{
    struct Case {
        int id;
        std::string data;
        const char* wire;
    } cases[] = {
        {254, "", "10 FE 00 02 10 03"},                     // product request
        {10, hex("08 00"), "10 0A 02 08 00 EC 10 03"},      // power off under A010
        {34, hex("10 03"), "10 22 02 10 10 03 C9 10 03"},   // data 0x10 then 0x03
        {32, hex("CF"), "10 20 01 CF 10 10 10 03"},         // checksum 0x10
        {16, hex("00"), "10 10 10 01 00 EF 10 03"},         // id 0x10
        {1, std::string(16, 'A'), nullptr},                 // size 0x10
    };
    for (const auto& c : cases) {
        std::string f = rlink::frame_build(c.id, c.data);
        if (c.wire) {
            EXPECT_EQ(to_hex(f), c.wire) << c.id;
        }
        EXPECT_EQ(f, test::rec::frame(c.id, c.data)) << c.id;
    }
    EXPECT_EQ(to_hex(rlink::frame_build(1, std::string(16, 'A')).substr(0, 5)), "10 01 10 10 41");
}

TEST(Frame, CutUndoesStuffingAndKeepsWhatFollows)
{
    // data 0x10 0x03 arriving in two reads: the first read ends in the stuffed pair and 0x03
    std::string buf = hex("10 22 02 10 10 03");
    EXPECT_EQ(rlink::frame_cut(buf, false).kind, rlink::Cut::None);
    EXPECT_EQ(to_hex(buf), "10 22 02 10 10 03");
    buf += hex("C9 10 03") + hex("10 20 01 CF 10 10 10 03") + hex("10 FE");
    auto a = rlink::frame_cut(buf, false);
    ASSERT_EQ(a.kind, rlink::Cut::Good);
    EXPECT_EQ(to_hex(a.packet), "10 22 02 10 03 C9 10 03");
    auto b = rlink::frame_cut(buf, false);
    ASSERT_EQ(b.kind, rlink::Cut::Good);
    EXPECT_EQ(to_hex(b.packet), "10 20 01 CF 10 10 03");
    EXPECT_EQ(rlink::frame_cut(buf, false).kind, rlink::Cut::None);
    EXPECT_EQ(to_hex(buf), "10 FE");
    EXPECT_FALSE(rlink::frame_pending(buf));
}

TEST(Frame, BadFramesAreCutAloneAndTheRestSurvives)
{
    const std::string good = "10 FF 01 01 FF 10 03";   // id 255, data 01, checksum FF
    struct Case {
        const char* name;
        std::string bytes;
        rlink::Cut first;
        const char* rest;
    } cases[] = {
        {"wrong checksum", hex("10 FF 01 01 FE 10 03 ") + hex(good), rlink::Cut::Bad, good.c_str()},
        {"size promises more", hex("10 FF 05 01 FB 10 03 ") + hex(good), rlink::Cut::Bad, good.c_str()},
        {"lone DLE starts the next frame", hex("10 FF 01 01 ") + hex(good), rlink::Cut::Bad, good.c_str()},
        {"junk before the frame", hex("00 41 03 ") + hex(good), rlink::Cut::Good, ""},
        {"orphan DLE ETX", hex("10 03 ") + hex(good), rlink::Cut::Bad, good.c_str()},
    };
    for (const auto& c : cases) {
        std::string buf = c.bytes;
        auto r = rlink::frame_cut(buf, false);
        EXPECT_EQ(r.kind, c.first) << c.name;
        EXPECT_EQ(to_hex(buf), c.rest) << c.name;
        if (c.first == rlink::Cut::Bad) {
            auto g = rlink::frame_cut(buf, false);
            EXPECT_EQ(g.kind, rlink::Cut::Good) << c.name;
            EXPECT_EQ(to_hex(g.packet), good) << c.name;
        }
    }
}

// More bytes before DLE ETX than the size byte says: a byte doubled on the line. Cut to its size
// the frame would pass the checksum (the first two here) with every later field shifted.
TEST(Frame, BytesBeyondTheSizeMakeTheFrameBad)
{
    for (const char* bytes : {"10 FF 01 01 FF FF 10 03",   // the checksum byte doubled
                              "10 FF 01 01 01 FF 10 03",   // a data byte doubled
                              "10 FF 01 01 FF 41 42 10 03"}) {
        std::string buf = hex(bytes);
        auto r = rlink::frame_cut(buf, false);
        EXPECT_EQ(r.kind, rlink::Cut::Bad) << bytes;
        EXPECT_TRUE(buf.empty()) << bytes;
    }
}

TEST(Frame, AckFramesAtTheHeadAreDroppedWhileAnotherReplyIsAwaited)
{
    std::string ack = "10 06 02 FE 00 FA 10 03";
    std::string reply = "10 FF 01 01 FF 10 03";
    std::string buf = hex(ack + " " + reply);
    auto r = rlink::frame_cut(buf, true);
    ASSERT_EQ(r.kind, rlink::Cut::Good);
    EXPECT_EQ(to_hex(r.packet), reply);

    buf = hex(ack);
    r = rlink::frame_cut(buf, false);
    ASSERT_EQ(r.kind, rlink::Cut::Good);
    EXPECT_EQ(to_hex(r.packet), ack);

    buf = hex("10 06 02 FE");   // an unfinished ACK waits for the rest
    EXPECT_EQ(rlink::frame_cut(buf, true).kind, rlink::Cut::None);
    EXPECT_EQ(to_hex(buf), "10 06 02 FE");
}

TEST(Frame, AFrameWithoutEndCannotGrowForever)
{
    std::string buf = hex("10 FF") + std::string(2000, 'A') + hex("10 FF 01 01 FF 10 03");
    auto r = rlink::frame_cut(buf, false);
    EXPECT_EQ(r.kind, rlink::Cut::Bad);
    while (rlink::frame_pending(buf)) {
        r = rlink::frame_cut(buf, false);
        if (r.kind == rlink::Cut::Good) break;
    }
    EXPECT_EQ(to_hex(r.packet), "10 FF 01 01 FF 10 03");
}
