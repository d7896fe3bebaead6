// The packet link against the receiver simulator on a pseudo-terminal.
#include "link/link.h"
#include "link_fixture.h"
#include "platform/comm.h"
#include "platform/profile.h"
#include "platform/vb.h"

using test::LinkTest;
using test::rec::frame;
using test::rec::hex;
using test::rec::to_hex;

namespace {
// The hex text of a packet as gar_send returns it (stuffing removed).
std::string packet_hex(int id, const std::string& data)
{
    std::string body = test::rec::u8(id) + test::rec::u8(int(data.size())) + data;
    int sum = 0;
    for (unsigned char c : body) sum += c;
    return to_hex("\x10" + body + test::rec::u8((256 - sum % 256) % 256) + "\x10\x03");
}
}   // namespace

TEST_F(LinkTest, ProductRequestGoesOutAsOneFrameAndTheReplyComesBack)
{
    sim->set_product(77, 361, "GPS 12 Software Version 3.61");
    std::string r = rlink::gar_send(254, "", 255, false);
    EXPECT_EQ(host_frames(), std::vector<std::string>{"10 FE 00 02 10 03"});
    EXPECT_EQ(to_hex(r), packet_hex(255, test::rec::product(77, 361, "GPS 12 Software Version 3.61")));
    EXPECT_TRUE(rlink::garmin().PortOpen());
}

TEST_F(LinkTest, NoPortMeansNothingIsSent)
{
    rlink::gar_port = 0;
    EXPECT_EQ(rlink::gar_send(254, "", 255, true), "");
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_TRUE(sim->received_raw().empty());
}

TEST_F(LinkTest, CommandWordsAndIdsAreMappedByTheCapabilityTable)
{
    // every frame is acknowledged by the receiver; only the frames going out matter here
    struct Case {
        int link, cmdp, pid, data;
        const char* wire;
    } cases[] = {
        {1, 10, 10, 8, "10 0A 02 08 00 EC 10 03"},   // power off under L001/A010
        {1, 11, 10, 8, "10 0A 02 1A 00 DA 10 03"},   // A011: 8 -> 26
        {1, 11, 10, 7, "10 0A 02 15 00 DF 10 03"},   // A011: 7 -> 21
        {1, 11, 10, 3, "10 0A 02 11 00 E3 10 03"},   // A011: 3 -> 17
        {1, 11, 10, 2, "10 0A 02 02 00 F2 10 03"},   // A011: 2 stays
        {2, 10, 10, 2, "10 0B 02 02 00 F1 10 03"},   // L002: 10 -> 11
        {2, 10, 19, 0, "10 1B 02 00 00 E3 10 03"},   // L002: 19 -> 27
        {2, 10, 12, 0, "10 0C 02 00 00 F2 10 03"},   // L002: 12 stays
    };
    for (const auto& c : cases) {
        sim->clear_record();
        sim->set_powered(true);   // the first case switches it off
        rlink::gar_prot(0, 0) = int16_t(c.link);
        rlink::gar_prot(1, 0) = int16_t(c.cmdp);
        EXPECT_NE(rlink::gar_send(c.pid, c.data, 6, false), "") << c.wire;
        EXPECT_EQ(host_frames(), std::vector<std::string>{c.wire});
    }
    rlink::gar_prot.clear();
    EXPECT_EQ(rlink::pid_l002(19), 19);
    EXPECT_EQ(rlink::cmd_a011(3), 3);
}

TEST_F(LinkTest, UnderL002TheAwaitedIdIsMappedToo)
{
    sim->set_protocols({"P000", "L002", "A011", "A100", "D150", "A400", "D450"});
    sim->set_time(test::rec::date_time(2024, 5, 17, 12, 30, 45));
    rlink::gar_prot(0, 0) = 2;
    rlink::gar_prot(1, 0) = 11;
    std::string r = rlink::gar_send(10, 5, 14, false);
    EXPECT_EQ(host_frames(), std::vector<std::string>{"10 0B 02 14 00 DF 10 03"});
    EXPECT_EQ(to_hex(r), packet_hex(20, test::rec::date_time(2024, 5, 17, 12, 30, 45)));
}

