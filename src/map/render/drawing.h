// The drawing routine `zeich_zeichnen` and what its set-up layers share: the mode flags of the
// map window, the map panel's controls as the drawing reads and writes them, the window it
// draws on (an interface the map window implements), the label output, the point marker and
// rubber bands (overlays over the drawing, never painted into it) and the view geometry.
//
// One run: set-up of the current map, the view extent and centre, the sheet and window
// geometry with the scale, then the later layers (pictures, grid, objects, finish), which are
// slots that their own code fills in. The run yields to the event loop between layers; a
// request while it runs becomes one restart, an abort request ends it at the next yield.
#pragma once

#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "platform/printer.h"

#include <QImage>
#include <QSize>
#include <QPoint>
#include <QRectF>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace map {

// ---- mode flags of the map window --------------------------------------------------------------
// (zeich_state is app::zeich_state, shared with the main window)
inline bool zeich_busy = false;   // a drawing or print run is in progress
inline int16_t abbruch = 0;       // 0 run, -1 stop, -2 stop and draw again
inline float maus_x = -1, maus_y = 0;
inline int16_t mark_mode = 0;     // object blinking step (0 off)
inline bool map_reshow = false;   // a map picture lies under the drawing
inline int16_t blink_phase = 0;
inline bool cal_mode = false;
inline bool pos_mode = false;
inline bool edit_mode = false;
inline bool preview_pending = false;
inline int16_t drag_mode = 0;
inline int16_t wp_hit = -1, tp_hit = -1;
inline bool zeich_loaded = false;
inline bool zeich_st_loaded = false;
inline int16_t play_run = 0;

// ---- geometry of the last drawing ----------------------------------------------------------------
inline float print_area_w = 0, print_area_h = 0;     // printable sheet in landscape, mm
inline float zeich_w = 0, zeich_h = 0;               // map window's outer size after shaping (pixels)
inline float scale_ratio_x = 0, scale_ratio_y = 0;   // window pixels per drawing unit
inline int16_t diag_axis = 0;
inline float diag_band_h = 0;
inline int32_t massstab_auto = 0;

// ---- the map panel's controls the drawing reads and writes -------------------------------------
// The stored display options are core::map_opts; these are the panel's other controls.
struct PanelState {
    int zeigen_w = 1, zeigen_r = 0, zeigen_t = 1, zeigen_k = 0;   // layers shown
    int gesamt_w = 0, gesamt_r = 0, gesamt_t = 0, gesamt_k = 0;   // frame the view by
    int massstab_akt = 0;                                         // 0 overview, 1 typed scale, 2 zoom/pan by mouse
    std::string massstab_feld = "1 : 50 000";
    bool ok_alle = false;         // "all sheets"
    bool ok_leer = false;         // "also empty sheets": a printed sheet with nothing on it is printed too
    bool ueber_visible = false;   // the box "allow overlapping labels" is offered
    bool print_ok = true;   // the print button may show: false from a change of what a sheet shows to the next drawing
    bool busy = false;      // draw/print buttons hidden, abort shown, menus off
    bool quer_enabled = true;
    std::string aktion;   // status label
};
inline PanelState panel;
// The panel copies its controls into `panel` (and core::map_opts) / shows them again.
inline std::function<void()> hook_panel_get;
inline std::function<void()> hook_panel_put;
// Routes whose line is selected in the panel's route list (count, selected(i)).
inline std::function<int()> hook_route_list_count;
inline std::function<bool(int)> hook_route_list_selected;
// The Edit Track popup menus shown or hidden; the marked section shown (mode, from, to).
inline std::function<void(bool)> hook_st_menu_show;
inline std::function<void(int, int, int)> hook_mark_bereich;
// The point of the Edit Track panel's point scroll bar while that frame is shown, else -1.
inline std::function<int()> hook_edit_point;

// ---- the window the drawing paints on ------------------------------------------------------------
// Sizes are pixels; the window's outer size is what the user drags.
class DrawWindow {
public:
    virtual ~DrawWindow() = default;
    virtual bool minimized() const = 0;
    virtual bool maximized() const = 0;
    virtual QSize outer() const = 0;
    virtual void set_outer(QSize s) = 0;
    virtual QPoint position() const = 0;
    virtual void move_to(QPoint p) = 0;
    virtual QSize screen() const = 0;                        // available area of the window's screen
    virtual QSize inner() const = 0;                         // drawing area in pixels
    virtual void close_window() = 0;                         // hide (the window stays loaded)
    virtual void set_caption(const std::string& text) = 0;   // Windows-1252
    virtual QImage& store() = 0;                             // backing store of the drawing area
    virtual void store_changed() = 0;                        // repaint it
    virtual double logical_dpi() const = 0;
    // Hides the bare map picture that the blinking lays over the objects.
    virtual void bare_map_hide() {}
    // A drawing finished (the view may have moved): what the window shows about the old view
    // (the cursor position) is renewed or cleared.
    virtual void drawing_done() {}
};
inline DrawWindow* draw_window = nullptr;
// The running drawing's painter on the store while it holds it (a second painter cannot begin on
// the store then): the range marking that the drawing's finish runs paints through it.
inline QPainter* store_painter = nullptr;

