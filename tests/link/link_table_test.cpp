// Transfers of every kind in both directions through the program's own jobs, against the receiver
// simulator acting as a unit (it waits for the ACK of each packet it sends), over a seeded noisy
// line: bits flipped, bytes lost or doubled, ACK and NAK frames garbled, each direction on its
// own, paced at 9600 baud, from the identification on. Whatever the line does, a run ends either
// with its success text and every record on the receiving side once, unchanged and in order, or
// with a failure text whose count is true and nothing doubled or changed; each row names how many
// of its runs must complete (all of them on a clean line, and every download with garbled ACKs
// that the receiver refuses).
//
// Records are compared field by field: downloads in the program's tables against the source
// fields, uploads in the packets the receiver stored, read at the offsets of the published record
// layouts (tests/support/garmin_records.h lays out the same fields by hand).
#include "support/c_numbers.h"
#include "core/count_text.h"
#include "app/op.h"
#include "app/op2.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "link/clock.h"
#include "link/ident.h"
#include "formats/trackjobs.h"
#include "link_fixture.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;

namespace {


// ---- the records ---------------------------------------------------------------------------------

constexpr int kWpts = 16;
std::string wname(int k)
{
    char b[16];
    std::snprintf(b, sizeof b, "W%03d", k % 1000);
    return b;
}
int32_t wlat(int k) { return (k + 1) * 52000; }
int32_t wlon(int k) { return -(k + 1) * 41000; }
std::string wcmnt(int k) { return "NOTE " + std::to_string(k); }

Wpt wsrc(int k)
{
    Wpt w;
    w.ident = wname(k);
    w.lat = wlat(k);
    w.lon = wlon(k);
    w.cmnt = wcmnt(k);
    w.smbl = 18;
    w.color = 255;
    return w;
}

// The track: a standing receiver logs equal points one after the other (three without a time,
// two with the same position and time).
struct Pt {
    int32_t lat, lon;
    uint32_t time;   // 0xFFFFFFFF: none
    int alt;
};
std::vector<Pt> track_src()
{
    std::vector<Pt> v;
    for (int k = 0; k < 24; ++k) v.push_back({(k + 1) * 61000, (k + 1) * 37000, 900000u + 10u * uint32_t(k), k});
    for (int k : {11, 12}) v[size_t(k)] = {v[10].lat, v[10].lon, 0xFFFFFFFFu, v[10].alt};
    v[10].time = 0xFFFFFFFFu;
    v[21] = v[20];
    return v;
}

// Routes: route points are waypoints of their own; the second route goes to one waypoint twice.
struct Route {
    std::string name;
    std::vector<int> points;   // waypoint numbers
};
std::vector<Route> routes_src()
{
    return {{"TOUR1", {0, 1, 2, 3, 4}}, {"TOUR2", {5, 6, 6, 7}}, {"TOUR3", {8, 9, 10, 11}}};
}

// ---- signatures: a record as one text of its fields ------------------------------------------------

std::string sig_wpt(const std::string& ident, int32_t lat, int32_t lon, const std::string& cmnt)
{
    return ident + "|" + std::to_string(lat) + "|" + std::to_string(lon) + "|" + cmnt;
}
int32_t s32_at(const std::string& d, size_t at)
{
    int32_t v = 0;
    if (d.size() >= at + 4) std::memcpy(&v, d.data() + at, 4);
    return v;
}
std::string cstr_at(const std::string& d, size_t at)
{
    if (at >= d.size()) return {};
    return std::string(d.c_str() + at);
}
// D108: position at 24 and 28, the ident from 48, the comment after it.
std::string sig_d108(const std::string& d)
{
    const std::string ident = cstr_at(d, 48);
    return sig_wpt(ident, s32_at(d, 24), s32_at(d, 28), cstr_at(d, 48 + ident.size() + 1));
}
// A data packet of an upload as the table writes its records ("" for the others: ACK, NAK,
// Records, Xfer_Cmplt, commands).
std::string upload_sig(const SimPacket& p)
{
    switch (p.id) {
    case 35: return sig_d108(p.data);
    case 29:
    case 99: return "H" + p.data;
    case 98: return "L" + p.data;
    case 30: return "P" + sig_d108(p.data);
    case 34: return "T" + p.data;
    default: return "";
    }
}
std::string sig_pt(int32_t lat, int32_t lon, int32_t time, int alt)
{
    return std::to_string(lat) + "|" + std::to_string(lon) + "|" + std::to_string(time) + "|" + std::to_string(alt);
}

// Answers No to the route question after a waypoint download; any other box is taken (and noted).
using Boxes = test::TransferBoxes;

// ---- the noise -------------------------------------------------------------------------------------

// One row of the table: what the line (and the receiver) does, and how many runs of it must
// complete (percent of the seeds, per direction; a floor below 100 where the line may break a
// transfer off or leave copies that cannot be told from true records).
struct NoiseKind {
    const char* what;
    std::function<void(ReceiverSim&, unsigned)> set;
    int floor_down = 100, floor_up = 100;
    // the track download, whose records include equal neighbours (-1: as floor_down)
    int floor_track_down = -1;
    bool garbled_acks = false;   // the program's ACKs garbled: a garbled ACK costs about one resend
    // seeds, that is runs of each kind of transfer: enough to meet the rare combinations (a light
    // row meets damage in a few runs out of ten)
    unsigned seeds = 24;
};

std::vector<NoiseKind> noise_kinds()
{
    using N = ReceiverSim::Noise;
    const double p = 0.003;
    return {
        {"clean line", [](ReceiverSim&, unsigned) {}},
        {"bits flipped towards the receiver",
         [p](ReceiverSim& s, unsigned k) {
             s.set_line(N{p, 0, 0, 0}, N{}, k);
         },
         90, 75, 70},
        {"bits flipped towards the program",
         [p](ReceiverSim& s, unsigned k) {
             s.set_line(N{}, N{p, 0, 0, 0}, k);
         },
         85, 65, 90},
        {"bytes lost towards the receiver",
         [p](ReceiverSim& s, unsigned k) {
             s.set_line(N{0, p, 0, 0}, N{}, k);
         },
         90, 65, 65},
        {"bytes lost towards the program",
         [p](ReceiverSim& s, unsigned k) {
             s.set_line(N{}, N{0, p, 0, 0}, k);
         },
         85, 60, 90},
        {"bytes doubled towards the receiver",
         [p](ReceiverSim& s, unsigned k) {
             s.set_line(N{0, 0, p, 0}, N{}, k);
         },
         90, 80, 85},
        {"bytes doubled towards the program",
         [p](ReceiverSim& s, unsigned k) {
             s.set_line(N{}, N{0, 0, p, 0}, k);
         },
         85, 80, 90},
        {"10 % of the program's ACK/NAK frames garbled",
         [](ReceiverSim& s, unsigned k) {
             s.set_line(N{0, 0, 0, 0.1}, N{}, k);
         },
         100, 90, -1, true},
        {"10 % of the receiver's ACK/NAK frames garbled",
         [](ReceiverSim& s, unsigned k) {
             s.set_line(N{}, N{0, 0, 0, 0.1}, k);
         },
         90, 90},
        // such a copy and a true record equal to the one before cannot be told apart: a track
        // download (equal points in three places) ends incomplete, truthfully, whenever a copy
        // falls among its records; the others must complete
        {"10 % of the program's ACKs garbled, the receiver resends for them",
         [](ReceiverSim& s, unsigned k) {
             s.set_garbled_resend(true);
             s.set_line(N{0, 0, 0, 0.1}, N{}, k);
         },
         100, 90, 0, true},
        {"two NAKs for a damaged frame, bits flipped towards the receiver",
         [p](ReceiverSim& s, unsigned k) {
             s.set_double_nak(true);
             s.set_line(N{p, 0, 0, 0}, N{}, k);
         },
         90, 75, 70},
        {"all of it both ways",
         [](ReceiverSim& s, unsigned k) {
             s.set_line(N{0.001, 0.001, 0.001, 0.03}, N{0.001, 0.001, 0.001, 0.03}, k);
         },
         90, 40, 75},
        // a unit that resends at once for a garbled reply, with damage towards the program as
        // well: copies and damaged copies among records with equal neighbours
        {"the receiver resends for 10 % garbled ACKs, bytes damaged towards the program",
         [p](ReceiverSim& s, unsigned k) {
             s.set_garbled_resend(true);
             s.set_line(N{0, 0, 0, 0.1}, N{p, p / 2, 0, 0}, k);
         },
         70, 60, 0},
        // 9600 baud both ways: a damaged frame of the program falls apart in two, and the second
        // NAK comes only when the rest of the frame has crossed the line (60-130 ms later)
        {"9600 baud both ways, a damaged frame NAKed once per piece",
         [p](ReceiverSim& s, unsigned k) {
             s.set_pace(true);
             s.set_pace_in(true);
             s.set_split_damage(true);
             s.set_line(N{p, 0, 0, 0}, N{}, k);
         },
         90, 50, 25, false, 8},   // fewer runs: paced bytes make a run take long
        // the identification on a noisy line: a garbled ACK of the product data brings the product
        // data again, not a missing protocol array; the product is one the product table lists
        // with other data types
        {"30 % garbled ACKs during the identification, the receiver resends for them",
         [](ReceiverSim& s, unsigned k) {
             s.set_noisy_identification(true);
             s.set_garbled_resend(true);
             s.set_line(N{0, 0, 0, 0.3}, N{}, k);
         },
         85, 85, 90, true},
        // The mirror of the paced row: the receiver's frames fall apart on their way to the program,
        // each piece a bad frame; the receiver ignores a NAK while no packet of its own waits (as
        // units do).
        {"9600 baud both ways, a damaged frame of the receiver falls apart towards the program",
         [p](ReceiverSim& s, unsigned k) {
             s.set_pace(true);
             s.set_pace_in(true);
             s.set_split_damage(true);
             s.set_idle_nak_ignored(true);
             s.set_line(N{}, N{p, 0, 0, 0}, k);
         },
         75, 25, 75, false, 8},
        // frames that fall apart towards the program at several rates (unpaced: the pieces come
        // together), and both ways
        {"a damaged frame falls apart towards the program, 0.1 % of the bytes",
         [](ReceiverSim& s, unsigned k) {
             s.set_split_damage(true);
             s.set_idle_nak_ignored(true);
             s.set_line(N{}, N{0.001, 0, 0, 0}, k);
         },
         90, 60, 90},
        // (an upload whose end the unit acknowledged in a frame the line damaged completes only
        // through the end sent again: the unit ignores the NAK once its transfer has ended)
        {"a damaged frame falls apart towards the program, 0.3 % of the bytes",
         [p](ReceiverSim& s, unsigned k) {
             s.set_split_damage(true);
             s.set_idle_nak_ignored(true);
             s.set_line(N{}, N{p, 0, 0, 0}, k);
         },
         90, 30, 90},
        {"a damaged frame falls apart towards the program, 0.6 % of the bytes",
         [](ReceiverSim& s, unsigned k) {
             s.set_split_damage(true);
             s.set_idle_nak_ignored(true);
             s.set_line(N{}, N{0.006, 0, 0, 0}, k);
         },
         70, 10, 90},
        {"a damaged frame falls apart both ways, 0.3 % of the bytes, 9600 baud",
         [p](ReceiverSim& s, unsigned k) {
             s.set_pace(true);
             s.set_pace_in(true);
             s.set_split_damage(true);
             s.set_idle_nak_ignored(true);
             s.set_line(N{p, 0, 0, 0}, N{p, 0, 0, 0}, k);
         },
         60, 20, 40, false, 8},
    };
}

enum class Kind { WptDown, RteDown, TrkDown, WptUp, RteUp, TrkUp };
const char* kind_name(Kind k)
{
    switch (k) {
    case Kind::WptDown: return "waypoints down";
    case Kind::RteDown: return "routes down";
    case Kind::TrkDown: return "track down";
    case Kind::WptUp: return "waypoints up";
    case Kind::RteUp: return "routes up";
    case Kind::TrkUp: return "track up";
    }
    return "";
}

// What one run left: its result line, the records on the receiving side and those sent.
struct Outcome {
    std::string text;
    bool success = false;
    std::vector<std::string> got, want;
    int up_sent = -1;   // a broken-off waypoint upload: the count its failure text gives
    // an incomplete transfer's text with the count of records received (or confirmed) of those
    // announced, the count true
    bool counted = false;
    // routes the download kept short that its result line does not name
    std::string unnamed;
};

// The incomplete text with `n` of `of` records, for any n in `true_counts`. A transfer told as
// incomplete (9110, 9111) has fewer than it announced: "incomplete: 12 of 12" is no true count.
bool counted_text(const std::string& text, int number, std::initializer_list<int> true_counts, int of)
{
    for (int n : true_counts) {
        if (n < 0 || ((number == 9110 || number == 9111) && n >= of)) continue;
        if (text == core::lang_text(number, n, of)) return true;
    }
    return false;
}

// The text of an upload that broke off, naming what the unit may hold: the first n confirmed
// records, or the first n or one more (the ACK of the last one sent lost), or none confirmed. The
// unit holds `held` of the `of` records: the text holds true of it, and never says n of n.
bool short_text(const std::string& text, int held, int of)
{
    if (held == 0 && text == core::lang_text(core::count_text(core::records_confirmed_of_texts, of), 0, of)) return true;
    if (held > 0 && held < of && text == core::lang_text(core::count_text(core::records_may_hold_texts, held, of), held, of, held)) return true;
    for (int n : {held - 1, held})
        if (n >= 0 && n < of && text == core::lang_text(core::count_text(core::records_may_hold_pending_texts, n, of), n, of, n)) return true;
    return false;
}

// Tallies per kind and noise, for the closing line.
struct Tally {
    int runs = 0, completed = 0, failed = 0, wrong = 0;
    long garbled = 0, resends = 0;
    long thrice = 0;         // frames of the program sent three times in one exchange
    int wrong_success = 0;   // of the wrong runs, those that said success
    // the receiver's frames the line damaged, the program's NAKs, and the damaged frames whose
    // first NAK came later than an answer's quiet time allows (or never)
    long damaged = 0, naks = 0, late = 0;
};

// The routes of the table that hold other points than the route of that name the receiver sent
// (routes_src), each followed by a blank, unless the result line names it after its count.
std::string routes_unnamed(const std::string& text)
{
    std::string unnamed;
    const size_t names = text.find(". ");   // after the count's sentence
    for (int i = 0; i <= core::rou_anz; ++i) {
        const std::string name = vb::trim(core::rou[size_t(i)].name.str());
        std::string want;
        for (const Route& rt : routes_src())
            if (rt.name == name)
                for (int k : rt.points) want += vb::left(wname(k) + "      ", 6) + "$";
        if (core::rou[size_t(i)].keys == want) continue;
        if (names == std::string::npos || text.find(name, names) == std::string::npos) unnamed += name + " ";
    }
    return unnamed;
}

// True when `a` is `b` with records left out (none doubled, none changed, the order kept).
bool subsequence(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    size_t j = 0;
    for (const auto& x : a) {
        while (j < b.size() && b[j] != x) ++j;
        if (j == b.size()) return false;
        ++j;
    }
    return true;
}

class LinkTable : public test::TransferRuns {
protected:
    // A fresh receiver on port 3, empty tables and memory sizes that ask nothing.
    void fresh()
    {
        fresh_receiver(test::transfer_profile);
        core::max_wp = 1000;
        core::max_rou = 50;
        core::max_wp_rou = 100;
        core::max_track = 10000;
    }

