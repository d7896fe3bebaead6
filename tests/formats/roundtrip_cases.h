// The round trip of every writer and its reader as a property: a random list of waypoints and
// routes (and a random track) with the awkward cases the formats have tripped over (blank names,
// names and comments holding blanks, commas, quotes, separators, a leading "Route", "<" or ";",
// line breaks; two waypoints of one name told apart by "@" comments and routes through them;
// empty routes; places on the equator, at the poles, on the date line and outside a grid; other
// datums) is written by the program's own write job and read back by its own read job into empty
// tables. Each list must come back as it was, within what the format is known to change (upper
// case names, cut comments, rounded positions), or the write must not count as a save: no "OK",
// and a box that counts what will not come back, each record under its kind (waypoints not
// written, written changed or under a repeated name; route points; track points), and no more
// than did not come back. A place in the grid's own area is never one the grid cannot hold.
//
// Used by the test program (a fixed set of seeds) and by the libFuzzer target
// tests/fuzz/roundtrip_fuzz.cpp (the fuzzer's bytes choose the cases). The caller provides a
// program folder, the file jobs registered and a list window; see RoundTripEnv.
#pragma once

#include "app/op.h"
#include "app/shell.h"
#include "core/count_text.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "support/scripted.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "formats/trackfile.h"
#include "formats/trackjobs.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "geo/state.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QComboBox>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace roundtrip {

// Where the random choices come from: a seeded generator, or the fuzzer's bytes (0 once used up).
class Draw {
public:
    explicit Draw(uint64_t seed) : gen_(seed) {}
    Draw(const uint8_t* data, size_t size) : data_(data), size_(size), bytes_(true) {}
    // A number in 0 .. n-1.
    uint32_t below(uint32_t n)
    {
        if (n <= 1) return 0;
        if (!bytes_) return uint32_t(gen_() % n);
        uint32_t v = 0;
        for (int i = 0; i < 2; ++i) v = v << 8 | (pos_ < size_ ? data_[pos_++] : 0);
        return v % n;
    }
    bool chance(uint32_t percent) { return below(100) < percent; }
    double real(double lo, double hi) { return lo + (hi - lo) * double(below(1000001)) / 1000000.0; }

private:
    std::mt19937_64 gen_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0, pos_ = 0;
    bool bytes_ = false;
};

inline int32_t semi(double deg)
{
    return int32_t(std::llround(std::clamp(deg, -180.0, 180.0 - 1e-9) / 180.0 * 2147483648.0));
}
inline double deg(int32_t s) { return s / 2147483648.0 * 180.0; }

struct Wp {
    std::string name, comment;
    int32_t lat = 0, lon = 0;
    int32_t time = 0;
    int16_t alt = -32768;
    bool in_area = false;   // drawn in the grid's own area: every format can write it
};
struct Route {
    std::string name;
    std::vector<int> points;   // indexes into the waypoints
};
struct Table {
    std::vector<Wp> wps;
    std::vector<Route> routes;
};

// One format as the user picks it: the format word, the file, the position format shown in the
// list (-1: the format's own) and the separator of the own text lists.
struct Format {
    const char* word;
    const char* file;
    int posform = 0;
    int sep = 0;
    bool routes = true;   // the format holds routes
};

inline std::string describe(const Format& f)
{
    return std::string(f.word) + " " + f.file + " posform " + std::to_string(f.posform) + " sep " +
           std::to_string(f.sep);
}

// ---- the awkward texts -------------------------------------------------------------------------

inline const std::vector<std::string>& awkward_names()
{
    // (no control characters: a key holding one names no waypoint of the table, in a route or a
    // search, so such names are no names a list holds)
    static const std::vector<std::string> v = {"",      " ",      "A B",   "A,B",   "\"Q\"", "A;B", "ROUTE1",
                                               "Route", "<X",     ";X",    "a b c", "X,",    "@AT", "-END-",
                                               "Summ",  "Direct", " lead", "x y",   "<",     ",",   "a\"b"};
    return v;
}
inline const std::vector<std::string>& awkward_comments()
{
    static const std::vector<std::string> v = {"",          "a, b",      "x;y",        "say \"hi\"", "line\r\nbreak",
                                               "tab\there", "Route 01",  "<end>",      ";semi",      "  padded  ",
                                               "plain",     "\"q\",x;y", "two\nlines", "Time",       "cr\ronly"};
    return v;
}
inline const std::vector<std::string>& awkward_route_names()
{
    static const std::vector<std::string> v = {"Tour", "Tour, north", "",      "<r",  "Route 9", "a\"b",
                                               "x\ny", ";r",          "t\tab", "R;1", " lead"};
    return v;
}

