#include "link/link.h"

#include "core/bytes.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "link/frame.h"
#include "link/pie.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace rlink {

namespace {

// What ends the wait of the running exchange besides a packet id: any packet, or nothing (a
// swallowing wait that takes copies off the line until its time is up).
constexpr int want_any = -1;
constexpr int want_swallow = -2;
// No other id ends the wait (the ACK of a packet the program sent as data).
constexpr int alt_none = -3;
// The other id that ends a wait: Xfer_Cmplt ends every wait, Product_Data a wait for the
// protocol array.
int alt_for(int want)
{
    return want == Pid_Protocol_Array || want == Pid_Product_Data ? Pid_Product_Data : Pid_Xfer_Cmplt;
}

// How an exchange ends: at the awaited packet (or the link's time-out), or, for an ACK of a
// received packet, once the receiver had the time to refuse it or to send the packet again (the
// awaited id is then the packet's id as on the wire); a listening exchange sends nothing first.
enum class How { Reply, AckOnly, Listen };

// What the line keeps from one exchange to the next: the last frame the program wrote (what a NAK
// of the receiver that names no other asks for) and when, the ids of the packets of this exchange
// and the one before (an ACK or NAK naming the one before is a late answer to it), the program's
// NAKs and what came after them.
struct Line {
    std::string last_written;
    double written_at = 0;
    int sent_id = -1, prev_id = -1;
    // NAKs sent or received and bad frames received (an exchange in which the receiver may have
    // sent its answer more than once), and of these the NAKs the program sent after a silent wait
    long irregular = 0, quiet_naks = 0;
    double nak_at = -1e9;           // when the program last wrote a NAK
    bool nak_open = false;          // no frame of the receiver came since (its answer is to come)
    bool rx_answers_nak = false;    // the frame in gar_rx is the first one after a NAK of the program
    bool nak_since_good = false;    // the program sent a NAK since the last good frame came
    // The unfinished frame at the head of rx_buf (its bytes as they stood) that had its NAK when
    // the line fell quiet in it; "" when none. What comes after it is its late rest, or the
    // receiver's answer to the NAK.
    std::string refused_head;
    // Packets whose exchange ended without their answer (by answer_key), and until when that
    // answer may still come (the unit's time to answer after the packet crossed, and the answer's
    // own bytes): an answer of that kind may be theirs.
    struct Open {
        int id;
        double until;
    };
    std::vector<Open> open;
    bool open_id(int id, double now)
    {
        open.erase(std::remove_if(open.begin(), open.end(), [now](const Open& o) { return o.until <= now; }),
                   open.end());
        return std::any_of(open.begin(), open.end(), [id](const Open& o) { return o.id == id; });
    }
};
Line g_line;

// One exchange: what ends its wait, its own frame and when that went out, its time-out, the NAKs
// of the receiver it gathers before it sends its frame again, and the NAK the program owes the
// receiver for a damaged frame. The receive event works on the running exchange (or, between
// exchanges, on `g_idle`, which waits for nothing).
struct Exchange {
    bool active = false;
    int want = 0;   // mapped awaited id, or want_any / want_swallow
    int alt = Pid_Xfer_Cmplt;
    How how = How::Reply;
    bool question = false;
    int question_text = 1530;   // the retry question's text
    int quiet_naks = gar_retries;   // NAKs that ask for the answer again after a silent wait
    double first_wait = gar_wait;   // the time one wait runs
    // the exchange's own frame (or its last resend) and when it went out: its NAKs come until
    // all of it and an answer had the time to cross, whatever the program wrote since
    std::string frame;
    double frame_at = 0;
    size_t frame_len = 0;
    double deadline = 0;
    double gather_end = 0;   // a NAK came: the end of the time that gathers its fellows (0: none)
    std::string again;       // the frame to send again at its end
    int retries = 0;         // NAKs after a silent wait
    int resends = 0;         // frames sent again for the receiver's NAKs
    double nak_due = 0;       // a damaged or unfinished frame's NAK goes out then (0: none waits)
    bool nak_damage = false;  // a bad frame came for it (not only a frame that has not ended yet)
    long odd_before = 0, quiet_before = 0, passed_seen = 0;
    // bytes of rx_buf that were read before the exchange's frame went out: an ACK or NAK among
    // them cannot answer that frame
    size_t early = 0;
    // a swallowing wait: the packet whose copies it takes off the line, and their number
    const std::string* swallow = nullptr;
    int swallowed = 0;
    int stretched = 0;   // times the wait was drawn out for a NAK it owed or a packet passed over
    // the exchange's packet is data (a Records packet, a record): only an ACK or NAK answers it
    bool data_only = false;
    // when the unit's answer to the frame can come no more (its time to answer after the frame
    // crossed the line, and the answer's bytes)
    double unit_until = 0;
    // no other packet in flight has an answer like the one awaited (an ACK naming this frame's
    // id, or the Records packet of a command): one that comes until unit_until answers this
    // frame, whatever NAKs asked for it before
    bool sole_id = false;
};
// How often one exchange's wait may be drawn out.
constexpr int stretch_limit = 4 * gar_retries;
Exchange g_idle;
Exchange* g_ex = &g_idle;

// Makes `ex` the running exchange for the scope.
struct Running {
    explicit Running(Exchange& ex) : before(g_ex)
    {
        ex.active = true;
        g_ex = &ex;
    }
    ~Running()
    {
        // a NAK still owed when the exchange ends is owed between exchanges
        if (before == &g_idle) {
            g_idle.nak_due = g_ex->nak_due;
            g_idle.nak_damage = g_ex->nak_damage;
        }
        g_ex = before;
    }
    Exchange* before;
};

// What tells a packet's answer from others: the id an awaited ACK names (the packet's own), or
// the id of the packet awaited.
int answer_key(int pid, int awaited) { return awaited == Pid_Ack_Byte ? pid : 256 + awaited; }

int rx_id() { return gar_rx.size() >= 2 ? static_cast<unsigned char>(gar_rx[1]) : -1; }

// The id a received ACK or NAK names (the low byte of its data), -1 when it names none.
int rx_named()
{
    if (gar_rx.size() < 7 || static_cast<unsigned char>(gar_rx[2]) < 1) return -1;
    return static_cast<unsigned char>(gar_rx[3]);
}

// An ACK that names another packet than the one in flight answers an earlier packet (the receiver
// acknowledged a copy twice, or the answer crossed a resend): it is no answer to this one.
bool stale_ack() { return rx_id() == Pid_Ack_Byte && rx_named() >= 0 && rx_named() != g_line.sent_id; }

bool satisfied()
{
    const Exchange& ex = *g_ex;
    if (!ex.active) return false;
    int got = rx_id();
    if (got < 0) return false;
    if (got == Pid_Ack_Byte && ex.want == Pid_Ack_Byte && stale_ack()) return false;
    return got == ex.want || (ex.want == want_any && got > 0) || got == ex.alt;
}

// The receiver refused the packet of the running wait.
bool refused() { return g_ex->active && g_ex->want != Pid_Nak_Byte && rx_id() == Pid_Nak_Byte; }

void write_quiet(const std::string& bytes)
{
    try {
        garmin().Output(bytes);
    } catch (const std::exception&) {
        // the receive event reports nothing; the waiting call notices the silence
    }
}

void write_frame(const std::string& frame, bool quiet = false)
{
    g_line.last_written = frame;
    g_line.written_at = platform::mono_seconds();
    if (quiet) write_quiet(frame);
    else garmin().Output(frame);
}

// Asks the receiver to send its last packet again.
void write_nak(bool quiet)
{
    ++g_line.irregular;
    ++gar_naks;
    g_line.nak_since_good = true;
    write_frame(hex_to_bin(nak_frame_hex), quiet);
    g_line.nak_at = g_line.written_at;
    g_line.nak_open = true;
}

// A damaged frame of the receiver is refused once, when all of it has come: a frame the line
// broke apart arrives as two or three bad pieces, and a NAK for each would bring the packet that
// many times. The NAK goes out once the line has been quiet for an answer's time after the last
// piece (bytes still arriving push it back); a good frame that comes first takes its place (the
// receiver sent its packet again on its own), and the damaged frame is counted as unanswered.
constexpr double nak_quiet = gar_line_time(gar_answer_bytes);

void damaged_piece()
{
    if (!gar_retry) return;
    g_ex->nak_due = platform::mono_seconds() + nak_quiet;
    g_ex->nak_damage = true;
}

// A frame that has begun at the head of rx_buf and not ended, with bytes that came after the last
// NAK the program wrote for it. However a frame breaks (its checksum wrong, a DLE or its ETX lost,
// its size byte damaged, cut with the rest late or never coming) it either ends as a bad frame or
// stays unfinished: either way it is refused once the line has been quiet for an answer's time.
bool unfinished_head()
{
    return !rx_buf.empty() && static_cast<unsigned char>(rx_buf[0]) == DLE && !frame_pending(rx_buf) &&
           rx_buf != g_line.refused_head;
}

// Bytes came, or an exchange begins: an unfinished frame at the head owes its NAK when the line
// stays quiet from now on.
void unfinished_arm()
{
    Exchange& ex = *g_ex;
    if (gar_retry && ex.active && ex.want != want_swallow && unfinished_head())
        ex.nak_due = platform::mono_seconds() + nak_quiet;
}

// A NAK of the program goes out: it stands for whatever it owed, an unfinished frame at the head
// included (its rest, should it come, draws no second one).
void nak_owed_paid(Exchange& ex)
{
    ex.nak_due = 0;
    ex.nak_damage = false;
    if (unfinished_head()) {
        g_line.refused_head = rx_buf;
        ++gar_damaged;
    }
}

// Sends the NAK that waits, when its time has come; true when it went out.
bool nak_due_send(Exchange& ex)
{
    if (ex.nak_due <= 0 || platform::mono_seconds() < ex.nak_due) return false;
    nak_owed_paid(ex);
    write_nak(true);
    return true;
}

// The refused unfinished frame at the head, once more has come. What came after its NAK is the
// receiver's answer when it begins with a whole good frame (the frame at the head never ends and
// is given up); otherwise it is the head's rest. Returns false while the head has not ended; a bad
// end is taken off without a second NAK.
bool refused_head_cut()
{
    std::string& head = g_line.refused_head;
    if (head.empty()) return true;
    if (rx_buf.compare(0, head.size(), head) != 0) {
        head.clear();
        return true;
    }
    std::string tail = rx_buf.substr(head.size());
    if (!tail.empty() && static_cast<unsigned char>(tail[0]) == DLE) {
        std::string probe = tail;
        if (frame_cut(probe, false).kind == Cut::Good) {
            rx_buf = std::move(tail);
            head.clear();
            return true;
        }
    }
    std::string probe = rx_buf;
    const CutResult r = frame_cut(probe, false);
    if (r.kind == Cut::None) return false;
    head.clear();
    if (r.kind == Cut::Bad) {
        rx_buf = std::move(probe);
        ++g_line.irregular;
        gar_rx.clear();
        if (!g_ex->nak_damage) g_ex->nak_due = 0;
    }
    return true;
}

// Packets the receiver sends that no step waits for (product details after its product data):
// acknowledged at once, since a receiver sends nothing else until its packet is acknowledged, and
// passed over while the wait goes on. While the protocol array is awaited, every other packet
// but the product data is passed over this way.
bool passed_over(int id)
{
    const Exchange& ex = *g_ex;
    if (!ex.active || ex.want == want_swallow || id <= 0 || id == Pid_Ack_Byte || id == Pid_Nak_Byte) return false;
    if (id == ex.want || id == ex.alt) return false;
    // an end of the unit in the wait for the ACK of a data packet: the late end of a download the
    // program ended before (the count a command asked for), whose ACK the unit awaits
    if (ex.data_only && id == Pid_Xfer_Cmplt) return true;
    return id == Pid_Ext_Product_Data || ex.want == Pid_Protocol_Array;
}

// The bytes a received packet (DLE .. DLE ETX, unstuffed) took on the line: its DLE stuffing too.
size_t wire_bytes(const std::string& packet)
{
    size_t n = packet.size();
    for (size_t i = 1; i + 2 < packet.size(); ++i) n += static_cast<unsigned char>(packet[i]) == DLE;
    return n;
}

// The unit answers each packet it takes with one ACK or NAK, after the packet has come: no answer
// to the exchange's frame can have ended before that frame crossed the line and the answer's own
// bytes followed it (the port's time per byte each way). An ACK or NAK read whole sooner, or read
// before the frame went out, answers an earlier packet: a second copy of the answer to the packet
// before (which names the same id when the packets share one, as track points and proximity
// waypoints do, or as every end does), so the exchange passes it over and waits for its own
// frame's answer. The rule holds for a NAK whatever the exchange awaits, and for an ACK where an
// ACK is awaited (other waits leave ACKs aside anyway).
bool early_answer(const std::string& packet, bool read_before)
{
    const Exchange& ex = *g_ex;
    if (!ex.active || ex.how == How::Listen || ex.want == want_swallow) return false;
    const int id = packet.size() >= 2 ? static_cast<unsigned char>(packet[1]) : -1;
    if (id != Pid_Nak_Byte && !(id == Pid_Ack_Byte && ex.want == Pid_Ack_Byte)) return false;
    if (read_before && ex.want == Pid_Ack_Byte) return true;
    const auto& c = garmin();
    const double cut_off = ex.frame_at + double(ex.frame_len) * c.byte_time_out() +
                           double(wire_bytes(packet)) * c.byte_time_in();
    // a tenth of a millisecond for the rounding of the times
    return platform::mono_seconds() < cut_off - 1e-4;
}

// A swallowing wait: copies of the packet, ACKs and NAKs at the head of rx_buf are taken off (more
// answers to the exchange that just ended); the first other frame stays there for the next one.
void rx_swallow(Exchange& ex)
{
    for (;;) {
        std::string probe = rx_buf;
        CutResult r = frame_cut(probe, false);
        if (r.kind != Cut::Good) break;
        const int id = r.packet.size() >= 2 ? static_cast<unsigned char>(r.packet[1]) : -1;
        const bool answer = id == Pid_Nak_Byte || id == Pid_Ack_Byte;
        if (!answer && r.packet != *ex.swallow) break;
        rx_buf = std::move(probe);
        if (r.packet == *ex.swallow) ++ex.swallowed;
    }
}

// Cuts frames off rx_buf into the receive slot until the running wait has what it waits for or a
// NAK (frames behind that stay for the next exchange) or no frame end is left. Outside a wait every
// frame is cut, each overwriting the slot.
void rx_cut_all()
{
    Exchange& ex = *g_ex;
    if (ex.active && ex.want == want_swallow) {
        rx_swallow(ex);
        garmin().RThreshold(1);
        return;
    }
    while (!satisfied() && !refused()) {
        const size_t had = rx_buf.size();
        if (!refused_head_cut()) break;
        CutResult r = frame_cut(rx_buf, gar_no_ack);
        // a frame that ended (an ACK a wait for a packet drops included) owes no NAK for having
        // stood unfinished; the head that may follow arms its own
        if (rx_buf.size() < had && r.kind != Cut::Bad && !ex.nak_damage) ex.nak_due = 0;
        if (r.kind == Cut::None) break;
        // the frame cut was read whole before the exchange's frame went out
        const size_t taken = had - rx_buf.size();
        const bool early = taken <= ex.early;
        ex.early = early ? ex.early - taken : 0;
        if (r.kind == Cut::Bad) {
            ++g_line.irregular;
            ++gar_damaged;
            damaged_piece();
            gar_rx.clear();
            continue;
        }
        gar_rx = std::move(r.packet);
        g_line.rx_answers_nak =
            g_line.nak_open && platform::mono_seconds() <= g_line.nak_at + gar_line_time(2 * gar_answer_bytes);
        g_line.nak_open = false;
        if (ex.nak_due > 0 && ex.nak_damage) {
            // a good frame before the NAK of the damaged one: the receiver's answer to an earlier
            // NAK of the program (which stood for the damaged frame too), else a packet it sent
            // on its own
            if (!g_line.nak_since_good) ++gar_unanswered;
        }
        ex.nak_due = 0;
        ex.nak_damage = false;
        g_line.nak_since_good = false;
        if (early_answer(gar_rx, early)) {
            gar_rx.clear();
            continue;
        }
        if (passed_over(rx_id())) {
            write_frame(frame_build(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(rx_id()))), true);
            ++gar_passed;
            gar_rx.clear();
        }
    }
    // every byte raises the receive event: a threshold of the bytes the size byte says are missing
    // would leave the link deaf to the end of a frame whose size byte the line damaged (and to
    // everything after it), and an unfinished frame's quiet time is measured from its last byte
    garmin().RThreshold(1);
}