    static void add_wp(int k)
    {
        core::wp_in_rec r;
        r.name = wname(k);
        r.comment = wcmnt(k);
        r.pos = {wlat(k), wlon(k)};
        r.alt = -32768;
        core::wayp_einfueg(r, -1);
    }
    static void batch_end()
    {
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
    }
    Outcome run(Kind kind, Boxes& ui);
    void table(Kind kind, const NoiseKind& nk);
};

Outcome LinkTable::run(Kind kind, Boxes& ui)
{
    Outcome o;
    ui.modal("op", app::Op::run_shown);
    switch (kind) {
    case Kind::WptDown: {
        std::vector<std::string> data;
        for (int k = 0; k < kWpts; ++k) {
            data.push_back(wpt(108, wsrc(k)));
            o.want.push_back(sig_wpt(wname(k), wlat(k), wlon(k), wcmnt(k)));
        }
        sim->set_waypoints(data);
        app::job_run("W_L");
        for (int k = 0; k <= core::wayp_anz; ++k)
            o.got.push_back(sig_wpt(vb::trim(core::wayp[k].name()), core::wayp[k].pos().lat, core::wayp[k].pos().lon,
                                    core::wayp[k].comment()));
        o.text = op2();
        o.success = o.text.find(core::lang_text(2000, kWpts)) != std::string::npos;
        o.counted = counted_text(o.text, 9110, {int(o.got.size())}, kWpts);
        break;
    }
    case Kind::RteDown: {
        std::vector<SimPacket> packets;
        int r = 0;
        for (const Route& rt : routes_src()) {
            packets.push_back({29, rte_hdr(201, ++r, rt.name)});
            o.want.push_back("H" + rt.name);
            for (size_t j = 0; j < rt.points.size(); ++j) {
                if (j > 0) packets.push_back({98, rte_link(3, "")});
                Wpt w = wsrc(rt.points[j]);
                w.cmnt.clear();
                packets.push_back({30, wpt(108, w)});
                o.want.push_back("K" + vb::left(wname(rt.points[j]) + "      ", 6));
            }
        }
        for (int k = 0; k <= 11; ++k) o.want.push_back(sig_wpt(wname(k), wlat(k), wlon(k), ""));
        sim->set_routes(packets);
        app::job_run("R_L");
        for (int i = 0; i <= core::rou_anz; ++i) {
            o.got.push_back("H" + vb::trim(core::rou[size_t(i)].name.str()));
            for (core::Tokens t(core::rou[size_t(i)].keys, '$'); !t.empty();)
                o.got.push_back("K" + std::string(t.next()));
        }
        // the packets the routes kept stand for: header, points and the links between them (a
        // link kept after the last point kept leaves no trace)
        int kept = 0;
        for (int i = 0; i <= core::rou_anz; ++i) {
            const int n = core::token_count(core::rou[size_t(i)].keys, '$');
            kept += 1 + n + std::max(0, n - 1);
        }
        for (int k = 0; k <= core::wayp_anz; ++k)
            o.got.push_back(sig_wpt(vb::trim(core::wayp[k].name()), core::wayp[k].pos().lat, core::wayp[k].pos().lon,
                                    core::wayp[k].comment()));
        o.text = op2();
        o.success = o.text == core::lang_text(core::count_text(core::routes_received_texts, 3), 3);
        // the count, then the routes that lost records
        for (int n : {kept, kept + 1}) {
            const std::string c = core::lang_text(core::count_text(core::records_received_of_texts, int(packets.size())), n, int(packets.size()));
            if (o.text.rfind(c, 0) == 0) o.counted = true;
        }
        o.unnamed = routes_unnamed(o.text);
        // every record came, the unit's end of the transfer did not
        o.counted = o.counted || counted_text(o.text, 9115, {int(packets.size())}, -1);
        break;
    }
    case Kind::TrkDown: {
        std::vector<SimPacket> packets = {{99, trk_hdr("LOG")}};
        for (const Pt& p : track_src()) {
            TrkPt t;
            t.lat = p.lat;
            t.lon = p.lon;
            t.time = p.time;
            t.alt = float(p.alt);
            packets.push_back({34, trk_point(301, t)});
            o.want.push_back(sig_pt(p.lat, p.lon, p.time == 0xFFFFFFFFu ? 0 : int32_t(p.time), p.alt));
        }
        sim->set_track(packets);
        app::job_run("T_L");
        for (int k = 0; k <= core::track_anz; ++k) {
            const core::track_rec& p = core::track_pts[size_t(k)];
            o.got.push_back(sig_pt(p.pos.lat, p.pos.lon, p.time, p.alt));
        }
        o.text = op2();
        o.success = o.text == core::lang_text(2410, int(track_src().size()));
        // the header and the points
        o.counted = counted_text(o.text, 9110, {int(o.got.size()) + 1, o.got.empty() ? 0 : -1}, int(packets.size())) ||
                    counted_text(o.text, 9115, {int(packets.size())}, -1);
        break;
    }
    case Kind::WptUp: {
        for (int k = 0; k < kWpts; ++k) {
            add_wp(k);
            o.want.push_back(sig_wpt(wname(k), wlat(k), wlon(k), wcmnt(k)));
        }
        batch_end();
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        app::job_run("W_S");
        for (const auto& p : sim->uploads())
            if (p.id == 35) o.got.push_back(upload_sig(p));
        o.text = op2();
        // without the count after, what was sent and confirmed
        o.success = o.text == core::lang_text(core::count_text(core::unit_holds_more_texts, kWpts), kWpts, kWpts) || o.text == core::lang_text(core::count_text(core::wp_sent_confirmed_texts, kWpts), kWpts);
        // a broken-off upload names the number acknowledged: the receiver holds that many, or,
        // when the text says so, one more (only the ACK of the last was lost)
        if (o.text == core::lang_text(core::count_text(core::wp_sent_broken_texts, int(o.got.size())), int(o.got.size()))) o.up_sent = int(o.got.size());
        for (int n : {int(o.got.size()), int(o.got.size()) - 1})
            if (n >= 0 && o.text == core::lang_text(core::count_text(core::wp_confirmed_broken_texts, n), n)) o.up_sent = n;
        // all confirmed but the end of the upload
        o.counted = counted_text(o.text, 9114, {int(o.got.size())}, kWpts);
        break;
    }
    case Kind::RteUp: {
        for (int k = 0; k <= 11; ++k) add_wp(k);
        batch_end();
        int nr = 1;
        for (const Route& rt : routes_src()) {
            core::rou_rec rec;
            rec.name = rt.name;
            for (int k : rt.points) rec.keys += vb::left(wname(k) + "      ", 6) + "$";
            rec.colour = 1;
            core::rou.resize(size_t(core::rou_anz + 2));
            core::rou[size_t(++core::rou_anz)] = rec;
            o.want.push_back("H" + u8(nr++) + fixed(cstr(rt.name), 20));
            for (size_t j = 0; j < rt.points.size(); ++j) {
                if (j > 0) o.want.push_back("L" + rte_link(3, ""));
                const int k = rt.points[j];
                o.want.push_back("P" + sig_wpt(wname(k), wlat(k), wlon(k), wcmnt(k)));
            }
        }
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{false, false, true, false, {}, 1}; };
        app::job_run("W_S");
        for (const auto& p : sim->uploads())
            if (p.id == 29 || p.id == 98 || p.id == 30) o.got.push_back(upload_sig(p));
        o.text = op2();
        o.success = o.text == core::lang_text(core::count_text(core::routes_sent_texts, 3), 3);
        // every packet stored was confirmed, but the last may lack its ACK
        o.counted = short_text(o.text, int(o.got.size()), int(o.want.size())) ||
                    counted_text(o.text, 9114, {int(o.got.size())}, int(o.want.size()));
        break;
    }
    case Kind::TrkUp: {
        const std::vector<Pt> src = track_src();
        o.want.push_back("H" + trk_hdr("LOG"));
        for (size_t k = 0; k < src.size(); ++k) {
            const Pt& p = src[k];
            const int32_t time = p.time == 0xFFFFFFFFu ? 0 : int32_t(p.time);   // no time: 0 in the table
            test::track_add(p.lat, p.lon, time, k == 0, k == 0 ? 1 : 0, k == 0 ? "LOG" : "", p.alt);
            TrkPt t;
            t.lat = p.lat;
            t.lon = p.lon;
            t.time = uint32_t(time);
            t.alt = float(p.alt);
            t.new_trk = k == 0;
            o.want.push_back("T" + trk_point(301, t));
        }
        app::job_run("T_S");
        int points = 0;
        for (const auto& p : sim->uploads()) {
            o.got.push_back(upload_sig(p));
            points += p.id == 34;
        }
        o.text = op2();
        o.success = o.text == core::lang_text(core::count_text(core::trackpoints_sent_texts, int(src.size())), int(src.size()));
        // the points confirmed; the last stored may lack its ACK
        o.counted = short_text(o.text, points, int(src.size())) ||
                    counted_text(o.text, 9114, {points}, int(src.size()));
        break;
    }
    }
    return o;
}