// A place: in the grid's area (`area`), or one of the awkward ones.
struct Place {
    double lat, lon;
    bool in_area = false;
};
inline std::vector<Place> area_of(int posform)
{
    switch (posform) {
    case 5: return {{50.0, 9.0}, {52.5, 13.4}};             // Gauss-Krueger
    case 6: return {{46.95, 7.44}, {46.2, 6.15}};           // Swiss grid
    case 7: return {{48.85, 2.35}, {43.6, 1.44}};           // Lambert
    case 8: return {{51.5, -0.12}, {57.15, -2.1}};          // British grid
    case 9: return {{53.2, -7.2}, {53.35, -6.26}};          // Irish grid
    case 10: return {{-41.29, 174.78}, {-36.85, 174.76}};   // New Zealand
    default: return {{47.5, 8.25}, {-33.865, 151.209}, {40.7, -74.0}, {-22.9, -43.2}};
    }
}
inline Place place(Draw& d, int posform)
{
    switch (d.below(10)) {
    case 0: return {0.0, d.real(-179, 179)};                           // on the equator
    case 1: return {d.chance(50) ? 90.0 : -90.0, d.real(-179, 179)};   // a pole
    case 2: return {d.real(-80, 80), d.chance(50) ? 180.0 : -180.0};   // the date line
    case 3: return {d.real(-89, 89), d.real(-179.9, 179.9)};           // anywhere
    case 4: return {d.real(-1e-5, 1e-5), d.real(-1e-5, 1e-5)};         // near 0 0
    default: {
        const std::vector<Place> a = area_of(posform);
        const Place p = a[d.below(uint32_t(a.size()))];
        return {p.lat + d.real(-0.2, 0.2), p.lon + d.real(-0.2, 0.2), true};
    }
    }
}

inline std::string key_of(const Wp& w) { return core::wayp_key(core::pad_right(w.name, 6).substr(0, 6), w.comment); }

inline Table make_table(Draw& d, int posform)
{
    Table t;
    std::vector<std::string> keys;
    auto add = [&](Wp w) {
        w.name = w.name.substr(0, 6);
        // the list holds each key once
        for (int n = 1; std::find(keys.begin(), keys.end(), key_of(w)) != keys.end(); ++n)
            w.name = "U" + std::to_string(n) + std::to_string(t.wps.size());
        keys.push_back(key_of(w));
        // two waypoints within a few metres make any read into the list ask which to keep (the
        // insertion's rule for one place): the list holds none such
        for (bool near = true; near;) {
            near = false;
            for (const Wp& o : t.wps)
                near = near || (std::abs(int64_t(o.lat) - w.lat) < 4096 && std::abs(int64_t(o.lon) - w.lon) < 4096);
            if (near) {
                w.lon = int32_t(uint32_t(w.lon) + 119305u);   // 0.01 degrees east
                w.in_area = false;
            }
        }
        t.wps.push_back(w);
    };
    const int n = int(d.below(8));
    for (int i = 0; i < n; ++i) {
        Wp w;
        w.name = d.chance(50) ? awkward_names()[d.below(uint32_t(awkward_names().size()))]
                              : "W" + std::to_string(d.below(1000));
        w.comment = d.chance(60) ? awkward_comments()[d.below(uint32_t(awkward_comments().size()))] : "";
        const Place p = place(d, posform);
        w.lat = semi(p.lat);
        w.lon = semi(p.lon);
        w.in_area = p.in_area;
        w.time = d.chance(50) ? 0 : int32_t(300000000 + d.below(100000000));
        w.alt = d.chance(50) ? int16_t(-32768) : int16_t(int(d.below(4000)) - 100);
        add(w);
    }
    if (d.chance(40)) {
        // two waypoints of one name, told apart by their "@" comments
        const std::string name = d.chance(50) ? "DUP" : "D U";
        for (int i = 0; i < 2; ++i) {
            Wp w;
            w.name = name;
            w.comment = "@" + std::to_string(i + 1) + (i ? "b, x" : "a");
            const Place p = place(d, posform);
            w.lat = semi(p.lat);
            w.lon = semi(p.lon);
            w.in_area = p.in_area;
            add(w);
        }
    }
    // routes of different names (the first 13 characters) and different points, none the other
    // reversed: the read tidies the route table and would number, join or report such routes
    const int r = t.wps.empty() ? 0 : int(d.below(4));
    std::vector<std::string> route_names;
    for (int i = 0; i < r; ++i) {
        Route ro;
        ro.name = awkward_route_names()[d.below(uint32_t(awkward_route_names().size()))];
        if (std::find(route_names.begin(), route_names.end(), ro.name.substr(0, 13)) != route_names.end())
            ro.name = "Route " + std::to_string(i) + "x";
        route_names.push_back(ro.name.substr(0, 13));
        const int pts = d.chance(15) ? 0 : int(1 + d.below(5));
        for (int k = 0; k < pts; ++k) {
            // routes run through the pair of one name more often than chance
            int p = int(d.below(uint32_t(t.wps.size())));
            if (d.chance(30) && t.wps.back().comment[0] == '@') p = int(t.wps.size()) - 1 - int(d.below(2));
            ro.points.push_back(p);
        }
        bool same = false;
        for (const Route& o : t.routes) {
            const std::vector<int> rev(o.points.rbegin(), o.points.rend());
            same = same || (!ro.points.empty() && (o.points == ro.points || rev == ro.points));
        }
        if (same) continue;
        t.routes.push_back(ro);
    }
    return t;
}