// The receiver refused what is in flight. A damaged frame may draw more than one NAK (it can fall
// apart into two frames, each refused when it ends): the NAKs that come until the whole frame and
// one more NAK had the time to cross the line answer the same frame, so the frame goes out again
// once, at the end of that time. A NAK that names the packet of the exchange before is a late
// answer to that one.
void take_refusal(Exchange& ex)
{
    const int named = rx_named();
    gar_rx.clear();
    ++g_line.irregular;
    bool late = named >= 0 && named != g_line.sent_id && named == g_line.prev_id;
    // A NAK that comes as the answer to a NAK of the program (which asked for the receiver's last
    // answer again) repeats an earlier refusal: after a resend it may refuse the copy before, and
    // for a NAK of the program written before this frame it refuses the frame of the exchange
    // before. Neither sends this frame again (one resend per damaged frame).
    if (g_line.rx_answers_nak && (ex.resends > 0 || g_line.nak_at < ex.frame_at)) late = true;
    if (!late && ex.gather_end == 0) {
        // the refused frame: the one the NAK names, else the one written last
        ex.again = named == g_line.sent_id  ? ex.frame
                   : named == Pid_Nak_Byte ? hex_to_bin(nak_frame_hex)
                                           : g_line.last_written;
        ex.gather_end =
            std::max(ex.frame_at + gar_line_time(ex.frame_len + gar_answer_bytes),
                     g_line.written_at + gar_line_time(g_line.last_written.size() + gar_answer_bytes));
        ex.gather_end = std::max(ex.gather_end, platform::mono_seconds() + gar_line_time(gar_answer_bytes));
    }
}

