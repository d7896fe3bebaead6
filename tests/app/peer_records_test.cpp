// Records of other programs' files read as they were meant, opened through the main window's open
// command (a track through the map panel's track open): an OziExplorer route point or waypoint whose
// description holds a plain comma (as gpsbabel writes it), a BNA polygon (a positive point count)
// and ellipse, a Gardown route line without its name or number (or after a lost end line), a
// Waypoint+ route name followed by track points. Each row is taken whole and tells nothing, or it
// tells and the file counts as read in part (a plain save asks, and No with a cancelled Save As
// leaves the file as it was); a row read whole is saved plainly and opened again to the same tables.
#include "cmds_support.h"
#include "read_damage_support.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/track.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "map/window/panel_cmds.h"
#include "support/progdir.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>
#include <functional>

using namespace cmdstest;
using readdamage::Answers;

namespace {

std::string deg4(int32_t semi)
{
    std::ostringstream o;
    o.imbue(std::locale::classic());   // the same text in every locale
    o << std::fixed << std::setprecision(4) << double(semi) / 2147483648.0 * 180.0;
    return o.str();
}

// What the tables hold: waypoints "name|comment|lat,lon" and routes "name:keys" sorted, or (for
// `track`) the track points "lat,lon" in order, a break marked "|".
struct Content {
    std::vector<std::string> wps, routes, track;
    bool operator==(const Content&) const = default;
};

Content content(bool track)
{
    Content c;
    for (int i = 0; i <= core::track_anz && track; ++i)
        c.track.push_back(std::string(core::track_pts[size_t(i)].pause ? "|" : "") +
                          deg4(core::track_pts[size_t(i)].pos.lat) + "," + deg4(core::track_pts[size_t(i)].pos.lon));
    if (track) return c;
    for (int i = 0; i <= core::wayp_anz; ++i)
        c.wps.push_back(vb::trim(core::wayp[i].name()) + "|" + vb::trim(core::wayp[i].comment()) + "|" +
                        deg4(core::wayp[i].pos().lat) + "," + deg4(core::wayp[i].pos().lon));
    for (int r = 0; r <= core::rou_anz && r < int(core::rou.size()); ++r)
        c.routes.push_back(vb::trim(core::rou[size_t(r)].name.str()) + ":" + core::rou[size_t(r)].keys);
    std::sort(c.wps.begin(), c.wps.end());
    std::sort(c.routes.begin(), c.routes.end());
    return c;
}

std::string joined(const std::vector<std::string>& v)
{
    std::string r;
    for (const std::string& s : v) r += "  " + s + "\n";
    return r;
}

std::string shown(const Content& c)
{
    return "wps\n" + joined(c.wps) + "routes\n" + joined(c.routes) + "track\n" + joined(c.track);
}

void PrintTo(const Content& c, std::ostream* os) { *os << "\n" << shown(c); }

// `text` with `from` (which it must hold) put in place of `to`.
std::string with(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " not in\n" << text;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class PeerRecords : public CmdsTest {
protected:
    std::string chosen, format_text;

    void SetUp() override
    {
        CmdsTest::SetUp();
        formats::formats_register();
    }
    void TearDown() override
    {
        core::track_reset();
        CmdsTest::TearDown();
    }
    std::string path(const std::string& file) const { return dir.file(file).string(); }

    // The file as the user opens it: the main window's open command for waypoints and routes, the
    // map panel's track open for a track; the list or track before it is replaced.
    void open(const std::string& word, const std::string& file, bool track)
    {
        chosen = path(file);
        format_text = "IMPORT " + word + " *.x";
        core::save_reset();
        // the file dialog returns the file in the format
        core::hooks.selfil_show = [this](int, const std::string&) {
            core::selfil_name = chosen;
            return core::SelfilChoice{format_text, ""};
        };
        if (track) {
            core::track_changed = false;
            map::Track_datei_lesen_Click();
        } else {
            core::wayp_changed = false;
            f->Wayp_Datei_lesen_Click();
        }
    }
    // A plain save of what was read, to the file it was read from (a Save As it turns to is
    // cancelled).
    void plain_save(bool track)
    {
        core::hooks.selfil_show = formats::selfil_show;
        if (track) core::track_datei_speichern(0);
        else core::Wayp_Datei_Speichern(0);
    }
    // The program's own list of the tests: three waypoints and two routes over them.
    void own_list()
    {
        core::data_new();
        const double lat[] = {47.5, 47.6, 47.7}, lon[] = {8.25, 8.35, 8.45};
        const char* names[] = {"WPA", "WPB", "WPC"};
        const char* texts[] = {"first", "second", "third"};
        for (int i = 0; i < 3; ++i) wp(names[i], deg(lat[i], lon[i]), 447431400 + 3600 * i, texts[i]);
        const char* routes[] = {"RONE", "RTWO"};
        for (int r = 0; r < 2; ++r) {
            core::rou_rec rec;
            rec.name = routes[r];
            rec.keys = (std::string(names[r]) + "   $") + (std::string(names[r + 1]) + "   $");
            core::rou_add(rec);
        }
    }
    // The file the program writes for its own list in the format `word`.
    std::string own_file(const std::string& word, const std::string& file)
    {
        own_list();
        Answers a;
        core::selfil_name = path(file);
        core::wp_fmt = word;
        app::job_run("W_CWR");
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
        return dir.read(file);
    }
};

// Each row: a format's file, whole or with one damage, opened as the user opens it. `got` is what
// the tables must hold; `tells`: the read tells of a line and counts the file as read in part.
TEST_F(PeerRecords, EachFormatAndDamage)
{
    // gpsbabel's OziExplorer files of fixtures/formats/peer_source.gpx (the commands in the
    // fixtures' README): the route file's point lines carry the descriptions' plain commas
    const std::string g_rte = test::read_fixture("formats/peer_gpsbabel.rte");
    const std::string g_wpt = test::read_fixture("formats/peer_gpsbabel.wpt");
    const std::vector<std::string> peer_wps = {
        "ALPHA|Hut, north|47.5000,8.2500",
        "BRAVO|Stra\xDF"
        "enkreuzung, S\xFC"
        "d|47.6000,8.3500",
        "CHARLY|plain|47.7000,8.4500",
        "DELTA|Bridge, old, east|47.8000,8.5500",
    };
    const std::string tour = "Tour:ALPHA $BRAVO $CHARLY$DELTA $";
    // the program's own files of its list (WPA, WPB, WPC; RONE over WPA, WPB; RTWO over WPB, WPC)
    const std::string own_gd = own_file("Gardown", "own.gd");
    const std::string own_bna = own_file("Atlas", "own.bna");
    const std::vector<std::string> own_wps = {"WPA|first|47.5000,8.2500", "WPB|second|47.6000,8.3500",
                                              "WPC|third|47.7000,8.4500"};
    // a BNA file laid out by hand from the format: a one-point record per waypoint, a polygon
    // (a positive count: its corners, the first one again last) and a line (a negative count),
    // the point lines "longitude,latitude" in decimal degrees as the list shows them
    const std::string bna_wps =
        "\"WPA   \",\"first\",1\r\n8.25000,47.50000\r\n"
        "\"WPB   \",\"second\",1\r\n8.35000,47.60000\r\n";
    const std::string lake =
        "\"Area\",\"Lake\",5\r\n8.10000,47.10000\r\n8.20000,47.10000\r\n"
        "8.20000,47.20000\r\n8.10000,47.20000\r\n8.10000,47.10000\r\n";
    const std::string path_2 = "\"Track\",\"Track\",-2\r\n8.30000,47.30000\r\n8.40000,47.40000\r\n";
    const std::vector<std::string> lake_track = {"|47.1000,8.1000", "47.1000,8.2000", "47.2000,8.2000",
                                                 "47.2000,8.1000", "47.1000,8.1000"};
    const std::vector<std::string> path_track = {"|47.3000,8.3000", "47.4000,8.4000"};
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Waypoint+: its head, a waypoint, a route name and then the points of a track
    const std::string wpplus_head = "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n";
    const std::string wpplus_wp = "WP,D,WPA   ,47.50000,8.25000,05/01/2009,10:00:00,first\r\n";
    const std::string wpplus_tp =
        "TP,D,47.50000,8.25000,05/01/2009,10:00:00,1\r\n"
        "TP,D,47.51000,8.26000,05/01/2009,10:01:00,0\r\n";

    const struct Row {
        const char *what, *word, *file;
        std::string text;
        bool track;
        Content got;
        bool tells;
    } rows[] = {
        {"OziExplorer: gpsbabel's route file, descriptions with plain commas",
         "OziExplorer",
         "g.rte",
         g_rte,
         false,
         {peer_wps, {tour}, {}},
         false},
        {"OziExplorer: gpsbabel's waypoint file, whole (control)",
         "OziExplorer",
         "g.wpt",
         g_wpt,
         false,
         {{"ALPHA|Hut north|47.5000,8.2500",
           "BRAVO|Stra\xDF"
           "enkreuzung S\xFC"
           "d|47.6000,8.3500",
           "CHARLY|plain|47.7000,8.4500"},
          {},
          {}},
         false},
        {"OziExplorer: gpsbabel's waypoint line with a plain comma in its description",
         "OziExplorer",
         "c.wpt",
         with(g_wpt, "Hut north", "Hut, north"),
         false,
         {{"ALPHA|Hut, north|47.5000,8.2500",
           "BRAVO|Stra\xDF"
           "enkreuzung S\xFC"
           "d|47.6000,8.3500",
           "CHARLY|plain|47.7000,8.4500"},
          {},
          {}},
         false},
        {"OziExplorer: the route file with the break after a description with a comma lost (control)",
         "OziExplorer",
         "b.rte",
         with(g_rte,
              "S\xFC"
              "d,0,0\r\n",
              "S\xFC"
              "d,0,0"),
         false,
         {{peer_wps[0], peer_wps[3]}, {"Tour:ALPHA $DELTA $"}, {}},
         true},
        {"Atlas: a polygon among waypoints",
         "Atlas",
         "p.bna",
         bna_wps + lake + "\"WPC   \",\"third\",1\r\n8.45000,47.70000\r\n",
         false,
         {{"Lake2||47.1000,8.2000", "Lake3||47.2000,8.2000", "Lake4||47.2000,8.1000", "Lake||47.1000,8.1000",
           "WPA|first|47.5000,8.2500", "WPB|second|47.6000,8.3500", "WPC|third|47.7000,8.4500"},
          {"Lake:Lake  $Lake2 $Lake3 $Lake4 $Lake  $"},
          {}},
         false},
        {"Atlas: a waypoint record with the count 2 (an ellipse)",
         "Atlas",
         "e.bna",
         bna_wps + "\"WPC   \",\"third\",2\r\n8.45000,47.70000\r\n0.01000,0.01000\r\n" +
             "\"WPD   \",\"fourth\",1\r\n8.55000,47.80000\r\n",
         false,
         {{"WPA|first|47.5000,8.2500", "WPB|second|47.6000,8.3500", "WPD|fourth|47.8000,8.5500"}, {}, {}},
         true},
        {"Atlas: the program's own file (control)",
         "Atlas",
         "own.bna",
         own_bna,
         false,
         {own_wps, {"RONE:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         false},
        {"Atlas track: a polygon, then a line",
         "Atlas",
         "t.bna",
         lake + path_2,
         true,
         {{}, {}, plus(lake_track, path_track)},
         false},
        {"Atlas track: an ellipse between two lines",
         "Atlas",
         "te.bna",
         path_2 + "\"Area\",\"Round\",2\r\n8.45000,47.70000\r\n0.01000,0.01000\r\n" + path_2,
         true,
         {{}, {}, plus(path_track, path_track)},
         true},
        {"Gardown: the program's own file (control)",
         "Gardown",
         "own.gd",
         own_gd,
         false,
         {own_wps, {"RONE:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         false},
        {"Gardown: a route line without a name in the middle",
         "Gardown",
         "n.gd",
         with(own_gd, "R  01 RONE", "R  01     "),
         false,
         {own_wps, {"01--------------:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         false},
        {"Gardown: a route line without its number",
         "Gardown",
         "u.gd",
         with(own_gd, "R  01 RONE", "R  RONE"),
         false,
         {own_wps, {"RONE:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         true},
        {"Gardown: a route line with the number run into the name",
         "Gardown",
         "r.gd",
         with(own_gd, "R  01 RONE", "R  01RONE"),
         false,
         {own_wps, {"RONE:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         true},
        {"Gardown: a route line with neither number nor name",
         "Gardown",
         "e.gd",
         with(own_gd, "R  01 RONE            ", "R  "),
         false,
         {own_wps, {"01--------------:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         true},
        {"Gardown: a route's end line lost before the next route line",
         "Gardown",
         "l.gd",
         with(own_gd, "E  01 \r\n", ""),
         false,
         {own_wps, {"RONE:WPA   $WPB   $", "RTWO:WPB   $WPC   $"}, {}},
         true},
        {"Waypoint+: a route name followed by the points of a track",
         "Waypoint+",
         "w.txt",
         wpplus_head + wpplus_wp + "RN,1,Tour\r\n" + wpplus_tp,
         false,
         {{"WPA|first|47.5000,8.2500"}, {}, {}},
         false},
        {"Waypoint+: a route name last in the file (control: cut short)",
         "Waypoint+",
         "x.txt",
         wpplus_head + wpplus_wp + "RN,1,Tour\r\n",
         false,
         {{"WPA|first|47.5000,8.2500"}, {}, {}},
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dir.write(r.file, r.text);
        {
            Answers a;
            open(r.word, r.file, r.track);
            const Content got = content(r.track);
            EXPECT_EQ(got, r.got) << r.text;
            EXPECT_EQ(!a.told.empty(), r.tells) << joined(a.told);
            EXPECT_EQ(core::file_is_partial(path(r.file)), r.tells);
            if (r.tells) {
                // a plain save asks before it replaces the file; No and a cancelled Save As keep it
                plain_save(r.track);
                EXPECT_EQ(a.save_asked, 1);
                EXPECT_EQ(dir.read(r.file), r.text);
                continue;
            }
            plain_save(r.track);
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
        }
        // what the plain save wrote reads back to the same tables
        Answers a;
        open(r.word, r.file, r.track);
        EXPECT_EQ(content(r.track), r.got) << "after the save\n" << dir.read(r.file);
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
    }
}

}   // namespace
