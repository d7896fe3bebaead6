#include "link/track_xfer.h"

#include "link/diag.h"
#include "core/progress.h"
#include "core/bytes.h"
#include "core/globals.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "formats/trackjobs.h"
#include "link/ident.h"
#include "link/link.h"
#include "core/name_charset.h"
#include "link/pie.h"
#include "link/wpt_codec.h"
#include "link/xfer_common.h"
#include "core/track.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace rlink {

namespace {

using xfer::num;
using xfer::progress;
using xfer::progress_unit;
using xfer::reply_id;
using xfer::result;

std::string reply_data(const std::string& r)
{
    if (r.size() < 3) return {};
    return r.substr(3, std::min<size_t>(uint8_t(r[2]), r.size() - 3));
}

// A float field as whole metres; 1.0e25 (no value) and anything outside the altitude's range
// gives -32768. Not bin_to_single_int: that one rounds after its range check, so 32767.2 gives
// -32768 there and 32767 here.
int16_t float_alt(std::string_view b)
{
    if (b.size() < 4) return -32768;
    float f;
    std::memcpy(&f, b.data(), 4);
    if (!std::isfinite(f) || std::fabs(f) >= 1.0e24f) return -32768;
    double r = std::nearbyint(double(f));
    if (r < -32767 || r > 32767) return -32768;
    return int16_t(r);
}

std::string result_text() { return core::job_window().report_text(); }

// The header type under A301 must be one the program can send.
bool header_type_refused(int prot) { return prot == 301 && xfer::type_refused(gar_prot(4, 1), {310}); }

// The name a received track header gives: D310 and D312 hold the ident after the display and
// colour bytes; D311 holds only an index, and of other types the layout is not known.
std::string header_name(int htype, const std::string& d)
{
    if (htype != 310 && htype != 312) return {};
    return core::str_cut_nul(d.size() > 2 ? d.substr(2) : "");
}

// Where a received point of a type holds its new_trk byte (-1: D303 and D304 have none).
int new_trk_at(int ptype)
{
    switch (ptype) {
    case 300: return 12;
    case 301: return 20;
    case 302: return 24;
    default: return -1;
    }
}

// Point types the program can send (type 0, none named, takes the basic layout); received, every
// D30x point has its position and time at offsets 0, 4 and 8, which is all of another type read.
bool point_type_refused(int ptype) { return xfer::type_refused(ptype, {300, 301}); }

// The point type of the track protocol.
int point_type(int prot) { return prot == 301 ? gar_prot(4, 2) : gar_prot(4, 1); }

// Latitude and longitude of a point logged without a fix.
constexpr int32_t no_fix = 0x7FFFFFFF;

// The new_trk byte of a point's data: a new segment of the track starts at this point.
bool new_trk_at(int ptype, const std::string& d)
{
    const int at = new_trk_at(ptype);
    return at >= 0 && size_t(at) < d.size() && d[size_t(at)] == 1;
}

// The ident of a track header: what its data holds after the display and colour bytes and before
// the NUL that ends it (at most 252 bytes, so that a packet of 255 bytes has room for it all).
constexpr size_t trk_ident_max = 252;

}   // namespace

std::string trk_data_bytes(int dtype, int32_t lat, int32_t lon, int32_t time, int16_t alt, bool new_trk)
{
    std::string d = core::long_to_bin(lat) + core::long_to_bin(lon) + core::long_to_bin(time);
    if (dtype == 301) d += (alt == -32768 ? no_value_bytes : single_to_bin(alt)) + no_value_bytes;
    d += char(new_trk ? 1 : 0);
    return d;
}

// ---- download ------------------------------------------------------------------------------------

