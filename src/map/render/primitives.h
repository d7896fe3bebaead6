// Small drawing services: a drawing surface in millimetres of paper, the clipped straight line,
// two number texts whose decimals depend on the value, and the track diagram's cursor line.
#pragma once

#include <optional>
#include <string>

class QPainter;

namespace map {

// Something the drawing can draw lines on: the map window's backing store or a printer page.
class Surface {
public:
    virtual ~Surface() = default;
    // A plain line between two points in drawing units, in the BGR colour.
    virtual void line(float x1, float y1, float x2, float y2, int colour) = 0;
};

// A QPainter seen in drawing units: one millimetre is px_per_mm_x by px_per_mm_y device pixels.
// Lines are `draw_width` device pixels wide whatever the scale (0 solid, 1 dashed, 2 dotted).
class PainterSurface : public Surface {
public:
    PainterSurface(QPainter& p, double px_per_mm_x, double px_per_mm_y);
    QPainter& painter() { return p_; }
    int draw_width = 1;
    int draw_style = 0;
    void line(float x1, float y1, float x2, float y2, int colour) override;
private:
    QPainter& p_;
};

// Draws the part of the segment that lies in 0..draw_w by 0..draw_h (each end cut once per
// edge test; a segment along an edge or wholly beside the area is not drawn).
void draw_line(Surface& target, float x1, float y1, float x2, float y2, int colour);

// Number texts of the diagram, the labels and the status lines, with the user's regional decimal
// separator (platform::decimal_regional).
std::string num_text_mag(float v);   // "0.000" below 1, "0.00" below 10, else "0.0"
std::string num_text_20(float v);    // "0.0 " below 20, else "0 "

// The diagram's cursor line mark_d at x (only while the map window is visible): unless
// move_only it is hidden and given the marker width first, then placed at x >= 0 from the top
// of the diagram's plot area to the bottom of the window in the colour (blue by default) and
// shown; with move_only a shown line only slides to x.
void diag_cursor(float x, std::optional<int> colour, bool move_only);

}   // namespace map
