/*
 * Builds and sizes the progress window: two word-wrapping labels and an OK button. set_anz and
 * set_anz2 store the text, measure how much taller the wrapped label is than its 24-pixel line,
 * and call fit(). fit() moves the second label below the first and sets the window's height from
 * op2_height, the line count given to set_lines and those extras. OK, any key on OK, or two
 * movements within a second over the window or over the first line hide the window and set
 * mouse_win to 0.
 */
#include "app/op2.h"

#include "app/shell.h"
#include "core/lang.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace app {

Op2::Op2()
{
    setObjectName("op2");
    setProperty("Form", "op2");
    setWindowTitle(platform::to_q(platform::app_title));
    setWindowFlag(Qt::Tool);
    setMouseTracking(true);
    setFixedWidth(360);
    setMinimumHeight(20);
    resize(360, 40);

    anz = new QLabel(this);
    anz->setGeometry(8, 8, 280, 24);
    anz->setWordWrap(true);
    anz->setMouseTracking(true);
    anz->installEventFilter(this);
    anz2 = new QLabel(this);
    anz2->setGeometry(8, 40, 280, 24);
    anz2->setWordWrap(true);
    OK = new QPushButton(this);
    OK->setGeometry(296, 6, 56, 28);
    OK->setProperty("Tag", "30");
    OK->installEventFilter(this);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });

    // Taken after the resize to 40, so the shell's op2_height holds the one-line base height that
    // fit() scales.
    op2_height = float(height());
    core::form_texts_set(this);
}

std::string Op2::anz_text() const { return anz_text_; }

void Op2::set_anz(const std::string& s)
{
    anz_text_ = s;
    // A path has no blanks to wrap at: a zero-width break point after each folder separator.
    QString q = platform::to_q(s);
    q.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    anz->setText(q);
    // Extra height is what the wrapped label needs beyond its 24 pixels; an empty text adds
    // nothing, and a text that fits adds 0 through max.
    anz_extra_ = s.empty() ? 0 : std::max(0, anz->heightForWidth(anz->width()) - 24);
    fit();
}

std::string Op2::anz2_text() const { return platform::from_q(anz2->text()); }
void Op2::set_anz2(const std::string& s)
{
    anz2->setText(platform::to_q(s));
    anz2_extra_ = s.empty() ? 0 : std::max(0, anz2->heightForWidth(anz2->width()) - 24);
    fit();
}

void Op2::set_lines(int lines)
{
    lines_ = lines;
    fit();
}

void Op2::fit()
{
    // The second label follows the first's extra height. Example: op2_height 40, two lines,
    // anz_extra_ 16 and anz2_extra_ 0 give int(1.7 * 40 + 0) + 16 = 84.
    anz->setGeometry(anz->x(), anz->y(), anz->width(), 24 + anz_extra_);
    anz2->setGeometry(anz2->x(), 40 + anz_extra_, anz2->width(), 24 + anz2_extra_);
    resize(width(), int(lines_ > 1 ? 1.7f * op2_height + float(anz2_extra_) : op2_height) + anz_extra_);
}

void Op2::OK_Click()
{
    hide();
    mouse_win = 0;
}

// Two movements within a second over the same element close the window.
void Op2::double_move(double& last)
{
    double now = platform::mono_seconds();
    // A movement more than a second after the last recorded one only records its time, so only a
    // second movement within the second closes the window.
    if (now - last > 1) {
        last = now;
        return;
    }
    OK_Click();
}

void Op2::Form_MouseMove() { double_move(form_move_); }
void Op2::anz_MouseMove() { double_move(anz_move_); }

void Op2::mouseMoveEvent(QMouseEvent*) { Form_MouseMove(); }

bool Op2::eventFilter(QObject* o, QEvent* e)
{
    if (o == anz && e->type() == QEvent::MouseMove) {
        anz_MouseMove();
        // Returning true consumes the event.
        return true;
    }
    if (o == OK && e->type() == QEvent::KeyPress) {   // any key on OK acts as OK
        OK_Click();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}   // namespace app