// The gathering time of a refusal is over: the refused frame goes out again (while resends are
// left).
void resend_refused(Exchange& ex)
{
    ex.gather_end = 0;
    if (ex.resends >= gar_retries) return;
    ++ex.resends;
    ++gar_resends;
    if (ex.resends == 2) ++gar_thrice;
    ex.deadline = platform::mono_seconds() + ex.first_wait;
    garmin().RThreshold(1);
    write_frame(ex.again);
    // a damaged answer of the receiver waiting for its NAK: the resend asks anew (the answer to a
    // NAK written after it would come after the exchange)
    ex.nak_due = 0;
    ex.nak_damage = false;
    ex.frame_at = g_line.written_at;
    ex.frame_len = ex.again.size();
}

// The wait ran out without its packet: asks the receiver for its answer once more with a NAK and
// a fresh wait (after the question, when that is still to be asked); false when the exchange gives
// up.
bool ask_again(Exchange& ex)
{
    if (ex.question && !core::op_abort && !gar_retry)
        gar_retry = platform::msgbox(core::lang_text(ex.question_text), platform::vbYesNo | platform::vbCritical) ==
                    platform::vbYes;
    if (!gar_retry || ex.retries >= ex.quiet_naks || core::op_abort) {
        // the unit may still be taking its time over a packet only it can answer: where the user
        // agreed to retries, its answer is awaited for the whole of the unit's time
        if (ex.sole_id && gar_retry && !core::op_abort && platform::mono_seconds() < ex.unit_until) {
            ex.deadline = ex.unit_until;
            return true;
        }
        return false;
    }
    ++ex.retries;
    ex.deadline = platform::mono_seconds() + gar_wait;
    gar_rx.clear();
    garmin().RThreshold(1);
    ++g_line.quiet_naks;
    nak_owed_paid(ex);   // this NAK stands for a damaged frame's too
    write_nak(false);
    return true;
}

