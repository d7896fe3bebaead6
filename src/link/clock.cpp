#include "link/clock.h"

#include "core/bytes.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/timezones.h"
#include "link/hooks.h"
#include "link/ident.h"
#include "link/link.h"
#include "link/seams.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>

namespace rlink {

namespace {

// The computer's clock, read and set through the platform's clock.
double pc_now() { return vb::now(); }
bool pc_set(double date) { return platform::clock().set_local_date(date); }

// The receiver's date and time (UTC date value); false when no answer came.
bool read_time(double& date)
{
    std::string r = gar_send(Pid_Command_Data, Cmnd_Transfer_Time, Pid_Date_Time_Data, false);
    gar_ack(r, false);   // the receiver waits for it
    if (r.size() < 14 || static_cast<unsigned char>(r[1]) != pid_l002(Pid_Date_Time_Data)) return false;
    auto b = [&](size_t i) { return static_cast<unsigned char>(r[i]); };
    int year = core::bin_to_int(r.substr(5, 2));
    date = vb::date_serial(year, b(3), b(4)) + vb::time_serial(b(7), b(9), b(10));
    return true;
}

// A duration of whole seconds as hours, minutes and seconds: "0:02:00".
std::string long_time(double seconds)
{
    long s = std::lround(seconds);
    return std::to_string(s / 3600) + ":" + vb::format(double(s / 60 % 60), "00") + ":" +
           vb::format(double(s % 60), "00");
}

void refused() { platform::msgbox(core::lang_text(1575), platform::vbCritical); }

}   // namespace

bool gar_identify(bool tell_silence)
{
    if (gar_product(false)) return gar_prot_usable();
    if (tell_silence) platform::msgbox(gar_product_failure(), platform::vbCritical);
    return false;
}

std::string gar_time_sync()
{
    double utc = 0;
    bool got;
    {
        platform::WaitCursor wait;
        // no answer gives "" without a word, as a time request without an answer does
        got = gar_identify(false) && read_time(utc);
        gar_port_close();
    }
    if (!got) return "";
    std::string saved = core::zone_list;
    core::zone_list = core::zone_text;
    double t = utc + core::summer_time(utc, 0);
    core::zone_list = saved;
    if (vb::hour(t) == 23 && vb::minute(t) == 59 && vb::second(t) >= 58) return "";

    double diff = (t - pc_now()) * 86400.0;
    if (std::fabs(diff) < 5) {
        clock_checked = true;
        return core::lang_text(1560);
    }
    if (std::fabs(diff) < 300) {
        if (!pc_set(t)) {
            refused();
            return "";
        }
        clock_checked = true;
        return core::lang_text(1570, diff >= 0 ? "+" : "-", long_time(std::fabs(diff)));
    }
    long minutes = vb::clng(diff / 60.0);
    std::string mt = minutes > 0 ? "+" + std::to_string(minutes) : vb::str(double(minutes));
    if (platform::msgbox(core::lang_text(1580, mt, core::date_short(t) + " " + core::time_short(t)),
                         platform::vbOKCancel | platform::vbExclamation) == platform::vbOK) {
        if (pc_set(pc_now() + diff / 86400.0)) clock_checked = true;
        else refused();
    }
    return "";
}

int32_t gar_time()
{
    double utc = 0;
    if (!read_time(utc)) return 0;
    return vb::clng((utc - core::time_base) * 86400.0);
}

void pc_Click()
{
    auto flip = [] {
        core::pc_time_set = !core::pc_time_set;
        if (hooks.pc_menu_check) hooks.pc_menu_check(core::pc_time_set);
        settings_write();
    };
    flip();
    if (!core::pc_time_set) return;
    if (platform::msgbox(core::lang_text(1210, core::zone_text), platform::vbOKCancel | platform::vbQuestion) ==
        platform::vbOK) {
        std::string text = gar_time_sync();
        if (!text.empty()) platform::msgbox(text, platform::vbInformation);
    } else {
        flip();
    }
}

namespace {

// The power-off command. Its number depends on the receiver's command protocol (8 is "send the
// routes" under A011), which only an identification tells: without one in this run the receiver
// is identified first, and nothing goes out to a receiver without a protocol the program speaks
// (the identification has shown text 1550 then). True when the receiver acknowledged the command.
bool power_off()
{
    if (!gar_prot_usable() && !gar_identify(true)) return false;
    const std::string r = gar_send(Pid_Command_Data, Cmnd_Turn_Off_Pwr, Pid_Ack_Byte, false);
    if (r.size() >= 2 && static_cast<unsigned char>(r[1]) == Pid_Ack_Byte) return true;
    platform::msgbox(core::lang_text(1110), platform::vbCritical);
    return false;
}

}   // namespace

void gar_off_Click()
{
    const bool off = power_off();
    gar_port_close();
    if (!off) return;
    if (platform::msgbox(core::lang_text(1160), platform::vbYesNo | platform::vbCritical) == platform::vbYes &&
        hooks.main_unload)
        hooks.main_unload();
}

void gar_off_panel_Click()
{
    const bool off = power_off();
    if (off) platform::msgbox(core::lang_text(1161), platform::vbCritical);
    gar_port_close();
}

void clock_reset() { clock_checked = false; }

}   // namespace rlink
