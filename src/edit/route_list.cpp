/*
 * Builds the text of the route editor's point list from the route and waypoint tables, and works
 * out which lines stay selected after a rebuild. route_list_build takes the route's key, speed and
 * correction lists one "$" token at a time, in step. It looks each key up among the waypoints and
 * fills the point's line with the chosen display's columns. From the points read so far it also
 * judges the route's shape. The heading and the closing line are laid out on fixed columns with
 * over.
 */
#include "edit/route_list.h"

#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "geo/sphere.h"
#include "platform/vb.h"

#include <cmath>

namespace edit {

namespace {

// Writes `text` over `line` from column `col` (1-based) without lengthening it.
void over(std::string& line, int col, const std::string& text)
{
    // Text past the end of the line is dropped. With a 34-character line, col 30 and an
    // 8-character text, only the first 5 characters are written.
    for (size_t k = 0; k < text.size() && size_t(col - 1) + k < line.size(); ++k) line[size_t(col - 1) + k] = text[k];
}

// A number right-aligned in 7 columns; a longer one (10 000 km and more) keeps a blank before it,
// so that it never runs into the column to its left.
std::string field7(double v)
{
    // Examples: 12.3 becomes "   12.3". 12345.6 already has seven characters and becomes "
    // 12345.6", eight wide.
    const std::string t = vb::format(v, "0.0");
    return t.size() >= 7 ? " " + t : core::pad_left(t, 7);
}

}   // namespace

RouteListView route_list_build(int route, int option, bool sum)
{
    RouteListView v;
    core::rou_rec& r = core::rou.at(size_t(route));
    // These are working copies, because str_token consumes them; the record's own lists stay
    // untouched.
    std::string keys = r.keys, speeds = r.speeds, corrs = r.corrections;

    std::vector<std::string> key;
    std::vector<core::pos_rec> pos;
    std::vector<bool> known;
    double run_dist = 0, run_time = 0;
    bool time_known = true;
    // j ends as the index of the last point, or -1 for a route without points. The limit line
    // below is chosen from it.
    int j = -1;
    while (!keys.empty()) {
        ++j;
        const std::string k = core::str_token(keys, '$');
        // Speed and correction token j belong to the leg that arrives at point j, so they are
        // taken in step with the keys.
        const std::string speed_tok = core::str_token(speeds, '$');
        const std::string corr_tok = core::str_token(corrs, '$');
        key.push_back(k);
        const int w = core::route_key_find(k);
        known.push_back(w >= 0);
        // An unknown key gets a default position and is marked unknown, so no leg is computed to
        // or from it.
        pos.push_back(w >= 0 ? core::wayp[w].pos() : core::pos_rec{});

        // The line is the number from 01, then the key. A six-character key is padded to ten so
        // that the following columns line up.
        std::string line = vb::format(j + 1, "00") + " " + (k.size() == 6 ? k + "    " : k) + "   ";
        if (option == 0 && w >= 0) line += vb::lcase(core::wayp[w].comment());
        // A leg is shown only when both of its ends are known waypoints. Otherwise it is neither
        // shown nor added to the running totals.
        if (j >= 1 && known[size_t(j)] && known[size_t(j - 1)]) {
            float dist = 0;
            int16_t bear = 0;
            geo::dist_dir_int(pos[size_t(j)], pos[size_t(j - 1)], dist, bear);
            // Without sum, each leg starts its totals afresh, so the columns show that leg alone.
            // With sum, the totals run on from the first point.
            if (!sum) {
                run_dist = 0;
                run_time = 0;
                time_known = true;
            }
            if (option == 1) {
                run_dist += dist;
                line += core::pad_left(std::to_string(geo::angle_norm(bear, corr_tok)), 7) + "\xB0" + field7(run_dist);
            } else if (option == 2) {
                const double speed = vb::val(speed_tok);
                if (speed > 0 && time_known) {
                    // Time accumulates only while every leg so far has a speed. One leg without a
                    // speed sets time_known false, and with sum nothing resets it, so every later
                    // line shows blanks for the time.
                    run_time += dist / speed * core::einh_fak / 1000.0 * 3600.0;
                } else {
                    time_known = false;
                }
                if (speed > 0) {
                    line += (time_known ? core::dur_text(vb::clng(run_time)) : std::string(8, ' ')) +
                            field7(speed * 1000.0 / core::speed_fak);
                }
            }
        }
        // the shape of the route so far
        if (j >= 1) {
            for (int m = 0; m < j; ++m)
                if (key[size_t(m)] == k) v.shape = 3;
            // This check runs after the repeat test, so a last point equal to the first is
            // reported as a return to the start. j > 1 needs three points; a two-point route A, A
            // stays a repeat.
            if (keys.empty() && j > 1 && k == key[0]) v.shape = 1;
            // The new leg (j-1, j) is tested against each earlier leg (m-1, m) that shares no
            // point with it. For j = 3, only leg 0-1 is tested. The test runs only while no shape
            // has been found.
            for (int m = 1; v.shape == 0 && m <= j - 2; ++m)
                if (known[size_t(m - 1)] && known[size_t(m)] && known[size_t(j - 1)] && known[size_t(j)] &&
                    geo::segment_cross(pos[size_t(m - 1)], pos[size_t(m)], pos[size_t(j - 1)], pos[size_t(j)]))
                    v.shape = 2;
        }
        v.lines.push_back(line);
    }
    // The token after the per-point ones is the value offered for the next new leg.
    const std::string default_speed = core::str_token(speeds, '$');

    v.vonbis = key.empty() ? " > " : vb::trim(vb::left(key.front(), 6)) + " > " + vb::trim(vb::left(key.back(), 6));

    v.head = std::string(34, ' ');
    over(v.head, 4, core::lang_text(1650));
    if (option == 0) {
        over(v.head, 17, core::lang_text(180));
    } else if (option == 1) {
        over(v.head, 20, core::lang_text(1660));
        over(v.head, 30, core::dist_unit);
    } else if (option == 2) {
        over(v.head, 20, "hh:mm");
        over(v.head, 28, core::speed_unit);
    }

    if (v.shape >= 1 && v.shape <= 3) v.foot = core::lang_text(1660 + 10 * v.shape);

    // Example with max_wp_rou = 30: up to 29 points (j < 29) leave room, 30 points (j = 29) fill
    // the limit exactly, and 32 points (j = 31) give too_many = 2.
    const int limit = core::max_wp_rou - 1;
    v.room = core::route_has_room(route);
    std::string last(24, ' ');
    if (j < limit) {
        over(last, 4, core::lang_text(1700));
        const double s = vb::val(default_speed);
        if (option == 2 && s > 0) last += field7(s * 1000.0 / core::speed_fak);
    } else if (j == limit) {
        over(last, 4, core::lang_text(1710));
    } else {
        const int too_many = j + 1 - core::max_wp_rou;
        over(last, 4, core::lang_text(core::count_text(core::points_too_many_texts, too_many), too_many));
    }
    v.lines.push_back(last);

    const std::string name = vb::trim(r.name.str());
    r.name = name;
    // The buttons stay off only while the route still has the new-route name and no points.
    v.buttons = name != core::lang_text(1700) || !r.keys.empty();
    return v;
}

RouteListSel route_list_select(const RouteListSel& before, int mode, int lines)
{
    RouteListSel s;
    s.selected.assign(size_t(std::max(lines, 0)), false);
    if (mode == 0 || lines <= 0) return s;
    int cur = before.current;
    if (mode == 2) ++cur;
    if (mode == -1 || cur > lines - 1) cur = lines - 1;
    if (mode == 3) {
        for (int i = 0; i < lines && size_t(i) < before.selected.size(); ++i)
            s.selected[size_t(i)] = before.selected[size_t(i)];
        // The top line is clamped to the last line of the new list.
        s.top = std::min(before.top, lines - 1);
    }
    if (cur >= 0) {
        s.selected[size_t(cur)] = true;
        s.current = cur;
    }
    return s;
}

}   // namespace edit
