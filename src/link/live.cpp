#include "link/live.h"

#include "core/hooks.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/track.h"
#include "formats/trackjobs.h"
#include "geo/possible.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "link/clock.h"
#include "link/link.h"
#include "link/wpt_codec.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>
#include <optional>

namespace rlink {

namespace {

int16_t g_rec_prev = 0;    // the interval before the last change of the list
bool g_run_start = true;   // the next recorded point starts a run (section colour 2, pause)

template <class F, class... A>
void call(const F& f, A&&... a)
{
    if (f) f(std::forward<A>(a)...);
}

bool map_shown() { return live_hooks.map_shown && live_hooks.map_shown(); }

void xy_of(const core::pos_rec& p, float& x, float& y)
{
    x = y = -1e20f;
    if (live_hooks.wgs_to_xy) live_hooks.wgs_to_xy(p, x, y);
}

// Text 1290: add to the present track? Anything but Yes empties it, so that recording starts a
// new track, in no file yet; a changed track is first offered for saving, as every replacing
// command does. False when that question was cancelled: the track stays as it is and nothing is
// recorded.
bool ask_keep_track()
{
    if (core::track_anz < 0) return true;
    const int a = platform::msgbox(core::lang_text(1290),
                                   platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2);
    if (a == platform::vbYes) return true;
    if (a == platform::vbCancel) return false;   // Cancel (and Escape) backs out: the track stays
    if (!core::track_save_before_replace()) return false;
    core::track_resize(-1);
    core::track_replaced();
    // the recorded track is in no file yet: a save asks for one, never the old track's
    core::track_file.clear();
    if (core::hooks.track_filnam) core::hooks.track_filnam(core::lang_text(3730));
    return true;
}

// The position as the panel shows it, in the main window's position format.
std::string pos_text_of(const core::pos_rec& p)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    if (geo::posform_sel < 3) return north + "  " + east;
    return zone + "   " + east + "   " + north;
}

// Waits (handling events) until the monotonic clock reaches `until`.
void wait_until(double until)
{
    for (;;) {
        const double now = platform::mono_seconds();
        if (now >= until) return;
        platform::wait_events(until - now);
    }
}

// The receiver is identified first, as by every job: its packet ids and command numbers are known
// only then. The position command belongs to the command protocol A010; a receiver with another
// gets nothing but the identification. False (told) when the display cannot start.
bool receiver_ready()
{
    if (!gar_identify(true)) return false;
    if (gar_prot(1, 0) != 10) {
        platform::msgbox(core::lang_text(9152, vb::format(double(gar_prot(1, 0)), "000")), platform::vbCritical);
        return false;
    }
    return true;
}

// The position of a Position_Data packet (two doubles, radians), when it is a place: a latitude
// within 90 and a longitude within 180 degrees (the pole and the date line as a receiver sends
// them, through single precision), and so once stored.
std::optional<core::pos_rec> received_position(const std::string& r)
{
    if (!geo::rad_possible(bin_to_radians(r.substr(3, 8)), bin_to_radians(r.substr(11, 8)))) return std::nullopt;
    core::pos_rec p;
    p.lat = geo::semi_lat_of_rad(bin_to_double(r.substr(3, 8)));
    p.lon = bin_to_double(r.substr(11, 8));
    return p;
}

enum class End { Stopped, Full, Silent };

// The loop of cycles; returns why it ended.
End live_loop()
{
    int still = 13;           // standstill counter: a receiver standing from the start shows it at once
    int interval_clock = 0;   // seconds since the last recording time
    bool bar_phase = false;
    bool first_cycle = true;
    bool pause_next = false;   // a standstill kept points back: the next one gets the pause flag
    int silent = 0;
    core::pos_rec prev;
    double cycle = platform::mono_seconds();

    while (!pos_stop) {
        const std::string r = gar_send(Pid_Command_Data, Cmnd_Transfer_Posn, Pid_Position_Data, false);
        gar_ack(r, false);   // the receiver waits for it
        // Without a position the time is not asked for: the cycle is lost anyway, and a port that
        // just failed is not tried (and reported) a second time.
        const int32_t t = r.empty() ? 0 : gar_time();
        if (r.size() < 3 + 16 || t == 0) {
            call(live_hooks.pos_text, core::lang_text(6280));
            call(live_hooks.pos_colour, live_col_yellow);
            // A port that failed (device gone, cannot be opened) or a receiver silent for several
            // cycles: nothing will come, end the display instead of asking on for ever.
            if (!garmin().PortOpen() || !gar_last_fail.empty()) return End::Silent;
            if (r.empty() && ++silent >= live_silent_cycles) return End::Silent;
        } else if (const std::optional<core::pos_rec> got = received_position(r); !got) {
            // damaged on the way or nonsense from the receiver: no place to show, follow or record
            silent = 0;
            call(live_hooks.pos_text, core::lang_text(9151));
            call(live_hooks.pos_colour, live_col_yellow);
        } else {
            silent = 0;
            // interval bar
            if (rec_seconds > 2) {
                call(live_hooks.bar, 0.0, 2.0 * (interval_clock + 2) / rec_seconds);
            } else {
                call(live_hooks.bar, bar_phase ? 1.0 : 0.0, 1.0);
                bar_phase = !bar_phase;
            }
            // position and its text
            const core::pos_rec p = *got;
            const std::string text = pos_text_of(p);
            float x, y;
            xy_of(p, x, y);
            // standstill
            if (first_cycle || p == prev) ++still;
            else still = 0;
            first_cycle = false;
            const bool standing = still >= 15;
            call(live_hooks.pos_text, standing ? core::lang_text(6270, text) : text);
            call(live_hooks.pos_colour, standing ? live_col_yellow : live_col_panel);
            // follow the position when it nears the edge of the view
            if (live_hooks.auto_pan && live_hooks.auto_pan() && map_shown()) {
                int w = 0, h = 0;
                call(live_hooks.draw_size, w, h);
                if (x < w / 4.0 || x > 0.75 * w || y < h / 4.0 || y > 0.75 * h) {
                    call(live_hooks.pan_mode);
                    int32_t dlat = 0, dlon = 0;
                    call(live_hooks.view_span, dlat, dlon);
                    call(live_hooks.view_set, vb::clng(p.lat - dlat / 2.0), vb::clng(p.lon - dlon / 2.0),
                         vb::clng(p.lat + dlat / 2.0), vb::clng(p.lon + dlon / 2.0));
                    call(live_hooks.redraw);
                    xy_of(p, x, y);
                }
            }
            call(live_hooks.mark_show, x, y);
            call(live_hooks.blink_reset);
            prev = p;
            // recording
            if (rec_seconds > 0) {
                interval_clock += 2;
                if (interval_clock >= rec_seconds) {
                    interval_clock = 0;
                    if (standing) {
                        pause_next = true;
                    } else if (core::track_full()) {
                        platform::msgbox(core::lang_text(2400), platform::vbCritical);
                        return End::Full;
                    } else {
                        const bool run_start = g_run_start;
                        const bool after_pause = pause_next;
                        formats::TrackPoint q;
                        q.lat = p.lat;
                        q.lon = p.lon;
                        q.time = t;
                        q.pause = run_start || after_pause;
                        q.section_col = run_start ? 2 : 0;
                        q.alt = -32768;
                        formats::track_append(q);   // not full: asked above
                        core::track_pts[size_t(core::track_anz)].eff_col = 1;
                        core::track_changed = true;
                        // The track grew from outside the track tools: an undo would put the
                        // old track back over the recorded points.
                        core::track_replaced();
                        g_run_start = false;
                        pause_next = false;
                        call(live_hooks.pos_colour, live_col_white);
                        const int n = core::track_anz;
                        int w = 0, h = 0;
                        call(live_hooks.draw_size, w, h);
                        if (!run_start && !after_pause && map_shown() && x >= 0 && x <= w && y >= 0 && y <= h) {
                            call(live_hooks.mark_show, -1.0f, 0.0f);
                            call(live_hooks.track_line, x, y, n - 1);
                            call(live_hooks.mark_show, x, y);
                        }
                        call(live_hooks.punkt_index, n, n);
                        if (n == 0) call(live_hooks.auswert);
                        call(live_hooks.blink_reset);
                    }
                }
            }
        }
        // the rest of the 2 seconds: the marker blinks off after the first
        wait_until(cycle + 1);
        call(live_hooks.mark_show, -1.0f, 0.0f);
        wait_until(cycle + 2);
        cycle += 2;
        const double now = platform::mono_seconds();
        if (now - cycle > 12) cycle = now;
    }
    return End::Stopped;
}

void live_stop(End why)
{
    call(live_hooks.zeich_pos_show, false);
    pos_mode = false;
    call(live_hooks.akt_pos_check, false);
    if (rec_seconds > 0) {
        call(live_hooks.zeigen_t, core::track_anz < 0 ? 0 : 1);
        if (live_hooks.quer_auto && live_hooks.quer_auto()) call(live_hooks.quer, 2);
        call(live_hooks.punkt_index, core::track_anz, -1);
    }
    call(live_hooks.schliess_pu);
    call(live_hooks.track_titel_show);
    gar_port_close();
    if (why == End::Silent) platform::msgbox(core::lang_text(6280), platform::vbCritical);
}

}   // namespace

