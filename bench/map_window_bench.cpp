// The map window as the user sees it (offscreen platform): from the panel's draw button to the
// finished picture painted in the shown window, for a track of 32,761 points, plain and with
// milestones, time marks and the speed diagram. Beside it, on the same scene: the drawing's
// own layers on the window's backing store (no panel, no events) and one paint of the window,
// the two parts the draw button cannot do without.
#include "bench_app.h"
#include "bench_main.h"

#include "app/shell.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "map/render/diagram.h"
#include "map/render/drawing.h"
#include "map/render/finish.h"
#include "map/render/labels.h"
#include "map/render/layer_objects.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <cmath>
#include <cstdint>

namespace {

bench::NoBoxes boxes;

uint32_t seed = 1;
double rnd() { return double((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF) / double(0x1000000); }
int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// A walk of 32,761 points one second apart at about 5 m/s, turning slowly, in 47.0-47.3 N,
// 8.0-8.4 E (the scene of map_objects_bench).
void track()
{
    seed = 11;
    core::track_resize(core::track_max_index);
    double lat = 47.15, lon = 8.2, head = 0;
    for (int i = 0; i <= core::track_anz; ++i) {
        head += (rnd() - 0.5) * 0.3;
        lat += std::cos(head) * 5 / 111320.0;
        lon += std::sin(head) * 5 / 75900.0;
        if (lat < 47.0 || lat > 47.3) head = M_PI - head;
        if (lon < 8.0 || lon > 8.4) head = -head;
        core::track_rec& p = core::track_pts[size_t(i)];
        p.pos = {semi(lat), semi(lon)};
        p.time = 1000000 + i;
        p.pause = i % 5000 == 0;
        p.section_col = int16_t(i % 8000 == 1 ? 1 : 0);
        p.alt = int16_t(500 + i % 700);
    }
}

// Counts the paint events the map window gets.
class Paints : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};
Paints paints;

map::zeich_st* panel_win = nullptr;

void scene()
{
    static bool made = false;
    if (made) return;
    made = true;
    core::wayp = core::WaypTable{};
    core::wayp_anz = -1;
    core::routes_reset();
    track();
    map::map_window_install();
    panel_win = &map::zeich_st::instance();
    map::zeich& w = map::zeich::instance();
    w.resize(1200, 850);
    w.show();
    w.installEventFilter(&paints);
    QCoreApplication::processEvents();
}

// Milestones every 1 km, time marks every 30 minutes and the speed diagram, or none of them.
void extras(bool on)
{
    core::map_opts.vals_check[0] = on ? 1 : 0;   // time marks
    core::map_opts.vals_check[1] = on ? 1 : 0;   // milestones
    core::map_opts.vals_text[0] = "30";
    core::map_opts.vals_text[1] = "1";
    core::map_opts.zeigen_diag = on ? 1 : 0;
    core::map_opts.zeigen_diag_alt = 0;
}

void panel_set()
{
    map::panel.zeigen_w = map::panel.zeigen_r = 0;
    map::panel.zeigen_t = 1;
    map::panel.gesamt_t = 1;
    map::panel.massstab_akt = 0;   // the whole track in view
    panel_win->panel_put();
}

// The draw button, then the events until the window has painted the new picture.
void draw_and_paint()
{
    const int before = paints.n;
    panel_win->OK_Click(0);
    for (int i = 0; i < 1000 && paints.n == before; ++i) QCoreApplication::processEvents();
}

void BM_DrawButtonToPaintedPicture(benchmark::State& st)
{
    scene();
    extras(st.range(0) == 1);
    panel_set();
    draw_and_paint();
    for (auto _ : st) draw_and_paint();
    st.SetLabel(std::string(st.range(0) ? "milestones, time marks, diagram" : "track only") +
                (map::diag_mode ? " (diagram drawn)" : ""));
    if (boxes.boxes) st.SkipWithError("a message box was shown");
}
BENCHMARK(BM_DrawButtonToPaintedPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The drawing's own work on the window's backing store after such a run: the track layer and,
// with the extras, the track's labels (time marks, milestones) and the diagram, with a fresh
// hit grid and cold drawing caches, as a new drawing has them.
void BM_DrawingItself(benchmark::State& st)
{
    scene();
    const bool on = st.range(0) == 1;
    extras(on);
    panel_set();
    draw_and_paint();
    for (auto _ : st) {
        QPainter p(&map::zeich::instance().store());
        map::DrawRun r;
        r.painter = &p;
        r.screen.emplace(p, map::scale_ratio_x, map::scale_ratio_y);
        map::hit_grid.create(map::draw_w, map::draw_h);
        for (auto& pt : core::track_pts) pt.draw_x = 0;   // the transforms computed anew
        map::track_layer(r);
        if (on) {
            map::track_texts_draw(r);
            map::diag_draw(r, 0);
        }
        r.screen.reset();
    }
    if (boxes.boxes) st.SkipWithError("a message box was shown");
}
BENCHMARK(BM_DrawingItself)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One paint of the shown window (the backing store onto the screen).
void BM_OnePaint(benchmark::State& st)
{
    scene();
    extras(false);
    panel_set();
    draw_and_paint();
    map::zeich& w = map::zeich::instance();
    for (auto _ : st) w.repaint();
}
BENCHMARK(BM_OnePaint)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, &boxes); }