TEST_F(LinkTest, StuffedBytesTravelBothWays)
{
    // a waypoint whose data and checksum hold 0x10, the first of them followed by 0x03
    test::rec::Wpt w;
    w.ident =
        "A\x10\x03"
        "BCD";
    w.lat = 0x10101010;
    std::string wpt = test::rec::wpt(103, w);
    sim->set_waypoints({wpt});
    std::string r = rlink::gar_send(10, 7, 27, false);
    EXPECT_EQ(to_hex(r), packet_hex(27, test::rec::u16(1)));
    r = rlink::gar_send(6, 27, -1, true);
    EXPECT_EQ(to_hex(r), packet_hex(35, wpt));
    // and going out: data with 0x10 arrives at the receiver unchanged
    std::string up = test::rec::u16(0x1010);
    rlink::gar_send(27, up, 6, false);
    auto got = sim->received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().id, 27);
    EXPECT_EQ(got.back().data, up);
    EXPECT_EQ(to_hex(sim->received_frames().back()), "10 1B 02 10 10 10 10 C3 10 03");
}

TEST_F(LinkTest, AckAndReplyInOneReadGiveTheReply)
{
    sim->set_ack_with_reply(true);
    sim->set_waypoints({test::rec::wpt(103, {}), test::rec::wpt(103, {})});
    std::string r = rlink::gar_send(10, 7, 27, false);
    EXPECT_EQ(to_hex(r), packet_hex(27, test::rec::u16(2)));
    // an ACK alone, while an ACK is awaited, is the result
    r = rlink::gar_send(27, test::rec::u16(0), 6, false);
    EXPECT_EQ(to_hex(r), packet_hex(6, test::rec::u16(27)));
}

TEST_F(LinkTest, FramesSplitOverWritesOrPacedAt9600BaudArriveWhole)
{
    sim->set_product(77, 361, std::string(60, 'X'));
    sim->set_split(4, 20);
    EXPECT_EQ(to_hex(rlink::gar_send(254, "", 255, false)),
              packet_hex(255, test::rec::product(77, 361, std::string(60, 'X'))));
    sim->set_split(1);
    sim->set_pace(true);
    const double t0 = clock.t;
    EXPECT_EQ(to_hex(rlink::gar_send(254, "", 255, false)),
              packet_hex(255, test::rec::product(77, 361, std::string(60, 'X'))));
    EXPECT_GT(clock.t - t0, 0.07);   // 8 + 75 bytes at 960 bytes/s
}

TEST_F(LinkTest, TwoFramesInOneReadBothArrive)
{
    // product data and protocol array in one write, the array ahead of its question
    sim->set_ack_with_reply(true);
    sim->set_array_unasked(true);
    sim->set_protocols({"P000", "L001", "A010", "A100", "D108"});
    std::string r = rlink::gar_send(254, "", 255, false);
    EXPECT_EQ(static_cast<unsigned char>(r.at(1)), 255);
    r = rlink::gar_send(6, 255, 253, false);
    EXPECT_EQ(to_hex(r), packet_hex(253, test::rec::protocol_array({"P000", "L001", "A010", "A100", "D108"})));
}

TEST_F(LinkTest, WaitsEndOnTheirPackets)
{
    sim->set_silent(true);
    struct Case {
        int awaited;
        int sent;
        bool ends;
    } cases[] = {
        {253, 255, true},   // a wait for the array ends on product data
        {35, 12, true},     // transfer complete ends every wait
        {-1, 35, true},     // any packet
        {35, 27, false},    // another packet does not
    };
    for (const auto& c : cases) {
        rlink::gar_retry = false;
        sim->send_packet(c.sent, test::rec::u16(1));
        const double t0 = clock.t;
        std::string r = rlink::gar_send(10, 2, c.awaited, false);
        if (c.ends) {
            EXPECT_EQ(to_hex(r), packet_hex(c.sent, test::rec::u16(1))) << c.awaited;
            EXPECT_EQ(clock.t, t0);   // no time-out ran
        } else {
            EXPECT_EQ(r, "") << c.awaited;
        }
    }
}

