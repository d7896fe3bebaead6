// The end of a transfer, through the program's own jobs against the receiver simulator: an upload
// whose closing Xfer_Cmplt the unit never takes (the line goes deaf at that moment for good) is not
// told as sent, and the waypoint count after is not asked of a unit whose upload is still open; an
// end the unit took only when it went out again (the line deaf for a moment, its ACK damaged) and
// an end whose ACK was lost once and came again on the host's NAK count; the gain
// in waypoints is told only with the count before; a download that lost only the unit's closing
// Xfer_Cmplt tells that every record came.
#include "app/op.h"
#include "core/count_text.h"
#include "app/op2.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "link/xfer_common.h"
#include "link_fixture.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <cmath>
#include <cstdio>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;
using namespace test::uploads;

namespace {

// Waypoint k as the unit holds it.
Wpt unit_wpt(int k)
{
    Wpt w;
    w.ident = wname(k);
    w.lat = wlat(k);
    w.lon = wlon(k);
    w.color = 255;
    return w;
}

using Boxes = test::TransferBoxes;

class TransferEnd : public test::UploadRuns {
protected:
    // The records of the kind the unit took from the line, as they came.
    std::vector<SimPacket> uploaded(Kind kind) const
    {
        std::vector<SimPacket> v;
        for (const SimPacket& p : sim->uploads())
            if (kind == Waypoints ? p.id == 35 : kind == Routes ? p.id == 29 || p.id == 30 || p.id == 98
                                                                : p.id == 99 || p.id == 34)
                v.push_back(p);
        return v;
    }
    // The records a whole upload of the kind sends.
    static int records(Kind kind) { return kind == Routes ? packets : kind == Track ? n + 1 : n; }
};

}   // namespace

// A unit that stores an upload only when its end comes: on a line that goes deaf for good at the
// host's Xfer_Cmplt that ends the upload (the waypoints' one after the proximity waypoints), it
// acknowledged every record and holds none of them. The job window says that the unit did not
// confirm the end, with the records it did confirm; the waypoint count after is not asked while
// the unit's upload is open (it would tell the count from before). On a clean line each upload is
// told as sent and the unit holds it. No upload is told as sent whatever the end's reply, and
// none tells the count of a unit whose upload is open ("0 waypoints (0 more)").
// The line deaf for 0.3 s only, or the unit's ACK of the end damaged on a unit that ignores NAKs
// once its upload is over: the end goes out again, the unit acknowledges it and holds every record
// once, and the upload is told as sent, not as "may not hold them" of a unit that holds it (the
// user's retry would leave it there twice).
TEST_F(TransferEnd, AnUploadIsToldAsSentOnlyWhenTheUnitTookItsEnd)
{
    enum Kind { Track, Routes, Waypoints, WithProximity };
    struct Row {
        const char* what;
        Kind kind;
        int nth;   // the upload end at which the line goes deaf
    };
    const Row rows[] = {
        {"track", Track, 1},
        {"routes", Routes, 1},
        {"waypoints", Waypoints, 1},
        {"waypoints with proximity waypoints", WithProximity, 2},
    };
    enum End { Clean, DeafForGood, DeafAWhile, AckDamaged };
    struct Line {
        const char* what;
        End end;
        double seconds;   // how long the line is deaf
    };
    const Line lines[] = {{"clean line", Clean, 0},
                          {"deaf for good", DeafForGood, 0},
                          {"deaf for 0.3 s", DeafAWhile, 0.3},
                          {"the end's ACK damaged, idle NAKs ignored", AckDamaged, 0}};
    for (const Row& row : rows) {
        for (const Line& line : lines) {
            SCOPED_TRACE(std::string(row.what) + ", " + line.what);
            fresh_with_tables(row.kind == WithProximity);
            rlink::hooks.selwp_choice = [&row] {
                return rlink::SendChoice{row.kind != Routes, false, row.kind == Routes, false, {}, 1};
            };
            sim->set_store_at_end(true);
            if (line.end == DeafForGood || line.end == DeafAWhile) sim->set_deaf_at_upload_end(row.nth, line.seconds);
            if (line.end == AckDamaged) {
                sim->set_idle_nak_ignored(true);
                sim->garble_ack_of(12, row.nth);
            }
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            app::job_run(row.kind == Track ? "T_S" : "W_S");

            const std::string text = op2();
            int held = 0;
            std::string sent;
            switch (row.kind) {
            case Track:
                for (const SimPacket& t : sim->track()) held += t.id == 34;   // the points
                sent = core::lang_text(core::count_text(core::trackpoints_sent_texts, n), n);
                break;
            case Routes:
                held = int(sim->routes().size());
                sent = core::lang_text(core::count_text(core::routes_sent_texts, 3), 3);
                break;
            case Waypoints:
            case WithProximity:
                held = int(sim->waypoints().size());
                sent = core::lang_text(core::count_text(core::unit_holds_more_texts, n), n, n);
                break;
            }
            const int records = row.kind == Routes ? packets : n;
            if (line.end != DeafForGood) {
                EXPECT_EQ(text, sent);
                EXPECT_EQ(held, records);
            } else {
                EXPECT_EQ(text, core::lang_text(core::count_text(core::end_unconfirmed_of_texts, records), records, records));
                EXPECT_EQ(held, 0) << "the unit took the end";
            }
            if (row.kind == WithProximity) {
                EXPECT_EQ(sim->proximity().size(), size_t(n / 2));
            }
            // the count after is asked only after the end of the upload, which the unit took
            bool after_upload = false, count_asked = false;
            for (const SimPacket& p : sim->received()) {
                after_upload = after_upload || p.id == 35;
                count_asked = count_asked || (after_upload && p.id == 10 && p.data == u16(7));
            }
            if (row.kind == Waypoints || row.kind == WithProximity) {
                EXPECT_EQ(count_asked, line.end != DeafForGood);
            }
        }
    }
}

