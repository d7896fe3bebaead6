// Outside attacks on how the program matches the unit's answers to its packets, beyond the 9600 baud
// line: every upload (the track, the routes, the waypoints with and without their proximity part)
// on lines paced at other speeds both ways, the unit's answer copied one ACK frame later (as a unit
// that puts one answer twice on the line) with the program's next packet lost, or its refusal copied
// so; the commands and requests inside the jobs (the identification, the waypoint counts before and
// after an upload, the proximity part's commands) caught by a short silence; the device gone at every
// packet of an upload or a download; the cancel button pressed while an answer is late. After each job
// the unit's store is compared record for record with the clean run on the same line, and the
// result line must be true of it.
#include "answer_speed.h"

using namespace speed;

namespace {

class SpeedKinds : public Speed, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        Speed::SetUp();
        baud = std::get<1>(GetParam());
    }
    Kind kind() const { return static_cast<Kind>(std::get<0>(GetParam())); }
};

}   // namespace

// On a line slower or faster than 9600 baud, at every packet of every upload from its Records on:
// the unit's ACK comes again one ACK frame later (alone, or with the program's next packet lost on
// the line), or the unit refuses the packet and its NAK comes again one ACK frame later. The copy
// is read after the next packet went out; what can answer that packet comes only once the packet
// has crossed the line at this speed and the answer after it. Alone, or refused: told sent, the
// unit holding every record once. The next packet lost: told truly what the unit may hold.
TEST_P(SpeedKinds, ACopiedAnswerIsTheAnswerOfItsOwnPacketAtEverySpeed)
{
    const Kind kind = this->kind();
    const Reference& r = reference(kind);
    for (size_t k = r.first_records; k < r.host.size(); ++k) {
        const int ack = int(k) + 1;
        const std::string where = " at host packet " + std::to_string(k + 1) + " (id " + std::to_string(r.host[k].id) + ")";
        run_upload(kind, "ACK again one frame later" + where, true,
                   [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Again, ACK, ack, ack_frame_time()); });
        run_upload(kind, "refused, its NAK again one frame later" + where, true, [&](ReceiverSim& u) {
            u.refuse_once(nth_data(r, k));
            u.fault(ReceiverSim::Fault::Again, NAK, 1, ack_frame_time());
        });
        if (k + 1 < r.host.size())
            run_upload(kind, "ACK again one frame later, the next packet lost" + where, false, [&](ReceiverSim& u) {
                u.fault(ReceiverSim::Fault::Again, ACK, ack, ack_frame_time());
                u.lose_from_host(r.host[k + 1].id, nth_of_id(r, k + 1));
            });
    }
}

std::string speed_name(const ::testing::TestParamInfo<std::tuple<int, int>>& i)
{
    const char* names[] = {"Track", "Routes", "Waypoints", "ProximityAndWaypoints"};
    return std::string(names[std::get<0>(i.param)]) + "_" + std::to_string(std::get<1>(i.param));
}
INSTANTIATE_TEST_SUITE_P(Uploads, SpeedKinds,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Values(2400, 4800, 19200, 57600)),
                         speed_name);

namespace {
class Inner : public Speed {};
}   // namespace

// The identification before an upload caught by a short silence of the line (the product request
// or the ACK that asks for the protocol array lost, or taken with the unit's answer lost), and the
// commands inside an upload taken by the unit with its answer lost in the silence: each is harmless
// to send again and the line is back within the job's wait, so the upload is told sent and the unit
// holds it once.
TEST_F(Inner, AnIdentificationOrCommandCaughtInAShortSilenceIsGotOver)
{
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        const Reference& r = reference(kind);
        std::vector<std::tuple<int, int, bool>> at;   // (id, nth, taken)
        for (const bool taken : {false, true}) {
            at.push_back({254, 1, taken});
            at.push_back({ACK, 1, taken});   // the ACK of the product data
        }
        for (size_t k = 0; k < r.host.size(); ++k)
            if (r.host[k].id == 10) at.push_back({10, nth_of_id(r, k), true});
        for (const auto& [id, nth, taken] : at) {
            for (const double spell : {0.2, 0.6}) {
                run_upload(kind,
                           "silent " + secs(spell) + " at host packet id " + std::to_string(id) + " #" +
                               std::to_string(nth) + (taken ? " (taken, the answer lost)" : " (lost)"),
                           true, [&](ReceiverSim& u) { u.silence_at_host(id, nth, spell, taken); });
            }
        }
    }
}

// The device goes away (the cable pulled, the adapter unplugged) right after the program wrote the
// kth packet of an upload, at every packet from the identification on: the job ends well within
// the job's wait (no packet is sent again for the whole wait), says "sent" only of a unit that took
// the whole upload before it went, and whatever it says is true of what the unit took.
TEST_F(Inner, AnUploadWhosePortGoesEndsSoonAndTruly)
{
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        const Reference& r = reference(kind);
        for (size_t k = 0; k < r.host.size(); ++k) {
            SCOPED_TRACE(std::string(kind_name(kind)) + ", the device gone after host packet " + std::to_string(k + 1) +
                         " (id " + std::to_string(r.host[k].id) + ")");
            fresh(kind);
            bool gone = false;
            double gone_at = 0;
            clock.on_read = [&] {
                if (!gone) {
                    size_t c = 0;
                    for (const SimPacket& p : frames_in(sim->received_raw())) c += p.id != ACK && p.id != NAK;
                    if (c > k) {
                        sim->hang_up();
                        gone = true;
                        gone_at = clock.t;
                    }
                }
                if (gone) clock.t += 0.001;   // a loop that never waits still ends
            };
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            const bool cut = guarded(clock, [&] { upload(kind); });
            clock.on_read = nullptr;
            ASSERT_TRUE(gone);
            EXPECT_FALSE(cut);
            EXPECT_LT(clock.t - gone_at, 10.0) << "the job went on for long with the port gone";
            if (k + 1 < r.host.size()) {
                EXPECT_NE(op2(), sent_text(kind));
            }
            if (k >= r.first_records) {
                EXPECT_EQ(judge(kind, op2()), "") << op2();
            }
        }
    }
}


// The user cancels while the unit's answer to a packet is 3 s late, at every packet of the track,
// the routes and the waypoints, and of the waypoints' part after the proximity waypoints: the job
// ends soon after, its result line true of what the unit holds (the late record included).
TEST_F(Inner, CancelWhileAnAnswerIsLateEndsSoonAndTruly)
{
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        const Reference& r = reference(kind);
        size_t from = r.first_records;
        if (kind == Proximity) {   // the waypoints' part: from its own Records packet on
            from = r.first_records + 1;
            while (from < r.host.size() && r.host[from].id != 27) ++from;
        }
        for (size_t k = from; k < r.host.size(); ++k)
            for (const bool ignores : {false, true}) cancel_in_late_wait(kind, k, ignores);
    }
}
