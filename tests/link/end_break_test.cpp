// Probes of the end of a transfer from the outside: every upload (track, routes, waypoints, the
// proximity waypoints before the waypoints) against a unit whose line fails at the end in each way
// (silent after it took the end, deaf before it read it, the end's ACK damaged, doubled, the end
// refused with a NAK) for spells of each length, units that answer or ignore NAKs while idle, the
// user answering Yes or No to each question, cancelling while the program waits for the end, and a
// second upload right after; uploads broken off in the middle; downloads whose unit falls silent at
// or one record before the end. What each holds: the upload is told as sent and the unit holds it
// once, or the user is told the truth (the records the unit may hold, or that sending again may
// store twice); a download never tells "every record came" of one that lacks a record, nor
// "incomplete n of n".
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

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;
using namespace test::uploads;

namespace {

std::string secs(double s) { return s == 0 ? std::string("for good") : std::to_string(s) + " s"; }

// Answers every box: Yes/No questions with `answer`, anything else with OK; keeps the texts.
struct AnswerAll : test::Scripted {
    int answer = platform::vbYes;
    std::vector<std::string> seen;
    std::function<void(const std::string&)> on_box;
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        (void)title;
        seen.push_back(text);
        if (on_box) on_box(text);
        if (test::matches_text(2910, text)) return platform::vbNo;
        if (test::matches_text(2900, text) || test::matches_text(2901, text)) return platform::vbYes;
        if ((style & 0xF) == platform::vbYesNo || (style & 0xF) == platform::vbYesNoCancel) return answer;
        return platform::vbOK;
    }
};

class EndBreak : public test::UploadRuns {
protected:
    void fresh(Kind kind) { fresh_with_tables(kind == Proximity); }
    // The records the result line counts that the unit holds (the track's points, not its header).
    int held_count(Kind kind) const
    {
        int c = 0;
        for (const SimPacket& p : held(kind)) c += kind != Track || p.id == 34;
        return c;
    }

    // What a clean upload of the kind leaves on the unit, record by record, and the numbers of
    // the unit's ACKs (counted from the job's start) of each packet of the host.
    struct Reference {
        std::vector<SimPacket> held, prox;
        std::vector<SimPacket> host;   // the host's packets the unit answers with an ACK, in order
        double seconds = 0;            // how long the job takes
    };
    std::map<Kind, Reference> refs;
    bool cancelled = false;   // the user cancelled the job being judged
    const Reference& reference(Kind kind)
    {
        auto it = refs.find(kind);
        if (it != refs.end()) return it->second;
        fresh(kind);
        AnswerAll ui;
        ui.modal("op", app::Op::run_shown);
        const double t0 = clock.t;
        upload(kind);
        Reference r;
        r.seconds = clock.t - t0;
        r.held = held(kind);
        for (const std::string& w : sim->proximity()) r.prox.push_back({19, w});
        for (const SimPacket& p : sim->received())
            if (p.id != 6 && p.id != 21) r.host.push_back(p);
        EXPECT_EQ(op2(), sent_text(kind)) << "clean " << kind_name(kind);
        return refs[kind] = r;
    }
    // The number of the unit's ACK (1 = the first of the job) that answers the `nth` host packet
    // with L001 id `id` (the nth with that id; an Xfer_Cmplt counted only after a Records packet).
    int ack_of(Kind kind, int id, int nth)
    {
        const Reference& r = reference(kind);
        int k = 0, seen = 0;
        bool upload = false;
        for (const SimPacket& p : r.host) {
            ++k;
            upload = upload || p.id == 27;
            if (p.id == id && (id != 12 || upload)) {
                if (++seen == nth) return k;
                if (id == 12) upload = false;
            }
        }
        return 0;
    }
    // The numbers of the host's data packets (as the unit counts them: not commands or the product
    // request) that carry records of an upload of the kind (both parts of a proximity upload).
    std::vector<int> record_packets(Kind kind)
    {
        std::vector<int> records;
        int data = 0;
        bool in = false;
        for (const SimPacket& p : reference(kind).host) {
            if (p.id == 10 || p.id == 254) continue;
            ++data;
            if (p.id == 27) in = true;
            else if (p.id == 12) in = false;
            else if (in) records.push_back(data);
        }
        return records;
    }
    // The number of the host's packet (not ACK or NAK) that is the nth upload end.
    int host_packet_of_end(Kind kind, int nth) { return ack_of(kind, 12, nth); }

