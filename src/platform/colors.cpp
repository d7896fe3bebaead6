#include "platform/colors.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace platform {

std::optional<int> back_color(const QWidget* w)
{
    QVariant v = w->property("BackColor");
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

void set_back_color(QWidget* w, int c)
{
    w->setProperty("BackColor", c);
    QPalette p = w->palette();
    p.setColor(w->backgroundRole(), bgr(c));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}   // namespace platform
