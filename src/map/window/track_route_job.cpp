// The job "T_R" around the corner search, and the panel's commands for new waypoints and a new
// route from the track.
#include "map/window/track_route.h"

#include "app/entries.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "map/window/t_to_r.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/regional.h"
#include "platform/vb.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace map {

namespace {

// Deselects every line of the waypoint list box; called after each pass, before apply adds its
// waypoints selected.
void unmark_all()
{
    if (core::wayp_box.count() > 0) core::wayp_box.select_range(0, core::wayp_box.count() - 1, false);
}

// Puts a pass into the tables: its new waypoints (marked, the last one current) and its route,
// split into `routes`. A route needs all its new waypoints: when the table has no room for them
// all, the user is told and nothing changes (false).
bool apply(const TrPass& pass, const std::vector<TrRoute>& routes, int colour)
{
    std::vector<core::wayp_rec> recs;
    for (const TrNewWp& n : pass.new_wps) {
        core::wayp_rec r;
        r.set_name(n.name);
        r.set_pos(n.pos);
        r.time = n.time;
        r.alt = n.alt;
        geo::dist_dir_int(r.pos(), core::refp_pos, r.dist, r.bear);
        recs.push_back(std::move(r));
    }
    int first_wp = 0;
    try {
        // On WaypTableFull the report runs and apply returns before any list line or route is
        // added.
        first_wp = core::wayp_add(recs);
    } catch (const core::WaypTableFull&) {
        core::wayp_full_report_none();
        return false;
    }
    // wayp_add returns the first new index and the rest follow it. Setting the list index after
    // each line leaves the last new one current.
    for (int idx = first_wp; idx < first_wp + int(recs.size()); ++idx) {
        core::wayp_changed = true;
        const int line = core::wayp_box.add_item(core::wayp_line(idx, true), idx, true);
        core::wayp_box.set_list_index(line);
    }
    core::wayp_changed = true;
    // rou_anz plus 1 before appending is the first new route, made current at the end.
    const int first = core::rou_anz + 1;
    for (const TrRoute& t : routes) {
        core::rou_rec& r = core::rou[size_t(core::rou_append())];
        r = core::rou_rec{};
        r.name = t.name;
        r.keys = t.keys;
        r.speeds = t.speeds;
        r.colour = int16_t(colour);
    }
    core::rou_akt = first;
    return true;
}

// The limit with the decimal separator the panel's numbers use.
std::string limit_text(float limit) { return platform::decimal_regional(vb::format(limit, "0.0")); }

}   // namespace

