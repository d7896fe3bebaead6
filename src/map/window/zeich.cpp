/*
 * The map window: it paints the drawing's backing image, during blinking the bare map picture, and
 * over them the overlay lines and boxes, scaled from drawing units by scale_ratio_x and
 * scale_ratio_y. Form_Load sizes and places it from the [Main] "pos_map" setting, registers it as
 * draw_window and starts the one-second blink timer. Each tick of blink_Timer flips blink_phase,
 * steps mark_mode and either places the calibration marker and map edges or toggles the point
 * marker's parts, then repaints. Form_Resize, run from resize and window-state events, keeps the
 * sheet's shape or redraws after a maximise. Keys become numeric codes for Form_KeyDown, which
 * passes them to hooks, and mouse events go to mouse_event.
 */
#include "map/window/zeich.h"

#include "app/shell.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "geo/postext.h"
#include "map/render/mapstate.h"
#include "map/render/pictures.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/place.h"
#include "platform/vb.h"
#include "map/window/cal_state.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace map {

void zeich::unload()
{
    // draw_window is cleared only while it is this instance, so another window set as the drawing
    // window stays in place.
    if (inst_ && draw_window == inst_) draw_window = nullptr;
    SingleInstance::unload();
}

zeich::zeich() : QWidget(nullptr, Qt::Window)
{
    setObjectName("zeich");
    setProperty("Form", "zeich");
    setFocusPolicy(Qt::StrongFocus);
    // The label and the timer are children of the window and go with it; the timer first runs in
    // Form_Load.
    pos = new QLabel(this);
    pos->setObjectName("pos");
    pos->setAutoFillBackground(true);
    blink = new QTimer(this);
    blink->setInterval(1000);
    connect(blink, &QTimer::timeout, this, [this] { blink_Timer(); });
    mouse_attach(this);
}

void zeich::Form_Load()
{
    core::form_texts_set(this);
    wp_hit = -1, tp_hit = -1;
    zeich_loaded = true;
    platform::place_kept(*this);
    // [Main] "pos_map": left, top and size in twips.
    std::string s = core::ini_get("Main", "pos_map");
    double left = 0, top = 0, size = 0;
    const bool placed = !s.empty();
    if (placed) {
        // str_token takes the leading space-separated token off s, so left, top and size are read
        // in order; an unreadable number counts as 0.
        left = core::ini_number(core::str_token(s, ' ')).value_or(0);
        top = core::ini_number(core::str_token(s, ' ')).value_or(0);
        size = core::ini_number(s).value_or(0);
    }
    const double sw = platform::screen_width_twips(), sh = platform::screen_height_twips();
    // An unset or small size (below a sixth of the screen width) falls back to the screen height,
    // then it is capped at the screen width: on a screen of 19200 × 10800 twips a size of 2000
    // becomes 10800.
    if (size < sw / 6) size = sh;
    if (size > sw) size = sw;
    zeich_w = float(size);
    zeich_h = float(size * 0.707);
    // The flag makes the Form_Resize called from this resize only place the label, with no
    // reshaping or redraw.
    resize_busy = true;
    resize(platform::twips_to_px_x(size), platform::twips_to_px_y(size * 0.707));
    resize_busy = false;
    // Without a stored position the window stays where place_kept put it.
    if (placed) platform::place_on_screen(*this, left, top);
    pos->setVisible(core::map_opts.pos_zeig_on != 0);
    draw_window = this;
    blink->start();
}

void zeich::Form_Activate()
{
    // The map panel's Form_Activate turns 2 back into 1, so the state follows which of the two
    // windows was last activated.
    if (app::zeich_state == 1) app::zeich_state = 2;
}

void zeich::pos_place()
{
    // The label's bottom edge goes to the drawn map's height in pixels when a drawing exists,
    // otherwise to the window's bottom.
    const int label_h = pos->sizeHint().height();
    pos->move(width() - pos->width(),
              int(std::lround((draw_h > 0 && scale_ratio_y > 0 ? draw_h * scale_ratio_y : height()) - label_h)));
}

void zeich::Form_Resize()
{
    pos_place();
    if (resize_busy) return;
    // 1 minimised, 2 maximised, 0 normal.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (zeich_busy) {
        // A resize by the user while a drawing runs: draw again once it has finished.
        if (state != 1) zeich_zeichnen0();
        return;
    }
    // Entering or leaving the maximised state redraws at the new size; a minimise redraws nothing.
    if (state == 2 || last_window_state == 2) {
        if (state != 1) zeich_zeichnen0();
    } else if (state == 0) {
        resize_busy = true;
        const int quer = core::map_opts.quer;
        // Any other quer value leaves the size as the user set it.
        if (quer == 0 || quer == 1) {
            // The sheet's shape, no taller than the screen leaves room for (a portrait sheet
            // of the window's width would often be).
            const double ratio = quer == 1 ? 0.707 : 1 / 0.707;
            // quer 1 gives h = 0.707 w, quer 0 gives h = w / 0.707: a width of 800 gives 1132 in
            // portrait, and with 1000 pixels of room that becomes h 1000, w 707.
            int w = width(), h = int(std::lround(w * ratio));
            const int room = screen().height();
            if (h > room && room > 0) {
                h = room;
                w = int(std::lround(h / ratio));
            }
            resize(w, h);
        }
        resize_busy = false;
    }
    // Kept so that the next change can tell that the window is leaving the maximised state.
    last_window_state = state;
}

