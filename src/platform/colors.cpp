#include "platform/colors.h"

#include <QAbstractScrollArea>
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
    const QColor back = bgr(c);
    p.setColor(w->backgroundRole(), back);
    // A text area or list paints its text on its viewport, in the viewport's own role.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
        p.setColor(area->viewport()->backgroundRole(), back);
    // A greyed caption stays readable on the colour: the style's light grey of disabled text
    // would vanish on the program's light grey background.
    const QColor grey = back.lightness() >= 128 ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grey);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void back_color_clear(QWidget* w)
{
    w->setProperty("BackColor", QVariant());
    w->setAutoFillBackground(false);
    w->setPalette(QPalette());
}

void back_color_plain(QWidget* w)
{
    w->setProperty("BackColor", QVariant());
    w->setAutoFillBackground(false);
    QPalette p;
    const QColor back = w->parentWidget() ? w->parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    const QColor grey = back.lightness() >= 128 ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grey);
    w->setPalette(p);
}

void set_back_color_fixed(QWidget* w, int c)
{
    set_back_color(w, c);
    w->setProperty("BackColorFixed", true);
}

bool back_color_fixed(const QWidget* w) { return w->property("BackColorFixed").toBool(); }

}   // namespace platform