struct TrackPt {
    int32_t lat, lon, time;
    bool pause;
    std::string text;
    int16_t alt;
    bool in_area = false;
};
inline std::vector<TrackPt> make_track(Draw& d, int posform)
{
    std::vector<TrackPt> v;
    const int n = int(1 + d.below(6));
    int32_t time = 300000000 + int32_t(d.below(1000000));
    for (int i = 0; i < n; ++i) {
        const Place p = place(d, posform);
        time += 1 + int32_t(d.below(200));
        v.push_back({semi(p.lat), semi(p.lon), time, i == 0,
                     d.chance(50) ? awkward_comments()[d.below(uint32_t(awkward_comments().size()))] : "",
                     d.chance(50) ? int16_t(-32768) : int16_t(d.below(3000)), p.in_area});
    }
    return v;
}

// ---- the dialogs: every box recorded and answered as a user keeping his choices would ---------

class Responder : public platform::Dialogs {
public:
    Responder() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Responder() override { platform::set_dialogs(prev_); }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    std::vector<std::string> boxes;    // texts of the message boxes, in order
    std::vector<std::string> others;   // modal windows other than the job window, input boxes

    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        const int buttons = style & 7;
        // keep the chosen datum (no switch to WGS 84); go on where a box offers OK or Cancel
        if (buttons == platform::vbYesNo || buttons == platform::vbYesNoCancel) return platform::vbNo;
        return platform::vbOK;
    }
    std::string inputbox(const std::string& prompt, const std::string&, const std::string& def) override
    {
        others.push_back("input: " + prompt);
        return def;
    }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        std::string name = w->objectName().toStdString();
        if (name == "op") return app::Op::run_shown(w);
        if (name.empty()) name = w->metaObject()->className();
        others.push_back("modal: " + name);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int) override { throw std::runtime_error("program ended"); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override { return {}; }

private:
    platform::Dialogs* prev_;
};

// ---- what each format keeps ---------------------------------------------------------------------

