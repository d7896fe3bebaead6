// The main window's option menus: units, blue background, backup files, grid values in
// kilometres; the time zones of the list and of home; profiles; the language; help.
#include "app/about.h"
#include "app/form1.h"
#include "app/help.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/timezones.h"
#include "core/waypoints.h"
#include "geo/textpos.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace app {

namespace {

const char* const kDistNames[3] = {"km", "mi", "nm"};
const char* const kSpeedNames[3] = {"km/h", "mph", "kt"};

void tick(std::vector<QAction*>& items, int k)
{
    for (int i = 0; i < int(items.size()); ++i) items[size_t(i)]->setChecked(i == k);
}

// After a unit changed: distances and the list in the new unit; an open route editor closes so
// that its legs are built again in the new unit.
void units_changed()
{
    core::units_apply();
    core::refp_dist_update();
    if (core::rou_win_open && core::hooks.route_edit_close) core::hooks.route_edit_close();
    if (core::hooks.units_changed) core::hooks.units_changed();
}

// The current date and time as a UTC date value.
double utc_now() { return platform::clock().utc_date(); }

// A zone typed into a time-zone box: an offset no zone has is refused, naming the zone that
// stays in force.
bool zone_typed_ok(const std::string& typed, const std::string& kept)
{
    if (typed.empty() || core::zone_offset_ok(typed)) return true;
    platform::msgbox(core::lang_text(9601, typed, kept), platform::vbExclamation);
    return false;
}

void zone_describe(const std::string& zone)
{
    const std::string keep = core::zone_list;
    core::zone_list = zone;
    core::summer_time(utc_now(), -1);
    core::zone_list = keep;
}

}   // namespace

// ---- units and options -----------------------------------------------------------------------

namespace {

// Distance and speed units come in families (km and km/h, mi and mph, nm and kt): choosing one
// offers the other of the same family.
void unit_click(int k, std::vector<QAction*>& own, int& own_i, std::vector<QAction*>& other, int& other_i, int question,
                const char* const* other_names)
{
    tick(own, k);
    own_i = k;
    if (k != other_i && platform::msgbox(core::lang_text(question, other_names[k]),
                                         platform::vbYesNo | platform::vbQuestion) == platform::vbYes) {
        other_i = k;
        tick(other, k);
    }
    core::settings_write();
    units_changed();
}

}   // namespace

void Form1::einh_Click(int k) { unit_click(k, einh, core::dist_unit_i, einh_s, core::speed_unit_i, 746, kSpeedNames); }

void Form1::einh_s_Click(int k) { unit_click(k, einh_s, core::speed_unit_i, einh, core::dist_unit_i, 745, kDistNames); }

void Form1::einh_alt_Click(int k)
{
    tick(einh_alt, k);
    core::alt_unit_i = k;
    core::settings_write();
    units_changed();
}

void Form1::back_b_Click()
{
    core::back_col = core::back_col == 0xFFFF00 ? 0xC0C0C0 : 0xFFFF00;
    back_b->setChecked(core::back_col == 0xFFFF00);
    core::settings_write();
    core::lang_apply_all();
}

void Form1::backup_Click()
{
    core::backup_on = !core::backup_on;
    backup->setChecked(core::backup_on);
    core::settings_write();
}

void Form1::dotyes_Click()
{
    core::grid_km = !core::grid_km;
    dotyes->setChecked(core::grid_km);
    core::settings_write();
}

// ---- time zones ------------------------------------------------------------------------------

void Form1::Zeit_LZ_Click(int k)
{
    if (k >= 0 && k < int(core::zone_presets.size())) {
        core::zone_list = core::zone_presets[size_t(k)];
    } else {
        std::string z = geo::dec_point(platform::inputbox(core::lang_text(1360), "UTC +-", core::zone_list));
        if (!zone_typed_ok(z, core::zone_list)) return;
        if (!z.empty()) core::zone_list = z;
    }
    list_zone_caption();
    core::summer_time(utc_now(), -1);
    core::wayp_changed = true;
}

void Form1::Zeit_Z_Click(int k)
{
    if (k >= 0 && k < int(core::zone_presets.size())) {
        core::zone_text = core::zone_presets[size_t(k)];
    } else {
        core::zone_text = core::ini_get(core::profil_akt, "Time");
        std::string z = geo::dec_point(platform::inputbox(core::lang_text(1380), "UTC +-", core::zone_text));
        if (!zone_typed_ok(z, core::zone_text)) return;
        if (!z.empty()) core::zone_text = z;
    }
    Zeit_S->setTitle(platform::to_q(core::lang_text(1390, core::zone_text)));
    core::ini_put(core::profil_akt, "Time", core::zone_text);
    zone_describe(core::zone_text);
}

