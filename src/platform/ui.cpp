#include "platform/ui.h"
#include "platform/vecstate.h"

#include "platform/cp1252.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

class DesktopDialogs : public Dialogs {
public:
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        std::vector<int> results;
        std::unique_ptr<QMessageBox> box = msgbox_build(text, style, title, &results);
        box->exec();
        const QVariant answer = box->clickedButton() ? box->clickedButton()->property("vb_result") : QVariant();
        if (answer.isValid()) return answer.toInt();
        // closed by the window button: Cancel where there is one, else the first button
        for (int r : results)
            if (r == vbCancel) return vbCancel;
        return results.front();
    }

    std::string inputbox(const std::string& prompt, const std::string& title, const std::string& def) override
    {
        QInputDialog d;
        d.setWindowTitle(to_q(title.empty() ? app_title : title));
        d.setLabelText(to_q(prompt));
        d.setTextValue(to_q(def));
        d.setOkButtonText(to_q(std_text_or(StdText::ok, "OK")));
        d.setCancelButtonText(to_q(std_text_or(StdText::cancel, "Cancel")));
        return d.exec() == QDialog::Accepted ? from_q(d.textValue()) : std::string();
    }

    void beep() override { QApplication::beep(); }

    int show_modal(QWidget* w) override
    {
        if (auto* d = qobject_cast<QDialog*>(w)) return d->exec() == QDialog::Accepted ? ModalAccepted : ModalRejected;
        // A popup menu at the cursor: the chosen entry's handler has run when it returns.
        if (auto* m = qobject_cast<QMenu*>(w)) return m->exec(QCursor::pos()) ? ModalAccepted : ModalRejected;
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        while (w->isVisible()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        }
        return ModalAccepted;
    }

    [[noreturn]] void end_program(int code) override { std::_Exit(code); }
};

DesktopDialogs g_desktop;
Dialogs* g_dialogs = nullptr;
int g_wait = 0;

}   // namespace

std::string std_text_or(StdText t, const std::string& qt_text)
{
    if (std_text) {
        std::string s = std_text(t);
        if (!s.empty()) return s;
    }
    return qt_text;
}

std::unique_ptr<QMessageBox> msgbox_build(const std::string& text, int style, const std::string& title,
                                          std::vector<int>* results)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(to_q(title.empty() ? app_title : title));
    box->setText(to_q(text));
    switch (style & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        QMessageBox::StandardButton sb;
        int result;
        StdText text;
    };
    std::vector<B> buttons;
    const B ok{QMessageBox::Ok, vbOK, StdText::ok}, cancel{QMessageBox::Cancel, vbCancel, StdText::cancel},
        yes{QMessageBox::Yes, vbYes, StdText::yes}, no{QMessageBox::No, vbNo, StdText::no},
        abort{QMessageBox::Abort, vbAbort, StdText::abort}, retry{QMessageBox::Retry, vbRetry, StdText::retry},
        ignore{QMessageBox::Ignore, vbIgnore, StdText::ignore};
    switch (style & 7) {
    case vbOKCancel: buttons = {ok, cancel}; break;
    case vbAbortRetryIgnore: buttons = {abort, retry, ignore}; break;
    case vbYesNoCancel: buttons = {yes, no, cancel}; break;
    case vbYesNo: buttons = {yes, no}; break;
    case vbRetryCancel: buttons = {retry, cancel}; break;
    default: buttons = {ok}; break;
    }
    for (const B& b : buttons) {
        QPushButton* button = box->addButton(b.sb);
        const std::string own = std_text_or(b.text, "");
        if (!own.empty()) button->setText(to_q(own));
        button->setProperty("vb_result", b.result);
        if (results) results->push_back(b.result);
    }
    const size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (def < buttons.size()) box->setDefaultButton(buttons[def].sb);
    return box;
}

Dialogs& dialogs() { return g_dialogs ? *g_dialogs : g_desktop; }
void set_dialogs(Dialogs* d) { g_dialogs = d; }

int msgbox(const std::string& text, int style, const std::string& title)
{
    return dialogs().msgbox(text, style, title);
}
std::string inputbox(const std::string& prompt, const std::string& title, const std::string& def)
{
    return dialogs().inputbox(prompt, title, def);
}
void beep() { dialogs().beep(); }
int show_modal(QWidget* w) { return dialogs().show_modal(w); }
void end_program(int code)
{
    dialogs().end_program(code);
    std::abort();
}

void report_error(const std::exception& e, const std::string& procedure)
{
    msgbox(std::string(e.what()) + " in " + procedure, vbCritical);
}

void report_error_plain(const std::exception& e, const std::string& procedure)
{
    msgbox(std::string(e.what()) + " " + procedure, vbCritical);
}

void do_events()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    vector_state_clear();
}

void set_wait_cursor(bool on)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (on) {
        if (g_wait++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (g_wait > 0) {
        if (--g_wait == 0) QApplication::restoreOverrideCursor();
    }
}

static QScreen* screen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

double twips_per_pixel_x()
{
    auto* s = screen();
    double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double twips_per_pixel_y()
{
    auto* s = screen();
    double dpi = s ? s->logicalDotsPerInchY() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int screen_width_twips()
{
    auto* s = screen();
    return int((s ? s->availableGeometry().width() : 1024) * twips_per_pixel_x());
}

int screen_height_twips()
{
    auto* s = screen();
    return int((s ? s->availableGeometry().height() : 768) * twips_per_pixel_y());
}

int twips_to_px_x(double tw) { return int(tw / twips_per_pixel_x() + 0.5); }
int twips_to_px_y(double tw) { return int(tw / twips_per_pixel_y() + 0.5); }
double px_to_twips_x(int px) { return px * twips_per_pixel_x(); }
double px_to_twips_y(int px) { return px * twips_per_pixel_y(); }

void place_on_screen(QWidget& w, double left, double top)
{
    const QRect fg = w.frameGeometry();
    const double width = px_to_twips_x(fg.width()), height = px_to_twips_y(fg.height());
    const double sw = screen_width_twips(), sh = screen_height_twips();
    if (left + width > sw) left = sw - width;
    if (top + height > sh) top = sh - height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    w.move(twips_to_px_x(left), twips_to_px_y(top));
}

void keep_on_screen(QWidget& w)
{
    if (!w.isWindow() || w.isMaximized() || w.isMinimized() || w.isFullScreen()) return;
    const QRect f = w.frameGeometry();
    QScreen* s = QGuiApplication::screenAt(f.center());
    if (!s) s = w.screen() ? w.screen() : screen();
    if (!s) return;
    const QRect a = s->availableGeometry();
    int x = f.x(), y = f.y();
    if (x + f.width() > a.x() + a.width()) x = a.x() + a.width() - f.width();
    if (y + f.height() > a.y() + a.height()) y = a.y() + a.height() - f.height();
    x = std::max(x, a.x());
    y = std::max(y, a.y());
    if (x != f.x() || y != f.y()) w.move(x, y);   // a window's position is its frame's
}

namespace {

class ScreenGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Shown, grown, or moved by the program (a move by the user comes from the window
        // system and stays where the user put it).
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::Resize && !(t == QEvent::Move && !e->spontaneous())) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
        if (t != QEvent::Show && !w->isVisible()) return false;
        keep_on_screen(*w);
        return false;
    }
};

}   // namespace

void windows_on_screen_install()
{
    static ScreenGuard* guard = nullptr;
    auto* app = QCoreApplication::instance();
    if (guard || !qobject_cast<QApplication*>(app)) return;
    guard = new ScreenGuard(app);
    app->installEventFilter(guard);
}


}   // namespace platform