void LinkTable::table(Kind kind, const NoiseKind& nk)
{
    const bool down = kind == Kind::WptDown || kind == Kind::RteDown || kind == Kind::TrkDown;
    const char* name = kind_name(kind);
    Tally t;
    for (unsigned seed = 1; seed <= nk.seeds; ++seed) {
        SCOPED_TRACE(std::string(name) + ", " + nk.what + ", seed " + std::to_string(seed));
        fresh();
        nk.set(*sim, seed * 7919u + unsigned(kind));
        const long host_resends = rlink::gar_resends, thrice = rlink::gar_thrice;
        Boxes ui;
        const Outcome o = run(kind, ui);
        ++t.runs;
        t.garbled += sim->garbled_host_acknaks();
        t.resends += sim->resent() + (rlink::gar_resends - host_resends);
        t.thrice += rlink::gar_thrice - thrice;
        const std::vector<double> naks = sim->host_nak_times();
        t.naks += long(naks.size());
        for (double d : sim->damaged_frames()) {
            ++t.damaged;
            const auto first = std::lower_bound(naks.begin(), naks.end(), d);
            if (first == naks.end() || *first - d > 0.5) ++t.late;
        }
        bool right;
        if (o.success) {
            ++t.completed;
            right = o.got == o.want;
            t.wrong_success += right ? 0 : 1;
            EXPECT_EQ(o.got, o.want) << "success with a record missing, doubled or changed: " << o.text;
            for (const auto& b : ui.seen) EXPECT_TRUE(test::matches_text(2910, b)) << b;
        } else {
            ++t.failed;
            // a failure text of the transfer, with a true count, and nothing doubled or changed
            std::vector<std::string> failures = {core::lang_text(2680), core::lang_text(1110)};
            if (!rlink::gar_product_unfinished.empty()) failures.push_back(rlink::gar_product_failure());
            const bool known = std::find(failures.begin(), failures.end(), o.text) != failures.end() ||
                               o.up_sent >= 0 || o.counted;
            EXPECT_TRUE(known) << "not a failure text, or a wrong count: \"" << o.text << "\" with " << o.got.size()
                               << " records on the receiving side";
            EXPECT_EQ(o.unnamed, "") << "routes kept short and not named: " << o.text;
            const bool sub = subsequence(o.got, o.want);
            EXPECT_TRUE(sub) << "a failed run doubled or changed a record: " << ::testing::PrintToString(o.got);
            right = known && sub;
        }
        t.wrong += right ? 0 : 1;
    }
    test::c_printf(
        "[ table    ] %-15s %-82s runs %d, completed %d, failed with a true count %d, wrong %d (after "
        "success %d)",
        name, nk.what, t.runs, t.completed, t.failed - (t.wrong - t.wrong_success), t.wrong, t.wrong_success);
    if (nk.garbled_acks && t.garbled > 0)
        test::c_printf(", garbled ACK/NAK %ld, resends %ld (%.2f each)", t.garbled, t.resends,
                    double(t.resends) / double(t.garbled));
    if (!down) std::printf(", frames sent thrice %ld", t.thrice);
    if (t.damaged > 0)
        test::c_printf(", damaged frames of the receiver %ld, NAKs %ld (%.2f each), NAKed late %ld", t.damaged, t.naks,
                    double(t.naks) / double(t.damaged), t.late);
    std::printf("\n");
    const int floor = !down                                               ? nk.floor_up
                      : kind == Kind::TrkDown && nk.floor_track_down >= 0 ? nk.floor_track_down
                                                                          : nk.floor_down;
    EXPECT_GE(t.completed * 100, floor * t.runs) << "too few runs completed: " << nk.what;
    // a garbled ACK costs about one resend (the ACK again after the receiver's NAK, or the
    // receiver's packet again), not the receiver's tries
    if (nk.garbled_acks && t.garbled > 0) {
        EXPECT_LE(double(t.resends) / double(t.garbled), 1.5) << nk.what;
    }
}