// A unit that stores an upload only when its end comes, on a line that goes deaf towards it at the
// upload's end for a spell of each length, the line back while the program still waits for the
// end's answer: the unit answers the program's NAKs with the ACK of the last record, so it hears
// the line and has not taken the end; the end goes out again until it takes it, and the upload is
// told as sent with the unit holding it once. Deaf for good, nothing is told as sent and the unit
// holds nothing. A spell from about 4 s on (the one end sent again lost as well) is no
// "may not hold them" of a unit whose upload stays open (the user's retry would leave it there
// twice).
TEST_F(TransferEnd, AnUploadWhoseEndMetADeafSpellIsToldSentAndHeldOnce)
{
    enum Kind { Track, Routes, Waypoints };
    struct Row {
        const char* what;
        Kind kind;
    };
    const Row rows[] = {{"track", Track}, {"routes", Routes}, {"waypoints", Waypoints}};
    for (const Row& row : rows) {
        for (const double spell : {0.9, 2.5, 4.5, 6.5, 0.0}) {
            SCOPED_TRACE(std::string(row.what) + ", deaf for " + std::to_string(spell) + " s");
            fresh_with_tables(false);
            rlink::hooks.selwp_choice = [&row] {
                return rlink::SendChoice{row.kind != Routes, false, row.kind == Routes, false, {}, 1};
            };
            sim->set_store_at_end(true);
            sim->set_deaf_at_upload_end(1, spell);
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            app::job_run(row.kind == Track ? "T_S" : "W_S");
            int held = 0;
            std::string sent;
            switch (row.kind) {
            case Track:
                for (const SimPacket& t : sim->track()) held += t.id == 34;   // the points
                sent = core::lang_text(core::count_text(core::trackpoints_sent_texts, n), n);
                break;
            case Routes:
                held = int(sim->routes().size());
                sent = core::lang_text(core::count_text(core::routes_sent_texts, 3), 3);
                break;
            case Waypoints:
                held = int(sim->waypoints().size());
                sent = core::lang_text(core::count_text(core::unit_holds_more_texts, n), n, n);
                break;
            }
            const int records = row.kind == Routes ? packets : n;
            if (spell > 0) {
                EXPECT_EQ(op2(), sent);
                EXPECT_EQ(held, records);
            } else {
                EXPECT_EQ(op2(), core::lang_text(core::count_text(core::end_unconfirmed_of_texts, records), records, records));
                EXPECT_EQ(held, 0);
            }
        }
    }
}