    // Every upload whose end meets a spell of the line that `arm` sets on the unit (at the end
    // of the upload, or of the proximity part before the waypoints), for spells of each length,
    // units that answer or ignore idle NAKs, store at the end or as records come, retries agreed or
    // asked (Yes, No): judged against the clean upload; a spell within the job's wait with retries
    // not refused is told as sent; no question at the end leaves out that sending again may store
    // twice.
    void spells_at_the_end(const char* what, const std::function<void(ReceiverSim&, int, double)>& arm)
    {
        const double wait = rlink::xfer::end_wait;
        struct Kinds {
            Kind kind;
            int end;   // the upload end that meets the spell
        };
        const Kinds kinds[] = {{Track, 1}, {Routes, 1}, {Waypoints, 1}, {Proximity, 1}, {Proximity, 2}};
        for (const Kinds& k : kinds) {
            for (const double spell : {0.3, 1.0, 4.0, 7.0, 15.0, wait + 5.0, 0.0}) {
                for (const bool ignores : {true, false}) {
                    for (const bool at_end : {true, false}) {
                        for (const int answer : {0, int(platform::vbYes), int(platform::vbNo)}) {
                            // the questions for a spell within the first exchange, one of some NAKs
                            // and one beyond the job's wait
                            if (answer != 0 && spell != 1.0 && spell != 7.0 && spell != wait + 5.0) continue;
                            SCOPED_TRACE(std::string(kind_name(k.kind)) + " end " + std::to_string(k.end) + ", " +
                                         what + " " + secs(spell) +
                                         (ignores ? ", idle NAKs ignored" : ", idle NAKs answered") +
                                         (at_end ? ", stored at the end" : ", stored as they come") +
                                         (answer == 0                 ? ", retries agreed"
                                          : answer == platform::vbYes ? ", Yes"
                                                                      : ", No"));
                            reference(k.kind);
                            fresh(k.kind);
                            rlink::gar_retry = answer == 0;
                            sim->set_store_at_end(at_end);
                            sim->set_idle_nak_ignored(ignores);
                            arm(*sim, k.end, spell);
                            AnswerAll ui;
                            ui.answer = answer == 0 ? platform::vbYes : answer;
                            ui.modal("op", app::Op::run_shown);
                            upload(k.kind);
                            EXPECT_EQ(judge(k.kind, op2()), "") << op2();
                            if (spell > 0 && spell < wait - 1.0 && answer != platform::vbNo) {
                                EXPECT_EQ(op2(), sent_text(k.kind)) << "a spell within the wait is settled";
                            }
                            for (const std::string& s : ui.seen)
                                EXPECT_NE(s, core::lang_text(1530))
                                    << "a retry question at the end without the words on storing twice";
                        }
                    }
                }
            }
        }
    }

    // Whether what the user was told is true of what the unit holds; "" when it is, else why not.
    // `may_double` comes back true when the text warned that sending again may store twice.
    std::string judge(Kind kind, const std::string& text, bool* may_double = nullptr)
    {
        const Reference& r = reference(kind);
        const std::vector<SimPacket> h = held(kind);
        std::string why;
        // held once, in order: the first records of a whole upload
        bool prefix = h.size() <= r.held.size();
        for (size_t i = 0; prefix && i < h.size(); ++i) prefix = h[i] == r.held[i];
        bool counted_by_unit = false;
        for (int a = 0; a <= n; ++a) counted_by_unit = counted_by_unit || text == core::lang_text(core::count_text(core::unit_holds_more_texts, a), a, a);
        if (!prefix && !counted_by_unit)
            why += "the unit holds " + std::to_string(h.size()) +
                   " records that are not the first of the upload, once (" + std::to_string(r.held.size()) +
                   " in a whole upload); ";
        const int c = counted(kind), hc = held_count(kind);
        if (may_double) *may_double = false;
        auto hold = [&](int lo, int hi) {
            if (hc < lo || hc > hi)
                why += "told it may hold " + std::to_string(lo) + (hi > lo ? "+1" : "") + ", it holds " +
                       std::to_string(hc) + "; ";
        };
        std::string rest = text;
        const std::string cut = " " + core::lang_text(1110);
        if (kind == Proximity) {
            // the proximity part's own words come first when its end was not confirmed
            const std::string p = core::lang_text(9117, n / 2, n / 2);
            if (rest.rfind(p, 0) == 0) {
                if (may_double) *may_double = true;
                return why;   // the waypoints were not sent: nothing more to hold
            }
            if (sim->proximity().size() != r.prox.size() && rest == sent_text(kind))
                why += "proximity waypoints held " + std::to_string(sim->proximity().size()) + " of " +
                       std::to_string(r.prox.size()) + " with \"sent\"; ";
        }
        if (kind == Proximity) {
            // a broken proximity part is told first, with the proximity waypoints it confirmed
            // (the unit may hold one more; it replaces proximity waypoints of the same name)
            const int ph = int(sim->proximity().size());
            for (int a = 0; a < n / 2; ++a) {
                const std::string p = core::lang_text(9130, a, n / 2) + " ";
                if (rest.rfind(p, 0) != 0) continue;
                if (ph < a || ph > a + 1)
                    why += "told " + std::to_string(a) + " proximity waypoints confirmed, the unit holds " +
                           std::to_string(ph) + "; ";
                rest = rest.substr(p.size());
                if (rest == sent_text(kind)) return why + (h == r.held ? "" : "the waypoints told sent are not held; ");
                break;
            }
        }
        if (kind == Proximity && h.empty()) {
            const int ph = int(sim->proximity().size());
            // cancelled after a whole proximity part: it is told as sent, the waypoints as not
            if (rest == core::lang_text(core::count_text(core::prox_sent_cancelled_texts, n / 2), n / 2))
                return ph == n / 2 ? why
                                   : why + "told " + std::to_string(n / 2) + " proximity waypoints sent, the unit holds " +
                                         std::to_string(ph) + "; ";
            for (int a = 0; a <= n / 2; ++a)
                if (rest == core::lang_text(9130, a, n / 2)) {
                    if (ph < a || ph > a + 1)
                        why += "told " + std::to_string(a) + " proximity waypoints confirmed, the unit holds " +
                               std::to_string(ph) + "; ";
                    return why;
                }
            // cancelled after the proximity part: the job ends there (the waypoints not sent)
            if (rest.empty() && cancelled && ph == n / 2) return why;
            if (rest.empty())
                return why + "nothing told; the unit holds " + std::to_string(ph) + " proximity waypoints";
        }
        if (kind == Waypoints || kind == Proximity) {
            // the count after, asked of the unit: true when it is what the unit holds
            for (int a = 0; a <= n; ++a)
                if (rest == core::lang_text(core::count_text(core::unit_holds_more_texts, a), a, a)) {
                    if (hc != a)
                        why += "told it holds " + std::to_string(a) + ", it holds " + std::to_string(hc) + "; ";
                    return why;
                }
        }
        if (kind == Track) {
            for (int a = 0; a <= n; ++a)
                if (rest == core::lang_text(core::count_text(core::records_confirmed_of_texts, n), a, n) && a == 0) {
                    // nothing to delete, it says: then the unit must hold nothing of the upload
                    if (!h.empty())
                        why += "told 0 of " + std::to_string(n) +
                               " confirmed (nothing named to delete), the unit holds " + std::to_string(h.size()) +
                               " record(s) (" + std::to_string(hc) + " points); ";
                    return why;
                }
        }
        if (rest == sent_text(kind)) {
            if (h != r.held)
                why += "told sent, the unit holds " + std::to_string(h.size()) + " of " +
                       std::to_string(r.held.size()) + " records; ";
            return why;
        }
        if (rest == core::lang_text(core::count_text(core::end_unconfirmed_of_texts, c), c, c)) {
            if (may_double) *may_double = true;
            return why;
        }
        for (int a = 0; a <= c; ++a) {
            if (rest == core::lang_text(core::count_text(core::records_may_hold_texts, a, c), a, c, a)) return hold(a, a), why;
            if (rest == core::lang_text(core::count_text(core::records_may_hold_pending_texts, a, c), a, c, a)) return hold(a, a + 1), why;
            if (kind == Waypoints || kind == Proximity) {
                if (rest == core::lang_text(core::count_text(core::wp_sent_broken_texts, a), a)) return hold(a, a), why;
                if (rest == core::lang_text(core::count_text(core::wp_confirmed_broken_texts, a), a)) return hold(a, a + 1), why;
            }
        }
        if (text == core::lang_text(1110) && h.empty()) return why;   // nothing went out
        return why + "unexpected result line \"" + text + "\" with " + std::to_string(hc) + " records held";
    }
};

}   // namespace

