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

namespace rlink {

namespace {

// What ends the wait of the running exchange besides a packet id: any packet, or nothing (a
// swallowing wait that takes copies off the line until its time is up).
constexpr int want_any = -1;
constexpr int want_swallow = -2;
// The other id that ends a wait: Xfer_Cmplt ends every wait, Product_Data a wait for the
// protocol array.
int alt_for(int want)
{
    return want == Pid_Protocol_Array || want == Pid_Product_Data ? Pid_Product_Data : Pid_Xfer_Cmplt;
}

// The wait of the running gar_send: which packet ends it.
struct Wait {
    bool active = false;
    int want = 0;   // mapped awaited id, or want_any / want_swallow
    int alt = Pid_Xfer_Cmplt;
};
Wait g_wait;

int rx_id() { return gar_rx.size() >= 2 ? static_cast<unsigned char>(gar_rx[1]) : -1; }

// The id a received ACK or NAK names (the low byte of its data), -1 when it names none.
int rx_named()
{
    if (gar_rx.size() < 7 || static_cast<unsigned char>(gar_rx[2]) < 1) return -1;
    return static_cast<unsigned char>(gar_rx[3]);
}

// The id of the packet the running exchange sent, and of the one the exchange before sent: an ACK
// or NAK naming the one before is a late answer to it.
int g_sent_id = -1, g_prev_id = -1;

// An ACK that names another packet than the one in flight answers an earlier packet (the receiver
// acknowledged a copy twice, or the answer crossed a resend): it is no answer to this one.
bool stale_ack() { return rx_id() == Pid_Ack_Byte && rx_named() >= 0 && rx_named() != g_sent_id; }

bool satisfied()
{
    if (!g_wait.active) return false;
    int got = rx_id();
    if (got < 0) return false;
    if (got == Pid_Ack_Byte && g_wait.want == Pid_Ack_Byte && stale_ack()) return false;
    return got == g_wait.want || (g_wait.want == want_any && got > 0) || got == g_wait.alt;
}

// The receiver refused the packet of the running wait.
bool refused() { return g_wait.active && g_wait.want != Pid_Nak_Byte && rx_id() == Pid_Nak_Byte; }

void write_quiet(const std::string& bytes)
{
    try {
        garmin().Output(bytes);
    } catch (const std::exception&) {
        // the receive event reports nothing; the waiting call notices the silence
    }
}

// The last frame the program wrote (what a NAK of the receiver that names no other asks for) and
// when it went out.
std::string g_last_written;
double g_written_at = 0;

void write_frame(const std::string& frame, bool quiet = false)
{
    g_last_written = frame;
    g_written_at = platform::mono_seconds();
    if (quiet) write_quiet(frame);
    else garmin().Output(frame);
}

// NAKs sent or received and bad frames received (an exchange in which the receiver may have sent
// its answer more than once), and of these the NAKs the program sent after a silent wait.
long g_irregular = 0, g_quiet_naks = 0;

double g_nak_due = 0;            // 0: no NAK waits
double g_nak_at = -1e9;          // when the program last wrote a NAK
bool g_nak_open = false;         // no frame of the receiver came since (its answer is to come)
bool g_rx_answers_nak = false;   // the frame in gar_rx is the first one after a NAK of the program
bool g_nak_since_good = false;   // the program sent a NAK since the last good frame came

// Asks the receiver to send its last packet again.
void write_nak()
{
    ++g_irregular;
    ++gar_naks;
    g_nak_since_good = true;
    write_frame(hex_to_bin(nak_frame_hex), true);
    g_nak_at = g_written_at;
    g_nak_open = true;
}

// A damaged frame of the receiver is refused once, when all of it has come: a frame the line
// broke apart arrives as two or three bad pieces, and a NAK for each would bring the packet that
// many times. The NAK goes out once the line has been quiet for an answer's time after the last
// piece (bytes still arriving push it back); a good frame that comes first takes its place (the
// receiver sent its packet again on its own), and the damaged frame is counted as unanswered.
constexpr double nak_quiet = gar_line_time(gar_answer_bytes);

void damaged_piece()
{
    if (gar_retry) g_nak_due = platform::mono_seconds() + nak_quiet;
}

// Sends the NAK that waits, when its time has come; true when it went out.
bool nak_due_send()
{
    if (g_nak_due <= 0 || platform::mono_seconds() < g_nak_due) return false;
    g_nak_due = 0;
    write_nak();
    return true;
}

// Packets the receiver sends that no step waits for (product details after its product data):
// acknowledged at once, since a receiver sends nothing else until its packet is acknowledged, and
// passed over while the wait goes on. While the protocol array is awaited, every other packet
// but the product data is passed over this way.
bool passed_over(int id)
{
    if (!g_wait.active || g_wait.want == want_swallow || id <= 0 || id == Pid_Ack_Byte || id == Pid_Nak_Byte)
        return false;
    if (id == g_wait.want || id == g_wait.alt) return false;
    return id == Pid_Ext_Product_Data || g_wait.want == Pid_Protocol_Array;
}

// The packet whose copies a swallowing wait takes off the line (gar_swallow), and their number.
const std::string* g_swallow = nullptr;
int g_swallowed = 0;

// A swallowing wait: copies of the packet, ACKs and NAKs at the head of rx_buf are taken off (more
// answers to the exchange that just ended); the first other frame stays there for the next one.
void rx_swallow()
{
    for (;;) {
        std::string probe = rx_buf;
        CutResult r = frame_cut(probe, false);
        if (r.kind != Cut::Good) break;
        const int id = r.packet.size() >= 2 ? static_cast<unsigned char>(r.packet[1]) : -1;
        const bool answer = id == Pid_Nak_Byte || id == Pid_Ack_Byte;
        if (!answer && r.packet != *g_swallow) break;
        rx_buf = std::move(probe);
        if (r.packet == *g_swallow) ++g_swallowed;
    }
}

// Cuts frames off rx_buf into the receive slot until the running wait has what it waits for or a
// NAK (frames behind that stay for the next exchange) or no frame end is left. Outside a wait every
// frame is cut, each overwriting the slot.
void rx_cut_all()
{
    if (g_wait.active && g_wait.want == want_swallow) {
        rx_swallow();
        garmin().RThreshold(1);
        return;
    }
    while (!satisfied() && !refused()) {
        CutResult r = frame_cut(rx_buf, gar_no_ack);
        if (r.kind == Cut::None) break;
        if (r.kind == Cut::Bad) {
            ++g_irregular;
            damaged_piece();
            gar_rx.clear();
            continue;
        }
        gar_rx = std::move(r.packet);
        g_rx_answers_nak = g_nak_open && platform::mono_seconds() <= g_nak_at + gar_line_time(2 * gar_answer_bytes);
        g_nak_open = false;
        if (g_nak_due > 0) {
            // a good frame before the NAK of the damaged one: the receiver's answer to an earlier
            // NAK of the program (which stood for the damaged frame too), else a packet it sent
            // on its own
            g_nak_due = 0;
            if (!g_nak_since_good) ++gar_unanswered;
        }
        g_nak_since_good = false;
        if (passed_over(rx_id())) {
            write_frame(frame_build(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(rx_id()))), true);
            ++gar_passed;
            gar_rx.clear();
        }
    }
    // bytes still missing of the frame at the head, counted without stuffing
    int t = 1;
    if (rx_buf.size() >= 3) t = static_cast<unsigned char>(rx_buf[2]) + 6 - int(rx_buf.size());
    garmin().RThreshold(t < 1 ? 1 : t);
}

struct WaitScope {
    explicit WaitScope(int want)
    {
        g_wait.active = true;
        g_wait.want = want;
        g_wait.alt = alt_for(want);
    }
    ~WaitScope() { g_wait.active = false; }
};

// How an exchange ends: at the awaited packet (or the link's time-out), or, for an ACK of a
// received packet, once the receiver had the time to refuse it or to send the packet again (the
// awaited id is then the packet's id as on the wire).
enum class Exchange { Reply, AckOnly, Listen };

std::string send(int pid, std::string data, int awaited, bool question, Exchange how = Exchange::Reply,
                 double ack_wait = 0)
{
    if (gar_port == 0) return "";
    try {
        pid = pid_l002(pid);
        if (awaited != -1 && how != Exchange::AckOnly) awaited = pid_l002(awaited);
        if (data.size() > 255) throw vb::Error(vb::errIllegalCall, "Packet data longer than 255 bytes");
        auto& c = garmin();
        if (!c.PortOpen()) {
            if (c.CommPort() != gar_port) c.CommPort(gar_port);
            c.PortOpen(true);
        }
        const bool listen = how == Exchange::Listen;
        const std::string frame = listen ? g_last_written : frame_build(pid, data);
        if (!listen) {
            g_prev_id = g_sent_id;
            g_sent_id = pid;
        }
        c.RThreshold(1);
        if (!listen) write_frame(frame);
        // the exchange's own frame (or its last resend) and when it went out: its NAKs come until
        // all of it and an answer had the time to cross, whatever the program wrote since
        double frame_at = g_written_at;
        size_t frame_len = g_last_written.size();
        gar_rx.clear();
        gar_no_ack = awaited != Pid_Ack_Byte;
        WaitScope scope(awaited);
        const double first_wait = how == Exchange::AckOnly ? ack_wait : gar_wait;
        double deadline = platform::mono_seconds() + first_wait;
        double gather_end = 0;   // a NAK came: the end of the time that gathers its fellows
        std::string again;       // the frame to send again at its end
        int retries = 0, resends = 0;
        const long odd_before = g_irregular, quiet_before = g_quiet_naks;
        long passed_seen = gar_passed;
        g_nak_due = 0;   // a NAK left from a wait that gave up: this frame asks anew
        rx_cut_all();    // frames that came in behind the previous reply
        for (;;) {
            // a damaged frame of the receiver, whole now: refused once
            if (nak_due_send()) deadline = std::max(deadline, platform::mono_seconds() + first_wait);
            // a packet passed over was acknowledged: the receiver sends its next one now
            if (gar_passed != passed_seen) {
                passed_seen = gar_passed;
                deadline = std::max(deadline, platform::mono_seconds() + first_wait);
            }
            // The receiver refused what is in flight. A damaged frame may draw more than one NAK
            // (it can fall apart into two frames, each refused when it ends): the NAKs that come
            // until the whole frame and one more NAK had the time to cross the line answer the
            // same frame, so the frame goes out again once, at the end of that time. A NAK that
            // names the packet of the exchange before is a late answer to that one.
            if (refused()) {
                const int named = rx_named();
                gar_rx.clear();
                ++g_irregular;
                bool late = named >= 0 && named != g_sent_id && named == g_prev_id;
                // A NAK that comes as the answer to a NAK of the program (which asked for the
                // receiver's last answer again) repeats an earlier refusal: after a resend it may
                // refuse the copy before, and for a NAK of the program written before this frame
                // it refuses the frame of the exchange before. Neither sends this frame again
                // (one resend per damaged frame).
                if (g_rx_answers_nak && (resends > 0 || g_nak_at < frame_at)) late = true;
                if (!late && gather_end == 0) {
                    // the refused frame: the one the NAK names, else the one written last
                    again = named == g_sent_id      ? frame
                            : named == Pid_Nak_Byte ? hex_to_bin(nak_frame_hex)
                                                    : g_last_written;
                    gather_end = std::max(frame_at + gar_line_time(frame_len + gar_answer_bytes),
                                          g_written_at + gar_line_time(g_last_written.size() + gar_answer_bytes));
                    gather_end = std::max(gather_end, platform::mono_seconds() + gar_line_time(gar_answer_bytes));
                }
                rx_cut_all();
                continue;
            }
            if (satisfied()) {
                gar_last_fail.clear();
                std::string reply = gar_rx;
                // An ACK that answers a NAK sent after a silent wait may repeat the receiver's
                // answer to the packet before (this one never reached it, and both name the same
                // id): the packet does not count as acknowledged.
                if (awaited == Pid_Ack_Byte && g_quiet_naks != quiet_before && rx_id() == Pid_Ack_Byte) return "";
                // after a NAK or a bad frame more copies of the reply may be on the way (the
                // receiver's answers to each NAK or to each copy of the frame it took): taken off
                // the line until the last frame written and an answer to it had the time to cross
                if (g_irregular != odd_before)
                    gar_swallow(reply, g_written_at + gar_line_time(g_last_written.size() + reply.size()) -
                                           platform::mono_seconds());
                return reply;
            }
            if (rx_id() == Pid_Ack_Byte && stale_ack()) gar_rx.clear();
            const double now = platform::mono_seconds();
            if (gather_end > 0 && now >= gather_end) {
                gather_end = 0;
                if (resends < gar_retries) {
                    ++resends;
                    ++gar_resends;
                    if (resends == 2) ++gar_thrice;
                    deadline = platform::mono_seconds() + first_wait;
                    c.RThreshold(1);
                    write_frame(again);
                    // a damaged answer of the receiver waiting for its NAK: the resend asks anew
                    // (the answer to a NAK written after it would come after the exchange)
                    g_nak_due = 0;
                    frame_at = g_written_at;
                    frame_len = again.size();
                }
                rx_cut_all();
                continue;
            }
            double until = gather_end > 0 ? gather_end : deadline;
            if (g_nak_due > 0) until = std::min(until, g_nak_due);
            if (now < until) {
                platform::wait_events(until - now);
                continue;
            }
            // a damaged frame came late in the wait: refused before the wait ends
            if (g_nak_due > 0 && how == Exchange::AckOnly) {
                platform::wait_events(std::max(0.0, g_nak_due - now));
                continue;
            }
            // nothing refused the ACK in its time: it arrived
            if (how == Exchange::AckOnly) return "";
            // time-out: a NAK asks the receiver for its answer once more, with a fresh wait
            if (question && !core::op_abort && !gar_retry)
                gar_retry = platform::msgbox(core::lang_text(1530), platform::vbYesNo | platform::vbCritical) ==
                            platform::vbYes;
            if (gar_retry && retries < gar_retries && !core::op_abort) {
                ++retries;
                deadline = platform::mono_seconds() + gar_wait;
                gar_rx.clear();
                c.RThreshold(1);
                ++g_quiet_naks;
                ++g_irregular;
                ++gar_naks;
                g_nak_due = 0;   // this NAK stands for a damaged frame's too
                g_nak_since_good = true;
                write_frame(hex_to_bin(nak_frame_hex));
                g_nak_at = g_written_at;
                g_nak_open = true;
                continue;
            }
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
    g_swallow = &packet;
    g_swallowed = 0;
    {
        WaitScope scope(want_swallow);
        rx_cut_all();
        const double end = platform::mono_seconds() + seconds;
        for (double now = platform::mono_seconds(); now < end; now = platform::mono_seconds()) {
            platform::wait_events(end - now);
            rx_cut_all();
        }
    }
    g_swallow = nullptr;
    return g_swallowed;
}

std::string gar_send_brief(int pid, const std::string& data, int awaited)
{
    return send(pid, data, awaited, false, Exchange::AckOnly, gar_brief_wait);
}

std::string gar_listen(int awaited, bool question)
{
    return send(0, std::string(), awaited, question, Exchange::Listen);
}

void gar_ack(const std::string& packet, bool answer_copies)
{
    if (packet.size() < 2) return;
    const int id = static_cast<unsigned char>(packet[1]);
    const double window = answer_copies ? gar_line_time(gar_answer_bytes + packet.size()) : 0;
    for (int k = 0; k <= gar_retries; ++k) {
        const std::string again = send(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(id)), id, false,
                                       Exchange::AckOnly, window);
        if (!answer_copies || again != packet) return;
    }
}

std::string gar_send(int pid, int data, int awaited, bool question)
{
    if (gar_port == 0) return "";
    return send(pid, core::int_to_bin(static_cast<int16_t>(cmd_a011(data))), awaited, question);
}

void garmin_OnComm()
{
    auto& c = garmin();
    if (c.CommEvent() != platform::comEvReceive) return;
    const std::string in = c.Input();
    // more of a damaged frame may be arriving: its NAK waits until the line is quiet
    if (g_nak_due > 0 && !in.empty()) g_nak_due = platform::mono_seconds() + nak_quiet;
    rx_buf += in;
    rx_cut_all();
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
    g_quiet_naks = 0;
    g_irregular = 0;
    gar_resends = 0;
    gar_naks = 0;
    gar_passed = 0;
    gar_unanswered = 0;
    gar_thrice = 0;
    g_nak_due = 0;
    g_nak_since_good = false;
    g_nak_at = -1e9;
    g_nak_open = g_rx_answers_nak = false;
    g_written_at = 0;
    g_sent_id = g_prev_id = -1;
    g_last_written.clear();
    g_wait = Wait{};
    pie_quarter = false;
}

}   // namespace rlink
