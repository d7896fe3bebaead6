#include "platform/ui.h"

#include "platform/text_places.h"
#include "platform/place.h"
#include "platform/title.h"
#include "platform/vecstate.h"

#include "platform/cp1252.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QMargins>
#include <QMenu>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>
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
        return inputbox_typed(prompt, title, def).text;
    }

    InputAnswer inputbox_typed(const std::string& prompt, const std::string& title, const std::string& def) override
    {
        QInputDialog d;
        d.setWindowTitle(to_q(title.empty() ? app_title : title));
        d.setLabelText(to_q(prompt));
        d.setTextValue(to_q(def));
        d.setOkButtonText(to_q(std_text_or(StdText::ok, "OK")));
        d.setCancelButtonText(to_q(std_text_or(StdText::cancel, "Cancel")));
        return d.exec() == QDialog::Accepted ? input_answer(d.textValue()) : InputAnswer{{}, true, true};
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

std::string numbered_text_or(int number, const std::string& fallback, const std::vector<std::string>& args)
{
    std::string r = numbered_text ? numbered_text(number) : std::string();
    if (r.empty()) r = fallback;
    fill_places(r, args);
    return r;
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
    // A short text makes a narrow box: it is kept wide enough for its title.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(title_width(*box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    return box;
}

int title_width(const QWidget& w)
{
    QFont f = w.font();
    f.setBold(true);
    constexpr int kIconAndButtons = 140;
    return QFontMetrics(f).horizontalAdvance(w.windowTitle()) + kIconAndButtons;
}

Dialogs& dialogs() { return g_dialogs ? *g_dialogs : g_desktop; }
void set_dialogs(Dialogs* d) { g_dialogs = d; }

namespace {
unsigned long g_msgbox_count = 0;
}

int msgbox(const std::string& text, int style, const std::string& title)
{
    ++g_msgbox_count;
    return dialogs().msgbox(text, style, title);
}
unsigned long msgbox_count() { return g_msgbox_count; }
std::string inputbox(const std::string& prompt, const std::string& title, const std::string& def)
{
    return dialogs().inputbox(prompt, title, def);
}
InputAnswer inputbox_typed(const std::string& prompt, const std::string& title, const std::string& def)
{
    return dialogs().inputbox_typed(prompt, title, def);
}
InputAnswer input_answer(const QString& typed)
{
    const QString composed = typed.normalized(QString::NormalizationForm_C);
    InputAnswer a;
    a.text = from_q(composed);
    a.exact = to_q(a.text) == composed;
    return a;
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

namespace {
// Pixels of a twips value; a value far beyond any screen (a hand-edited place) stays within the
// range of a pixel coordinate.
int px_of(double tw, double per_px)
{
    const double px = tw / per_px + 0.5;
    if (!(px > -1e9)) return -1000000000;
    if (px > 1e9) return 1000000000;
    return int(px);
}
}   // namespace

int twips_to_px_x(double tw) { return px_of(tw, twips_per_pixel_x()); }
int twips_to_px_y(double tw) { return px_of(tw, twips_per_pixel_y()); }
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

QRect fit_on_screen(const QRect& inner, const QMargins& frame, const QRect& area, const QSize& min)
{
    const int extra_w = frame.left() + frame.right(), extra_h = frame.top() + frame.bottom();
    QSize size = inner.size();
    size.setWidth(std::max(std::min(size.width(), area.width() - extra_w), min.width()));
    size.setHeight(std::max(std::min(size.height(), area.height() - extra_h), min.height()));
    // The frame's corner, pulled in from the right and bottom first, then from the left and top.
    int x = inner.x() - frame.left(), y = inner.y() - frame.top();
    x = std::max(std::min(x, area.x() + area.width() - (size.width() + extra_w)), area.x());
    y = std::max(std::min(y, area.y() + area.height() - (size.height() + extra_h)), area.y());
    return QRect(QPoint(x + frame.left(), y + frame.top()), size);
}

namespace {

QMargins g_frame_seen;   // the largest frame the window system has put around a window

QMargins own_frame(const QWidget& w)
{
    const QRect f = w.frameGeometry(), g = w.geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

}   // namespace

QMargins frame_margins(const QWidget& w)
{
    const QMargins m = own_frame(w);
    if (!m.isNull()) {
        g_frame_seen = QMargins(std::max(g_frame_seen.left(), m.left()), std::max(g_frame_seen.top(), m.top()),
                                std::max(g_frame_seen.right(), m.right()), std::max(g_frame_seen.bottom(), m.bottom()));
        return m;
    }
    return w.windowFlags().testFlag(Qt::FramelessWindowHint) ? m : g_frame_seen;
}

void keep_on_screen(QWidget& w)
{
    if (!w.isWindow() || w.isMaximized() || w.isMinimized() || w.isFullScreen()) return;
    const QMargins m = frame_margins(w);
    const QRect g = w.geometry();
    QScreen* s = QGuiApplication::screenAt(g.marginsAdded(m).center());
    if (!s) s = w.screen() ? w.screen() : screen();
    if (!s) return;
    const QRect r = fit_on_screen(g, m, s->availableGeometry(), w.minimumSize());
    if (r.size() != g.size()) w.resize(r.size());
    if (r.topLeft() == g.topLeft()) return;
    // A framed window moves by its frame's corner. One shown but not framed yet moves by its
    // inside (Qt knows no frame to add): its frame, when it comes, lands on the screen too.
    if (own_frame(w).isNull()) w.move(r.topLeft());
    else w.move(r.topLeft() - QPoint(m.left(), m.top()));
}

namespace {

constexpr const char* place_property = "roamkit_place";   // QRectF: the frame where it last stood

QRectF frame_twips(const QWidget& w)
{
    const QRect f = w.frameGeometry();
    return QRectF(px_to_twips_x(f.x()), px_to_twips_y(f.y()), px_to_twips_x(f.width()), px_to_twips_y(f.height()));
}

// Takes the place at the moment the window is hidden, when its geometry is still the shown one,
// and gives it back when the window is shown again (after the moves of the show itself, which
// start from the hidden window's geometry).
class PlaceKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::Hide:
            if (!w->isMinimized()) w->setProperty(place_property, frame_twips(*w));
            break;
        case QEvent::Show: {
            const QVariant v = w->property(place_property);
            if (v.isValid() && !w->isMinimized() && !w->isMaximized()) {
                const QRectF r = v.toRectF();
                const QPoint at(twips_to_px_x(r.x()), twips_to_px_y(r.y()));
                // Unmapped, the window may have lost its frame: then it moves by its inside, so
                // that the frame the window system puts around it stands where it stood.
                const QMargins m = frame_margins(*w);
                w->move(own_frame(*w).isNull() ? at + QPoint(m.left(), m.top()) : at);
            }
            break;
        }
        default: break;
        }
        return false;
    }
};

}   // namespace

