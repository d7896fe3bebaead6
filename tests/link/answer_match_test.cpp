// Attacks on how the program matches the unit's answers to its packets, from the user's side: every
// transfer job (the track, the routes, the waypoints with and without their proximity part sent;
// the track, the routes, the waypoints with their proximity part received; the identification
// before each) against the receiver simulator on a line paced at 9600 baud both ways, the fake
// clock running. At every packet the unit's answer is doubled (back to back, one frame later, a
// copy that lands while the next packet is on the line), late (0.3 s up to 5 s), or lost; the next
// packet of the program lost on the line after a doubled answer; a refusal (NAK) doubled; the line
// silent for a spell at a download command or at the product request; the protocol array lost in
// a long silence. After each job the unit's store (or the program's tables after a download) is
// compared record for record with the clean run, and the job's result line must be true of it:
// "sent" only when the unit holds every record once, a count only when it is what the unit holds,
// "no data in the receiver" never of a unit that holds data, "does not answer" never of a unit
// that answered.
#include "app/op.h"
#include "app/op2.h"
#include "core/count_text.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "link/xfer_common.h"
#include "link_fixture.h"
#include "platform/vb.h"

#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;
using namespace test::uploads;

namespace {

constexpr double byte_time = 10.0 / 9600.0;
constexpr double ack_frame_time = 8 * byte_time;   // an ACK frame: DLE 06 02 id 00 sum DLE ETX
constexpr int ACK = 6, NAK = 21;

std::string secs(double s)
{
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, s);
    return std::string(b, r.ptr) + " s";
}

// Answers No to "routes after the waypoints", Yes to any other question (retries agreed, as in a
// run where the user agreed before), OK to every message.
struct Boxes : test::Scripted {
    std::vector<std::string> seen;
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        (void)title;
        seen.push_back(text);
        if (test::matches_text(2910, text)) return platform::vbNo;
        if (test::matches_text(2900, text)) return platform::vbYes;
        if ((style & 0xF) == platform::vbYesNo || (style & 0xF) == platform::vbYesNoCancel) return platform::vbYes;
        return platform::vbOK;
    }
};

// The frames (id and data, unstuffed) in the bytes one side wrote.
std::vector<SimPacket> frames_in(const std::string& raw)
{
    std::vector<SimPacket> v;
    size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] != 0x10) {
            ++i;
            continue;
        }
        std::string body;
        size_t j = i + 1;
        bool done = false;
        while (j + 1 < raw.size()) {
            if (raw[j] == 0x10 && raw[j + 1] == 0x10) body += raw[j], j += 2;
            else if (raw[j] == 0x10 && raw[j + 1] == 0x03) {
                done = true;
                j += 2;
                break;
            } else body += raw[j++];
        }
        if (!done) break;
        if (body.size() >= 3) v.push_back({static_cast<unsigned char>(body[0]), body.substr(2, body.size() - 3)});
        i = j;
    }
    return v;
}

// Runs a job with a guard: a job still running 45 s (on the fake clock) after its start is
// cancelled (with retries agreed the program asks a silent unit again for as long as the user
// lets it); the result line is judged all the same.
bool guarded(test::FakeClock& clock, const std::function<void()>& job)
{
    auto armed = std::make_shared<bool>(true);
    auto fired = std::make_shared<bool>(false);
    clock.at(clock.t + 45.0, [armed, fired] {
        if (*armed) *fired = true, core::op_abort = true;
    });
    job();
    *armed = false;
    core::op_abort = false;
    return *fired;
}

class AnswerMatch : public test::UploadRuns {
protected:
    void paced()
    {
        sim->set_pace(true);
        sim->set_pace_in(true);
    }
    void fresh(Kind kind)
    {
        fresh_with_tables(kind == Proximity);
        paced();
        rlink::gar_retry = true;   // retries agreed earlier in the run: no question
    }
    int held_count(Kind kind) const
    {
        int c = 0;
        for (const SimPacket& p : held(kind)) c += kind != Track || p.id == 34;
        return c;
    }

