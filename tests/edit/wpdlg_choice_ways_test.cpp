// The waypoint dialog's symbol list and display mode, chosen by the mouse, by the keyboard
// (arrows, Home/End, a typed letter) or by the wheel: OK stores what the dialog shows.
#include "wpdlg_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace wpt;
using edit::WAYPOINT;

namespace {

class WpChoiceWays : public WpDlgTest {};

// Sends one downward wheel notch (angle delta -120) to the centre of `w`; the symbol test expects
// it to move the list off its first entry.
void wheel_down(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}   // namespace

TEST_F(WpChoiceWays, TheSymbolChosenAnyWayIsStored)
{
    core::gar_symb = 1;
    core::symbols_reset();
    const struct {
        const char* way;
        std::function<void(QComboBox*)> pick;
    } ways[] = {
        {"Down", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_Down); }},
        {"End", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_End); }},
        {"wheel", [](QComboBox* c) { wheel_down(c); }},
        {"letter",
         [](QComboBox* c) {
             // the first letter of a later entry whose letter starts no entry before it
             for (int i = 1; i < c->count(); ++i) {
                 const QString t = c->itemText(i).trimmed();
                 if (t.isEmpty()) continue;
                 bool earlier = false;
                 for (int k = 0; k < i; ++k)
                     if (c->itemText(k).trimmed().startsWith(t.left(1), Qt::CaseInsensitive)) earlier = true;
                 if (!earlier) {
                     // Typed in lower case, so the list's letter search has to match without
                     // regard to case to land on entry i. If every entry's letter starts an
                     // earlier one, nothing is typed and the ASSERT_NE below fails.
                     QTest::keyClicks(c, t.left(1).toLower());
                     return;
                 }
             }
         }},
        {"mouse",
         [](QComboBox* c) {
             // The popup has to be shown, and its events processed, before `visualRect` gives a
             // place to click. Row 2 is scrolled into view so the click hits it.
             c->showPopup();
             QApplication::processEvents();
             QAbstractItemView* v = c->view();
             const QModelIndex ix = v->model()->index(2, 0);
             v->scrollTo(ix);
             QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(ix).center());
             QApplication::processEvents();
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Each way starts from an empty model with a fresh waypoint, so the list opens at index 0
        // and not at the symbol stored by the previous way.
        core::model_reset();
        const int e = add_wp("E", pos(47, 8));
        test::Scripted s;
        dlg().fill(e);
        // Down, End, the wheel, a letter and row 2 can each leave index 0 only if there are enough
        // entries.
        ASSERT_GT(dlg().symb->count(), 3);
        ASSERT_EQ(dlg().symb->currentIndex(), 0);
        int shown = -1;
        show(s, [&](WAYPOINT& d) {
            d.show();
            // The key clicks reach the focused list only once the shown dialog is the active
            // window.
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            d.symb->setFocus();
            w.pick(d.symb);
            ASSERT_NE(d.symb->currentIndex(), 0);
            // What gets stored is the entry's item data, not its position in the list.
            shown = d.symb->itemData(d.symb->currentIndex()).toInt();
            QTest::mouseClick(d.OK, Qt::LeftButton);
        });
        EXPECT_EQ(core::wayp[e].symb, shown);
    }
}

TEST_F(WpChoiceWays, TheDisplayModeChosenByArrowKeysIsStored)
{
    core::gar_symb = 1;
    core::symbols_reset();
    const int e = add_wp("E", pos(47, 8));
    test::Scripted s;
    dlg().fill(e);
    show(s, [&](WAYPOINT& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        ASSERT_TRUE(d.Symbmode[0]->isChecked());
        d.Symbmode[0]->setFocus();
        // Down on the checked radio button checks the next button in the group.
        QTest::keyClick(d.Symbmode[0], Qt::Key_Down);   // the radio group moves on with the arrow
        QApplication::processEvents();
        ASSERT_TRUE(d.Symbmode[1]->isChecked());
        QTest::mouseClick(d.OK, Qt::LeftButton);
    });
    EXPECT_EQ(core::wayp[e].disp_mode, 1);
}