void zeich::Form_KeyDown(int key, int /*shift*/)
{
    switch (key) {
    // Backspace and Delete ask the deletion hook for kind 0.
    case 8:
    case 46:
        if (hook_loesch) hook_loesch(0);
        break;
    // Shift, Control, Alt and F1 are ignored, so they do not bring the panel forward.
    case 16:
    case 17:
    case 18:
    case 112: break;
    // Escape stops playback and asks a running drawing to stop, as the panel's abort button does.
    case 27:
        play_run = 0;
        abbruch = -1;
        break;
    default:
        // Any other key brings the map panel to the front.
        if (hook_panel_activate) hook_panel_activate();
    }
}

namespace {
// A fraction of a drawing distance; 0 when the size is 0 (nothing to place).
float along(float from, float to, double part, double size)
{
    // Otherwise linear: from 10 to 110 with part 25 of size 100 gives 35.
    if (size == 0) return from;
    return float(from + (to - from) * (part / size));
}
}   // namespace

void zeich::blink_Timer()
{
    // The preview runs once per pending request, and only while cal_state is 3.
    if (preview_pending && cal_preview_due()) {
        preview_pending = false;
        if (cal_state == 3 && hook_cal_preview) hook_cal_preview();
    }
    // Phases 1 and 2 swap on each tick (3 − 1 = 2, 3 − 2 = 1); phase 0 means no blinking and stays
    // 0.
    if (blink_phase >= 1 && mark_mode != 1) blink_phase = int16_t(3 - blink_phase);
    if (mark_mode != 0 && map_reshow) {
        // mark_mode counts down and wraps from 0 to 2, so it alternates 2, 1, 2, 1; a start at 3
        // passes 2 first.
        if (--mark_mode == 0) mark_mode = 2;
    }
    // i is 0 or 1 in phases 1 and 2, −1 without blinking.
    const int i = blink_phase - 1;
    if (cal_mode) {
        if (i < 0 || i > 1) return;
        std::string z, e, n;
        geo::pos_to_grid_text(view_mid, z, e, n, 0);
        float swx = 0, swy = 0, nex = 0, ney = 0;
        wgs_to_xy(karte[0].corner1, swx, swy, 0);
        wgs_to_xy(karte[0].corner2, nex, ney, 0);
        // A corner that cannot be placed ends the tick with no repaint.
        if (swx == no_xy || nex == no_xy) return;
        const auto lx = [](int k) { return hook_cal_x_label ? hook_cal_x_label(k) : std::string(); };
        const auto ly = [](int k) { return hook_cal_y_label ? hook_cal_y_label(k) : std::string(); };
        // The label's position a over its size is the fraction of the way from the south-west to
        // the north-east corner; a size of 0 ends the tick.
        const PixelLabel px = pixel_label(lx(i));
        if (px.size == 0) return;
        const PixelLabel py = pixel_label(ly(i));
        if (py.size == 0) return;
        mark_show(along(swx, nex, px.a, px.size), along(swy, ney, py.a, py.size), false, std::nullopt, false);
        // The map edges need the picture's size from point 1's labels; without it they stay hidden.
        const double W0 = pixel_label(lx(0)).size, H0 = pixel_label(ly(0)).size;
        for (int k = 0; k < 4; ++k) {
            OverlayLine& l = borderline[size_t(k)];
            const double edge = karte[0].edge[size_t(k)];
            // Odd k give horizontal lines across the drawing width at a y position, even k
            // vertical lines over the full height.
            const bool odd = k % 2 == 1;
            const double size = odd ? H0 : W0;
            if (odd) {
                const float y = along(swy, ney, edge, size);
                l.x1 = 0, l.y1 = y, l.x2 = draw_w, l.y2 = y;
            } else {
                const float x = along(swx, nex, edge, size);
                l.x1 = x, l.y1 = 0, l.x2 = x, l.y2 = draw_h;
            }
            // An edge shows only with a positive offset and a known size, and then in point 0's
            // phase or while mark_mode runs.
            l.visible = edge > 0 && size != 0 && (mark_mode != 0 || i == 0);
        }
    } else if (blink_phase != 0) {
        // Point blinking: phase 2 shows the filled box (if it has a width and a placed x) and the
        // lines, phase 1 the two outline boxes, and mark_d turns white in phase 1.
        marker.q.visible = i == 1 && marker.q.w > 0 && marker.q.x >= 0;
        for (auto& l : marker.l) l.visible = i == 1;
        for (auto& k : marker.k) k.visible = i == 0;
        mark_d.colour = i == 0 ? 0xFFFFFF : marker.l[0].colour;
    }
    // While mark_mode alternates the bare map shows on every tick with mark_mode 1.
    if (mark_mode != 0 && map_reshow) karte_b_visible = mark_mode == 1;
    update();
}