    // The clean upload of a kind on the paced line: what the unit holds after it, and the host's
    // packets (not ACK or NAK) in order; the kth of them is answered by the unit's kth ACK.
    struct Reference {
        std::vector<SimPacket> held, prox, host;
        size_t first_records = 0;   // index in host of the first Records packet
        double seconds = 0;         // how long the job takes
    };
    std::map<Kind, Reference> refs;
    const Reference& reference(Kind kind)
    {
        auto it = refs.find(kind);
        if (it != refs.end()) return it->second;
        fresh(kind);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        const double t0 = clock.t;
        guarded(clock, [&] { upload(kind); });
        Reference r;
        r.seconds = clock.t - t0;
        r.held = held(kind);
        for (const std::string& w : sim->proximity()) r.prox.push_back({19, w});
        for (const SimPacket& p : sim->received())
            if (p.id != ACK && p.id != NAK) r.host.push_back(p);
        while (r.first_records < r.host.size() && r.host[r.first_records].id != 27) ++r.first_records;
        EXPECT_EQ(op2(), sent_text(kind)) << "clean paced " << kind_name(kind);
        EXPECT_LT(r.first_records, r.host.size());
        return refs[kind] = r;
    }
    // Which of the host's packets with its id the kth host packet is (1 = the first).
    static int nth_of_id(const Reference& r, size_t k)
    {
        int c = 0;
        for (size_t i = 0; i <= k; ++i) c += r.host[i].id == r.host[k].id;
        return c;
    }
    // Which data packet (as refuse_once counts: not a command nor the product request) it is.
    static int nth_data(const Reference& r, size_t k)
    {
        int c = 0;
        for (size_t i = 0; i <= k; ++i) c += r.host[i].id != 10 && r.host[i].id != 254;
        return c;
    }

    // Whether the result line is true of what the unit holds: "" when it is, else why not.
    std::string judge(Kind kind, const std::string& text)
    {
        const Reference& r = reference(kind);
        const std::vector<SimPacket> h = held(kind);
        std::string why;
        bool prefix = h.size() <= r.held.size();
        for (size_t i = 0; prefix && i < h.size(); ++i) prefix = h[i] == r.held[i];
        bool counted_by_unit = false;
        for (int a = 0; a <= n; ++a) counted_by_unit = counted_by_unit || text == core::lang_text(core::count_text(core::unit_holds_more_texts, a), a, a);
        if (!prefix && !counted_by_unit)
            why += "the unit holds " + std::to_string(h.size()) + " records that are not the first of the upload once (" +
                   std::to_string(r.held.size()) + " in a whole upload); ";
        const int c = counted(kind), hc = held_count(kind);
        auto hold = [&](int lo, int hi) {
            if (hc < lo || hc > hi)
                why += "told it may hold " + std::to_string(lo) + (hi > lo ? "+1" : "") + ", it holds " +
                       std::to_string(hc) + "; ";
        };
        std::string rest = text;
        if (kind == Proximity) {
            const int ph = int(sim->proximity().size());
            if (rest.rfind(core::lang_text(9117, n / 2, n / 2), 0) == 0) return why;
            if (ph != int(r.prox.size()) && rest == sent_text(kind))
                why += "proximity waypoints held " + std::to_string(ph) + " of " + std::to_string(r.prox.size()) +
                       " with \"sent\"; ";
            // cancelled after a whole proximity part: it is told as sent, the waypoints as not
            if (rest == core::lang_text(core::count_text(core::prox_sent_cancelled_texts, n / 2), n / 2))
                return ph == n / 2 ? why
                                   : why + "told " + std::to_string(n / 2) + " proximity waypoints sent, the unit holds " +
                                         std::to_string(ph) + "; ";
            for (int a = 0; a <= n / 2; ++a) {
                const std::string p = core::lang_text(9130, a, n / 2);
                if (rest.rfind(p, 0) != 0) continue;
                if (ph < a || ph > a + 1)
                    why += "told " + std::to_string(a) + " proximity waypoints confirmed, the unit holds " +
                           std::to_string(ph) + "; ";
                rest = rest.size() > p.size() ? rest.substr(p.size() + 1) : "";
                if (rest.empty()) return why;
                break;
            }
        }
        if (rest == sent_text(kind)) {
            if (h != r.held)
                why += "told sent, the unit holds " + std::to_string(h.size()) + " of " +
                       std::to_string(r.held.size()) + " records (" + std::to_string(hc) + " counted, " +
                       (prefix ? "none twice" : "some twice or out of order") + "); ";
            return why;
        }
        if (rest == core::lang_text(core::count_text(core::end_unconfirmed_of_texts, c), c, c)) return why;
        for (int a = 0; a <= c; ++a) {
            if (rest == core::lang_text(core::count_text(core::records_may_hold_texts, a, c), a, c, a)) return hold(a, a), why;
            if (rest == core::lang_text(core::count_text(core::records_may_hold_pending_texts, a, c), a, c, a)) return hold(a, a + 1), why;
            if (rest == core::lang_text(core::count_text(core::records_confirmed_of_texts, c), a, c)) return hold(a, c), why;
            if (kind == Waypoints || kind == Proximity) {
                if (rest == core::lang_text(core::count_text(core::unit_holds_more_texts, a), a, a)) {
                    if (hc != a) why += "told it holds " + std::to_string(a) + ", it holds " + std::to_string(hc) + "; ";
                    return why;
                }
                if (rest == core::lang_text(core::count_text(core::wp_sent_broken_texts, a), a)) return hold(a, a), why;
                if (rest == core::lang_text(core::count_text(core::wp_sent_confirmed_texts, a), a)) {
                    if (a != n || h != r.held)
                        why += "told " + std::to_string(a) + " sent and confirmed, the unit holds " +
                               std::to_string(hc) + "; ";
                    return why;
                }
                if (rest == core::lang_text(core::count_text(core::wp_confirmed_broken_texts, a), a)) return hold(a, a + 1), why;
            }
        }
        if (text == core::lang_text(1110) && h.empty()) return why;   // its answer lost: nothing it took
        return why + "unexpected result line \"" + text + "\" with " + std::to_string(hc) + " records held";
    }

