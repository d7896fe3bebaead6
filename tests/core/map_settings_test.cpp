/*
 * Checks how the map options are read from and written to the profile section [P]. Most keys pack
 * several options into one number of base-3 digits, and map_key_unpack and map_key_pack convert
 * between that number and a MapOptions. map_settings_read fills the global map_opts and
 * font_sizes, and map_settings_write stores them again. The panel hooks run around these calls
 * while map_open is set.
 */
#include "core_env.h"
#include "platform/profile.h"

#include <vector>

using namespace core;

namespace {

class MapSettings : public test::CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        // profil_akt selects the section, so every key below is read from and written to [P].
        profil_akt = "P";
    }
    // Each call replaces the whole ini file, leaving only the given keys under [P].
    void profile(const std::string& keys) { dir->write("roamkit.ini", "[P]\r\n" + keys); }
};

TEST_F(MapSettings, ProfileWithoutMapKeysGivesTheDefaults)
{
    profile("");
    // Cleared first so that the 1 read below can only come from the default "Map_t".
    map_opts.pos_zeig_on = 0;
    map_settings_read();
    const MapOptions& o = map_opts;
    // "Map_w" 93 = 81 + 9 + 3: print only, description, name
    EXPECT_EQ((std::vector<int>{o.zeigen_wss, o.Zeigen_ws, o.zeigen_wkd, o.zeigen_wc, o.zeigen_wk, o.Zeigen_wn,
                                o.zeigen_wm}),
              (std::vector<int>{0, 0, 1, 0, 1, 1, 0}));
    // "Map_r" 3: route names only
    EXPECT_EQ((std::vector<int>{o.zeigen_rt, o.zeigen_rsum, o.zeigen_rz, o.zeigen_rs, o.zeigen_rd, o.zeigen_rn,
                                o.zeigen_rm}),
              (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    // "Map_t" 135 = 81 + 2 * 27: cursor position shown, landscape greyed, clock-time marks (item 0)
    EXPECT_EQ(o.pos_zeig_on, 1);
    EXPECT_EQ(o.quer, 2);
    EXPECT_EQ(o.zeigen_uhr, 0);
    EXPECT_EQ(o.quer_auto + o.zeigen_g + o.zeigen_p + o.zeigen_uhrp + o.ueber + o.zeigen_txt, 0);
    // "Map_d" 0: diagram off, over distance, speed
    EXPECT_EQ(o.zeigen_diag + o.zeigen_diag_t + o.zeigen_diag_alt + o.zeigen_diag_p + o.zeigen_diag_w +
                  o.zeigen_diag_zoom,
              0);
    // The default 135 has no 1s digit, so this option is 0.
    EXPECT_EQ(o.zeigen_mg, 0);   // "Map_t2" 135 mod 3
    // "Map_k" 135 = 81 + 2 * 27: 4 at once on, best map greyed
    EXPECT_EQ(o.zeigen_k_best4, 1);
    EXPECT_EQ(o.zeigen_k_best, 2);
    EXPECT_EQ(o.zeigen_k_w + o.zeigen_k_b + o.zeigen_k_h, 0);
    EXPECT_EQ(o.play_speed, 2);
    EXPECT_EQ(o.rec_interv, 3);
    EXPECT_EQ(o.vals_text, (std::array<std::string, 4>{"30", "1", "30", "30"}));
    EXPECT_EQ(o.vals_check, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(font_sizes, (std::array<int, 16>{8, 8, 8, 8, 6, 5, 6, 6, 6, 6, 12, 12, 2, 2, 1, 3}));
}

TEST_F(MapSettings, EveryPackedValueUnpacksAndPacksAgain)
{
    for (const MapKey& k : map_keys()) {
        SCOPED_TRACE(k.key);
        // Every value below k.range is tried, so each digit and each combination of digits is
        // covered.
        for (long v = 0; v < k.range; ++v) {
            MapOptions o;
            map_key_unpack(k, v, o);
            long again = map_key_pack(k, o);
            // the cursor-position digit of "Map_t" is written as 1 whenever it is on
            long want = (std::string(k.key) == "Map_t" && v / 81 % 3 == 2) ? v - 81 : v;
            // For example, "Map_t" 162 has a 2 at weight 81 and packs back as 81.
            ASSERT_EQ(again, want) << v;
        }
        MapOptions o;
        // range + 5 unpacks as 5, so a stored value is reduced modulo the range instead of being
        // rejected.
        map_key_unpack(k, k.range + 5, o);
        EXPECT_EQ(map_key_pack(k, o), 5 % k.range);   // read modulo the range
    }
}

TEST_F(MapSettings, WeightsOfTheTables)
{
    MapOptions o;
    map_key_unpack(map_key("Map_d"), 3, o);
    EXPECT_EQ(o.zeigen_diag_t, 1);     // over time
    EXPECT_EQ(o.zeigen_diag_alt, 1);   // altitude
    map_key_unpack(map_key("Map_d"), 0, o);
    EXPECT_EQ(o.zeigen_diag_t, 0);
    EXPECT_EQ(o.zeigen_diag_alt, 0);

    // diagram on, over time, altitude, with pauses: 1 + 2 + 4 + 36
    MapOptions d;
    d.zeigen_diag = 1;
    d.zeigen_diag_t = 1;
    d.zeigen_diag_alt = 1;
    d.zeigen_diag_p = 1;
    EXPECT_EQ(map_key_pack(map_key("Map_d"), d), 43);

    // single points, grid and texts; no landscape, no cursor position, clock time: 1 + 3 + 4374
    MapOptions t;
    t.zeigen_p = 1;
    t.zeigen_g = 1;
    t.zeigen_txt = 1;
    EXPECT_EQ(map_key_pack(map_key("Map_t"), t), 4378);
    t.zeigen_uhr = 1;    // duration: weight 243
    t.zeigen_uhrp = 2;   // the next weight is 486, not 729
    t.ueber = 1;
    EXPECT_EQ(map_key_pack(map_key("Map_t"), t), 4378 + 243 + 972 + 1458);

    MapOptions w;
    // 729 + 243 + 54 + 1 sets zeigen_wss, Zeigen_ws, zeigen_wc (digit 2) and zeigen_wm, so their
    // weights are 729, 243, 27 and 1.
    map_key_unpack(map_key("Map_w"), 729 + 243 + 2 * 27 + 1, w);
    EXPECT_EQ(w.zeigen_wss, 1);
    EXPECT_EQ(w.Zeigen_ws, 1);
    EXPECT_EQ(w.zeigen_wc, 2);
    EXPECT_EQ(w.zeigen_wm, 1);
    EXPECT_EQ(w.Zeigen_wn + w.zeigen_wk + w.zeigen_wkd, 0);
}

TEST_F(MapSettings, UnchangedPanelWritesTheSameNumbers)
{
    profile(
        "Map_w= 1100\r\nMap_r= 2000\r\nMap_t= 135\r\nMap_d= 43\r\nMap_t2= 2\r\nMap_k= 200\r\nMap_play= 7\r\n"
        "Map_rec=-1\r\nMap_vals=60 1 2.5 1 100 0 1500 1\r\nFont_size= 10 9 8 7 6 5 4 20 19 18 17 16 8 7 6 5\r\n"
        "st_options= 5\r\n");
    // st_options is read here so that the write below stores the value it had.
    settings_read();   // st_options
    map_settings_read();
    map_settings_write();
    // The written text is compared whole: numbers keep their leading blank, negatives such as
    // "Map_rec=-1" have none, and the limit text "2.5" is stored unchanged.
    EXPECT_EQ(
        ini(),
        "[P]\r\nMap_w= 1100\r\nMap_r= 2000\r\nMap_t= 135\r\nMap_d= 43\r\nMap_t2= 2\r\nMap_k= 200\r\nMap_play= 7\r\n"
        "Map_rec=-1\r\nMap_vals=60 1 2.5 1 100 0 1500 1\r\n"
        "Font_size= 10 9 8 7 6 5 4 20 19 18 17 16 8 7 6 5\r\nst_options= 5\r\n");
}

TEST_F(MapSettings, DefaultsWrittenInTheirForms)
{
    profile("");
    map_settings_read();
    map_settings_write();
    EXPECT_EQ(ini(),
              "[P]\r\nMap_w= 93\r\nMap_r= 3\r\nMap_t= 135\r\nMap_d= 0\r\nMap_t2= 0\r\nMap_k= 135\r\n"
              "Map_play= 2\r\nMap_rec= 3\r\nMap_vals=30 0 1 0 30 0 30 0\r\n"
              "Font_size= 8 8 8 8 6 5 6 6 6 6 12 12 2 2 1 3\r\nst_options= 0\r\n");
}

TEST_F(MapSettings, EmptyOrBlankLimitFieldsReadBackAsTheyWere)
{
    profile("");
    map_opts.vals_text = {"", "2 5", "50%", "30"};
    map_opts.vals_check = {1, 0, 1, 2};
    map_settings_write();
    // Each text is stored with its flag after it; an empty text becomes "%", a blank "%20" and a
    // percent sign "%25".
    EXPECT_EQ(platform::profile_get(ini_path(), "P", "Map_vals"), "% 1 2%205 0 50%25 1 30 2");
    map_opts = MapOptions{};
    map_opts.vals_check = {0, 1, 0, 1};
    map_settings_read();
    EXPECT_EQ(map_opts.vals_text, (std::array<std::string, 4>{"", "2 5", "50%", "30"}));
    // a stored 2 is not applied: the box keeps its value
    EXPECT_EQ(map_opts.vals_check, (std::array<int, 4>{1, 0, 1, 1}));
}

TEST_F(MapSettings, LimitFieldsOfOlderFiles)
{
    struct Case {
        const char* stored;
        std::array<std::string, 4> text;
        std::array<int, 4> check;
    };
    // Each case starts from texts "9" and flags 1, so the result shows which entries the stored
    // value changed.
    const std::vector<Case> cases = {
        {"Map_vals=45 1 0.5 1 80 0 2000 1\r\n", {"45", "0.5", "80", "2000"}, {1, 1, 0, 1}},
        // flags other than 0 and 1 leave their boxes as they were (all 1 before reading)
        {"Map_vals=45 2 0.5 -1 80 x 2000 7\r\n", {"45", "0.5", "80", "2000"}, {1, 1, 0, 1}},
        // a shorter value: the missing texts stay, the missing flags read 0
        {"Map_vals=45 1\r\n", {"45", "9", "9", "9"}, {1, 0, 0, 0}},
        // no key: texts stay, boxes cleared
        {"", {"9", "9", "9", "9"}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        profile(c.stored);
        map_opts.vals_text = {"9", "9", "9", "9"};
        map_opts.vals_check = {1, 1, 1, 1};
        map_settings_read();
        EXPECT_EQ(map_opts.vals_text, c.text);
        EXPECT_EQ(map_opts.vals_check, c.check);
    }
}

TEST_F(MapSettings, BadStoredNumbersReadAsTheDefaults)
{
    profile(
        "Map_w=-5\r\nMap_r=99999\r\nMap_t=abc\r\nMap_d=\r\nMap_t2=-1\r\nMap_k=1e3\r\nMap_play= 20\r\nMap_rec=-2\r\n"
        "Font_size= 3 21 8 x 6 -5 6 99999999999 6 6 12 12 0 9 1\r\n");
    map_settings_read();
    MapOptions want;
    // The expected options come from unpacking each key's own default.
    for (const MapKey& k : map_keys()) map_key_unpack(k, k.def, want);
    for (const MapKey& k : map_keys()) EXPECT_EQ(map_key_pack(k, map_opts), map_key_pack(k, want)) << k.key;
    EXPECT_EQ(map_opts.play_speed, 2);
    EXPECT_EQ(map_opts.rec_interv, 3);
    // each entry outside its range (or missing) takes its own default
    EXPECT_EQ(font_sizes, (std::array<int, 16>{8, 8, 8, 8, 6, 5, 6, 6, 6, 6, 12, 12, 2, 2, 1, 3}));
    // Together with the values above: the first entries accept 4 and 20 but not 3 or 21, and the
    // last entries accept 1 and 8 but not 0 or 9.
    font_sizes_unpack("20 4 4 20 7 7 7 7 7 7 7 7 8 1 1 8");
    EXPECT_EQ(font_sizes, (std::array<int, 16>{20, 4, 4, 20, 7, 7, 7, 7, 7, 7, 7, 7, 8, 1, 1, 8}));
}

TEST_F(MapSettings, PanelHooksAndTheProfileRead)
{
    profile("Map_w= 5\r\n");
    std::vector<std::string> calls;
    map_settings_hooks.to_panel = [&] { calls.push_back("to " + std::to_string(map_opts.zeigen_wm)); };
    map_settings_hooks.from_panel = [&] {
        calls.push_back("from");
        map_opts.zeigen_wk = 1;
    };
    // With map_open false, neither the map keys nor the hooks are touched.
    settings_read();   // panel closed: the map keys are not read
    EXPECT_TRUE(calls.empty());
    map_open = true;
    settings_read();
    map_settings_write();
    // to_panel sees zeigen_wm as 2 (the 2 of "Map_w" 5 = 2 + 3); from_panel runs before packing,
    // so its change is written.
    EXPECT_EQ(calls, (std::vector<std::string>{"to 2", "from"}));
    // from_panel sets zeigen_wk, which has weight 9, so 5 + 9 = 14 is stored.
    EXPECT_EQ(platform::profile_get(ini_path(), "P", "Map_w"), "14");
}

}   // namespace
