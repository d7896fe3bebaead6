#include "link/xfer_common.h"
#include "core/count_text.h"

#include "core/progress.h"
#include "core/bytes.h"
#include "core/globals.h"
#include "core/lang.h"
#include "link/frame.h"
#include "link/ident.h"
#include "link/link.h"
#include "link/pie.h"
#include "link/transfers.h"
#include "core/waypoints.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <filesystem>

namespace rlink::xfer {

int reply_id(const std::string& r) { return r.size() >= 2 ? static_cast<unsigned char>(r[1]) : -1; }

void progress(const std::string& text) { core::job_window().status(text); }

void progress_unit(int text, const std::string& unit, long count)
{
    const std::string name = vb::rtrim(unit);
    // The name goes in as a mark and takes its place afterwards: a "#" in a receiver's name is
    // no place for the count.
    const std::string mark(1, '\x01');
    std::string line = core::lang_text(text, mark, count);
    const size_t at = line.find(mark);
    if (at == std::string::npos) {
        progress(line);
        return;
    }
    if (name.empty()) {
        // a unit without a name: the line reads as the text without one ("name: " goes with it)
        size_t end = at + 1;
        if (end < line.size() && line[end] == ':') ++end;
        while (end < line.size() && line[end] == ' ') ++end;
        line.erase(at, end - at);
        progress(line);
        return;
    }
    line.replace(at, 1, name);
    core::job_window().status_shortened(line, at, name.size());
}
void result(const std::string& text) { core::job_window().report(text); }
void result2(const std::string& text) { core::job_window().report2(text); }

std::optional<std::string> identify()
{
    std::optional<std::string> prod = gar_product(false);
    if (!prod) {
        result(gar_product_failure());
        return std::nullopt;
    }
    if (!gar_prot_usable()) {
        result(core::lang_text(1550, vb::str(gar_prot(0, 2))));
        return std::nullopt;
    }
    return prod;
}

std::optional<std::string> job_start()
{
    core::JobWindow& op = core::job_window();
    op.cls();
    progress(core::lang_text(2658));
    op.refresh();
    return identify();
}

Dedup drop_copies(const std::vector<std::string>& got, int announced, int doubtful)
{
    Dedup d;
    const int n = int(got.size());
    // runs of equal records: [first, first + len)
    struct Run {
        int first, len;
    };
    std::vector<Run> runs;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && got[size_t(i)] == got[size_t(i - 1)]) ++runs.back().len;
        else runs.push_back({i, 1});
    }
    int pairs = 0, runs_with_pairs = 0;
    for (const Run& r : runs) {
        pairs += r.len - 1;
        runs_with_pairs += r.len > 1;
    }
    const int excess = n - announced;
    // how many of each run's repeats go
    std::vector<int> drop(runs.size(), 0);
    if (excess >= doubtful && excess == 0) {
        // as many as announced: every record is a true one
    } else if (excess >= doubtful && excess > 0 && (excess == pairs || (runs_with_pairs == 1 && excess < pairs))) {
        // the copies are told by the counts: every repeat, or that many of the one run's
        for (size_t k = 0; k < runs.size(); ++k) drop[k] = runs[k].len > 1 ? std::min(runs[k].len - 1, excess) : 0;
    } else {
        // too few, copies that several runs could hold, or fewer too many than the copies known
        // to have come (the receiver may have taken the ACK of such a copy for its next packet,
        // which is then lost): no repeat is kept (what is kept is never doubled) and the
        // download is not complete
        for (size_t k = 0; k < runs.size(); ++k) drop[k] = runs[k].len - 1;
        d.exact = false;
    }
    for (size_t k = 0; k < runs.size(); ++k) {
        for (int j = 0; j < runs[k].len - drop[k]; ++j) d.kept.push_back(got[size_t(runs[k].first)]);
        d.dropped += drop[k];
    }
    return d;
}

Dedup download_kept(const std::vector<std::string>& got, int announced, int doubtful, LoopEnd& end)
{
    // A download that broke off did not come to the count the Records packet announced, and a
    // receiver that stops answering the ACKs sends its last packet again and again: the count
    // cannot tell which repeats are copies, so none is kept (as with too few records).
    Dedup d = drop_copies(got, end.broken ? std::max(announced, int(got.size()) + 1) : announced, doubtful);
    // With every repeat taken for a copy, as many records as announced are left only when every
    // record came and no two of them are alike: then only the receiver's Xfer_Cmplt is missing
    // (a receiver that does not hear the last ACK sends its last record again until it gives up).
    end.end_lost = end.broken && int(d.kept.size()) == announced;
    // For the same reason a download that kept as many records as announced after every repeat
    // went is complete, however doubtful its copies were.
    end.doubt = !end.end_lost && !d.exact && int(d.kept.size()) < announced &&
                (int(got.size()) > announced || doubtful > 0);
    return d;
}

