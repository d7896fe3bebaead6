#include "formats/formats.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "core/save.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/ui.h"

namespace formats {

core::SelfilChoice selfil_show(int caption, const std::string& job)
{
    selfil& d = selfil::instance();
    d.setWindowTitle(platform::to_q(core::lang_text(caption)));
    d.set_akt(job);
    platform::show_modal(&d);
    return {d.filform_text(), d.akt_text()};
}

bool wayp_file_open(bool add, bool at_start)
{
    core::selfil_name = core::wayp_file;
    if (at_start) {
        if (!platform::command_line().empty()) {
            core::selfil_name = platform::command_line();
        } else {
            std::string last = core::ini_get("Main", "Last_W0");
            size_t bar = last.find('|');
            core::selfil_name = last.substr(0, bar);
            if (bar != std::string::npos) core::wp_fmt = last.substr(bar + 1);
        }
    }
    core::SelfilChoice ch = selfil_show(add ? 1310 : 1300, "W_O");
    if (core::selfil_name.empty()) return false;
    core::wp_fmt = core::token_n(ch.format_text, ' ', 2);
    app::job_run("W_O");
    return true;
}

void formats_register()
{
    wp_jobs_register();
    track_jobs_register();
    core::hook_selfil_show = selfil_show;
}

void formats_reset()
{
    selfil_reset();
    wpjobs_reset();
    trackjobs_reset();
    set_list_window(nullptr);
}

}  // namespace formats
