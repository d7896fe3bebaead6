// The start of the program: the main window's load handler does the whole start-up before the
// window is first shown.
#include "app/about.h"
#include "app/form1.h"
#include "app/sellang.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/vbcombo.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/lang_header.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/timezones.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "link/link.h"
#include "core/track.h"
#include "platform/comm.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace app {

namespace {

platform::FileLock g_lock;

// Whether another instance holds the lock; takes the lock otherwise (kept for the whole run). The
// lock is an flock, which the system gives up when the program ends however it ends: a lock file
// a killed instance left behind (even one it left empty, or one naming a process ID that a later
// process got) holds no start up. A lock that cannot be taken for another reason (the folder
// cannot take the file) is asked about as before.
bool other_instance_running()
{
    std::filesystem::path dir = instance_lock_dir;
    if (dir.empty()) {
        QString rt = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        dir = rt.isEmpty() ? std::filesystem::temp_directory_path() : std::filesystem::path(rt.toStdString());
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return !g_lock.take(dir / "roamkit.lock", 0);
}

// The names of the languages from the language file's header (version, then one name each).
std::vector<std::string> language_names()
{
    std::vector<std::string> names;
    auto file = platform::find_file_ci(platform::program_dir(), "roamkit.res");
    if (!file) return names;
    auto bytes = platform::read_file(*file);
    if (!bytes) return names;
    std::string header;
    try {
        header = core::lang_decode_header(*bytes);
    } catch (const std::exception&) {
        return names;
    }
    core::str_token(header, '\t');
    while (!header.empty()) names.push_back(core::str_token(header, '\t'));
    return names;
}

// A field of "Opt": the index rounded to a whole number; nullopt beyond any index.
std::optional<int> opt_index(const std::string& field)
{
    const std::optional<double> v = core::ini_number(field);
    if (!v || std::abs(*v) > 32767) return std::nullopt;
    return vb::cint(*v);
}

}   // namespace

void instance_lock_release() { g_lock.release(); }

void Form1::Form_Load()
{
    form1_hooks_install();
    core::hooks.lang_menu_add = [](int i, const std::string& cap) {
        if (Form1::loaded()) Form1::instance().m_lang_sel_add(i, cap);
    };

    // No reference point yet.
    core::refp.name = "??????";

    // The program folder becomes the current folder (the folder of the start is kept).
    std::error_code ec;
    core::start_dir = std::filesystem::current_path(ec).string();
    std::filesystem::current_path(platform::program_dir(), ec);

    // Fixed values and empty tables.
    core::back_col = 0xC0C0C0;
    core::wayp_anz = -1;
    core::wayp_akt = -1;
    core::rou_anz = -1;
    copy_max = -1;
    core::track_anz = -1;
    platform::set_settings_file(platform::program_dir() / "roamkit.ini");

    // The window stays on the screen.
    platform::place_on_screen(*this, platform::px_to_twips_x(frameGeometry().x()),
                              platform::px_to_twips_y(frameGeometry().y()));

    // The language: settings of older versions counted the languages the other way round.
    core::lang_akt = int(platform::profile_get_int(core::ini_path(), "Main", "Lang3", -1));
    if (core::lang_akt == -1) {
        const long v = platform::profile_get_int(core::ini_path(), "Main", "Lang", -1);
        core::ini_put("Main", "Lang", std::nullopt);
        if (v != -1) {
            core::lang_akt = int(1 - v);
            core::ini_put("Main", "Lang3", core::ini_num(core::lang_akt));
        }
    }
    const std::vector<std::string> names = language_names();
    for (int i = 0; i < int(names.size()); ++i) m_lang_sel_add(i, names[size_t(i)]);
    if (core::lang_akt == -1) {
        // First start: the choice of the language, each option in its own language.
        sellang& d = sellang::instance();
        core::lang_akt = 0;
        d.sel_add(0, core::lang_text(11));
        for (int i = 1; i <= core::lang_anz; ++i) {
            core::lang_akt = i;
            d.sel_add(i, core::lang_text(11));
        }
        platform::show_modal(&d);
        if (!d.chosen) core::lang_akt = 0;
        sellang::unload();
    } else {
        core::lang_text(11);
        // A language beyond the file's languages is the first one.
        if (core::lang_akt < 0 || core::lang_akt > core::lang_anz) core::lang_akt = 0;
        if (core::lang_akt >= 0 && core::lang_akt < int(m_lang_sel.size()))
            m_lang_sel[size_t(core::lang_akt)]->setChecked(true);
    }
    core::form_texts_set(this);

    // A second running instance asks whether to go on.
    if (other_instance_running()) {
        if (platform::msgbox(core::lang_text(990), platform::vbOKCancel, "Roamkit") == platform::vbCancel)
            platform::end_program(0);
    }

    // (The help pages need no setup: they are found beside the program, help/<language>/<context>.html.)
    // The about box: declining it ends the program at once.
    about_show(AboutFrom::Startup);

    // The built-in position formats; no reference point in its box.
    posform->set_items(geo::builtin_format_names());
    refp->set_items({" "});
    refp->set_ListIndex(0);

    // The profiles listed in the settings, the active one checked. A list edited by hand that
    // misses an index (no "Pr_0", say) is closed up first: every listed profile gets its entry.
    const std::vector<std::string> listed = core::profile_list_mend();
    core::profil_akt = core::ini_get("Main", "Pr_act");
    // A list whose active profile is not named (a key taken out by hand) or is not in it (deleted
    // while another instance had it active): the first listed profile is the active one, and the
    // list stays as it is (only a file without a list starts the profile "Standard").
    if (!listed.empty() && std::none_of(listed.begin(), listed.end(), [](const std::string& name) {
            return core::profile_name_equal(name, core::profil_akt);
        })) {
        if (!core::profil_akt.empty())
            platform::msgbox(core::lang_text(9460, core::profil_akt), platform::vbExclamation);
        core::profil_akt = listed[0];
        core::ini_put("Main", "Pr_act", core::profil_akt);
    }
    // An active profile whose name the settings file cannot store (a tab in it, typed by hand)
    // would keep none of the changes made in it: it is refused as a choice in the menu is, and the
    // first listed profile that can be stored is the active one.
    const auto storable = [](const std::string& name) {
        return platform::profile_section_ok(name) && platform::profile_value_ok(name);
    };
    if (!listed.empty() && !storable(core::profil_akt)) {
        const auto ok = std::find_if(listed.begin(), listed.end(), storable);
        if (ok != listed.end()) {
            platform::msgbox(core::lang_text(9478, core::profil_akt), platform::vbExclamation);
            core::profil_akt = *ok;
            core::ini_put("Main", "Pr_act", core::profil_akt);
        } else {
            // No listed profile can be stored: the program starts with this one, its settings
            // read, and says that no change made in it lasts and how to keep them.
            platform::msgbox(core::lang_text(9477, core::profil_akt), platform::vbExclamation);
        }
    }
    std::vector<std::string> profile_names;   // read once, for the menu and its tick below
    if (!core::profil_akt.empty()) {
        core::profil_max = -1;
        for (int n = 0;; ++n) {
            const std::string name = core::ini_get("Main", "Pr_" + std::to_string(n));
            if (name.empty()) break;
            profile_names.push_back(name);
            core::profil_max = n;
            prof_add(n, name);
            if (n >= 1) prof_loesch->setEnabled(true);
            prof[size_t(n)]->setChecked(core::profile_name_equal(name, core::profil_akt));
        }
    }
    // The active profile's name shows in the main window unless there is only one profile.
    profil_anz_show();

    // The active profile's settings.
    core::settings_read();
    // A first start has just created the profile "Standard": its entry is ticked too.
    if (profile_names.empty() && core::profil_max == 0) profile_names.push_back(core::ini_get("Main", "Pr_0"));
    for (int n = 0; n <= core::profil_max && n < int(prof.size()) && n < int(profile_names.size()); ++n)
        prof[size_t(n)]->setChecked(core::profile_name_equal(profile_names[size_t(n)], core::profil_akt));

    // The serial port: an older program-wide port moves into the profiles.
    // (A port beyond the menu's is no port, as in the profiles.)
    const bool had_old_port = platform::profile_has(core::ini_path(), "Main", "Port");
    const long old_port = core::ini_get_num("Main", "Port", 0, 0, 16);
    if (had_old_port) core::ini_put("Main", "Port", std::nullopt);
    if (old_port != 0) {
        if (core::gar_port == 0) {
            core::gar_port = int(old_port);
            for (int i = 0; i <= core::profil_max; ++i) {
                const std::string sec = core::ini_get("Main", "Pr_" + std::to_string(i));
                if (!sec.empty()) core::ini_put(sec, "Port", core::ini_num(old_port));
            }
        }
    }
    if (core::gar_port != 0) {
        platform::Comm& c = garmin();
        if (c.PortOpen()) c.PortOpen(false);
        c.CommPort(core::gar_port);
        for (int i = 1; i <= 8; ++i) menu_com[size_t(i)]->setChecked(i == core::gar_port);
    } else {
        platform::msgbox(core::lang_text(1000), platform::vbExclamation);
    }

    // The window's place of the last run.
    bool maximised = false;
    std::string pos = core::ini_get("Main", "pos_main");
    if (!pos.empty()) {
        const double left = core::ini_number(core::str_token(pos, ' ')).value_or(0);
        const double top = core::ini_number(core::str_token(pos, ' ')).value_or(0);
        const double state = core::ini_number(pos).value_or(0);
        platform::place_on_screen(*this, left, top);
        maximised = state == 2;
    }

    // The list's time zone.
    core::zone_list = core::zone_text;
    list_zone_caption();

    // The datum file: the datums, the datum of each format and the user grids.
    core::datum_file_read();
    std::vector<std::string> datums;
    for (const auto& d : geo::datum) datums.push_back(d.name);
    Datum->set_items(datums);
    for (const auto& g : geo::user_grid_name) posform->AddItem(g);

    // The last datum, then format 0 with its datum.
    Datum->set_ListIndex(Datum->ListCount() - 1);
    posform->set_ListIndex(0);

    // Map scale 1:50 000 until a map says otherwise; the sort keys in the chosen language.
    core::massstab = 50000;
    sort_combo_fill();

    // Sort key, position format and datum of the last run. Each is an entry of its list: an index
    // that names none (also -1, no entry) leaves the choice just made, as a missing key does.
    std::string opt = core::ini_get("Main", "Opt");
    if (!opt.empty()) {
        const auto s = opt_index(core::str_token(opt, ' '));
        const auto p = opt_index(core::str_token(opt, ' '));
        const auto d = opt_index(core::str_token(opt, ' '));
        const auto entry = [](const std::optional<int>& i, const VbCombo& list) {
            return i && *i >= 0 && *i < list.ListCount();
        };
        if (entry(s, *sort)) sort->set_ListIndex(*s);
        if (entry(p, *posform)) posform->set_ListIndex(*p);
        if (entry(d, *Datum)) Datum->set_ListIndex(*d);
    }

    // The window appears.
    if (maximised) {
        showMaximized();
    } else {
        show();
        // The shown window may have grown (menu bar, frame): it stays on the screen all the same.
        platform::place_on_screen(*this, platform::px_to_twips_x(frameGeometry().x()),
                                  platform::px_to_twips_y(frameGeometry().y()));
    }

    // The open command proposes the file of the command line or of the last run.
    Wayp_Datei_lesen_Click();
}

}   // namespace app
