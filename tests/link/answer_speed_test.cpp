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
// unit holding every record once. The next packet lost (the copy one frame later, or while the next
// packet is still crossing): told truly what the unit may hold.
TEST_P(SpeedKinds, ACopiedAnswerIsTheAnswerOfItsOwnPacketAtEverySpeed)
{
    const Kind kind = this->kind();
    const Reference& r = reference(kind);
    for (size_t k = r.first_records; k < r.host.size(); ++k) {
        const int ack = int(k) + 1;
        const std::string where = " at host packet " + std::to_string(k + 1) + " (id " + std::to_string(r.host[k].id) +
                                  ")";
        run_upload(kind, "ACK again one frame later" + where, true,
                   [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Again, ACK, ack, ack_frame_time()); });
        run_upload(kind, "refused, its NAK again one frame later" + where, true, [&](ReceiverSim& u) {
            u.refuse_once(nth_data(r, k));
            u.fault(ReceiverSim::Fault::Again, NAK, 1, ack_frame_time());
        });
        if (k + 1 < r.host.size()) {
            run_upload(kind, "ACK again one frame later, the next packet lost" + where, false, [&](ReceiverSim& u) {
                u.fault(ReceiverSim::Fault::Again, ACK, ack, ack_frame_time());
                u.lose_from_host(r.host[k + 1].id, nth_of_id(r, k + 1));
            });
            // the copy lands while the next packet is still on its way (12 bytes into it)
            run_upload(kind, "ACK again while the next packet crosses, the next packet lost" + where, false,
                       [&](ReceiverSim& u) {
                           u.fault(ReceiverSim::Fault::Again, ACK, ack, 12 * byte_time());
                           u.lose_from_host(r.host[k + 1].id, nth_of_id(r, k + 1));
                       });
        }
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

// ---- downloads --------------------------------------------------------------------------------

namespace {

// A unit holding a track of a header and six points, two routes of three waypoints, six waypoints
// and two proximity waypoints, on a line paced at `baud` both ways; each download's tables compared
// with the clean run's on the same line.
class DownloadSpeed : public test::TransferRuns {
protected:
    enum Kind { Track, Routes, Waypoints };
    static const char* kind_name(Kind k) { return k == Track ? "track" : k == Routes ? "routes" : "waypoints"; }
    static const char* job(Kind k) { return k == Track ? "T_L" : k == Routes ? "R_L" : "W_L"; }
    int baud = 9600;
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
        sim->set_product(4242, 361, "GPS SIM Software Version 3.61");
        sim->set_track(unit_track);
        sim->set_routes(unit_routes);
        sim->set_waypoints(unit_wpts);
        sim->set_proximity(unit_prox);
        sim->set_baud(baud);
        sim->set_pace(true);
        sim->set_pace_in(true);
        rlink::gar_retry = true;
    }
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
        int unit_packets = 0, unit_acks = 0, host_acks = 0;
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
        for (const SimPacket& p : sim->received()) r.host_acks += p.id == ACK;
        const size_t records = kind == Track ? 6 : kind == Routes ? 2 : 6 + 2;
        EXPECT_EQ(r.kept.size(), records) << kind_name(kind) << " clean at " << baud << " baud: " << r.text;
        return refs[kind] = r;
    }
    // The tables hold the unit's first records each once (the last one may be a route cut short).
    bool prefix(Kind kind, const std::vector<std::string>& k)
    {
        const Reference& r = reference(kind);
        bool p = k.size() <= r.kept.size();
        for (size_t i = 0; p && i < k.size(); ++i)
            p = k[i] == r.kept[i] || (i + 1 == k.size() && r.kept[i].rfind(k[i], 0) == 0);
        return p || k.empty() || (k.size() == 1 && k[0].empty());
    }
    void run_download(Kind kind, const std::string& what, bool strict, const std::function<void(ReceiverSim&)>& arm)
    {
        SCOPED_TRACE(std::string(kind_name(kind)) + " download at " + std::to_string(baud) + " baud, " + what);
        const Reference& r = reference(kind);
        fresh();
        arm(*sim);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        const bool cut = guarded(clock, [&] { app::job_run(job(kind)); });
        const std::string text = op2();
        const std::vector<std::string> k = kept(kind);
        EXPECT_FALSE(cut) << "still running after 45 s of a unit that answers";
        EXPECT_NE(text, core::lang_text(2670)) << "a unit that holds data told empty";
        EXPECT_NE(text, core::lang_text(1110)) << "a unit that answered told silent";
        if (text == r.text) {
            EXPECT_EQ(k, r.kept) << "told whole: " << text;
        }
        EXPECT_TRUE(prefix(kind, k)) << text;
        if (strict) {
            EXPECT_EQ(text, r.text);
            EXPECT_EQ(k, r.kept);
        }
    }
};