    // Runs the upload of `kind` with `arm` set on the fresh unit; judged true, and (strict) told
    // sent with the unit holding the upload once.
    void run_upload(Kind kind, const std::string& what, bool strict, const std::function<void(ReceiverSim&)>& arm)
    {
        SCOPED_TRACE(std::string(kind_name(kind)) + ", " + what);
        reference(kind);
        fresh(kind);
        arm(*sim);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        const bool cut = guarded(clock, [&] { upload(kind); });
        const std::string text = op2();
        EXPECT_EQ(judge(kind, text), "") << text << (cut ? " (cancelled after 45 s)" : "");
        if (strict) {
            EXPECT_EQ(text, sent_text(kind)) << "the unit answered every packet; held " << held_count(kind)
                                             << (cut ? " (cancelled after 45 s)" : "");
        }
    }
};

enum class How {
    AckTwice,            // the unit's ACK of packet k twice, back to back
    AckTwiceNextLost,    // ... and the program's next packet lost on the line
    AckAgainNextLost,    // a copy one ACK frame after the ACK, the next packet lost
    AckCopyInNextLost,   // a copy 20 ms after the ACK (while the next packet crosses), the next lost
    AckTwiceNextRefused, // the ACK twice, the next packet refused with a NAK
    NakTwice,            // packet k refused, the NAK twice back to back
    NakAgain,            // packet k refused, a copy of the NAK one ACK frame later
    AckLate,             // the ACK of packet k late
    AckLost,             // the ACK of packet k lost
    PacketLost,          // packet k lost on its way to the unit
};

const char* how_name(How h)
{
    switch (h) {
    case How::AckTwice: return "ACK twice back to back";
    case How::AckTwiceNextLost: return "ACK twice back to back, the next packet lost";
    case How::AckAgainNextLost: return "ACK again one frame later, the next packet lost";
    case How::AckCopyInNextLost: return "a copy of the ACK 20 ms later, the next packet lost";
    case How::AckTwiceNextRefused: return "ACK twice, the next packet refused";
    case How::NakTwice: return "packet refused, its NAK twice back to back";
    case How::NakAgain: return "packet refused, its NAK again one frame later";
    case How::AckLate: return "ACK late";
    case How::AckLost: return "ACK lost";
    case How::PacketLost: return "packet lost on the line";
    }
    return "";
}

// One upload kind a test (Track, Routes, Waypoints, Proximity).
class AnswerMatchKinds : public AnswerMatch, public ::testing::WithParamInterface<int> {
protected:
    Kind kind() const { return static_cast<Kind>(GetParam()); }
};

}   // namespace

