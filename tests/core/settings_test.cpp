#include "core/globals.h"
#include "core/lang.h"
#include "core/hooks.h"
#include "core/waypoints.h"
#include "core_env.h"
#include "platform/profile.h"
#include "support/scripted.h"

#include "platform/vb.h"
#include "support/need_tool.h"

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace core;

namespace {

class Settings : public test::CoreEnv {};

struct FlagsCase {
    long stored;
    int dist;
    bool print_col, gar_prox, grid_km;
    int symb;
    bool blue, backup, pc_time, alt, alt_show;
    long rewritten;   // what settings_write stores again
};

TEST_F(Settings, FlagsUnpackAndPackAgain)
{
    const std::vector<FlagsCase> cases = {
        {0, 0, true, false, true, 0, false, false, false, false, false, 0},
        // 15364 is read modulo 15360: 4 = 3 (black and white) + 1 (mi)
        {15364, 1, false, false, true, 0, false, false, false, false, false, 4},
        // 300 = 240 + 60: the 240 part carries nothing; 60 = 2 * 24 + 12
        {300, 0, true, false, false, 2, false, false, false, false, false, 60},
        {480 + 120, 0, true, false, true, 0, true, false, false, false, false, 120},
        {6 + 2, 2, true, true, true, 0, false, false, false, false, false, 8},
        {960, 0, true, false, true, 0, false, true, false, false, false, 960},
        {1920 + 3840 + 7680, 0, true, false, true, 0, false, false, true, true, true, 13440},
        // every flag and digit at its highest
        {2 + 3 + 6 + 12 + 96 + 120 + 960 + 1920 + 3840 + 7680, 2, false, true, false, 4, true, true, true, true, true,
         14639},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        flags_unpack(c.stored);
        EXPECT_EQ(dist_unit_i, c.dist);
        EXPECT_EQ(print_col, c.print_col);
        EXPECT_EQ(gar_prox, c.gar_prox);
        EXPECT_EQ(grid_km, c.grid_km);
        EXPECT_EQ(gar_symb, c.symb);
        EXPECT_EQ(back_col, c.blue ? 0xFFFF00 : 0xC0C0C0);
        EXPECT_EQ(backup_on, c.backup);
        EXPECT_EQ(pc_time_set, c.pc_time);
        EXPECT_EQ(gar_alt, c.alt);
        EXPECT_EQ(alt_zeig, c.alt_show);
        EXPECT_EQ(flags_pack(), c.rewritten);
    }
}

TEST_F(Settings, UnitsAndPanelOptionsPackAgain)
{
    for (long u = 0; u < 18; ++u) {
        units_unpack(u);
        EXPECT_EQ(units_pack(), u);
    }
    for (long s = 0; s < 18; ++s) {
        st_options_unpack(s);
        EXPECT_EQ(st_options_pack(), s);
    }
    units_unpack(16);   // 1 + 3 * 2 + 9: mi, kt, ft
    units_apply();
    EXPECT_EQ(dist_unit, "mi");
    EXPECT_EQ(speed_unit, "kt");
    EXPECT_EQ(alt_unit, "ft");
    EXPECT_FLOAT_EQ(einh_fak, 1609.344f);
    EXPECT_FLOAT_EQ(speed_fak, 1852.0f);
    EXPECT_FLOAT_EQ(alt_fak, 0.3048f);
    st_options_unpack(9 + 3 * 2 + 1 + 18);
    EXPECT_TRUE(st_sel2);
    EXPECT_EQ(st_sel, 2);
    EXPECT_EQ(speed_filter, 1);
}

TEST_F(Settings, FirstRunCreatesTheStandardProfile)
{
    std::vector<std::string> calls;
    settings_hooks.home_zone_caption = [&](const std::string& c) { calls.push_back(c); };
    settings_hooks.port_apply = [&](int) { calls.push_back("port"); };
    settings_read();
    EXPECT_EQ(profil_akt, "Standard");
    EXPECT_EQ(profil_max, 0);
    EXPECT_TRUE(grid_km);
    EXPECT_TRUE(print_col);
    EXPECT_TRUE(backup_on);
    EXPECT_EQ(zone_text, "+0");
    EXPECT_EQ(ini(),
              "[Main]\r\nPr_act=Standard\r\nPr_0=Standard\r\n\r\n[Standard]\r\nTime=+0\r\n"
              "Flags= 960\r\nUnits= 0\r\nGarmin=512 9 20 30 1024\r\n");
    EXPECT_EQ(calls, std::vector<std::string>{lang_text(1390, "+0")});

    // the next start reads the same settings back
    reset_all();
    profil_akt = "Standard";
    settings_read();
    EXPECT_TRUE(grid_km);
    EXPECT_TRUE(print_col);
    EXPECT_TRUE(backup_on);
    EXPECT_FALSE(gar_prox);
    EXPECT_EQ(zone_text, "+0");
    EXPECT_EQ(max_wp, 512);
    EXPECT_EQ(dist_unit, "km");
}

TEST_F(Settings, ProfileReadSetsGlobalsAndWindows)
{
    dir->write("roamkit.ini",
               "[Main]\r\nPr_act=Rad\r\n\r\n[Rad]\r\nFlags= 7819\r\nUnits= 4\r\nGarmin=1000 0 50 125 10000\r\n"
               "Time=+1 L3 L10\r\nPort= 3\r\nst_options= 13\r\n");
    profil_akt = "Rad";
    int port = -1, checked = -1, menus = 0;
    settings_hooks.port_apply = [&](int p) { port = p; };
    settings_hooks.port_menu_check = [&](int p) { checked = p; };
    settings_hooks.option_menus_show = [&] { ++menus; };
    settings_read();
    // 7819 = 7680 + 120 + 12 + 6 + 1
    EXPECT_TRUE(alt_zeig);
    EXPECT_EQ(back_col, 0xFFFF00);
    EXPECT_FALSE(grid_km);
    EXPECT_TRUE(gar_prox);
    // "Units" 4 = 1 + 3: mi and mph (its distance digit replaces the one of "Flags")
    EXPECT_EQ(dist_unit_i, 1);
    EXPECT_EQ(speed_unit, "mph");
    EXPECT_EQ(alt_unit, "m");
    EXPECT_EQ(max_wp, 1000);
    EXPECT_EQ(max_prox, 0);
    EXPECT_EQ(max_track, 10000);
    EXPECT_EQ(zone_text, "+1 L3 L10");
    EXPECT_EQ(gar_port, 3);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(st_sel, 1);
    EXPECT_EQ(speed_filter, 1);
    EXPECT_TRUE(st_sel2);
}

// A home zone whose offset no zone has, in the profile from an earlier run, is refused as the
// zone box refuses it: the profile gets UTC.
TEST_F(Settings, AProfileZoneNoZoneHasBecomesUtc)
{
    dir->write("roamkit.ini", "[Main]\r\nPr_act=P\r\n\r\n[P]\r\nTime=+1e39\r\n");
    profil_akt = "P";
    test::Scripted s;
    s.box(lang_text(9601, "+1e39", "+0"), platform::vbOK, true);
    settings_read();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(zone_text, "+0");
    EXPECT_EQ(ini_get("P", "Time"), "+0");
}

TEST_F(Settings, ReadingAProfileMeasuresTheListInItsUnits)
{
    model_reset();
    wayp.resize(1);
    wayp_anz = 0;
    wayp[0].set_pos({11930465, 0});   // 1 degree north of the reference point
    int sorted = 0;
    hooks.wayp_sort = [&] { ++sorted; };
    dir->write("roamkit.ini", "[Km]\r\nFlags= 0\r\n[Mi]\r\nFlags= 1\r\n");
    profil_akt = "Km";
    settings_read();
    float km = wayp[0].dist;
    profil_akt = "Mi";
    settings_read();
    EXPECT_NEAR(km / wayp[0].dist, 1.609344, 1e-5);
    EXPECT_NEAR(km, 111.3, 0.1);
    EXPECT_EQ(sorted, 2);
    model_reset();
}

TEST_F(Settings, UnitsKeyMissingOrZero)
{
    dir->write("roamkit.ini", "[A]\r\nFlags= 2\r\n[B]\r\nFlags= 2\r\nUnits= 0\r\n");
    profil_akt = "A";
    settings_read();
    EXPECT_EQ(dist_unit, "nm");
    EXPECT_EQ(speed_unit, "kt");   // follows the distance unit of "Flags"
    EXPECT_EQ(alt_unit, "m");
    profil_akt = "B";
    settings_read();
    EXPECT_EQ(dist_unit, "km");
    EXPECT_EQ(speed_unit, "km/h");
}

TEST_F(Settings, NoPortLeavesTheSerialControl)
{
    dir->write("roamkit.ini", "[A]\r\nPort= 0\r\n");
    profil_akt = "A";
    bool applied = false;
    int checked = -1;
    settings_hooks.port_apply = [&](int) { applied = true; };
    settings_hooks.port_menu_check = [&](int p) { checked = p; };
    settings_read();
    EXPECT_FALSE(applied);
    EXPECT_EQ(checked, 0);
}

TEST_F(Settings, MemorySizes)
{
    struct Case {
        const char* text;
        std::array<int, 5> want;
    };
    const std::vector<Case> cases = {
        {"", {512, 9, 20, 30, 1024}},
        {"0 5 5 5 5", {512, 9, 20, 30, 1024}},   // a first number of 0 gives all defaults
        {"100 2 3 4 5", {100, 2, 3, 4, 5}},
        {"12.6 0 7.5 8.5 9", {13, 0, 8, 8, 9}},   // rounded, halves to even
        {"100", {100, 9, 20, 30, 1024}},          // older value with fewer fields
        {"abc 1 2 3 4", {512, 1, 2, 3, 4}},       // not a number: its default
        {"200 -4 99999999999 1e3 x", {200, 9, 20, 1000, 1024}},
        {"300  4   5 6 7", {300, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        mem_sizes_unpack(c.text);
        EXPECT_EQ((std::array<int, 5>{max_wp, max_prox, max_rou, max_wp_rou, max_track}), c.want);
    }
    mem_sizes_unpack("100 2 3 4 5");
    EXPECT_EQ(mem_sizes_pack(), "100 2 3 4 5");
}

TEST_F(Settings, HandEditedFileReadsDefaultsAndKeepsEveryOtherLine)
{
    const std::string original =
        "; my receivers\r\n[Main]\r\nPr_act=Hand\r\nLast_W0=/home/u/tour.wp\r\n\r\n[Hand]\r\n"
        "Flags=lots\r\nUnits=\r\nst_options=99999999999999999\r\nGarmin=many\r\nPort=-4\r\n"
        "Printer=PDF\r\nfil_k=1\r\n\r\n[Other]\r\nFlags= 4\r\n";
    dir->write("roamkit.ini", original);
    profil_akt = "Hand";
    settings_read();
    EXPECT_EQ(dist_unit_i, 0);
    EXPECT_TRUE(print_col);
    EXPECT_TRUE(grid_km);
    EXPECT_EQ(back_col, 0xC0C0C0);
    EXPECT_EQ(speed_unit_i, 0);
    EXPECT_EQ(st_sel, 0);
    EXPECT_FALSE(st_sel2);
    EXPECT_EQ(max_wp, 512);
    EXPECT_EQ(max_track, 1024);
    EXPECT_EQ(gar_port, 0);
    settings_write();
    EXPECT_EQ(ini(),
              "; my receivers\r\n[Main]\r\nPr_act=Hand\r\nLast_W0=/home/u/tour.wp\r\n\r\n[Hand]\r\n"
              "Flags= 0\r\nUnits= 0\r\nst_options=99999999999999999\r\nGarmin=512 9 20 30 1024\r\nPort=-4\r\n"
              "Printer=PDF\r\n\r\n[Other]\r\nFlags= 4\r\n");
}

TEST_F(Settings, MissingProfileSectionReadsAsAnEmptyProfile)
{
    dir->write("roamkit.ini", "[Main]\r\nPr_act=Gone\r\n");
    profil_akt = "Gone";
    gar_prox = true;
    settings_read();
    EXPECT_FALSE(gar_prox);
    EXPECT_TRUE(print_col);
    EXPECT_TRUE(grid_km);
    EXPECT_FALSE(backup_on);
    EXPECT_EQ(max_rou, 20);
    EXPECT_EQ(zone_text, "");
    EXPECT_EQ(ini(), "[Main]\r\nPr_act=Gone\r\n");   // reading writes nothing
}

TEST_F(Settings, WriteStoresThePackedKeysOnly)
{
    dir->write("roamkit.ini", "[P]\r\nFlags= 300\r\nfil_t=x\r\nfil_wp=y\r\nTime=-5\r\n");
    profil_akt = "P";
    settings_read();
    bool alt_menu = true;
    settings_hooks.alt_menu_enable = [&](bool on) { alt_menu = on; };
    settings_write();
    EXPECT_FALSE(alt_menu);
    EXPECT_EQ(ini(), "[P]\r\nFlags= 60\r\nTime=-5\r\nUnits= 0\r\nGarmin=512 9 20 30 1024\r\n");
}

TEST_F(Settings, IniGetTrimsAndCuts)
{
    dir->write("roamkit.ini", std::string("[Main]\r\nA=  text with blanks  \r\nB=") + std::string(1500, 'x') + "\r\n");
    EXPECT_EQ(ini_get("main", "a"), "text with blanks");
    EXPECT_EQ(ini_get("Main", "B").size(), 1023u);
    EXPECT_EQ(ini_get("Main", "C"), "");
    EXPECT_EQ(ini_get("None", "A"), "");
}

// Every section, key and value the writer takes reads back as written (a value without the blanks
// at its ends: the file's numbers stand with a blank in front, and the reader takes blanks at both
// ends off), and what it refuses leaves the file as it was. The rules of what it refuses: a key
// without anything but blanks, holding "=" or beginning with "[" or ";"
// (it would end at the "=", or read as a section header or a comment); a value longer than 1023
// characters without its end blanks. Random names and values over every character a line can
// hold (fixed seed), values often in a pair of quotes, between blanks or beginning with "=", "["
// or ";", written in random order with deletes between, then read through the program's reader
// and from a copy of the file read afresh.
TEST_F(Settings, EveryValueTheWriterTakesReadsBackAsWritten)
{
    std::mt19937 rng(75);
    std::string alphabet;
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c != 0x7F) alphabet += char(c);
    for (int i = 0; i < 6; ++i) alphabet += "\"'[]=; ";   // the characters the file form gives a meaning
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const auto text = [&](int max_len) {
        std::string t;
        for (int n = pick(max_len + 1); n > 0; --n) t += alphabet[size_t(pick(int(alphabet.size())))];
        return t;
    };
    const auto trim = [](const std::string& t) {
        const size_t a = t.find_first_not_of(' ');
        return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
    };
    // names are found without regard to case and to blanks around them: the pools hold names
    // that stay apart so
    const auto pool = [&](int n, int max_len) {
        std::vector<std::string> v;
        std::set<std::string> seen;
        while (int(v.size()) < n) {
            std::string t = text(max_len);
            if (seen.insert(vb::ucase(trim(t))).second) v.push_back(t);
        }
        return v;
    };
    const std::vector<std::string> sections = pool(30, 10);
    const std::vector<std::string> keys = pool(120, 10);
    const auto key_ok = [&](const std::string& k) {
        const std::string t = trim(k);
        return !t.empty() && k.find('=') == std::string::npos && t[0] != '[' && t[0] != ';';
    };

    struct Entry {
        std::string section, key, value;
    };
    std::map<std::pair<size_t, size_t>, Entry> want;
    int refused = 0, quoted = 0;
    for (int i = 0; i < 1000; ++i) {
        const size_t si = size_t(pick(int(sections.size()))), ki = size_t(pick(int(keys.size())));
        const std::string& sec = sections[si];
        const std::string& key = keys[ki];
        std::optional<std::string> value;
        switch (pick(10)) {
        case 0: value = std::nullopt; break;
        case 1: value = std::string(1, "\"'"[pick(2)]) + text(12) + "\"'"[pick(2)]; break;
        case 2: value = std::string(size_t(pick(3)), ' ') + text(12) + std::string(size_t(pick(3)), ' '); break;
        case 3: value = std::string(1, "=[;"[pick(3)]) + text(12); break;
        case 4: value = std::string(size_t(1020 + pick(6)), 'x'); break;
        default: value = text(30);
        }
        const bool ok = ini_put(sec, key, value);
        const bool takes = key_ok(key) && (!value || trim(*value).size() <= 1023);
        ASSERT_EQ(ok, takes) << "[" << sec << "] " << key << "=" << value.value_or("(delete)");
        if (!ok) {
            ++refused;
            continue;
        }
        if (value) {
            const std::string v = trim(*value);
            if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) ++quoted;
            want[{si, ki}] = {sec, key, v};
        } else {
            want.erase({si, ki});
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(quoted, 0);
    std::filesystem::copy_file(ini_path(), dir->file("copy.ini"));
    std::map<size_t, std::multiset<std::string>> keys_of;
    for (const auto& [at, e] : want) {
        EXPECT_EQ(ini_get(e.section, e.key), e.value) << "[" << e.section << "] " << e.key;
        EXPECT_EQ(platform::profile_get(dir->file("copy.ini"), e.section, e.key), e.value);
        keys_of[at.first].insert(trim(e.key));
    }
    for (const auto& [si, ks] : keys_of) {
        const std::vector<std::string> listed = platform::profile_keys(dir->file("copy.ini"), sections[si]);
        EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()), ks) << sections[si];
    }
}

// Two programs writing the one settings file at the same time, each a different set of keys of
// one section, one write after the other as fast as they can: every key of both is in the file.
// (Each write reads the file, changes it and puts the whole file back: without the lock between
// the programs, one program's write replaced the file the other had just written.)
TEST_F(Settings, TwoProgramsWritingAtOnceLoseNoWrite)
{
    const std::filesystem::path probe = std::filesystem::path(ROAMKIT_BUILD_DIR) / "ini_probe";
    ROAMKIT_NEED_TOOL(std::filesystem::exists(probe), "the probe ini_probe");
    const std::filesystem::path file = ini_path();
    ASSERT_TRUE(ini_put("Main", "Pr_0", "Standard"));
    constexpr int kWrites = 150;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const char* prefix : {"a", "b"}) {
        auto p = std::make_unique<QProcess>();
        p->start(QString::fromStdString(probe.string()),
                 {QString::fromStdString(file.string()), "Main", prefix, QString::number(kWrites)});
        ASSERT_TRUE(p->waitForStarted(-1));
        runs.push_back(std::move(p));
    }
    // Waited for without a limit, however long a busy machine takes: a writer that hangs is ended
    // by the test runner's time-out.
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(-1));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    int lost = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < kWrites; ++i)
            if (ini_get("Main", prefix + std::to_string(i)) != "v" + std::to_string(i)) ++lost;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ini_get("Main", "Pr_0"), "Standard");
}

}   // namespace