// The unit takes the end (Xfer_Cmplt), its ACK is lost, and nothing passes either way for a spell;
// the unit stores what it took either as each record comes or only at the end; it answers or
// ignores the program's NAKs while idle; retries agreed before, or the user asked and answering
// Yes or No. The proximity waypoints' end and the waypoints' end after them as well. Held: the
// upload is told as sent with the unit holding it once, or (only where the line stayed silent past
// the job's wait, or the user said No) the result says that sending again may store twice; a spell
// that ends within the wait with retries agreed is always settled.
TEST_F(EndBreak, SilenceAfterTheUnitTookTheEnd)
{
    spells_at_the_end("silent", [](ReceiverSim& u, int end, double spell) { u.set_silent_after_upload_end(end, spell); });
}

// The line goes deaf towards the unit at the end: the unit never read it (nor anything after it)
// for a spell, while its answers still reach the program. The unit answers or ignores idle NAKs,
// stores at the end or as records come; retries agreed, or the user answers Yes or No. Held: sent
// and held once when the line is back within the job's wait (and retries were not refused), else
// told that the unit may hold them and sending again may store twice.
TEST_F(EndBreak, DeafBeforeTheUnitReadTheEnd)
{
    spells_at_the_end("deaf", [](ReceiverSim& u, int end, double spell) { u.set_deaf_at_upload_end(end, spell); });
}