class DownloadSpeedKinds : public DownloadSpeed, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        DownloadSpeed::SetUp();
        baud = std::get<1>(GetParam());
    }
    Kind kind() const { return static_cast<Kind>(std::get<0>(GetParam())); }
};

}   // namespace

// On lines of 2400 to 57600 baud, every download, at every packet of the unit and every ACK of the
// unit (of the product request and of each command): the packet or ACK comes twice back to back, or
// again one ACK frame later. The download keeps every record once and says so.
TEST_P(DownloadSpeedKinds, ADownloadTakesEachRecordOnceAtEverySpeed)
{
    const Kind kind = this->kind();
    const Reference& r = reference(kind);
    const double frame = 8 * 10.0 / double(baud);
    for (const int id : {-1, ACK}) {
        const int count = id == ACK ? r.unit_acks : r.unit_packets;
        for (int m = 1; m <= count; ++m) {
            const std::string where = std::string(id == ACK ? " the unit's ACK " : " the unit's packet ") +
                                      std::to_string(m) + " of " + std::to_string(count);
            run_download(kind, "twice back to back:" + where, true,
                         [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Twice, id, m); });
            run_download(kind, "again one frame later:" + where, true,
                         [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Again, id, m, frame); });
        }
    }
}

std::string download_speed_name(const ::testing::TestParamInfo<std::tuple<int, int>>& i)
{
    const char* names[] = {"Track", "Routes", "Waypoints"};
    return std::string(names[std::get<0>(i.param)]) + "_" + std::to_string(std::get<1>(i.param));
}
INSTANTIATE_TEST_SUITE_P(Downloads, DownloadSpeedKinds,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(2400, 57600)),
                         download_speed_name);

// The device goes away right after the program's kth ACK of a download (at every one, from the
// identification on): the job ends well within the wait, never says the unit holds no data, and
// the tables hold the unit's first records each once.
TEST_F(DownloadSpeed, ADownloadWhosePortGoesEndsSoonAndTruly)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        const Reference& r = reference(kind);
        for (int k = 1; k <= r.host_acks; ++k) {
            SCOPED_TRACE(std::string(kind_name(kind)) + " download, the device gone after the program's ACK " +
                         std::to_string(k) + " of " + std::to_string(r.host_acks));
            fresh();
            bool gone = false;
            double gone_at = 0;
            clock.on_read = [&] {
                if (!gone) {
                    int c = 0;
                    for (const SimPacket& p : frames_in(sim->received_raw())) c += p.id == ACK;
                    if (c >= k) {
                        sim->hang_up();
                        gone = true;
                        gone_at = clock.t;
                    }
                }
                if (gone) clock.t += 0.001;
            };
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            const bool cut = guarded(clock, [&] { app::job_run(job(kind)); });
            clock.on_read = nullptr;
            ASSERT_TRUE(gone);
            EXPECT_FALSE(cut);
            EXPECT_LT(clock.t - gone_at, 10.0) << "the job went on for long with the port gone";
            EXPECT_NE(op2(), core::lang_text(2670)) << "a unit that holds data told empty";
            EXPECT_TRUE(prefix(kind, kept(kind))) << op2();
        }
    }
}