// One test per kind of transfer and row of the table, so that the rows run side by side.
struct Row {
    Kind kind;
    size_t noise;
};
class LinkNoise : public LinkTable, public ::testing::WithParamInterface<Row> {};

TEST_P(LinkNoise, EveryRunIsExactOrFailsWithATrueCount) { table(GetParam().kind, noise_kinds().at(GetParam().noise)); }

std::vector<Row> all_rows()
{
    std::vector<Row> v;
    for (Kind k : {Kind::WptDown, Kind::RteDown, Kind::TrkDown, Kind::WptUp, Kind::RteUp, Kind::TrkUp})
        for (size_t n = 0; n < noise_kinds().size(); ++n) v.push_back({k, n});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Table, LinkNoise, ::testing::ValuesIn(all_rows()), [](const ::testing::TestParamInfo<Row>& i) {
    std::string n = kind_name(i.param.kind);
    for (char& c : n)
        if (c == ' ') c = '_';
    return n + "_" + std::to_string(i.param.noise);
});

}   // namespace

// A unit waits for the ACK of every packet it sends and sends it again until the ACK comes: the
// protocol array at identification, date and time and the Xfer_Cmplt that ends a
// download are acknowledged like the records, so that nothing comes again afterwards.
TEST_F(LinkTable, EveryPacketTheReceiverSendsIsAcknowledged)
{
    fresh();
    std::vector<std::string> data;
    for (int k = 0; k < 3; ++k) data.push_back(wpt(108, wsrc(k)));
    sim->set_waypoints(data);
    sim->set_time(date_time(2025, 12, 9, 12, 0, 0));
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    EXPECT_NE(op2().find(core::lang_text(2000, 3)), std::string::npos) << op2();
    EXPECT_NE(rlink::gar_time(), 0);
    // the receiver's time-out (2 s) several times over (a wait moves the clock a step at a time)
    const double end = clock.t + 10.0;
    while (clock.t < end) clock.wait(end - clock.t);
    EXPECT_EQ(sim->resent(), 0);
}