void Form1::Zeit_LH_Click() { win_help(help_context, 160); }
void Form1::Zeit_H_Click() { win_help(help_context, 160); }

// ---- profiles --------------------------------------------------------------------------------

namespace {

std::string profile_key(int i) { return "Pr_" + std::to_string(i); }

}   // namespace

std::vector<std::string> Form1::prof_list_sync()
{
    std::vector<std::string> names = core::profile_list_mend();
    if (names.empty()) return names;
    const int last = int(names.size()) - 1;
    for (int i = 0; i <= last; ++i)
        if (i >= int(prof.size()) || prof_name(i) != names[size_t(i)]) prof_add(i, names[size_t(i)]);
    while (int(prof.size()) > last + 1) prof_remove_last();
    core::profil_max = last;
    for (int i = 0; i <= last; ++i)
        prof[size_t(i)]->setChecked(core::profile_name_equal(names[size_t(i)], core::profil_akt));
    prof_loesch->setEnabled(core::profil_max > 0);
    profil_anz_show();
    return names;
}

namespace {

// The index of `name` in the list, or -1.
int profile_index(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (core::profile_name_equal(names[i], name)) return int(i);
    return -1;
}

// Whether the settings file can keep `name` as a section and as the active profile's value.
bool name_storable(const std::string& name)
{
    return platform::profile_section_ok(name) && platform::profile_value_ok(name);
}

}   // namespace

void Form1::prof_Click(int k)
{
    // The menu shows the list as this program last read it; another running instance may have
    // deleted, added or moved profiles since. The entry's name is looked up in the list as the
    // file holds it now: a profile that is gone is told, and the menu follows the file.
    const std::string picked = k >= 0 && k < int(prof.size()) ? prof_name(k) : "";
    const std::vector<std::string> names = core::profile_list();
    const int at = profile_index(names, picked);
    if (at < 0) {
        platform::msgbox(core::lang_text(9460, picked), platform::vbExclamation);
        prof_list_sync();
        return;
    }
    // A name the settings file keeps but cannot take as a new section or value (a tab in it, typed
    // into the file by hand) could be read but never stored: neither the switch nor any option
    // changed in it would last. It is refused, saying why.
    if (!name_storable(picked)) {
        platform::msgbox(core::lang_text(9478, picked), platform::vbExclamation);
        prof_list_sync();
        return;
    }
    // The map settings go into the profile left, unless it is gone from the file too.
    if (core::map_open && profile_index(names, core::profil_akt) >= 0) core::map_settings_write();
    core::profil_akt = names[size_t(at)];
    core::ini_put("Main", "Pr_act", core::profil_akt);
    prof_list_sync();
    core::settings_read();
    sort_combo_fill();
}

void Form1::prof_neu_Click()
{
    // A name is a section of the settings file, which holds Windows-1252 text: a name typed with
    // characters outside it could only be kept as "?" (and would meet every other such name), so
    // it is refused, saying why, and another is asked for.
    std::string name;
    for (;;) {
        const platform::InputAnswer typed = platform::inputbox_typed(core::lang_text(1240), core::lang_text(1250),
                                                                     core::lang_text(1260) +
                                                                         vb::str(core::profil_max + 2));
        name = vb::trim(typed.text);
        if (typed.exact || name.empty()) break;
        platform::msgbox(core::lang_text(9475), platform::vbExclamation);
    }
    if (name.empty()) {
        platform::beep();
        return;
    }
    // A section header cannot hold brackets or a line break, and "=" would make the name a key.
    if (name.find_first_of("[]=\r\n") != std::string::npos) {
        platform::msgbox(core::lang_text(1275), platform::vbCritical);
        return;
    }
    // Nor a tab or another control character (a name pasted from elsewhere), the five bytes that
    // Windows-1252 leaves to the C1 control characters included: told as such.
    if (!platform::profile_section_ok(name) || name.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string::npos) {
        platform::msgbox(core::lang_text(9476), platform::vbCritical);
        return;
    }
    // The name is also a value of [Main], which keeps at most 1023 characters.
    if (!platform::profile_value_ok(name)) {
        platform::msgbox(core::lang_text(1270), platform::vbCritical);
        return;
    }
    // The next free index is the file's: another running instance may have added a profile.
    prof_list_sync();
    // Profile names are section names: "Main" is taken, and names that differ only in case
    // would share one section.
    bool taken = vb::ucase(name) == "MAIN";
    for (int i = 0; i <= core::profil_max && !taken; ++i)
        taken = core::profile_name_equal(name, core::ini_get("Main", profile_key(i)));
    if (taken) {
        platform::msgbox(core::lang_text(1270), platform::vbCritical);
        return;
    }
    ++core::profil_max;
    prof_add(core::profil_max, name);
    for (int i = 0; i <= core::profil_max && i < int(prof.size()); ++i)
        prof[size_t(i)]->setChecked(i == core::profil_max);
    core::ini_put("Main", "Pr_act", name);
    core::ini_put("Main", profile_key(core::profil_max), name);
    // The new profile starts as a copy of the active one (keys without a value stay out).
    for (const std::string& key : platform::profile_keys(core::ini_path(), core::profil_akt)) {
        const std::string value = core::ini_get(core::profil_akt, key);
        if (!value.empty()) core::ini_put(name, key, value);
    }
    core::profil_akt = name;
    profil_anz_show();
    prof_loesch->setEnabled(true);
}