// The unit takes the end of an upload (Xfer_Cmplt), its ACK is lost, and then nothing passes
// either way for a while: a unit busy storing, a cable that slips. Whatever the length of that
// silence, the unit holds every record once (it took the end), and the program either settled that
// it took the end and tells the upload as sent, or, where the line stayed silent past the job's
// wait, tells that the unit may hold the records and that sending them again may store them twice.
// A silence that ends before the job's wait does is always settled: the end goes out again, and
// a unit acknowledges an end it already took; for units that answer the program's NAKs with
// their last answer when idle, and for units that ignore them. Before, a silence of about 4 s or
// more was told "confirmed, but it may not hold them", and the user's retry stored the upload twice.
TEST_F(TransferEnd, AnEndTheUnitTookBeforeASilenceIsSettledOrToldThatSendingAgainMayDouble)
{
    const double wait = rlink::xfer::end_wait;
    struct Silence {
        const char* what;
        double seconds;   // 0: for good
        bool settled;     // the line is back while the program still waits for the end
    };
    const Silence silences[] = {
        {"below the link's time-out", 0.5, true},
        {"just before the first NAK", 0.95, true},
        {"just after the first NAK", 1.05, true},
        {"around the second NAK", 1.95, true},
        {"around the second NAK", 2.05, true},
        {"around the third NAK", 2.95, true},
        {"around the third NAK", 3.05, true},
        {"until just before the exchange gives up", 3.95, true},
        {"until just after the exchange gave up", 4.05, true},
        {"4.5 s", 4.5, true},
        {"7 s", 7.0, true},
        {"12 s", 12.0, true},
        {"until shortly before the job's wait ends", wait - 1.5, true},
        {"beyond the job's wait", wait + 5.0, false},
        {"for good", 0.0, false},
    };
    for (const Kind kind : {Track, Routes, Waypoints}) {
        for (const bool ignores : {true, false}) {
            for (const Silence& silence : silences) {
                SCOPED_TRACE(std::string(kind_name(kind)) + (ignores ? ", idle NAKs ignored" : ", idle NAKs answered") +
                             ", silent " + silence.what + " (" + std::to_string(silence.seconds) + " s)");
                fresh_with_tables(false);
                sim->set_store_at_end(true);
                sim->set_idle_nak_ignored(ignores);
                sim->set_silent_after_upload_end(1, silence.seconds);
                Boxes ui;
                ui.modal("op", app::Op::run_shown);
                upload(kind);
                // every record went once, and the unit holds them once, record for record
                ASSERT_EQ(int(uploaded(kind).size()), records(kind));
                EXPECT_EQ(held(kind), uploaded(kind));
                EXPECT_EQ(op2(), silence.settled ? sent_text(kind)
                                                 : core::lang_text(core::count_text(core::end_unconfirmed_of_texts, counted(kind)), counted(kind), counted(kind)));
            }
        }
    }
}

// The end's wait on a unit that never answers again is the job's wait, on the fake clock: the job
// takes that much longer than on a clean line, and no more than one exchange beyond it; a unit
// that answers an end sent again at once costs about one exchange more than a clean line.
TEST_F(TransferEnd, TheEndWaitsTheJobsWaitOnASilentUnitAndNoLonger)
{
    for (const Kind kind : {Track, Routes, Waypoints}) {
        SCOPED_TRACE(kind_name(kind));
        auto job_time = [&](double silence, bool silent) {
            fresh_with_tables(false);
            sim->set_store_at_end(true);
            sim->set_idle_nak_ignored(true);
            if (silent) sim->set_silent_after_upload_end(1, silence);
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            const double t0 = clock.t;
            upload(kind);
            return clock.t - t0;
        };
        const double clean = job_time(0, false);
        const double for_good = job_time(0, true) - clean;
        EXPECT_GE(for_good, rlink::xfer::end_wait - 0.2);
        EXPECT_LE(for_good, rlink::xfer::end_wait + rlink::gar_wait + 0.2);
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::end_unconfirmed_of_texts, counted(kind)), counted(kind), counted(kind)));
        const double brief = job_time(0.5, true) - clean;
        EXPECT_LE(brief, 4 * rlink::gar_wait + 0.2) << "the end went out again after the unit answered";
        EXPECT_EQ(op2(), sent_text(kind));
    }
}