int download_loop(std::vector<std::string>& list, int announced, int awaited, int cancel_cmd, LoopEnd& end,
                  const std::function<void(int, const std::string&)>& on_reply)
{
    end = LoopEnd{};
    std::vector<std::string> got;
    int copies = 0;                     // records equal to the one before
    int last = pid_l002(Pid_Records);   // the id the next ACK names
    int passed = 0;                     // other packets in a row
    int doubtful = 0;                   // copies the receiver may have taken an ACK of for its next packet
    long naks_original = 0;             // the program's NAKs in the exchange that brought the last record
    const long unanswered_before = gar_unanswered;
    for (;;) {
        gar_pie(announced > 0 ? float(std::min(int(got.size()), announced)) / float(announced) : 0.0f);
        if (cancel_cmd >= 0 && core::op_abort) gar_send(Pid_Xfer_Cmplt, cancel_cmd, -1, true);
        // the ACK of the packet taken last asks for the next one; any packet ends the wait. A frame
        // that came before that ACK went out cannot answer it: the receiver sent it on its own (a
        // copy) or took an earlier ACK for the packet taken last and went on; it is taken first.
        const long naks_before = gar_naks;
        const bool listened = frame_pending(rx_buf) && !core::op_abort;
        const std::string r = listened ? gar_listen(-1, true)
                                       : gar_send(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(last)), -1, true);
        if (on_reply) on_reply(int(got.size()), r);
        const int id = reply_id(r);
        if (id == Pid_Xfer_Cmplt) {
            gar_ack(r);
            break;
        }
        if (r.empty()) {
            end.broken = true;
            break;
        }
        last = id;                           // every good packet is acknowledged with its own id
        if (id == pid_l002(Pid_Records)) {   // the Records packet again: not a record
            gar_swallow(r, gar_line_time(gar_answer_bytes + r.size()));
            continue;
        }
        if (awaited != -1 && id != pid_l002(awaited)) {
            // as the link passes over such packets, until as many came as it would wait for
            if (++passed > gar_retries) {
                end.broken = true;
                break;
            }
            continue;
        }
        passed = 0;
        const bool copy = !got.empty() && r == got.back();
        // A copy that came after the ACK of its original, when the exchange that brought the
        // original sent more than one NAK: the receiver answers each NAK it takes, so a NAK beyond
        // the one the original answered may have drawn this copy from a receiver that had the ACK
        // already, and the ACK of the copy may then be taken for its next packet.
        if (copy && !listened && naks_original > 1) ++doubtful;
        if (!copy) naks_original = gar_naks - naks_before;
        // After an exchange with a NAK or a bad frame, and after a copy, more copies of the same
        // packet may be on the way, sent before the receiver has the next ACK: they are taken off
        // the line before that ACK goes out (one ACK for them all).
        if (copy) gar_swallow(r, gar_line_time(gar_answer_bytes + r.size()));
        // a receiver that sends copy after copy for ever
        if (int(got.size()) > 2 * announced + 4 * gar_retries) {
            end.broken = true;
            break;
        }
        got.push_back(r);
        copies += copy;
        // more records than announced, and more than copies can account for: a record the
        // receiver did not announce
        if (int(got.size()) - announced > copies) {
            platform::msgbox(core::lang_text(2690), platform::vbCritical);
            got.pop_back();
            end.extra = true;
            break;
        }
    }
    // a damaged frame that a good one overtook before its NAK may have been a record
    doubtful += int(gar_unanswered - unanswered_before);
    Dedup d = download_kept(got, announced, doubtful, end);
    const int stored = std::min(int(d.kept.size()), announced);
    for (int i = 0; i < stored; ++i) list.at(size_t(i)) = std::move(d.kept[size_t(i)]);
    return stored;
}

void records_none(int awaited, bool question)
{
    const std::string r = gar_send(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(pid_l002(Pid_Records))), awaited,
                                   question);
    if (reply_id(r) == Pid_Xfer_Cmplt) gar_ack(r);
}

void records_refuse(int cmd, const std::string& records)
{
    if (reply_id(records) != pid_l002(Pid_Records)) return;
    gar_send(Pid_Xfer_Cmplt, cmd, Pid_Ack_Byte, false);
    // a receiver that gave its Records packet up answers this ACK with nothing
    const std::string r = gar_send_brief(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(pid_l002(Pid_Records))),
                                         Pid_Xfer_Cmplt);
    if (reply_id(r) == Pid_Xfer_Cmplt) gar_ack(r);
}