void T_to_R(const TrParams& p)
{
    const int from = core::track_sel_from, to = core::track_sel_to;
    // A range outside the track, or one whose ends are the wrong way round, makes nothing.
    if (from < 0 || to < 1 || from >= core::track_anz || to > core::track_anz || from > to) {
        platform::beep();
        return;
    }
    app::Op& op = app::Op::instance();
    app::Op2& op2 = app::Op2::instance();
    // The name series at the start; every pass restarts from it, so a repeated pass names its
    // waypoints as the first did.
    const std::string start_mid = core::mid_name;
    const int start_rou = core::rou_anz, start_akt = core::rou_akt;
    const int max = core::max_wp_rou;
    float limit = p.limit;
    int count = 0;   // enlargements of the limit

    TrInput in;
    in.track = &core::track_pts;
    in.from = from;
    in.to = to;
    in.wayp = &core::wayp;
    in.wayp_hi = core::wayp_anz;
    in.wmode = p.wmode;
    in.first_name = start_mid;

    // Redraws the bar at frac of app::progress_w and lets events run. It returns false once
    // core::op_abort is set, which cancels the pass.
    auto bar = [&](double frac) {
        op.cls();
        op.draw_bar(std::clamp(frac, 0.0, 1.0) * app::progress_w);
        platform::do_events();
        return !core::op_abort;
    };
    // Phase 1 status: text 3060 with the current limit while enlarging, 3040 when every route
    // point is new, else 3050 with both counts. Phase 0 only moves the bar.
    auto progress = [&](int phase, double frac, const TrPass& pass) {
        if (phase == 1) {
            const int nw = int(pass.new_wps.size());
            if (count > 0)
                op.set_anz(core::lang_text(3060, std::to_string(pass.n), limit_text(limit), core::dist_unit));
            else if (nw == pass.n) op.set_anz(core::lang_text(3040, std::to_string(pass.n)));
            else op.set_anz(core::lang_text(3050, std::to_string(pass.n), std::to_string(nw)));
        }
        return bar(frac);
    };

    // True only when apply put the pass into the tables.
    bool kept = false;
    for (;;) {
        core::mid_name = start_mid;
        if (p.wmode && count == 0) op.set_anz(core::lang_text(3030));
        in.limit = limit;
        const TrPass pass = track_route_pass(in, progress);
        // the series goes on from the last waypoint the pass made
        if (!pass.new_wps.empty()) core::mid_name = vb::trim(pass.new_wps.back().name);
        // A cancel before any route point ends the job at once, without the route list refill
        // below.
        if (pass.cancelled_in_prep) {
            op2.set_anz(core::lang_text(2656));
            core::rou_anz = start_rou;
            return;
        }
        unmark_all();
        op.cls();
        // A cancel comes from the bar, so op_abort is set and the ending undoes the job.
        if (pass.cancelled) break;

        int choice = 0;
        // Too many route points: while enlarging, each further pass grows the limit without
        // asking. After 40 enlargements the user is told the limit and the job ends without a
        // route.
        if (pass.n >= max) {
            if (count > 0) {
                if (count >= 40) {
                    platform::msgbox(core::lang_text(3070, limit_text(limit), core::dist_unit), platform::vbCritical);
                    return;
                }
                // Below 20 enlargements it multiplies by sqrt(n / max) when n exceeds twice max,
                // else by 1.2; from 20 on it doubles. Example: n 250, max 100, limit 0.5 gives 0.5
                // * sqrt(2.5), about 0.79.
                limit = track_route_enlarge(limit, pass.n, max, count);
                ++count;
                continue;
            }
            // The first too-long pass asks: choice 1 splits into track_route_split_count routes, 2
            // enlarges the limit, 3 aborts.
            T_to_R2& d = T_to_R2::instance();
            d.anw->setText(platform::to_q(core::lang_text(3080, std::to_string(pass.n), std::to_string(max))));
            d.akt[1]->setText(
                platform::to_q(core::lang_text(3090, std::to_string(track_route_split_count(pass.n, max)))));
            d.akt[2]->setText(platform::to_q(core::lang_text(3100, std::to_string(max))));
            platform::show_modal(&d);
            choice = d.choice();
            if (choice == 2) {
                // Example: 300 points against 100 turn 0.5 into about 0.87. Setting count to 1
                // sends later passes through track_route_enlarge.
                if (max > 0) limit = float(limit * std::sqrt(double(pass.n) / max));
                count = 1;
                continue;
            }
            if (choice == 3) {
                core::op_abort = true;
                break;
            }
        }
        // The routes take the effective colour of the section's first point. Where that is 0 they
        // cycle through 1..4: start_rou 5 gives (5 + 2) % 4 + 1 = 4.
        const int16_t ec = core::track_pts.at(size_t(from)).eff_col;
        const int colour = ec != 0 ? ec : ((start_rou + 2) % 4) + 1;
        const std::string name = vb::left(p.route_name, 16);
        // Only choice 1 splits. Any other choice, including none when the pass fits, keeps one
        // route.
        std::vector<TrRoute> routes = choice == 1 ? track_route_split(name, pass.keys, pass.speeds, max)
                                                  : std::vector<TrRoute>{TrRoute{name, pass.keys, pass.speeds}};
        kept = apply(pass, routes, colour);
        break;
    }

    // Ending.
    if (!core::op_abort && count > 0)
        platform::msgbox(core::lang_text(3110, limit_text(limit), core::dist_unit), platform::vbInformation);
    if (core::op_abort || !kept) {
        // Nothing of the job stays; the current route is the one before the job.
        core::rou_anz = start_rou;
        // The current route is capped at the restored count.
        core::rou_akt = std::min(start_akt, core::rou_anz);
    }
    // Refilled on every way out except the early returns. When nothing stays, hook_routes_made
    // gets a first index one above the last.
    core::route_list_map_fill();
    if (hook_routes_made) hook_routes_made(start_rou + 1, core::rou_anz);
    op2.set_anz(core::op_abort ? core::lang_text(2656) : op.anz_text());
}

void track_route_install()
{
    // The job's argument text is not read. Its values come from tr_params, which new_route sets
    // just before job_run.
    app::job_register("T_R", [](const std::string&) { T_to_R(tr_params); });
}

// ---- the panel's menu neu_WP --------------------------------------------------------------------