void G_T_Lesen()
{
    // A track to be replaced (formats::track_replace_pending) goes with the first point received:
    // a download that brings none leaves it as it was, with its changed mark.
    if (!formats::track_replace_pending) core::track_changed = true;
    std::optional<platform::WaitCursor> pointer;
    std::string diag;
    bool diag_on = false;
    int before = core::track_anz;
    int count = 0, i = 0, sections = 0;
    int no_fixes = 0;   // points the receiver logged without a fix: left out
    bool end_lost = false;
    auto closing = [&] {
        const bool kept = bool(formats::track_replace_pending);   // nothing came: the old track stays
        pointer.reset();
        if (diag_on) {
            platform::write_file_atomic(platform::program_file("diag_t.txt").string(), diag);
            diag_once = false;
        }
        if (result_text().empty() && i < count) result(core::lang_text(core::count_text(core::records_received_of_texts, count), i, count));
        const int received = core::track_anz - before;
        int removed = 0;
        // the track chooser over the new section starts
        std::vector<int> starts;
        for (int k = before + 1; k <= core::track_anz; ++k)
            if (core::track_pts[size_t(k)].section_col != 0) starts.push_back(k);
        if (starts.size() >= 2) {
            std::vector<std::string> lines;
            for (int k : starts) {
                const core::track_rec& p = core::track_pts[size_t(k)];
                lines.push_back(!p.text.empty() ? p.text : core::time_text(p.time));
            }
            std::vector<bool> keep(lines.size(), true);
            if (hooks.seltrack_choose) keep = hooks.seltrack_choose(lines);
            keep.resize(lines.size(), false);
            std::vector<core::track_rec> out(core::track_pts.begin(), core::track_pts.begin() + (before + 1));
            for (size_t s = 0; s < starts.size(); ++s) {
                const int end = s + 1 < starts.size() ? starts[s + 1] : core::track_anz + 1;
                if (!keep[s]) {
                    removed += end - starts[s];
                    continue;
                }
                out.insert(out.end(), core::track_pts.begin() + starts[s], core::track_pts.begin() + end);
            }
            // points before the first section start (none: the first new point starts one)
            core::track_pts = std::move(out);
            core::track_anz = int(core::track_pts.size()) - 1;
        }
        if (core::track_anz >= 0 && !kept) {
            std::string t = formats::track_titel();
            if (t.empty() || t[0] == '<') formats::track_titel_set(core::track_pts[0].text);
        }
        if (result_text().empty()) {
            // every record came, only the receiver's end of the transfer did not
            std::string t = end_lost ? core::lang_text(core::count_text(core::end_lost_records_texts, count), count)
                                     : core::lang_text(core::count_text(core::track_read_texts, received), received);
            if (removed > 0) t += " " + core::lang_text(2030, removed);
            if (no_fixes > 0) t += " " + core::lang_text(core::count_text(core::no_fix_left_out_texts, no_fixes), no_fixes);
            result(t);
        }
        if (kept) return;
        formats::track_read_closing(1, false);
        if (core::track_anz >= 0 && formats::track_titel().empty())
            formats::track_titel_set(core::date_short(core::time_to_date(core::track_pts[0].time)) + " " +
                                     core::lang_text(1330));
    };

    progress(core::lang_text(2658));
    const std::optional<std::string> unit = xfer::identify();
    if (!unit) {
        closing();
        return;
    }
    const std::string desc = *unit;
    const int prot = gar_prot(4, 0);
    if (xfer::protocol_refused(prot, {300, 301})) return;
    const int ptype = point_type(prot);
    // every header starts a section; its name is read where its layout is known
    const int htype = prot == 301 ? gar_prot(4, 1) : 0;
    std::string r = gar_request(Pid_Command_Data, Cmnd_Transfer_Trk, Pid_Records);
    // unsigned, unlike records_count: a count from 32768 on is not "nothing to receive"
    count = r.size() >= 5 && reply_id(r) == pid_l002(Pid_Records) ? uint8_t(r[3]) + 256 * uint8_t(r[4]) : 0;
    if (r.empty()) {
        // nothing came, the command sent again included: no word on what the unit holds
        result(core::lang_text(1110));
        closing();
        return;
    }
    if (count < 1) {
        xfer::records_none(-1, true);
        result(core::lang_text(2670));
        closing();
        return;
    }
    if ((formats::track_replace_pending ? -1 : core::track_anz) + count >= core::track_max_index) {
        // the receiver waits for the answer to its Records packet: the transfer is ended
        xfer::records_refuse(Cmnd_Transfer_Trk, r);
        platform::msgbox(core::lang_text(2400), platform::vbCritical);
        return;
    }
    core::track_pts.reserve(size_t(core::track_anz + 1 + count));
    progress_unit(core::count_text(core::packets_receiving_texts, count), desc, count);
    gar_pie(0);
    pointer.emplace();
    if (diag_once) {
        platform::msgbox(core::lang_text(2710, "DIAG_T.TXT"), platform::vbCritical);
        diag_on = true;
    }

    // the packets first (every one acknowledged, copies of a resend dropped), then the points
    std::vector<std::string> packets(static_cast<size_t>(count));
    xfer::LoopEnd end;
    const int got = xfer::download_loop(packets, count, -1, Cmnd_Transfer_Trk, end, [&](int k, const std::string& r) {
        if (diag_on) diag += num(k) + "\r\n" + core::hex_dump(r) + "\r\n";
    });
    i = got;
    end_lost = end.end_lost;
    if (end.broken && !end_lost) result(core::lang_text(2680));
    else if (end.extra || end.doubt) result(core::lang_text(core::count_text(core::records_received_of_texts, count), got, count));
    bool stored = false, header_seen = false;
    std::string pending;
    int impossible = 0;             // points whose position cannot exist: damaged on the way
    xfer::ShortRecords shorts;      // records their type does not fit: left out (and counted above)
    bool segment_carried = false;   // a point left out began a segment
    for (int k = 0; k < got; ++k) {
        const std::string& r = packets[size_t(k)];
        const int id = reply_id(r);
        const std::string d = reply_data(r);
        if (id == pid_l002(Pid_Trk_Hdr)) {
            // a header its type does not fit still begins a section, without a name
            const bool whole = record_whole(RecordKind::TrackHeader, htype, d);
            if (!whole) {
                ++impossible;
                shorts.add(htype);
            }
            pending = whole ? header_name(htype, d) : std::string();
            stored = false;
            header_seen = true;
            continue;
        }
        if (id != pid_l002(Pid_Trk_Data)) continue;
        if (core::track_full()) continue;   // the count was checked; a receiver that sends more is cut off
        if (!record_whole(RecordKind::TrackPoint, ptype, d)) {
            ++impossible;
            shorts.add(ptype);
            segment_carried = segment_carried || new_trk_at(ptype, d);
            continue;
        }
        core::track_rec p;
        p.pos = core::pos_rec{core::bin_to_long(d), core::bin_to_long(d.size() > 4 ? d.substr(4) : "")};
        // a point without a fix is no place; any other impossible position is damage. The segment
        // that begins at a point left out begins at the next point stored.
        if (p.pos.lat == no_fix && p.pos.lon == no_fix) {
            ++no_fixes;
            segment_carried = segment_carried || new_trk_at(ptype, d);
            continue;
        }
        if (!geo::pos_possible(p.pos)) {
            ++impossible;
            segment_carried = segment_carried || new_trk_at(ptype, d);
            continue;
        }
        p.time = core::bin_to_long(d.size() > 8 ? d.substr(8) : "");
        p.pause = !stored || new_trk_at(ptype, d);
        p.alt = ptype == 301 ? float_alt(d.size() > 12 ? d.substr(12) : "") : -32768;
        p.section_col = stored ? 0 : 1;
        p.pause = p.pause || segment_carried;
        segment_carried = false;
        p.text = pending;
        pending.clear();
        stored = true;
        if (p.time == -1) p.time = 0;   // 0xFFFFFFFF: no time
        if (formats::track_replace_pending) {
            const std::function<void()> replace = std::move(formats::track_replace_pending);
            formats::track_replace_pending = nullptr;
            replace();
            before = core::track_anz;
            core::track_changed = true;
        }
        core::track_pts.resize(size_t(core::track_anz + 1));
        core::track_pts.push_back(p);
        ++core::track_anz;
        const int n = core::track_anz;
        if (n > 0) {
            core::track_rec& a = core::track_pts[size_t(n - 1)];
            core::track_rec& b = core::track_pts[size_t(n)];
            if (!header_seen &&
                (b.time - double(a.time) >= 28800 || b.time < a.time ||
                 std::fabs(double(b.pos.lat) - a.pos.lat) >= 1e8 || std::fabs(double(b.pos.lon) - a.pos.lon) >= 1e8))
                b.section_col = 1;
            if (a.pause && b.pause && a.pos.lat == b.pos.lat && a.pos.lon == b.pos.lon && a.time == b.time) {
                core::track_pts.pop_back();
                --core::track_anz;
            }
        }
        if (core::track_pts[size_t(core::track_anz)].section_col != 0) ++sections;
    }
    // the records that came whole, of those announced
    if (impossible > 0 && (!end.broken || end_lost)) result(core::lang_text(core::count_text(core::records_received_of_texts, count), got - impossible, count) + shorts.note());
    else if (shorts.n > 0) result(result_text() + shorts.note());
    closing();
}