TEST_F(LinkTest, SilentReceiverAsksAfterOneSecondAndNoSendsTheAbortFrame)
{
    test::Scripted ui;
    ui.box_text(1530, platform::vbNo);
    sim->set_silent(true);
    const double t0 = clock.t;
    EXPECT_EQ(rlink::gar_send(10, 7, 27, true), "");
    EXPECT_DOUBLE_EQ(clock.t - t0, 1.0);
    ASSERT_EQ(ui.styles.size(), 1u);
    EXPECT_EQ(ui.styles[0], platform::vbYesNo | platform::vbCritical);
    EXPECT_FALSE(rlink::gar_retry);
    ASSERT_TRUE(sim->wait_frames(2));
    EXPECT_EQ(host_frames(), (std::vector<std::string>{"10 0A 02 07 00 ED 10 03", rlink::abort_frame_hex}));
}

TEST_F(LinkTest, YesBringsUpToThreeNakRequestsThenTheAbortFrame)
{
    test::Scripted ui;
    ui.box_text(1530, platform::vbYes);
    sim->set_silent(true);
    const double t0 = clock.t;
    EXPECT_EQ(rlink::gar_send(10, 7, 27, true), "");
    EXPECT_DOUBLE_EQ(clock.t - t0, 4.0);   // the first wait and three after a NAK each
    EXPECT_TRUE(rlink::gar_retry);
    ASSERT_TRUE(sim->wait_frames(5));
    EXPECT_EQ(host_frames(),
              (std::vector<std::string>{"10 0A 02 07 00 ED 10 03", rlink::nak_frame_hex, rlink::nak_frame_hex,
                                        rlink::nak_frame_hex, rlink::abort_frame_hex}));
}

TEST_F(LinkTest, AfterYesALostReplyIsFetchedWithANakWithoutAsking)
{
    test::Scripted ui;   // no question expected: retries were agreed before
    rlink::gar_retry = true;
    sim->set_waypoints({test::rec::wpt(103, {})});
    sim->fault(test::ReceiverSim::Fault::Drop, 27);
    std::string r = rlink::gar_send(10, 7, 27, false);
    EXPECT_EQ(to_hex(r), packet_hex(27, test::rec::u16(1)));
    auto f = host_frames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1], rlink::nak_frame_hex);
}

TEST_F(LinkTest, ABadFrameIsAnsweredWithANakWhenRetriesAreOn)
{
    rlink::gar_retry = true;
    sim->set_waypoints({test::rec::wpt(103, {})});
    sim->fault(test::ReceiverSim::Fault::Corrupt, 27);
    const double t0 = clock.t;
    std::string r = rlink::gar_send(10, 7, 27, false);
    EXPECT_EQ(to_hex(r), packet_hex(27, test::rec::u16(1)));
    // the NAK went out once the line was quiet for an answer's time after the frame, not after a
    // time-out (the reply then waits a moment for more copies)
    EXPECT_LE(clock.t - t0,
              rlink::gar_line_time(rlink::gar_answer_bytes) + rlink::gar_line_time(2 * rlink::gar_answer_bytes) + 1e-6);
    EXPECT_EQ(host_frames().at(1), rlink::nak_frame_hex);

    // without retries a bad frame is only dropped
    rlink::gar_retry = false;
    sim->clear_record();
    sim->fault(test::ReceiverSim::Fault::Corrupt, 27);
    EXPECT_EQ(rlink::gar_send(10, 7, 27, false), "");
    EXPECT_EQ(host_frames().size(), 1u);
}

// The NAKs one damaged frame draws (a frame the line broke in two is refused once per piece, the
// second NAK when all of it has crossed) are gathered for one resend over the time the frame
// itself and a NAK need to cross the line, counted from that frame, however short a frame the
// program wrote after it (here its own NAK for a damaged frame of the receiver). The times: the
// 106-byte frame crosses in 110.4 ms at 10 bits a byte and 9600 baud, a NAK in 8.3 ms, and 50 ms
// for an answer to start: its NAKs may come until 168.8 ms; the receiver's second one comes at
// 150 ms.
TEST_F(LinkTest, TheNaksOfOneDamagedFrameAreGatheredOverThatFramesOwnTime)
{
    rlink::gar_retry = true;
    sim->set_silent(true);   // the receiver's side is scripted
    const std::string nak35 = frame(21, test::rec::u16(35));
    const double t0 = clock.t;
    clock.at(t0 + 0.005, [&] { sim->send_raw(frame(27, test::rec::u16(1), 5)); });   // damaged: NAKed at 63 ms
    clock.at(t0 + 0.070, [&] { sim->send_raw(nak35); });
    clock.at(t0 + 0.150, [&] { sim->send_raw(nak35); });
    clock.at(t0 + 0.400, [&] { sim->send_raw(frame(6, test::rec::u16(35))); });
    const std::string r = rlink::gar_send(35, std::string(100, 'W'), 6, true);
    EXPECT_EQ(to_hex(r), packet_hex(6, test::rec::u16(35)));
    int sent = 0;
    for (const auto& p : sim->received()) sent += p.id == 35;
    EXPECT_EQ(sent, 2) << "the frame, and once more for the two NAKs of its damage";
}