void place_kept(QWidget& w)
{
    if (w.property("roamkit_place_kept").toBool()) return;
    w.setProperty("roamkit_place_kept", true);
    w.installEventFilter(new PlaceKeeper(&w));
}

QRectF window_place(const QWidget& w)
{
    const QVariant v = w.property(place_property);
    if ((w.isVisible() && !w.isMinimized()) || !v.isValid()) return frame_twips(w);
    return v.toRectF();
}

namespace {

// Set while a shown window may still be placed by the window system: until the user first
// clicks or types into it.
constexpr const char* placing_property = "roamkit_placing";

class ScreenGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        const QEvent::Type t = e->type();
        switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Hide: w->setProperty(placing_property, QVariant()); return false;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::Move: break;
        default: return false;
        }
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
        if (t != QEvent::Show) frame_margins(*w);   // a framed window tells the others' frames
        if (t == QEvent::Show) w->setProperty(placing_property, true);
        else if (!w->isVisible()) return false;
        // Shown, grown, or moved by the program; a move by the window system only while it places
        // the new window (a later one is the user's, who keeps the window where he put it). A
        // window manager that frames a window as it maps it may first report the window's inside
        // at the origin of the screens, where the new frame starts out, before it places the
        // frame: that is no place (pulled onto the screen from there, the window was moved to the
        // corner for good, wherever it was put or then placed).
        if (t == QEvent::Move && e->spontaneous() &&
            (!w->property(placing_property).toBool() || w->geometry().topLeft() == QPoint(0, 0)))
            return false;
        keep_on_screen(*w);
        return false;
    }
};

QPointer<ScreenGuard> screen_guard;   // owned by the application object

}   // namespace

void windows_on_screen_install()
{
    auto* app = QCoreApplication::instance();
    if (screen_guard || !qobject_cast<QApplication*>(app)) return;
    screen_guard = new ScreenGuard(app);
    app->installEventFilter(screen_guard);
}

void windows_on_screen_uninstall()
{
    if (!screen_guard) return;
    QCoreApplication::instance()->removeEventFilter(screen_guard);
    delete screen_guard;
}


}   // namespace platform