int rec_interval_seconds(const std::string& text)
{
    double v = std::trunc(vb::val(text));
    if (text.find(" min") != std::string::npos) v *= 60;
    else if (text.find(" h") != std::string::npos) v *= 3600;
    return vb::to_i16(static_cast<long long>(v));
}

void rec_interv_Click(const std::string& text)
{
    rec_seconds = int16_t(rec_interval_seconds(text));
    if (pos_mode && rec_seconds > 0 && g_rec_prev == 0) {
        if (!ask_keep_track()) {
            // The track is kept unsaved: recording stays off, and the list says so.
            rec_seconds = 0;
            g_rec_prev = 0;
            call(live_hooks.rec_off);
            return;
        }
        g_run_start = true;
    }
    if (rec_seconds == 0) call(live_hooks.ausw_clear);
    g_rec_prev = rec_seconds;
}

void pos_ok_Click() { pos_stop = true; }

void akt_pos_Click()
{
    if (pos_mode) {
        pos_stop = true;
        return;
    }
    End why = End::Stopped;
    try {
        call(live_hooks.akt_pos_check, true);
        call(live_hooks.zeigen_t, 1);
        call(live_hooks.edit_t);
        if (core::track_sel_from >= 0 && core::track_sel_to >= 1) call(live_hooks.mark_click, 5);
        call(live_hooks.ausw_clear);
        // A receiver that cannot serve, or a cancelled save question, leaves the track as it is,
        // and the display does not start.
        if (receiver_ready() && (rec_seconds <= 0 || ask_keep_track())) {
            pos_stop = false;
            call(live_hooks.zeich_pos_show, true);
            pos_mode = true;
            g_run_start = true;
            why = live_loop();
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "akt_pos");
    }
    // Whatever ended the loop, the display leaves the live mode and the port closed.
    live_stop(why);
}

void live_reset()
{
    live_hooks = LiveHooks{};
    rec_seconds = 0;
    g_rec_prev = 0;
    g_run_start = true;
    pos_stop = false;
    pos_mode = false;
}

}   // namespace rlink