// Many units send product details (Ext_Product_Data, id 248) after their product data, each
// waiting for its ACK, and the protocol array only then. Unanswered, they keep sending the details
// and never the array, and the program would take the receiver's types from its product table
// (this product's row there names other types). Every transfer, on a clean line, through the jobs.
TEST_F(LinkTable, AUnitThatSendsProductDetailsIsIdentifiedByItsArray)
{
    for (Kind kind : {Kind::WptDown, Kind::RteDown, Kind::TrkDown, Kind::WptUp, Kind::RteUp, Kind::TrkUp}) {
        SCOPED_TRACE(kind_name(kind));
        fresh();
        sim->set_product(29, 200, "GPSMAP 29 Software Version 2.00");
        sim->set_ext_product(3);
        sim->set_idle_nak_ignored(true);
        Boxes ui;
        const Outcome o = run(kind, ui);
        EXPECT_TRUE(o.success) << o.text;
        EXPECT_EQ(o.got, o.want);
        EXPECT_EQ(rlink::gar_prot(0, 1), -1) << "not identified by its protocol array";
        EXPECT_EQ(rlink::gar_prot(4, 2), 301) << "the track point type of the array";
        for (const auto& b : ui.seen) EXPECT_TRUE(test::matches_text(2910, b)) << b;
        EXPECT_EQ(sim->resent(), 0) << "a packet of the receiver went unanswered";
        // the details are no record: each was acknowledged once, at each identification
        int acks_248 = 0;
        for (const auto& p : sim->received()) acks_248 += p.id == 6 && p.data == u16(248);
        EXPECT_GT(acks_248, 0);
        EXPECT_EQ(acks_248 % 3, 0);
    }
}

