// One damaged field or separator in a file of another program's format (or the program's own text
// list), opened through the main window's open command (the track through the track open's job):
// a column shifted by one byte, a separator lost or a control byte in its place, letters after a
// number, a control byte first in a route's name, a coordinate system line the reader does not
// know, a UTM zone that a name ran into. The open tells (a box), counts the file as read in part,
// keeps every intact record at its true place (never one in the other hemisphere or zone), and a
// plain save asks and, answered No, leaves the file byte for byte. Each file undamaged is read
// whole with nothing told.
//
// The files: the program's own (written by the save commands from the test list and track), the
// OziExplorer files gpsbabel writes (fixtures/formats/ozi_gpsbabel.wpt and .plt, made by
//   gpsbabel -i gpx -f ozi_source.gpx -o ozi -F ozi_gpsbabel.wpt and
//   gpsbabel -t -i gpx -f ozi_track_source.gpx -o ozi -F ozi_gpsbabel.plt, see the README there),
// and files laid out by hand from the formats' line layouts:
//   Garlink track "ddd\xB0mm.mmm'N ddd\xB0mm.mmm'W yy.mm.dd hh:nn:ss " and waypoint "name   <lat> <lon>
//   yy.mm.dd hh:nn comment" after the head "Description:Lat/Lon,,WGS-84" (8.25 W = 008\xB015.000'W);
//   Waypoint+ "TP,D, lat, lon,mm/dd/yyyy,hh:mm:ss, flag ";
//   Fugawi waypoint "name,comment,lat,lon,yyyymmdd";
//   Waypoint+ waypoint "WP,D,name, lat, lon,mm/dd/yyyy,hh:mm:ss,comment";
//   Gardown waypoint "W  name   N47 30.0000 W008 15.0000     Mar 05 14:30:00 2004 comment" and
//   track "T  S47 30.0000 W008 15.0000     Mar 05 14:30:00 2004 " after "D  100   WGS 84";
//   CORPSCON ".utm": the head "; CORPSCON, UTM Zone = 5", then the name padded to 20 columns, ",",
//   the easting and northing in whole metres. GeoConvert -u -z 5 -p 0: 20.0 -154.5 -> 05n 343078
//   2212184, 20.1 -154.4 -> 05n 353634 2223162, 20.2 -154.3 -> 05n 364177 2234146 (read in zone
//   50 they would lie at 116 E).
#include "read_damage_support.h"

#include "support/progdir.h"

#include <functional>

using namespace readdamage;

