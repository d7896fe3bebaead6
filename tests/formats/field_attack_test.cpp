// Each field of another program's file read whole by the grammar of its type, through the read
// jobs as File > Open runs them, under the user's locale. Two sides per field:
// - the forms real writers produce (this program's, gpsbabel's, the variants the formats name: more
//   decimals, a one-digit symbol after two-digit ones, a time after midnight, signed parts, the
//   altitude unit a file states) read whole, nothing told, with the values the file holds;
// - damage inside a field (punctuation where a digit stood, a number with junk after its digits, a
//   date off the calendar or outside the receiver's time, a control byte in a text) is told, the
//   line not read as another value.
// And the encoding of a text file decided per line: a UTF-8 file with one line that is no UTF-8 keeps
// the other lines' umlauts and tells the odd line.
#include "damage_sweep.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace {

using sweep::crlf;
using sweep::joined;
using sweep::ReadAs;

// A record as the tables hold it after the read, positions in degrees.
struct Rec {
    bool track = false;
    std::string name, comment, text;
    double lat = 0, lon = 0;
    int32_t time = 0;
    int alt = 0;
};

double deg(int32_t semi) { return double(semi) * 180.0 / 2147483648.0; }

std::vector<Rec> recs()
{
    std::vector<Rec> r;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        const auto& w = core::wayp[size_t(i)];
        r.push_back({false, vb::trim(w.name()), vb::trim(w.comment()), "", deg(w.pos().lat), deg(w.pos().lon), w.time,
                     w.alt});
    }
    for (int i = 0; i <= core::track_anz; ++i) {
        const auto& p = core::track_pts[size_t(i)];
        r.push_back({true, "", "", p.text, deg(p.pos.lat), deg(p.pos.lon), p.time, p.alt});
    }
    return r;
}

std::string shown(const std::vector<Rec>& v)
{
    std::string s;
    for (const Rec& r : v)
        s += "  " + std::string(r.track ? "T " : "W ") + sweep::shown(r.name) + "|" + sweep::shown(r.comment) + "|" +
             sweep::shown(r.text) + "|" + std::to_string(r.lat) + "|" + std::to_string(r.lon) + "|" +
             std::to_string(r.time) + "|" + std::to_string(r.alt) + "\n";
    return s;
}

bool has_control(const std::string& t)
{
    for (unsigned char c : t)
        if (c < 32 || c == 127) return true;
    return false;
}

// What a file must give: read whole (nothing told, not in part, `n` records, `check` holds), or
// told (a box; the damaged line read as no other value: the good lines' `n` records are read and
// nothing else, or the file is refused whole; where `kept` allows, the damaged line's record may be
// kept when `kept` holds for it).
enum class Want { whole, told };

