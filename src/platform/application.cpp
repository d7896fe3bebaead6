/*
 * Guards every event dispatch. notify() passes each event to the toolkit, and when a
 * std::exception escapes a handler it reports the error with a description of what the user did,
 * then lets the loop go on. event_action() builds that description: first the caption of a menu's
 * active entry or of the control itself (from control_caption()), then the window title, object
 * name or class name, with the kind of event added.
 */
#include "platform/application.h"

#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <exception>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* e)
{
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::exception& x) {
        report_error(x, event_action(receiver, e));
        // True tells the dispatcher the event was handled, so the failed event goes no further.
        return true;
    }
}

std::string control_caption(const QObject* control)
{
    QString t;
    if (const auto* b = qobject_cast<const QAbstractButton*>(control)) t = b->text();
    else if (const auto* a = qobject_cast<const QAction*>(control)) t = a->text();
    else if (const auto* m = qobject_cast<const QMenu*>(control)) t = m->title();
    // Every '&' is removed before trimming, so "&Open " becomes "Open".
    return from_q(t.remove('&').trimmed());
}

std::string event_action(QObject* receiver, QEvent* e)
{
    if (!receiver) return {};
    // A menu entry chosen with the mouse reaches the menu; its active entry is the one chosen.
    if (const auto* m = qobject_cast<const QMenu*>(receiver); m && m->activeAction()) {
        const std::string c = control_caption(m->activeAction());
        if (!c.empty()) return c;
    }
    if (const std::string c = control_caption(receiver); !c.empty()) return c;
    std::string where;
    // window() is the top-level window, so a click inside a child widget is named by its window's
    // title.
    if (const auto* w = qobject_cast<const QWidget*>(receiver)) where = from_q(w->window()->windowTitle());
    if (where.empty()) where = from_q(receiver->objectName());
    // The class name is never empty, so a non-null receiver always yields some description.
    if (where.empty()) where = receiver->metaObject()->className();
    const char* kind = nullptr;
    // A null event counts as None, so no kind is added.
    switch (e ? e->type() : QEvent::None) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: kind = "mouse"; break;
    case QEvent::Wheel: kind = "wheel"; break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut: kind = "key"; break;
    case QEvent::Timer: kind = "timer"; break;
    default: break;
    }
    // For example, "Map (mouse)"; events of other types give the bare place.
    return kind ? where + " (" + kind + ")" : where;
}

}   // namespace platform
