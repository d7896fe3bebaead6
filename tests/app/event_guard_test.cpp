// A run-time failure behind anything the user does never ends the program: the buttons and menus
// of the main window, the handlers of every other window (mouse and keys of the map window
// included) and timers report it with what the user did and the program goes on; what escapes
// the event loop all the same ends it only after the offer to save.
#include "program_env.h"

#include "app/shell.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/track.h"
#include "platform/application.h"
#include "platform/vb.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using namespace progtest;
using mainwin::vbNo;
using mainwin::vbOK;
using mainwin::vbYes;

namespace {

class EventGuard : public ProgramTest {};

const std::string kOverflow = vb::error_text(vb::errOverflow);

// An object whose handler fails on an event of its own kind, as any window's handler may.
class Failing : public QObject {
public:
    static constexpr QEvent::Type kind = QEvent::Type(QEvent::User + 63);
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != kind) return QObject::event(e);
        if (++handled == 1) vb::raise(vb::errOverflow);
        return true;
    }
};

}   // namespace

// The two buttons of the main window that were connected bare: the failure of the window they
// open is reported with the button's caption, and the program goes on.
TEST_F(EventGuard, TheRouteEditorAndMapButtonsReportAFailureAndTheProgramGoesOn)
{
    settled_ini();
    Recorder r;
    app::Form1& f = start_program();
    r.boxes.clear();
    app::hooks.route_editor = []() -> QWidget* { vb::raise(vb::errOverflow); };
    app::hooks.map_panel = []() -> QWidget* { vb::raise(vb::errOverflow); };
    for (QPushButton* b : {f.Routen_akt, f.zeich_akt}) {
        SCOPED_TRACE(b->text().toStdString());
        r.boxes.clear();
        EXPECT_NO_THROW(b->click());
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_EQ(r.boxes[0], kOverflow + " in " + platform::control_caption(b));
    }
    EXPECT_EQ(platform::control_caption(f.Routen_akt), "Routen...");
    EXPECT_TRUE(f.isVisible());
}

// The case with the real route editor: a place beyond a double in the settings.
TEST_F(EventGuard, TheRouteEditorOpensWithAPlaceBeyondADouble)
{
    settled_ini("pos_rou=1e400 0\r\n");
    Recorder r;
    app::Form1& f = start_program();
    r.boxes.clear();
    EXPECT_NO_THROW(f.Routen_akt->click());
    EXPECT_TRUE(core::rou_win_open);
    EXPECT_EQ(r.boxes, std::vector<std::string>{});
}

// Events of any window pass the application's guard: a posted event, a timer. Each failure is
// one box with what the user did, and the next event is handled. (Mouse and keys reach a window
// through the same notify(); what the report names for them is checked below.)
TEST_F(EventGuard, EveryEventFromTheLoopIsGuarded)
{
    auto* app = dynamic_cast<platform::Application*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);   // the programs and the tests run on the program's application object
    Recorder r;
    Failing o;
    o.setObjectName("zeich");
    for (int i = 0; i < 2; ++i) QCoreApplication::postEvent(&o, new QEvent(Failing::kind));
    EXPECT_NO_THROW(QCoreApplication::sendPostedEvents(&o));
    EXPECT_EQ(o.handled, 2);   // the loop went on to the next event
    EXPECT_EQ(r.boxes, std::vector<std::string>{kOverflow + " in zeich"});

    r.boxes.clear();
    bool ran = false;
    QTimer timer;
    timer.setObjectName("wayp_big_timer");
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ran = true;
        vb::raise(vb::errOverflow);
    });
    timer.start(0);
    while (!ran) QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0], kOverflow + " in wayp_big_timer (timer)");
}

// What the report names: the caption of the control, the chosen menu entry, else the window's
// title with the kind of event.
TEST_F(EventGuard, TheReportNamesWhatTheUserDid)
{
    QWidget map;
    map.setWindowTitle("Karte");
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(platform::event_action(&map, &press), "Karte (mouse)");
    EXPECT_EQ(platform::event_action(&map, &key), "Karte (key)");
    QPushButton b("&Routen...");
    EXPECT_EQ(platform::event_action(&b, &press), "Routen...");
    QAction a("&Drucken...");
    QEvent shortcut(QEvent::Shortcut);
    EXPECT_EQ(platform::event_action(&a, &shortcut), "Drucken...");
}

// What escapes the loop all the same ends it with the offer to save the list and the track; a
// save that fails says so, with what the file lacks.
TEST_F(EventGuard, TheLastGuardOffersToSaveBeforeTheProgramEnds)
{
    core::wayp_anz = 0;
    core::wayp_changed = true;
    core::wayp_file = "/data/list.wp";
    core::track_anz = 0;
    core::track_changed = true;
    core::track_file = "/data/run.t";
    int saves = 0;
    core::hooks.wayp_datei_speichern = [&](int) {
        ++saves;
        return false;
    };
    test::Scripted s;
    s.box(core::lang_text(9440, "broken"), vbOK, true);
    s.box(core::lang_text(1030, "list.wp"), vbYes, true);
    s.box(core::lang_text(1050), vbOK, true);
    s.box(core::lang_text(1060, "run.t"), vbNo, true);
    const int code = app::event_loop_run([]() -> int { throw std::logic_error("broken"); });
    EXPECT_TRUE(s.done());
    EXPECT_EQ(code, 1);
    EXPECT_EQ(saves, 1);
    // Nothing unsaved: only the message.
    core::wayp_changed = core::track_changed = false;
    test::Scripted s2;
    s2.box(core::lang_text(9440, "?"), vbOK, true);
    EXPECT_EQ(app::event_loop_run([]() -> int { throw 42; }), 1);
    // A loop that ends normally gives its code.
    EXPECT_EQ(app::event_loop_run([] { return 0; }), 0);
}