// The end reaches the unit, and then its answer goes wrong: the ACK damaged, the ACK sent twice,
// the ACK lost (no silence after), the end refused with a NAK (not taken, taken when it comes
// again), the end refused with a NAK and a damaged second NAK. Each for units that answer and that ignore
// idle NAKs, storing at the end or as records come, retries agreed or asked (Yes, No). Held: sent
// and held once; at worst (No) told that sending again may store twice.
TEST_F(EndBreak, TheEndsAnswerGoesWrong)
{
    enum How { AckGarbled, AckTwice, AckLost, Refused, RefusedNakGarbled };
    const char* names[] = {"ACK damaged", "ACK twice", "ACK lost", "end refused with a NAK",
                           "end refused, a damaged NAK after the NAK"};
    struct Kinds {
        Kind kind;
        int end;
    };
    const Kinds kinds[] = {{Track, 1}, {Routes, 1}, {Waypoints, 1}, {Proximity, 1}, {Proximity, 2}};
    for (const Kinds& k : kinds) {
        for (const How how : {AckGarbled, AckTwice, AckLost, Refused, RefusedNakGarbled}) {
            for (const bool ignores : {true, false}) {
                for (const bool at_end : {true, false}) {
                    for (const int answer : {0, int(platform::vbYes), int(platform::vbNo)}) {
                        SCOPED_TRACE(std::string(kind_name(k.kind)) + " end " + std::to_string(k.end) + ", " +
                                     names[how] + (ignores ? ", idle NAKs ignored" : ", idle NAKs answered") +
                                     (at_end ? ", stored at the end" : ", stored as they come") +
                                     (answer == 0                 ? ", retries agreed"
                                      : answer == platform::vbYes ? ", Yes"
                                                                  : ", No"));
                        const int nth = host_packet_of_end(k.kind, k.end);
                        ASSERT_GT(nth, 0);
                        // the data packets (refuse_every counts all but ACK, NAK, commands and the
                        // product request) up to the end
                        int data = 0, seen = 0;
                        for (const SimPacket& p : reference(k.kind).host) {
                            if (++seen > nth) break;
                            data += p.id != 10 && p.id != 254;
                        }
                        fresh(k.kind);
                        rlink::gar_retry = answer == 0;
                        sim->set_store_at_end(at_end);
                        sim->set_idle_nak_ignored(ignores);
                        switch (how) {
                        case AckGarbled: sim->garble_ack_of(12, k.end); break;
                        case AckTwice: sim->fault(ReceiverSim::Fault::Twice, 6, nth); break;
                        case AckLost: sim->fault(ReceiverSim::Fault::Drop, 6, nth); break;
                        case Refused: sim->refuse_every(data); break;
                        case RefusedNakGarbled:
                            sim->refuse_every(data);
                            sim->set_garbled_second_nak(true);
                            break;
                        }
                        AnswerAll ui;
                        ui.answer = answer == 0 ? platform::vbYes : answer;
                        ui.modal("op", app::Op::run_shown);
                        upload(k.kind);
                        EXPECT_EQ(judge(k.kind, op2()), "") << op2();
                        if (answer != platform::vbNo) {
                            EXPECT_EQ(op2(), sent_text(k.kind)) << "a unit that answers again is settled";
                        }
                        for (const std::string& s : ui.seen)
                            EXPECT_NE(s, core::lang_text(1530))
                                << "a retry question at the end without the words on storing twice";
                    }
                }
            }
        }
    }
}

// The user cancels while the program waits for the end's answer (the unit silent after it took
// the end, or deaf before it read it, for 7 s or for good): the result is "sent" with the unit
// holding the upload once, or the words that sending again may store twice; never a hang.
TEST_F(EndBreak, CancelWhileTheProgramWaitsForTheEnd)
{
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        for (const bool took : {true, false}) {
            for (const double spell : {7.0, 0.0}) {
                for (const double after : {0.5, 1.5, 3.5, 6.0}) {
                    for (const bool ignores : {true, false}) {
                        SCOPED_TRACE(std::string(kind_name(kind)) +
                                     (took ? ", silent after the end " : ", deaf at the end ") + secs(spell) +
                                     ", cancel " + std::to_string(after) + " s after the end went out" +
                                     (ignores ? ", idle NAKs ignored" : ", idle NAKs answered"));
                        const double clean = reference(kind).seconds;
                        fresh(kind);
                        sim->set_store_at_end(true);
                        sim->set_idle_nak_ignored(ignores);
                        if (took) sim->set_silent_after_upload_end(1, spell);
                        else sim->set_deaf_at_upload_end(1, spell);
                        AnswerAll ui;
                        ui.modal("op", app::Op::run_shown);
                        const double t0 = clock.t;
                        // the end goes out at about the end of a clean job
                        clock.at(t0 + clean + after, [] { core::op_abort = true; });
                        upload(kind);
                        const double took_s = clock.t - t0;
                        core::op_abort = false;
                        EXPECT_EQ(judge(kind, op2()), "") << op2();
                        EXPECT_LT(took_s, clean + after + 2 * rlink::xfer::end_wait) << "the cancel was not heard";
                    }
                }
            }
        }
    }
}

// A second upload right after the first: after one that was settled, after one whose end met a
// silence longer than the job's wait (the user was told that sending again may store twice, the
// line back during the second job) and after one whose end never got its ACK. Within each run no
// record twice; the second job's result is true of what the unit holds.
TEST_F(EndBreak, ASecondUploadRightAfter)
{
    const double wait = rlink::xfer::end_wait;
    for (const Kind kind : {Track, Routes, Waypoints}) {
        for (const double spell : {0.3, 4.0, 15.0, wait + 0.5, wait + 3.0}) {
            for (const bool ignores : {true, false}) {
                SCOPED_TRACE(std::string(kind_name(kind)) + ", silent after the end " + secs(spell) +
                             (ignores ? ", idle NAKs ignored" : ", idle NAKs answered"));
                const Reference& r = reference(kind);
                fresh(kind);
                sim->set_store_at_end(true);
                sim->set_idle_nak_ignored(ignores);
                sim->set_silent_after_upload_end(1, spell);
                AnswerAll ui;
                ui.modal("op", app::Op::run_shown);
                upload(kind);
                const std::string first = op2();
                EXPECT_EQ(judge(kind, first), "") << first;
                const std::vector<SimPacket> after_first = held(kind);
                app::Op2::instance().set_anz("");
                ui.modal("op", app::Op::run_shown);
                upload(kind);
                const std::string second = op2();
                const std::vector<SimPacket> h = held(kind);
                // what the second job added
                if (kind == Waypoints) {
                    EXPECT_EQ(h, r.held) << first << " / " << second;   // the unit replaces equal names
                    continue;
                }
                ASSERT_GE(h.size(), after_first.size()) << second;
                std::vector<SimPacket> added(h.begin() + long(after_first.size()), h.end());
                if (second == sent_text(kind)) {
                    EXPECT_EQ(added, r.held) << "second told sent: " << second;
                } else {
                    bool prefix = added.size() <= r.held.size();
                    for (size_t i = 0; prefix && i < added.size(); ++i) prefix = added[i] == r.held[i];
                    EXPECT_TRUE(prefix) << second;
                    EXPECT_TRUE(second == core::lang_text(1110) ||
                                second == core::lang_text(core::count_text(core::end_unconfirmed_of_texts, counted(kind)), counted(kind), counted(kind)) ||
                                second.find("delete") != std::string::npos ||
                                second.find("löschen") != std::string::npos)
                        << second;
                }
            }
        }
    }
}