// Every upload, at every packet from its Records on (the proximity part's and the waypoints'
// records and ends too): the unit's answer doubled, a copy of it landing while the program's next
// packet crosses the line, or its refusal doubled. A unit that answered every packet it got: told
// sent and holding every record once, or (where a packet of the program was lost) told truly
// what it may hold.
TEST_P(AnswerMatchKinds, AnUploadMatchesEachAnswerToItsOwnPacket)
{
    {
        const Kind kind = this->kind();
        const Reference& r = reference(kind);
        for (const How how : {How::AckTwice, How::AckTwiceNextLost, How::AckAgainNextLost, How::AckCopyInNextLost,
                              How::AckTwiceNextRefused, How::NakTwice, How::NakAgain}) {
            for (size_t k = r.first_records; k < r.host.size(); ++k) {
                const bool has_next = k + 1 < r.host.size();
                if (!has_next && how != How::AckTwice && how != How::NakTwice && how != How::NakAgain) continue;
                const int ack = int(k) + 1;
                const bool strict = how == How::AckTwice || how == How::NakTwice || how == How::NakAgain ||
                                    how == How::AckTwiceNextRefused;
                run_upload(kind, std::string(how_name(how)) + " at host packet " + std::to_string(k + 1) + " (id " +
                                     std::to_string(r.host[k].id) + ")",
                           strict, [&](ReceiverSim& u) {
                               switch (how) {
                               case How::AckTwice: u.fault(ReceiverSim::Fault::Twice, ACK, ack); break;
                               case How::AckTwiceNextLost:
                                   u.fault(ReceiverSim::Fault::Twice, ACK, ack);
                                   u.lose_from_host(r.host[k + 1].id, nth_of_id(r, k + 1));
                                   break;
                               case How::AckAgainNextLost:
                                   u.fault(ReceiverSim::Fault::Again, ACK, ack, ack_frame_time);
                                   u.lose_from_host(r.host[k + 1].id, nth_of_id(r, k + 1));
                                   break;
                               case How::AckCopyInNextLost:
                                   u.fault(ReceiverSim::Fault::Again, ACK, ack, 0.020);
                                   u.lose_from_host(r.host[k + 1].id, nth_of_id(r, k + 1));
                                   break;
                               case How::AckTwiceNextRefused:
                                   u.fault(ReceiverSim::Fault::Twice, ACK, ack);
                                   u.refuse_once(nth_data(r, k + 1));
                                   break;
                               case How::NakTwice:
                                   u.refuse_once(nth_data(r, k));
                                   u.fault(ReceiverSim::Fault::Twice, NAK, 1);
                                   break;
                               case How::NakAgain:
                                   u.refuse_once(nth_data(r, k));
                                   u.fault(ReceiverSim::Fault::Again, NAK, 1, ack_frame_time);
                                   break;
                               default: break;
                               }
                           });
            }
        }
    }
}

// Every upload, at every packet from its Records on: the unit's ACK late by 0.3 s to 5 s (nothing
// else can be the answer of the packet still outstanding: taken, the upload goes on and is told
// sent), lost, or the packet itself lost on its way; the unit answering or ignoring the program's
// NAKs while idle. Late: sent, every record once. Lost: a true result line.
TEST_P(AnswerMatchKinds, ALateOrLostAnswerIsToldTruly)
{
    {
        const Kind kind = this->kind();
        const Reference& r = reference(kind);
        for (size_t k = r.first_records; k < r.host.size(); ++k) {
            for (const bool ignores : {false, true}) {
                const std::string where = " at host packet " + std::to_string(k + 1) + " (id " +
                                          std::to_string(r.host[k].id) + ")" +
                                          (ignores ? ", idle NAKs ignored" : ", idle NAKs answered");
                const int ack = int(k) + 1;
                for (const double late : {0.3, 1.2, 2.5, 5.0}) {
                    run_upload(kind, "ACK late " + secs(late) + where, true, [&](ReceiverSim& u) {
                        u.set_idle_nak_ignored(ignores);
                        u.fault(ReceiverSim::Fault::Late, ACK, ack, late);
                    });
                }
                run_upload(kind, std::string("ACK lost") + where, false, [&](ReceiverSim& u) {
                    u.set_idle_nak_ignored(ignores);
                    u.fault(ReceiverSim::Fault::Drop, ACK, ack);
                });
                run_upload(kind, std::string("packet lost") + where, false, [&](ReceiverSim& u) {
                    u.set_idle_nak_ignored(ignores);
                    u.lose_from_host(r.host[k].id, nth_of_id(r, k));
                });
            }
        }
    }
}

