/*
 * Connects the format branches and the file dialog to the core program. formats_register must run
 * before any file job, and formats_reset undoes the job and dialog state.
 */
#include "formats/formats.h"

#include "core/lang.h"
#include "core/waypoints.h"
#include "core/save.h"
#include "formats/format_table.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

namespace formats {

// The single file dialog is given the caption text and the job before it is shown. Its choice is
// read after the modal dialog closes; the third field is true when more than one file was chosen.
core::SelfilChoice selfil_show(int caption, const std::string& job)
{
    selfil& d = selfil::instance();
    d.setWindowTitle(platform::to_q(core::lang_text(caption)));
    d.set_akt(job);
    platform::show_modal(&d);
    return {d.filform_text(), d.akt_text(), core::selfil_files(core::selfil_name, d.several_chosen).size() > 1};
}

// The job handlers are registered first, then every branch a row names; null branches are skipped.
void formats_register()
{
    wp_jobs_register();
    track_jobs_register();
    for (const FileFormat& f : file_formats()) {
        if (f.wp_read) wp_read_branch_set(f.word, f.wp_read);
        if (f.wp_write) wp_write_branch_set(f.word, f.wp_write);
        if (f.track_read) track_read_branch_set(f.word, f.track_read);
        if (f.track_write) track_write_branch_set(f.word, f.track_write);
    }
    core::hooks.selfil_show = selfil_show;
    core::hooks.write_targets = write_targets;
}

void formats_reset()
{
    selfil_reset();
    wpjobs_reset();
    trackjobs_reset();
    set_list_window(nullptr);
}

}   // namespace formats