// An upload broken off in the middle: the unit's ACK of the kth record lost, damaged, or sent
// twice with the next record refused (a NAK), or the user cancelling part of the way; units that
// answer and that ignore idle NAKs, storing as records come or at the end; retries agreed, or the
// user answering Yes or No. The result line names the records the unit may hold, and the count is
// true of what it holds. Then the user deletes on the unit what the line named (one more when it
// said "or one more" and the unit has it) and sends again: the unit then holds the upload once.
namespace {
class EndBreakBroken : public EndBreak {
protected:
    enum How { AckLost, AckGarbled, AckTwiceNextRefused, Cancel };
    // Each kind, each way, at each record (0: the last) of the upload's part `part` (1: the
    // proximity waypoints of a Proximity upload, 2: its waypoints; the only part of the others).
    void broken(const std::vector<Kind>& kinds, const std::vector<How>& hows, const std::vector<int>& ats, int part = 2)
    {
        const char* names[] = {"ACK lost", "ACK damaged", "ACK twice and the next record refused", "cancelled"};
        for (const Kind kind : kinds) {
            // the host packets of the part's records, as numbers of the unit's ACKs
            const Reference& r = reference(kind);
            std::vector<int> rec_acks;
            {
                int k = 0, parts = 0;
                bool in = false;
                for (const SimPacket& p : r.host) {
                    ++k;
                    if (p.id == 27) {
                        ++parts;
                        in = kind != Proximity || parts == part;
                        if (in) rec_acks.clear();
                        continue;
                    }
                    if (p.id == 12 || p.id == 10) in = false;
                    if (in) rec_acks.push_back(k);
                }
            }
            ASSERT_EQ(int(rec_acks.size()), kind == Track                    ? n + 1
                                            : kind == Routes                 ? packets
                                            : kind == Proximity && part == 1 ? n / 2
                                                                             : n);
            for (const How how : hows) {
                for (const int at0 : ats) {
                    const int at = at0 == 0 ? int(rec_acks.size()) : at0;
                    for (const bool ignores : {true, false}) {
                        for (const bool at_end : {true, false}) {
                            for (const int answer : {0, int(platform::vbYes), int(platform::vbNo)}) {
                                if (how == Cancel && answer != 0) continue;
                                SCOPED_TRACE(std::string(kind_name(kind)) + ", " + names[how] + " at record " +
                                             std::to_string(at) +
                                             (ignores ? ", idle NAKs ignored" : ", idle NAKs answered") +
                                             (at_end ? ", stored at the end" : ", stored as they come") +
                                             (answer == 0                 ? ", retries agreed"
                                              : answer == platform::vbYes ? ", Yes"
                                                                          : ", No"));
                                fresh(kind);
                                rlink::gar_retry = answer == 0;
                                sim->set_store_at_end(at_end);
                                sim->set_idle_nak_ignored(ignores);
                                const int ack = rec_acks[size_t(at - 1)];
                                const double t0 = clock.t;
                                auto armed = std::make_shared<bool>(true);
                                switch (how) {
                                case AckLost: sim->fault(ReceiverSim::Fault::Drop, 6, ack); break;
                                case AckGarbled: sim->fault(ReceiverSim::Fault::Corrupt, 6, ack); break;
                                case AckTwiceNextRefused: {
                                    sim->fault(ReceiverSim::Fault::Twice, 6, ack);
                                    int data = 0, seen = 0;
                                    for (const SimPacket& p : r.host) {
                                        if (++seen > ack + 1) break;
                                        data += p.id != 10 && p.id != 254;
                                    }
                                    sim->refuse_every(data);
                                    break;
                                }
                                case Cancel:
                                    sim->set_answer_delay(0.05);
                                    clock.at(t0 + 0.1 * (1 + at) + 0.03, [armed] {
                                        if (*armed) core::op_abort = true;
                                    });
                                    break;
                                }
                                AnswerAll ui;
                                ui.answer = answer == 0 ? platform::vbYes : answer;
                                ui.modal("op", app::Op::run_shown);
                                upload(kind);
                                *armed = false;
                                cancelled = core::op_abort;
                                core::op_abort = false;
                                const std::string text = op2();
                                bool may_double = false;
                                EXPECT_EQ(judge(kind, text, &may_double), "") << text;
                                cancelled = false;
                                if (may_double || text == sent_text(kind) || kind == Waypoints || kind == Proximity)
                                    continue;
                                // the user deletes what the line named and sends again on a clean line
                                int named = -1;
                                bool or_one_more = false;
                                for (int a = 0; a <= counted(kind); ++a) {
                                    if (text == core::lang_text(core::count_text(core::records_may_hold_texts, a, counted(kind)), a, counted(kind), a)) named = a;
                                    if (text == core::lang_text(core::count_text(core::records_may_hold_pending_texts, a, counted(kind)), a, counted(kind), a))
                                        named = a, or_one_more = true;
                                }
                                if (named < 0) continue;   // judge said what was wrong
                                std::vector<SimPacket> h = held(kind);
                                int del = named + (or_one_more && held_count(kind) > named ? 1 : 0);
                                // the records the line counts, and the track header before them
                                size_t cut = 0;
                                for (int c = 0; cut < h.size() && c < del; ++cut) c += kind != Track || h[cut].id == 34;
                                h.erase(h.begin(), h.begin() + long(cut));
                                if (kind == Track) {
                                    std::vector<SimPacket> keep;
                                    for (const SimPacket& p : h)
                                        if (p.id == 34) keep.push_back(p);
                                    sim->set_track(keep.empty() ? std::vector<SimPacket>{} : h);
                                } else {
                                    sim->set_routes(h);
                                }
                                const size_t left = held(kind).size();
                                sim->set_idle_nak_ignored(false);
                                app::Op2::instance().set_anz("");
                                rlink::gar_retry = true;
                                ui.modal("op", app::Op::run_shown);
                                upload(kind);
                                std::vector<SimPacket> after = held(kind);
                                EXPECT_EQ(op2(), sent_text(kind));
                                int points = 0;
                                for (const SimPacket& p : after) points += kind != Track || p.id == 34;
                                EXPECT_EQ(points, counted(kind))
                                    << "after deleting what \"" << text << "\" named, " << left
                                    << " records left, the retry leaves " << points;
                            }
                        }
                    }
                }
            }
        }
    }
};
}   // namespace