std::string upload_kind_name(const ::testing::TestParamInfo<int>& i)
{
    const char* names[] = {"Track", "Routes", "Waypoints", "ProximityAndWaypoints"};
    return names[i.param];
}
INSTANTIATE_TEST_SUITE_P(Uploads, AnswerMatchKinds, ::testing::Values(0, 1, 2, 3), upload_kind_name);

// The proximity part's end answered late, and the waypoints' end then lost on its way to the unit:
// the late ACK of the earlier end is no answer to the later one.
TEST_F(AnswerMatch, ALateAckOfTheProximityEndDoesNotSettleTheWaypointsEnd)
{
    const Reference& r = reference(Proximity);
    // the end that follows each Records packet: the proximity part's, then the waypoints'
    std::vector<size_t> ends;
    bool open = false;
    for (size_t k = r.first_records; k < r.host.size(); ++k) {
        if (r.host[k].id == 27) open = true;
        if (r.host[k].id == 12 && open) ends.push_back(k), open = false;
    }
    ASSERT_EQ(ends.size(), 2u);
    for (const double late : {0.3, 1.2, 2.5, 5.0}) {
        for (const bool ignores : {false, true}) {
            run_upload(Proximity,
                       "the proximity end's ACK late " + secs(late) + ", the waypoints' end lost" +
                           (ignores ? ", idle NAKs ignored" : ", idle NAKs answered"),
                       false, [&](ReceiverSim& u) {
                           u.set_idle_nak_ignored(ignores);
                           u.fault(ReceiverSim::Fault::Late, ACK, int(ends[0]) + 1, late);
                           u.lose_from_host(12, nth_of_id(r, ends[1]));
                       });
        }
    }
}

// ---- downloads and the identification -----------------------------------------------------------

namespace {

class DownloadMatch : public test::TransferRuns {
protected:
    enum Kind { Track, Routes, Waypoints };
    static const char* kind_name(Kind k) { return k == Track ? "track" : k == Routes ? "routes" : "waypoints"; }
    static const char* job(Kind k) { return k == Track ? "T_L" : k == Routes ? "R_L" : "W_L"; }

    // What the unit holds: a track of a header and six points, two routes of three waypoints, six
    // waypoints and two proximity waypoints.
    std::vector<SimPacket> unit_track, unit_routes;
    std::vector<std::string> unit_wpts, unit_prox;
    void SetUp() override
    {
        TransferRuns::SetUp();
        unit_track = {{99, trk_hdr("LOG")}};
        for (int k = 0; k < 6; ++k) {
            TrkPt t;
            t.lat = wlat(k);
            t.lon = wlon(k);
            t.time = uint32_t(1000000000 + 60 * k);
            t.alt = 100;
            t.new_trk = k == 0;
            unit_track.push_back({34, trk_point(301, t)});
            Wpt w;
            w.ident = wname(k);
            w.lat = wlat(k);
            w.lon = wlon(k);
            w.color = 255;
            if (k % 3 == 0) unit_routes.push_back({29, rte_hdr(201, k / 3 + 1, "TOUR" + std::to_string(k / 3 + 1))});
            else unit_routes.push_back({98, rte_link(3, "")});
            unit_routes.push_back({30, wpt(108, w)});
            unit_wpts.push_back(wpt(108, w));
        }
        for (int k = 0; k < 2; ++k) {
            Wpt w;
            w.ident = "PRX" + std::to_string(k);
            w.lat = wlat(10 + k);
            w.lon = wlon(10 + k);
            w.dst = 50.0f;
            unit_prox.push_back(wpt(403, w));
        }
    }
    void fresh()
    {
        fresh_receiver(test::uploads::profile);
        // a product the program's table does not list: the table's types (D103 for the simulator's
        // usual product) are not what this unit speaks (D108), so a unit whose array came late is
        // not identified rather than read with another unit's types
        sim->set_product(4242, 361, "GPS SIM Software Version 3.61");
        sim->set_track(unit_track);
        sim->set_routes(unit_routes);
        sim->set_waypoints(unit_wpts);
        sim->set_proximity(unit_prox);
        sim->set_pace(true);
        sim->set_pace_in(true);
        rlink::gar_retry = true;   // retries agreed earlier in the run: no question
    }
    // What the program's tables hold of the kind after a download, one line a record.
    static std::vector<std::string> kept(Kind kind)
    {
        std::vector<std::string> v;
        if (kind == Track) {
            for (int k = 0; k <= core::track_anz; ++k)
                v.push_back(std::to_string(core::track_pts[size_t(k)].pos.lat) + " " +
                            std::to_string(core::track_pts[size_t(k)].pos.lon) + " " +
                            std::to_string(core::track_pts[size_t(k)].time));
        } else if (kind == Routes) {
            for (int i = 0; i <= core::rou_anz; ++i)
                v.push_back(vb::trim(core::rou[size_t(i)].name.str()) + ": " + core::rou[size_t(i)].keys);
        } else {
            for (int k = 0; k <= core::wayp_anz; ++k) v.push_back(vb::trim(core::wayp[k].name()));
        }
        return v;
    }