// The reply that ended the wait, "" for an ACK that does not count.
std::string finish(const Exchange& ex, int awaited)
{
    gar_last_fail.clear();
    std::string reply = gar_rx;
    // An ACK that answers a NAK sent after a silent wait may repeat the receiver's answer to the
    // packet before (this one never reached it, and both name the same id, or it names none): the
    // packet does not count as acknowledged. One that names this packet when the packet before
    // had another id (the Xfer_Cmplt that ends an upload, whose first ACK was lost) answers this
    // one: the ACK of the packet before names that one and is passed over.
    if (awaited == Pid_Ack_Byte && g_line.quiet_naks != ex.quiet_before && rx_id() == Pid_Ack_Byte &&
        (rx_named() < 0 || rx_named() == g_line.prev_id)) {
        return "";
    }
    // after a NAK or a bad frame more copies of the reply may be on the way (the receiver's
    // answers to each NAK or to each copy of the frame it took): taken off the line until the last
    // frame written and an answer to it had the time to cross
    if (g_line.irregular != ex.odd_before)
        gar_swallow(reply, g_line.written_at + gar_line_time(g_line.last_written.size() + reply.size()) -
                               platform::mono_seconds());
    return reply;
}

// How a wait that ran out goes on: the retry question's text and the NAKs that ask again.
struct Asking {
    int text = 1530;
    int naks = gar_retries;
    double until = 0;   // the answer is awaited until then where retries are agreed (0: not)
};

