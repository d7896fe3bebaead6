// The program's start-up installation leaves every hook filled. The hooks are found in the
// headers (hook_scan.h), so a hook added to the sources must appear in one of the two tables
// below: the checks of hooks the program fills, or the hooks it deliberately leaves empty, each
// with its reason.
#include "hook_scan.h"
#include "wiring_env.h"

#include "app/hooks.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "edit/hooks.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "link/hooks.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/window/edit_track.h"
#include "map/window/mouse.h"
#include "map/window/panel_print.h"
#include "map/window/popups.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_route.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/comm.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// Turns one hook expression into a table entry: the key is the expression's own spelling,
// stringized by the preprocessor, and the value is a lambda that tests it at call time. For a
// std::function, conversion to bool is true only when a target is stored. The key must be written
// exactly as the scanner names the hook (for example "app::hooks.bring_to_front"), or
// EveryHookIsKnown reports it as both unknown and declared nowhere.
#define HOOK(expr)                                    \
    {                                                 \
#expr, [] { return static_cast<bool>(expr); } \
    }

// Hooks that the program's installation fills: name -> "is it set".
const std::map<std::string, std::function<bool()>>& filled()
{
    // Built once, on the first call. The lambdas read the globals only when they are called, so
    // the same table reports the state at the moment of the check, whether that is before or after
    // start-up.
    static const std::map<std::string, std::function<bool()>> table = {
        HOOK(app::hooks.bring_to_front),
        HOOK(app::hooks.gar_time_sync),
        HOOK(app::hooks.hook_cal_end),
        HOOK(app::hooks.hook_selrou_choose),
        HOOK(app::hooks.map_button_held),
        HOOK(app::hooks.map_panel),
        HOOK(app::hooks.map_panel_scale_show),
        HOOK(app::hooks.map_panel_track_title_clear),
        HOOK(app::hooks.map_table_cut),
        HOOK(app::hooks.map_window),
        HOOK(app::hooks.route_editor),
        HOOK(app::hooks.selwp_show),
        HOOK(app::hooks.send_chosen),
        HOOK(app::hooks.serial_close),
        HOOK(app::hooks.such_show),
        HOOK(app::hooks.wp_dialog_show),
        HOOK(core::hooks.einfueg_q),
        HOOK(core::hooks.lang_menu_add),
        HOOK(core::hooks.list_new_views),
        HOOK(core::hooks.main_list_clear),
        HOOK(core::hooks.map_redraw),
        HOOK(core::hooks.refp_box_set),
        HOOK(core::hooks.refp_box_text),
        HOOK(core::hooks.route_combo_refill),
        HOOK(core::hooks.route_edit_close),
        HOOK(core::hooks.route_map_deleted),
        HOOK(core::hooks.route_map_insert),
        HOOK(core::hooks.route_opt_set),
        HOOK(core::hooks.route_sel_point),
        HOOK(core::hooks.route_set_w_liste),
        HOOK(core::hooks.selfil_show),
        HOOK(core::hooks.track_anz_changed),
        HOOK(core::hooks.track_filnam),
        HOOK(core::hooks.track_undo_gone),
        HOOK(core::hooks.units_changed),
        HOOK(core::hooks.wayp_filnam),
        HOOK(core::hooks.wayp_sort),
        HOOK(core::hooks.wp_count_show),
        HOOK(core::hooks.write_targets),
        HOOK(core::main_list.add),
        HOOK(core::main_list.count),
        HOOK(core::main_list.find),
        HOOK(core::main_list.item),
        HOOK(core::main_list.marked),
        HOOK(core::main_list.remove),
        HOOK(core::main_list.remove_lines),
        HOOK(core::main_list.replace),
        HOOK(core::main_list.set_item),
        HOOK(core::main_list.unmark_all),
        HOOK(core::map_settings_hooks.from_panel),
        HOOK(core::map_settings_hooks.to_panel),
        HOOK(core::route_panel.add),
        HOOK(core::route_panel.clear),
        HOOK(core::route_panel.is_open),
        HOOK(core::route_panel.set_mark),
        HOOK(core::route_panel.top_index),
        HOOK(core::settings_hooks.alt_menu_enable),
        HOOK(core::settings_hooks.home_zone_caption),
        HOOK(core::settings_hooks.option_menus_show),
        HOOK(core::settings_hooks.port_apply),
        HOOK(core::settings_hooks.port_menu_check),
        HOOK(core::settings_hooks.profiles_changed),
        HOOK(core::wayp_box.on_click),
        HOOK(edit::hooks.main_to_front),
        HOOK(edit::hooks.main_window),
        HOOK(edit::hooks.mouse_entered),
        HOOK(edit::hooks.raise_later),
        HOOK(edit::hooks.route_add_show),
        HOOK(edit::hooks.sorted_by_route),
        HOOK(formats::hooks.track_read_done),
        HOOK(formats::hooks.track_titel_get),
        HOOK(formats::hooks.track_titel_set),
        HOOK(map::edit_track_hooks.filnam_set),
        HOOK(map::edit_track_hooks.handz_set),
        HOOK(map::edit_track_hooks.track_titel_set),
        HOOK(map::eval_hooks.box),
        HOOK(map::eval_hooks.controls),
        HOOK(map::eval_hooks.diag_zoom_redraw),
        HOOK(map::eval_hooks.handz),
        HOOK(map::eval_hooks.marker_follow),
        HOOK(map::eval_hooks.menus),
        HOOK(map::eval_hooks.play_run),
        HOOK(map::eval_hooks.pos_mode),
        HOOK(map::hook_cal_pan_click),
        HOOK(map::hook_cal_preview),
        HOOK(map::hook_cal_x_label),
        HOOK(map::hook_cal_y_label),
        HOOK(map::hook_edit_point),
        HOOK(map::hook_loesch),
        HOOK(map::hook_map_window_visible),
        HOOK(map::hook_mark_bereich),
        HOOK(map::hook_new_wp_drawn),
        HOOK(map::hook_overlay_changed),
        HOOK(map::hook_panel_activate),
        HOOK(map::hook_panel_get),
        HOOK(map::hook_panel_put),
        HOOK(map::hook_print_every_sheet),
        HOOK(map::hook_printer_setup),
        HOOK(map::hook_route_list_count),
        HOOK(map::hook_route_list_selected),
        HOOK(map::hook_routes_made),
        HOOK(map::hook_sheet_scroll_show),
        HOOK(map::hook_st_menu_show),
        HOOK(map::hook_titles_shown),
        HOOK(map::mark_hooks.abort_clear),
        HOOK(map::mark_hooks.busy),
        HOOK(map::mark_hooks.col_mode),
        HOOK(map::mark_hooks.limit),
        HOOK(map::mark_hooks.line),
        HOOK(map::mark_hooks.on_surface),
        HOOK(map::mark_hooks.pen),
        HOOK(map::mark_hooks.point_xy),
        HOOK(map::mark_hooks.status),
        HOOK(map::mark_hooks.window_visible),
        HOOK(map::mark_hooks.yield_aborted),
        HOOK(map::mouse_hooks.cal_popup),
        HOOK(map::mouse_hooks.edit_frame),
        HOOK(map::mouse_hooks.handz),
        HOOK(map::mouse_hooks.handz_set),
        HOOK(map::mouse_hooks.point_max_set),
        HOOK(map::panel_command_hooks.akt_pos_checked),
        HOOK(map::panel_command_hooks.cal_changed),
        HOOK(map::panel_command_hooks.font_dialog),
        HOOK(map::panel_command_hooks.karte_oeffnen),
        HOOK(map::panel_command_hooks.track_datei_lesen),
        HOOK(map::panel_command_hooks.track_garmin_lesen),
        HOOK(map::tool_hooks.blink_stop),
        HOOK(map::tool_hooks.current_point),
        HOOK(map::tool_hooks.current_point_set),
        HOOK(map::tool_hooks.diag_redraw),
        HOOK(map::tool_hooks.drawing_busy),
        HOOK(map::tool_hooks.drawn),
        HOOK(map::tool_hooks.edit_mode),
        HOOK(map::tool_hooks.marker_hide),
        HOOK(map::tool_hooks.marker_show),
        HOOK(map::tool_hooks.point_xy),
        HOOK(map::tool_hooks.undo_enable),
        HOOK(platform::numbered_text),
        HOOK(platform::std_text),
        HOOK(rlink::hooks.main_unload),
        HOOK(rlink::hooks.menu_com_check),
        HOOK(rlink::hooks.pc_menu_check),
        HOOK(rlink::hooks.route_sort),
        HOOK(rlink::hooks.seltrack_choose),
        HOOK(rlink::hooks.selwp_choice),
        HOOK(rlink::hooks.settings_write),
        HOOK(rlink::hooks.sort_combo_fill),
        HOOK(rlink::live_hooks.akt_pos_check),
        HOOK(rlink::live_hooks.ausw_clear),
        HOOK(rlink::live_hooks.auswert),
        HOOK(rlink::live_hooks.auto_pan),
        HOOK(rlink::live_hooks.bar),
        HOOK(rlink::live_hooks.blink_reset),
        HOOK(rlink::live_hooks.draw_size),
        HOOK(rlink::live_hooks.edit_t),
        HOOK(rlink::live_hooks.map_shown),
        HOOK(rlink::live_hooks.mark_click),
        HOOK(rlink::live_hooks.mark_show),
        HOOK(rlink::live_hooks.pan_mode),
        HOOK(rlink::live_hooks.pos_colour),
        HOOK(rlink::live_hooks.pos_text),
        HOOK(rlink::live_hooks.punkt_index),
        HOOK(rlink::live_hooks.quer),
        HOOK(rlink::live_hooks.quer_auto),
        HOOK(rlink::live_hooks.rec_off),
        HOOK(rlink::live_hooks.redraw),
        HOOK(rlink::live_hooks.schliess_pu),
        HOOK(rlink::live_hooks.track_line),
        HOOK(rlink::live_hooks.track_titel_show),
        HOOK(rlink::live_hooks.view_set),
        HOOK(rlink::live_hooks.view_span),
        HOOK(rlink::live_hooks.wgs_to_xy),
        HOOK(rlink::live_hooks.zeich_pos_show),
        HOOK(rlink::live_hooks.zeigen_t),
        {"map::draw_layers",
         [] {
             // The scanner reports the whole std::array as one name, so its entry is written by
             // hand and needs every element set. An empty array would pass, because std::all_of is
             // true on an empty range.
             return std::all_of(map::draw_layers.begin(), map::draw_layers.end(),
                                [](const auto& f) { return bool(f); });
         }},
    };
    // A reference to the function-local static, so every caller and every loop in the tests sees
    // the same single table.
    return table;
}

