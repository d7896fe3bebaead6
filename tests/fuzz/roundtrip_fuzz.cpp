// libFuzzer target: the round trip of every writer and its reader (tests/formats/roundtrip_cases.h)
// with the fuzzer's bytes choosing the format, the list or track and the datum. Each input must
// come back as written, or the write must leave no "OK" and say in a box what will not come back.
// Built by tests/fuzz/run.sh against the program's library of the normal build.
#include "formats/roundtrip_cases.h"

#include "app/shell.h"
#include "core/datum_file.h"
#include "core/hooks.h"
#include "core/settings.h"
#include "core/timezones.h"
#include "edit/einfueg_q.h"
#include "formats/formats.h"
#include "geo/grids.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/vecstate.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

formats::ListState g_list_window;
std::vector<int> g_items;
roundtrip::Host g_host;
std::filesystem::path g_dir;
std::filesystem::path g_cwd;   // the fuzzer's own folder (its corpus and artifact paths are relative)

void main_list_install()
{
    core::main_list.count = [] { return int(g_items.size()); };
    core::main_list.item = [](int l) { return l >= 0 && l < int(g_items.size()) ? g_items[size_t(l)] : -1; };
    core::main_list.set_item = [](int l, int it) { g_items.at(size_t(l)) = it; };
    core::main_list.marked = [](int) { return false; };
    core::main_list.unmark_all = [] {};
    core::main_list.find = [](int it) {
        for (size_t l = 0; l < g_items.size(); ++l)
            if (g_items[l] == it) return int(l);
        return -1;
    };
    core::main_list.add = [](int it, bool) { g_items.push_back(it); };
    core::main_list.remove = [](int l) { g_items.erase(g_items.begin() + l); };
}

void add_wp(const roundtrip::Wp& w)
{
    const int i = core::wayp_anz + 1;
    core::wayp.resize(i + 1);
    core::wayp[i].set_name(w.name);
    core::wayp[i].set_comment(w.comment);
    core::wayp[i].set_pos({w.lat, w.lon});
    core::wayp[i].time = w.time;
    core::wayp[i].alt = w.alt;
    core::wayp_anz = i;
    core::main_list.add(i, false);
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "roundtrip_fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    platform::vector_state_clear();
    // a program folder of its own with the data files and the texts: ROUNDTRIP_FUZZ_DIR names
    // one of a fixed path (its paths go into the texts the checks compare, and libFuzzer takes
    // compared values into its mutations: the fixed search of tests/fuzz/run.sh needs the same)
    if (const char* fixed = std::getenv("ROUNDTRIP_FUZZ_DIR"); fixed && *fixed) {
        g_dir = fixed;
        std::filesystem::remove_all(g_dir);
        std::filesystem::create_directories(g_dir);
    } else {
        std::string tmpl = (std::filesystem::temp_directory_path() / "roamkit-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        g_dir = tmpl;
    }
    for (const auto& e : std::filesystem::directory_iterator(ROAMKIT_DATA_DIR))
        std::filesystem::copy(e.path(), g_dir / e.path().filename(), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::filesystem::path(ROAMKIT_BUILD_DIR) / "roamkit.res", g_dir / "roamkit.res");
    g_cwd = std::filesystem::current_path();
    // the program reads its datum file and the CORPSCON templates in the current folder
    std::filesystem::current_path(g_dir);
    platform::set_program_dir(g_dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    core::lang_reset();
    core::lang_akt = 0;
    core::model_reset();
    core::settings_reset();
    core::timezones_reset();
    core::massstab = 50000;
    app::shell_reset();
    formats::formats_reset();
    formats::set_list_window(&g_list_window);
    formats::formats_register();
    edit::einfueg_q_install();
    main_list_install();
    core::track_reset();
    geo::geo_reset();
    core::datum_file_read();
    geo::datum_select_start();
    g_list_window.posform = geo::builtin_format_names();
    for (int f = 0; f < int(g_list_window.posform.size()); ++f)
        g_list_window.posform_datum.push_back(geo::format_datum_index(f));
    for (const auto& d : geo::datum) g_list_window.datum.push_back(d.name);
    g_list_window.sort = {"Name", core::lang_text(1450)};
    g_list_window.sort_i = 1;
    roundtrip::corpscon_templates([](const std::string& n, const std::string& b) { std::ofstream(g_dir / n) << b; });
    g_host.reset_tables = [] {
        core::model_reset();
        g_items.clear();
        main_list_install();
    };
    g_host.add_wp = add_wp;
    g_host.path = [](const std::string& n) { return (g_dir / n).string(); };
    std::filesystem::current_path(g_cwd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const std::vector<roundtrip::Format> wp = roundtrip::waypoint_formats();
    static const std::vector<roundtrip::Format> tr = roundtrip::track_formats();
    static const std::vector<int> ds = roundtrip::datums();
    const bool track = data[0] & 1;
    const roundtrip::Format& f = track ? tr[(data[0] >> 1) % tr.size()] : wp[(data[0] >> 1) % wp.size()];
    std::filesystem::current_path(g_dir);
    roundtrip::Draw d(data + 1, size - 1);
    const int datum = d.chance(70) ? geo::datum_wgs : ds[d.below(uint32_t(ds.size()))];
    std::vector<std::string> faults;
    if (track) faults = roundtrip::track(g_host, f, roundtrip::make_track(d, f.posform), datum);
    else faults = roundtrip::waypoints(g_host, f, roundtrip::make_table(d, f.posform), datum);
    std::filesystem::current_path(g_cwd);
    if (faults.empty()) return 0;
    std::fprintf(stderr, "%s, datum %s:\n", roundtrip::describe(f).c_str(), geo::datum[size_t(datum)].name.c_str());
    for (const std::string& x : faults) std::fprintf(stderr, "  %s\n", x.c_str());
    std::abort();
}