bool upload_end(int cmd, bool question)
{
    const double until = platform::mono_seconds() + end_wait;
    if (reply_id(gar_send(Pid_Xfer_Cmplt, cmd, Pid_Ack_Byte, question, 9118)) == Pid_Ack_Byte) return true;
    // Without its ACK the program cannot tell whether the unit took the end: the end may have been
    // lost (the line deaf for a moment), or taken with its ACK lost or damaged, and a unit busy
    // storing may stay silent for seconds. A unit acknowledges an Xfer_Cmplt whether its upload is
    // open or already ended (and stores nothing twice), so the end goes out again, each time after
    // a wait of its own, until the unit acknowledges one, for as long as the job's wait runs: a
    // unit that ignores NAKs once its upload is over answers only a new end. A user who answered
    // the question with No, or cancelled, gets one more end only.
    const bool declined = question && !gar_retry;
    for (int k = 0;; ++k) {
        if (k > 0 && (declined || core::op_abort || platform::mono_seconds() >= until)) return false;
        const double sent_at = platform::mono_seconds();
        if (reply_id(gar_send_once(Pid_Xfer_Cmplt, cmd, Pid_Ack_Byte)) == Pid_Ack_Byte) return true;
        // an exchange that ended before its wait (the port gone or failing, or an answer that is
        // no ACK) settles nothing by going on
        if (platform::mono_seconds() - sent_at < gar_wait / 2) return false;
    }
}

std::string upload_end_unconfirmed(int acked, int count)
{
    return core::lang_text(core::count_text(core::end_unconfirmed_of_texts, count), acked, count);
}

std::string upload_short(int acked, int count, bool pending)
{
    if (pending)
        return core::lang_text(core::count_text(core::records_may_hold_pending_texts, acked, count), acked, count, acked);
    if (acked > 0) return core::lang_text(core::count_text(core::records_may_hold_texts, acked, count), acked, count, acked);
    return core::lang_text(core::count_text(core::records_confirmed_of_texts, count), acked, count);
}

bool download(int cmd, const core::count_forms& count_texts, const std::string& prod, std::vector<std::string>& list, int awaited,
              int& announced, int& stored, LoopEnd& end)
{
    std::string r = gar_request(Pid_Command_Data, cmd, Pid_Records);
    announced = records_count(r);
    progress_unit(core::count_text(count_texts, announced), prod, announced);
    if (r.empty()) {
        // nothing came at all, the command sent again included: the unit did not answer (which
        // says nothing of what it holds)
        result(core::lang_text(1110));
        return false;
    }
    if (announced < 1) {
        records_none(-1, false);
        result(core::lang_text(2670));
        return false;
    }
    list.assign(size_t(announced), std::string());
    platform::WaitCursor wait;
    core::wayp_changed = true;
    stored = download_loop(list, announced, awaited, cmd, end);
    return true;
}

std::string num(long v) { return vb::str(double(v)); }

std::string ShortRecords::note() const
{
    if (n == 0) return {};
    return " " + core::lang_text(core::count_text(core::short_records_texts, n), n, dtype);
}

bool protocol_refused(int number, std::initializer_list<int> handled)
{
    for (int h : handled)
        if (h == number) return false;
    platform::msgbox(core::lang_text(2720, number), platform::vbCritical);
    return true;
}

bool type_refused(int dtype, std::initializer_list<int> known) { return dtype != 0 && protocol_refused(dtype, known); }

bool wpt_type_refused(int dtype)
{
    return type_refused(dtype, {100, 101, 102, 103, 104, 105, 106, 107, 108, 150, 151, 152, 154, 155});
}

bool prx_type_refused(int dtype)
{
    return type_refused(dtype, {400, 403, 450, 101, 102, 104, 107, 108, 151, 152, 154, 155});
}

bool over_limit_ok(int text, long count)
{
    // the count in its plain form: the texts have their blanks around it
    return platform::msgbox(core::lang_text(text, count) + core::crlf + core::lang_text(2760),
                            platform::vbOKCancel | platform::vbCritical) != platform::vbCancel;
}

void diag_write(const std::string& name, const std::vector<std::string>& packets, int n,
                const std::vector<std::string>& extra, int n_extra, const std::string& end_line)
{
    platform::msgbox(core::lang_text(2710, vb::ucase(name)), platform::vbCritical);
    std::string out;
    const std::string r = gar_send(Pid_Product_Rqst, "", Pid_Product_Data, false);
    out += core::hex_dump(r) + core::crlf;
    out += core::hex_dump(r.empty() ? r : gar_protocol_array(r).value_or("")) + core::crlf;
    for (int i = 0; i < n && i < int(packets.size()); ++i)
        out += num(i) + " " + core::crlf + core::hex_dump(packets[size_t(i)]) + core::crlf;
    for (int i = 0; i < n_extra && i < int(extra.size()); ++i)
        out += "P" + num(i) + " " + core::crlf + core::hex_dump(extra[size_t(i)]) + core::crlf;
    out += end_line + core::crlf;
    auto path = std::filesystem::current_path() / name;
    if (!platform::write_file_atomic(path, out)) throw vb::Error(75, "Path/File access error");
}

}   // namespace rlink::xfer
