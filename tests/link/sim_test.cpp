// The receiver simulator's transfers, driven through the packet link the way the transfer jobs
// drive a receiver: downloads, uploads with a count probe, cancel, time, position, power-off, and
// a receiver speaking L002/A011.
#include "link_fixture.h"

using test::LinkTest;
using test::SimPacket;
namespace rec = test::rec;

namespace {
int id_of(const std::string& p) { return p.size() >= 2 ? static_cast<unsigned char>(p[1]) : -1; }
std::string data_of(const std::string& p) { return p.size() >= 6 ? p.substr(3, p.size() - 6) : ""; }
rec::Wpt named(const std::string& n)
{
    rec::Wpt w;
    w.ident = n;
    w.cmnt = "COMMENT " + n;
    return w;
}
}   // namespace

TEST_F(LinkTest, SimulatorServesADownloadPacketByPacket)
{
    std::vector<std::string> w = {rec::wpt(103, named("ALPHA")), rec::wpt(103, named("BRAVO"))};
    sim->set_waypoints(w);
    std::string r = rlink::gar_send(10, 7, 27, false);
    ASSERT_EQ(id_of(r), 27);
    EXPECT_EQ(data_of(r), rec::u16(2));
    std::vector<std::string> got;
    int last = 27;
    for (;;) {
        r = rlink::gar_send(6, last, -1, true);
        ASSERT_NE(r, "");
        if (id_of(r) == 12) break;
        got.push_back(data_of(r));
        last = id_of(r);
    }
    EXPECT_EQ(got, w);
    EXPECT_EQ(data_of(r), rec::u16(7));
}

TEST_F(LinkTest, SimulatorTakesAnUploadAfterAnAbandonedCountProbe)
{
    sim->set_waypoints({rec::wpt(103, named("ALPHA")), rec::wpt(103, named("BRAVO"))});
    EXPECT_EQ(data_of(rlink::gar_send(10, 7, 27, false)), rec::u16(2));   // count before, not acknowledged
    std::string replaced = rec::wpt(103, named("BRAVO")), added = rec::wpt(103, named("CHARLY"));
    ASSERT_EQ(id_of(rlink::gar_send(27, rec::u16(2), 6, false)), 6);
    ASSERT_EQ(id_of(rlink::gar_send(35, replaced, 6, true)), 6);
    ASSERT_EQ(id_of(rlink::gar_send(35, added, 6, true)), 6);
    EXPECT_EQ(data_of(rlink::gar_send(10, 7, 27, false)), rec::u16(3));   // count after
    ASSERT_EQ(id_of(rlink::gar_send(12, 7, 6, false)), 6);
    EXPECT_EQ(sim->uploads(), (std::vector<SimPacket>{{35, replaced}, {35, added}}));
    EXPECT_EQ(sim->waypoints().size(), 3u);
}

TEST_F(LinkTest, SimulatorEndsACancelledDownload)
{
    sim->set_waypoints({rec::wpt(103, named("A")), rec::wpt(103, named("B")), rec::wpt(103, named("C"))});
    rlink::gar_send(10, 7, 27, false);
    ASSERT_EQ(id_of(rlink::gar_send(6, 27, -1, true)), 35);
    // cancelled: transfer complete, awaiting any packet (the receiver's ACK of it is dropped, so
    // this wait runs out and ends with the abort frame), then the ACK of the last record
    core::op_abort = true;
    EXPECT_EQ(rlink::gar_send(12, 7, -1, true), "");
    std::string r = rlink::gar_send(6, 35, -1, true);
    EXPECT_EQ(id_of(r), 12);   // the receiver answers it with its own transfer complete
    EXPECT_EQ(data_of(r), rec::u16(7));

    // a receiver that stays silent after the cancel
    sim->set_answer_abort(false);
    core::op_abort = false;
    rlink::gar_send(10, 7, 27, false);
    ASSERT_EQ(id_of(rlink::gar_send(6, 27, -1, true)), 35);
    sim->send_packet(12, rec::u16(7));   // as if the host's transfer complete had been answered
    core::op_abort = true;
    EXPECT_EQ(id_of(rlink::gar_send(12, 7, -1, true)), 12);
    EXPECT_EQ(rlink::gar_send(6, 35, -1, true), "");
}

TEST_F(LinkTest, SimulatorServesTimePositionRoutesAndTrackAndSwitchesOff)
{
    sim->set_time(rec::date_time(1989, 12, 31, 0, 0, 10));
    sim->set_position(rec::position(0.5, -1.25));
    std::vector<SimPacket> route = {{29, rec::rte_hdr(201, 1, "ROUTE")},
                                    {30, rec::wpt(103, named("A"))},
                                    {98, rec::rte_link(3, "")},
                                    {30, rec::wpt(103, named("B"))}};
    std::vector<SimPacket> track = {{99, rec::trk_hdr("TRACK")}, {34, rec::trk_point(301, {1, 2, 3, 100.0f})}};
    sim->set_routes(route);
    sim->set_track(track);
    EXPECT_EQ(data_of(rlink::gar_send(10, 5, 14, false)), rec::date_time(1989, 12, 31, 0, 0, 10));
    EXPECT_EQ(data_of(rlink::gar_send(10, 2, 17, false)), rec::position(0.5, -1.25));
    for (auto [cmd, want] : {std::pair{4, route}, std::pair{6, track}}) {
        std::string r = rlink::gar_send(10, cmd, 27, false);
        ASSERT_EQ(data_of(r), rec::u16(int(want.size())));
        std::vector<SimPacket> got;
        int last = 27;
        while (id_of(r = rlink::gar_send(6, last, -1, true)) != 12) {
            ASSERT_NE(r, "");
            got.push_back({id_of(r), data_of(r)});
            last = id_of(r);
        }
        EXPECT_EQ(got, want) << cmd;
    }
    EXPECT_TRUE(sim->powered());
    EXPECT_EQ(id_of(rlink::gar_send(10, 8, 6, false)), 6);
    EXPECT_FALSE(sim->powered());
}

TEST_F(LinkTest, SimulatorSpeaksL002AndA011)
{
    sim->set_protocols({"P000", "L002", "A011", "A100", "D150", "A200", "D201", "D150", "A400", "D450"});
    rec::Wpt p = named("PROX");
    p.dst = 500;
    sim->set_waypoints({rec::wpt(150, named("WAY"))});
    sim->set_proximity({rec::wpt(450, p)});
    rlink::gar_prot(0, 0) = 2;
    rlink::gar_prot(1, 0) = 11;
    for (auto [cmd, pid, data] :
         {std::tuple{7, 43, rec::wpt(150, named("WAY"))}, std::tuple{3, 27, rec::wpt(450, p)}}) {
        std::string r = rlink::gar_send(10, cmd, 27, false);
        EXPECT_EQ(id_of(r), 35) << cmd;   // Records under L002
        r = rlink::gar_send(6, 27, -1, true);
        EXPECT_EQ(id_of(r), pid) << cmd;
        EXPECT_EQ(data_of(r), data) << cmd;
        EXPECT_EQ(id_of(rlink::gar_send(6, pid, -1, true)), 12);
    }
    auto frames = host_frames();
    EXPECT_EQ(frames.at(0), "10 0B 02 15 00 DE 10 03");   // Command_Data 11 with A011 21
    EXPECT_EQ(frames.at(3), "10 0B 02 11 00 E2 10 03");   // and 17 for the proximity waypoints
}