// ---- upload --------------------------------------------------------------------------------------

void G_T_schreiben()
{
    const int n = core::track_anz + 1;
    if (n > core::max_track && !xfer::over_limit_ok(2850, n)) return;
    progress(core::lang_text(2658));
    const std::optional<std::string> unit = xfer::identify();
    if (!unit) return;
    const std::string desc = *unit;
    const int prot = gar_prot(4, 0);
    if (xfer::protocol_refused(prot, {300, 301})) return;
    const int ptype = point_type(prot);
    const bool headers = prot == 301 && gar_prot(4, 1) == 310;
    if (point_type_refused(ptype) || header_type_refused(prot)) return;
    // nothing to send: no transfer is begun (a Records packet would leave it open)
    if (core::track_anz < 0) {
        progress_unit(core::count_text(core::trackpoints_sending_texts, n), desc, n);
        result(core::lang_text(2870));
        return;
    }
    // Under A301 every point belongs to a track that a header begins: the first point gets one
    // even when no section starts there.
    auto header_at = [&](int k) { return headers && (k == 0 || core::track_pts[size_t(k)].section_col != 0); };
    // Records counts every packet up to Xfer_Cmplt: the points and the section headers
    int packets = n;
    for (int k = 0; k <= core::track_anz; ++k) packets += header_at(k) ? 1 : 0;
    std::string r = gar_send(Pid_Records, core::int_to_bin(int16_t(packets)), Pid_Ack_Byte, false);
    progress_unit(core::count_text(core::trackpoints_sending_texts, n), desc, n);
    gar_pie(0);
    platform::WaitCursor pointer;
    int i = 0, confirmed = 0;
    bool pending = false;   // the last record (point or header) went out without its ACK
    for (; i <= core::track_anz && !r.empty() && reply_id(r) == Pid_Ack_Byte && !core::op_abort; ++i) {
        gar_pie(float(i + 1) / float(n));
        const core::track_rec& p = core::track_pts[size_t(i)];
        if (header_at(i)) {
            std::string ident = p.section_col != 0 ? p.text : std::string();
            if (i == 0 && ident.empty()) ident = core::gar_name_conv(formats::track_titel(), 1);
            if (ident.size() > trk_ident_max) ident.resize(trk_ident_max);
            std::string h;
            h += char(0);
            h += char(255);
            h += ident;
            h += char(0);
            r = gar_send(Pid_Trk_Hdr, h, Pid_Ack_Byte, true);
            // a header without its ACK may have been taken: one more record the unit may hold
            if (r.empty() || reply_id(r) != Pid_Ack_Byte) {
                pending = true;
                break;
            }
        }
        r = gar_send(Pid_Trk_Data, trk_data_bytes(ptype, p.pos.lat, p.pos.lon, p.time, p.alt, p.pause), Pid_Ack_Byte,
                     true);
        if (!r.empty() && reply_id(r) == Pid_Ack_Byte) ++confirmed;
        else pending = true;
    }
    // the last point counts once its ACK came; the track counts as sent once the receiver took
    // the end of the upload (some store it only then)
    const bool all = i == n && !r.empty() && reply_id(r) == Pid_Ack_Byte;
    const bool ended = xfer::upload_end(Cmnd_Transfer_Trk, true);
    result(!all    ? xfer::upload_short(confirmed, n, pending)
           : ended ? core::lang_text(core::count_text(core::trackpoints_sent_texts, n), n)
                   : xfer::upload_end_unconfirmed(confirmed, n));
}

void track_xfer_install()
{
    core::job_register("T_L", [](const std::string&) { G_T_Lesen(); });
    core::job_register("T_S", [](const std::string&) { G_T_schreiben(); });
}

}   // namespace rlink
