// Answers the windows in front of the waypoint dialog on a real desktop (QTimer-driven), for
// the tests that open it through the program's own paths.
#pragma once

#include "edit/einfueg_q.h"
#include "edit/waypoint.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace wpt {

// Answers whatever window is in front, every few milliseconds, until the dialog has closed:
// `on_dialog` once when the waypoint dialog is up, the duplicate question with `answer`, any
// message box with its default button.
inline void answer_windows(std::function<void(edit::WAYPOINT&)> on_dialog, int answer)
{
    auto* timer = new QTimer;
    bool dialog_done = false;
    QObject::connect(timer, &QTimer::timeout, [=]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        if (auto* q = qobject_cast<edit::einfueg_q*>(w)) {
            q->wp_sel_Click(answer);
            if (answer == 2) q->set_nam_text("TWIN2");
            q->OK_Click();
        } else if (auto* m = qobject_cast<QMessageBox*>(w)) {
            m->defaultButton() ? m->defaultButton()->click() : m->accept();
        } else if (auto* d = qobject_cast<edit::WAYPOINT*>(w); d && !dialog_done) {
            dialog_done = true;
            // Outside this tick: what the dialog's buttons open is answered by the next ticks.
            QTimer::singleShot(0, d, [d, on_dialog] { on_dialog(*d); });
        }
    });
    QObject::connect(&edit::WAYPOINT::instance(), &QDialog::finished, timer, &QObject::deleteLater);
    QObject::connect(&edit::WAYPOINT::instance(), &QWidget::destroyed, timer, &QObject::deleteLater);
    timer->start(15);
}

}   // namespace wpt
