// Progress pie of a receiver transfer, drawn on the job window: a round pie that fills
// clockwise from twelve o'clock. Drawing only ever adds sectors.
#pragma once

#include <QColor>

class QImage;

namespace rlink {

// The pie's geometry and colours, and its one piece of state.
struct PieState {
    float x = 0, y = 0, r = 0;   // centre and radius (pixels)
    QColor line{0, 0, 0};
    QColor fill{0, 0, 128};
};

// True once the first quarter (twelve to three o'clock) has been drawn for the current pie.
inline bool pie_quarter = false;

// The drawing steps for a fraction done (0 to 1) onto a surface.
void pie_draw(QImage& surface, const PieState& st, float fraction);

// Draws the pie of the running job on the job window's drawing area (centre and radius as the
// window set them when it was loaded).
void gar_pie(float fraction);

}   // namespace rlink
