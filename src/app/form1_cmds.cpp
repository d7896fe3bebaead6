// The main window's list, file, receiver and window commands whose work belongs to other
// modules (the receiver link), the small focus and mouse handlers, and the hooks the window
// fills into the tables, the settings and the receiver link.
#include "app/entries.h"
#include "app/form1.h"
#include "app/op.h"
#include "app/shell.h"
#include "app/vbcombo.h"
#include "app/wayplist.h"
#include "app/zorder.h"
#include "core/hooks.h"
#include "app/startup.h"
#include "edit/symbcombo.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/wayp_box.h"
#include "core/settings.h"
#include "core/timezones.h"
#include "core/waypoints.h"
#include "link/clock.h"
#include "link/garmin_prop.h"
#include "link/link.h"
#include "link/port.h"
#include "link/seams.h"
#include "platform/comm.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace app {

// ---- list commands (built with the list commands of the window) ----------------------------------

void Form1::wayp_MouseMove() { Form_MouseMove(); }

void Form1::wayp_titel_GotFocus()
{
    // A title starting with '<' is selected whole when the field takes focus, so the first key
    // typed replaces it; any other title keeps the caret where it falls.
    const QString t = wayp_titel->text();
    if (t.startsWith('<')) wayp_titel->selectAll();
}

// Any key pressed in the title marks the waypoint data as changed, whether or not the key alters
// the text; the character itself is ignored.
void Form1::wayp_titel_KeyPress(int) { core::wayp_changed = true; }

// Clicking the reference-point label hands the focus to its box; clicking the frame or the window
// hands it to the list.
void Form1::refp_h_Click() { refp->setFocus(); }

void Form1::Rahmen1_Click() { wayp->setFocus(); }

// ---- file, receiver and window commands ------------------------------------------------------------

void Form1::pc_Click() { rlink::pc_Click(); }
// The receiver commands pass straight to the receiver link, which keeps their state; the window
// holds none of it.
void Form1::gar_off_Click() { rlink::gar_off_Click(); }

void Form1::gar_ident_Click() { rlink::gar_ident_Click(); }
// The item number passes unchanged: 1 to 8 are the ports and 9 is the search.
void Form1::menu_com_Click(int index) { rlink::menu_com_Click(index); }

// The port menu names each port's device; the system's devices are enumerated again as it opens
// (a receiver may have been plugged in since), and only then.
void Form1::menu_ser_Show()
{
    // The devices are enumerated before the captions are built, so each caption names what is
    // attached now.
    platform::Comm::system_ports_refresh();
    // The loop stops at port 8 or at the end of the vector, whichever comes first; item 0 and the
    // search item 9 keep their captions.
    for (int n = 1; n <= 8 && size_t(n) < menu_com.size(); ++n)
        menu_com[size_t(n)]->setText(platform::to_q(rlink::port_menu_caption(n)));
}

void Form1::Form_Click() { wayp->setFocus(); }

void Form1::Form_MouseMove()
{
    // A mouse_win value of 1 is kept; any other value falls back to 0.
    if (mouse_win != 1) mouse_win = 0;
    // With st_sel 2 this window is passed to zorder_wait, with st_sel 1 a null window is passed,
    // and any other value calls nothing; both calls use the same 0.5 argument.
    if (core::st_sel == 2) zorder_wait(this, 0.5);
    else if (core::st_sel == 1) zorder_wait(0, 0.5);
}

// ---- captions and ticks from the settings ---------------------------------------------------------