// The kth record's ACK lost or damaged, or the user cancelling, at the second, fourth and last
// record of each upload (and the first, but for the track's header: see below); the doubled ACK
// with the next record refused for the routes (whose records' ids tell one ACK from another).
TEST_F(EndBreakBroken, ABrokenUploadNamesWhatTheUnitHoldsTrack)
{
    broken({Track}, {AckLost, AckGarbled, Cancel}, {2, 4, 0});
}
TEST_F(EndBreakBroken, ABrokenUploadNamesWhatTheUnitHoldsRoutes)
{
    broken({Routes}, {AckLost, AckGarbled, Cancel}, {2, 4, 0});
    broken({Routes}, {AckLost, AckGarbled, Cancel}, {1});
    broken({Routes}, {AckTwiceNextRefused}, {1, 4, 0});
}
TEST_F(EndBreakBroken, ABrokenUploadNamesWhatTheUnitHoldsWaypoints)
{
    broken({Waypoints}, {AckLost, AckGarbled, Cancel}, {2, 4, 0});
    broken({Waypoints}, {AckLost, AckGarbled, Cancel}, {1});
}
TEST_F(EndBreakBroken, ABrokenUploadNamesWhatTheUnitHoldsProximity)
{
    broken({Proximity}, {AckLost, AckGarbled, Cancel}, {2, 4, 0});
    broken({Proximity}, {AckLost, AckGarbled, Cancel}, {1});
    broken({Proximity}, {AckLost, AckGarbled}, {1, 3, 0}, 1);
}

// The unit's ACK of the track header (the first record of a track upload) lost or damaged: the unit
// holds the header (an empty track), so the result names one more record than the points
// confirmed, and the user who deletes it sends the track again once.
TEST_F(EndBreakBroken, ATrackHeaderWhoseAckWasLostIsNamed) { broken({Track}, {AckLost, AckGarbled}, {1}); }

// The unit's ACK of a track point sent twice, and the next point refused by the unit with a NAK (a
// damaged frame): all track points share one packet id, so the copy looks like the next point's
// ACK; it is no answer to that point, whose refusal sends it again. The proximity waypoints the
// same way (a point of the proximity part refused). The waypoints' own part is told by the unit's
// count after, which is true either way; it stays here as the control.
TEST_F(EndBreakBroken, ADoubledAckBeforeARefusedRecordIsNotTakenForItsAck)
{
    broken({Track, Waypoints, Proximity}, {AckTwiceNextRefused}, {1, 4});
    broken({Proximity}, {AckTwiceNextRefused}, {1, 3}, 1);
}


// Each answer of the unit counts for the one packet it can answer, on a line paced at 9600 baud
// both ways, at every record of every upload (the proximity waypoints' part and the waypoints'
// part of a proximity upload alike): the unit's ACK of the record sent twice back to back (as a
// unit that puts one answer on the line twice), alone or with the next packet lost on the line
// (the copy, read after that packet went out, is no answer to it: it cannot come before the packet
// crossed the line and an ACK after it); the record refused with a NAK sent twice back to back, or
// with the NAK coming again right behind the ACK of its resend (after the next packet went out).
// Units that answer at once and that take 0.1 s for each answer, that answer and that ignore idle
// NAKs. Held: the result is true of what the unit holds, record for record; where the unit
// answered every packet the upload is told as sent.
class EachAnswer : public EndBreak {
protected:
    void run(Kind kind);
};

