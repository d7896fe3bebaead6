// The position-format, datum and zone boxes of the main window: the zone box follows the
// format, the format selects its datum, the coordinate sort keys follow the kind of format, and
// a list sorted by a coordinate is sorted again.
#include "app/form1.h"
#include "app/shell.h"
#include "app/vbcombo.h"
#include "core/lang.h"
#include "core/wayp_box.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "platform/ui.h"

#include <QWidget>

namespace app {

void Form1::posform_Click()
{
    try {
        // The map window closes.
        if (zeich_state != 0) {
            zeich_state = 0;
            if (hooks.map_window)
                if (QWidget* w = hooks.map_window()) w->hide();
        }
        // The prefixes kept for relative entry belong to the old format.
        geo::wp_default_lat.clear();
        geo::wp_default_lon.clear();
        geo::wp_default_zone.clear();

        // The zone box for the format (none for formats without zones).
        const int f = posform->ListIndex();
        zone->set_ListIndex(-1);
        std::vector<std::string> zones;
        int chosen = 0;
        if (f == 3 || f == 4 || f == 5) {
            zones.push_back("Zone auto");
            for (int z = 1; z <= (f == 5 ? 5 : 60); ++z) zones.push_back("Zone " + std::to_string(z));
        } else if (f == 7) {
            zones = {"Zone auto", "Zone 1", "Zone 2 \xE9td", "Zone 3", "Zone 4"};
            chosen = 2;
        }
        zone->set_items(zones);
        if (!zones.empty()) {
            zone->set_ListIndex(chosen);
            zone->setVisible(true);
        } else {
            zone->setVisible(false);
        }

        // The format's own datum is chosen: of a name on several lines of the datum file, the last.
        bool datum_changed = false;
        const std::string want = f >= 0 && f < int(geo::datum_of_format.size()) ? geo::datum_of_format[size_t(f)]
                                                                                : std::string();
        int own = -1;
        for (int i = 0; i < Datum->ListCount(); ++i)
            if (Datum->List(i) == want) own = i;
        if (own >= 0 && own != Datum->ListIndex()) {
            Datum->set_ListIndex(own);
            datum_changed = true;
        }

        // The coordinate sort keys are named for the kind of format (degrees or grid).
        const bool grid = f > 2;
        const std::string t930 = core::lang_text(930), t940 = core::lang_text(940), t950 = core::lang_text(950),
                          t960 = core::lang_text(960);
        for (int i = 0; i < sort->ListCount(); ++i) {
            const std::string t = sort->List(i);
            if (grid && t == t930) sort->set_List(i, t960);
            else if (grid && t == t940) sort->set_List(i, t950);
            else if (!grid && t == t960) sort->set_List(i, t930);
            else if (!grid && t == t950) sort->set_List(i, t940);
        }

        // A list sorted by a coordinate is sorted again (a new datum has done that already).
        if (core::sort_by_coordinate() && !datum_changed) wayp_sort();

        // A calibration in progress is cancelled, with a message.
        if (cal_mode) {
            cal_mode = false;
            if (hooks.hook_cal_end) hooks.hook_cal_end();
            platform::msgbox(core::lang_text(1220), platform::vbCritical);
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "posform_click");
    }
}

void Form1::Datum_Click()
{
    if (core::sort_by_coordinate()) wayp_sort();
}

void Form1::zone_Click()
{
    const int z = zone->ListIndex();
    const bool idle = z == -1 || (z == 0 && zone_last <= 0);
    if (!idle && core::sort_by_coordinate()) wayp_sort();
    zone_last = z;
}

}   // namespace app
