/*
 * Builds the table of file formats once and answers the file jobs from it. file_formats gives the
 * rows in dialog order, format_entry picks a row's entry text for a job code, and format_known and
 * write_targets look rows up by their word. Several rows can share a word (the own and backup rows
 * both use "Waypoints" and "Track"), so every lookup takes the first row that fits rather than
 * assuming one row per word.
 */
#include "formats/format_table.h"

#include "core/save.h"

#include "formats/bna.h"
#include "formats/corpscon.h"
#include "formats/fugawi.h"
#include "formats/gardown.h"
#include "formats/garlink.h"
#include "formats/ozi.h"
#include "formats/pcx5.h"
#include "formats/streetatlas.h"
#include "formats/tracktext.h"
#include "formats/wpplus.h"
#include "formats/wptext.h"

#include <algorithm>

namespace formats {

// The static table is built on the first call and then shared, so the returned reference stays
// valid for the rest of the program.
const std::vector<FileFormat>& file_formats()
{
    using P = FormatPlace;
    // Fields follow FileFormat's order: word, place, slot, four entry texts, four branches, then
    // wp_routes, which is false unless a row ends in true. The backup rows give only open texts,
    // so they are offered only for reading. The own rows have no branches, and CORPSCON has no
    // track entries.
    static const std::vector<FileFormat> table = {
        {"Waypoints", P::Own, 0, "Roamkit Waypoints *.wp", "Roamkit Waypoints *.wp", nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, true},
        {"Track", P::Own, 0, nullptr, nullptr, "Roamkit Track *.t", "Roamkit Track *.t", nullptr, nullptr, nullptr,
         nullptr},
        {"Waypoints", P::Backup, 0, "Roamkit Waypoints Backup *.wpb", nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        {"Track", P::Backup, 0, nullptr, nullptr, "Roamkit Track Backup *.tb", nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {"Roamkit", P::OwnText, 0, "IMPORT Roamkit Text *.txt", "EXPORT Roamkit Text *.txt",
         "IMPORT Roamkit Text *.txt", "EXPORT Roamkit Text *.txt", wp_text_read, wp_text_write, track_text_read,
         track_text_write, true},
        {"Fugawi", P::Slot, 1, "IMPORT Fugawi Text *.txt", "EXPORT Fugawi Text *.txt", "IMPORT Fugawi Text *.txt",
         "EXPORT Fugawi Text *.txt", fugawi_wp_read, fugawi_wp_write, fugawi_track_read, fugawi_track_write},
        {"Gardown", P::Slot, 2, "IMPORT Gardown *.gd", "EXPORT Gardown *.gd", "IMPORT Gardown *.gd",
         "EXPORT Gardown *.gd", gardown_wp_read, gardown_wp_write, gardown_track_read, gardown_track_write, true},
        {"Garlink", P::Slot, 3, "IMPORT Garlink *.swp", "EXPORT Garlink *.swp", "IMPORT Garlink Track *.twp",
         "EXPORT Garlink *.twp", garlink_wp_read, garlink_wp_write, garlink_track_read, garlink_track_write},
        {"OziExplorer", P::Slot, 4, "IMPORT OziExplorer *.wpt;*.rte", "EXPORT OziExplorer *.wpt;*.rte",
         "IMPORT OziExplorer *.plt", "EXPORT OziExplorer *.plt", ozi_wp_read, ozi_wp_write, ozi_track_read,
         ozi_track_write, true},
        {"PCX5", P::Slot, 5, "IMPORT PCX5 *.wpt;*.prx;*.rte", "EXPORT PCX5 *.wpt", "IMPORT PCX5 Track *.trk",
         "EXPORT PCX5 Track *.trk", pcx5_wp_read, pcx5_wp_write, pcx5_track_read, pcx5_track_write},
        {"Waypoint+", P::Slot, 6, "IMPORT Waypoint+ Text *.txt", "EXPORT Waypoint+ Text *.txt",
         "IMPORT Waypoint+ Text *.txt", "EXPORT Waypoint+ Text *.txt", wpplus_wp_read, wpplus_wp_write,
         wpplus_track_read, wpplus_track_write, true},
        {"StreetAtlas", P::Slot, 7, "IMPORT StreetAtlas 7.0 *.txt", "EXPORT StreetAtlas 7.0 *.txt",
         "IMPORT StreetAtlas 7.0 *.txt", "EXPORT StreetAtlas 7.0 *.txt", streetatlas_wp_read, streetatlas_wp_write,
         streetatlas_track_read, streetatlas_track_write},
        {"Atlas", P::Slot, 8, "IMPORT Atlas GIS *.bna", "EXPORT Atlas GIS *.bna", "IMPORT Atlas GIS *.bna",
         "EXPORT Atlas GIS *.bna", bna_wp_read, bna_wp_write, bna_track_read, bna_track_write, true},
        {"CORPSCON", P::UserForm, 0, "IMPORT CORPSCON *.geo;*.utm", "EXPORT CORPSCON *.geo;*.utm", nullptr, nullptr,
         corpscon_wp_read, corpscon_wp_write, nullptr, nullptr},
    };
    return table;
}

// Any job code other than the four maps to nullptr, so it counts as having no entry in any row.
const char* format_entry(const FileFormat& f, const std::string& job)
{
    if (job == "W_O") return f.wp_open;
    if (job == "W_C") return f.wp_save;
    if (job == "T_O") return f.track_open;
    if (job == "T_C") return f.track_save;
    return nullptr;
}

// Needs both the word and an entry for this job in the same row. "Track" with "T_C" is true
// through the own row; "CORPSCON" with "T_O" is false because its track texts are nullptr.
bool format_known(const std::string& word, const std::string& job)
{
    const auto& t = file_formats();
    return std::any_of(t.begin(), t.end(), [&](const FileFormat& f) { return word == f.word && format_entry(f, job); });
}

std::vector<core::WriteTarget> write_targets(const std::string& job, const std::string& word, const std::string& path,
                                             const std::string& opts)
{
    // A track save always writes one file holding the track, whatever the format word.
    if (job == "T_C") return {{path, "", core::held_track}};
    // An OziExplorer waypoint save is decided by ozi_wp_files from the path and options.
    if (word == "OziExplorer") return ozi_wp_files(path, opts);
    const auto& t = file_formats();
    // Routes are held only when the options contain 'R' and no 'U' and the word's row has
    // wp_routes. With "R", Gardown gives waypoints and routes, PCX5 gives waypoints alone, and
    // with "RU" no format gives routes.
    const bool routes = opts.find('R') != std::string::npos && opts.find('U') == std::string::npos &&
                        std::any_of(t.begin(), t.end(),
                                    [&](const FileFormat& f) { return word == f.word && f.wp_routes; });
    return {{path, "", core::held_waypoints | (routes ? unsigned(core::held_routes) : 0u)}};
}

}   // namespace formats
