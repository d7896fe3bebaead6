// Hand-edited numbers in roamkit.ini, through the program's real start-up and the windows that
// read or use their keys: every numeric key the program reads, with values beyond a double
// (1e400, -1e400), no number (nan, text, empty), beyond 32 bits, negative, and indexes that name
// no entry of their list (-1 in any field of "Opt"). A value the program cannot use falls back to
// its default; a port beyond the menu's is no port (text 1000). Nothing stops the start or a
// window with an error.
#include "program_env.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "edit/routen.h"
#include "edit/waypoint.h"
#include "platform/profile.h"

#include <QPushButton>

using namespace progtest;

namespace {

const char* const kHostile[] = {"1e400",
                                "-1e400",
                                "nan",
                                "inf",
                                "abc",
                                "",
                                "99999999999999999999",
                                "-5",
                                "2147483648",
                                "17",
                                "32767",
                                "1e300",
                                "1e400 1e400 1e400 1e400 1e400",
                                "-1",
                                "0 0 -1",
                                "0 -1 0",
                                "-1 -1 -1"};

class HostileIni : public ProgramTest {
protected:
    // The settled profile, then the key set to the value. The language key of older versions is
    // read only without the newer one; the program-wide port of older versions only moves into a
    // profile without its own port.
    void ini_with(const std::string& section, const std::string& key, const std::string& value)
    {
        settled_ini();
        const auto ini = core::ini_path();
        if (key == "Lang") platform::profile_write(ini, "Main", "Lang3", std::nullopt);
        if (section == "Main" && key == "Port") platform::profile_write(ini, "Standard", "Port", std::nullopt);
        platform::profile_write(ini, section, key, value);
    }
};

}   // namespace

TEST_F(HostileIni, TheStartUpTakesDefaultsForNumbersItCannotUse)
{
    const struct {
        const char* section;
        const char* key;
    } keys[] = {
        {"Main", "Lang3"},      {"Main", "Lang"},      {"Main", "Port"},           {"Main", "pos_main"},
        {"Main", "Opt"},        {"Standard", "Flags"}, {"Standard", "st_options"}, {"Standard", "Units"},
        {"Standard", "Garmin"}, {"Standard", "Time"},  {"Standard", "Port"},
    };
    for (const auto& k : keys) {
        for (const char* value : kHostile) {
            SCOPED_TRACE(std::string("[") + k.section + "] " + k.key + "=" + value);
            mainwin::reset_all();
            map::zeich_st::unload();
            map::zeich::unload();
            edit::Routen::unload();
            map::drawing_reset();
            print::program_install();
            ini_with(k.section, k.key, value);
            Recorder r;
            app::Form1* f = nullptr;
            ASSERT_NO_THROW(f = &start_program());
            EXPECT_TRUE(f->isVisible());
            for (const std::string& b : r.boxes) {
                // the only words: no port chosen, or a time offset that no zone has
                const bool port = b == core::lang_text(1000);
                const bool zone = std::string(k.key) == "Time" && test::matches_text(9601, b);
                EXPECT_TRUE(port || zone) << b;
            }
            EXPECT_GE(core::gar_port, 0);
            EXPECT_LE(core::gar_port, 16);
            if (core::gar_port == 0) {
                EXPECT_EQ(r.boxes.back(), core::lang_text(1000));
            }
            for (int size : {core::max_wp, core::max_prox, core::max_rou, core::max_wp_rou, core::max_track}) {
                EXPECT_GE(size, 0);
                EXPECT_LE(size, 32767);
            }
            EXPECT_GE(core::lang_akt, 0);
            EXPECT_LE(core::lang_akt, core::lang_anz);
            // The list's choices are entries of their lists.
            EXPECT_GE(f->sort->ListIndex(), 0);
            EXPECT_GE(f->posform->ListIndex(), 0);
            EXPECT_GE(f->Datum->ListIndex(), 0);
            // The windows that use the values open without a word: the waypoint dialog on a
            // waypoint of the list (its position in the chosen format and datum), the route
            // editor, the map panel and the map window.
            r.boxes.clear();
            core::wayp_akt = add_wp("LONDON", "", deg(51.5, -0.1));
            EXPECT_NO_THROW(f->Edit_w[0]->click());
            EXPECT_EQ(r.modals.back(), "WAYPOINT");
            EXPECT_NO_THROW(f->Routen_akt->click());
            EXPECT_TRUE(edit::Routen::instance().isVisible());
            EXPECT_NO_THROW(f->zeich_akt->click());
            ASSERT_TRUE(map::zeich_st::loaded());
            EXPECT_TRUE(map::zeich_st::instance().isVisible());
            EXPECT_NO_THROW(map::zeich::instance());
            EXPECT_TRUE(map::zeich::loaded());
            EXPECT_EQ(r.boxes, std::vector<std::string>{});
            map::zeich_st::unload();
            map::zeich::unload();
            edit::Routen::unload();
            app::Form1::unload();
        }
    }
}