std::string send(int pid, std::string data, int awaited, bool question, How how = How::Reply, double ack_wait = 0,
                 Asking asking = {})
{
    if (gar_port == 0) return "";
    try {
        pid = pid_l002(pid);
        if (awaited != -1 && how != How::AckOnly) awaited = pid_l002(awaited);
        if (data.size() > 255) throw vb::Error(vb::errIllegalCall, "Packet data longer than 255 bytes");
        auto& c = garmin();
        if (!c.PortOpen()) {
            if (c.CommPort() != gar_port) c.CommPort(gar_port);
            c.PortOpen(true);
        }
        Exchange ex;
        ex.how = how;
        ex.question = question;
        ex.question_text = asking.text;
        ex.quiet_naks = asking.naks;
        const bool listen = how == How::Listen;
        ex.frame = listen ? g_line.last_written : frame_build(pid, data);
        if (!listen) {
            g_line.prev_id = g_line.sent_id;
            g_line.sent_id = pid;
        }
        c.RThreshold(1);
        ex.early = listen ? 0 : rx_buf.size();
        if (!listen) write_frame(ex.frame);
        ex.frame_at = g_line.written_at;
        ex.frame_len = g_line.last_written.size();
        gar_rx.clear();
        gar_no_ack = awaited != Pid_Ack_Byte;
        ex.want = awaited;
        ex.alt = alt_for(awaited);
        // A packet the program sends as data (a Records packet, a record) is answered by the
        // unit's ACK or NAK only: a packet of the unit (its Xfer_Cmplt, Records, a record) that
        // comes in the wait belongs to something else, such as a download the program ended
        // before whose end comes late, and ends nothing here.
        ex.data_only = how == How::Reply && awaited == Pid_Ack_Byte && pid != pid_l002(Pid_Command_Data) &&
                       pid != Pid_Xfer_Cmplt && pid != Pid_Ack_Byte && pid != Pid_Nak_Byte;
        if (ex.data_only) ex.alt = alt_none;
        ex.first_wait = how == How::AckOnly ? ack_wait : gar_wait;
        ex.deadline = platform::mono_seconds() + ex.first_wait;
        // (the unit's 5 s run from when the packet has come; its answer then crosses the line)
        ex.unit_until =
            ex.frame_at + double(ex.frame_len) * c.byte_time_out() + gar_late_wait + gar_line_time(gar_answer_bytes);
        // The ACK of a record (an upload's end or a command is asked for again as before): one
        // that shares its id with the packet before is awaited for the unit's time before a NAK
        // asks for it. The ACK of a record or an end whose id no other packet in flight has is
        // taken within the unit's time after the NAKs too, where the user agreed to retries
        // (ask_again): the unit's answers that come behind it then find their own exchange.
        // (A job's commands are sent again rather than asked for: gar_request.)
        const bool acked = awaited == Pid_Ack_Byte && pid != pid_l002(Pid_Command_Data);
        if (how == How::Reply && asking.naks > 0 && acked) {
            if (acked && pid != Pid_Xfer_Cmplt && g_line.sent_id == g_line.prev_id) ex.deadline = ex.unit_until;
            else ex.sole_id = !g_line.open_id(answer_key(pid, awaited), platform::mono_seconds());
        }
        if (asking.until > 0) {
            ex.sole_id = true;
            ex.unit_until = asking.until;
        }
        ex.odd_before = g_line.irregular;
        ex.quiet_before = g_line.quiet_naks;
        ex.passed_seen = gar_passed;
        g_idle.nak_due = 0;   // a NAK left from a wait that gave up: this frame asks anew
        g_idle.nak_damage = false;
        Running running(ex);
        rx_cut_all();   // frames that came in behind the previous reply
        unfinished_arm();
        for (;;) {
            // a damaged frame of the receiver, whole now: refused once
            // (the wait is drawn out for it a bounded number of times, never after a cancel: a
            // unit that answers each NAK with something the wait does not take cannot hold it)
            if (nak_due_send(ex) && !core::op_abort && ++ex.stretched <= stretch_limit)
                ex.deadline = std::max(ex.deadline, platform::mono_seconds() + ex.first_wait);
            // a packet passed over was acknowledged: the receiver sends its next one now
            if (gar_passed != ex.passed_seen) {
                ex.passed_seen = gar_passed;
                if (!core::op_abort && ++ex.stretched <= stretch_limit)
                    ex.deadline = std::max(ex.deadline, platform::mono_seconds() + ex.first_wait);
            }
            if (refused()) {
                take_refusal(ex);
                rx_cut_all();
                continue;
            }
            if (satisfied()) return finish(ex, awaited);
            if (rx_id() == Pid_Ack_Byte && stale_ack()) gar_rx.clear();
            const double now = platform::mono_seconds();
            if (ex.gather_end > 0 && now >= ex.gather_end) {
                resend_refused(ex);
                rx_cut_all();
                continue;
            }
            double until = ex.gather_end > 0 ? ex.gather_end : ex.deadline;
            if (ex.nak_due > 0) until = std::min(until, ex.nak_due);
            if (now < until) {
                platform::wait_events(until - now);
                continue;
            }
            // a damaged frame came late in the wait: refused before the wait ends
            if (ex.nak_due > 0 && how == How::AckOnly) {
                platform::wait_events(std::max(0.0, ex.nak_due - now));
                continue;
            }
            // nothing refused the ACK in its time: it arrived
            if (how == How::AckOnly) return "";
            if (ask_again(ex)) continue;
            if (!listen) g_line.open.push_back({answer_key(pid, awaited), ex.unit_until});
            if (question) c.Output(hex_to_bin(abort_frame_hex));
            return "";
        }
    } catch (const std::exception& e) {
        std::string text = e.what();
        if (text != gar_last_fail) platform::msgbox(text, platform::vbCritical);
        gar_last_fail = text;
        return "";
    }
}

}   // namespace