// Hooks the program leaves empty on purpose, one line each saying why.
const std::map<std::string, std::string>& deliberately_empty()
{
    // The keys are plain strings rather than HOOK entries, because these hooks are expected to be
    // empty, and each reason is printed nowhere. Each key must still match the scanner's naming:
    // an instance member is written as "ns::instance.member", and a namespace-level global as
    // "ns::name".
    static const std::map<std::string, std::string> table = {
        {"core::lang_after_apply", "a list that windows join when they load, not a hook with one filler"},
        {"core::hooks.wayp_datei_speichern",
         "test seam: unset, the save command itself (core::Wayp_Datei_Speichern) runs"},
        {"formats::wp_replace_pending",
         "set by the read command for the one read that replaces the list, empty between reads"},
        {"formats::track_replace_pending",
         "set by the panel's open command for the one read that replaces the track, empty between reads"},
    };
    // Like filled(), a reference to one static table that is built on the first call.
    return table;
}

}   // namespace

// Every hook declared in the sources is in exactly one table.
TEST(Wiring, EveryHookIsKnown)
{
    // Scans the headers under the source tree for std::function declarations that live in globals,
    // as ScannerFindsHooks shows on a small sample.
    const std::set<std::string> found = wiring::scan_hooks(ROAMKIT_SOURCE_DIR);
    // Stops the test if the scan finds nothing, for example with a wrong source path. Otherwise
    // every loop below would run over an empty set and pass without checking anything.
    ASSERT_GT(found.size(), 0u);
    for (const std::string& h : found) {
        // std::map::count is 0 or 1 here, so each flag says whether that name has an entry in that
        // table.
        const bool checked = filled().count(h) > 0, empty = deliberately_empty().count(h) > 0;
        // A hook in neither table fails here. The message tells the maintainer the two accepted
        // ways to resolve it.
        EXPECT_TRUE(checked || empty) << h
                                      << ": a hook nobody fills (fill it in the program's installation, "
                                         "or list it with its reason among the deliberately empty ones)";
        // The two tables must not overlap. A hook cannot be both checked as filled and excused as
        // empty.
        EXPECT_FALSE(checked && empty) << h << " is in both tables";
    }
    // A name in a table that the sources no longer declare is stale.
    for (const auto& [h, f] : filled()) EXPECT_TRUE(found.count(h)) << h << " is declared nowhere";
    // The reverse check, this time for the excused hooks. An entry whose declaration was renamed
    // or removed fails here, so neither table can keep names that the sources no longer declare.
    for (const auto& [h, why] : deliberately_empty()) EXPECT_TRUE(found.count(h)) << h << " is declared nowhere";
}