// The printer set-up of the printing subsystem: lets the user choose the printer (when `choose`),
// sets the orientation; false when no printer was chosen. Unset: nothing is printed.
inline std::function<bool(bool landscape, bool choose)> hook_printer_setup;
// Set by a print run whose printer choice or page check was declined (nothing printed).
inline bool printer_declined = false;

// ---- one run -------------------------------------------------------------------------------------
struct DrawRun {
    int16_t print_flag = 0;
    std::string status_text;
    bool landscape = true;
    QPainter* painter = nullptr;                   // on the backing store
    std::optional<PainterSurface> screen;          // the backing store in mm
    std::unique_ptr<platform::PrintDoc> doc;       // the printed sheet, when printing
    std::optional<PainterSurface> paper_surface;   // its page in mm (the document's own painter)
    PainterSurface* paper = nullptr;               // that page, while a sheet is printed
    float x_extent = 0, y_extent = 0;              // metres of the view area
    // The window's current font (points, bold) and fore colour (BGR) that draw_text writes with.
    double font_size = 8;
    bool font_bold = false;
    int fore = 0;
    double paper_font_size = 8;   // the printer's text size in points
    double text_dpi = 0;          // the window's dpi its texts are measured at, read once per run
    bool restart = false;         // the finish asks for the overview: start over at once
    // Where the north arrow stands with its "N" (drawing units), on the window and on the
    // printed sheet (their fonts differ): the title keeps clear of it.
    std::optional<QRectF> arrow_window, arrow_paper;
};
// The later layers in the order the drawing runs them (pictures; grid, scale bar; tracks,
// routes, waypoints; time marks and texts; finish). Their owners fill them in.
enum DrawLayer { layer_pictures, layer_grid, layer_objects, layer_track_texts, layer_finish, layer_count };
inline std::array<std::function<void(DrawRun&)>, layer_count> draw_layers;

// Ends the run at once (to its finish); thrown by draw_yield.
struct DrawStop {};
// Handles pending events and ends the run when a stop or restart was requested.
void draw_yield();
// Calls draw_yield at most every half second of a long pass. The clock is read on every 32nd
// tick only: a tick comes per point, and reading the clock cost more than the point's drawing.
class DrawPacer {
public:
    DrawPacer();
    void tick();
private:
    double last_;
    unsigned n_ = 0;
};
// Shows the text in the map panel's status label.
void draw_status(const std::string& text);

// Draws the whole view on the map window (print_flag 0) or one sheet on the printer (1).
void zeich_zeichnen(int16_t& print_flag);
inline void zeich_zeichnen0()
{
    int16_t f = 0;
    zeich_zeichnen(f);
}

// Text width and height of a text in drawing units at the window's font size `pt` (screen
// points, as the window's text measures; they depend on the window's size).
QSizeF text_size(const std::string& text, double pt = 8, bool bold = false);
// The same on the surface drawn on: the printer page at the run's printer size when printing,
// else the window at the run's font.
QSizeF text_size(DrawRun& r, const std::string& text, bool printing);
// Discards the run's printed sheet, if any (no page comes out).
void sheet_discard(DrawRun& r);

// ---- label output -------------------------------------------------------------------------------
// Writes the text with its top-left corner at (x, y) over a filled box of colour back (BGR), in
// the run's current font and fore colour.
void draw_text(DrawRun& r, const std::string& text, float x, float y, bool printing, int back);
// Writes a label unless it runs into the label written just before it; true when written.
bool draw_text_at(DrawRun& r, const std::string& text, float x, float y, bool printing);
void draw_text_at_reset();
inline int print_draw_col = 0;

// ---- point marker and rubber bands (overlays) ------------------------------------------------------
struct OverlayRect {
    bool visible = false;
    float x = 0, y = 0, w = 0, h = 0;
    int colour = 0;
};
struct Marker {
    std::array<OverlayLine, 4> l;   // 0 horizontal, 1 vertical, 2 and 3 wider under them
    std::array<OverlayRect, 2> k;   // frame round the point
    OverlayRect q;                  // filled dot
};
inline Marker marker;
inline std::array<OverlayLine, 4> borderline;   // map edges while calibrating
inline OverlayLine rubber_line;                 // drag_line
inline int rubber_line_style = 0;               // 0 solid, 2 dotted
inline OverlayRect rubber_rect;                 // drag_rect

void mark_show(float x, float y, bool dot, std::optional<int> colour, bool keep);
void drag_line(float x, float y);
void drag_rect(float x, float y, int colour);
void drag_reset();
void bbox_add(const core::pos_rec& p, core::pos_rec& lo, core::pos_rec& hi);
void hit_grid_set(int x, int y, int16_t value);

// ---- view memory and caption -----------------------------------------------------------------------
// The caption of a scale: "1 : 25 000".
std::string scale_caption(int32_t scale);
void view_memory_reset();

// Everything of this file back to the start (tests).
void drawing_reset();

}   // namespace map
