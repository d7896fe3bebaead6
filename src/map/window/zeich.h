// The map window `zeich`: shows the drawing's backing store with the overlays (point marker,
// rubber bands, map edges, diagram cursor) painted over it, keeps the sheet's shape, minimises
// instead of closing, and runs the blink timer.
#pragma once

#include "map/render/drawing.h"
#include "platform/single.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace map {

class zeich : public QWidget, public DrawWindow, public platform::SingleInstance<zeich, platform::OnCreate::form_load> {
    friend class platform::SingleInstance<zeich, platform::OnCreate::form_load>;

public:
    // Unloading also leaves the drawing without its window.
    static void unload();

    QLabel* pos = nullptr;     // cursor position, lower right corner
    QTimer* blink = nullptr;   // 1000 ms

    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void pos_place();   // the cursor position label into the lower right corner
    void Form_KeyDown(int key, int shift);
    void blink_Timer();

    // DrawWindow
    bool minimized() const override;
    bool maximized() const override;
    QSize outer() const override;
    void set_outer(QSize s) override;
    QPoint position() const override;
    void move_to(QPoint p) override;
    QSize screen() const override;
    QSize inner() const override;
    void close_window() override;
    void set_caption(const std::string& text) override;
    QImage& store() override { return store_; }
    // A finished drawing: the position label goes to the new map area's corner (a diagram band
    // or a new window size moves it), then the window repaints.
    void store_changed() override
    {
        pos_place();
        update();
    }
    void drawing_done() override;
    double logical_dpi() const override;
    void bare_map_hide() override;

    bool resize_busy = false;
    int last_window_state = 0;
    bool karte_b_visible = false;   // the bare map picture over the objects (blinking)

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    zeich();
    QImage store_;
};

// Numbers of the calibration page's size labels ("a/W"): the part before and after "/" of the
// label of point i; the blink timer reads them. Unset: no sizes (0).
inline std::function<std::string(int i)> hook_cal_x_label;
inline std::function<std::string(int i)> hook_cal_y_label;
// The calibration preview of the calibration page; the track point deletion of the track tools.
inline std::function<void()> hook_cal_preview;
inline std::function<void(int kind)> hook_loesch;
// The map panel comes to the front.
inline std::function<void()> hook_panel_activate;

}   // namespace map