// After the program's own start-up (installation and main window) and with the map panel and the
// map window opened as the user opens them, every hook of the first table is set. The windows'
// own hooks (the calibration frame's, the map window's overlay) come with the window, which is
// the only time they are called.
TEST_F(WiringTest, StartUpFillsEveryHook)
{
    // Calling an empty std::function throws std::bad_function_call, so the test stops here with a
    // clear failure instead of an exception.
    ASSERT_TRUE(app::hooks.map_panel && app::hooks.map_window);
    // Opens the map panel the way the program does. Hooks that belong to the panel and its
    // calibration frame are only filled once that window exists.
    app::hooks.map_panel();
    // Opens the map window, which supplies the overlay hooks that only that window fills.
    app::hooks.map_window();
    // Each lambda is evaluated now, after both windows are open. One message names every hook that
    // is still empty, rather than stopping at the first.
    for (const auto& [h, is_set] : filled()) EXPECT_TRUE(is_set()) << h << " is empty after the program's installation";
}

// The scanner on small headers: what it counts as a hook and what not.
TEST(Wiring, ScannerFindsHooks)
{
    // The sample covers each case the scanner must decide. A plain member and a brace-initialized
    // one count under the instance name "demo::hooks". A static member counts under the type
    // "demo::Hooks". A namespace-level global and a std::array of functions in a nested namespace
    // each count under their own qualified name. A macro line without a semicolon must not hide
    // the member after it. Commented-out lines, parameters, a using alias, and members of a type
    // with no global instance are not hooks.
    const std::string text = R"(
#include <functional>
namespace demo {
struct Hooks {
    std::function<void()> a;   // a hook
    // std::function<void()> commented_out;
    std::function<int(int x)> b{};
    static inline std::function<bool()> seam;
    void run(const std::function<void()>& f = {});
};
inline Hooks hooks;
class Window : public QWidget {
    WINDOW_MACRO   // a macro line without a semicolon
public:
    static inline std::function<void()> after_macro;
};
struct PerObject {
    std::function<void()> Click;   // a control's event, no global instance
};
using Step = std::function<void(int)>;
inline std::function<void()> hook_global;
void walk(const std::function<void(int)>& fn);
/* inline std::function<void()> in_block_comment; */
namespace inner {
inline std::array<std::function<void()>, 3> layers;
}
}   // namespace demo
)";
    // The set is compared exactly, so both a missed hook and a wrongly counted name (such as
    // "demo::PerObject" or "demo::Step") make the test fail.
    EXPECT_EQ(wiring::scan_text(text),
              (std::set<std::string>{"demo::hooks.a", "demo::hooks.b", "demo::Hooks::seam", "demo::hook_global",
                                     "demo::inner::layers", "demo::Window::after_macro"}));
}
