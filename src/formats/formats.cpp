#include "formats/formats.h"

#include "core/lang.h"
#include "core/waypoints.h"
#include "core/save.h"
#include "formats/bna.h"
#include "formats/corpscon.h"
#include "formats/fugawi.h"
#include "formats/gardown.h"
#include "formats/garlink.h"
#include "formats/listwin.h"
#include "formats/ozi.h"
#include "formats/pcx5.h"
#include "formats/selfil.h"
#include "formats/streetatlas.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "formats/wpplus.h"
#include "formats/wptext.h"
#include "platform/cp1252.h"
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

void formats_register()
{
    wp_jobs_register();
    track_jobs_register();
    wp_read_branch_set("Roamkit", wp_text_read);
    wp_write_branch_set("Roamkit", wp_text_write);
    wp_read_branch_set("OziExplorer", ozi_wp_read);
    wp_write_branch_set("OziExplorer", ozi_wp_write);
    wp_read_branch_set("Waypoint+", wpplus_wp_read);
    wp_write_branch_set("Waypoint+", wpplus_wp_write);
    track_read_branch_set("Waypoint+", wpplus_track_read);
    track_write_branch_set("Waypoint+", wpplus_track_write);
    wp_read_branch_set("PCX5", pcx5_wp_read);
    wp_write_branch_set("PCX5", pcx5_wp_write);
    wp_read_branch_set("Atlas", bna_wp_read);
    wp_write_branch_set("Atlas", bna_wp_write);
    wp_read_branch_set("Fugawi", fugawi_wp_read);
    wp_write_branch_set("Fugawi", fugawi_wp_write);
    track_read_branch_set("Fugawi", fugawi_track_read);
    track_write_branch_set("Fugawi", fugawi_track_write);
    track_read_branch_set("Atlas", bna_track_read);
    track_write_branch_set("Atlas", bna_track_write);
    track_read_branch_set("PCX5", pcx5_track_read);
    track_write_branch_set("PCX5", pcx5_track_write);
    track_read_branch_set("OziExplorer", ozi_track_read);
    track_write_branch_set("OziExplorer", ozi_track_write);
    wp_read_branch_set("Garlink", garlink_wp_read);
    wp_write_branch_set("Garlink", garlink_wp_write);
    track_read_branch_set("Garlink", garlink_track_read);
    track_write_branch_set("Garlink", garlink_track_write);
    wp_read_branch_set("Gardown", gardown_wp_read);
    wp_write_branch_set("Gardown", gardown_wp_write);
    track_read_branch_set("Gardown", gardown_track_read);
    track_write_branch_set("Gardown", gardown_track_write);
    wp_read_branch_set("StreetAtlas", streetatlas_wp_read);
    wp_write_branch_set("StreetAtlas", streetatlas_wp_write);
    track_read_branch_set("StreetAtlas", streetatlas_track_read);
    track_write_branch_set("StreetAtlas", streetatlas_track_write);
    wp_read_branch_set("CORPSCON", corpscon_wp_read);
    wp_write_branch_set("CORPSCON", corpscon_wp_write);
    core::hooks.selfil_show = selfil_show;
}

void formats_reset()
{
    selfil_reset();
    wpjobs_reset();
    trackjobs_reset();
    set_list_window(nullptr);
}

}  // namespace formats
