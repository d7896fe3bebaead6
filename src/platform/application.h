// The program's application object and its guard of the event loop.
#pragma once

#include <QApplication>
#include <string>

class QEvent;
class QObject;

namespace platform {

// Every entry from the event loop into the program (mouse and keys on any window, the map window's
// included, menu entries, buttons, timers, queued calls, a dialog's handlers) is an event that the
// application object hands to its receiver through notify(). So notify() is the one guard they
// all pass: a run-time failure (vb::Error or any std::exception) that the handler does not catch
// is reported there with what the user did ("<error> in <what>", report_error) and the loop goes
// on with the next event. A handler needs no guard of its own; other exceptions are left to the
// last guard around the loop (app::event_loop_run).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};

// What the user did to reach `receiver` with `e`, as a failure report names it: the caption of
// the button, menu entry or action; otherwise the window's title (or the object's name) and the
// kind of event.
std::string event_action(QObject* receiver, QEvent* e);

// The caption of a control as the user reads it ("&" marks dropped); empty when it has none.
std::string control_caption(const QObject* control);

}   // namespace platform