// Cancel pressed half a second into a wait that the unit makes long: its kth packet (from the
// product data on) 3 s late, or the line silent for 4 s at the download command. The job ends
// soon after; it never says the unit holds no data; the tables hold its first records each once.
TEST_F(DownloadSpeed, CancelDuringADownloadWaitEndsSoonAndTruly)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        const Reference& r = reference(kind);
        for (int m = 0; m <= r.unit_packets; ++m) {
            SCOPED_TRACE(std::string(kind_name(kind)) + " download, " +
                         (m == 0 ? std::string("silent 4 s at the download command")
                                 : "the unit's packet " + std::to_string(m) + " 3 s late") +
                         ", cancel 0.5 s into the wait");
            fresh();
            if (m == 0) sim->silence_at_host(10, 1, 4.0, false);
            else sim->fault(ReceiverSim::Fault::Late, -1, m, 3.0);
            // the wait starts when the program's last frame before it has gone out: the command
            // (m == 0), else the frame the late packet answers
            const size_t before = m == 0 ? 0 : size_t(m);
            bool pressed = false;
            double pressed_at = 0;
            clock.on_read = [&] {
                if (pressed) return;
                const std::vector<SimPacket> f = frames_in(sim->received_raw());
                size_t c = 0;
                bool command = false;
                for (const SimPacket& p : f) c += 1, command = command || p.id == 10;
                const bool armed = m == 0 ? command : c >= before;
                if (armed && pressed_at == 0) pressed_at = clock.t + 0.5;
                if (pressed_at > 0 && clock.t >= pressed_at) core::op_abort = true, pressed = true;
            };
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            const bool cut = guarded(clock, [&] { app::job_run(job(kind)); });
            clock.on_read = nullptr;
            EXPECT_FALSE(cut);
            if (pressed) {
                EXPECT_LT(clock.t - pressed_at, 12.0) << "the job went on long after the cancel";
            }
            EXPECT_NE(op2(), core::lang_text(2670)) << "a unit that holds data told empty";
            EXPECT_TRUE(prefix(kind, kept(kind))) << op2();
        }
    }
}

// What the result line says when nothing comes: a unit silent from the start is told as not
// answering; one that answers the identification and then stays silent at the download command
// for good is never told as holding no data; one that holds nothing is told so.
TEST_F(DownloadSpeed, TheTextsTellNoAnswerFromNothingHeld)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        SCOPED_TRACE(kind_name(kind));
        fresh();
        sim->set_silent(true);
        {
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            guarded(clock, [&] { app::job_run(job(kind)); });
        }
        EXPECT_EQ(op2(), core::lang_text(1110)) << "a silent unit";
        fresh();
        sim->silence_at_host(10, 1, 600.0, false);
        {
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            guarded(clock, [&] { app::job_run(job(kind)); });
        }
        EXPECT_NE(op2(), core::lang_text(2670)) << "a unit silent after its identification told empty";
        EXPECT_NE(op2(), "");
        fresh();
        sim->set_track({});
        sim->set_routes({});
        sim->set_waypoints({});
        sim->set_proximity({});
        {
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            guarded(clock, [&] { app::job_run(job(kind)); });
        }
        EXPECT_EQ(op2(), core::lang_text(2670)) << "an empty unit";
    }
}

// ---- the second link protocol -------------------------------------------------------------------

namespace {

// A unit that speaks L002 and A011 (its packet ids and commands are mapped on the wire; the ACKs
// name the ids as they are on the wire).
const std::vector<std::string> l002_profile = {"P000", "L002", "A011", "A100", "D108", "A201", "D201",
                                               "D108", "D210", "A301", "D310", "D301", "A400", "D403"};

class L002Kinds : public Speed, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        Speed::SetUp();
        protocols = l002_profile;
    }
    Kind kind() const { return static_cast<Kind>(GetParam()); }
};

}   // namespace

