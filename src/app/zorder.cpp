#include "app/zorder.h"

#include "app/shell.h"
#include "platform/clock.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace app {

namespace {

// State kept for the whole run.
struct Pending {
    QPointer<QWidget> window;         // the window last requested
    QString name;                     // its form name (property "Form")
    std::optional<double> deadline;   // empty at start; 0 when no wait runs
    int stage = 0;                    // 0 plain, 1 map window, 2 map panel after the map window
};
Pending g;

QString name_of(const QWidget* w)
{
    QVariant form = w->property("Form");
    if (form.isValid()) return form.toString();
    if (!w->objectName().isEmpty()) return w->objectName();
    return QString::fromLatin1(w->metaObject()->className());
}

void to_front(QWidget* w)
{
    if (!w) return;
    if (hooks.bring_to_front) hooks.bring_to_front(w);
    else w->raise();
}

void request(QWidget* window, double seconds)
{
    // A repeated request for the window already pending changes nothing, also after that
    // window came to the front, until another window is requested or a cancel comes.
    if (g.window && g.deadline && g.name == name_of(window)) return;
    for (;;) {
        g.window = window;
        g.name = name_of(window);
        if (g.deadline.value_or(0) != 0) {
            g.deadline = platform::mono_seconds() + seconds;   // the running wait takes this one over
            return;
        }
        g.deadline = platform::mono_seconds() + seconds;
        for (double now = platform::mono_seconds(); now < *g.deadline; now = platform::mono_seconds()) {
            platform::wait_events(*g.deadline - now);
            if (*g.deadline == 0) return;   // cancelled meanwhile
            if (g.stage == 2 && hooks.map_button_held && hooks.map_button_held())
                g.deadline = platform::mono_seconds() + seconds;
        }
        g.deadline = 0;
        to_front(g.window);
        if (g.stage != 1) return;
        // the map request's second step: the map panel, 1.5 s after the map window
        QWidget* panel = hooks.map_panel ? hooks.map_panel() : nullptr;
        if (!panel) return;
        window = panel;
        g.stage = 2;
        seconds = 1.5;
    }
}

}   // namespace

void window_to_front(QWidget* window)
{
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

void zorder_wait(QWidget* window, double seconds)
{
    mouse_win = 0;
    if (!window) {
        zorder_wait(0, seconds);
        return;
    }
    g.stage = 0;
    request(window, seconds);
}

void zorder_wait(int number, double seconds)
{
    mouse_win = 0;
    if (number != 1) {
        g.deadline = 0;
        g.window = nullptr;
        g.name.clear();
        return;
    }
    QWidget* w = hooks.map_window ? hooks.map_window() : nullptr;
    if (!w) return;
    g.stage = 1;
    request(w, seconds);
}

void zorder_reset() { g = Pending{}; }

}   // namespace app