void Form1::option_menus_show()
{
    // In each unit group only the item whose index equals the stored unit index is ticked; an
    // index outside the group leaves every item unticked.
    for (int i = 0; i < int(einh.size()); ++i) einh[size_t(i)]->setChecked(i == core::dist_unit_i);
    for (int i = 0; i < int(einh_s.size()); ++i) einh_s[size_t(i)]->setChecked(i == core::speed_unit_i);
    for (int i = 0; i < int(einh_alt.size()); ++i) einh_alt[size_t(i)]->setChecked(i == core::alt_unit_i);
    // The altitude unit menu is usable when either gar_alt or alt_zeig is set.
    ei_alt->setEnabled(core::gar_alt || core::alt_zeig);
    dotyes->setChecked(core::grid_km);
    // The option is ticked only for exactly this colour value; any other stored colour shows it
    // unticked.
    back_b->setChecked(core::back_col == 0xFFFF00);
    backup->setChecked(core::backup_on);
    pc->setChecked(core::pc_time_set);
}

// Text 1370 gets the list's own zone filled in, so the caption changes whenever zone_list changes.
void Form1::list_zone_caption() { Zeit_LS->setTitle(platform::to_q(core::lang_text(1370, core::zone_list))); }

// ---- hooks ---------------------------------------------------------------------------------------

namespace {

void list_new_views()
{
    // Hooks can fire before the window is loaded or after it is unloaded; they do nothing then.
    if (!Form1::loaded()) return;
    Form1& f = Form1::instance();
    // The first reference-point entry is emptied rather than removed, so the box keeps its count.
    if (f.refp->ListCount() > 0) f.refp->set_List(0, "");
    f.filnam->clear();
    f.wayp_titel->setText(platform::to_q(core::lang_text(1330)));
    // A new list takes the zone held in zone_text (the zone of the home time-zone menu) as its
    // own, and the list's menu caption follows.
    core::zone_list = core::zone_text;
    f.list_zone_caption();
}

void menu_com_check(int port)
{
    if (!Form1::loaded()) return;
    auto& v = Form1::instance().menu_com;
    // Exactly the given port is ticked; 0 or a number outside 1 to 8 leaves none ticked, and item
    // 9 is not touched.
    for (int i = 1; i <= 8 && i < int(v.size()); ++i) v[size_t(i)]->setChecked(i == port);
}

}   // namespace