// A unit speaking L002/A011, at every packet of every upload from its Records on: its ACK doubled
// back to back, again one ACK frame later with the next packet lost, 1.2 s late, or a refusal whose
// NAK comes again; the product data doubled. Doubled or late alone, or refused: told sent, the unit
// holding every record once; the next packet lost: told truly.
TEST_P(L002Kinds, EachAnswerIsMatchedUnderTheSecondLinkProtocol)
{
    const Kind kind = this->kind();
    const Reference& r = reference(kind);
    run_upload(kind, "the product data twice", true,
               [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Twice, 255, 1); });
    for (size_t k = r.first_records; k < r.host.size(); ++k) {
        const int ack = int(k) + 1;
        const std::string where = " at host packet " + std::to_string(k + 1) + " (id " + std::to_string(r.host[k].id) +
                                  ")";
        run_upload(kind, "ACK twice" + where, true,
                   [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Twice, ACK, ack); });
        run_upload(kind, "ACK late 1.2 s" + where, true,
                   [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Late, ACK, ack, 1.2); });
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

std::string l002_name(const ::testing::TestParamInfo<int>& i)
{
    const char* names[] = {"Track", "Routes", "Waypoints", "ProximityAndWaypoints"};
    return names[i.param];
}
INSTANTIATE_TEST_SUITE_P(Uploads, L002Kinds, ::testing::Values(0, 1, 2, 3), l002_name);

// The routes asked for after a waypoint download (Yes to "routes too?"): the route command caught by
// a short silence (lost, or taken with the unit's answer lost) is sent again; the routes come whole.
TEST_F(DownloadSpeed, TheRouteCommandAfterTheWaypointsIsSentAgain)
{
    struct RoutesToo : Boxes {
        int msgbox(const std::string& text, int style, const std::string& title) override
        {
            if (test::matches_text(2910, text)) return platform::vbYes;
            return Boxes::msgbox(text, style, title);
        }
    };
    auto routes_after = [&](const std::function<void(ReceiverSim&)>& arm) {
        fresh();
        arm(*sim);
        RoutesToo ui;
        ui.modal("op", app::Op::run_shown);
        EXPECT_FALSE(guarded(clock, [&] { app::job_run("W_L"); }));
        return std::make_pair(op2(), kept(Routes));
    };
    const auto clean = routes_after([](ReceiverSim&) {});
    ASSERT_EQ(clean.second.size(), 2u) << clean.first;
    // the job's commands: waypoints, proximity waypoints, routes
    for (const bool taken : {false, true})
        for (const double spell : {0.2, 0.6}) {
            SCOPED_TRACE("silent " + secs(spell) + " at the route command" +
                         (taken ? " (taken, the answer lost)" : " (lost)"));
            const auto got = routes_after([&](ReceiverSim& u) { u.silence_at_host(10, 3, spell, taken); });
            EXPECT_EQ(got.first, clean.first);
            EXPECT_EQ(got.second, clean.second);
        }
}

// Every download, at 9600 and at 2400 baud: the program's kth ACK (of the product data, of the
// Records packet, of each record) lost on its way to the unit, the unit sending its packet again
// after its own time-out of 2 s or 0.5 s and answering or ignoring the program's NAKs while idle.
// Each record is kept once and the download is told whole.
TEST_F(DownloadSpeed, AnAckOfTheProgramLostIsGotOver)
{
    for (const int b : {9600, 2400}) {
        baud = b;
        refs.clear();
        for (const Kind kind : {Track, Routes, Waypoints}) {
            const Reference& r = reference(kind);
            for (int k = 1; k <= r.host_acks; ++k)
                for (const double resend : {2.0, 0.5})
                    for (const bool ignores : {false, true})
                        run_download(kind,
                                     "the program's ACK " + std::to_string(k) + " of " + std::to_string(r.host_acks) +
                                         " lost, the unit's resend after " + secs(resend) +
                                         (ignores ? ", idle NAKs ignored" : ""),
                                     true, [&](ReceiverSim& u) {
                                         u.set_resend_timeout(resend);
                                         u.set_idle_nak_ignored(ignores);
                                         u.lose_from_host(ACK, k);
                                     });
        }
    }
}