// A waypoint upload ends with Xfer_Cmplt before the count after is asked: a unit that stores an
// upload only when the host ends it holds the waypoints by then. The count exchanges end without
// waiting for an Xfer_Cmplt a unit that gave its Records packet up does not send (no NAKs into the
// silence), and a unit whose protocol array does not come is not called silent.
TEST_F(LinkTable, WaypointUploadCountsAreAskedOfAnEndedUploadWithoutWaitingForSilence)
{
    fresh();
    sim->set_store_at_end(true);
    sim->set_answer_abort(false);
    sim->set_idle_nak_ignored(true);
    for (int k = 0; k < 5; ++k) add_wp(k);
    batch_end();
    rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    const double start = clock.t;
    app::job_run("W_S");
    EXPECT_EQ(op2(), core::lang_text(core::count_text(core::unit_holds_more_texts, 5), 5, 5));
    EXPECT_EQ(sim->waypoints().size(), 5u);
    int naks = 0;
    for (const auto& p : sim->received()) naks += p.id == 21;
    EXPECT_EQ(naks, 0) << "NAKs sent into an idle receiver";
    EXPECT_LT(clock.t - start, 1.0) << "waited for a reply the receiver does not send";
}

TEST_F(LinkTable, AReceiverWhoseProtocolArrayDoesNotComeIsNotCalledSilent)
{
    fresh();
    // every ACK of the program reaches it garbled, and it sends its product data again for each
    // until it gives up
    sim->set_garbled_resend(true);
    sim->garble_acks(1);
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    EXPECT_EQ(op2(), core::lang_text(9112, "GPS SIM"));
    EXPECT_NE(op2(), core::lang_text(1110));
}