platform::Comm& garmin()
{
    static platform::Comm* c = nullptr;
    if (!c) {
        c = new platform::Comm(QCoreApplication::instance());
        c->OnComm = garmin_OnComm;
    }
    return *c;
}

void gar_port_close()
{
    auto& c = garmin();
    if (c.PortOpen()) c.PortOpen(false);
}

std::string gar_send(int pid, const std::string& data, int awaited, bool question)
{
    return send(pid, data, awaited, question);
}

int gar_swallow(const std::string& packet, double seconds)
{
    if (gar_port == 0 || !garmin().PortOpen()) return 0;
    Exchange ex;
    ex.want = want_swallow;
    ex.alt = alt_for(want_swallow);
    ex.swallow = &packet;
    {
        Running running(ex);
        rx_cut_all();
        const double end = platform::mono_seconds() + seconds;
        for (double now = platform::mono_seconds(); now < end; now = platform::mono_seconds()) {
            platform::wait_events(end - now);
            rx_cut_all();
        }
    }
    return ex.swallowed;
}

std::string gar_send_brief(int pid, const std::string& data, int awaited)
{
    return send(pid, data, awaited, false, How::AckOnly, gar_brief_wait);
}

std::string gar_listen(int awaited, bool question)
{
    return send(0, std::string(), awaited, question, How::Listen);
}