    struct Reference {
        std::string text;
        std::vector<std::string> kept;
        int unit_packets = 0;   // the unit's frames but ACK and NAK, from the product data on
        int unit_acks = 0;
        int commands = 0;   // the program's commands (id 10)
    };
    std::map<Kind, Reference> refs;
    const Reference& reference(Kind kind)
    {
        auto it = refs.find(kind);
        if (it != refs.end()) return it->second;
        fresh();
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        guarded(clock, [&] { app::job_run(job(kind)); });
        Reference r;
        r.text = op2();
        r.kept = kept(kind);
        for (const SimPacket& p : frames_in(sim->sent_raw())) {
            if (p.id == ACK) ++r.unit_acks;
            else if (p.id != NAK) ++r.unit_packets;
        }
        for (const SimPacket& p : sim->received()) r.commands += p.id == 10;
        // the program's tables from the unit's records, checked on their own
        // the waypoints: the unit's 6 and its 2 proximity waypoints, which match none of them and
        // are kept as waypoints of their own
        const size_t records = kind == Track ? 6 : kind == Routes ? 2 : 6 + 2;
        EXPECT_EQ(r.kept.size(), records) << kind_name(kind) << " clean: " << r.text;
        EXPECT_GT(r.commands, 0);
        return refs[kind] = r;
    }

    // Runs the download with `arm` set on the fresh unit: strict, the clean run's result line and
    // tables; else the tables a first part of the unit's records each once, and the result line
    // neither "no data" nor (when the unit answered the identification) "does not answer".
    void run_download(Kind kind, const std::string& what, bool strict, bool identified,
                      const std::function<void(ReceiverSim&)>& arm)
    {
        SCOPED_TRACE(std::string(kind_name(kind)) + " download, " + what);
        const Reference& r = reference(kind);
        fresh();
        arm(*sim);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        const bool cut = guarded(clock, [&] { app::job_run(job(kind)); });
        const std::string text = op2();
        const std::vector<std::string> k = kept(kind);
        if (cut) ADD_FAILURE() << "still running after 45 s of a unit that answers";
        EXPECT_NE(text, core::lang_text(2670)) << "a unit that holds data told empty";
        if (identified) {
            EXPECT_NE(text, core::lang_text(1110)) << "a unit that answered told silent";
        }
        if (text == r.text) {
            EXPECT_EQ(k, r.kept) << "told whole: " << text;
        } else {
            // each record once and in order; the last one kept may be a route cut short
            bool prefix = k.size() <= r.kept.size();
            for (size_t i = 0; prefix && i < k.size(); ++i)
                prefix = k[i] == r.kept[i] || (i + 1 == k.size() && r.kept[i].rfind(k[i], 0) == 0);
            EXPECT_TRUE(prefix || k.empty() || (k.size() == 1 && k[0].empty())) << text;
        }
        if (strict) {
            EXPECT_EQ(text, r.text);
        }
    }
};

class DownloadMatchKinds : public DownloadMatch, public ::testing::WithParamInterface<int> {
protected:
    Kind kind() const { return static_cast<Kind>(GetParam()); }
};

}   // namespace

