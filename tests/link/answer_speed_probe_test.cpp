// Outside probes of the waypoint upload's own commands and of a cancel in its proximity part (the
// fixture is in answer_speed.h).
#include "answer_speed.h"

using namespace speed;

namespace {
class InnerProbe : public Speed {};
}   // namespace

// The waypoint upload asks the unit for its waypoint count before and after (the command to send
// waypoints), and with proximity waypoints sends the command to send them before and after their
// part. Each command lost in a silence of 0.2 s or 0.6 s (the unit never read it; the line is back
// long before the job's wait is over): the command is harmless to send again, so the upload runs
// whole and is told as the clean one ("Der Empfänger hat jetzt 10 Waypoints (10 mehr).").
TEST_F(InnerProbe, AWaypointUploadCommandLostInAShortSilenceIsSentAgain)
{
    for (const Kind kind : {Waypoints, Proximity}) {
        const Reference& r = reference(kind);
        for (size_t k = 0; k < r.host.size(); ++k) {
            if (r.host[k].id != 10) continue;
            const int nth = nth_of_id(r, k);
            for (const double spell : {0.2, 0.6})
                run_upload(kind, "silent " + secs(spell) + " at command " + std::to_string(nth) + " (lost)", true,
                           [&](ReceiverSim& u) { u.silence_at_host(10, nth, spell, false); });
        }
    }
}

// Cancel pressed while the unit's ACK of a packet of the proximity part (its Records, each
// proximity waypoint, its end, the command after it) is 3 s late: the job ends with a result line
// that tells what the unit may hold, as it does at any record of the waypoints' part.
TEST_F(InnerProbe, CancelInTheProximityPartIsTold)
{
    const Reference& r = reference(Proximity);
    size_t waypoints_records = r.first_records + 1;
    while (waypoints_records < r.host.size() && r.host[waypoints_records].id != 27) ++waypoints_records;
    ASSERT_LT(waypoints_records, r.host.size());
    for (size_t k = r.first_records; k < waypoints_records; ++k)
        for (const bool ignores : {false, true}) cancel_in_late_wait(Proximity, k, ignores);
}

// The waypoint upload's count and proximity commands start short downloads that the program ends
// at once; the unit answers each end with an end of its own (Xfer_Cmplt). That end coming 0.3 s or
// 1.2 s late, while the program already waits for the ACK of the upload's Records packet (or of the
// next command), answers none of them: the upload runs whole and is told as the clean one.
TEST_F(InnerProbe, ALateEndOfACountDownloadAnswersNoPacketOfTheUpload)
{
    for (const Kind kind : {Waypoints, Proximity}) {
        const std::vector<int> ids = unit_packets(kind);
        for (int m = 1; m <= int(ids.size()); ++m) {
            if (ids[size_t(m - 1)] != 12) continue;
            for (const double late : {0.3, 1.2})
                run_upload(kind,
                           "the unit's end, its packet " + std::to_string(m) + " of " + std::to_string(ids.size()) +
                               ", late " + secs(late),
                           true, [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Late, -1, m, late); });
        }
    }
}