// Retries not agreed yet: the end's wait running out asks whether to try again, and the question
// says that the unit may hold the records already and that sending them again may store them
// twice. Yes settles the end once the line is back; No tells the user the same as the question.
// The waypoints' end asks nothing and is settled all the same.
TEST_F(TransferEnd, TheEndsRetryQuestionSaysThatSendingAgainMayStoreTwice)
{
    struct EndQuestion : Boxes {
        int answer = platform::vbYes;
        int asked = 0;
        int msgbox(const std::string& text, int style, const std::string& title) override
        {
            Boxes::msgbox(text, style, title);
            if (text != core::lang_text(9118)) return platform::vbOK;
            ++asked;
            return answer;
        }
    };
    struct Row {
        Kind kind;
        int answer;
        int asked;
        bool settled;
    };
    const Row rows[] = {{Track, platform::vbYes, 1, true},    {Track, platform::vbNo, 1, false},
                        {Routes, platform::vbYes, 1, true},   {Routes, platform::vbNo, 1, false},
                        {Waypoints, platform::vbNo, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(kind_name(row.kind)) + (row.answer == platform::vbYes ? ", Yes" : ", No"));
        fresh_with_tables(false);
        rlink::gar_retry = false;
        sim->set_store_at_end(true);
        sim->set_idle_nak_ignored(true);
        sim->set_silent_after_upload_end(1, 7.0);
        EndQuestion ui;
        ui.answer = row.answer;
        ui.modal("op", app::Op::run_shown);
        upload(row.kind);
        EXPECT_EQ(ui.asked, row.asked);
        EXPECT_EQ(held(row.kind), uploaded(row.kind));
        const int c = counted(row.kind);
        EXPECT_EQ(op2(), row.settled ? sent_text(row.kind) : core::lang_text(core::count_text(core::end_unconfirmed_of_texts, c), c, c));
    }
}

// An upload that broke off: the unit keeps what it took (its end closes the transfer), the first
// records confirmed, and one more when only the ACK of the last one sent was lost. The result line
// names what the unit may hold, so that the user knows what to delete there before sending again;
// the count it names covers what the unit holds. Before, it said only "incomplete: n of m
// confirmed", and the user's retry left the fragment beside the whole upload.
TEST_F(TransferEnd, ABrokenUploadSaysWhichRecordsTheUnitMayHold)
{
    enum Break { AckLost, Cancelled };
    struct Row {
        Kind kind;
        Break how;
    };
    const Row rows[] = {{Track, AckLost}, {Track, Cancelled}, {Routes, AckLost}, {Routes, Cancelled}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(kind_name(row.kind)) +
                     (row.how == AckLost ? ", the ACK of a record lost" : ", cancelled"));
        // the host packets the unit acknowledges, up to the fourth record, on a clean line first
        fresh_with_tables(false);
        {
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            upload(row.kind);
        }
        int nth = 0, records_seen = 0;
        for (const SimPacket& p : sim->received()) {
            if (p.id == 6 || p.id == 21 || records_seen == 4) continue;
            ++nth;
            records_seen += p.id == 30 || p.id == 29 || p.id == 98 || p.id == 34;
        }
        ASSERT_EQ(records_seen, 4);

        fresh_with_tables(false);
        rlink::gar_retry = false;
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        if (row.how == AckLost) {
            sim->fault(ReceiverSim::Fault::Drop, 6, nth);
            ui.box_text(1530, platform::vbNo);
        } else {
            sim->set_answer_delay(0.1);
            const double t0 = clock.t;
            clock.at(t0 + 0.75, [] { core::op_abort = true; });
        }
        upload(row.kind);
        // what the unit holds: the records it took, each once, the first of the upload
        const std::vector<SimPacket> got = uploaded(row.kind), kept = held(row.kind);
        EXPECT_EQ(kept, got);
        int holds = 0;
        for (const SimPacket& p : kept) holds += row.kind == Routes || p.id == 34;
        ASSERT_GT(holds, 0);
        ASSERT_LT(holds, counted(row.kind));
        EXPECT_EQ(op2(), row.how == AckLost ? core::lang_text(core::count_text(core::records_may_hold_pending_texts, holds - 1, counted(row.kind)), holds - 1, counted(row.kind), holds - 1)
                                            : core::lang_text(core::count_text(core::records_may_hold_texts, holds, counted(row.kind)), holds, counted(row.kind), holds));
        core::op_abort = false;
    }
}