bool zeich::minimized() const { return isMinimized(); }
bool zeich::maximized() const { return isMaximized(); }
QSize zeich::outer() const { return size(); }
void zeich::set_outer(QSize s) { resize(s); }
QPoint zeich::position() const { return QWidget::pos(); }
void zeich::move_to(QPoint p) { move(p); }
QSize zeich::screen() const
{
    // The room for the drawing area: the screen's available area less the window's frame, so
    // that a window shaped and placed to fit it lies wholly on the screen.
    // Before the window is first shown its frame is not known yet: that of the other windows.
    const QScreen* s = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen();
    const QMargins m = platform::frame_margins(*this);
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    // Without any screen a fixed 1024 × 768 is used.
    return s ? s->availableGeometry().size() - frame : QSize(1024, 768);
}
QSize zeich::inner() const { return size(); }
void zeich::close_window() { hide(); }
void zeich::set_caption(const std::string& text) { setWindowTitle(platform::to_q(text)); }
void zeich::drawing_done() { cursor_label_renew(); }
double zeich::logical_dpi() const { return logicalDpiY(); }
void zeich::bare_map_hide()
{
    // Repaints only when the picture was showing.
    if (!karte_b_visible) return;
    karte_b_visible = false;
    update();
}

void zeich::paintEvent(QPaintEvent*)
{
    using platform::bgr;
    QPainter p(this);
    // The backing image is drawn unscaled at the origin; before any drawing the window is white.
    if (!store_.isNull()) p.drawImage(0, 0, store_);
    else p.fillRect(rect(), Qt::white);
    // The blinking phase that shows the bare map picture over the objects.
    if (karte_b_visible && !karte_b.isNull()) p.drawImage(0, 0, karte_b);
    // A ratio that is not positive counts as 1, so overlays then stay in drawing units.
    const double rx = scale_ratio_x > 0 ? scale_ratio_x : 1, ry = scale_ratio_y > 0 ? scale_ratio_y : 1;
    const auto line = [&](const OverlayLine& l, Qt::PenStyle style = Qt::SolidLine) {
        if (!l.visible) return;
        // Pen widths below 1 are drawn 1 pixel wide.
        QPen pen(bgr(l.colour), std::max(1, l.width), style);
        p.setPen(pen);
        p.drawLine(QPointF(l.x1 * rx, l.y1 * ry), QPointF(l.x2 * rx, l.y2 * ry));
    };
    const auto box = [&](const OverlayRect& r, bool fill) {
        if (!r.visible) return;
        const QRectF q(r.x * rx, r.y * ry, r.w * rx, r.h * ry);
        if (fill) p.fillRect(q, bgr(r.colour));
        else {
            p.setPen(QPen(bgr(r.colour), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(q);
        }
    };
    // The map edges belong to a calibration in progress; whichever way it ended, they go with it.
    if (cal_mode)
        for (const auto& l : borderline) line(l);
    // Later items paint over earlier ones: filled box, lines, outline boxes, mark_d, then the
    // rubber band line and frame.
    box(marker.q, true);
    line(marker.l[2]);
    line(marker.l[3]);
    line(marker.l[0]);
    line(marker.l[1]);
    box(marker.k[1], false);
    box(marker.k[0], false);
    line(mark_d);
    // Style 2 draws the rubber band line dotted.
    line(rubber_line, rubber_line_style == 2 ? Qt::DotLine : Qt::SolidLine);
    box(rubber_rect, false);
}

void zeich::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void zeich::closeEvent(QCloseEvent* e)
{
    // The window stays loaded with all its state; closing only minimises it.
    e->ignore();
    showMinimized();
}

void zeich::keyPressEvent(QKeyEvent* e)
{
    int key = 0;
    switch (e->key()) {
    case Qt::Key_Backspace: key = 8; break;
    case Qt::Key_Delete: key = 46; break;
    case Qt::Key_Shift: key = 16; break;
    case Qt::Key_Control: key = 17; break;
    case Qt::Key_Alt: key = 18; break;
    case Qt::Key_F1: key = 112; break;
    case Qt::Key_Escape: key = 27; break;
    // Any other key keeps the low 16 bits of Qt's code, which for letters and digits is their
    // character code.
    default: key = e->key() & 0xFFFF;
    }
    // Shifting by 25 gives Shift 1, Control 2, Alt 4.
    Form_KeyDown(key, int(e->modifiers() >> 25));
}

void zeich::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
        // A calibration popup waiting for this activation opens after the event.
        QMetaObject::invokeMethod(
            this, [] { cal_popup_pending(); }, Qt::QueuedConnection);
    }
    // State changes with no size change (minimise, restore) still reach Form_Resize.
    if (e->type() == QEvent::WindowStateChange) Form_Resize();
}

// The mouse handlers work in drawing units (mouse.cpp).
void zeich::mousePressEvent(QMouseEvent* e) { mouse_event(e); }
void zeich::mouseMoveEvent(QMouseEvent* e) { mouse_event(e); }
void zeich::mouseReleaseEvent(QMouseEvent* e) { mouse_event(e); }
void zeich::mouseDoubleClickEvent(QMouseEvent* e) { mouse_event(e); }

}   // namespace map
