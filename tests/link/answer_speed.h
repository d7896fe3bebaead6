// The fixture of the outside attacks on the matching of the unit's answers at other line speeds,
// on the commands inside the jobs, on a device that goes and on cancel (answer_speed_test.cpp,
// answer_speed_probe_test.cpp): an upload of each kind against the receiver simulator on a paced
// line, its unit's store compared with the clean run on the same line, and the result line judged
// against what the unit holds.
#pragma once

#include "app/op.h"
#include "app/op2.h"
#include "core/count_text.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "link_fixture.h"
#include "platform/vb.h"

#include <charconv>
#include <functional>
#include <map>
#include <memory>

namespace speed {

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;
using namespace test::uploads;

inline constexpr int ACK = 6, NAK = 21;

inline std::string secs(double s)
{
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, s);
    return std::string(b, r.ptr) + " s";
}

// Answers No to "routes after the waypoints", Yes to any other question (retries agreed), OK to
// every message; the link's own report of a lost device is taken too.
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
inline std::vector<SimPacket> frames_in(const std::string& raw)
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

// Runs a job; one still running 45 s (fake clock) after its start is cancelled. True when it was.
inline bool guarded(test::FakeClock& clock, const std::function<void()>& job)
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

class Speed : public test::UploadRuns {
protected:
    int baud = 9600;
    std::vector<std::string> protocols;   // the unit's protocols when not the upload profile's
    double byte_time() const { return 10.0 / double(baud); }
    double ack_frame_time() const { return 8 * byte_time(); }

    void fresh(Kind kind)
    {
        fresh_with_tables(kind == Proximity);
        if (!protocols.empty()) sim->set_protocols(protocols);
        sim->set_baud(baud);
        sim->set_pace(true);
        sim->set_pace_in(true);
        rlink::gar_retry = true;
    }
    int held_count(Kind kind) const
    {
        int c = 0;
        for (const SimPacket& p : held(kind)) c += kind != Track || p.id == 34;
        return c;
    }
    struct Reference {
        std::vector<SimPacket> held, prox, host;
        size_t first_records = 0;
    };
    std::map<Kind, Reference> refs;
    const Reference& reference(Kind kind)
    {
        auto it = refs.find(kind);
        if (it != refs.end()) return it->second;
        fresh(kind);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        guarded(clock, [&] { upload(kind); });
        Reference r;
        r.held = held(kind);
        for (const std::string& w : sim->proximity()) r.prox.push_back({19, w});
        // the host's packets by their L001 ids (as the simulator's faults name them)
        const bool l002 = !protocols.empty() && protocols[1] == "L002";
        const std::map<int, int> from_l002 = {{11, 10}, {20, 14}, {24, 17}, {35, 27}, {37, 29}, {39, 30}, {43, 35}};
        for (SimPacket p : sim->received()) {
            if (p.id == ACK || p.id == NAK) continue;
            if (l002 && from_l002.count(p.id)) p.id = from_l002.at(p.id);
            r.host.push_back(p);
        }
        while (r.first_records < r.host.size() && r.host[r.first_records].id != 27) ++r.first_records;
        EXPECT_EQ(op2(), sent_text(kind)) << "clean " << kind_name(kind) << " at " << baud << " baud";
        return refs[kind] = r;
    }
    static int nth_of_id(const Reference& r, size_t k)
    {
        int c = 0;
        for (size_t i = 0; i <= k; ++i) c += r.host[i].id == r.host[k].id;
        return c;
    }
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
        for (int a = 0; a <= n; ++a)
            counted_by_unit = counted_by_unit ||
                              text == core::lang_text(core::count_text(core::unit_holds_more_texts, a), a, a);
        if (!prefix && !counted_by_unit)
            why += "the unit holds " + std::to_string(h.size()) +
                   " records that are not the first of the upload once (" + std::to_string(r.held.size()) +
                   " in a whole upload); ";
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
                // the waypoints' part then found no answer: none of them sent
                if (rest == core::lang_text(1110) && h.empty()) return why;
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
                    if (hc != a)
                        why += "told it holds " + std::to_string(a) + ", it holds " + std::to_string(hc) + "; ";
                    return why;
                }
                if (rest == core::lang_text(core::count_text(core::wp_sent_broken_texts, a), a)) return hold(a, a), why;
                if (rest == core::lang_text(core::count_text(core::wp_sent_confirmed_texts, a), a)) {
                    if (a != n || h != r.held)
                        why += "told " + std::to_string(a) + " sent and confirmed, the unit holds " +
                               std::to_string(hc) + "; ";
                    return why;
                }
                if (rest == core::lang_text(core::count_text(core::wp_confirmed_broken_texts, a), a))
                    return hold(a, a + 1), why;
            }
        }
        if (text == core::lang_text(1110) && h.empty()) return why;
        return why + "unexpected result line \"" + text + "\" with " + std::to_string(hc) + " records held";
    }

    // Cancel pressed half a second into the wait for an ACK the unit sends 3 s late (a unit busy
    // storing), at the kth packet of an upload. Armed by the test at the packet it names.
    void cancel_in_late_wait(Kind kind, size_t k, bool ignores)
    {
        const Reference& r = reference(kind);
        SCOPED_TRACE(std::string(kind_name(kind)) + ", ACK of host packet " + std::to_string(k + 1) + " (id " +
                     std::to_string(r.host[k].id) + ") 3 s late, cancel 0.5 s into its wait" +
                     (ignores ? ", idle NAKs ignored" : ""));
        fresh(kind);
        sim->set_idle_nak_ignored(ignores);
        sim->fault(ReceiverSim::Fault::Late, ACK, int(k) + 1, 3.0);
        bool pressed = false;
        double pressed_at = 0;
        clock.on_read = [&] {
            if (pressed) return;
            size_t c = 0;
            for (const SimPacket& p : frames_in(sim->received_raw())) c += p.id != ACK && p.id != NAK;
            if (c > k && pressed_at == 0) pressed_at = clock.t + 0.5;
            if (pressed_at > 0 && clock.t >= pressed_at) core::op_abort = true, pressed = true;
        };
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        const bool cut = guarded(clock, [&] { upload(kind); });
        clock.on_read = nullptr;
        EXPECT_FALSE(cut);
        if (pressed) {
            EXPECT_LT(clock.t - pressed_at, 12.0) << "the job went on long after the cancel";
        }
        EXPECT_EQ(judge(kind, op2()), "") << op2();
    }

    // The ids of the unit's packets (not ACK or NAK) in the clean upload of `kind`.
    std::vector<int> unit_packets(Kind kind)
    {
        reference(kind);
        fresh(kind);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        guarded(clock, [&] { upload(kind); });
        std::vector<int> ids;
        for (const SimPacket& p : frames_in(sim->sent_raw()))
            if (p.id != ACK && p.id != NAK) ids.push_back(p.id);
        return ids;
    }

    // The upload of `kind` with `arm` set on the fresh unit: judged true, and (strict) told sent
    // with the unit holding the upload once.
    void run_upload(Kind kind, const std::string& what, bool strict, const std::function<void(ReceiverSim&)>& arm)
    {
        SCOPED_TRACE(std::string(kind_name(kind)) + " at " + std::to_string(baud) + " baud" +
                     (protocols.empty() ? "" : ", " + protocols[1] + "/" + protocols[2]) + ", " + what);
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
            EXPECT_EQ(held(kind), reference(kind).held);
        }
    }
};

}   // namespace speed