void Form1::prof_loesch_Click()
{
    if (platform::msgbox(core::lang_text(1230, core::profil_akt), platform::vbOKCancel | platform::vbExclamation) !=
        platform::vbOK)
        return;
    const int k = profile_index(prof_list_sync(), core::profil_akt);
    if (k < 0) {
        // another running instance has deleted it
        platform::msgbox(core::lang_text(9460, core::profil_akt), platform::vbExclamation);
        return;
    }
    if (core::profil_max <= 0) return;   // the last profile stays
    const std::string deleted = core::ini_get("Main", profile_key(k));
    const int last = core::profil_max;
    // The profile that takes the deleted one's place becomes the active one: one whose name the
    // settings file cannot store is refused as a choice in the menu is, and nothing is deleted.
    const std::string next = core::ini_get("Main", profile_key(k == last ? last - 1 : last));
    if (!name_storable(next)) {
        platform::msgbox(core::lang_text(9478, next), platform::vbExclamation);
        return;
    }
    if (k == last) {
        core::profil_akt = core::ini_get("Main", profile_key(last - 1));
        prof[size_t(last - 1)]->setChecked(true);
    } else {
        core::profil_akt = core::ini_get("Main", profile_key(last));
        core::ini_put("Main", profile_key(k), core::profil_akt);
        prof[size_t(k)]->setText(platform::to_q(core::profil_akt));
        prof[size_t(k)]->setChecked(true);
    }
    core::ini_put("Main", "Pr_act", core::profil_akt);
    core::ini_put("Main", profile_key(last), std::nullopt);
    // The section goes unless another listed profile still names it (lists written by older
    // versions may hold names that differ only in case).
    bool shared = false;
    for (int i = 0; i < last; ++i)
        shared = shared || core::profile_name_equal(core::ini_get("Main", profile_key(i)), deleted);
    if (!shared) core::ini_delete_section(deleted);
    prof_remove_last();
    core::profil_max = last - 1;
    prof_loesch->setEnabled(core::profil_max > 0);
    profil_anz_show();
    core::settings_read();
    sort_combo_fill();
}

// ---- language --------------------------------------------------------------------------------

void Form1::m_lang_sel_Click(int k)
{
    for (int i = 0; i <= core::lang_anz && i < int(m_lang_sel.size()); ++i) m_lang_sel[size_t(i)]->setChecked(i == k);
    core::lang_akt = k;
    sort_combo_fill();
    core::ini_put("Main", "Lang3", core::ini_num(k));
    core::lang_apply_all();
}

// ---- help ------------------------------------------------------------------------------------

void Form1::hilf_Click(int k)
{
    switch (k) {
    case 0: win_help(help_contents, 0); break;
    case 2: win_help(help_context, 170); break;
    case 5:
        // Declining the conditions from the menu ends the program the normal way: the questions
        // about unsaved data first (Cancel there keeps the program open), then the settings, and
        // text 70 just before the end.
        if (!about_show(AboutFrom::Menu)) {
            declined_end_ = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{declined_end_};
            Ende_Click();
        }
        break;
    case 7: win_help(help_context, 100); break;
    case 8: win_help(help_context, 200); break;
    case 9: win_help(help_context, 300); break;
    case 10: win_help(help_context, 400); break;
    case 11: win_help(help_context, 103); break;
    default: break;
    }
}

}   // namespace app