struct Case {
    std::string name;
    ReadAs as;
    std::string text;
    Want want;
    size_t n;   // records of the good lines
    std::function<void(const std::vector<Rec>&)> check = {};
    std::function<bool(const Rec&)> kept = {};
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void near(double got, double want, const char* what)
{
    EXPECT_NEAR(got, want, 1e-5) << what;   // positions are held to a float's precision
}

// ---- the files, laid out by hand from each format's line layout --------------------------------------

std::string pcx5(const char* system, std::initializer_list<std::string> records)
{
    std::string t = crlf({"H  SOFTWARE NAME & VERSION", "I  PCX5 2.09", "",
                          "H  R DATUM                IDX DA            DF            DX            DY            DZ",
                          "M  G WGS 84               100 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00",
                          "", "H  COORDINATE SYSTEM"});
    t += std::string("U  LAT LON ") + system + "\r\n\r\n";
    for (const std::string& r : records) t += r + "\r\n";
    return t;
}
const char* pcx5_wpa = "W  WPA    N4730.741   W00815.259   05-MAR-04 14:30:00 443 first                                    0.00000e+00";
std::string pcx5_w(const std::string& lat, const std::string& date = "05-MAR-04 15:30:00", const std::string& alt = "12",
                   const std::string& tail = "")
{
    return "W  WPB    " + lat + "   E15112.600   " + date + " " + alt +
           " second                                   0.00000e+00" + tail;
}

std::string garlink_w(const std::string& lat, const std::string& date)
{
    return crlf({"Description:Lat/Lon,,WGS-84", "WPA    047\xB0" "30.741'N 008\xB0" "15.259'W 04.03.05 14:30 first"}) +
           "WPB    " + lat + " 151\xB0" "12.600'E " + date + " second\r\n";
}
std::string garlink_t(const std::string& date)
{
    return crlf({"Description:Lat/Lon,,WGS-84", "047\xB0" "30.000'N 008\xB0" "15.000'W 04.03.05 14:30:00 "}) +
           "047\xB0" "30.600'N 008\xB0" "15.600'W " + date + " \r\n";
}

std::string gardown_w(const std::string& lat, const std::string& date)
{
    return crlf({"D  100   WGS 84", "W  WPA    N47 30.7410 W008 15.2590     Mar 05 14:30:00 2004 first"}) +
           "W  WPB    " + lat + " E151 12.6000     " + date + " second\r\n";
}

std::string wpplus_w(const std::string& lat, const std::string& date)
{
    return crlf({"Datum,WGS84,WGS84,0,0,0,0,0", "WP,D,BRUNNE, 47.12345, 008.54321,06/30/2018,10:15:30,Fountain "}) +
           "WP,D,PLAIN , " + lat + ", -008.45000," + date + ",09:30:00, \r\n";
}

std::string ozi_plt(const std::string& unit, std::initializer_list<std::string> points)
{
    std::string t = crlf({"OziExplorer Track Point File Version 2.1", "WGS 84"});
    t += unit + "\r\n" + crlf({"Reserved 3", "0,2,255,Ridge walk,0,0,2,8421376", "0"});
    t += "47.512340,8.254320,1,328.1,38051.6041667,,\r\n";
    for (const std::string& p : points) t += p + "\r\n";
    return t;
}
std::string ozi_wpt(const std::string& line)
{
    return crlf({"OziExplorer Waypoint File Version 1.1", "WGS 84", "Reserved 2", "Reserved 3",
                 "1,ALPHA,47.512340,8.254320,,0,1,3,0,65535,Hut upper,0,0,0,328,6,0,17"}) +
           line + "\r\n";
}

std::string fugawi_w(const std::string& lat, const std::string& date)
{
    return crlf({"BRUNNE,Fountain,47.12345,008.54321,20180630"}) + "PLAIN,," + lat + ",-008.45000," + date + "\r\n";
}

std::string own_w(const std::string& lat, const std::string& time, const std::string& symbol, const std::string& alt)
{
    return crlf({"Waypoints hddd.ddddd\xB0 WGS 84",
                 "      \t        \tLatitude    \tLongitude   \t Time    \tSymbol\tAlt",
                 "BRUNNE\tFountain\tN 47.12345\xB0 \tE008.54321\xB0 \t 899201730 \t 18 \t443"}) +
           "SYDNEY\tHarbour \t" + lat + " \tE151.21000\xB0 \t" + time + "\t" + symbol + (alt.empty() ? "" : "\t" + alt) + "\r\n";
}
// the own list in another degree format: its title names the format, the lines hold its texts
std::string own_fmt(const std::string& format, const std::string& lat, const std::string& lon)
{
    return crlf({}) + "Waypoints " + format + " WGS 84\r\n" +
           "      \t        \tLatitude    \tLongitude   \t Time    \tSymbol\tAlt\r\n" +
           "SYDNEY\tHarbour \t" + lat + " \t" + lon + " \t 899366400 \t 0 \r\n";
}
std::string own_t(const std::string& time, const std::string& alt)
{
    return crlf({"Track hddd.ddddd\xB0 WGS 84", "Latitude    \tLongitude   \t Time     \t Flag\tDescr.\tAlt",
                 "N 47.12345\xB0 \tE008.54321\xB0 \t 899201730 \t 3 \tStart\t443"}) +
           "N 47.12450\xB0 \tE008.54400\xB0 \t" + time + "\t 0 \tEnd\t" + alt + "\r\n";
}

const ReadAs pcx5_wpt{"g.wpt", "PCX5"}, pcx5_trk{"g.trk", "PCX5", true};
const ReadAs garlink_wpt{"g.swp", "Garlink"}, garlink_trk{"g.twp", "Garlink", true};
const ReadAs gardown_wpt{"g.gd", "Gardown"}, gardown_trk{"g.gd", "Gardown", true};
const ReadAs wpplus_wpt{"g.txt", "Waypoint+"}, wpplus_trk{"g.txt", "Waypoint+", true};
const ReadAs ozi_w{"g.wpt", "OziExplorer"}, ozi_t{"g.plt", "OziExplorer", true};
const ReadAs fugawi_wpt{"g.txt", "Fugawi"}, fugawi_trk{"g.txt", "Fugawi", true};
const ReadAs sa_wpt{"g.txt", "StreetAtlas"}, sa_trk{"g.txt", "StreetAtlas", true};
const ReadAs bna_wpt{"g.bna", "Atlas"}, geo_wpt{"g.geo", "CORPSCON"};
const ReadAs own_wpt{"g.txt", "Roamkit"}, own_trk{"g.txt", "Roamkit", true};

// the second record's latitude, longitude, altitude
std::function<void(const std::vector<Rec>&)> second_at(double lat, double lon, std::optional<int> alt = {})
{
    return [=](const std::vector<Rec>& r) {
        ASSERT_GE(r.size(), 2u);
        near(r[1].lat, lat, "latitude");
        near(r[1].lon, lon, "longitude");
        if (alt) {
            EXPECT_EQ(r[1].alt, *alt);
        }
    };
}
// seconds between the first two records' times
std::function<void(const std::vector<Rec>&)> apart(int32_t s)
{
    return [=](const std::vector<Rec>& r) {
        ASSERT_GE(r.size(), 2u);
        EXPECT_NE(r[1].time, 0);
        EXPECT_EQ(r[1].time - r[0].time, s);
    };
}
bool no_altitude(const Rec& r) { return r.alt == -32768; }
bool text_clean(const Rec& r) { return !has_control(r.text) && !has_control(r.name) && !has_control(r.comment); }

std::vector<Case> cases()
{
    const double lat_b = -(33 + 51.6 / 60), lon_b = 151 + 12.6 / 60;
    std::vector<Case> c = {
        // PCX5: the minutes from the 4th character whatever their decimals; gpsbabel's layout
        {"pcx5_gpsbabel_layout", pcx5_wpt,
         pcx5("DM", {pcx5_wpa, "W  GIPFEL N4730.74070 E00815.25926 05-MAR-04 14:30:00  8848 Top                                      0.000000e+00 18"}),
         Want::whole, 2, second_at(47.512345, 8.254321, 8848)},
        {"pcx5_symbol_one_digit_last", pcx5_wpt,
         pcx5("DM", {std::string(pcx5_wpa) + " 18", pcx5_w("S3351.600", "05-MAR-04 15:30:00", "12", " 18"),
                     "W  WPC    N4742.000   E00827.000   05-MAR-04 16:30:00 1250 third                                    0.00000e+00 6"}),
         Want::whole, 3},
        {"pcx5_dms", pcx5_wpt, pcx5("DMS", {"W  WPA    N471234.5   E0081530.0   05-MAR-04 14:30:00 443 first                                    0.00000e+00",
                                           "W  WPB    S335136.0   E1511236.0   05-MAR-04 15:30:00 12 second                                   0.00000e+00"}),
         Want::whole, 2, second_at(lat_b, lon_b, 12)},
        {"pcx5_deg", pcx5_wpt, pcx5("DEG", {"W  WPA    N47.51234   W008.25432   05-MAR-04 14:30:00 443 first                                    0.00000e+00",
                                           "W  WPB    N47.52350   E008.25430   05-MAR-04 15:30:00 12 second                                   0.00000e+00"}),
         Want::whole, 2, second_at(47.5235, 8.2543, 12)},
        {"pcx5_leap_day", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "29-FEB-04 15:30:00")}), Want::whole, 2},
        {"pcx5_deg_sign_in_digits", pcx5_wpt,
         pcx5("DEG", {"W  WPA    N47.51234   W008.25432   05-MAR-04 14:30:00 443 first                                    0.00000e+00",
                      "W  WPB    N47.5+235   E008.25430   05-MAR-04 15:30:00 12 second                                   0.00000e+00"}),
         Want::told, 1},
        {"pcx5_dm_minus_in_minutes", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.-00")}), Want::told, 1},
        {"pcx5_dm_point_in_degrees", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3.51.600")}), Want::told, 1},
        {"pcx5_dm_comma_in_minutes", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351,600")}), Want::told, 1},
        {"pcx5_31_april", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "31-APR-04 15:30:00")}), Want::told, 1},
        {"pcx5_29_feb_2003", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "29-FEB-03 15:30:00")}), Want::told, 1},
        {"pcx5_hour_25", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "05-MAR-04 25:30:00")}), Want::told, 1},
        {"pcx5_time_without_seconds", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "05-MAR-04 15:30 ")}), Want::told, 1},
        {"pcx5_altitude_junk", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "05-MAR-04 15:30:00", "1x2")}),
         Want::told, 1},
        {"pcx5_track_minutes_apostrophe", pcx5_trk,
         pcx5("DM", {"T  N4730.000   W00815.000   05-MAR-04 14:30:00 443", "T  N4730.6'0   W00815.600   05-MAR-04 14:31:00 450"}),
         Want::told, 1},

        {"pcx5_track_last_altitude_one_digit", pcx5_trk,
         pcx5("DM", {"T  N4730.000   W00815.000   05-MAR-04 14:30:00 443", "T  N4730.600   W00815.600   05-MAR-04 14:31:00 450",
                     "T  N4731.200   W00816.200   05-MAR-04 14:32:00 7"}),
         Want::whole, 3},

        // the day the receiver's time starts: the writers' form of "no time", read whole as no time
        {"pcx5_receiver_day_zero", pcx5_wpt, pcx5("DM", {pcx5_wpa, pcx5_w("S3351.600", "31-DEC-89 00:00:00")}), Want::whole, 2,
         [](const std::vector<Rec>& r) { EXPECT_EQ(r[1].time, 0); }},

        // Garlink: "yy.mm.dd" of a day the calendar has
        {"garlink_leap_day", garlink_wpt, garlink_w("033\xB0" "51.600'S", "04.02.29 15:30"), Want::whole, 2,
         second_at(lat_b, lon_b)},
        {"garlink_receiver_day_zero", garlink_wpt, garlink_w("033\xB0" "51.600'S", "89.12.31 00:00"), Want::whole, 2,
         [](const std::vector<Rec>& r) { EXPECT_EQ(r[1].time, 0); }},
        {"garlink_month_13", garlink_wpt, garlink_w("033\xB0" "51.600'S", "04.13.05 15:30"), Want::told, 1},
        {"garlink_30_february", garlink_wpt, garlink_w("033\xB0" "51.600'S", "04.02.30 15:30"), Want::told, 1},
        {"garlink_track_minute_60", garlink_trk, garlink_t("04.03.05 14:60:30"), Want::told, 1},
        {"garlink_minutes_double_point", garlink_wpt, garlink_w("033\xB0" "5..600'S", "04.03.05 15:30"), Want::told, 1},
        {"garlink_track_month_13", garlink_trk, garlink_t("04.13.05 14:31:30"), Want::told, 1},
        {"garlink_track_29_feb_2003", garlink_trk, garlink_t("03.02.29 14:31:30"), Want::told, 1},
        {"garlink_track_after_midnight", garlink_trk,
         crlf({"Description:Lat/Lon,,WGS-84", "047\xB0" "30.000'N 008\xB0" "15.000'W 04.03.05 23:59:30 ",
               "047\xB0" "30.600'N 008\xB0" "15.600'W 04.03.06 00:00:30 "}),
         Want::whole, 2, apart(60)},

        // Gardown: four-digit years of the receiver's time, days the month has
        {"gardown_year_1999", gardown_wpt, gardown_w("S33 51.6000", "Mar 05 15:30:00 1999"), Want::whole, 2,
         second_at(lat_b, lon_b)},
        {"gardown_last_day_of_receiver_time", gardown_wpt, gardown_w("S33 51.6000", "Jan 17 12:00:00 2058"), Want::whole, 2},
        {"gardown_year_2058_beyond_receiver_time", gardown_wpt, gardown_w("S33 51.6000", "Jan 19 12:00:00 2058"), Want::told, 1},
        {"gardown_day_padded_with_a_blank", gardown_wpt, gardown_w("S33 51.6000", "Mar  5 15:30:00 2004"), Want::whole, 2,
         second_at(lat_b, lon_b)},
        {"gardown_year_2099", gardown_wpt, gardown_w("S33 51.6000", "Mar 05 15:30:00 2099"), Want::told, 1},
        {"gardown_year_1950", gardown_wpt, gardown_w("S33 51.6000", "Mar 05 15:30:00 1950"), Want::told, 1},
        {"gardown_year_2100", gardown_wpt, gardown_w("S33 51.6000", "Mar 05 15:30:00 2100"), Want::told, 1},
        {"gardown_31_april", gardown_wpt, gardown_w("S33 51.6000", "Apr 31 15:30:00 2004"), Want::told, 1},
        {"gardown_29_feb_2003", gardown_wpt, gardown_w("S33 51.6000", "Feb 29 15:30:00 2003"), Want::told, 1},
        {"gardown_minutes_junk", gardown_wpt, gardown_w("S33 51.6x00", "Mar 05 15:30:00 2004"), Want::told, 1},
        {"gardown_degrees_point", gardown_wpt, gardown_w("S3. 51.6000", "Mar 05 15:30:00 2004"), Want::told, 1},
        {"gardown_track_year_2099", gardown_trk,
         crlf({"D  100   WGS 84", "T  N47 30.0000 W008 15.0000     Mar 05 14:30:00 2004 ",
               "T  N47 30.6000 W008 15.6000     Mar 05 14:31:30 2099 "}),
         Want::told, 1},

        // Waypoint+: "mm/dd/yyyy" of the receiver's time
        {"wpplus_year_1999", wpplus_wpt, wpplus_w("47.70000", "07/03/1999"), Want::whole, 2, second_at(47.7, -8.45)},
        {"wpplus_year_2099", wpplus_wpt, wpplus_w("47.70000", "07/03/2099"), Want::told, 1},
        {"wpplus_year_1950", wpplus_wpt, wpplus_w("47.70000", "07/03/1950"), Want::told, 1},
        {"wpplus_month_13", wpplus_wpt, wpplus_w("47.70000", "13/03/2018"), Want::told, 1},
        {"wpplus_29_feb_2019", wpplus_wpt, wpplus_w("47.70000", "02/29/2019"), Want::told, 1},
        {"wpplus_latitude_two_points", wpplus_wpt, wpplus_w("47.7.000", "07/03/2018"), Want::told, 1},
        {"wpplus_latitude_letter", wpplus_wpt, wpplus_w("47.7l000", "07/03/2018"), Want::told, 1},
        {"wpplus_track_year_2100", wpplus_trk,
         crlf({"Datum,WGS84,WGS84,0,0,0,0,0", "TP,D, 47.12345, 008.54321,06/30/2018,10:15:30, 1 ",
               "TP,D, 47.12450, 008.54400,06/30/2100,10:16:00, 0 "}),
         Want::told, 1},

        // OziExplorer: the unit the file states; dates, altitudes, symbols read whole
        {"ozi_plt_date_colon", ozi_t, ozi_plt("Altitude is in Feet", {"47.513000,8.255000,0,360.9,38051.60:1667,,"}),
         Want::told, 1},
        {"ozi_plt_date_two_points", ozi_t, ozi_plt("Altitude is in Feet", {"47.513000,8.255000,0,360.9,38051.6.48611,,"}),
         Want::told, 1},
        {"ozi_plt_latitude_minus_inside", ozi_t, ozi_plt("Altitude is in Feet", {"47.5-3000,8.255000,0,360.9,38051.6048611,,"}),
         Want::told, 1},
        {"ozi_plt_altitude_nan", ozi_t, ozi_plt("Altitude is in Feet", {"47.513000,8.255000,0,NaN,38051.6048611,,"}),
         Want::told, 1, {}, no_altitude},
        {"ozi_plt_altitude_beyond_16_bits", ozi_t,
         ozi_plt("Altitude is in Feet", {"47.513000,8.255000,0,200000.0,38051.6048611,,"}), Want::told, 1, {}, no_altitude},
        {"ozi_plt_more_decimals_after_midnight", ozi_t,
         ozi_plt("Altitude is in Feet", {"47.51300012,8.25500034,0,360.9,38052.00034722222,,"}), Want::whole, 2,
         [](const std::vector<Rec>& r) {
             ASSERT_EQ(r.size(), 2u);
             near(r[1].lat, 47.51300012, "latitude");
             near(r[1].lon, 8.25500034, "longitude");
             EXPECT_EQ(r[1].alt, 110);
         }},
        {"ozi_plt_code3_text_control_byte", ozi_t,
         ozi_plt("Altitude is in Feet", {"0,0,3,St\x01rt,0,,", "47.513000,8.255000,0,360.9,38051.6048611,,"}), Want::told, 1,
         {}, text_clean},
        {"ozi_plt_code3_text_closing_ctrl_z", ozi_t,
         ozi_plt("Altitude is in Feet", {"0,0,3,Start\x1A,0,,", "47.513000,8.255000,0,360.9,38051.6048611,,"}), Want::told, 1,
         {}, text_clean},
        {"ozi_plt_date_beyond_receiver_time", ozi_t,
         ozi_plt("Altitude is in Feet", {"47.513000,8.255000,0,360.9,80000.5,,"}), Want::told, 1},
        {"ozi_plt_date_before_receiver_time", ozi_t,
         ozi_plt("Altitude is in Feet", {"47.513000,8.255000,0,360.9,30000.5,,"}), Want::told, 1},
        {"ozi_wpt_symbol_9999", ozi_w, ozi_wpt("2,BETA,-33.865000,-151.209000,,9999,1,3,0,65535,South west,0,0,0,-777,6,0,17"),
         Want::told, 1, {}, [](const Rec&) { return true; }},
        {"ozi_wpt_symbol_junk", ozi_w, ozi_wpt("2,BETA,-33.865000,-151.209000,,l8,1,3,0,65535,South west,0,0,0,-777,6,0,17"),
         Want::told, 1},
        {"ozi_wpt_date_junk", ozi_w, ozi_wpt("2,BETA,-33.865000,-151.209000,38051.6x,0,1,3,0,65535,South west,0,0,0,-777,6,0,17"),
         Want::told, 1},
        {"ozi_wpt_latitude_double_point", ozi_w,
         ozi_wpt("2,BETA,-33..865000,-151.209000,,0,1,3,0,65535,South west,0,0,0,-777,6,0,17"), Want::told, 1},

        // StreetAtlas
        {"streetatlas_track_text_control_byte", sa_trk, crlf({"47.12345,8.54321,Start", "47.12450,8.54400,E\x02nd"}),
         Want::told, 1, {}, text_clean},
        {"streetatlas_track_text_closing_ctrl_z", sa_trk, crlf({"47.12345,8.54321,Start", "47.12450,8.54400,End\x1A"}),
         Want::told, 1, {}, text_clean},
        {"streetatlas_latitude_minus_inside", sa_wpt, crlf({"47.12345,8.54321,BRUNNE Fountain", "47.7-000,-8.45000,PLAIN Lake"}),
         Want::told, 1},
        {"streetatlas_more_decimals", sa_wpt,
         crlf({"47.12345,8.54321,BRUNNE Fountain", "47.70000123,-8.45000456,PLAIN Lake"}), Want::whole, 2,
         second_at(47.70000123, -8.45000456)},

        // BNA in decimal degrees
        {"bna_latitude_point_minus", bna_wpt,
         crlf({"\"BRUNNE\",\"Fountain\", 1 ", "008.54321,47.12345", "\"PLAIN \",\"\", 1 ", "-008.45000,47.-2345"}),
         Want::told, 1},
        {"bna_longitude_comma_decimal", bna_wpt,
         crlf({"\"BRUNNE\",\"Fountain\", 1 ", "008.54321,47.12345", "\"PLAIN \",\"\", 1 ", "-008.4x000,47.70000"}),
         Want::told, 1},
        {"bna_last_point_fewer_decimals", bna_wpt,
         crlf({"\"BRUNNE\",\"Fountain\", 1 ", "008.54321,47.12345", "\"PLAIN \",\"\", 1 ", "-008.45,47.7"}), Want::whole, 2,
         second_at(47.7, -8.45)},
        {"bna_more_decimals", bna_wpt,
         crlf({"\"BRUNNE\",\"Fountain\", 1 ", "008.54321,47.12345", "\"PLAIN \",\"\", 1 ", "-008.450001,47.700001"}),
         Want::whole, 2, second_at(47.700001, -8.450001)},

        // Fugawi: "yyyymmdd", a time after midnight in "H:mm:ss"
        {"fugawi_receiver_day_zero", fugawi_wpt, fugawi_w("47.70000", "19891231"), Want::whole, 2,
         [](const std::vector<Rec>& r) { EXPECT_EQ(r[1].time, 0); }},
        {"fugawi_31_april", fugawi_wpt, fugawi_w("47.70000", "20180431"), Want::told, 1},
        {"fugawi_month_13", fugawi_wpt, fugawi_w("47.70000", "20181301"), Want::told, 1},
        {"fugawi_29_feb_2019", fugawi_wpt, fugawi_w("47.70000", "20190229"), Want::told, 1},
        {"fugawi_year_2099", fugawi_wpt, fugawi_w("47.70000", "20990703"), Want::told, 1},
        {"fugawi_latitude_two_points", fugawi_wpt, fugawi_w("47.7.000", "20180703"), Want::told, 1},
        {"fugawi_track_short_time_after_midnight", fugawi_trk,
         crlf({"47.12345,008.54321,-10000000,30.06.18,23:58:00", "47.12450,008.54400,-10000000,30.06.18,23:59:00",
               "47.12500,008.54500,-10000000,01.07.18,0:01:00"}),
         Want::whole, 3, [](const std::vector<Rec>& r) {
             ASSERT_EQ(r.size(), 3u);
             EXPECT_EQ(r[2].time - r[1].time, 120);
         }},
        {"fugawi_track_hour_24", fugawi_trk,
         crlf({"47.12345,008.54321,-10000000,20180630,101530", "47.12450,008.54400,-10000000,20180630,241600"}), Want::told, 1},
        {"fugawi_track_minute_60", fugawi_trk,
         crlf({"47.12345,008.54321,-10000000,20180630,101530", "47.12450,008.54400,-10000000,20180630,106000"}), Want::told, 1},

        // CORPSCON ".geo": every part signed east of Greenwich
        {"corpscon_all_signed_east", geo_wpt,
         crlf({"; CORPSCON geographic, WGS 84", "PT01                ,45 30 15.5,093 15 30.2",
               "PT02                ,47 42 00.0,-008 -27 -00.0"}),
         Want::whole, 2, second_at(47.7, 8.45)},
        {"corpscon_last_seconds_without_decimals", geo_wpt,
         crlf({"; CORPSCON geographic, WGS 84", "PT01                ,45 30 15.5,093 15 30.2",
               "PT02                ,-33 51 36,-151 12 36"}),
         Want::whole, 2, second_at(lat_b, lon_b)},
        {"corpscon_utm_easting_letter", {"g.utm", "CORPSCON"},
         crlf({"; CORPSCON, UTM Zone = 5", "001                 , 343078, 2212184", "002                 , 3536O4, 2223162"}),
         Want::told, 1},
        {"corpscon_minutes_point", geo_wpt,
         crlf({"; CORPSCON geographic, WGS 84", "PT01                ,45 30 15.5,093 15 30.2",
               "PT02                ,47 4. 00.0,-008 27 00.0"}),
         Want::told, 1},
        {"corpscon_seconds_minus_inside", geo_wpt,
         crlf({"; CORPSCON geographic, WGS 84", "PT01                ,45 30 15.5,093 15 30.2",
               "PT02                ,47 42 00.0,-008 27 0-.0"}),
         Want::told, 1},

        // the own text lists
        {"own_more_decimals", own_wpt, own_w("S 33.8583333\xB0", " 899366400 ", " 0 ", ""), Want::whole, 2,
         second_at(-33.8583333, 151.21)},
        {"own_latitude_double_point", own_wpt, own_w("S 3..85833\xB0", " 899366400 ", " 0 ", ""), Want::told, 1},
        {"own_latitude_n_double_point", own_wpt, own_w("N 4..12345\xB0", " 899366400 ", " 0 ", ""), Want::told, 1},
        {"own_altitude_junk", own_wpt, own_w("S 33.85833\xB0", " 899366400 ", " 0 ", "x43"), Want::told, 1},
        {"own_symbol_junk", own_wpt, own_w("S 33.85833\xB0", " 899366400 ", " l8 ", ""), Want::told, 1},
        {"own_time_junk", own_wpt, own_w("S 33.85833\xB0", " x99201730 ", " 0 ", ""), Want::told, 1},
        {"own_symbol_one_digit_last", own_wpt, own_w("S 33.85833\xB0", " 899366400 ", " 6 ", "12"), Want::whole, 2,
         second_at(-33.85833, 151.21, 12)},
        {"own_dm", own_wpt, own_fmt("hddd\xB0mm.mmm'", "S 33\xB0" "51.500'", "E151\xB0" "12.600'"), Want::whole, 1,
         [](const std::vector<Rec>& r) {
             near(r[0].lat, -(33 + 51.5 / 60), "latitude");
             near(r[0].lon, 151.21, "longitude");
         }},
        {"own_dm_more_decimals", own_wpt, own_fmt("hddd\xB0mm.mmm'", "S 33\xB0" "51.50012'", "E151\xB0" "12.60034'"),
         Want::whole, 1},
        {"own_dm_two_points_in_minutes", own_wpt, own_fmt("hddd\xB0mm.mmm'", "S 33\xB0" "5..500'", "E151\xB0" "12.600'"),
         Want::told, 0},
        {"own_dm_point_in_degrees", own_wpt, own_fmt("hddd\xB0mm.mmm'", "S 3.\xB0" "51.500'", "E151\xB0" "12.600'"),
         Want::told, 0},
        {"own_dm_minus_in_minutes", own_wpt, own_fmt("hddd\xB0mm.mmm'", "S 33\xB0" "5-.500'", "E151\xB0" "12.600'"),
         Want::told, 0},
        {"own_dms", own_wpt, own_fmt("hddd\xB0mm'ss.s\"", "S 33\xB0" "51'30.0\"", "E151\xB0" "12'36.0\""), Want::whole, 1,
         [](const std::vector<Rec>& r) {
             near(r[0].lat, -(33 + 51.5 / 60), "latitude");
             near(r[0].lon, 151.21, "longitude");
         }},
        {"own_dms_more_decimals", own_wpt, own_fmt("hddd\xB0mm'ss.s\"", "S 33\xB0" "51'30.012\"", "E151\xB0" "12'36.0\""),
         Want::whole, 1},
        {"own_dms_comma_in_seconds", own_wpt, own_fmt("hddd\xB0mm'ss.s\"", "S 33\xB0" "51'3,.0\"", "E151\xB0" "12'36.0\""),
         Want::told, 0},
        {"own_dms_letter_in_minutes", own_wpt, own_fmt("hddd\xB0mm'ss.s\"", "S 33\xB0" "5l'30.0\"", "E151\xB0" "12'36.0\""),
         Want::told, 0},
        {"own_track_time_junk", own_trk, own_t(" 8992017x0 ", "450"), Want::told, 1},
        {"own_track_altitude_junk", own_trk, own_t(" 899201760 ", "4x0"), Want::told, 1},
    };
    return c;
}