// Every download, at every packet of the unit (the product data and the protocol array, the
// Records packet, each record, the end) and at every ACK of the unit (of the product request and
// of each command): the packet doubled back to back, again one frame later, late by 0.3 s to 5 s,
// or lost (the unit sends it again when asked or on its own time-out). The download keeps every
// record once and says so.
TEST_P(DownloadMatchKinds, ADownloadTakesEachRecordOnceWhateverTheAnswersDo)
{
    {
        const Kind kind = this->kind();
        const Reference& r = reference(kind);
        for (const int id : {-1, ACK}) {
            const int count = id == ACK ? r.unit_acks : r.unit_packets;
            for (int m = 1; m <= count; ++m) {
                const std::string where = std::string(id == ACK ? " the unit's ACK " : " the unit's packet ") +
                                          std::to_string(m) + " of " + std::to_string(count);
                run_download(kind, "twice back to back:" + where, true, true,
                             [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Twice, id, m); });
                run_download(kind, "again one frame later:" + where, true, true,
                             [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Again, id, m, ack_frame_time); });
                run_download(kind, "lost:" + where, true, m > 2 || id == ACK,
                             [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Drop, id, m); });
                // an answer late by seconds: a unit that does not answer within the job's wait may
                // be told so (never that it holds no data)
                for (const double late : {0.3, 1.2, 2.5, 5.0})
                    run_download(kind, "late " + secs(late) + ":" + where, late <= 1.2, late <= 1.2,
                                 [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Late, id, m, late); });
            }
        }
    }
}

std::string download_kind_name(const ::testing::TestParamInfo<int>& i)
{
    const char* names[] = {"Track", "Routes", "Waypoints"};
    return names[i.param];
}
INSTANTIATE_TEST_SUITE_P(Downloads, DownloadMatchKinds, ::testing::Values(0, 1, 2), download_kind_name);

// A download command caught by a short silence of the line (lost, or taken with the unit's
// answer lost), at each command of each download job: the command is harmless to repeat, and the
// unit holds data, so the job neither says the unit holds none nor that it does not answer; a
// spell of 0.2 s or 0.6 s is got over and the download is whole.
TEST_F(DownloadMatch, ADownloadCommandLostInAShortSilenceIsSentAgain)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        const Reference& r = reference(kind);
        for (int c = 1; c <= r.commands; ++c) {
            for (const bool taken : {false, true}) {
                for (const double spell : {0.2, 0.6, 1.5, 4.0}) {
                    run_download(kind,
                                 "silent " + secs(spell) + " at command " + std::to_string(c) + " of " +
                                     std::to_string(r.commands) +
                                     (taken ? " (taken, the answer lost)" : " (the command lost)"),
                                 spell < 1.0, spell < 1.0,
                                 [&](ReceiverSim& u) { u.silence_at_host(10, c, spell, taken); });
                }
            }
        }
    }
}

// The product request caught by a short silence (lost, or taken with the product data lost): the
// request is harmless to repeat; the unit is identified and the job runs whole. A longer spell
// may end in "does not answer", never in "no data".
TEST_F(DownloadMatch, AProductRequestLostInAShortSilenceIsSentAgain)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        for (const bool taken : {false, true}) {
            for (const double spell : {0.2, 0.6, 1.5, 4.0}) {
                run_download(kind,
                             "silent " + secs(spell) + " at the product request" +
                                 (taken ? " (taken, the answer lost)" : " (the request lost)"),
                             spell < 1.0, false, [&](ReceiverSim& u) { u.silence_at_host(254, 1, spell, taken); });
            }
        }
    }
}

// The unit sends its product data, the program's ACK of it is taken and the protocol array that
// follows is lost in a silence of 7 s or more (the unit gives it up). A unit the program's table
// does not know: the job names it and says its protocol list did not arrive, not that it has no
// usable protocol. One the table knows (it may have no array at all): never "no usable protocol",
// nor "no data in the receiver" of a unit that holds data.
TEST_F(DownloadMatch, AProtocolArrayLostInALongSilenceIsToldAsLost)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        const Reference& r = reference(kind);
        for (const int product : {4242, 77}) {
            for (const double spell : {7.0, 10.0, 20.0}) {
                SCOPED_TRACE(std::string(kind_name(kind)) + ", product " + std::to_string(product) +
                             ", the protocol array lost in " + secs(spell));
                fresh();
                sim->set_product(product, 361, "GPS SIM Software Version 3.61");
                sim->silence_at_host(ACK, 1, spell, true);
                Boxes ui;
                ui.modal("op", app::Op::run_shown);
                guarded(clock, [&] { app::job_run(job(kind)); });
                const std::string text = op2();
                EXPECT_NE(text, core::lang_text(1550, product)) << "told as no usable protocol";
                EXPECT_NE(text, core::lang_text(2670)) << "a unit that holds data told empty";
                if (text != r.text && product != 77) {
                    EXPECT_EQ(text, core::lang_text(9112, "GPS SIM"));
                }
            }
        }
    }
}
