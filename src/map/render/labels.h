// Small services of the map drawing and the placement of its point labels.
//
// The services: the speed at a track point averaged over the speed filter's time window, the
// label text of a waypoint, a small triangle at a drawing point and the cut of a segment at a
// vertical line.
//
// Label placement: every label that belongs to a point (waypoint labels, route leg, total and
// name labels, track time marks, milestones and point texts) is placed by wp_symbol_draw. It
// looks for a free place for the label's box around the point in rings of growing distance,
// twelve places per ring, reading layer 0 of the hit grid as the record of what is drawn
// already; a label away from its point gets a black leader line; the placed box is marked in
// the hit grid (layer 0 + 1, layer 1 the waypoint index + 1) so that later labels keep clear of
// it and a click on a waypoint's label finds the waypoint. The route layer queues its labels
// with wp_symbol_part; the waypoint layer draws the queue once every waypoint disc is in the
// hit grid.
#pragma once

#include "map/render/drawing.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace map {

// ---- values one drawing leaves for its later steps ------------------------------------------------
// How the track layer coloured the track: 0 by sections, 1 by the speed limit, 2 by the altitude
// limit (read by the track tools and the diagram).
inline int track_col_mode = 0;
inline int16_t drawn_any = 0;           // an object of the drawing lies inside the drawing area
inline int label_miss = 0;              // waypoint labels without a free place in the second pass
inline std::string route_names_shown;   // names of the routes drawn under "nur markierte", " / " joined

// ---- track speed and waypoint label texts -------------------------------------------------------
// Speed at track point i in the user's speed unit over the speed filter's window (60 s, 300 s,
// else from the previous point), 0 when there is no time span; `text` gets " " and text 4770
// with the span ("59 s", "1 min") when there is one.
float track_speed_calc(int i, std::string& text);
float track_speed(int i);
// The same from the track's running distances (track_dist_prefix: entry k is the distance from
// point 0 to point k along the track), for a layer that needs the speed at every point.
std::vector<double> track_dist_prefix();
float track_speed(int i, const std::vector<double>& prefix);
// "12.3 km/h" and the span text.
std::string track_speed_text(int i);
// A label text: the text without blanks at both ends, followed directly by the altitude in the
// user's altitude unit, a blank and the unit's name (alt -32768: no altitude).
std::string wp_label_text(const std::string& text, int16_t alt);
std::string wp_label(int i);

// ---- small drawing services ------------------------------------------------------------------
// A black triangle with its tip up, 4 drawing units wide, centred on (x, y); when printing also
// one of half the size on the printed page in print_draw_col.
void point_mark(DrawRun& r, float x, float y, bool printing);
// Replaces the segment by its line's piece between x = xc and x = 0 (nothing when x1 = x2).
void line_clip_x(float& x1, float& y1, float& x2, float& y2, float xc);

// ---- label placement ---------------------------------------------------------------------------
// Places and draws a label of text 1 (the current font, r.font_size) and text 2 (the small font;
// its first TAB breaks it into two lines) at the point (x, y). mode 0 searches the rings up to
// one line height, modes 1 and 2 up to 0.9 draw_h (mode 2 starting at one line height; with the
// panel's "Textueberschneidungen zulassen" ticked a label without place is drawn one unit right
// of the point on yellow). index: the waypoint the label belongs to, -1 none. True when the
// label was placed without overlap.
bool wp_symbol_draw(DrawRun& r, const std::string& t1, const std::string& t2, float x, float y, int mode,
                    int index, int16_t print_flag);
// A label's lines and box as wp_symbol_draw measures them (trimmed, text 2 split at its first TAB,
// measured on the surface of the run's fonts and printing), kept so that a label tried again in a
// later pass is not composed and measured twice.
struct LabelBox {
    std::string t1, line1, line2;
    bool has_t2 = false, two_lines = false;
    float w1 = 0;         // width of text 1
    float L = 0;          // line height of the current font (also for an empty text 1)
    float h1 = 0;         // height of text 1's line, 0 without text 1
    float hs = 0;         // line height of the small font
    float w_l1 = 0, w_l2 = 0;
    float W = 0, H = 0;   // the box
};
// False when both texts are empty (nothing to place).
bool label_box(DrawRun& r, std::string_view t1, std::string_view t2, bool printing, LabelBox& b);
// wp_symbol_draw with the box measured already (with the same fonts).
bool label_place(DrawRun& r, const LabelBox& b, float x, float y, int mode, int index, int16_t print_flag);
// While one of these lives, wp_symbol_draw answers "is this place free?" from a bit per cell of
// layer 0 of the hit grid (built at the first label placed under it, kept up to date by the label boxes
// wp_symbol_draw marks) instead of reading the cells one by one; the places tried and the place
// chosen stay the same. Only for a stretch of drawing in which nothing but wp_symbol_draw writes
// layer 0 (the label passes); a new or cleared hit grid turns it off. They nest.
class LabelIndex {
public:
    LabelIndex();
    ~LabelIndex();
    LabelIndex(const LabelIndex&) = delete;
    LabelIndex& operator=(const LabelIndex&) = delete;

    // Built from the grid as it is at the first label placed under it (a pass without labels
    // costs nothing).
    void build();
    bool built = false;
    unsigned generation = 0;        // the hit grid's generation it was built from
    int width = 0, height = 0;      // cells per row and rows (the grid from -2 on)
    int words = 0;                  // 64-bit words per row
    std::vector<uint64_t> bits;     // bit (x + 2) of row (y + 2): layer 0 at (x, y) is not 0
    // Per box height b, for each cell (bits' numbering, row * width + column): the longest run of
    // free cells rightwards (at most 65535) from any of the cells up to two right and two down of
    // it, in the band of b rows starting at that cell's row; worked out at the first label that
    // asks for b. Cells only fill up while the index lives, so a run found later is never longer:
    // a box that needs a longer run of free cells from there is never free.
    // blocks: the largest entry of each 8 x 8 block of cells (row of blocks * block_cols + block);
    // down: as cells, but from the cell's own column only (up to two down).
    struct FreeRuns {
        int height = 0;
        std::vector<uint16_t> cells, blocks, down;
    };
    const FreeRuns* free_runs(int b, bool make);   // null: none yet and make false
    std::deque<FreeRuns> runs_by_height;   // deque: the answers stay put
    int block_cols = 0;
    LabelIndex* outer = nullptr;
};

// The waypoint discs of the drawing (centre and radius in drawing units, as drawn on the surface
// the labels are measured for), which the leader lines keep out of: a place whose leader would
// pass inside the disc of another waypoint is not free, unless the label's own point lies inside
// that disc too (two waypoints closer than a radius). The cells of the hit grid cannot say this:
// a diagonal step reads its cell and the four beside it, not the corner cells, and two waypoints
// may share one cell. Added by the waypoint layer as it marks the discs; they belong to the hit
// grid they were added to (a new grid starts without discs).
void label_disc_add(float x, float y, float radius);
void label_discs_clear();

// The label queue: text 1 = TAB empties it; both texts empty draws it (in the order queued, c =
// the drawing's print_flag) and empties it; otherwise the label is queued with c as its colour.
void wp_symbol_part(DrawRun& r, const std::string& t1, const std::string& t2, float x, float y, int c);

struct queued_label {
    std::string t1, t2;
    float x = 0, y = 0;
    int colour = 0;
};
const std::vector<queued_label>& label_queue();

// Every value of this file back to the start (tests).
void labels_reset();

}   // namespace map