// The keys read when a window opens: the route editor's and the waypoint dialog's places, the map
// panel's place and settings, the map window's place and size. The window opens, without a word.
TEST_F(HostileIni, TheWindowsTakeDefaultsForNumbersTheyCannotUse)
{
    const struct {
        const char* section;
        const char* key;
        const char* window;   // "Routen", "zeich_st", "WAYPOINT", "zeich"
    } keys[] = {
        {"Main", "pos_rou", "Routen"},        {"Main", "pos_wp", "WAYPOINT"},
        {"Main", "pos_mapc", "zeich_st"},     {"Main", "pos_map", "zeich"},
        {"Standard", "Map_w", "zeich_st"},    {"Standard", "Map_r", "zeich_st"},
        {"Standard", "Map_play", "zeich_st"}, {"Standard", "Map_rec", "zeich_st"},
        {"Standard", "Map_vals", "zeich_st"}, {"Standard", "Font_size", "zeich_st"},
    };
    std::vector<std::string> values(std::begin(kHostile), std::end(kHostile));
    values.push_back("x 1e400");   // a later field beyond a double
    values.push_back("1e400 0");
    for (const auto& k : keys) {
        for (const std::string& value : values) {
            SCOPED_TRACE(std::string("[") + k.section + "] " + k.key + "=" + value);
            mainwin::reset_all();
            map::zeich_st::unload();
            map::zeich::unload();
            edit::Routen::unload();
            map::drawing_reset();
            print::program_install();
            ini_with(k.section, k.key, value);
            Recorder r;
            app::Form1& f = start_program();
            r.boxes.clear();
            const std::string w = k.window;
            if (w == "Routen") {
                EXPECT_NO_THROW(f.Routen_akt->click());
                EXPECT_TRUE(edit::Routen::instance().isVisible());
            } else if (w == "zeich_st" || w == "zeich") {
                EXPECT_NO_THROW(f.zeich_akt->click());
                ASSERT_TRUE(map::zeich_st::loaded());
                EXPECT_TRUE(map::zeich_st::instance().isVisible());
                if (w == "zeich") {
                    EXPECT_NO_THROW(map::zeich::instance());
                    EXPECT_TRUE(map::zeich::loaded());
                }
            } else {
                EXPECT_NO_THROW(f.Edit_w[1]->click());
                EXPECT_EQ(r.modals.back(), "WAYPOINT");
            }
            EXPECT_EQ(r.boxes, std::vector<std::string>{});
            for (int i = 0; i < 16; ++i) {
                EXPECT_GE(core::font_sizes[size_t(i)], core::font_size_min(i));
                EXPECT_LE(core::font_sizes[size_t(i)], core::font_size_max(i));
            }
            map::zeich_st::unload();
            map::zeich::unload();
            edit::Routen::unload();
            app::Form1::unload();
        }
    }
}
