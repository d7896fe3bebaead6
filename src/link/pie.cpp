#include "link/pie.h"

#include "core/globals.h"
#include "core/lang.h"
#include "link/seams.h"
#include "platform/colors.h"
#include "platform/cp1252.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace rlink {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double aspect = 0.2;

std::vector<JobPie*>& pies()
{
    static std::vector<JobPie*> v;
    return v;
}

// A filled sector between two angles (radians, counter-clockwise from three o'clock).
void sector(QPainter& p, const PieState& st, double a1, double a2)
{
    QRectF box(st.x - st.r, st.y - st.r * aspect, 2.0 * st.r, 2.0 * st.r * aspect);
    int start = int(std::lround(a1 * 180.0 / pi * 16.0));
    int span = int(std::lround((a2 - a1) * 180.0 / pi * 16.0));
    p.drawPie(box, start, span);
}

}  // namespace

void pie_draw(QImage& surface, PieState& st, float fraction)
{
    if (fraction <= 0.01f) {
        st.quarter = false;
        return;
    }
    if (fraction > 1.0f) fraction = 1.0f;
    double f = fraction;
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(platform::bgr(st.fore_color));
    p.setBrush(platform::bgr(st.fill_color));
    if (f <= 0.25) {
        sector(p, st, 2.0 * pi * (0.25 - f), pi / 2.0);
        st.quarter = false;
    } else {
        if (!st.quarter) {
            sector(p, st, 0.0001, pi / 2.0);
            st.quarter = true;
        }
        if (f > 0.255) sector(p, st, 2.0 * pi * (1.25 - f), 2.0 * pi);
    }
}

class JobPie::Canvas : public QWidget {
public:
    explicit Canvas(JobPie* owner) : QWidget(owner), owner_(owner) { setMinimumSize(240, 80); }
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, owner_->surface_);
    }
    void resizeEvent(QResizeEvent*) override
    {
        QImage img(size(), QImage::Format_RGB32);
        img.fill(palette().color(QPalette::Window));
        QPainter p(&img);
        p.drawImage(0, 0, owner_->surface_);
        p.end();
        owner_->surface_ = img;
        owner_->pie_geometry();
    }
private:
    JobPie* owner_;
};

JobPie::JobPie(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    anz = new QLineEdit(this);
    anz->setReadOnly(true);
    v->addWidget(anz);
    canvas_ = new Canvas(this);
    v->addWidget(canvas_, 1);
    Abbr = new QPushButton(this);
    Abbr->setObjectName("Abbr");
    Abbr->setProperty("Tag", "7560");
    Abbr->setText(platform::to_q(core::lang_text(7560)));
    v->addWidget(Abbr);
    connect(Abbr, &QPushButton::clicked, this, [] { Abbr_Click(); });
    surface_ = QImage(canvas_->minimumSize(), QImage::Format_RGB32);
    surface_.fill(palette().color(QPalette::Window));
    pie_geometry();
    pies().push_back(this);
}

JobPie::~JobPie()
{
    auto& v = pies();
    std::erase(v, this);
}

JobPie* JobPie::current() { return pies().empty() ? nullptr : pies().back(); }

void JobPie::pie_geometry()
{
    pie.x = float(surface_.width()) / 2.0f;
    pie.y = float(surface_.height()) / 2.0f;
    pie.r = float(surface_.width()) / 2.0f;
}

void JobPie::clear()
{
    surface_.fill(palette().color(QPalette::Window));
    canvas_->update();
}

void JobPie::draw(float fraction)
{
    pie_draw(surface_, pie, fraction);
    canvas_->update();
}

void JobPie::anz_set(const std::string& text) { anz->setText(platform::to_q(text)); }

void gar_pie(float fraction)
{
    if (JobPie* p = JobPie::current()) p->draw(fraction);
}

void Abbr_Click()
{
    if (core::op_abort) op_anz_set(core::lang_text(2360));
    core::op_abort = true;
}

}  // namespace rlink
