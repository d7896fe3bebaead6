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
#include <cstdlib>

namespace rlink {

namespace {

// The wait of the running gar_send: which packet ends it.
struct Wait {
    bool active = false;
    int want = 0;   // mapped awaited id, -1 = any
    int alt = 12;   // the other id that ends the wait
};
Wait g_wait;

int rx_id() { return gar_rx.size() >= 2 ? static_cast<unsigned char>(gar_rx[1]) : -1; }

bool satisfied()
{
    if (!g_wait.active) return false;
    int got = rx_id();
    if (got < 0) return false;
    return got == g_wait.want || (g_wait.want == -1 && got > 0) || got == g_wait.alt;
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

// Asks the receiver to send its last packet again.
void write_nak()
{
    ++gar_naks;
    write_quiet(hex_to_bin(nak_frame_hex));
}

// Cuts frames off rx_buf into the receive slot until the running wait has what it waits for or a
// NAK (frames behind that stay for the next exchange) or no frame end is left. Outside a wait every
// frame is cut, each overwriting the slot.
void rx_cut_all()
{
    while (!satisfied() && !refused()) {
        CutResult r = frame_cut(rx_buf, gar_no_ack);
        if (r.kind == Cut::None) break;
        if (r.kind == Cut::Bad) {
            if (gar_retry) write_nak();
            gar_rx.clear();
        } else {
            gar_rx = std::move(r.packet);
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
        g_wait.alt = (want == 253 || want == 255) ? 255 : 12;
    }
    ~WaitScope() { g_wait.active = false; }
};

// How an exchange goes: the packet sent and sent again when the receiver refuses it; a download's
// ACK, never sent again for a refusal (the refused frame may as well have been a NAK, and an ACK
// too many makes the receiver skip a packet: the time-out's NAK sorts it out); or no packet, only
// the wait for what comes next.
enum class Exchange { Send, Ack, Listen };

std::string send(int pid, std::string data, int awaited, bool question, Exchange how = Exchange::Send,
                 double first_wait = gar_wait)
{
    const bool listen = how == Exchange::Listen;
    if (gar_port == 0) return "";
    try {
        pid = pid_l002(pid);
        if (awaited != -1) awaited = pid_l002(awaited);
        if (data.size() > 255) throw vb::Error(vb::errIllegalCall, "Packet data longer than 255 bytes");
        auto& c = garmin();
        if (!c.PortOpen()) {
            if (c.CommPort() != gar_port) c.CommPort(gar_port);
            c.PortOpen(true);
        }
        const std::string frame = listen ? std::string() : frame_build(pid, data);
        c.RThreshold(1);
        if (!listen) c.Output(frame);
        gar_rx.clear();
        gar_no_ack = awaited != Pid_Ack_Byte;
        WaitScope scope(awaited);
        double deadline = platform::mono_seconds() + first_wait;
        int retries = 0, resends = 0;
        bool probed = false;
        rx_cut_all();   // frames that came in behind the previous reply
        for (;;) {
            // The receiver refused the packet: send it again, as often as the link asks for
            // resends itself, then leave it to the time-out.
            if (refused()) {
                gar_rx.clear();
                if (how == Exchange::Send && resends < gar_retries) {
                    ++resends;
                    deadline = platform::mono_seconds() + gar_wait;
                    c.RThreshold(1);
                    c.Output(frame);
                }
                rx_cut_all();
                continue;
            }
            if (satisfied()) {
                gar_last_fail.clear();
                return gar_rx;
            }
            const double now = platform::mono_seconds();
            if (now < deadline) {
                platform::wait_events(deadline - now);
                continue;
            }
            // a NAK asks the receiver for its last packet once more, with a fresh wait
            const auto ask_again = [&] {
                deadline = platform::mono_seconds() + gar_wait;
                gar_rx.clear();
                c.RThreshold(1);
                ++gar_naks;
                ++gar_quiet_naks;
                c.Output(hex_to_bin(nak_frame_hex));
            };
            // time-out; a silent line is what a listening download waits for: it asks the receiver
            // for its last packet, without a question (a step of the transfer, not a retry)
            const bool probe = listen && !probed && !core::op_abort;
            probed = probed || listen;
            if (probe) {
                ask_again();
                continue;
            }
            if (question && !core::op_abort && !gar_retry)
                gar_retry = platform::msgbox(core::lang_text(1530), platform::vbYesNo | platform::vbCritical) ==
                            platform::vbYes;
            if (gar_retry && retries < gar_retries && !core::op_abort) {
                ++retries;
                ask_again();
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

std::string gar_listen(int awaited, bool question, double wait)
{
    return send(0, std::string(), awaited, question, Exchange::Listen, wait);
}

std::string gar_ack(int id, int awaited)
{
    return send(Pid_Ack_Byte, core::int_to_bin(static_cast<int16_t>(id)), awaited, true, Exchange::Ack);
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
    rx_buf += c.Input();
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
    gar_naks = 0;
    gar_quiet_naks = 0;
    g_wait = Wait{};
    pie_quarter = false;
}

}   // namespace rlink