void gar_ack(const std::string& packet, bool answer_copies)
{
    if (packet.size() < 2) return;
    const int id = static_cast<unsigned char>(packet[1]);
    const double window = answer_copies ? gar_line_time(gar_answer_bytes + packet.size()) : 0;
    for (int k = 0; k <= gar_retries; ++k) {
        const std::string again = send(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(id)), id, false,
                                       How::AckOnly, window);
        if (!answer_copies || again != packet) return;
    }
}

std::string gar_send(int pid, int data, int awaited, bool question)
{
    if (gar_port == 0) return "";
    return send(pid, core::int_to_bin(static_cast<int16_t>(cmd_a011(data))), awaited, question);
}

std::string gar_send(int pid, int data, int awaited, bool question, int question_text)
{
    if (gar_port == 0) return "";
    return send(pid, core::int_to_bin(static_cast<int16_t>(cmd_a011(data))), awaited, question, How::Reply, 0,
                Asking{question_text, gar_retries});
}

std::string gar_send_once(int pid, int data, int awaited)
{
    if (gar_port == 0) return "";
    return send(pid, core::int_to_bin(static_cast<int16_t>(cmd_a011(data))), awaited, false, How::Reply, 0,
                Asking{1530, 0});
}

std::string gar_request(int pid, const std::string& data, int awaited)
{
    // a unit that takes its time over the first request answers within its time from that one:
    // where retries are agreed, the last try waits for the rest of it
    double until = 0;
    for (int k = 0; k <= gar_retries; ++k) {
        if (gar_port == 0 || (k > 0 && core::op_abort)) return "";
        const double sent_at = platform::mono_seconds();
        if (k == 0)
            until = sent_at + double(data.size() + 6) * garmin().byte_time_out() + gar_late_wait +
                    gar_line_time(gar_answer_bytes);
        std::string r =
            send(pid, data, awaited, false, How::Reply, 0, Asking{1530, 0, k == gar_retries ? until : 0.0});
        if (!r.empty()) return r;
        // an exchange that ended before its wait (the port gone or failing) is not repeated
        if (platform::mono_seconds() - sent_at < gar_wait / 2) return "";
    }
    return "";
}

