// The route editor's route box: the route chosen with the arrow key, the wheel or the mouse is
// the one the editor shows and works on.
#include "routen_fixture.h"

#include "core/routes.h"
#include "edit/routen.h"
#include "platform/cp1252.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace routenfix;

namespace {

class RoutenChoiceWays : public RoutenTest {};

// Sends a single wheel step downward (an angle delta of -120 eighths of a degree, one 15° notch)
// straight to the centre of the widget, with no buttons and no modifiers held.
void wheel_down(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}   // namespace

TEST_F(RoutenChoiceWays, TheRouteChosenAnyWayIsTheOneShown)
{
    const struct {
        const char* way;
        std::function<void(QComboBox*)> pick;
    } ways[] = {
        {"Down", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_Down); }},
        {"wheel",
         [](QComboBox* c) {
             std::vector<int> got;
             // Records every `activated` signal the one wheel step causes. The box must activate
             // exactly once, with index 1, so a step that activates twice or not at all fails, and
             // the received indices are printed.
             auto conn = QObject::connect(c, &QComboBox::activated, [&](int i) { got.push_back(i); });
             wheel_down(c);
             QObject::disconnect(conn);
             std::string t;
             for (int i : got) t += std::to_string(i) + " ";
             EXPECT_EQ(got, std::vector<int>{1}) << t;
         }},
        {"mouse",
         [](QComboBox* c) {
             c->showPopup();
             // Lets the popup lay itself out before the row's rectangle is read for the click.
             QApplication::processEvents();
             QAbstractItemView* v = c->view();
             const QModelIndex ix = v->model()->index(1, 0);
             QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(ix).center());
             QApplication::processEvents();
         }},
    };
    // what the editor shows for the second route, chosen by the program
    routes({{"EINS", "A     $B     $"}, {"ZWEI", "C     $D     $A     $"}});
    open();
    // Captures the second route's lines as the editor's own Route_Click draws them. The inequality
    // check below makes sure the later comparison can tell the two routes apart.
    w().Route_Click(1);
    const std::vector<std::string> second = lines();
    w().Route_Click(0);
    ASSERT_NE(lines(), second);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Each way starts again from route 0, in both the box and the editor, because the previous
        // way left route 1 chosen.
        w().Route->setCurrentIndex(0);
        w().Route_Click(0);
        w().activateWindow();
        QApplication::processEvents();
        // The box needs the focus so that the Down key and the wheel reach it.
        w().Route->setFocus();
        way.pick(w().Route);
        QApplication::processEvents();
        // The box's index, the program's current route and the shown points must all agree on
        // route 1.
        EXPECT_EQ(w().Route->currentIndex(), 1);
        EXPECT_EQ(core::rou_akt, 1);
        EXPECT_EQ(lines(), second);
    }
}