class AttackReads : public sweep::Reads {
public:
    std::vector<std::string> read_file(const ReadAs& as, const std::string& text, bool& partial)
    {
        return read(as, text, partial);
    }
};
class AttackFields : public sweep::Reads, public testing::WithParamInterface<Case> {};

TEST_P(AttackFields, ReadsAsTheFileSaysOrTells)
{
    const Case& c = GetParam();
    sweep::Answers a;
    bool partial = false;
    read(c.as, c.text, partial);
    const std::vector<Rec> got = recs();
    const std::string what = "file\n  " + sweep::shown(c.text) + "\nread\n" + shown(got) + "told\n" + joined(a.told);
    if (c.want == Want::whole) {
        EXPECT_TRUE(a.told.empty()) << what;
        EXPECT_FALSE(partial) << what;
        EXPECT_EQ(got.size(), c.n) << what;
        if (c.check && got.size() == c.n) c.check(got);
        return;
    }
    EXPECT_FALSE(a.told.empty()) << "silent\n" << what;
    const bool refused = got.empty();
    const bool good_only = got.size() == c.n;
    const bool kept_ok = c.kept && got.size() == c.n + 1 && c.kept(got.back());
    EXPECT_TRUE(refused || good_only || kept_ok) << "the damaged line read as a record\n" << what;
    if (!refused) {
        EXPECT_TRUE(partial) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, AttackFields, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

// gpsbabel's OziExplorer tracks with either altitude unit read whole, with the altitudes the file
// states: 8848 m and 8850 m.
TEST_F(AttackReads, OziTrackAltitudeInTheUnitTheFileStates)
{
    for (const char* f : {"gb_meters.plt", "gb_feet.plt"}) {
        SCOPED_TRACE(f);
        sweep::Answers a;
        bool partial = false;
        read({"g.plt", "OziExplorer", true}, test::read_fixture(std::string("formats/attack/") + f), partial);
        const std::vector<Rec> r = recs();
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
        EXPECT_FALSE(partial);
        ASSERT_EQ(r.size(), 2u) << shown(r);
        EXPECT_EQ(r[0].alt, 8848);
        EXPECT_EQ(r[1].alt, 8850);
        near(r[0].lat, 47.512345, "latitude");
        near(r[0].lon, 8.254321, "longitude");
        EXPECT_EQ(r[1].time - r[0].time, 60);   // 23:59:30 and 00:00:30 of the next day
    }
    sweep::Answers a;
    bool partial = false;
    read({"g.wpt", "OziExplorer"}, test::read_fixture("formats/attack/gb_feet.wpt"), partial);
    const std::vector<Rec> r = recs();
    EXPECT_TRUE(a.told.empty()) << joined(a.told);
    ASSERT_EQ(r.size(), 2u) << shown(r);
    EXPECT_EQ(r[0].alt, 8848);
    EXPECT_EQ(r[1].alt, 12);
}

// The encoding decided per line: a UTF-8 file whose one line is no UTF-8 (a damaged byte, a
// Windows-1252 byte, a cut last character, an overlong form, a surrogate) keeps the other lines'
// umlauts ("Brücke über" as the program's Windows-1252 text) and tells the odd line; a clean UTF-8
// file and a Windows-1252 file read whole. Waypoint+ (read whole first), OziExplorer (read as its
// lines are taken) and the own text list, each with the comment in its own field. The own list's
// degree signs are written as the file is saved: "\xC2\xB0" in a UTF-8 file, "\xB0" in a
// Windows-1252 file (a line with a Windows-1252 byte is no UTF-8, whatever else it holds).
void encoding_per_line(AttackReads& reads, const std::string& only)
{
    bool utf8 = true;   // the file being made is UTF-8
    const auto deg = [&] { return std::string(utf8 ? "\xC2\xB0" : "\xB0"); };
    struct Format {
        const char* name;
        ReadAs as;
        std::string head;
        std::function<std::string(int, const std::string&)> line;   // waypoint n (0, 1, 2) with a comment
        bool spelled = false;   // the comment is read in the receiver's spelling (upper case, "ü" as "UE")
    };
    const char* names[] = {"BRUNNE", "PLAIN ", "GRUEN "};
    const char* lats[] = {"47.12345", "47.22345", "47.32345"};
    const Format formats_[] = {
        {"Waypoint+", wpplus_wpt, "Datum,WGS84,WGS84,0,0,0,0,0\r\n",
         [&](int n, const std::string& c) {
             return "WP,D," + std::string(names[n]) + ", " + lats[n] + ", 008.54321,06/30/2018,10:15:30," + c + " ";
         }},
        {"OziExplorer", ozi_w, crlf({"OziExplorer Waypoint File Version 1.1", "WGS 84", "Reserved 2", "Reserved 3"}),
         [&](int n, const std::string& c) {
             return std::to_string(n + 1) + "," + vb::trim(names[n]) + "," + lats[n] + ",8.254320,,0,1,3,0,65535," + c +
                    ",0,0,0,-777,6,0,17";
         }},
        {"Roamkit", own_wpt,
         crlf({"Waypoints hddd.ddddd\xB0 WGS 84", "      \t        \tLatitude    \tLongitude   \t Time    \tSymbol\tAlt"}),
         [&](int n, const std::string& c) {
             return std::string(names[n]) + "\t" + c + "\tN " + lats[n] + deg() + " \tE008.54321" + deg() +
                    " \t 899201730 \t 0 \t443";
         },
         true},
    };
    const std::string ue = "\xC3\xBC";   // ü in UTF-8
    const std::string c0 = "Br" + ue + "cke " + ue + "ber", c1 = "M" + ue + "hle";
    const struct {
        const char* name;
        std::string odd;   // the third waypoint's comment
        bool told;
        bool last;   // the odd line last, without its line break (a cut)
    } rows[] = {
        {"clean UTF-8", "Gr" + ue + "n", false, false},
        {"damaged byte", "Gr\xC3\x28n", true, false},
        {"Windows-1252 byte", "Gr\xFCn", true, false},
        {"overlong form", "Gr\xC0\xBCn", true, false},
        {"overlong three bytes", "Gr\xE0\x80\xBCn", true, false},
        {"surrogate", "Gr\xED\xA0\x80n", true, false},
        {"cut last character", "Gr\xC3", true, true},
    };
    for (const Format& f : formats_) {
        if (f.name != only) continue;
        const std::string want0 = f.spelled ? "BRUECKE UEBER" : "Br\xFC" "cke \xFC" "ber",
                          want1 = f.spelled ? "MUEHLE" : "M\xFC" "hle", want2 = f.spelled ? "GRUEN" : "Gr\xFCn";
        const std::string in0 = "Br\xFC" "cke \xFC" "ber", in1 = "M\xFC" "hle";
        for (const auto& row : rows) {
            if (row.last && std::string(f.name) != "Waypoint+") continue;   // the comment ends its line there only
            SCOPED_TRACE(testing::Message() << f.name << ", " << row.name);
            sweep::Answers a;
            bool partial = false;
            utf8 = true;
            std::string head = f.head;
            if (const size_t at = head.find('\xB0'); at != std::string::npos) head.insert(at, "\xC2");
            std::string text = head + f.line(0, c0) + "\r\n" + f.line(1, c1) + "\r\n" + f.line(2, row.odd);
            if (row.last) {
                while (text.back() == ' ') text.pop_back();
            } else {
                text += "\r\n";
            }
            reads.read_file(f.as, text, partial);
            const std::vector<Rec> r = recs();
            EXPECT_GE(r.size(), 2u) << shown(r) << joined(a.told);
            if (r.size() < 2) continue;
            EXPECT_EQ(r[0].comment, want0) << shown(r);
            EXPECT_EQ(r[1].comment, want1) << shown(r);
            if (row.told) {
                EXPECT_FALSE(a.told.empty()) << shown(r);
                EXPECT_TRUE(partial);
            } else {
                EXPECT_TRUE(a.told.empty()) << joined(a.told);
                ASSERT_EQ(r.size(), 3u);
                EXPECT_EQ(r[2].comment, want2);
            }
        }
        SCOPED_TRACE(testing::Message() << f.name << ", Windows-1252 file");
        sweep::Answers a;
        bool partial = false;
        utf8 = false;
        reads.read_file(f.as, f.head + f.line(0, in0) + "\r\n" + f.line(1, in1) + "\r\n", partial);
        const std::vector<Rec> r = recs();
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].comment, want0);
        EXPECT_EQ(r[1].comment, want1);
    }
}