void form1_hooks_install()
{
    // The job's argument is ignored; it only runs the sort.
    job_register("SOR", [](const std::string&) { wayp_sort_do(); });

    core::hooks.wayp_sort = wayp_sort;
    core::hooks.wp_count_show = core::wp_count_show;
    core::hooks.main_list_clear = [] { core::wayp_box.clear(); };
    core::hooks.list_new_views = list_new_views;

    // An open port is closed before its number changes, and it is left closed afterwards.
    core::settings_hooks.port_apply = [](int port) {
        platform::Comm& c = rlink::garmin();
        if (c.PortOpen()) c.PortOpen(false);
        c.CommPort(port);
    };
    core::settings_hooks.port_menu_check = menu_com_check;
    core::settings_hooks.option_menus_show = [] {
        if (Form1::loaded()) Form1::instance().option_menus_show();
    };
    core::settings_hooks.home_zone_caption = [](const std::string& cap) {
        if (Form1::loaded()) Form1::instance().Zeit_S->setTitle(platform::to_q(cap));
    };
    core::settings_hooks.alt_menu_enable = [](bool on) {
        if (Form1::loaded()) Form1::instance().ei_alt->setEnabled(on);
    };
    core::settings_hooks.profiles_changed = [] {
        if (Form1::loaded()) Form1::instance().prof_list_sync();
    };

    rlink::link_install();
    link_wire();
    rlink::hooks.sort_combo_fill = sort_combo_fill;
    // Unlike menu_com_check, this sets one item on or off and accepts any index from 1 to the end,
    // including item 9.
    rlink::hooks.menu_com_check = [](int i, bool on) {
        if (!Form1::loaded()) return;
        auto& v = Form1::instance().menu_com;
        if (i >= 1 && i < int(v.size())) v[size_t(i)]->setChecked(on);
    };
    rlink::hooks.settings_write = core::settings_write;
    hooks.gar_time_sync = rlink::gar_time_sync;
    rlink::hooks.pc_menu_check = [](bool on) {
        if (Form1::loaded()) Form1::instance().pc->setChecked(on);
    };
    rlink::hooks.main_unload = [] {
        if (Form1::loaded()) Form1::instance().Ende_Click();
    };

    // The list box for the insertion, the deletion and the file writers.
    core::main_list.count = [] { return core::wayp_box.count(); };
    core::main_list.item = [](int line) { return core::wayp_box.item_data(line); };
    core::main_list.set_item = [](int line, int item) { core::wayp_box.set_item_data(line, item); };
    core::main_list.marked = [](int line) { return core::wayp_box.selected(line); };
    core::main_list.unmark_all = [] { core::wayp_box.select_range(0, core::wayp_box.count() - 1, false); };
    core::main_list.find = [](int item) { return core::wayp_box.find_data(item); };
    // The visible line is built from the item and its mark, and the item number is stored as the
    // line's data; replace does the same for an existing line.
    core::main_list.add = [](int item, bool marked) {
        core::wayp_box.add_item(core::wayp_line(item, marked), item, marked);
    };
    core::main_list.remove = [](int line) { core::wayp_box.remove_item(line); };
    core::main_list.replace = [](int line, int item, bool marked) {
        core::wayp_box.replace_item(line, core::wayp_line(item, marked), item, marked);
    };
    core::main_list.remove_lines = [](const std::vector<int>& lines) { core::wayp_box.remove_items(lines); };
    // Without the window the reference point reads as an empty string.
    core::hooks.refp_box_text = [] { return Form1::loaded() ? Form1::instance().refp->List(0) : std::string(); };
    core::hooks.refp_box_set = [](const std::string& name) {
        if (!Form1::loaded()) return;
        VbCombo& r = *Form1::instance().refp;
        // An empty box gets its first entry added, otherwise entry 0 is overwritten, so the
        // reference point always sits at entry 0.
        if (r.ListCount() == 0) r.AddItem(name);
        else r.set_List(0, name);
    };
    core::hooks.wayp_filnam = [](const std::string& name) {
        if (Form1::loaded()) Form1::instance().filnam->setText(platform::to_q(name));
    };

    // Re-texting the windows gives the time-zone menus their captions from the language file back: the chosen
    // zones follow in them again.
    static bool after_apply = false;
    // The static flag registers the language callback once per program run, even when
    // form1_hooks_install runs again after form1_reset; the callback checks for a loaded window
    // itself.
    if (!after_apply) {
        after_apply = true;
        core::lang_after_apply.push_back([] {
            if (!Form1::loaded()) return;
            Form1& f = Form1::instance();
            f.list_zone_caption();
            f.Zeit_S->setTitle(platform::to_q(core::lang_text(1390, core::zone_text)));
        });
    }
}

void form1_reset()
{
    // The window is unloaded first, so no hook still reaches its controls while the tables are
    // emptied.
    Form1::unload();
    cmds_reset();
    core::wayp_box_reset();
    core::hooks.wayp_sort = nullptr;
    core::hooks.wp_count_show = nullptr;
    core::hooks.main_list_clear = nullptr;
    core::hooks.list_new_views = nullptr;
    // The settings hooks and the main-list entries are replaced whole with default-built values;
    // the other hooks are emptied one by one.
    core::settings_hooks = core::SettingsHooks{};
    rlink::hooks.sort_combo_fill = nullptr;
    rlink::hooks.menu_com_check = nullptr;
    rlink::hooks.settings_write = nullptr;
    core::main_list = core::MainList{};
    core::hooks.refp_box_text = nullptr;
    core::hooks.refp_box_set = nullptr;
    core::hooks.wayp_filnam = nullptr;
    core::hooks.lang_menu_add = nullptr;
    // The instance lock is released so that a fresh start can take it again.
    instance_lock_release();
    edit::wp_symb_combo_reset();
}

}   // namespace app
