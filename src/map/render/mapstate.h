// The state every map drawing shares: the view (scale, surface size, sheet margins and position,
// view corners), the hit grid of the last drawing, the table of calibrated maps with the
// current map's two calibration points, and the small overlay and panel values that the
// drawing services write for the map window and the map panel to show.
//
// Drawing coordinates are millimetres of paper at the scale 1 : zeich_scale, y growing downward;
// the value -1e20 in a drawing x marks a position that cannot be drawn.
#pragma once

#include "core/pos.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace map {

inline constexpr float no_xy = -1e20f;   // a position that cannot be drawn

// ---- view state ----------------------------------------------------------------------------
inline int32_t zeich_scale = 0;        // scale denominator; 0 = no view placed yet
inline float draw_w = 0, draw_h = 0;   // drawing surface in drawing units
inline int16_t sheet_off_x = 0;        // sheet margins: origin corner of the first sheet
inline int16_t sheet_off_y = 0;        //   is sheet_off_x right of the left edge, sheet_off_y above the bottom
inline int16_t sheet_scroll_x = 0;     // one sheet inside its margins
inline int16_t sheet_scroll_y = 0;
inline float sheet_step_x = 0;   // sheet position shown, in sheets from the first
inline float sheet_step_y = 0;
inline int32_t view_lat0 = 0, view_lon0 = 0;   // origin corner (south-west), semicircles
inline int32_t view_lat1 = 0, view_lon1 = 0;   // opposite corner
inline core::pos_rec view_mid;                 // view centre (calibration: the points' midpoint)

// ---- hit grid --------------------------------------------------------------------------------
// 16-bit cells indexed by drawing x and y rounded to whole units (-2 .. round(draw_w + 2) and
// -2 .. round(draw_h + 2)) and a layer: 0 occupancy, 1 waypoint index + 1, 2 map index + 1.
class HitGrid {
public:
    // A fresh grid for a surface of w by h drawing units, all cells 0.
    void create(float w, float h);
    void clear();   // no grid (every read is out of range)
    bool empty() const { return cells_.empty(); }
    int ub(int dim) const { return dim == 1 ? ub_x_ : ub_y_; }   // upper bounds of x (1) and y (2)
    static constexpr int lb = -2;                                // lower bound of x and y
    // Checked access: a cell outside the grid is the run-time error "Subscript out of range".
    int16_t& at(int x, int y, int layer);
    int16_t at(int x, int y, int layer) const;
    // Counts the calls of create and clear: an index built over the grid is only good while
    // this stays the same.
    unsigned generation() const { return generation_; }
private:
    int ub_x_ = -3, ub_y_ = -3;
    unsigned generation_ = 0;
    std::vector<int16_t> cells_;
};
inline HitGrid hit_grid;

// ---- maps ------------------------------------------------------------------------------------
// One calibrated map picture. Pixel coordinates count x right and y up from the picture's
// bottom-left corner: corner1 is pixel (0, 0), corner2 pixel (pic_w, pic_h).
struct karte_rec {
    std::string pic_path;               // picture file (native path)
    std::string cal_path;               // calibration file; empty marks a record to be dropped
    float rotation = 0;                 // degrees, -180 .. 180, against grid north
    float y_stretch = 1;                // factor on pixel y differences; always above 0
    int32_t pic_w = 0, pic_h = 0;       // picture size in pixels
    core::pos_rec corner1, corner2;     // positions of the bottom-left and top-right corners
    std::array<float, 4> corner_xy{};   // drawing x of corner 1, x of corner 2, y of corner 1, y of corner 2
    std::array<double, 4> edge{};       // crop edges right, bottom, left, top in pixels; <= 0 = not set
    float view_dist = 0;                // distance of the map's centre from the view centre
};
inline std::vector<karte_rec> karte(1);   // element 0 = the current map
inline int karte_anz = 0;                 // highest index in use, -1 = none
// Checked access to a map record (a bad index is the run-time error "Subscript out of range").
karte_rec& karte_at(int k);

// One calibration point: pixel position, geographic position and the name of the waypoint it
// was copied from (exactly 6 characters, blank-padded).
struct cal_pkt_rec {
    double px = 0, py = 0;
    core::pos_rec pos;
    std::string wp_name = std::string(6, ' ');
};
inline std::array<cal_pkt_rec, 2> cal_pkt;   // 0 = point 1 (red), 1 = point 2 (blue)

// 0 nothing known, 1 calibration file examined, 2 picture shown uncalibrated, 3 both points known.
inline int16_t cal_state = 0;
inline float map_stretch = 0;   // vertical stretch of the picture in percent
inline int16_t scan_dpi = 0;    // scan resolution, 0 = not given
inline std::string cal_file;    // calibration file of the current map (native path)
inline std::string karte_dir;   // picture of the current map (a file path, despite the name)

// The map panel's title box `karte_titel` and its label `karte_titel2` (Windows-1252). The panel
// shows them (and copies its box into karte_titel before a calibration file is written).
inline std::string karte_titel;
inline std::string karte_titel2;
inline std::function<void()> hook_titles_shown;

// The map window is shown (not hidden, not minimised); the map window fills it in.
inline std::function<bool()> hook_map_window_visible;
bool map_window_visible();

// ---- track diagram ---------------------------------------------------------------------------
inline int16_t diag_mode = 0;   // 0 no diagram, 1 speed, 2 altitude
struct DiagRect {
    float top = 0, bottom = 0, left = 0, right = 0;
};
inline DiagRect diag_rect;      // plot area of the diagram, drawing units
inline float win_scale_h = 0;   // height of the map window's drawing area in drawing units

// An overlay line of the map window (painted over the drawing, never into it).
struct OverlayLine {
    bool visible = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 1;    // device pixels
    int colour = 0;   // BGR
};
inline OverlayLine mark_d;                           // the diagram's cursor line
inline std::function<void()> hook_overlay_changed;   // the map window repaints its overlays

// ---- sheet scroll bars of the map panel ------------------------------------------------------
struct SheetScroll {
    int min = 0, max = 0, value = 0;
    std::string label;   // the sheet number shown beside the bar
    bool visible = false;
};
inline SheetScroll blatt_x, blatt_y;
inline bool scroll_busy = false;                       // set while scroll_set moves the bars
inline std::function<void()> hook_sheet_scroll_show;   // the panel copies blatt_x/blatt_y into its bars

// Back to the start: no view, one blank map, no calibration, hooks empty.
void map_render_reset();

}   // namespace map