// An upload that cut a comment to the length the unit stores, on a line that goes deaf for good at
// its end: the note on the cut comment stays after the words on the unconfirmed end.
TEST_F(TransferEnd, TheNoteOnCutCommentsStaysWhenTheEndIsNotConfirmed)
{
    struct Row {
        const char* what;
        bool routes;
        int records;
    };
    const Row rows[] = {{"waypoints", false, n}, {"routes", true, packets}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh_with_tables(false);
        core::wayp[1].set_comment(std::string(300, 'C'));   // a point of the first route
        rlink::hooks.selwp_choice = [&row] { return rlink::SendChoice{!row.routes, false, row.routes, false, {}, 1}; };
        sim->set_store_at_end(true);
        sim->set_deaf_at_upload_end(1, 0);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::end_unconfirmed_of_texts, row.records), row.records, row.records) + " " + core::lang_text(9105, 1));
    }
}

// The proximity part of a waypoint upload whose end the unit does not take (the line deaf for
// good at that Xfer_Cmplt): the job says so in the proximity part's own words before the
// waypoints' outcome, and the waypoints get no answer either. Back after 0.3 s, the unit takes the
// end sent again and holds the proximity waypoints, and the whole upload is told as on a clean
// line, the proximity part as confirmed.
TEST_F(TransferEnd, AProximityPartWhoseEndTheUnitDoesNotTakeIsToldSo)
{
    struct Row {
        const char* what;
        double seconds;
        std::string text;
        size_t held;   // proximity waypoints the unit holds
    };
    const Row rows[] = {
        {"deaf for good", 0, core::lang_text(9117, n / 2, n / 2) + " " + core::lang_text(1110), 0},
        {"deaf for 0.3 s", 0.3, core::lang_text(core::count_text(core::unit_holds_more_texts, n), n, n), size_t(n / 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh_with_tables(true);
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        sim->set_store_at_end(true);
        sim->set_deaf_at_upload_end(1, row.seconds);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        EXPECT_EQ(op2(), row.text);
        EXPECT_EQ(sim->proximity().size(), row.held);
    }
}

// Downloads whose every record came whole, the unit falling silent at its closing Xfer_Cmplt
// only: the job window says that every record came and the end did not, with no note about lost
// route headers, and the records are kept: no "broken off", no "incomplete: 8 of 8" with every
// route possibly incomplete and a lost header, no "broken off: 5 of 5" of the proximity part. A
// track download whose last record did not come, or that left a damaged point out, never says
// that every record came.
TEST_F(TransferEnd, ADownloadThatLostOnlyItsEndSaysEveryRecordCame)
{
    // the track: a header and five points. The controls: a unit that falls silent one record
    // before its last broke the transfer off; a point whose latitude lies beyond 90 degrees (damaged
    // on the way) leaves one record of those announced missing.
    {
        const int32_t beyond = int32_t(std::lround(-137.8 / 180.0 * 2147483648.0));
        struct Row {
            const char* what;
            int silent_after;   // the records the unit sends before it falls silent
            int impossible;     // the point with the impossible latitude (-1: none)
            std::string text;
            int kept;   // points
        };
        const Row rows[] = {
            {"every record came", 6, -1, core::lang_text(core::count_text(core::end_lost_records_texts, 6), 6), 5},
            {"the last record did not come", 5, -1, core::lang_text(2680), 4},
            {"one point with an impossible position", 6, 2, core::lang_text(core::count_text(core::records_received_of_texts, 6), 5, 6), 4},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string("track, ") + row.what);
            fresh_receiver(profile);
            std::vector<SimPacket> track = {{99, trk_hdr("LOG")}};
            for (int k = 0; k < 5; ++k) {
                TrkPt t;
                t.lat = k == row.impossible ? beyond : wlat(k);
                t.lon = wlon(k);
                t.time = uint32_t(1000000000 + 60 * k);
                t.alt = 100;
                t.new_trk = k == 0;
                track.push_back({34, trk_point(301, t)});
            }
            sim->set_track(track);
            sim->set_silent_after_download(row.silent_after);
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            app::job_run("T_L");
            EXPECT_EQ(op2(), row.text);
            ASSERT_EQ(core::track_anz + 1, row.kept);
            for (int k = 0, j = 0; k < row.kept; ++k, ++j) {
                if (j == row.impossible) ++j;
                EXPECT_EQ(core::track_pts[size_t(k)].pos.lat, wlat(j));
                EXPECT_EQ(core::track_pts[size_t(k)].time, 1000000000 + 60 * j);
            }
        }
    }
    // two routes of two points
    {
        SCOPED_TRACE("routes");
        fresh_receiver(profile);
        std::vector<SimPacket> routes;
        for (int i = 0; i < 2; ++i) {
            routes.push_back({29, rte_hdr(201, i + 1, "TOUR" + std::to_string(i + 1))});
            for (int k = 0; k < 2; ++k) {
                if (k > 0) routes.push_back({98, rte_link(3, "")});
                Wpt w;
                w.ident = wname(2 * i + k);
                w.lat = wlat(2 * i + k);
                w.lon = wlon(2 * i + k);
                w.color = 255;
                routes.push_back({30, wpt(108, w)});
            }
        }
        sim->set_routes(routes);
        sim->set_silent_after_download(int(routes.size()));
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("R_L");
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::end_lost_records_texts, int(routes.size())), int(routes.size())));
        EXPECT_EQ(app::Op2::instance().anz2_text(), "");
        ASSERT_EQ(core::rou_anz, 1);
        EXPECT_EQ(vb::trim(core::rou[0].name.str()), "TOUR1");
        EXPECT_EQ(vb::trim(core::rou[1].name.str()), "TOUR2");
        EXPECT_EQ(core::wayp_anz, 3);
    }
    // three waypoints, then five proximity waypoints
    {
        SCOPED_TRACE("proximity waypoints");
        fresh_receiver(profile);
        std::vector<std::string> w, p;
        for (int k = 0; k < 5; ++k) {
            Wpt s = unit_wpt(k);
            if (k < 3) w.push_back(wpt(108, s));
            s.dst = 500;
            p.push_back(wpt(403, s));
        }
        sim->set_waypoints(w);
        sim->set_proximity(p);
        sim->set_silent_after_download(5);   // the waypoints' download has three
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::end_lost_prox_texts, 5), 5));
        // the two proximity waypoints without a waypoint of their name are kept as waypoints
        ASSERT_EQ(core::wayp_anz, 4);
        for (int k = 0; k < 5; ++k) EXPECT_GT(core::wayp[k].prox, 0) << k;
    }
}