std::string gar_request(int pid, int data, int awaited)
{
    if (gar_port == 0) return "";
    return gar_request(pid, core::int_to_bin(static_cast<int16_t>(cmd_a011(data))), awaited);
}

void garmin_OnComm()
{
    auto& c = garmin();
    if (c.CommEvent() != platform::comEvReceive) return;
    const std::string in = c.Input();
    // more of a damaged frame may be arriving: its NAK waits until the line is quiet
    if (g_ex->nak_due > 0 && !in.empty()) g_ex->nak_due = platform::mono_seconds() + nak_quiet;
    rx_buf += in;
    rx_cut_all();
    if (!in.empty()) unfinished_arm();
}

std::string hex_to_bin(const std::string& hex)
{
    std::string rest = hex, out;
    while (!rest.empty()) {
        std::string t = core::str_token(rest, ' ');
        if (t.empty()) continue;
        out += static_cast<char>(std::strtol(t.c_str(), nullptr, 16) & 0xFF);
    }
    return out;
}

int pid_l002(int pid)
{
    if (gar_prot(0, 0) != 2) return pid;
    switch (pid) {
    case 10: return 11;
    case 14: return 20;
    case 17: return 24;
    case 19: return 27;
    case 27: return 35;
    case 29: return 37;
    case 30: return 39;
    case 35: return 43;
    default: return pid;
    }
}

int cmd_a011(int cmd)
{
    if (gar_prot(1, 0) != 11) return cmd;
    switch (cmd) {
    case 3: return 17;
    case 4: return 8;
    case 5: return 20;
    case 7: return 21;
    case 8: return 26;
    default: return cmd;
    }
}

void link_reset()
{
    gar_port_close();
    garmin().RThreshold(0);
    gar_prot.clear();
    gar_rx.clear();
    rx_buf.clear();
    gar_no_ack = false;
    gar_retry = false;
    gar_last_fail.clear();
    gar_resends = 0;
    gar_naks = 0;
    gar_passed = 0;
    gar_unanswered = 0;
    gar_damaged = 0;
    gar_thrice = 0;
    g_line = Line{};
    g_idle = Exchange{};
    g_ex = &g_idle;
    pie_quarter = false;
}

}   // namespace rlink
