/*
 * Centres a widget on the primary screen's available area, using its current size; without a
 * primary screen it stays put.
 */
#include "print/centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace print {

void centre(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

}   // namespace print
