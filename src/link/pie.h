// Progress pie of a receiver transfer and the job's cancel button. The pie is an ellipse (height
// 0.2 of its width) that fills clockwise from twelve o'clock; drawing only ever adds sectors.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

class QLineEdit;
class QPushButton;

namespace rlink {

// The pie's geometry and its one piece of state, kept by the window it is drawn on.
struct PieState {
    float x = 0, y = 0, r = 0;   // centre and radius (pixels)
    bool quarter = false;        // the first quarter has been drawn for the current pie
    int fore_color = 0x000000;   // outline and fill (BGR colour numbers)
    int fill_color = 0x800000;
};

// The pie's drawing steps for a fraction done (0 to 1) onto a surface.
void pie_draw(QImage& surface, PieState& st, float fraction);

// A job's progress panel: the text line `anz`, the drawing surface with the pie, and the cancel
// button `Abbr`. The most recently created one that still exists is where gar_pie draws.
class JobPie : public QWidget {
    Q_OBJECT
public:
    explicit JobPie(QWidget* parent = nullptr);
    ~JobPie() override;
    static JobPie* current();

    QLineEdit* anz = nullptr;
    QPushButton* Abbr = nullptr;
    PieState pie;

    QImage& surface() { return surface_; }
    // Centre at half the surface's width and height, radius half its width (as on loading).
    void pie_geometry();
    void clear();
    void draw(float fraction);
    void anz_set(const std::string& text);

private:
    class Canvas;
    Canvas* canvas_ = nullptr;
    QImage surface_;
};

// Draws the progress pie of the running job (on the current JobPie, if any).
void gar_pie(float fraction);
// The cancel button: sets op_abort; a second press in the same job says so (text 2360).
void Abbr_Click();

}  // namespace rlink