// The unit takes the host's Xfer_Cmplt and its ACK is lost on the way (once): the host asks again
// with a NAK, and the unit sends that ACK again, naming the Xfer_Cmplt (its ACK of the last record
// names that record, so it cannot be taken for it). The unit holds the upload, and the job tells it
// as sent, with the waypoint count asked after; for the proximity part's end and for the
// waypoints' end alike: the ACK that comes after such a NAK counts, so none of these uploads is
// told as not confirmed.
TEST_F(TransferEnd, AnEndWhoseAckWasLostOnceAndCameAgainIsToldAsSent)
{
    enum Kind { Track, Routes, Waypoints, WithProximity };
    struct Row {
        const char* what;
        Kind kind;
        int end;   // the upload end whose ACK is lost (1: the first)
    };
    const Row rows[] = {
        {"track", Track, 1},
        {"routes", Routes, 1},
        {"waypoints", Waypoints, 1},
        {"proximity part's end", WithProximity, 1},
        {"waypoints' end after the proximity part", WithProximity, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto choose = [&row] {
            rlink::hooks.selwp_choice = [&row] {
                return rlink::SendChoice{row.kind != Routes, false, row.kind == Routes, false, {}, 1};
            };
        };
        // on a clean line first: the unit answers every packet of the host but ACK and NAK with an
        // ACK, so the ACK of the wanted Xfer_Cmplt is the ACK numbered by the packets up to it
        fresh_with_tables(row.kind == WithProximity);
        choose();
        int nth = 0;
        {
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            app::job_run(row.kind == Track ? "T_S" : "W_S");
            int answered = 0, ends = 0;
            bool upload = false;
            for (const SimPacket& p : sim->received()) {
                if (p.id == 6 || p.id == 21) continue;
                ++answered;
                upload = upload || p.id == 27;
                if (upload && p.id == 12) {
                    upload = false;
                    if (++ends == row.end) nth = answered;
                }
            }
        }
        ASSERT_GT(nth, 0);

        fresh_with_tables(row.kind == WithProximity);
        choose();
        sim->set_store_at_end(true);
        sim->fault(ReceiverSim::Fault::Drop, 6, nth);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run(row.kind == Track ? "T_S" : "W_S");
        switch (row.kind) {
        case Track:
            EXPECT_EQ(op2(), core::lang_text(core::count_text(core::trackpoints_sent_texts, n), n));
            EXPECT_EQ(sim->track().size(), size_t(n + 1));
            break;
        case Routes:
            EXPECT_EQ(op2(), core::lang_text(core::count_text(core::routes_sent_texts, 3), 3));
            EXPECT_EQ(sim->routes().size(), size_t(packets));
            break;
        case Waypoints:
        case WithProximity:
            EXPECT_EQ(op2(), core::lang_text(core::count_text(core::unit_holds_more_texts, n), n, n));
            EXPECT_EQ(sim->waypoints().size(), size_t(n));
            break;
        }
        if (row.kind == WithProximity) {
            EXPECT_EQ(sim->proximity().size(), size_t(n / 2));
        }
    }
}

// The count before a waypoint upload did not come (the unit's Records packet lost for every
// command, and no retries agreed): the count after is told without the gain, which would take the count before for none
// (a unit that held three waypoints and took ten more is not told to hold "13 (13 more)").
TEST_F(TransferEnd, TheGainIsNotToldWhenTheCountBeforeDidNotCome)
{
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "count before lost" : "control: count before came");
        fresh_with_tables(false);
        rlink::gar_retry = false;
        std::vector<std::string> held;
        for (int k = 20; k < 23; ++k) held.push_back(wpt(108, unit_wpt(k)));
        sim->set_waypoints(held);
        // lost each time the command goes out (the command is sent again while no count comes)
        if (lost)
            for (int k = 0; k <= rlink::gar_retries; ++k) sim->fault(ReceiverSim::Fault::Drop, 27, 1);
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        EXPECT_EQ(op2(), lost ? core::lang_text(core::count_text(core::unit_holds_texts, n + 3), n + 3) : core::lang_text(core::count_text(core::unit_holds_more_texts, n + 3), n + 3, n));
        EXPECT_EQ(sim->waypoints().size(), size_t(n + 3));
    }
}
