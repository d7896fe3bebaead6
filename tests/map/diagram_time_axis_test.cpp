// The time axis of the track diagram over spans from under a minute to days: every tick drawn
// reads its own moment since the start (hours and minutes; the seconds too where the step is
// not whole minutes; days before the hours from one day on), in order, no two alike.
#include "map_util.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/track.h"
#include "map/render/diagram.h"
#include "map/render/drawing.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using maptest::pos;

// A paint device that keeps the texts drawn on it.
class TextEngine : public QPaintEngine {
public:
    std::vector<std::string> texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem& t) override { texts.push_back(t.text().toStdString()); }
    Type type() const override { return QPaintEngine::User; }
};
class TextDevice : public QPaintDevice {
public:
    TextEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<TextEngine*>(&engine); }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 1116;
        case PdmHeight: return 790;
        case PdmWidthMM: return 279;
        case PdmHeightMM: return 197;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

class DiagramTimeAxis : public maptest::MapTest {
protected:
    void TearDown() override
    {
        map::drawing_reset();
        map::diag_mode = 0;
        MapTest::TearDown();
    }
};

// The moment t (seconds) as a clock reading: "h:mm", "h:mm:ss" with seconds, "Nd hh:mm" from a
// day on (laid out by hand, not by the program's duration text).
std::string reading(long t, bool seconds)
{
    char buf[40];
    const long d = t / 86400, h = t % 86400 / 3600, m = t % 3600 / 60, s = t % 60;
    if (d > 0) std::snprintf(buf, sizeof buf, "%ldd%02ld:%02ld", d, h, m);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", h, m);
    std::string r = buf;
    if (seconds) {
        std::snprintf(buf, sizeof buf, ":%02ld", s);
        r += buf;
    }
    return r;
}

}   // namespace

TEST_F(DiagramTimeAxis, EveryTickReadsItsOwnMomentOverEverySpan)
{
    // span (seconds) and the tick step the axis takes for it
    const struct {
        long span, step;
    } rows[] = {{50, 10},       {150, 30},      {290, 30},       {500, 60},       {1500, 120},
                {3000, 300},    {5400, 600},    {15000, 1800},   {30000, 3600},   {80000, 7200},
                {150000, 14400}, {300000, 86400}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.span);
        EXPECT_EQ(map::diag_tick_step(double(row.span), 2), double(row.step));
        core::track_resize(9);
        for (int i = 0; i <= 9; ++i) {
            core::track_rec& p = core::track_pts[size_t(i)];
            p = core::track_rec{};
            p.pos = pos(47.0 + 0.001 * i, 8.0);
            p.time = int32_t(1000000 + row.span * i / 9);
            p.alt = int16_t(400 + 10 * i);
        }
        TextDevice dev;
        QPainter painter(&dev);
        map::drawing_reset();
        map::DrawRun r;
        r.painter = &painter;
        r.screen.emplace(painter, 4, 4);
        map::scale_ratio_x = map::scale_ratio_y = 4;
        map::draw_w = 278.9f;
        map::diag_band_h = 197.4f / 5;
        map::draw_h = 197.4f - map::diag_band_h;
        map::sheet_off_x = 14, map::sheet_off_y = 8;
        map::diag_mode = 2, map::diag_axis = 2;
        map::diag_draw(r, 0);
        r.screen.reset();
        painter.end();
        const bool secs = row.step % 60 != 0;
        std::vector<std::string> want;
        for (long t = 0; t <= row.span; t += row.step) want.push_back(reading(t, secs));
        want.push_back(reading(row.span, secs));   // the axis's end
        std::string all;
        for (const std::string& t : dev.engine.texts) all += "[" + t + "]";
        // the texts drawn with a colon, apart from the unit name, are the tick labels, in order
        std::vector<std::string> got;
        for (const std::string& t : dev.engine.texts)
            if (t.find(':') != std::string::npos && t != "hh:mm" && t != "hh:mm:ss") got.push_back(t);
        ASSERT_GE(got.size(), 3u) << all;
        // each label drawn is the next of the wanted ones (a label that would overlap another may
        // be left out)
        size_t at = 0;
        for (const std::string& g : got) {
            while (at < want.size() && want[at] != g) ++at;
            EXPECT_LT(at, want.size()) << "label " << g << " out of order or wrong; drawn: " << all;
            ++at;
        }
        EXPECT_EQ(got.front(), reading(0, secs)) << all;
        // no two ticks read alike (the axis's end may repeat the last tick when the step divides
        // the span)
        std::vector<std::string> ticks;
        for (const std::string& g : got)
            if (g != reading(row.span, secs)) ticks.push_back(g);
        const std::set<std::string> distinct(ticks.begin(), ticks.end());
        EXPECT_EQ(distinct.size(), ticks.size()) << all;
    }
}
