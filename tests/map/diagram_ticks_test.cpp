// The time axis of the track diagram over short spans: every tick's label names its own moment,
// so two ticks never read the same and a tick at 30 s does not read as 0:00.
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

class DiagramTicks : public maptest::MapTest {
protected:
    void TearDown() override
    {
        map::drawing_reset();
        map::diag_mode = 0;
        MapTest::TearDown();
    }
};

}   // namespace

TEST_F(DiagramTicks, ShortTimeSpansGiveEachTickItsOwnLabel)
{
    // span in seconds, the tick step the axis takes (30 s below 5 min, 10 s below 1 min)
    for (int span : {45, 135, 150, 290}) {
        SCOPED_TRACE(span);
        core::track_resize(9);
        for (int i = 0; i <= 9; ++i) {
            core::track_rec& p = core::track_pts[size_t(i)];
            p.pos = pos(47.0 + 0.001 * i, 8.0);
            p.time = 1000000 + span * i / 9;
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
        const double step = map::diag_tick_step(span, 2);
        std::vector<std::string> ticks;
        std::string all;
        for (const std::string& t : dev.engine.texts) all += "[" + t + "]";
        // the tick labels are the texts with a colon, drawn in order from 0
        for (const std::string& t : dev.engine.texts)
            if (t.find(':') != std::string::npos && t != "hh:mm") ticks.push_back(t);
        const size_t n = size_t(span / step) + 1;
        ASSERT_GE(ticks.size(), n) << all;
        const std::set<std::string> distinct(ticks.begin(), ticks.begin() + long(n));
        EXPECT_EQ(distinct.size(), n) << all;
        // the tick at one step reads its seconds
        EXPECT_NE(ticks[1].find(std::to_string(int(step))), std::string::npos) << all;
    }
}