// A frame the receiver refused goes out once more, once: its second NAK reaches the program
// garbled, and a NAK of the program for it would bring the receiver's last answer (that NAK)
// again after the resend, where it looks like a refusal of the copy: the receiver would take the
// packet twice.
TEST_F(LinkTable, ARefusedFrameIsSentAgainOnceWhenASecondNakComesLate)
{
    for (Kind kind : {Kind::TrkUp, Kind::RteUp, Kind::WptUp}) {
        SCOPED_TRACE(kind_name(kind));
        fresh();
        // 9600 baud both ways: the repeated NAK comes after the resend, before the ACK of the copy
        sim->set_pace(true);
        sim->set_pace_in(true);
        sim->refuse_every(4);
        sim->set_garbled_second_nak(true);
        sim->set_answer_delay(0.08);
        Boxes ui;
        const Outcome o = run(kind, ui);
        EXPECT_TRUE(o.success) << o.text;
        EXPECT_EQ(o.got, o.want);
        // what reached the receiver: every packet once, and once more for each refusal
        std::multiset<std::string> arrived, expected(o.want.begin(), o.want.end());
        for (const auto& p : sim->received())
            if (const std::string sig = upload_sig(p); !sig.empty()) arrived.insert(sig);
        int refused = 0;
        for (const auto& p : sim->refused_packets())
            if (const std::string sig = upload_sig(p); !sig.empty()) expected.insert(sig), ++refused;
        EXPECT_GT(refused, 0);
        EXPECT_EQ(arrived, expected) << "a packet reached the receiver a third time, or a refused one never again";
    }
}
// However a frame of the receiver breaks on the line, it is refused with one NAK, sent once the
// line has been quiet for an answer's time after the frame's last byte (of a frame cut short: its
// last byte before the cut): not after the wait's time-out of a second, not once per piece, and
// not again when the late rest comes. 9600 baud both ways; for the NAK the receiver sends its
// packet (or its ACK) again, whole. A record of a waypoint download, and the receiver's ACK of a
// waypoint in an upload.
// The quiet time, from the line: an 8-byte answer at 10 bits a byte and 9600 baud (8.33 ms) and
// the 50 ms a receiver may take to start it, 58.33 ms.
TEST_F(LinkTable, AFrameThatBreaksOnTheLineIsRefusedOnceWhenTheLineFallsQuiet)
{
    using F = ReceiverSim::Fault;
    const struct {
        F fault;
        const char* what;
    } breaks[] = {
        {F::Corrupt, "checksum wrong"},
        {F::LoseStart, "leading DLE lost"},
        {F::LoseEnd, "closing DLE lost"},
        {F::NoEtx, "ETX lost"},
        {F::LongSize, "size byte raised: the frame seems longer"},
        {F::DleInside, "a byte turned into a DLE: the frame falls apart in two"},
        {F::CutLate, "cut, the rest 0.2 s late"},
        {F::NoEnd, "cut, the rest never comes"},
    };
    const double quiet = 8 * 10.0 / 9600.0 + 0.050;
    for (Kind kind : {Kind::WptDown, Kind::WptUp})
        for (const auto& b : breaks) {
            SCOPED_TRACE(std::string(kind_name(kind)) + ": " + b.what);
            fresh();
            sim->set_pace(true);
            sim->set_pace_in(true);
            // the third record; the eighth ACK (after the identification's, the count's and the
            // Records packet's: one of a waypoint)
            sim->fault(b.fault, kind == Kind::WptDown ? 35 : 6, kind == Kind::WptDown ? 3 : 8);
            Boxes ui;
            const Outcome o = run(kind, ui);
            EXPECT_TRUE(o.success) << o.text;
            EXPECT_EQ(o.got, o.want);
            const std::vector<double> damaged = sim->damaged_frames(), naks = sim->host_nak_times();
            ASSERT_EQ(damaged.size(), 1u);
            ASSERT_EQ(naks.size(), 1u) << "one NAK for the damaged frame";
            EXPECT_NEAR(naks[0] - damaged[0], quiet, 0.002) << "the NAK left " << naks[0] - damaged[0] << " s after";
        }
}

// A copy that comes after the ACK of its original, from an exchange in which the program sent two
// NAKs (the receiver answers each with the packet): the receiver may take the ACK of that copy for
// its next packet, and a packet it then holds for acknowledged is lost when the line loses it,
// while the copy makes up the count. Here the third record comes cut, its rest 1.2 s late (a NAK
// at the quiet time and one after the wait's time-out), every answer 0.3 s after what it answers,
// and the line drops a later record. The download is not called complete, and keeps no record
// twice.
TEST_F(LinkTable, ACopyWhoseAckMayHaveBeenTakenForTheNextPacketLeavesTheDownloadIncomplete)
{
    fresh();
    sim->set_answer_delay(0.3);
    sim->fault(ReceiverSim::Fault::CutLate, 35, 3, 1.2);
    sim->fault(ReceiverSim::Fault::Drop, 35, 6);
    Boxes ui;
    const Outcome o = run(Kind::WptDown, ui);
    EXPECT_FALSE(o.success) << o.text;
    EXPECT_TRUE(o.counted) << o.text;
    EXPECT_TRUE(subsequence(o.got, o.want)) << ::testing::PrintToString(o.got);
}

// A waypoint upload to a unit with proximity waypoints is two transfers: the proximity waypoints
// first, then the waypoints. One ACK of a proximity record reaches the program garbled (9600 baud
// both ways; the unit does not answer a NAK while nothing of its own waits, as units do): the
// proximity part stops there. The waypoints still go, and the result line tells how many
// proximity waypoints the unit confirmed, against what it holds; it is never the success line.
TEST_F(LinkTable, ABrokenProximityPartIsToldInTheResult)
{
    const std::vector<std::string> profile = {"P000", "L001", "A010", "A100", "D108", "A201",
                                              "D201", "D108", "D210", "A400", "D403"};
    for (int nth : {1, 2, kWpts}) {
        SCOPED_TRACE("the ACK of proximity record " + std::to_string(nth) + " garbled");
        fresh_receiver(profile);
        core::max_wp = 1000;
        core::max_prox = 1000;
        sim->set_pace(true);
        sim->set_pace_in(true);
        sim->set_idle_nak_ignored(true);
        sim->garble_ack_of(19, nth);
        for (int k = 0; k < kWpts; ++k) {
            core::wp_in_rec r;
            r.name = wname(k);
            r.comment = wcmnt(k);
            r.pos = {wlat(k), wlon(k)};
            r.alt = -32768;
            r.prox = 5;
            core::wayp_einfueg(r, -1);
        }
        batch_end();
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        const int held = int(sim->proximity().size());
        const std::string text = op2();
        // the waypoints went all the same
        EXPECT_EQ(int(sim->waypoints().size()), kWpts);
        EXPECT_NE(text, core::lang_text(core::count_text(core::unit_holds_more_texts, kWpts), kWpts, kWpts));
        // the proximity records confirmed: those the unit holds, but the last it took may lack its
        // ACK; fewer than were sent
        bool told = false;
        for (int n : {held, held - 1})
            told = told || (n < kWpts && text.rfind(core::lang_text(9130, n, kWpts), 0) == 0);
        EXPECT_TRUE(told) << text << " (the unit holds " << held << ")";
        // and the waypoint part's own outcome after it
        EXPECT_NE(text.find(core::lang_text(core::count_text(core::unit_holds_more_texts, kWpts), kWpts, kWpts)), std::string::npos) << text;
    }
}

