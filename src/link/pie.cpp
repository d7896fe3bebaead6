/*
 * Draws a transfer's progress pie by painting filled sectors onto an image. gar_pie takes the
 * centre, radius and colours from the job window's canvas, hands them to pie_draw and refreshes
 * the window. pie_quarter, shared across calls, records whether the first quarter is already
 * painted.
 */
#include "link/pie.h"

#include "core/progress.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace rlink {

namespace {

constexpr double pi = 3.14159265358979323846;

// A filled sector of the round pie between two angles (radians, counter-clockwise from three
// o'clock).
void sector(QPainter& p, const PieState& st, double a1, double a2)
{
    QRectF box(st.x - st.r, st.y - st.r, 2.0 * st.r, 2.0 * st.r);
    // Qt counts angles in sixteenths of a degree, so π/2 becomes 1440.
    int start = int(std::lround(a1 * 180.0 / pi * 16.0));
    int span = int(std::lround((a2 - a1) * 180.0 / pi * 16.0));
    p.drawPie(box, start, span);
}

}   // namespace

void pie_draw(QImage& surface, const PieState& st, float fraction)
{
    // A fraction of at most 1% starts a new pie.
    if (fraction <= 0.01f) {
        pie_quarter = false;
        return;
    }
    if (fraction > 1.0f) fraction = 1.0f;
    double f = fraction;
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(st.line);
    p.setBrush(st.fill);
    if (f <= 0.25) {
        // For f = 0.1 this spans 54° to 90°, the tenth clockwise from twelve o'clock.
        sector(p, st, 2.0 * pi * (0.25 - f), pi / 2.0);
        pie_quarter = false;
    } else {
        if (!pie_quarter) {
            sector(p, st, 0.0001, pi / 2.0);
            pie_quarter = true;
        }
        // For f = 0.5 this spans 270° to 360°, six round to three o'clock.
        if (f > 0.255) sector(p, st, 2.0 * pi * (1.25 - f), 2.0 * pi);
    }
}

void gar_pie(float fraction)
{
    core::JobWindow& op = core::job_window();
    const core::JobCanvas c = op.canvas();
    if (!c.image) return;
    PieState st;
    st.x = c.pie_x;
    st.y = c.pie_y;
    st.r = c.pie_r;
    st.fill = c.fill;
    st.line = c.line;
    pie_draw(*c.image, st, fraction);
    op.refresh();
}

}   // namespace rlink
