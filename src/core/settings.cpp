#include "core/settings.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/numparse.h"
#include "core/save.h"
#include "core/timezones.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <array>
#include <cmath>
#include <map>

namespace core {

namespace {

constexpr int kBlue = 0xFFFF00;
constexpr int kGrey = 0xC0C0C0;

constexpr std::array<int, 5> kMemDefaults = {512, 9, 20, 30, 1024};

}   // namespace

std::filesystem::path ini_path() { return platform::settings_file(); }

std::string ini_get(const std::string& section, const std::string& key)
{
    // (The reader has taken the blanks at the ends off before it took off a pair of quotes: what
    // stands within the quotes is the value.)
    std::string v = platform::profile_get(ini_path(), section, key, "");
    if (!v.empty() && v.back() == '\0') v.pop_back();
    return v;
}

namespace {

bool g_write_failure_told = false;

// The outcome of a write the file could hold: a failure is told once in the run, with its reason
// where the system gave one (as a failed save tells it).
bool write_outcome(bool ok)
{
    if (!ok && !g_write_failure_told) {
        g_write_failure_told = true;
        const std::filesystem::path p = ini_path();
        const std::string reason = save_fail_reason(platform::profile_write_failure());
        platform::msgbox(lang_text(9420, platform::utf8_to_1252(p.filename().string()),
                                   platform::utf8_to_1252(p.parent_path().string())) +
                             (reason.empty() ? "" : crlf + reason),
                         platform::vbExclamation);
    }
    return ok;
}

std::string g_gone_told;   // the active profile told as gone from the list (as compared)

// Whether `section` is the active profile and the file's list (when it holds one) no longer
// names it: another running instance has deleted it. Nothing is written into it then (its
// section would come back named by no list); this is told once for the profile, and the profile
// menu follows the file. (Once a write has failed, a profile made since is missing from the list
// for that reason, which has been told.)
bool active_profile_gone(const std::string& section)
{
    if (g_write_failure_told || profil_akt.empty() || !profile_name_equal(section, profil_akt)) return false;
    const std::vector<std::string> names = profile_list();
    if (names.empty()) return false;
    for (const std::string& name : names)
        if (profile_name_equal(name, profil_akt)) return false;
    if (g_gone_told != platform::profile_name_fold(profil_akt)) {
        g_gone_told = platform::profile_name_fold(profil_akt);
        platform::msgbox(lang_text(9460, profil_akt), platform::vbExclamation);
        if (settings_hooks.profiles_changed) settings_hooks.profiles_changed();
    }
    return true;
}

}   // namespace

bool ini_put(const std::string& section, const std::string& key, const std::optional<std::string>& value)
{
    if (!platform::profile_section_ok(section) || !platform::profile_key_ok(key) ||
        (value && !platform::profile_value_ok(*value)) || active_profile_gone(section))
        return false;
    return write_outcome(platform::profile_write(ini_path(), section, key, value));
}

bool ini_delete_section(const std::string& section)
{
    if (!platform::profile_section_ok(section)) return false;
    return write_outcome(platform::profile_delete_section(ini_path(), section));
}

bool profile_name_equal(const std::string& a, const std::string& b)
{
    return platform::profile_name_fold(a) == platform::profile_name_fold(b);
}

namespace {

std::string profile_key(int i) { return "Pr_" + std::to_string(i); }

// The index of a key of the profile list ("Pr_" and the index in plain digits, as the list is
// written), or -1 for any other key of [Main].
int profile_key_index(const std::string& key)
{
    const std::string k = platform::profile_name_fold(key);
    if (k.size() < 4 || k.compare(0, 3, "PR_") != 0) return -1;
    const std::string digits = k.substr(3);
    if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
    for (const char c : digits)
        if (c < '0' || c > '9') return -1;
    return std::stoi(digits);
}

// The names of the list's keys that hold one, by index (a list edited by hand may miss an index).
std::map<int, std::string> profiles_listed()
{
    std::map<int, std::string> listed;
    for (const std::string& key : platform::profile_keys(ini_path(), "Main")) {
        const int i = profile_key_index(key);
        if (i < 0 || listed.count(i)) continue;
        std::string name = ini_get("Main", profile_key(i));
        if (!name.empty()) listed.emplace(i, std::move(name));
    }
    return listed;
}

}   // namespace

std::vector<std::string> profile_list()
{
    std::vector<std::string> names;
    for (auto& [i, name] : profiles_listed()) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> profile_list_mend()
{
    std::vector<std::string> names;
    // Where an index is missing, the names after it move up into the first free ones: their keys
    // are renamed in one write, each line keeping its value as the file has it (a name the file
    // could not take as a new value, one holding a tab, moves as well). A key given twice keeps
    // its second line hidden behind the first. A key of the list without a name that stands on an
    // index the names move to is deleted, or, when it hides a line of its own, goes past the
    // list's end, so it hides none of them.
    const std::map<int, std::string> listed = profiles_listed();
    std::map<std::string, std::string> renamed;
    size_t in_place = 0;   // the names before the first missing index
    for (const auto& [at, name] : listed) {
        const int i = int(names.size());
        if (at != i) renamed[platform::profile_name_fold(profile_key(at))] = profile_key(i);
        else ++in_place;
        names.push_back(name);
    }
    if (!renamed.empty()) {
        std::map<int, int> unnamed;   // keys of the list holding no name: index, lines
        for (const std::string& key : platform::profile_keys(ini_path(), "Main"))
            if (const int i = profile_key_index(key); i >= 0 && !listed.count(i)) ++unnamed[i];
        int free = int(names.size());
        for (const auto& [u, lines] : unnamed) {
            if (u >= int(names.size())) break;
            // one line holds nothing and goes; one hiding another line goes past the list's end
            std::string& to = renamed[platform::profile_name_fold(profile_key(u))];
            if (lines == 1) continue;
            while (unnamed.count(free)) ++free;
            to = profile_key(free++);
        }
        // A file that cannot be written keeps its list as it was (told once, as every failed
        // write): the names before the first gap are the list.
        if (!write_outcome(platform::profile_rename_keys(ini_path(), "Main", renamed)))
            names.resize(in_place);
    }
    // A list with no name left (its keys taken out or emptied by hand) while the file names an
    // active profile: that profile is the list, so that the menu shows it and its settings stay
    // reachable. A file without either starts "Standard" (settings_read).
    if (names.empty()) {
        std::string active = ini_get("Main", "Pr_act");
        if (!active.empty() && platform::profile_section_ok(active) &&
            active.find_first_of("[]=") == std::string::npos && !profile_name_equal(active, "Main") &&
            ini_put("Main", profile_key(0), active))
            names.push_back(std::move(active));
    }
    return names;
}

long ini_get_num(const std::string& section, const std::string& key, long def, long lo, long hi)
{
    return num_parse(ini_get(section, key), lo, hi).value_or(def);
}

std::optional<double> ini_number(std::string_view field)
{
    double v = 0;
    try {
        v = vb::val(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::string ini_num(long v) { return vb::str(double(v)); }

// ---- packed keys ------------------------------------------------------------------------------

void flags_unpack(long f)
{
    f %= 15360;
    alt_zeig = f / 7680 != 0;
    f %= 7680;
    gar_alt = f / 3840 != 0;
    f %= 3840;
    pc_time_set = f / 1920 != 0;
    f %= 1920;
    backup_on = f / 960 != 0;
    f %= 960;
    f %= 240;   // the weights 240 and 480 carry nothing
    back_col = f / 120 != 0 ? kBlue : kGrey;
    f %= 120;
    gar_symb = int(f / 24);
    f %= 24;
    grid_km = f / 12 == 0;
    f %= 12;
    gar_prox = f / 6 != 0;
    f %= 6;
    print_col = f / 3 == 0;
    dist_unit_i = int(f % 3);
}

long flags_pack()
{
    return dist_unit_i + (print_col ? 0 : 3) + (gar_prox ? 6 : 0) + (grid_km ? 0 : 12) + 24L * gar_symb +
           (back_col == kBlue ? 120 : 0) + (backup_on ? 960 : 0) + (pc_time_set ? 1920 : 0) + (gar_alt ? 3840 : 0) +
           (alt_zeig ? 7680 : 0);
}

void units_unpack(long u)
{
    if (u < 0) {
        alt_unit_i = 0;
        speed_unit_i = dist_unit_i;
        return;
    }
    u %= 18;
    alt_unit_i = int(u / 9);
    u %= 9;
    speed_unit_i = int(u / 3);
    dist_unit_i = int(u % 3);
}

long units_pack() { return dist_unit_i + 3L * speed_unit_i + 9L * alt_unit_i; }

void st_options_unpack(long v)
{
    v %= 18;
    st_sel2 = v / 9 != 0;
    v %= 9;
    st_sel = int(v / 3);
    speed_filter = int(v % 3);
}

long st_options_pack() { return speed_filter + 3L * st_sel + (st_sel2 ? 9 : 0); }

void mem_sizes_unpack(const std::string& text)
{
    std::string rest = text;
    std::array<int, 5> v{};
    for (size_t i = 0; i < v.size(); ++i) {
        std::string f = str_token(rest, ' ');
        // a whole number, rounded; anything that is not a size keeps the default
        const std::optional<double> x = is_numeric(f) ? ini_number(f) : std::nullopt;
        bool ok = x && *x >= 0 && *x < 32767.5;
        v[i] = ok ? vb::cint(*x) : kMemDefaults[i];
    }
    if (v[0] == 0) v = kMemDefaults;
    max_wp = v[0];
    max_prox = v[1];
    max_rou = v[2];
    max_wp_rou = v[3];
    max_track = v[4];
}

std::string mem_sizes_pack()
{
    return std::to_string(max_wp) + " " + std::to_string(max_prox) + " " + std::to_string(max_rou) + " " +
           std::to_string(max_wp_rou) + " " + std::to_string(max_track);
}

void units_apply()
{
    static const float fak[3] = {1000.0f, 1609.344f, 1852.0f};
    static const char* dist[3] = {"km", "mi", "nm"};
    static const char* speed[3] = {"km/h", "mph", "kt"};
    int d = (dist_unit_i >= 0 && dist_unit_i <= 2) ? dist_unit_i : 0;
    int s = (speed_unit_i >= 0 && speed_unit_i <= 2) ? speed_unit_i : 0;
    einh_fak = fak[d];
    speed_fak = fak[s];
    dist_unit = dist[d];
    speed_unit = speed[s];
    alt_fak = alt_unit_i == 1 ? 0.3048f : 1.0f;
    alt_unit = alt_unit_i == 1 ? "ft" : "m";
}

// ---- read and write ---------------------------------------------------------------------------

void settings_read()
{
    if (!profil_akt.empty()) {
        const std::string& p = profil_akt;
        flags_unpack(ini_get_num(p, "Flags", 0, 0, 2147483647L));
        st_options_unpack(ini_get_num(p, "st_options", 0, 0, 2147483647L));
        units_unpack(ini_get_num(p, "Units", -1, 0, 2147483647L));
        mem_sizes_unpack(ini_get(p, "Garmin"));
        zone_text = ini_get(p, "Time");
        // An offset no zone has is refused as the time-zone boxes refuse it: the profile gets UTC.
        if (!zone_offset_ok(zone_text)) {
            platform::msgbox(lang_text(9601, zone_text, "+0"), platform::vbExclamation);
            zone_text = "+0";
            ini_put(p, "Time", zone_text);
        }
        // A port beyond the eight of the menu (and the sixteen a device name may be given for) is
        // no port: the start-up then says that none is chosen.
        gar_port = int(ini_get_num(p, "Port", 0, 0, 16));
        if (gar_port != 0 && settings_hooks.port_apply) settings_hooks.port_apply(gar_port);
        if (settings_hooks.port_menu_check) settings_hooks.port_menu_check(gar_port);
        if (map_open) map_settings_read();
    } else {
        // First run: the profile "Standard" with the default settings.
        profil_akt = "Standard";
        profil_max = 0;
        ini_put("Main", "Pr_act", profil_akt);
        ini_put("Main", "Pr_0", profil_akt);
        grid_km = true;
        print_col = true;
        backup_on = true;
        zone_text = "+0";
        ini_put(profil_akt, "Time", zone_text);
        // Store the options as well, so that the next start reads what this run shows.
        settings_write();
    }
    units_apply();
    if (settings_hooks.option_menus_show) settings_hooks.option_menus_show();
    refp_dist_update();
    lang_apply_all();
    if (settings_hooks.home_zone_caption) settings_hooks.home_zone_caption(lang_text(1390, zone_text));
}

void settings_write()
{
    const std::string& p = profil_akt;
    if (!p.empty()) {
        ini_put(p, "Flags", ini_num(flags_pack()));
        ini_put(p, "Units", ini_num(units_pack()));
        ini_put(p, "Garmin", mem_sizes_pack());
        ini_put(p, "fil_k", std::nullopt);
        ini_put(p, "fil_t", std::nullopt);
        ini_put(p, "fil_wp", std::nullopt);
    }
    if (settings_hooks.alt_menu_enable) settings_hooks.alt_menu_enable(alt_zeig || gar_alt);
}

void settings_reset()
{
    platform::set_settings_file({});
    profil_akt.clear();
    profil_max = 0;
    dist_unit_i = speed_unit_i = alt_unit_i = 0;
    units_apply();
    print_col = grid_km = gar_prox = backup_on = gar_alt = alt_zeig = pc_time_set = false;
    gar_symb = 0;
    back_col = kGrey;
    max_wp = kMemDefaults[0];
    max_prox = kMemDefaults[1];
    max_rou = kMemDefaults[2];
    max_wp_rou = kMemDefaults[3];
    max_track = kMemDefaults[4];
    gar_port = 0;
    speed_filter = st_sel = 0;
    st_sel2 = false;
    settings_hooks = SettingsHooks{};
    g_write_failure_told = false;
    g_gone_told.clear();
}

}   // namespace core
