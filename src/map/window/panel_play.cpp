// Track playback: the points of the track become current one after the other, a fixed time per
// point or the recorded time between two points divided by a multiple of real time; in real time
// the marker and the diagram's cursor glide between the points. The loop runs inside the play
// button's click and waits on the monotonic clock while it handles events, so a change of the
// day clock (midnight, a clock set from the receiver) cannot stretch or spin it.
#include "map/window/panel_cmds.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/track.h"
#include "map/render/drawing.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/zeich_st.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace map {

namespace {

// Longest wait of one pass: the gliding marker moves at least this often.
constexpr double pass_wait = 0.05;

void stat_text(const std::string& s)
{
    if (zeich_st* p = panel_loaded()) p->play_stat->setText(platform::to_q(s));
}

// One playback run from the current point; returns the clock value of the last status message.
double play_loop()
{
    const double never = -std::numeric_limits<double>::infinity();
    double T = platform::mono_seconds();
    double S = never;
    int last_count = 0;
    QScrollBar* bar = zeich_st::instance().punkt_index;
    while (play_run == 1 && edit_mode) {
        const int cur = bar->value();
        if (cur < core::track_anz) bar->setValue(cur + 1);
        if (cur + 2 > core::track_anz) break;   // the point just made current is the last one
        const int next = cur + 1;
        const float rate = play_rate;
        long long dt = 0;
        const int32_t t0 = core::track_pts[size_t(cur)].time, t1 = core::track_pts[size_t(next)].time;
        double d = rate;
        if (rate < 0) {
            dt = static_cast<long long>(t1) - t0;
            d = dt <= 0 ? 1.0 : double(dt) / -rate;
        }
        double now = platform::mono_seconds();
        T += d;
        if (d == 0) T = now;
        if (T + 0.1 < now && rate != 0) {
            T = now;   // behind: never try to catch up
            stat_text(core::lang_text(6390));
            S = now;
        } else if (rate < 0 && dt < 0) {
            stat_text(core::lang_text(5340));
            S = now;
        } else if (rate < 0 && (t1 == 0 || t0 == 0)) {
            stat_text(core::lang_text(6400));
            S = now;
            break;
        }
        // the step's ends and colour, fetched once
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        track_pt_xy(cur, x0, y0);
        track_pt_xy(next, x1, y1);
        const float v0 = core::track_pts[size_t(cur)].diag_x, v1 = core::track_pts[size_t(next)].diag_x;
        const bool glide = rate < 0 && !core::track_pts[size_t(next)].pause;
        const int colour = core::col_code_rgb(core::track_pts[size_t(next)].eff_col);
        for (;;) {
            now = platform::mono_seconds();
            if (T < now - 1 || T > now + 1 + d) {
                T = now;   // an implausible deadline
                stat_text(core::lang_text(6390));
                S = now;
            }
            if (glide && d > 0) {
                const double f = (T - now) / d;
                mark_show(float((1 - f) * x1 + f * x0), float((1 - f) * y1 + f * y0), false, colour, true);
                if (mark_mode != 0) mark_mode = 3;
                if (v0 >= 0 && v1 >= 0) diag_cursor(float((1 - f) * v1 + f * v0), colour, true);
            }
            platform::wait_events(std::clamp(T - now, 0.0, pass_wait));
            now = platform::mono_seconds();
            if (now > S + 1) {
                const double left = std::trunc(T - now);
                if (left < 1) {
                    stat_text("");
                } else if (int(left) != last_count) {
                    last_count = int(left);
                    stat_text(std::to_string(last_count) + " s");
                }
            }
            if (bar->value() != next) {
                T = now;   // the user moved the scroll bar: go on from there
                break;
            }
            // (a deadline less than a microsecond away counts as reached)
            if (!(T - now > 1e-6 && play_run == 1 && play_rate == rate)) break;
            if (next > core::track_anz) break;   // points deleted meanwhile: the next step looks again
        }
        // A step ended before its deadline (another speed chosen, points deleted): the next step
        // is measured from now, not from the deadline it did not wait for.
        if (T - now > 1e-6) T = now;
    }
    return S;
}

}   // namespace

float play_rate_of(const std::string& item_text)
{
    if (item_text.find(core::lang_text(6300)) != std::string::npos) return float(vb::val(item_text));
    if (item_text.find(core::lang_text(6320)) != std::string::npos) return -float(vb::val(item_text));
    return 0;
}

void play_speed_Click()
{
    if (!zeich_st::loaded()) return;
    play_rate = play_rate_of(platform::from_q(zeich_st::instance().play_speed->currentText()));
}

void play_Click()
{
    if (play_run == 1) {
        play_run = 0;   // the running loop ends within its pass
        return;
    }
    if (play_run != 0 || !zeich_st::loaded()) return;
    zeich_st& p = zeich_st::instance();
    QScrollBar* bar = p.punkt_index;
    if (bar->value() >= bar->maximum()) {
        platform::msgbox(core::lang_text(6380), platform::vbCritical);
        return;
    }
    play_run = 1;
    p.play_speed->show();
    stat_text("");
    platform::set_back_color(p.play_stat, core::back_col);
    p.play_stat->show();
    p.play->setText("Stop");
    double S = -std::numeric_limits<double>::infinity();
    try {
        S = play_loop();
        // A status shown less than a second ago stays readable; the button's Stop (which
        // sets play_run to 0) ends this wait too.
        for (;;) {
            const double now = platform::mono_seconds();
            if (play_run != 1 || now >= S + 1 - 1e-6) break;
            platform::wait_events(S + 1 - now);
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "play_click");
    }
    play_run = 0;
    p.play->setText("Play");
}

}   // namespace map