// Every download at 2400 baud (and 9600 for comparison): every mth ACK of the program (m from 2)
// reaches the unit garbled, and the unit answers it with a NAK, or sends the packet that waits for
// its ACK again at once (a unit that takes a garbled ACK for a lost one). The copy takes its time to cross the
// slower line; it is still a copy: each record is kept once and the download told whole.
TEST_F(DownloadSpeed, AGarbledAckAnsweredByACopyIsOneRecordAtEverySpeed)
{
    for (const int b : {9600, 2400}) {
        baud = b;
        refs.clear();
        for (const Kind kind : {Track, Routes, Waypoints}) {
            const Reference& r = reference(kind);
            // (m = 1 garbles every ACK: the unit never hears one, the download cannot run)
            for (int m = 2; m <= r.host_acks; ++m)
                for (const bool resend : {false, true})
                    run_download(kind,
                                 "every " + std::to_string(m) + "th ACK of the program garbled, the unit " +
                                     (resend ? "sends its packet again" : "answers with a NAK"),
                                 true, [&](ReceiverSim& u) {
                                     u.garble_acks(m);
                                     u.set_garbled_resend(resend);
                                 });
        }
    }
}

namespace {
class SlowLine : public Speed {};
}   // namespace

// At 2400 baud, at every packet of every upload from its Records on: the unit's ACK late by 0.3 s,
// 1.2 s or 2.5 s (a unit busy storing), the unit answering or ignoring the program's NAKs while
// idle. Nothing else can answer the packet still outstanding: told sent, every record once.
TEST_F(SlowLine, ALateAnswerOnASlowLineIsTheOutstandingPacketsAnswer)
{
    baud = 2400;
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        const Reference& r = reference(kind);
        for (size_t k = r.first_records; k < r.host.size(); ++k)
            for (const bool ignores : {false, true})
                for (const double late : {0.3, 1.2, 2.5})
                    run_upload(kind,
                               "ACK of host packet " + std::to_string(k + 1) + " (id " + std::to_string(r.host[k].id) +
                                   ") late " + secs(late) + (ignores ? ", idle NAKs ignored" : ""),
                               true, [&](ReceiverSim& u) {
                                   u.set_idle_nak_ignored(ignores);
                                   u.fault(ReceiverSim::Fault::Late, ACK, int(k) + 1, late);
                               });
    }
}

// Cancel pressed half a second into the identification of a download or an upload while the line
// is silent for 4 s at the product request: the job ends soon after, with nothing sent and nothing
// kept, and is never told as a unit that holds no data.
TEST_F(DownloadSpeed, CancelDuringTheIdentificationEndsSoon)
{
    for (const std::string job : {"T_L", "R_L", "W_L", "T_S"}) {
        SCOPED_TRACE(job);
        fresh();
        core::max_track = 10000;
        test::track_add(wlat(0), wlon(0), 1000000000, true, 1, "LOG", -32768);
        sim->silence_at_host(254, 1, 4.0, false);
        const double t0 = clock.t;
        clock.at(t0 + 0.5, [] { core::op_abort = true; });
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        EXPECT_FALSE(guarded(clock, [&] { app::job_run(job); }));
        EXPECT_LT(clock.t - t0, 6.0) << "the job went on long after the cancel";
        EXPECT_NE(op2(), core::lang_text(2670));
        EXPECT_TRUE(sim->uploads().empty()) << "records went out after the cancel";
        for (const SimPacket& p : sim->received()) EXPECT_NE(p.id, 27) << "a Records packet went out";
    }
}