inline std::string ucase(std::string s) { return vb::ucase(s); }
inline std::string fold_breaks(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// The own text lists' spelling of a name: upper case; characters other than letters, digits, "-",
// blanks and control characters "-"; a blank inside the name "-".
inline std::string receiver_name(const std::string& raw)
{
    std::string r;
    for (char c : core::pad_right(raw, 6).substr(0, 6)) {
        const char u = c >= 'a' && c <= 'z' ? char(c - 32) : c;
        const bool keeps = (unsigned char)u < 0x20 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '-' ||
                           u == ' ';
        r += keeps ? u : '-';
    }
    const size_t last = r.find_last_not_of(' ');
    for (size_t i = 0; last != std::string::npos && i < last; ++i)
        if (r[i] == ' ') r[i] = '-';
    return r;
}

// The name and comment a format gives back for a waypoint, as its documentation says.
struct Kept {
    std::string name, comment;
    bool check_comment = true;
};
inline Kept kept(const Format& f, const Wp& w)
{
    const std::string word = f.word;
    // the text formats write a line break as a blank
    const std::string name6 = fold_breaks(core::pad_right(w.name, 6).substr(0, 6));
    std::string c = fold_breaks(vb::trim(w.comment));
    auto at_dash = [](std::string s) {
        if (!s.empty() && s[0] == '@') s[0] = '-';
        return s;
    };
    if (word == "Waypoints") return {core::pad_right(w.name, 6).substr(0, 6), vb::trim(w.comment)};
    if (word == "Roamkit") {
        std::string u;
        for (char ch : c) u += ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch;
        return {receiver_name(name6), u};
    }
    if (word == "PCX5") return {name6, vb::trim(at_dash(c.substr(0, 40)))};
    if (word == "Gardown") return {name6, vb::trim(at_dash(vb::trim(c.substr(0, 16))))};
    if (word == "Garlink") return {name6, vb::rtrim(at_dash(fold_breaks(w.comment)))};
    if (word == "Atlas") {
        // a quote inside a text is an apostrophe
        std::string n = name6;
        std::replace(n.begin(), n.end(), '"', '\'');
        std::replace(c.begin(), c.end(), '"', '\'');
        return {n, c};
    }
    if (word == "StreetAtlas") {
        const std::string text = ucase(vb::trim(vb::trim(name6) + " " + c));
        return {core::pad_right(text.substr(0, 6), 6), text};
    }
    if (word == "CORPSCON") return {name6, "", false};
    return {name6, c};
}

// The name a route comes back under: the read tidies the route table ("_" stands for a blank, a
// name with "<" or ">" is none, a route without a name is named by its number: "##" here).
inline std::string route_name(const Format& f, const std::string& name)
{
    const std::string word = f.word;
    std::string n = word == "Waypoints" ? name : fold_breaks(name);
    if (word == "Atlas") std::replace(n.begin(), n.end(), '"', '\'');
    if (word == "OziExplorer") n = vb::trim(n);   // its reader trims the route name
    n = vb::replace(core::pad_right(n, 16).substr(0, 16), "_", " ");
    if (n.find_first_of("<>") != std::string::npos || vb::trim(n).empty()) n = "##" + std::string(14, '-');
    return n;
}

// The formats that name no datum read in WGS 84 with a note, or ask whether to (the answer keeps
// the chosen datum, in which the file was written).
inline bool datum_note(const Format& f, const std::string& box)
{
    const std::string word = f.word;
    return (word == "Fugawi" || word == "StreetAtlas") &&
           (box == core::lang_text(2990) || box.rfind(core::lang_text(3000).substr(0, 30), 0) == 0);
}

// ---- the check ----------------------------------------------------------------------------------

// What the caller provides: empty tables and list, the position format and datum chosen, the
// separator of the own text lists, and the job run as the program runs it ("W_CWR" ...).
struct RoundTripEnv {
    std::function<void()> reset;   // empty tables and list
    std::function<void(int posform, int datum)> use;
    std::function<std::string(const std::string& name)> path;
};

inline std::string show(const std::string& s)
{
    std::string r;
    for (unsigned char c : s) {
        if (c < 0x20 || c == '"' || c >= 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            r += b;
        } else {
            r += char(c);
        }
    }
    return "\"" + r + "\"";
}

// Puts the table into the program's tables and main list.
inline void fill(const Table& t, const std::function<void(const Wp&)>& add_wp)
{
    for (const Wp& w : t.wps) add_wp(w);
    for (const Route& r : t.routes) {
        core::rou_rec ro;
        ro.name = r.name;
        for (int p : r.points) ro.keys += key_of(t.wps[size_t(p)]) + "$";
        ro.colour = 1;
        core::rou.resize(core::rou_anz + 2);
        core::rou[++core::rou_anz] = ro;
    }
}

inline double lon_diff(double a, double b)
{
    double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

// Whether the position read lies within `tol_m` metres of the one written (any longitude at a pole).
inline bool near(int32_t lat, int32_t lon, int32_t glat, int32_t glon, double tol_m)
{
    const double m = 20003931.5 / 180.0;   // metres of a degree along a meridian
    const double dn = (deg(glat) - deg(lat)) * m;
    const double de = lon_diff(deg(glon), deg(lon)) * m * std::cos(deg(lat) * M_PI / 180.0);
    return std::hypot(dn, de) <= tol_m;
}

// ---- what the write's box counts -----------------------------------------------------------------

// The kinds of records a write's box counts as not coming back as they are.
enum BoxKind {
    wp_not_written,     // 9400 outside the grid, 9310 in no UTM zone
    wp_other_zone,      // 9402 not in the one zone of the file
    wp_changed,         // 9350 characters written as "-"
    wp_repeated,        // 9353 a name the file repeats
    route_points,       // 9351 not tied to their waypoint, 9352 outside the grid, 9354 read as a copy
    track_not_written,  // 9401 outside the grid
    box_kinds
};
struct BoxCounts {
    int n[box_kinds] = {};
    bool any() const
    {
        for (int k : n)
            if (k > 0) return true;
        return false;
    }
};

// The count the line gives when it is the text `number` (whose first "#" is the count), else -1.
inline int box_count(const std::string& line, int number)
{
    // the text with marks where its values go
    const std::string t = core::lang_text(number, "\x01", "\x02", "\x02");
    std::string re;
    bool first = true;
    for (char c : t) {
        if (c == '\x01' || c == '\x02') {
            re += c == '\x01' ? "([0-9]+)" : "(.*)";
            first = first && c != '\x01';
        } else if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) {
            re += '\\';
            re += c;
        } else {
            re += c;
        }
    }
    std::smatch m;
    if (first || !std::regex_match(line, m, std::regex(re))) return -1;
    return std::stoi(m[1].str());
}

// What the boxes of a write count, line by line, by kind.
inline BoxCounts box_counts(const std::vector<std::string>& boxes)
{
    static const std::pair<int, BoxKind> texts[] = {{9400, wp_not_written}, {9402, wp_other_zone},
                                                    {9310, wp_not_written}, {9350, wp_changed},
                                                    {9353, wp_repeated},    {9351, route_points},
                                                    {9352, route_points},   {9354, route_points},
                                                    {9401, track_not_written},
                                                    // the same for a count of 1
                                                    {9909, wp_not_written}, {9911, wp_other_zone},
                                                    {9901, wp_not_written}, {9902, wp_changed},
                                                    {9905, wp_repeated},    {9903, route_points},
                                                    {9904, route_points},   {9906, route_points},
                                                    {9910, track_not_written}};
    BoxCounts c;
    for (const std::string& box : boxes) {
        for (core::Tokens t(box, '\n'); !t.empty();) {
            std::string line(t.next());
            if (!line.empty() && line.back() == '\r') line.pop_back();
            for (const auto& [number, kind] : texts) {
                const int n = box_count(line, number);
                if (n >= 0) c.n[kind] += n;
            }
        }
    }
    return c;
}

// The written records matched to those read, in order: a record read back lies where one was
// written (the lists hold no two waypoints within a few metres, but for the poles), so each
// written record is the first one read after the last match that lies at its place and came back
// as it was (`same`), else the next one read when that lies at its place, else (away from the
// poles) the first one after it at its place; none: it did not come back (-1). `extra`: the
// records read that match none written.
template <class Written, class ReadPos, class Same>
std::vector<int> match_in_order(const std::vector<Written>& written, int read_count, const ReadPos& read_pos,
                                const Same& same, double tol_m, int& extra)
{
    std::vector<int> to_read(written.size(), -1);
    int j = 0, matched = 0;
    auto at = [&](size_t i, int k) {
        int32_t lat, lon;
        read_pos(k, lat, lon);
        return near(written[i].lat, written[i].lon, lat, lon, tol_m);
    };
    for (size_t i = 0; i < written.size(); ++i) {
        int found = -1;
        for (int k = j; k < read_count && found < 0; ++k)
            if (at(i, k) && same(i, k)) found = k;
        if (found < 0 && j < read_count && at(i, j)) found = j;
        const bool pole = std::abs(deg(written[i].lat)) > 89.99;
        for (int k = j; k < read_count && found < 0 && !pole; ++k)
            if (at(i, k)) found = k;
        if (found < 0) continue;
        to_read[i] = found;
        j = found + 1;
        ++matched;
    }
    extra = read_count - matched;
    return to_read;
}

// Length of the longest common subsequence of two short lists.
inline int common_run(const std::vector<int>& a, const std::vector<int>& b)
{
    std::vector<std::vector<int>> l(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            l[i][j] = a[i - 1] == b[j - 1] ? l[i - 1][j - 1] + 1 : std::max(l[i - 1][j], l[i][j - 1]);
    return l[a.size()][b.size()];
}

// The faults of one round trip (empty: the property holds). `write` runs the write job and
// returns its result label, `read` the read job. A write with "OK" must read back whole; one
// without must count in its box, under the right kind, every record that does not come back, and
// no more than did not: waypoints not written (never one of the grid's own area), waypoints read
// back changed or under a repeated name, route points.
inline std::vector<std::string> check_waypoints(const Format& f, const Table& t,
                                                const std::function<std::string()>& write,
                                                const std::function<void()>& read, double tol_m)
{
    std::vector<std::string> faults;
    std::string result;
    std::vector<std::string> write_boxes;
    {
        Responder r;
        result = write();
        write_boxes = r.boxes;
        for (const std::string& o : r.others)
            if (o.rfind("input:", 0) != 0) faults.push_back("write showed " + o);
    }
    const bool ok = result == "OK";
    const BoxCounts box = box_counts(write_boxes);
    std::vector<std::string> diffs;   // differences no box can count
    Responder rr;
    read();
    for (const std::string& o : rr.others) diffs.push_back("read showed " + o);
    // (a route without points is none a reader keeps: the route file of a list whose routes have
    // none holds nothing to take)
    const bool no_route_points =
        std::all_of(t.routes.begin(), t.routes.end(), [](const Route& r) { return r.points.empty(); });
    for (const std::string& b : rr.boxes)
        // the file of an empty list (or the OziExplorer route file of a list without routes
        // holding a point) gives nothing, and the read says so
        if (!datum_note(f, b) &&
            !(test::matches_text(9366, b) && (t.wps.empty() || (no_route_points && b.find(".rte") != b.npos))))
            diffs.push_back("read showed box: " + b);
    // a read that shows a box or window is forgiven only after a write that said something will
    // not come back
    if (!ok && box.any()) diffs.clear();

    // waypoints: in the order written, each where it was, under its name and comment
    int extra = 0;
    const std::vector<int> to_read = match_in_order(
        t.wps, core::wayp_anz + 1,
        [](int j, int32_t& lat, int32_t& lon) {
            lat = core::wayp[j].pos().lat;
            lon = core::wayp[j].pos().lon;
        },
        [&](size_t i, int j) {
            const Kept k = kept(f, t.wps[i]);
            return core::wayp[j].name() == k.name && (!k.check_comment || core::wayp[j].comment() == k.comment);
        },
        tol_m, extra);
    std::vector<int> to_written(size_t(std::max(core::wayp_anz + 1, 0)), -1);
    int missing = 0, missing_in_area = 0, changed = 0;
    std::vector<std::string> record_diffs;   // records that did not come back, for the message
    for (size_t i = 0; i < t.wps.size(); ++i) {
        const Wp& w = t.wps[i];
        std::ostringstream m;
        m << std::setprecision(9) << "waypoint " << i << " " << show(w.name) << " " << show(w.comment) << " at "
          << deg(w.lat) << " " << deg(w.lon) << ": ";
        const int j = to_read[i];
        if (j < 0) {
            ++missing;
            missing_in_area += w.in_area;
            record_diffs.push_back(m.str() + "not read back" + (w.in_area ? " (in the grid's own area)" : ""));
            continue;
        }
        to_written[size_t(j)] = int(i);
        const Kept k = kept(f, w);
        const core::wayp_rec& g = core::wayp[j];
        std::string d;
        if (g.name() != k.name) d += "name " + show(g.name()) + ", want " + show(k.name) + "; ";
        if (k.check_comment && g.comment() != k.comment)
            d += "comment " + show(g.comment()) + ", want " + show(k.comment);
        if (!d.empty()) {
            ++changed;
            record_diffs.push_back(m.str() + d);
        }
    }
    if (extra > 0) {
        const int j = int(std::find(to_written.begin(), to_written.end(), -1) - to_written.begin());
        std::ostringstream m;
        m << std::setprecision(9) << extra << " waypoints read that were not written where they lie, the first "
          << show(core::wayp[j].name()) << " at " << deg(core::wayp[j].pos().lat) << " "
          << deg(core::wayp[j].pos().lon);
        diffs.push_back(m.str());
    }
    int point_diffs = 0, point_diffs_kept = 0;   // all route points not back; those of waypoints read back
    if (f.routes) {
        // routes without points go when the read tidies the route table; a route whose points
        // all stayed out of the file goes too
        std::vector<const Route*> want;
        for (const Route& r : t.routes)
            if (!r.points.empty()) want.push_back(&r);
        int gi = 0;
        std::vector<std::vector<int>> read_routes;   // the points of the routes read so far
        // the points of route g as read, by the waypoints written (-1: none written)
        const auto read_points = [&](int g) {
            std::vector<int> pts;
            for (core::Tokens tk(core::rou[size_t(g)].keys, '$'); !tk.empty();) {
                const std::string_view key = tk.next();
                if (key.empty()) continue;
                const int j = core::wayp_find(key, -1, core::wayp_anz);
                pts.push_back(j >= 0 ? to_written[size_t(j)] : -1);
            }
            return pts;
        };
        // the points of waypoints that did not come back are counted with their waypoints
        const auto kept_of = [&](const Route& r) {
            std::vector<int> kept;
            for (int p : r.points)
                if (to_read[size_t(p)] >= 0) kept.push_back(p);
            return kept;
        };
        // a point whose waypoint did not come back, and whose name in the file no other waypoint
        // of the list has, stayed out of the file (one written under a repeated name is read as
        // a point of the other waypoint)
        const auto stayed_out = [&](int p) {
            if (to_read[size_t(p)] >= 0) return false;
            const std::string name = kept(f, t.wps[size_t(p)]).name;
            for (size_t q = 0; q < t.wps.size(); ++q)
                if (int(q) != p && kept(f, t.wps[q]).name == name) return false;
            return true;
        };
        for (size_t wi = 0; wi < want.size(); ++wi) {
            const Route& r = *want[wi];
            const std::string wname = route_name(f, r.name);
            const auto name_fits = [&](int g) {
                const std::string gname = core::rou[size_t(g)].name.str();
                const bool numbered = wname[0] == '#' && gname.size() == 16 &&
                                      std::isdigit((unsigned char)gname[0]) &&
                                      std::isdigit((unsigned char)gname[1]) && gname.substr(2) == wname.substr(2);
                return gname == wname || numbered;
            };
            const std::vector<int> kept_points = kept_of(r);
            std::vector<int> got;
            // a route all of whose points stayed out of the file is written without points: the
            // read drops it, and the route read next is a later one (nameless routes all read
            // back numbered alike)
            const bool none_written = std::all_of(r.points.begin(), r.points.end(), stayed_out);
            if (!none_written && gi <= core::rou_anz && name_fits(gi)) {
                got = read_points(gi);
                // the read numbers every route without a name alike: a nameless route none of
                // whose waypoints came back is not the route read next when that one is a later
                // nameless route, come back as it was (all its waypoints back, and in it)
                bool later = false;
                for (size_t wj = wi + 1; wj < want.size() && kept_points.empty() && wname[0] == '#'; ++wj)
                    later = later || (route_name(f, want[wj]->name)[0] == '#' && kept_of(*want[wj]) == got &&
                                      want[wj]->points == got);
                if (later) got.clear();
                else ++gi;
            }
            if (!got.empty()) read_routes.push_back(got);
            const int common = common_run(r.points, got);
            const int lost = int(std::max(r.points.size(), got.size())) - common;
            if (lost == 0) continue;
            point_diffs += lost;
            // a route left with no point, or with the points of a route read before, goes as
            // the read tidies the route table
            const bool gone = got.empty() && (kept_points.empty() || std::find(read_routes.begin(), read_routes.end(),
                                                                               kept_points) != read_routes.end());
            if (!gone)
                point_diffs_kept += int(std::max(kept_points.size(), got.size())) - common_run(kept_points, got);
            std::ostringstream m;
            m << "route " << show(r.name) << ": points";
            for (int p : got) m << " " << p;
            m << ", want";
            for (int p : r.points) m << " " << p;
            record_diffs.push_back(m.str());
        }
        for (; gi <= core::rou_anz; ++gi)
            diffs.push_back("route read that was not written: " + show(core::rou[size_t(gi)].name.str()));
    }
    if (ok) {
        for (const std::string& d : record_diffs) faults.push_back("saved with OK, but " + d);
        for (const std::string& d : diffs) faults.push_back("saved with OK, but " + d);
        return faults;
    }
    for (const std::string& d : diffs) faults.push_back("no OK, and " + d);
    // each record that did not come back is counted under its kind, and no kind counts more
    const int* n = box.n;
    std::vector<std::string> counts;
    auto need = [&](bool holds, const std::string& what) {
        if (!holds) counts.push_back(what);
    };
    const std::string tally = " (box: not written " + std::to_string(n[wp_not_written]) + ", other zone " +
                              std::to_string(n[wp_other_zone]) + ", changed " +
                              std::to_string(n[wp_changed]) + ", repeated " + std::to_string(n[wp_repeated]) +
                              ", route points " + std::to_string(n[route_points]) + "; read: missing " +
                              std::to_string(missing) + ", changed " + std::to_string(changed) +
                              ", route points " + std::to_string(point_diffs) + ")";
    need(missing <= n[wp_not_written] + n[wp_other_zone] + n[wp_repeated],
         "waypoints that did not come back are not counted" + tally);
    need(missing_in_area <= n[wp_other_zone] + n[wp_repeated],
         "waypoints of the grid's own area were left out" + tally);
    need(changed <= n[wp_changed] + n[wp_repeated], "waypoints that came back changed are not counted" + tally);
    need(point_diffs_kept <= n[route_points], "route points that did not come back are not counted" + tally);
    need(n[wp_not_written] + n[wp_other_zone] <= missing,
         "the box counts more waypoints not written than are missing" + tally);
    need(n[wp_changed] <= changed + missing, "the box counts more changed waypoints than came back changed" + tally);
    need(n[wp_repeated] <= changed + missing,
         "the box counts more waypoints of a repeated name than did not come back" + tally);
    need(n[route_points] <= point_diffs, "the box counts more route points than did not come back" + tally);
    for (const std::string& c : counts) faults.push_back(c);
    if (!counts.empty())
        for (const std::string& d : record_diffs) faults.push_back("  " + d);
    return faults;
}

// The same for a track: the points come back in order, each where it was, with its text in the
// own formats; a write without "OK" counts the points it left out (never one of the grid's own
// area), and no more.
inline std::vector<std::string> check_track(const Format& f, const std::vector<TrackPt>& pts,
                                            const std::function<std::string()>& write,
                                            const std::function<void()>& read, double tol_m)
{
    std::vector<std::string> faults;
    std::string result;
    std::vector<std::string> write_boxes;
    {
        Responder r;
        result = write();
        write_boxes = r.boxes;
        for (const std::string& o : r.others)
            if (o.rfind("input:", 0) != 0) faults.push_back("write showed " + o);
    }
    const bool ok = result == "OK";
    const BoxCounts box = box_counts(write_boxes);
    std::vector<std::string> diffs;
    Responder rr;
    read();
    for (const std::string& o : rr.others) diffs.push_back("read showed " + o);
    for (const std::string& b : rr.boxes)
        // the file of an empty track gives nothing, and the read says so
        if (!datum_note(f, b) && !(pts.empty() && test::matches_text(9367, b)))
            diffs.push_back("read showed box: " + b);
    if (!ok && box.any()) diffs.clear();
    int extra = 0;
    const std::vector<int> to_read = match_in_order(
        pts, core::track_anz + 1,
        [](int j, int32_t& lat, int32_t& lon) {
            lat = core::track_pts[size_t(j)].pos.lat;
            lon = core::track_pts[size_t(j)].pos.lon;
        },
        [](size_t, int) { return false; }, tol_m, extra);
    if (extra > 0) diffs.push_back(std::to_string(extra) + " track points read that were not written where they lie");
    const std::string word = f.word;
    int missing = 0, missing_in_area = 0;
    std::vector<std::string> record_diffs;
    for (size_t i = 0; i < pts.size(); ++i) {
        const TrackPt& p = pts[i];
        std::ostringstream m;
        m << "track point " << i << " at " << deg(p.lat) << " " << deg(p.lon) << ": ";
        const int j = to_read[i];
        if (j < 0) {
            ++missing;
            missing_in_area += p.in_area;
            record_diffs.push_back(m.str() + "not read back" + (p.in_area ? " (in the grid's own area)" : ""));
            continue;
        }
        const core::track_rec& g = core::track_pts[size_t(j)];
        // the own text list writes a line break as a blank and reads the text trimmed
        const std::string want = word == "Track" ? p.text : vb::trim(fold_breaks(p.text));
        if ((word == "Track" || word == "Roamkit") && g.text != want)
            diffs.push_back(m.str() + "text " + show(g.text) + ", want " + show(want));
    }
    if (ok) {
        for (const std::string& d : record_diffs) faults.push_back("saved with OK, but " + d);
        for (const std::string& d : diffs) faults.push_back("saved with OK, but " + d);
        return faults;
    }
    for (const std::string& d : diffs) faults.push_back("no OK, and " + d);
    const int counted = box.n[track_not_written];
    const std::string tally =
        " (box: " + std::to_string(counted) + " not written; read: " + std::to_string(missing) + " missing)";
    const size_t before = faults.size();
    if (missing_in_area > 0) faults.push_back("track points of the grid's own area were left out" + tally);
    if (missing > counted) faults.push_back("track points that did not come back are not counted" + tally);
    if (counted > missing) faults.push_back("the box counts more track points than did not come back" + tally);
    if (faults.size() > before)
        for (const std::string& d : record_diffs) faults.push_back("  " + d);
    return faults;
}

// ---- running the jobs ---------------------------------------------------------------------------

// What the program around the jobs gives: empty tables and main list, a waypoint added to both,
// the path of a file in the program folder.
struct Host {
    std::function<void()> reset_tables;
    std::function<void(const Wp&)> add_wp;
    std::function<std::string(const std::string&)> path;
};

// The position format shown in the list, with its own datum or `datum`.
inline void use(int posform, int datum)
{
    formats::posform_choose(posform);
    const int own = geo::format_datum_index(posform);
    formats::datum_choose(own >= 0 ? own : datum);
}

// Every datum of the shipped file a list may be kept in, those whose name holds an earlier one's
// included.
inline std::vector<int> datums()
{
    std::vector<int> v;
    for (int i = 0; i < int(geo::datum.size()); ++i) v.push_back(i);
    return v;
}

inline std::string job_in(const Host& h, const std::string& code, const std::string& word, const std::string& file)
{
    core::selfil_name = h.path(file);
    (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = word;
    return app::job_run(code);
}

// One list through one format in `datum`; the faults found.
inline std::vector<std::string> waypoints(const Host& h, const Format& f, const Table& t, int datum)
{
    h.reset_tables();
    use(f.posform, datum);
    fill(t, h.add_wp);
    formats::selfil::instance().Trenn->setCurrentIndex(f.sep);
    const std::string word = f.word;
    // metres: the writers leave out what their texts would not bring back within 5 m
    // (geo::within_5m, the same measure)
    const double tol = 5.0;
    std::vector<std::string> faults = check_waypoints(
        f, t, [&] { return job_in(h, "W_CWR", word, f.file); },
        [&] {
            h.reset_tables();
            use(word == "Roamkit" ? 0 : f.posform, datum);
            job_in(h, "W_O", word, f.file);
            if (word == "OziExplorer") {
                // the routes are in a file of their own, read after the waypoints
                const std::string rte = std::string(f.file).substr(0, std::string(f.file).size() - 4) + ".rte";
                if (std::filesystem::exists(h.path(rte))) job_in(h, "W_O", word, rte);
            }
        },
        tol);
    // ROUNDTRIP_DUMP=1 shows the file of a case that failed
    if (!faults.empty() && std::getenv("ROUNDTRIP_DUMP")) {
        std::string file = f.file;
        for (const std::string& name : {file, file.substr(0, file.size() - 4) + ".rte"}) {
            std::ifstream in(h.path(name), std::ios::binary);
            if (in && (name == file || word == "OziExplorer"))
                faults.push_back(name + ":\n" + std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    return faults;
}

// One track through one format in `datum`; the faults found.
inline std::vector<std::string> track(const Host& h, const Format& f, const std::vector<TrackPt>& pts, int datum)
{
    core::track_reset();
    use(f.posform, datum);
    for (const TrackPt& p : pts) {
        formats::TrackPoint tp;
        tp.lat = p.lat;
        tp.lon = p.lon;
        tp.time = p.time;
        tp.pause = p.pause;
        tp.section_col = 1;
        tp.text = p.text;
        tp.alt = p.alt;
        formats::track_append(tp);
    }
    formats::selfil::instance().Trenn->setCurrentIndex(f.sep);
    const std::string word = f.word;
    return check_track(
        f, pts, [&] { return job_in(h, "T_C", word, f.file); },
        [&] {
            core::track_reset();
            use(word == "Roamkit" ? 0 : f.posform, datum);
            job_in(h, "T_O", word, f.file);
        },
        5.0);
}

// The waypoint formats with the position formats and separators each is written in.
inline std::vector<Format> waypoint_formats()
{
    std::vector<Format> v = {{"Waypoints", "l.wp", 0},
                             {"OziExplorer", "l.wpt", 0},
                             {"Waypoint+", "l.txt", 0},
                             {"PCX5", "l.wpt", 0, 0, false},
                             {"Fugawi", "l.txt", 0, 0, false},
                             {"Garlink", "l.swp", 0, 0, false},
                             {"Gardown", "l.gd", 0},
                             {"StreetAtlas", "l.txt", 0, 0, false},
                             {"CORPSCON", "l.geo", 0, 0, false},
                             {"CORPSCON", "l.utm", 0, 0, false}};
    for (int p = 0; p <= 10; ++p) v.push_back({"Roamkit", "l.txt", p, p % 3});
    for (int p : {0, 3, 5, 6, 7, 9}) v.push_back({"Atlas", "l.bna", p});
    return v;
}
inline std::vector<Format> track_formats()
{
    std::vector<Format> v = {{"Track", "t.t", 0},         {"OziExplorer", "t.plt", 0}, {"Waypoint+", "t.txt", 0},
                             {"PCX5", "t.trk", 0},        {"Garlink", "t.twp", 0},     {"Gardown", "t.gd", 0},
                             {"StreetAtlas", "t.txt", 0}, {"Fugawi", "t.txt", 0}};
    for (int p = 0; p <= 10; ++p) v.push_back({"Roamkit", "t.txt", p, (p + 1) % 3});
    for (int p : {0, 3, 5, 6, 7, 9}) v.push_back({"Atlas", "t.bna", p});
    return v;
}

// The CORPSCON templates the writer takes its head from.
inline void corpscon_templates(const std::function<void(const std::string&, const std::string&)>& write)
{
    write("c_header.geo", "; CORPSCON geographic\r\n");
    write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
}

}   // namespace roundtrip