// A route download that lost a record (the unit announced one record more than came: the one left
// out of the packets below): the result line gives the count and names the routes the loss
// concerns. Under A201 a route's order (header, point, then link and point in turn) shows where
// a record is missing; under A200 it cannot be told, and every route received is named as one
// that may be incomplete. The links name themselves apart: two equal records in a row cannot be
// told from a copy, and a download short of records keeps neither (under A200 the two visits of
// TOUR2 to one waypoint). The routes the table holds against the line: each route kept short is
// named.
TEST_F(LinkTable, ARouteDownloadThatLostARecordNamesTheRoutesItConcerns)
{
    const std::vector<std::string> a200 = {"P000", "L001", "A010", "A100", "D108", "A200", "D201", "D108"};
    struct Row {
        const char* what;
        bool links;
        int left_out;   // the index of the packet that does not come
        int kept;       // the records kept
        int named;      // text 9131 (placed) or 9132 (any may be)
        std::string routes;
    };
    // A201: TOUR1 packets 0-9, TOUR2 10-17 (header, point, link, ...), TOUR3 18-25; A200: TOUR1
    // 0-5, TOUR2 6-10, TOUR3 11-15
    const Row rows[] = {
        {"A201, a point of TOUR2", true, 13, 25, 9131, "TOUR2"},
        {"A201, a link of TOUR2", true, 12, 25, 9131, "TOUR2"},
        {"A201, the last point of TOUR3", true, 25, 25, 9131, "TOUR3"},
        {"A201, the header of TOUR2: its points join TOUR1", true, 10, 25, 9131, "TOUR1"},
        {"A200, a point of TOUR3", false, 13, 14, 9132, "TOUR1, TOUR2, TOUR3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh();
        if (!row.links) fresh_receiver(a200);
        std::vector<SimPacket> packets;
        int r = 0;
        for (const Route& rt : routes_src()) {
            packets.push_back({29, rte_hdr(201, ++r, rt.name)});
            for (size_t j = 0; j < rt.points.size(); ++j) {
                if (j > 0 && row.links) packets.push_back({98, rte_link(3, "L" + std::to_string(j))});
                Wpt w = wsrc(rt.points[j]);
                w.cmnt.clear();
                packets.push_back({30, wpt(108, w)});
            }
        }
        const int announced = int(packets.size());
        packets.erase(packets.begin() + row.left_out);
        sim->set_routes(packets);
        sim->set_announce_delta(1);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("R_L");
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::records_received_of_texts, announced), row.kept, announced) + " " + core::lang_text(row.named, row.routes));
        EXPECT_EQ(routes_unnamed(op2()), "");
    }
}

// A protocol array that comes damaged every time (each copy NAKed until the receiver gives it
// up) is no missing array: what the receiver speaks is not known. Product 29 v2.00 has a row in
// the product table (D101 waypoints, where its array names D108), product 130 none. Every job,
// and both power-off commands, end with the identification: its failure told, nothing else sent,
// nothing stored on either side.
TEST_F(LinkTable, AProtocolArrayDamagedEveryTimeIsNoIdentification)
{
    struct Product {
        int id, version;
        const char* description;
        const char* name;   // as the failure text names it
    };
    const Product products[] = {{29, 200, "GPSMAP 29 Software Version 2.00", "GPSMAP 29"},
                                {130, 250, "GPS KIND Software Version 2.50", "GPS KIND"}};
    auto only_identification = [this] {
        for (const auto& p : sim->received())
            if (p.id != 254 && p.id != 6 && p.id != 21) return false;
        return true;
    };
    for (const Product& pr : products) {
        for (Kind kind : {Kind::WptDown, Kind::RteDown, Kind::TrkDown, Kind::WptUp, Kind::RteUp, Kind::TrkUp}) {
            SCOPED_TRACE(std::to_string(pr.id) + ", " + kind_name(kind));
            fresh();
            sim->set_product(pr.id, pr.version, pr.description);
            sim->set_array_damaged(true);
            Boxes ui;
            const Outcome o = run(kind, ui);
            EXPECT_EQ(o.text, core::lang_text(9112, pr.name));
            EXPECT_TRUE(ui.seen.empty()) << ui.seen.front();   // no box of text 1550
            EXPECT_GT(sim->damaged_frames().size(), 1u);       // the array came more than once
            EXPECT_TRUE(only_identification());
            EXPECT_TRUE(sim->uploads().empty());
            const bool down = kind == Kind::WptDown || kind == Kind::RteDown || kind == Kind::TrkDown;
            if (down) {
                EXPECT_TRUE(o.got.empty()) << ::testing::PrintToString(o.got);
                EXPECT_EQ(core::wayp_anz, -1);
                EXPECT_EQ(core::rou_anz, -1);
                EXPECT_EQ(core::track_anz, -1);
            } else {
                EXPECT_TRUE(sim->waypoints().empty());
                EXPECT_TRUE(sim->routes().empty());
                EXPECT_TRUE(sim->track().empty());
            }
            EXPECT_EQ(rlink::gar_prot(0, 0), 0) << "a link protocol from the product table";
        }
        for (bool panel : {false, true}) {
            SCOPED_TRACE(std::to_string(pr.id) + (panel ? ", power-off (map panel)" : ", power-off"));
            fresh();
            sim->set_product(pr.id, pr.version, pr.description);
            sim->set_array_damaged(true);
            rlink::gar_prot.clear();   // as at the program's start
            Boxes ui;
            if (panel) rlink::gar_off_panel_Click();
            else rlink::gar_off_Click();
            EXPECT_EQ(ui.seen, std::vector<std::string>{core::lang_text(9112, pr.name)});
            EXPECT_TRUE(only_identification());
            EXPECT_TRUE(sim->powered());
        }
    }
    // without retries agreed in the run the damaged array is not NAKed: seen once, it is enough
    fresh();
    rlink::gar_retry = false;
    sim->set_product(29, 200, "GPSMAP 29 Software Version 2.00");
    sim->set_array_damaged(true);
    Boxes ui;
    const Outcome o = run(Kind::WptDown, ui);
    EXPECT_EQ(o.text, core::lang_text(9112, "GPSMAP 29"));
    EXPECT_TRUE(o.got.empty());
    EXPECT_TRUE(only_identification());
}
