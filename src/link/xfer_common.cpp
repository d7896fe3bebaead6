#include "link/xfer_common.h"

#include "core/progress.h"
#include "core/bytes.h"
#include "core/globals.h"
#include "core/lang.h"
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

#include <filesystem>

namespace rlink::xfer {

int reply_id(const std::string& r) { return r.size() >= 2 ? static_cast<unsigned char>(r[1]) : -1; }

void progress(const std::string& text) { core::job_window().status(text); }
void result(const std::string& text) { core::job_window().report(text); }
void result2(const std::string& text) { core::job_window().report2(text); }

std::string job_start()
{
    core::JobWindow& op = core::job_window();
    op.cls();
    progress(core::lang_text(2658));
    op.refresh();
    std::string prod = gar_product(false);
    if (prod.empty()) result(core::lang_text(1110));
    return prod;
}

RepeatGuard::Act RepeatGuard::check(const std::string& r)
{
    if (last_.empty() || r != last_) {
        last_ = r;
        listen_until_ = 0;
        return Act::Take;
    }
    // the answer to a NAK sent after a silent wait: the receiver still holds it as its last
    if (gar_quiet_naks != quiet_before_) {
        listen_until_ = 0;
        return Act::AckAgain;
    }
    if (listen_until_ == 0) listen_until_ = platform::mono_seconds() + gar_wait;
    return Act::Listen;
}

double RepeatGuard::listen_left() const
{
    if (listen_until_ == 0) return gar_wait;   // not listening after a copy: the link's whole wait
    const double left = listen_until_ - platform::mono_seconds();
    return left > 0 ? left : 0;
}

int download_loop(std::vector<std::string>& list, int announced, int awaited, int cancel_cmd, LoopEnd& end,
                  const std::string& records)
{
    end = LoopEnd{};
    int stored = 0;
    int last = Pid_Records;
    RepeatGuard guard(records);
    bool listen = false;
    int passed = 0;   // other packets in a row
    for (;;) {
        gar_pie(announced > 0 ? float(stored) / float(announced) : 0.0f);
        std::string r;
        // Any packet ends the wait: a copy of the Records packet or of the last one must be seen
        // to be answered; other packets than the awaited ones are passed over.
        if (listen && !core::op_abort) {
            guard.exchange();
            r = gar_listen(-1, true, guard.listen_left());
        } else {
            if (cancel_cmd >= 0 && core::op_abort) gar_send(Pid_Xfer_Cmplt, cancel_cmd, -1, true);
            guard.exchange();
            r = gar_ack(last, -1);
        }
        listen = false;
        if (reply_id(r) == Pid_Xfer_Cmplt) break;
        if (r.empty()) {
            end.broken = true;
            break;
        }
        if (awaited != -1 && reply_id(r) != pid_l002(awaited) && !guard.is_copy(r)) {
            // as the link passes over such packets, until as many came as it would wait for
            if (++passed > gar_retries) {
                end.broken = true;
                break;
            }
            listen = true;
            continue;
        }
        passed = 0;
        const RepeatGuard::Act act = guard.check(r);
        if (act == RepeatGuard::Act::Listen) listen = true;
        if (act != RepeatGuard::Act::Take) continue;   // stored once already, uses no slot
        if (stored >= announced) {
            platform::msgbox(core::lang_text(2690), platform::vbCritical);
            end.extra = true;
            break;
        }
        list.at(size_t(stored)) = r;
        ++stored;
        last = reply_id(r);
    }
    return stored;
}

bool download(int cmd, int count_text, const std::string& prod, std::vector<std::string>& list, int awaited,
              int& announced, int& stored, LoopEnd& end)
{
    std::string r = gar_send(Pid_Command_Data, cmd, Pid_Records, false);
    announced = records_count(r);
    progress(core::lang_text(count_text, prod, announced));
    if (announced < 1) {
        gar_send(Pid_Ack_Byte, core::int_to_bin(Pid_Records), -1, false);
        result(core::lang_text(2670));
        return false;
    }
    list.assign(size_t(announced), std::string());
    platform::WaitCursor wait;
    core::wayp_changed = true;
    stored = download_loop(list, announced, awaited, cmd, end, r);
    return true;
}

std::string num(long v) { return vb::str(double(v)); }

bool protocol_refused(int number, std::initializer_list<int> handled)
{
    for (int h : handled)
        if (h == number) return false;
    platform::msgbox(core::lang_text(2720, num(number)), platform::vbCritical);
    return true;
}

bool type_refused(int dtype, std::initializer_list<int> known) { return dtype != 0 && protocol_refused(dtype, known); }

bool wpt_type_refused(int dtype)
{
    return type_refused(dtype, {100, 101, 102, 103, 104, 105, 106, 107, 108, 150, 151, 152, 154, 155});
}

bool prx_type_refused(int dtype) { return type_refused(dtype, {400, 403, 450}); }

bool over_limit_ok(int text, long count)
{
    return platform::msgbox(core::lang_text(text, num(count)) + core::crlf + core::lang_text(2760),
                            platform::vbOKCancel | platform::vbCritical) != platform::vbCancel;
}

void diag_write(const std::string& name, const std::vector<std::string>& packets, int n,
                const std::vector<std::string>& extra, int n_extra, const std::string& end_line)
{
    platform::msgbox(core::lang_text(2710, vb::ucase(name)), platform::vbCritical);
    std::string out;
    std::string r = gar_send(Pid_Product_Rqst, "", Pid_Product_Data, false);
    out += core::hex_dump(r) + core::crlf;
    r = gar_send(Pid_Ack_Byte, Pid_Product_Data, Pid_Protocol_Array, false);
    out += core::hex_dump(r) + core::crlf;
    for (int i = 0; i < n && i < int(packets.size()); ++i)
        out += num(i) + " " + core::crlf + core::hex_dump(packets[size_t(i)]) + core::crlf;
    for (int i = 0; i < n_extra && i < int(extra.size()); ++i)
        out += "P" + num(i) + " " + core::crlf + core::hex_dump(extra[size_t(i)]) + core::crlf;
    out += end_line + core::crlf;
    auto path = std::filesystem::current_path() / name;
    if (!platform::write_file_atomic(path, out)) throw vb::Error(75, "Path/File access error");
}

}   // namespace rlink::xfer