// The unit's own packets in an upload (its product data and protocol array, the Records packets that
// answer the waypoint upload's count and proximity commands, and the ends of those short downloads):
// each doubled back to back or again one frame later, or (but the ends) late by 0.3 s or 1.2 s. Each
// is the answer of the one request it follows: the upload is told as the clean one and the unit
// holds it once.
TEST_F(Inner, TheUnitsOwnPacketsInAnUploadDoubledOrLate)
{
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        const std::vector<int> ids = unit_packets(kind);
        ASSERT_GE(ids.size(), 2u);
        for (int m = 1; m <= int(ids.size()); ++m) {
            const std::string where = " the unit's packet " + std::to_string(m) + " of " + std::to_string(ids.size()) +
                                      " (id " + std::to_string(ids[size_t(m - 1)]) + ")";
            run_upload(kind, "twice back to back:" + where, true,
                       [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Twice, -1, m); });
            run_upload(kind, "again one frame later:" + where, true,
                       [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Again, -1, m, ack_frame_time()); });
            if (ids[size_t(m - 1)] == 12) continue;   // answer_speed_probe_test.cpp
            for (const double late : {0.3, 1.2})
                run_upload(kind, "late " + secs(late) + ":" + where, true,
                           [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Late, -1, m, late); });
        }
    }
}

// Waypoints and routes sent in one job: the end the unit sends after the program ended the short
// download of the waypoint count (the count after the upload), 0.3 s or 1.2 s late, lands while the
// route part identifies the unit or announces its records. It answers none of those packets: both
// parts are told as in the clean job and the unit holds the waypoints and the routes once.
TEST_F(Inner, ALateEndAfterTheWaypointsAnswersNoPacketOfTheRoutes)
{
    auto both = [&](const std::function<void(ReceiverSim&)>& arm) {
        fresh(Waypoints);
        arm(*sim);
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, true, false, {}, 1}; };
        app::Op2::instance().set_anz2("");
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        EXPECT_FALSE(guarded(clock, [&] { app::job_run("W_S"); }));
        std::vector<int> ids;
        for (const SimPacket& p : frames_in(sim->sent_raw()))
            if (p.id != ACK && p.id != NAK) ids.push_back(p.id);
        return std::make_tuple(op2(), app::Op2::instance().anz2_text(), held(Waypoints), sim->routes(), ids);
    };
    const auto clean = both([](ReceiverSim&) {});
    ASSERT_EQ(std::get<2>(clean).size(), size_t(n));
    ASSERT_EQ(std::get<3>(clean).size(), size_t(packets));
    const std::vector<int>& ids = std::get<4>(clean);
    // the unit's last end before the route part's product data
    int last_end = 0, products = 0;
    for (int i = 1; i <= int(ids.size()); ++i) {
        if (ids[size_t(i - 1)] == 255 && ++products == 2) break;
        if (ids[size_t(i - 1)] == 12) last_end = i;
    }
    ASSERT_GT(last_end, 0);
    for (const double late : {0.3, 1.2}) {
        SCOPED_TRACE("the unit's end, its packet " + std::to_string(last_end) + ", late " + secs(late));
        const auto got = both([&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Late, -1, last_end, late); });
        EXPECT_EQ(std::get<0>(got), std::get<0>(clean));
        EXPECT_EQ(std::get<1>(got), std::get<1>(clean));
        EXPECT_EQ(std::get<2>(got), std::get<2>(clean));
        EXPECT_EQ(std::get<3>(got), std::get<3>(clean));
    }
    app::Op2::instance().set_anz2("");
}

// Every download on a 2400 baud line: each packet and each ACK of the unit late by 0.3 s or 1.2 s
// (within the wait of its request): each record kept once, the download told whole.
TEST_F(DownloadSpeed, ALateAnswerOnASlowLineIsGotOver)
{
    baud = 2400;
    for (const Kind kind : {Track, Routes, Waypoints}) {
        const Reference& r = reference(kind);
        for (const int id : {-1, ACK}) {
            const int count = id == ACK ? r.unit_acks : r.unit_packets;
            for (int m = 1; m <= count; ++m)
                for (const double late : {0.3, 1.2})
                    run_download(kind,
                                 std::string(id == ACK ? "the unit's ACK " : "the unit's packet ") + std::to_string(m) +
                                     " of " + std::to_string(count) + " late " + secs(late),
                                 true, [&](ReceiverSim& u) { u.fault(ReceiverSim::Fault::Late, id, m, late); });
        }
    }
}