TEST_F(AttackReads, EncodingDecidedPerLineWaypointPlus) { encoding_per_line(*this, "Waypoint+"); }
TEST_F(AttackReads, EncodingDecidedPerLineOziExplorer) { encoding_per_line(*this, "OziExplorer"); }
TEST_F(AttackReads, EncodingDecidedPerLineOwnList) { encoding_per_line(*this, "Roamkit"); }

// ---- the class generated from the grammar -----------------------------------------------------------

// One format and kind of file of the damage sweep's fixtures: the bytes that part its fields, the
// lines that hold records (`from`: the first record line, from 0; `keys`: prefixes a record line
// starts with, empty: every line from `from`), and whether the first field is a name of digits
// (CORPSCON ".utm").
struct ClassRow {
    const char* fixture;
    const char* word;
    bool track;
    const char* seps;
    size_t from = 0;
    std::vector<std::string> keys = {};
    bool first_is_name = false;
    bool comma_reads = false;   // a comma more makes a line of the format's form (a StreetAtlas text
                                // takes it, a BNA point line's third field is a zone)
    const char* folder = "formats/sweep/";
};
void PrintTo(const ClassRow& r, std::ostream* os) { *os << r.fixture; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether a field is a number, a coordinate, a date or a time: digits and punctuation, a hemisphere
// letter at its start or end, a month's name. Names and comments hold other letters.
bool number_like(std::string f)
{
    if (f.find_first_of("0123456789") == std::string::npos) return false;
    for (const char* m : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "Jan", "Feb",
                          "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
        if (const size_t at = f.find(m); at != std::string::npos) f.erase(at, 3);
    const size_t a = f.find_first_not_of(' '), b = f.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    f = f.substr(a, b - a + 1);
    if (!f.empty() && std::string("NSEW").find(f.front()) != std::string::npos) f.erase(0, 1);
    if (!f.empty() && std::string("NSEW").find(f.back()) != std::string::npos) f.pop_back();
    for (char c : f)
        if (is_letter(c)) return false;
    return true;
}

// Every digit of every number field of the record lines replaced by each class a digit's place
// cannot hold: a sign (not at the field's first character, where a sign may stand), a point (in a
// field that has its point already), a comma (where no free text or optional field takes it), an
// apostrophe, a letter, a blank (inside a field of no blanks, in the formats no blank parts), a
// control byte. Another digit is left out: a reader cannot see it.
std::vector<sweep::Variant> class_variants(const std::string& text, const ClassRow& row)
{
    sweep::Collect c(text);
    const std::string seps = row.seps;
    const bool blank_parts = seps.find(' ') != std::string::npos;
    const auto lines = sweep::lines_at(text);
    for (size_t n = row.from; n < lines.size(); ++n) {
        const std::string line = text.substr(lines[n].at, lines[n].len);
        if (line.empty()) continue;
        if (!row.keys.empty()) {
            bool key = false;
            for (const std::string& k : row.keys) key = key || line.compare(0, k.size(), k) == 0;
            if (!key) continue;
        }
        // the fields: parted by the first separator byte (and blanks where they part fields)
        size_t i = 0, field = 0;
        while (i < line.size()) {
            size_t j = i;
            while (j < line.size() && seps.find(line[j]) == std::string::npos) ++j;
            const std::string f = line.substr(i, j - i);
            if (number_like(f) && !(row.first_is_name && field == 0)) {
                const size_t first = f.find_first_not_of(" NSEW"), last = f.find_last_not_of(" NSEW'\xB0");
                for (size_t k = 0; k < f.size(); ++k) {
                    if (f[k] < '0' || f[k] > '9') continue;
                    const size_t at = lines[n].at + i + k;
                    std::string classes = row.comma_reads ? "'x\x01" : ",'x\x01";
                    if (k != first) classes += "+-";
                    if (f.find('.') != std::string::npos) classes += ".";
                    if (!blank_parts && f.find(' ') == std::string::npos && k != first && k != last) classes += " ";
                    for (char o : classes) {
                        std::string t = text;
                        t[at] = o;
                        c.add(t, sweep::place(n, i + k) + " '" + f + "' digit as '" + sweep::shown(std::string(1, o)) + "'");
                    }
                }
            }
            ++field;
            i = j;
            while (i < line.size() && seps.find(line[i]) != std::string::npos) ++i;
        }
    }
    return std::move(c.r);
}

const ClassRow class_rows[] = {
    {"pcx5.wpt", "PCX5", false, " ", 0, {"W  "}},
    {"pcx5.trk", "PCX5", true, " ", 0, {"T  "}},
    {"garlink.swp", "Garlink", false, " ", 1},
    {"garlink.twp", "Garlink", true, " ", 1},
    {"gardown.gd", "Gardown", false, " ", 0, {"W  "}},
    {"gardown_track.gd", "Gardown", true, " ", 0, {"T  "}},
    {"corpscon.geo", "CORPSCON", false, ",", 1},
    {"corpscon.utm", "CORPSCON", false, ",", 1, {}, true},
    {"ozi.wpt", "OziExplorer", false, ",", 4},
    {"ozi.plt", "OziExplorer", true, ",", 6},
    {"ozi.rte", "OziExplorer", false, ",", 4, {"W,"}},
    {"gb_meters.plt", "OziExplorer", true, ",", 6, {}, false, false, "formats/attack/"},
    {"gb_feet.plt", "OziExplorer", true, ",", 6, {}, false, false, "formats/attack/"},
    {"gb_feet.wpt", "OziExplorer", false, ",", 4, {}, false, false, "formats/attack/"},
    {"streetatlas.txt", "StreetAtlas", false, ",", 0, {}, false, true},
    {"streetatlas_track.txt", "StreetAtlas", true, ",", 0, {}, false, true},
    {"wpplus.txt", "Waypoint+", false, ",", 1, {"WP", "RP"}},
    {"wpplus_track.txt", "Waypoint+", true, ",", 1, {"TP"}},
    {"atlas.bna", "Atlas", false, ",", 0, {"0", "1", "-"}, false, true},
    {"atlas_track.bna", "Atlas", true, ",", 0, {"0", "1", "-"}, false, true},
    {"fugawi.txt", "Fugawi", false, ",", 0},
    {"fugawi_track.txt", "Fugawi", true, ",", 0},
    {"roamkit.txt", "Roamkit", false, "\t", 2, {"BRUNNE", "SYDNEY"}},
    {"roamkit_track.txt", "Roamkit", true, "\t", 2},
};

class AttackClass : public sweep::Reads, public testing::WithParamInterface<ClassRow> {};

// Each variant reads as the whole file or is told (a box, and the file read in part).
TEST_P(AttackClass, EachDigitReplacedReadsAsTheFileOrIsTold)
{
    const ClassRow& row = GetParam();
    const std::string text = test::read_fixture(std::string(row.folder) + row.fixture);
    const std::vector<sweep::Variant> vs = class_variants(text, row);
    ASSERT_FALSE(vs.empty());
    each_variant_whole_or_told({row.fixture, row.word, row.track}, row.fixture, text, vs, {}, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, AttackClass, testing::ValuesIn(class_rows),
                         [](const testing::TestParamInfo<ClassRow>& i) {
                             std::string n = i.param.fixture;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}   // namespace