namespace {

using Damage = std::function<std::string(const std::string&)>;

// `what` in place of the first `from` (after the first `after` when it is given).
Damage replace(std::string from, std::string what, std::string after = {})
{
    return [=](const std::string& t) {
        const size_t at = t.find(from, after.empty() ? 0 : t.find(after) + after.size());
        EXPECT_NE(at, std::string::npos) << from << " in\n" << t;
        return at == std::string::npos ? t : t.substr(0, at) + what + t.substr(at + from.size());
    };
}

// Where line `n` (from 1) of a text starts, and where it ends (before its line break).
std::pair<size_t, size_t> line_at(const std::string& t, int n)
{
    size_t from = 0;
    for (int i = 1; i < n; ++i) from = t.find('\n', from) + 1;
    return {from, t.find_first_of("\r\n", from)};
}

// Field `k` (from 1) of the comma-separated line `n` as `what` makes it of the field's text.
Damage field_made(int n, int k, std::function<std::string(const std::string&)> what)
{
    return [=](const std::string& t) {
        auto [from, end] = line_at(t, n);
        for (int i = 1; i < k; ++i) from = t.find(',', from) + 1;
        size_t to = std::min(t.find(',', from), end);
        return t.substr(0, from) + what(t.substr(from, to - from)) + t.substr(to);
    };
}
Damage field_set(int n, int k, std::string text)
{
    return field_made(n, k, [=](const std::string&) { return text; });
}

// The comma after field `k` of line `n` taken out, or `what` in its place.
Damage comma_to(int n, int k, std::string what = {})
{
    return [=](const std::string& t) {
        size_t at = line_at(t, n).first;
        for (int i = 1; i <= k; ++i) at = t.find(',', at) + (i < k ? 1 : 0);
        return t.substr(0, at) + what + t.substr(at + 1);
    };
}

const std::string nul(1, '\0');

class PeerFields : public ReadDamage {};

TEST_F(PeerFields, ADamagedFieldOrSeparatorIsToldAndTheFileKeptNeverReadInAnotherPlace)
{
    const std::string garlink_track =
        "Description:Lat/Lon,,WGS-84\r\n"
        "047\xB0"
        "30.000'N 008\xB0"
        "15.000'W 04.03.05 14:30:00 \r\n"
        "047\xB0"
        "30.600'N 008\xB0"
        "15.600'W 04.03.05 14:31:00 \r\n"
        "047\xB0"
        "31.200'N 008\xB0"
        "16.200'W 04.03.05 14:32:00 \r\n";
    const std::string garlink_wp =
        "Description:Lat/Lon,,WGS-84\r\n"
        "WPA    047\xB0"
        "30.000'N 008\xB0"
        "15.000'W 04.03.05 14:30 first\r\n"
        "WPB    047\xB0"
        "36.000'N 008\xB0"
        "21.000'W 04.03.05 15:30 second\r\n"
        "WPC    047\xB0"
        "42.000'N 008\xB0"
        "27.000'W 04.03.05 16:30 third\r\n";
    const std::string wpplus_track =
        "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
        "TP,D, 47.50000, 008.25000,03/05/2004,14:30:00, 1 \r\n"
        "TP,D, 47.51000, 008.26000,03/05/2004,14:31:00, 0 \r\n"
        "TP,D, 47.52000, 008.27000,03/05/2004,14:50:00, 1 \r\n";
    const std::string fugawi_wp =
        "WPA,first,47.50000,008.25000,20040305\r\n"
        "WPB,second,47.60000,008.35000,20040305\r\n"
        "WPC,third,47.70000,008.45000,20040305\r\n";
    const std::string pad(17, ' ');
    const std::string utm =
        "; CORPSCON, UTM Zone = 5\r\n"
        "001" +
        pad +
        ", 343078, 2212184\r\n"
        "002" +
        pad +
        ", 353634, 2223162\r\n"
        "003" +
        pad + ", 364177, 2234146\r\n";
    const std::string utm_narrow =
        "; CORPSCON, UTM Zone = 5\r\n"
        "001, 343078, 2212184\r\n"
        "002, 353634, 2223162\r\n"
        "003, 364177, 2234146\r\n";
    const std::string wpplus_wp =
        "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
        "WP,D,WPA   , 47.50000, 008.25000,03/05/2004,14:30:00,first\r\n"
        "WP,D,WPB   , 47.60000, 008.35000,03/05/2004,15:30:00,second\r\n"
        "WP,D,WPC   , 47.70000, 008.45000,03/05/2004,16:30:00,third\r\n";
    const std::string gardown_wp =
        "D  100   WGS 84\r\n"
        "W  WPA    N47 30.0000 W008 15.0000     Mar 05 14:30:00 2004 first\r\n"
        "W  WPB    N47 36.0000 W008 21.0000     Mar 05 15:30:00 2004 second\r\n"
        "W  WPC    N47 42.0000 W008 27.0000     Mar 05 16:30:00 2004 third\r\n";
    const std::string gardown_track =
        "D  100   WGS 84\r\n"
        "T  S47 30.0000 W008 15.0000     Mar 05 14:30:00 2004 \r\n"
        "T  S47 30.6000 W008 15.6000     Mar 05 14:31:00 2004 \r\n"
        "T  S47 31.2000 W008 16.2000     Mar 05 14:32:00 2004 \r\n";
    const std::string g_wpt = test::read_fixture("formats/ozi_gpsbabel.wpt");
    const std::string g_plt = test::read_fixture("formats/ozi_gpsbabel.plt");
    const struct {
        const char* what;
        const char *word, *file;
        const char* code;   // the save job that writes the file from the list and track, or
        std::string text;   // the file as it is given when there is none
        Damage damage;
        int posform = 0;      // the main window's position format
        int lost = 1;         // the records the damage may cost at most
        bool placed = true;   // the records taken are at their true places (else the read is in part only)
    } cases[] = {
        // Garlink: one byte more or less before a fixed column, or a control byte in one
        {"blank before a track line", "Garlink", "t.twp", "", garlink_track,
         replace("047\xB0"
                 "30.6",
                 " 047\xB0"
                 "30.6")},
        {"latitude without its leading zero", "Garlink", "t.twp", "", garlink_track,
         replace("047\xB0"
                 "30.6",
                 "47\xB0"
                 "30.6")},
        {"NUL after the latitude", "Garlink", "t.twp", "", garlink_track, replace("30.600'N", "30.600'N" + nul)},
        {"NUL in a date", "Garlink", "t.twp", "", garlink_track,
         replace("04.03.05 14:31", "04" + nul + ".03.05 14:31")},
        {"longitude without its letter", "Garlink", "w.swp", "", garlink_wp, replace("21.000'W", "21.000'")},
        {"blank before a waypoint's date", "Garlink", "w.swp", "", garlink_wp,
         replace("W 04.03.05 15", "W  04.03.05 15")},
        {"NUL in a waypoint's date", "Garlink", "w.swp", "", garlink_wp,
         replace("04.03.05 15", "04" + nul + "03.05 15")},
        // OziExplorer track: the code field's comma lost, a letter or a NUL in its place or the code's
        {"comma after the code lost", "OziExplorer", "g.plt", "", g_plt, comma_to(8, 3)},
        {"comma after the code lost", "OziExplorer", "t.plt", "T_C", "", comma_to(8, 3)},
        {"letter in place of the code's comma", "OziExplorer", "g.plt", "", g_plt, comma_to(8, 3, "x")},
        {"NUL in place of the break flag", "OziExplorer", "g.plt", "", g_plt, field_set(7, 3, nul)},
        // Waypoint+, Fugawi, BNA, the own text list
        {"NUL in place of the break flag", "Waypoint+", "tp.txt", "", wpplus_track,
         replace(":50:00, 1 ", ":50:00, " + nul + " ")},
        {"NUL in place of the comma after the altitude", "Fugawi", "tf.txt", "T_C", "",
         replace("-10000000,", "-10000000" + nul)},
        {"NUL between a track head's fields", "Atlas", "t.bna", "T_C", "", replace("\",\"", "\"" + nul + "\"")},
        {"NUL in place of the TAB before the altitude", "Roamkit", "t.txt", "T_C", "", replace("\t100", nul + "100")},
        // OziExplorer waypoints: a comma lost among the display fields, letters after the altitude
        {"comma lost among the display fields", "OziExplorer", "g.wpt", "", g_wpt, comma_to(6, 7)},
        {"comma lost among the display fields", "OziExplorer", "w.wpt", "W_CW", "", comma_to(6, 7)},
        {"letters after the altitude", "OziExplorer", "g.wpt", "", g_wpt,
         field_made(6, 15, [](auto f) { return f + "ft"; })},
        {"letters after the date", "Fugawi", "f.txt", "", fugawi_wp, replace("20040305\r\nWPC", "20040305x\r\nWPC")},
        // a route name that begins with a control byte
        {"NUL first in a route's name", "Roamkit", "w.txt", "W_CWR", "", replace("RONE", nul + "ONE")},
        {"NUL first in a route's name", "OziExplorer", "w.rte", "W_CWR", "", replace("RONE", nul + "ONE")},
        {"NUL first in a route's name", "Waypoint+", "p.txt", "W_CWR", "", replace("RONE", nul + "ONE")},
        {"NUL first in a route's name", "Gardown", "w.gd", "W_CWR", "", replace("RONE", nul + "ONE")},
        {"unit separator first in a route's name", "Atlas", "w.bna", "W_CWR", "",
         replace("RONE",
                 "\x1F"
                 "ONE")},
        // Waypoint+ and Gardown: a separator or a hemisphere letter lost next to a field that is read
        {"letter in place of the comma after a date", "Waypoint+", "tp.txt", "", wpplus_track,
         replace("03/05/2004,14:50", "03/05/2004x14:50")},
        {"letter in place of the comma after a date", "Waypoint+", "wp.txt", "", wpplus_wp,
         replace("03/05/2004,15:30", "03/05/2004x15:30")},
        {"longitude without its hemisphere letter", "Gardown", "w.gd", "", gardown_wp, replace("W008 21", "008 21")},
        {"longitude without its hemisphere letter", "Gardown", "t.gd", "", gardown_track,
         replace("W008 15.6", "008 15.6")},
        {"latitude without its hemisphere letter", "Gardown", "t.gd", "", gardown_track,
         replace("S47 30.6", "47 30.6")},
        // PCX5: the coordinate system line damaged, read in the main window's degree format
        // (degrees, minutes, seconds), whose digits the coordinates do not have: no point placed
        {"coordinate system line damaged", "PCX5", "t.trk", "T_C", "",
         replace("U  LAT LON DM", "U  LAT LON D" + nul + "M"), 2, 4, false},
        // CORPSCON: a zone of one digit run into an all-digit name; where the name's columns do not
        // tell the zone, no waypoint is placed
        {"one-digit zone run into a name", "CORPSCON", "c.utm", "", utm, replace("5\r\n001", "5001")},
        {"one-digit zone run into a name without its columns", "CORPSCON", "n.utm", "", utm_narrow,
         replace("5\r\n001", "5001"), 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.file << ": " << c.what);
        const bool track = c.file[0] == 't' || std::string(c.file) == "g.plt";
        formats::posform_choose(c.posform);
        const std::string text = file_made(c.code, c.word, c.file, c.text,
                                           std::string(c.file) == "w.rte" ? "w.wpt" : "");
        // the file as it stands: read whole, nothing told
        const Content whole = whole_read(c.word, c.file, track);
        ASSERT_FALSE(track ? whole.track.empty() : whole.wps.empty()) << text;
        const std::string damaged = c.damage(text);
        ASSERT_NE(damaged, text);
        Answers a;
        const Content got = open_damaged(c.word, c.file, track, damaged, a);
        told_and_kept(whole, got, c.file, track, damaged, a, size_t(c.lost), c.placed);
    }
    formats::posform_choose(0);
}

}   // namespace
