// Route transfers: the job "R_L" (also run within "W_L") and the route half of "W_S".
#include "link/diag.h"
#include "core/count_text.h"
#include "core/progress.h"
#include "core/bytes.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "geo/sphere.h"
#include "link/link.h"
#include "link/pie.h"
#include "link/transfers.h"
#include "link/wpt_codec.h"
#include "link/xfer_common.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>

namespace rlink {

using namespace xfer;

namespace {

// Two positions agree when they differ in nothing but the lowest 10 bits of each coordinate.
bool agree(const core::pos_rec& a, const core::pos_rec& b)
{
    return ((uint32_t(a.lat) ^ uint32_t(b.lat)) >> 10) == 0 && ((uint32_t(a.lon) ^ uint32_t(b.lon)) >> 10) == 0;
}

// A received route point against the waypoints that existed before the download (0 .. hi);
// returns the key the route takes.
std::string settle(core::wp_in_rec w, int hi)
{
    std::string key = core::wayp_key(w.name.str(), w.comment);
    int f = core::wayp_find(key, -1, hi);
    if (f >= 0) {
        if (agree(core::wayp[f].pos(), w.pos)) return core::wayp_name(f);
        for (int o = 0; o <= hi; ++o)
            if (o != f && agree(core::wayp[o].pos(), w.pos)) return core::wayp_name(o);
        if (!w.comment.empty() && w.comment[0] == '@') {
            core::wayp_rec& t = core::wayp[f];
            t.set_pos(w.pos);
            t.set_comment(w.comment);
            t.time = w.time;
            t.prox = w.prox;
            t.symb = static_cast<int16_t>(w.symb_disp & 0xFF);
            t.disp_mode = static_cast<int16_t>(w.symb_disp / 256);
            geo::dist_dir_int(t.pos(), core::refp_pos, t.dist, t.bear);
            t.draw_x = 0;
            // the reference point follows its waypoint, as in the insertion's overwrite
            core::refp_follow(t.name(), t.pos());
            core::wayp_line_renew(f);   // its line shows the new comment and measures
            return core::wayp_name(f);
        }
    }
    core::wayp_einfueg(w, -3);
    return core::wayp_key(w.name.str(), w.comment);
}

// The instruction token of a received link: ident and class letter.
std::string link_token(const std::string& packet)
{
    // the data alone: the checksum and the frame's end are no part of the ident
    std::string data = packet.size() >= 6 ? packet.substr(3, packet.size() - 6) : std::string();
    int cls = data.empty() ? 3 : static_cast<unsigned char>(data[0]);
    std::string rest = data.size() > 20 ? data.substr(20) : std::string();
    std::string ident = vb::left(vb::trim(str_cut_nul(rest)), 18);
    switch (cls) {
    case 0: return ident + "&A";
    case 1: return ident + "&B";
    case 2: return ident + "&C";
    case 255: return ident + "&D";
    default: return ident;
    }
}

std::string header_data(int dtype, int number, const std::string& name)
{
    std::string n = vb::trim(name);
    if (dtype == 202) return n + std::string(1, '\0');
    return std::string(1, static_cast<char>(number & 0xFF)) + core::pad_right(n + std::string(1, '\0'), 20);
}

std::string link_data(const std::string& token)
{
    int cls = 3;
    std::string ident = token;
    if (token.size() >= 2) {
        long p = vb::instr("&A&B&C&D", vb::right(token, 2));
        if (p > 0 && p % 2 == 1) {
            const int classes[] = {0, 1, 2, 255};
            cls = classes[(p - 1) / 2];
            ident = vb::left(token, long(token.size()) - 2);
        }
    }
    return core::int_to_bin(static_cast<int16_t>(cls)) + std::string(6, '\0') + std::string(12, '\xFF') + ident +
           std::string(1, '\0');
}

// Route header, route waypoint and (with A201) link types the program has layouts for.
bool route_types_refused()
{
    return type_refused(gar_prot(3, 1), {200, 201, 202}) || wpt_type_refused(gar_prot(3, 2)) ||
           (gar_prot(3, 0) == 201 && type_refused(gar_prot(3, 3), {210}));
}

// The table indexes of the routes added with the keys `keys` (a route equal to an older one is
// that one, the table keeps one of them), each once, in that order.
std::vector<int> routes_of(const std::vector<std::string>& keys, int before)
{
    std::vector<int> v;
    for (const std::string& k : keys) {
        int f = -1;
        for (int i = before + 1; i <= core::rou_anz && f < 0; ++i)
            if (core::rou[size_t(i)].keys == k) f = i;
        for (int i = 0; i <= std::min(before, core::rou_anz) && f < 0; ++i)
            if (core::rou[size_t(i)].keys == k) f = i;
        if (f >= 0 && std::find(v.begin(), v.end(), f) == v.end()) v.push_back(f);
    }
    return v;
}

std::string route_names(const std::vector<int>& routes)
{
    std::string list;
    for (int i : routes) {
        if (!list.empty()) list += ", ";
        list += vb::trim(core::rou[size_t(i)].name.str());
    }
    return list;
}

// The routes of a download that lost records, as the table names them now: the routes added
// with the keys `short_keys`; unless every loss is `placed`, every other route of the download
// (those after index `before`) may have lost records too. The texts, each with a blank in front;
// "" for none.
std::string incomplete_routes(const std::vector<std::string>& short_keys, int before, bool placed)
{
    const std::vector<int> known = routes_of(short_keys, before);
    std::vector<int> maybe;
    if (!placed)
        for (int i = before + 1; i <= core::rou_anz; ++i)
            if (std::find(known.begin(), known.end(), i) == known.end()) maybe.push_back(i);
    std::string t;
    if (!known.empty()) t += " " + core::lang_text(9131, route_names(known));
    if (!maybe.empty()) t += " " + core::lang_text(9132, route_names(maybe));
    return t;
}

// A route header the download may have lost leaves its points in the route before it, and its
// route missing. Such a loss is placed, under A201, where two points meet without the link
// between them (the routes added with the keys `joined_keys`: a header or that link was lost);
// unless every loss is placed, any route of the download (after index `before`) may hold
// another's points. "" when no header can have been lost.
std::string header_lost_note(const std::vector<std::string>& joined_keys, int before, bool placed)
{
    std::vector<int> routes = routes_of(joined_keys, before);
    if (!placed)
        for (int i = before + 1; i <= core::rou_anz; ++i)
            if (std::find(routes.begin(), routes.end(), i) == routes.end()) routes.push_back(i);
    if (routes.empty()) return "";
    std::sort(routes.begin(), routes.end());
    return core::lang_text(routes.size() == 1 ? 9136 : 9137, route_names(routes));
}

// The table index of a route key's waypoint, -1 when none.
int key_index(const std::string& key)
{
    int i = core::route_key_find(key);
    if (i < 0) i = core::wayp_find(key, -1, core::wayp_anz);
    return i;
}

}   // namespace

void G_R_Lesen()
{
    try {
        const int hi = core::wayp_anz;
        const int routes_before = core::rou_anz;
        const std::optional<std::string> started = job_start();
        if (!started) return;
        const std::string prod = *started;
        // the protocol and its types first: nothing is asked of a receiver whose routes cannot be read
        const int proto = gar_prot(3, 0);
        if (protocol_refused(proto, {200, 201})) return;
        if (route_types_refused()) return;
        int announced = 0, stored = 0;
        LoopEnd end_dl;
        if (!download(Cmnd_Transfer_Rte, core::packets_receiving_texts, prod, rou_packets, -1, announced, stored, end_dl)) return;
        progress(core::lang_text(2700));
        if (diag_once) {
            diag_write("diag_r.txt", rou_packets, stored, {}, 0, "End Routes");
            diag_once = false;
        }

        const int htype = gar_prot(3, 1), wtype = gar_prot(3, 2);
        const bool links = gar_prot(3, 3) == 210;
        core::rou_rec rec, rec0;
        core::rou_rec* cur = &rec;
        bool cur_is_0 = false;
        // Which routes lost records. A point left out is known by its route. Records the download
        // lost show, under A201, where a route breaks its order (header, point, then link and
        // point in turn); that is looked at only when records are known to be missing.
        // a download that lost only the receiver's Xfer_Cmplt has every record
        const bool lost = (end_dl.broken && !end_dl.end_lost) || end_dl.extra || end_dl.doubt || stored != announced;
        const bool ordered = lost && proto == 201;
        bool short_rec = false, short_rec0 = false;
        bool* cur_short = &short_rec;
        bool joined_rec = false, joined_rec0 = false;   // two points met without a link (a header may be lost)
        bool* cur_joined = &joined_rec;
        int gaps = 0;   // records found missing by the order
        int last = 0;   // the last record of the route: 0 none, 1 point, 2 link
        auto gap = [&] {
            ++gaps;
            *cur_short = true;
        };
        std::vector<std::string> short_keys;    // the keys of the incomplete routes as added
        std::vector<std::string> joined_keys;   // ... of those where a header may have been lost
        auto add = [&](core::rou_rec& r, bool incomplete, bool joined) {
            const int was = core::rou_anz;
            core::rou_add(r);
            if (core::rou_anz <= was) return;
            if (incomplete) short_keys.push_back(core::rou[size_t(core::rou_anz)].keys);
            if (joined) joined_keys.push_back(core::rou[size_t(core::rou_anz)].keys);
        };
        int headers = 0;
        int bad = 0;              // route points whose position cannot exist: damaged on the way, left out
        ShortRecords shorts;      // records their type does not fit: left out (and counted in bad) too
        bool after_bad = false;   // the link behind a point left out goes with it
        int points = 0;           // route points taken
        bool full = false;        // the waypoint table filled up: the rest is not taken
        // The route points' lines are appended and put in order once, as in a file read.
        core::WaypListBox::Batch list_order{core::wayp_box};
        for (int i = 0; i < stored; ++i) {
            const std::string& p = rou_packets[size_t(i)];
            const int id = reply_id(p);
            const bool link_dropped = after_bad;
            after_bad = false;
            std::string data = p.size() >= 6 ? p.substr(3, p.size() - 6) : std::string();
            if (id == pid_l002(Pid_Rte_Hdr)) {
                if (ordered && last == 2) gap();   // a route that ends with a link lost its last point
                if (!cur_is_0) add(rec, short_rec, joined_rec);
                ++headers;
                int number = 1;
                std::string name;
                // a header its type does not fit still begins a route (its points are not the
                // route's before), without a name and not as route 0
                const bool whole = record_whole(RecordKind::RouteHeader, htype, data);
                if (!whole) {
                    ++bad;
                    shorts.add(htype);
                } else if (htype == 200 || htype == 201) {
                    number = data.empty() ? 0 : static_cast<unsigned char>(data[0]);
                    if (htype == 201) {
                        std::string c = data.size() > 1 ? data.substr(1, 20) : std::string();
                        name = str_cut_nul(c);
                    }
                } else if (htype == 202) {
                    name = str_cut_nul(data);
                }
                cur_is_0 = whole && (htype == 200 || htype == 201) && number == 0;
                cur = cur_is_0 ? &rec0 : &rec;
                cur_short = cur_is_0 ? &short_rec0 : &short_rec;
                *cur_short = !whole;
                cur_joined = cur_is_0 ? &joined_rec0 : &joined_rec;
                *cur_joined = false;
                last = 0;
                *cur = core::rou_rec{};
                cur->name = core::pad_right(name, 16);
            } else if (id == pid_l002(Pid_Rte_Wpt_Data)) {
                if (ordered && last == 1) {
                    // two points without the link between them: the link was lost, or the header
                    // of the route that the second point begins
                    gap();
                    *cur_joined = true;
                }
                last = 1;
                bool whole = true;
                core::wp_in_rec w = gar_wpt_decode(p, wtype, &whole);
                if (!whole) shorts.add(wtype);
                if (!whole || !geo::pos_possible(w.pos)) {
                    ++bad;
                    *cur_short = true;
                    after_bad = true;
                    continue;
                }
                try {
                    cur->keys += settle(std::move(w), hi) + "$";
                } catch (const core::WaypTableFull&) {
                    // The route so far and those before it stay; no further points are taken.
                    list_order.end();
                    core::wayp_full_report(points);
                    full = true;
                    break;
                }
                ++points;
            } else if (id == Pid_Rte_Link_Data) {
                if (ordered && last != 1) gap();   // a link that follows no point
                last = 2;
                if (links && !link_dropped) {
                    if (cur->instructions.empty()) cur->instructions = "$";
                    // a link its type does not fit gives its point no instruction
                    if (record_whole(RecordKind::RouteLink, 210, data)) {
                        cur->instructions += link_token(p) + "$";
                    } else {
                        ++bad;
                        shorts.add(210);
                        *cur_short = true;
                        cur->instructions += "$";
                    }
                }
            }
        }
        if (!full && ordered && last == 2) gap();
        add(rec, short_rec, joined_rec);
        add(rec0, short_rec0, joined_rec0);
        core::route_table_check();
        list_order.end();
        core::wp_in_rec end;
        core::wayp_einfueg(end, 2);
        rou_packets.assign(1, std::string());

        if (full) result(core::lang_text(core::count_text(core::wp_taken_full_texts, points), core::wayp_max + 1, points));
        else if (!lost && bad == 0)
            result(end_dl.end_lost ? core::lang_text(core::count_text(core::end_lost_records_texts, announced), announced) : core::lang_text(core::count_text(core::routes_received_texts, headers), headers));
        else {
            // every record lost is placed when the order shows as many gaps as records are missing
            const bool placed = !lost ||
                                (!end_dl.broken && !end_dl.extra && !end_dl.doubt && gaps >= announced - stored);
            result(core::lang_text(core::count_text(core::records_received_of_texts, announced), stored - bad, announced) + shorts.note() +
                   incomplete_routes(short_keys, routes_before, placed));
            // a header that may be lost is told on the second line; the result line keeps its form
            if (lost) {
                const std::string note = header_lost_note(joined_keys, routes_before, placed);
                if (!note.empty()) {
                    core::job_window().report_lines(2);
                    result2(note);
                }
            }
        }
        core::wp_count_show();
        if (hooks.route_sort) hooks.route_sort();
        core::route_list_map_fill();
    } catch (const std::exception& e) {
        platform::report_error(e, "G_R_Lesen");
    }
    platform::set_wait_cursor(false);
}

void G_R_Schreiben()
{
    const SendChoice ch = send_choice();
    if (!ch.ausw_r) return;
    try {
        const std::optional<std::string> started = job_start();
        if (!started) return;
        const std::string prod = *started;
        const int proto = gar_prot(3, 0);
        if (protocol_refused(proto, {200, 201})) return;
        if (route_types_refused()) return;
        auto chosen = [&](int i) { return !ch.ausw_rm || (size_t(i) < ch.routes_m.size() && ch.routes_m[size_t(i)]); };

        int total = 0, routes = 0;
        bool asked = false;
        for (int i = 0; i <= core::rou_anz; ++i) {
            if (!chosen(i)) continue;
            const core::rou_rec& rt = core::rou.at(size_t(i));
            const int n = core::token_count(rt.keys, '$');
            if (n > core::max_wp_rou && !asked) {
                asked = true;
                if (!over_limit_ok(2750, n)) return;
            }
            total += 1 + n;
            if (proto == 201 && n > 0) total += n - 1;
            ++routes;
            for (core::Tokens t(rt.keys, '$'); !t.empty();) {
                const std::string k(t.next());
                if (key_index(k) < 0) {
                    platform::msgbox(core::lang_text(2770, vb::left(k, 6), i + 1), platform::vbCritical);
                    return;
                }
            }
        }
        if (routes > core::max_rou && !over_limit_ok(2780, routes)) return;

        auto report = [&](const std::string& text) {
            if (ch.ausw_w) {
                core::job_window().report_lines(2);
                result2(text);
            } else {
                result(text);
            }
        };
        // nothing to send: no transfer is begun (a Records packet would leave it open)
        if (total <= 0) {
            progress_unit(core::count_text(core::routes_sending_texts, routes), prod, routes);
            report(core::lang_text(2800));
            return;
        }

        std::string r = gar_send(Pid_Records, core::int_to_bin(static_cast<int16_t>(total)), Pid_Ack_Byte, false);
        if (r.empty()) r = "  ";
        int number = ch.gar_v;
        progress_unit(core::count_text(core::routes_sending_texts, routes), prod, routes);
        gar_pie(0);

        const int htype = gar_prot(3, 1), wtype = gar_prot(3, 2);
        const bool links = gar_prot(3, 3) == 210 && proto == 201;
        int sent = 0, ri = -1, cuts = 0;
        bool pending = false;   // the last packet went out without its ACK
        // copies of the route being sent and the fields still to send
        std::string keys, instr;
        core::Tokens key_tokens({}, '$'), instr_tokens({}, '$');
        {
            platform::WaitCursor wait;
            while (reply_id(r) == Pid_Ack_Byte) {
                gar_pie(float(sent + 1) / float(total));
                if (key_tokens.empty()) {
                    do ++ri;
                    while (ri <= core::rou_anz && !chosen(ri));
                    if (ri > core::rou_anz) break;
                    keys = core::rou[size_t(ri)].keys;
                    instr = core::rou[size_t(ri)].instructions;
                    key_tokens = core::Tokens(keys, '$');
                    instr_tokens = core::Tokens(instr, '$');
                    instr_tokens.next();   // the first point's token
                    int nr = number == core::max_rou ? 0 : number;
                    r = gar_send(Pid_Rte_Hdr, header_data(htype, nr, core::rou[size_t(ri)].name.str()), Pid_Ack_Byte,
                                 true);
                    ++number;
                } else {
                    const std::string k(key_tokens.next());
                    int wi = key_index(k);
                    if (wi < 0) break;   // the waypoint went away since the check
                    bool cut = false;
                    r = gar_send(Pid_Rte_Wpt_Data, gar_wpt_encode(core::wayp[wi], wtype, &cut), Pid_Ack_Byte, true);
                    cuts += cut;
                    if (!key_tokens.empty() && links && reply_id(r) == Pid_Ack_Byte) {
                        ++sent;
                        r = gar_send(Pid_Rte_Link_Data, link_data(std::string(instr_tokens.next())), Pid_Ack_Byte,
                                     true);
                    }
                }
                // a packet counts as sent once the receiver acknowledged it
                if (reply_id(r) != Pid_Ack_Byte) {
                    pending = true;
                    break;
                }
                ++sent;
                if (sent > total || core::op_abort) break;
            }
        }
        // the routes count as sent once the receiver took the end of the upload
        const bool ended = upload_end(Cmnd_Transfer_Rte, true);
        std::string text = sent != total ? upload_short(sent, total, pending)
                           : ended       ? core::lang_text(core::count_text(core::routes_sent_texts, routes), routes)
                                         : upload_end_unconfirmed(sent, total);
        if (cuts > 0) text += " " + core::lang_text(core::count_text(core::comments_cut_texts, cuts), cuts);
        report(text);
        core::wp_count_show();
    } catch (const std::exception& e) {
        platform::report_error(e, "G_R_Schreiben");
    }
    platform::set_wait_cursor(false);
}

}   // namespace rlink
