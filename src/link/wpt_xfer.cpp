// Waypoint and proximity waypoint transfers: the jobs "W_L" and the waypoint half of "W_S".
#include "link/diag.h"
#include "core/progress.h"
#include "core/bytes.h"
#include "core/count_text.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "formats/wpjobs.h"
#include "link/link.h"
#include "link/pie.h"
#include "link/transfers.h"
#include "link/wpt_codec.h"
#include "link/xfer_common.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <unordered_set>

namespace rlink {

using namespace xfer;

namespace {

// A proximity upload replaces the unit's whole proximity list. When the unit holds some (its
// Records answer `r` counts them) the user is told so first; false on Cancel. The download the
// unit offered is refused either way.
bool prx_replace_ok(const std::string& r, int sending)
{
    const int held = records_count(r);
    records_refuse(Cmnd_Transfer_Prx, r);
    if (held <= 0) return true;
    return platform::msgbox(core::lang_text(2925, held, sending) + core::crlf + core::lang_text(2760),
                            platform::vbOKCancel | platform::vbExclamation | platform::vbDefaultButton2) !=
           platform::vbCancel;
}

// Keeps the main list's handlers idle while the job adds lines, and always lets go again.
struct SelectBusy {
    SelectBusy() { core::wp_select_busy = true; }
    ~SelectBusy() { core::wp_select_busy = false; }
};

// The waypoint indexes of the main list's lines in list order: every line, or the marked ones.
// Without the window's list the table's order stands in for it.
std::vector<int> list_items(bool only_marked)
{
    std::vector<int> v;
    int n = core::main_list_count();
    if (n == 0 && !only_marked) {
        for (int i = 0; i <= core::wayp_anz; ++i) v.push_back(i);
        return v;
    }
    for (int l = 0; l < n; ++l) {
        if (only_marked && !core::main_list_marked(l)) continue;
        int i = core::main_list_item(l);
        if (i >= 0 && i <= core::wayp_anz) v.push_back(i);
    }
    return v;
}

// How an upload loop ended.
struct Sent {
    int acked = 0;          // packets the receiver acknowledged
    bool pending = false;   // the last packet went out without an ACK: the receiver may hold it
    int cut = 0;            // comments cut to what the receiver's data type holds
};

// Sends the waypoints `items` (at most `count`) as packets `pid` of data type `dtype`, each
// after an ACK of the one before (`r` holds the last reply). An empty reply becomes two blanks,
// so that the next ACK check stops the loop.
Sent upload_loop(const std::vector<int>& items, int count, int pid, int dtype, std::string& r)
{
    platform::WaitCursor wait;
    Sent s;
    for (int i : items) {
        if (reply_id(r) != Pid_Ack_Byte || s.acked >= count) break;
        gar_pie(float(s.acked + 1) / float(count));
        bool cut = false;
        r = gar_send(pid, gar_wpt_encode(core::wayp[i], dtype, &cut), Pid_Ack_Byte, true);
        s.cut += cut;
        if (r.empty()) r = "  ";
        if (reply_id(r) == Pid_Ack_Byte) ++s.acked;
        else s.pending = true;
        if (core::op_abort) break;
    }
    return s;
}

}   // namespace

int records_count(const std::string& reply)
{
    if (reply.size() < 5 || reply_id(reply) != pid_l002(Pid_Records)) return 0;
    return core::bin_to_int(reply.substr(3, 2));
}

void transfers_reset()
{
    wp_packets.clear();
    prx_packets.clear();
    rou_packets.clear();
    codec_reset();
}

void G_W_lesen()
{
    SelectBusy busy_guard;
    try {
        // a list to be replaced (formats::wp_replace_pending) counts as none: it goes with the
        // first waypoint received, and stays when none comes
        const bool had_waypoints = core::wayp_anz >= 0 && !formats::wp_replace_pending;
        core::JobWindow& op = core::job_window();
        const std::optional<std::string> started = job_start();
        if (!started) return;
        const std::string prod = *started;

        // the protocol and its types first: nothing is asked of a receiver whose records cannot be read
        if (protocol_refused(gar_prot(2, 0), {100})) return;
        const bool prox = gar_prot(5, 0) == 400;
        if (wpt_type_refused(gar_prot(2, 1)) || (prox && prx_type_refused(gar_prot(5, 1)))) return;
        int announced = 0, stored = 0;
        LoopEnd end_wp;
        if (!download(Cmnd_Transfer_Wpt, core::wp_receiving_texts, prod, wp_packets, Pid_Wpt_Data, announced, stored, end_wp)) return;
        if (end_wp.broken) {
            result(core::lang_text(2680));
            return;
        }
        // what came is kept, but a count that disagrees with the announced one is no success
        bool incomplete = end_wp.extra || end_wp.doubt || stored != announced;
        std::string incomplete_text = core::lang_text(core::count_text(core::records_received_of_texts, announced), stored, announced);
        if (incomplete) result(incomplete_text);

        // proximity waypoints; a part that did not finish is told after the waypoints' own
        // shortfall, or alone when the waypoints came whole
        int prx_kept = 0, prx_announced = 0;
        bool prx_broken = false;
        std::string prx_text;
        auto job_text = [&] {
            if (!incomplete) return prx_text;
            return prx_text.empty() ? incomplete_text : incomplete_text + " " + prx_text;
        };
        if (prox) {
            std::string r = gar_request(Pid_Command_Data, Cmnd_Transfer_Prx, Pid_Records);
            if (r.empty()) {
                platform::msgbox(core::lang_text(2880), platform::vbCritical);
                prx_text = core::lang_text(2880);
                result(job_text());
            } else if (int pc = records_count(r); pc < 1) {
                records_none(Pid_Prx_Wpt_Data, true);
            } else {
                prx_announced = pc;
                op.cls();
                progress(core::lang_text(core::count_text(core::prox_receiving_texts, pc), pc));
                gar_pie(0);
                prx_packets.assign(size_t(pc), std::string());
                int got = 0;
                LoopEnd end_prx;
                {
                    platform::WaitCursor wait;
                    got = download_loop(prx_packets, pc, Pid_Prx_Wpt_Data, -1, end_prx);
                }
                // a part that broke off (the receiver fell silent) keeps the waypoints, which
                // came whole, and what came of it; its own text tells the break, or that only
                // the end of the transfer did not come
                prx_broken = end_prx.broken && !end_prx.end_lost;
                if (end_prx.end_lost) {
                    prx_text = core::lang_text(core::count_text(core::end_lost_prox_texts, pc), pc);
                    result(job_text());
                } else if (prx_broken || end_prx.extra || end_prx.doubt || got != pc) {
                    // told apart from the waypoints' 9110
                    prx_text = core::lang_text(prx_broken ? 9138 : core::count_text(core::prox_received_of_texts, pc), got, pc);
                    result(job_text());
                }
                prx_kept = got;
                const std::string keep_q = core::lang_text(core::count_text(core::prox_keep_texts, got), got);
                if ((!prx_broken || got > 0) &&
                    platform::msgbox(keep_q, platform::vbYesNo | platform::vbQuestion) != platform::vbYes)
                    prx_kept = 0;
            }
        }

        progress(core::lang_text(2700));
        op.refresh();
        if (diag_once) diag_write("diag_w.txt", wp_packets, stored, prx_packets, prx_kept, "End");

        // decoding, after the whole transfer; a record whose position cannot exist was damaged
        // on the way: it is left out and the download is not complete
        const int wtype = gar_prot(2, 1), ptype = gar_prot(5, 1);
        std::vector<core::wp_in_rec> prx;
        int prx_bad = 0;
        ShortRecords prx_short, wp_short;   // records their type does not fit: left out as well
        if (prox)
            for (int k = 0; k < prx_kept; ++k) {
                bool whole = true;
                core::wp_in_rec p = gar_wpt_decode(prx_packets[size_t(k)], ptype, &whole);
                if (!whole) prx_short.add(ptype);
                if (whole && geo::pos_possible(p.pos)) prx.push_back(std::move(p));
                else ++prx_bad;
            }
        int bad = 0;
        const int mode = had_waypoints ? -3 : -1;
        std::vector<core::wp_in_rec> taken;
        taken.reserve(size_t(stored));
        std::vector<bool> prx_given(prx.size(), false);   // its distance went to a waypoint received
        for (int i = 0; i < stored; ++i) {
            bool whole = true;
            core::wp_in_rec w = gar_wpt_decode(wp_packets[size_t(i)], wtype, &whole);
            if (!whole) wp_short.add(wtype);
            if (!whole || !geo::pos_possible(w.pos)) {
                ++bad;
                continue;
            }
            // the waypoint's own alarm: its name and place (the unit keeps longer names than the
            // list, so a name alone may be another place's alarm under the same six characters)
            for (size_t k = 0; k < prx.size(); ++k) {
                if (!prx_given[k] && prx[k].name == w.name && prx[k].pos == w.pos) {
                    w.prox = prx[k].prox;
                    prx_given[k] = true;
                    break;
                }
            }
            taken.push_back(std::move(w));
        }
        // A kept proximity waypoint whose distance went to no waypoint received (named like none,
        // at another place than the one of its name, or a later alarm under the name and place of
        // one that has its distance) is the unit's alarm of its
        // own (name, position, comment and distance): it goes into the list as a waypoint, so
        // that nothing the user chose to keep is lost, and a later send gives it back. The unit
        // keeps longer names than the list's six characters, so two alarms may come under one
        // name (CLIFF NORTH, CLIFF SOUTH): the later one gets a free name counted up as for any
        // name taken twice (CLIFF, CLIFF2), free among the waypoints and alarms of this download;
        // the insertion then treats it as any waypoint received, and a second download of the
        // same unit finds each alarm under the name it got the first time.
        {
            std::unordered_set<std::string> names;
            for (const auto& w : taken) names.insert(w.name.str());
            const auto name_taken = [&names](const std::string& key) { return names.count(key.substr(0, 6)) > 0; };
            for (size_t k = 0; k < prx.size(); ++k) {
                if (prx_given[k]) continue;   // its distance went to that waypoint
                core::wp_in_rec& p = prx[k];
                std::string n = p.name.str();
                core::wayp_name_unique_if(n, "", name_taken);
                p.name = n;
                names.insert(p.name.str());
                taken.push_back(std::move(p));
            }
        }
        // the list to be replaced goes now that a waypoint is in hand
        if (!taken.empty() && formats::wp_replace_pending) {
            const std::function<void()> replace = std::move(formats::wp_replace_pending);
            formats::wp_replace_pending = nullptr;
            replace();
        }
        // The list's lines are appended and put in order once, as in a file read.
        core::WaypListBox::Batch list_order{core::wayp_box};
        for (size_t j = 0; j < taken.size(); ++j) {
            try {
                core::wayp_einfueg(taken[j], mode);
            } catch (const core::WaypTableFull&) {
                // what went in stays; the list counts as changed since the download began
                list_order.end();
                core::wayp_full_report(int(j));   // the waypoints taken before it
                break;
            }
        }
        list_order.end();
        if (bad > 0) {
            incomplete_text = core::lang_text(core::count_text(core::records_received_of_texts, announced), stored - bad, announced) + wp_short.note();
            incomplete = true;
        }
        if (prx_bad > 0)
            prx_text = core::lang_text(prx_broken ? 9138 : core::count_text(core::prox_received_of_texts, prx_announced),
                                       prx_kept - prx_bad, prx_announced) +
                       prx_short.note();
        core::wp_in_rec end;
        core::wayp_einfueg(end, 3);
        // a cancelled download ends with the summary of what was kept, as any cancelled job
        const std::string text = job_text();
        const bool short_part = !text.empty() && !core::op_abort;
        const std::string wpt_result = short_part ? text : end.comment;
        result(wpt_result);

        wp_packets.assign(1, std::string());
        core::wp_count_show();
        platform::set_wait_cursor(false);
        op.set_visible(false);
        if (platform::msgbox(core::lang_text(2910), platform::vbYesNo | platform::vbQuestion |
                                                        platform::vbDefaultButton2) == platform::vbYes) {
            progress("");
            op.set_visible(true);
            G_R_Lesen();
            // the routes' outcome does not hide a part of the waypoints that did not finish
            // (the routes' second line, when they have one, follows their first)
            if (short_part) {
                const std::string routes = op.report_text(), routes2 = op.report2_text();
                op.report_lines(2);
                result(wpt_result);
                result2(routes2.empty() ? routes : routes + " " + routes2);
            }
        }
        diag_once = false;
    } catch (const std::exception& e) {
        platform::report_error(e, "G_W_lesen");
    }
    platform::set_wait_cursor(false);
}

void G_W_schreiben()
{
    const SendChoice ch = send_choice();
    if (!ch.ausw_w) return;
    try {
        const std::optional<std::string> started = job_start();
        if (!started) return;
        const std::string prod = *started;
        if (protocol_refused(gar_prot(2, 0), {100})) return;
        if (wpt_type_refused(gar_prot(2, 1)) || (gar_prot(5, 0) == 400 && prx_type_refused(gar_prot(5, 1)))) return;
        std::vector<int> items = list_items(ch.ausw_wm);
        int count = ch.ausw_wm ? int(items.size()) : core::wayp_anz + 1;
        // nothing to send: no transfer is begun (a Records packet would leave it open); the
        // proximity waypoints are among these waypoints
        if (count <= 0) {
            progress_unit(core::count_text(core::wp_sending_texts, count), prod, count);
            result(core::lang_text(2870));
            return;
        }
        // the count before: the receiver starts a download with its Records packet, which is
        // ended at once
        std::string r = gar_request(Pid_Command_Data, Cmnd_Transfer_Wpt, Pid_Records);
        const int before = records_count(r);
        // a count before that did not come is not taken for none: the gain after is not told then
        const bool before_known = reply_id(r) == pid_l002(Pid_Records) && r.size() >= 5;
        records_refuse(Cmnd_Transfer_Wpt, r);

        // A proximity part that did not finish leads the job's result, whatever the waypoint
        // part gives.
        std::string prx_short;
        auto finish = [&](const std::string& text) { result(prx_short.empty() ? text : prx_short + " " + text); };
        if (gar_prot(5, 0) == 400) {
            std::vector<int> prx_items;
            for (int i : items)
                if (core::wayp[i].prox > 0) prx_items.push_back(i);
            int prx_count = int(prx_items.size());
            if (prx_count > core::max_prox && !over_limit_ok(2920, prx_count)) prx_count = 0;
            if (prx_count > 0) {
                r = gar_request(Pid_Command_Data, Cmnd_Transfer_Prx, Pid_Records);
                if (r.empty()) {
                    platform::msgbox(core::lang_text(2880), platform::vbCritical);
                    prx_short = core::lang_text(9139, prx_count);
                } else if (!prx_replace_ok(r, prx_count)) {
                    // Cancel: the unit keeps its proximity waypoints; the waypoints follow
                } else {
                    r = gar_send(Pid_Records, core::int_to_bin(static_cast<int16_t>(prx_count)), Pid_Ack_Byte, false);
                    if (r.empty()) {
                        // the receiver may have taken the Records packet (its ACK lost on the way)
                        upload_end(Cmnd_Transfer_Prx, false);
                        result(core::lang_text(1110));
                        return;
                    }
                    progress_unit(core::count_text(core::prox_sending_texts, prx_count), prod, prx_count);
                    gar_pie(0);
                    const Sent sent = upload_loop(prx_items, prx_count, Pid_Prx_Wpt_Data, gar_prot(5, 1), r);
                    // the upload ends before the next command (a receiver may store it only then)
                    const bool ended = upload_end(Cmnd_Transfer_Prx, false);
                    if (sent.acked < prx_count)
                        prx_short = core::lang_text(core::count_text(core::prox_confirmed_of_texts, prx_count), sent.acked, prx_count);
                    else if (!ended) prx_short = core::lang_text(9117, sent.acked, prx_count);
                    r = gar_request(Pid_Command_Data, Cmnd_Transfer_Prx, Pid_Records);
                    if (r.empty()) {
                        finish(core::lang_text(1110));
                        return;
                    }
                    records_refuse(Cmnd_Transfer_Prx, r);
                    if (core::op_abort) {
                        // cancelled before the waypoints: what the unit may hold of the proximity
                        // part is told however far it came, a whole part as sent
                        result(prx_short.empty()
                                   ? core::lang_text(core::count_text(core::prox_sent_cancelled_texts, sent.acked), sent.acked)
                                   : prx_short);
                        return;
                    }
                }
            }
        }

        if (count > core::max_wp && !over_limit_ok(2950, count)) count = 0;
        if (count <= 0) {
            progress_unit(core::count_text(core::wp_sending_texts, count), prod, count);
            finish(core::lang_text(2870));
            return;
        }
        r = gar_send(Pid_Records, core::int_to_bin(static_cast<int16_t>(count)), Pid_Ack_Byte, false);
        if (r.empty()) {
            upload_end(Cmnd_Transfer_Wpt, false);   // as after a proximity Records packet without ACK
            finish(core::lang_text(1110));
            return;
        }
        progress_unit(core::count_text(core::wp_sending_texts, count), prod, count);
        gar_pie(0);
        const Sent sent = upload_loop(items, count, Pid_Wpt_Data, gar_prot(2, 1), r);
        // The upload ends with Xfer_Cmplt, also when it broke off (a receiver may store what it
        // took only then); the count after is asked once the receiver took that end (asked
        // while its upload is open, it tells what it held before).
        const bool ended = upload_end(Cmnd_Transfer_Wpt, false);
        if (sent.acked < count) {
            // a packet without its ACK may still have been stored (only the ACK was lost)
            finish(core::lang_text(core::count_text(sent.pending ? core::wp_confirmed_broken_texts : core::wp_sent_broken_texts, sent.acked), sent.acked));
            return;
        }
        if (!ended) {
            std::string text = upload_end_unconfirmed(sent.acked, count);
            if (sent.cut > 0) text += " " + core::lang_text(core::count_text(core::comments_cut_texts, sent.cut), sent.cut);
            finish(text);
            return;
        }
        r = gar_request(Pid_Command_Data, Cmnd_Transfer_Wpt, Pid_Records);
        if (reply_id(r) != pid_l002(Pid_Records)) {
            // no count: what is known
            std::string text = core::lang_text(core::count_text(core::wp_sent_confirmed_texts, sent.acked), sent.acked);
            if (sent.cut > 0) text += " " + core::lang_text(core::count_text(core::comments_cut_texts, sent.cut), sent.cut);
            finish(text);
        } else {
            const int after = records_count(r);
            // its Xfer_Cmplt ends the download the count command started
            records_refuse(Cmnd_Transfer_Wpt, r);
            std::string text = before_known ? core::lang_text(core::count_text(core::unit_holds_more_texts, after), after, after - before)
                                            : core::lang_text(core::count_text(core::unit_holds_texts, after), after);
            if (sent.cut > 0) text += " " + core::lang_text(core::count_text(core::comments_cut_texts, sent.cut), sent.cut);
            finish(text);
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "G_W_schreiben");
    }
    platform::set_wait_cursor(false);
}

}   // namespace rlink