void EachAnswer::run(Kind kind)
{
    enum Way { AckTwice, AckTwiceNextLost, NakTwice, NakAgainAfterResend };
    const char* names[] = {"ACK twice", "ACK twice and the next packet lost", "NAK twice",
                           "NAK again behind the ACK of the resend"};
    {
        const Reference& r = reference(kind);
        const std::vector<int> records = record_packets(kind);
        ASSERT_EQ(int(records.size()), kind == Track       ? n + 1
                                       : kind == Routes    ? packets
                                       : kind == Proximity ? n + n / 2
                                                           : n);
        for (size_t at = 0; at < records.size(); ++at) {
            for (const Way way : {AckTwice, AckTwiceNextLost, NakTwice, NakAgainAfterResend}) {
                for (const bool ignores : {false, true}) {
                    for (const double slow : {0.0, 0.1}) {
                        if (ignores && (way != AckTwiceNextLost || slow > 0)) continue;   // nothing asked while idle
                        if (slow > 0 && way == AckTwice) continue;
                        SCOPED_TRACE(std::string(kind_name(kind)) + ", record " + std::to_string(at + 1) + ", " +
                                     names[way] + (ignores ? ", idle NAKs ignored" : ", idle NAKs answered") +
                                     (slow > 0 ? ", every answer 0.1 s after its packet" : ""));
                        fresh(kind);
                        sim->set_pace(true);
                        sim->set_pace_in(true);
                        sim->set_idle_nak_ignored(ignores);
                        sim->set_answer_delay(slow);
                        const int d = records[at];
                        switch (way) {
                        case AckTwice: sim->host_fault(ReceiverSim::HostFault::AnswerTwice, d); break;
                        case AckTwiceNextLost:
                            sim->host_fault(ReceiverSim::HostFault::AnswerTwice, d);
                            sim->host_fault(ReceiverSim::HostFault::Lost, d + 1);
                            break;
                        case NakTwice: sim->host_fault(ReceiverSim::HostFault::RefusedTwice, d); break;
                        case NakAgainAfterResend:
                            sim->host_fault(ReceiverSim::HostFault::RefusedNakAfterResend, d);
                            break;
                        }
                        AnswerAll ui;
                        ui.modal("op", app::Op::run_shown);
                        upload(kind);
                        const std::string text = op2();
                        EXPECT_EQ(judge(kind, text), "") << text;
                        if (way != AckTwiceNextLost) {
                            EXPECT_EQ(text, sent_text(kind)) << "every packet was answered";
                            EXPECT_EQ(held(kind), r.held);
                            std::vector<SimPacket> prox;
                            for (const std::string& w : sim->proximity()) prox.push_back({19, w});
                            EXPECT_EQ(prox, r.prox);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(EachAnswer, CountsForThePacketItCanAnswerTrack) { run(Track); }
TEST_F(EachAnswer, CountsForThePacketItCanAnswerRoutes) { run(Routes); }
TEST_F(EachAnswer, CountsForThePacketItCanAnswerWaypoints) { run(Waypoints); }
TEST_F(EachAnswer, CountsForThePacketItCanAnswerProximity) { run(Proximity); }

// A unit that takes its time over one record: its ACK comes 1.2 s, 2.5 s or 3.8 s after the record,
// at every record of every upload (the unit answering idle NAKs). The ACK can answer nothing but
// the record still outstanding, and is taken: the upload is told as sent and the unit holds it
// record for record (the routes' records, whose ids differ, as the control).
TEST_F(EndBreak, ALateAckOfTheRecordOutstandingIsTaken)
{
    for (const Kind kind : {Track, Routes, Waypoints, Proximity}) {
        const Reference& r = reference(kind);
        const std::vector<int> records = record_packets(kind);
        for (size_t at = 0; at < records.size(); ++at) {
            for (const double late : {1.2, 2.5, 3.8}) {
                SCOPED_TRACE(std::string(kind_name(kind)) + ", record " + std::to_string(at + 1) + ", ACK " +
                             std::to_string(int(late * 1000)) + " ms late");
                fresh(kind);
                sim->host_fault(ReceiverSim::HostFault::AnswerLate, records[at], late);
                AnswerAll ui;
                ui.modal("op", app::Op::run_shown);
                upload(kind);
                EXPECT_EQ(op2(), sent_text(kind));
                EXPECT_EQ(held(kind), r.held);
                EXPECT_EQ(judge(kind, op2()), "") << op2();
            }
        }
    }
}

// The device goes away right after an upload's end went out (the end not heard, so no ACK comes):
// the end is not sent again for the job's wait (each try fails at once, the window would stand
// frozen); the job ends at once with a result that is true of what the unit holds. The clock moves
// a millisecond at each reading from the hang-up on, so that a loop that never waits still ends.
TEST_F(EndBreak, AnEndWhosePortIsGoneEndsTheJobAtOnce)
{
    for (const Kind kind : {Track, Routes}) {
        SCOPED_TRACE(kind_name(kind));
        reference(kind);
        fresh(kind);
        sim->set_deaf_at_upload_end(1, 0);
        const std::string end = frame(12, u16(kind == Track ? 6 : 4));
        bool gone = false;
        double gone_at = 0;
        clock.on_read = [&] {
            if (!gone && sim->received_raw().find(end) != std::string::npos) {
                sim->hang_up();
                gone = true;
                gone_at = clock.t;
            }
            if (gone) clock.t += 0.001;
        };
        test::HangUpBoxes ui;
        ui.modal("op", app::Op::run_shown);
        upload(kind);
        clock.on_read = nullptr;
        ASSERT_TRUE(gone);
        EXPECT_LT(clock.t - gone_at, 5.0) << "the end went out again with the port gone";
        EXPECT_EQ(judge(kind, op2()), "") << op2();
        EXPECT_NE(op2(), sent_text(kind));
    }
}

// Downloads (the track, the routes, the waypoints) from a unit that falls silent right after its
// last record (its Xfer_Cmplt lost), one record before its end, or not at all; on a clean line, or
// with one of the program's ACKs damaged on its way (the unit answering it with a NAK, or sending
// its packet again at once, as some do) at each point of the download, the unit's own time-out
// 2 s or 0.5 s. Held: "every record came" only when the records kept are every record the unit
// has, each once; never "incomplete n of n"; a unit silent one record before its end never read as
// all N.
TEST_F(EndBreak, ADownloadIsNeverToldWholeWhenItIsNot)
{
    enum Copy { None, Nak, Resend };
    const char* copies[] = {"clean", "an ACK damaged, the unit NAKs", "an ACK damaged, the unit sends again"};
    const int points = 6;   // the track's: a header and six points; the waypoints: six; routes: 2 of 3
    for (const Kind kind : {Track, Routes, Waypoints}) {
        std::vector<SimPacket> unit;
        if (kind == Track) unit.push_back({99, trk_hdr("LOG")});
        for (int k = 0; k < points; ++k) {
            if (kind == Track) {
                TrkPt t;
                t.lat = wlat(k);
                t.lon = wlon(k);
                t.time = uint32_t(1000000000 + 60 * k);
                t.alt = 100;
                t.new_trk = k == 0;
                unit.push_back({34, trk_point(301, t)});
            } else {
                Wpt w;
                w.ident = wname(k);
                w.lat = wlat(k);
                w.lon = wlon(k);
                w.color = 255;
                if (kind == Routes) {
                    if (k % 3 == 0) unit.push_back({29, rte_hdr(201, k / 3 + 1, "TOUR" + std::to_string(k / 3 + 1))});
                    else unit.push_back({98, rte_link(3, "")});
                    unit.push_back({30, wpt(108, w)});
                } else {
                    unit.push_back({35, wpt(108, w)});
                }
            }
        }
        const int N = int(unit.size());
        for (const int silent : {N - 1, N, 0}) {
            for (const Copy copy : {None, Nak, Resend}) {
                for (int m = copy == None ? 0 : 3; m <= (copy == None ? 0 : N + 4); ++m) {
                    for (const double timeout : {2.0, 0.5}) {
                        SCOPED_TRACE(std::string(kind_name(kind)) + ", silent after " + std::to_string(silent) +
                                     " of " + std::to_string(N) + ", " + copies[copy] + " (ACK " + std::to_string(m) +
                                     "), the unit's time-out " + std::to_string(timeout) + " s");
                        fresh_receiver(profile);
                        if (kind == Track) sim->set_track(unit);
                        else if (kind == Routes) sim->set_routes(unit);
                        else {
                            std::vector<std::string> w;
                            for (const SimPacket& p : unit) w.push_back(p.data);
                            sim->set_waypoints(w);
                        }
                        sim->set_silent_after_download(silent);
                        sim->set_resend_timeout(timeout);
                        if (copy != None) sim->garble_acks(m);
                        if (copy == Resend) sim->set_garbled_resend(true);
                        AnswerAll ui;
                        ui.answer = platform::vbNo;
                        ui.modal("op", app::Op::run_shown);
                        app::job_run(kind == Track ? "T_L" : kind == Routes ? "R_L" : "W_L");
                        const std::string text = op2();
                        // what was kept
                        int kept = 0;
                        bool each_once = true;
                        if (kind == Track) {
                            kept = core::track_anz + 1;
                            for (int k = 0; k < kept; ++k)
                                each_once = each_once && k < points && core::track_pts[size_t(k)].pos.lat == wlat(k);
                        } else if (kind == Waypoints) {
                            kept = core::wayp_anz + 1;
                            for (int k = 0; k < kept; ++k)
                                each_once = each_once && k < points && core::wayp[k].name().find(wname(k)) == 0;
                        } else {
                            std::string keys;
                            for (int i = 0; i <= core::rou_anz; ++i) keys += core::rou[size_t(i)].keys;
                            for (size_t p = 0; (p = keys.find('$', p)) != std::string::npos; ++p) ++kept;
                        }
                        for (const int c : {N, points})
                            EXPECT_NE(text, core::lang_text(core::count_text(core::records_received_of_texts, c), c, c)) << "incomplete n of n";
                        const bool whole = text == core::lang_text(core::count_text(core::end_lost_records_texts, N), N);
                        if (whole) {
                            EXPECT_EQ(kept, points) << text;
                            EXPECT_TRUE(each_once) << text;
                        }
                        if (silent == N - 1) {
                            EXPECT_FALSE(whole) << "a unit silent one record before its end told as all " << N;
                            EXPECT_LT(kept, points) << text;
                        }
                        if (kept == points && silent != N - 1) {
                            EXPECT_TRUE(each_once) << text;
                        }
                    }
                }
            }
        }
    }
}