namespace {

void new_route()
{
    if (core::rou_win_open && core::hooks.route_edit_close) core::hooks.route_edit_close();
    // The profile keeps the last accepted limit; "0.5" when none is stored.
    std::string lim = core::ini_get(core::profil_akt, "Track_dist");
    if (lim.empty()) lim = "0.5";
    // The keyword class is needed because the function T_to_R in this namespace hides the class
    // name.
    class T_to_R& d = T_to_R::instance();   // the dialog (the job has the same name)
    // kept with a point in the profile, shown with the separator of the panel's numbers
    d.set_text(d.limit, platform::decimal_regional(lim));
    d.einh->setText(platform::to_q(core::dist_unit));
    if (core::mid_name.empty()) core::mid_name = "TR-001";
    core::wayp_name_unique(core::mid_name, "", -1);
    d.set_text(d.nam, core::mid_name);
    // The offered route name counts on from rou_anz: with rou_anz 3 it is "TR-5".
    d.set_text(d.Rounam, "TR-" + std::to_string(core::rou_anz + 2));
    platform::show_modal(&d);

    const std::string nam = d.text(d.nam);
    // An empty waypoint name ends the command with nothing changed.
    if (nam.empty()) return;
    // Only a limit that the dialog's OK accepts is used and kept in the profile.
    float limit = 0;
    if (!track_route_limit(d.text(d.limit), limit)) return;
    core::mid_name = vb::ucase(nam);
    core::wayp_name_unique(core::mid_name, "", -1);
    // The profile keeps the limit with a decimal point, whatever separator was typed.
    lim = vb::trim(geo::dec_point(d.text(d.limit)));
    core::ini_put(core::profil_akt, "Track_dist", lim);

    tr_params = TrParams{d.erzeug[0]->isChecked(), limit, d.text(d.Rounam)};
    // Example: waypoint mode, limit "0.5" and route "TR-5" give the job text "T_RW0.5 TR-5".
    app::job_run("T_R" + std::string(tr_params.wmode ? "W" : "") + lim + " " + tr_params.route_name);
}

void new_waypoint(int index, int point)
{
    core::pos_rec pos{};
    int32_t time = 0;
    bool spread = false;
    if (index == 0) {
        const core::track_rec& t = core::track_pts.at(size_t(point));
        pos = t.pos;
        time = t.time;
    } else {
        const int from = core::track_sel_from, to = core::track_sel_to;
        // An empty or reversed range gives a beep.
        if (to - from + 1 <= 0) {
            platform::beep();
            return;
        }
        // Longitudes are summed as offsets from the first point's, so that a range across
        // 180 degrees averages to its middle.
        const core::track_rec& first = core::track_pts.at(size_t(from));
        double sum_lat = 0, sum_lon = 0;
        int visits = 0;
        int32_t ref_time = first.time, last_time = 0;
        for (int i = from; i <= to; ++i) {
            const core::track_rec& t = core::track_pts.at(size_t(i));
            sum_lat += t.pos.lat;
            sum_lon += geo::lon_around(t.pos.lon, first.pos.lon);
            float dist = 0;
            int16_t bear = 0;
            geo::dist_dir_int(t.pos, first.pos, dist, bear);
            // Any point more than 1.0 from the first sets spread, and the user is warned with text
            // 1200 before the dialog.
            if (dist > 1.0f) spread = true;
            // A visit counts each time the time jumps at least 1500 s past the last counted time.
            if (int64_t(t.time) >= int64_t(ref_time) + 1500) {
                ++visits;
                ref_time = t.time;
            }
            last_time = t.time;
        }
        // The +1 counts the first visit. The count is capped at 86000.
        visits = std::min(visits + 1, 86000);
        const int n = to - from + 1;
        // Latitude is the plain mean; longitude is the first's plus the mean offset, wrapped back
        // into range.
        pos = core::pos_rec{vb::clng(sum_lat / n), geo::lon_wrap(double(first.pos.lon) + sum_lon / n)};
        // A negative time code: minus the last point's whole days in seconds, minus the visits.
        // Example: last time 172900 (day 2) and 3 visits give -172800 - 3 = -172803.
        time = vb::to_i32(-(int64_t(last_time / 86400) * 86400) - visits);
    }

    // Preset to the index a new waypoint would take. After the dialog a value of 0 or above counts
    // as stored; without a dialog hook it becomes -1, as if cancelled.
    core::wayp_akt = core::wayp_anz + 1;
    if (core::mid_name.empty()) core::mid_name = "TR-001";
    core::wayp_name_unique(core::mid_name, "", -1);
    app::WpDialogFields d;
    d.nam = core::mid_name;
    if (spread) platform::msgbox(core::lang_text(1200), platform::vbExclamation);
    geo::pos_to_grid_text(pos, d.zone, d.lon, d.lat, 0);
    d.prox_on = false;
    d.dat = core::time_text(time);
    d.dat_type = core::time_kind_text(time);
    d.symb_from = -1;
    d.ok_enabled = true;
    d.relativ_keep = false;
    const std::string lat = d.lat, lon = d.lon;
    if (app::hooks.wp_dialog_show) app::hooks.wp_dialog_show(d);
    else core::wayp_akt = -1;

    if (core::wayp_akt >= 0) {
        core::mid_name = d.nam;
        // A waypoint whose position was kept carries the track's time.
        if (d.lat == lat && d.lon == lon && core::wayp_akt <= core::wayp_anz) core::wayp[core::wayp_akt].time = time;
        if (hook_new_wp_drawn && core::wayp_akt <= core::wayp_anz) hook_new_wp_drawn(core::wayp_akt);
    } else {
        // After a cancel the current waypoint becomes 0.
        core::wayp_akt = 0;
    }
}

}   // namespace

// Any std::exception from either command is reported under the name neu_WP_click and goes no
// further.
void neu_WP_run(int index, int point)
{
    try {
        if (index == 2) new_route();
        else new_waypoint(index, point);
    } catch (const std::exception& e) {
        platform::report_error(e, "neu_WP_click");
    }
}

}   // namespace map