TEST_F(LinkTest, TheCancelFlagEndsATimedOutWaitWithoutQuestion)
{
    test::Scripted ui;   // no box
    rlink::gar_retry = true;
    core::op_abort = true;
    sim->set_silent(true);
    const double t0 = clock.t;
    EXPECT_EQ(rlink::gar_send(6, 35, -1, true), "");
    EXPECT_DOUBLE_EQ(clock.t - t0, 1.0);   // one wait, no NAK
    ASSERT_TRUE(sim->wait_frames(2));
    EXPECT_EQ(host_frames().back(), rlink::abort_frame_hex);
}

TEST_F(LinkTest, APortThatCannotBeOpenedIsReportedOnceUntilAnExchangeSucceeds)
{
    platform::profile_write(dir.file("roamkit.ini"), "Main", "COM5", "/nonexistent/tty");
    rlink::gar_port = 5;
    {
        test::Scripted ui;
        ui.box("/nonexistent/tty");
        EXPECT_EQ(rlink::gar_send(254, "", 255, false), "");
        EXPECT_EQ(rlink::gar_send(254, "", 255, false), "");   // the same failure: no second box
        ASSERT_EQ(ui.styles.size(), 1u);
        EXPECT_EQ(ui.styles[0], platform::vbCritical);
    }
    rlink::gar_port = 3;
    EXPECT_NE(rlink::gar_send(254, "", 255, false), "");
    rlink::gar_port_close();
    rlink::gar_port = 5;
    test::Scripted ui;
    ui.box("/nonexistent/tty");   // shown again after a completed exchange
    EXPECT_EQ(rlink::gar_send(254, "", 255, false), "");
}

TEST_F(LinkTest, AReceiverThatDisappearsMidExchangeIsReportedAndNothingHangs)
{
    sim->set_silent(true);
    rlink::gar_send(254, "", 255, false);   // port open, receiver silent
    sim->hang_up();
    test::Scripted ui;
    ui.box("COM3");   // the next exchange cannot reach the device
    const double t0 = clock.t;
    EXPECT_EQ(rlink::gar_send(254, "", 255, false), "");
    EXPECT_EQ(rlink::gar_send(254, "", 255, false), "");
    EXPECT_LE(clock.t - t0, 2.0);   // at most one time-out each
}

TEST_F(LinkTest, GarbageFloodsAndLyingLengthsDoNotKeepTheReplyAway)
{
    sim->set_silent(true);
    std::string junk;
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        junk += static_cast<char>((x >> 16) & 0xFF);
    }
    for (int i = 0; i < 200; ++i) junk += frame(35, std::string(40, char(i)));   // a flood of good frames
    junk += hex("10 FF C8 01 10 03");                                            // size 200, one byte
    junk += frame(27, test::rec::u16(2), 5);                                     // wrong checksum
    sim->send_raw(junk);
    sim->send_raw(frame(27, test::rec::u16(9)));
    std::string r = rlink::gar_send(10, 7, 27, false);
    EXPECT_EQ(to_hex(r), packet_hex(27, test::rec::u16(9)));
    // the line is usable afterwards
    sim->set_silent(false);
    EXPECT_NE(rlink::gar_send(254, "", 255, false), "");
}

TEST(LinkMaps, HexToBinAndTheFixedFrames)
{
    EXPECT_EQ(rlink::hex_to_bin("10 15 02 22 00 C7 10 03"), hex("10 15 02 22 00 C7 10 03"));
    EXPECT_EQ(rlink::hex_to_bin(""), "");
    EXPECT_EQ(to_hex(rlink::hex_to_bin(rlink::nak_frame_hex)), to_hex(frame(21, test::rec::u16(34))));
    EXPECT_EQ(to_hex(rlink::hex_to_bin(rlink::abort_frame_hex)), to_hex(frame(12, test::rec::u16(7))));
}
