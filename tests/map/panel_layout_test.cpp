// Geometry of the map panel and the windows around it, offscreen (the platform's screen has a
// known size): the option frames that share one place keep one size under the hover, every
// window and message opens wholly on the screen, the evaluation box shows a whole evaluation,
// the route colour marks stand beside their lines, and the cursor position label follows the
// drawing's map area.
#include "panel_cmds_fixture.h"

#include "app/op.h"
#include "app/op2.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "edit/routen.h"
#include "map/render/transform.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "support/scripted.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QMenuBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Pending layout requests and events handled, as the event loop would before the next input.
void settle()
{
    for (int k = 0; k < 3; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

std::string rect_text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

::testing::AssertionResult on_screen(const QWidget& w)
{
    const QRect f = w.frameGeometry();
    if (available().contains(f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << w.objectName().toStdString() << " at " << rect_text(f) << " outside "
                                         << rect_text(available());
}

// A widget's place in the coordinates of `in`.
QRect place_in(const QWidget* w, const QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

class PanelLayout : public paneltest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        map::edit_mode = false;
    }
    void TearDown() override
    {
        if (app::Op2::loaded()) app::Op2::unload();
        if (app::Op::loaded()) app::Op::unload();
        app::jobs_clear();
        core::routes_reset();
        PanelTest::TearDown();
    }
    static void move_over(QWidget* w)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A track of 30 points drawn alone in a landscape map window at `at`, with the cursor label on.
    map::zeich& track_drawn(QPoint at)
    {
        track_with_pauses(30);
        map::panel.zeigen_w = 0, map::panel.zeigen_t = 1, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0;
        map::panel.massstab_akt = 0;
        core::map_opts.quer_auto = 0;
        core::map_opts.quer = 1;
        core::map_opts.pos_zeig_on = 1;
        core::map_opts.zeigen_diag = 0;
        p->panel_put();
        map::zeich& w = map::zeich::instance();
        w.resize(500, 354);
        w.move(at);
        w.show();
        p->OK_Click(0);
        return w;
    }
    // A track of n points with pauses and altitudes, so that its evaluation is the longest.
    static void track_with_pauses(int n)
    {
        make_track(n);
        for (int i = 0; i < n; ++i) {
            core::track_pts[size_t(i)].alt = int16_t(200 + 7 * i);
            core::track_pts[size_t(i)].pause = i == 0 || i % 10 == 0;
            core::track_pts[size_t(i)].section_col = int16_t(i == 0 || i == n / 2 ? 2 : 0);
        }
    }
};

TEST_F(PanelLayout, HoveringTheMainBoxesMovesNothing)
{
    make_track(5);
    p->show();
    {
        test::Scripted ui;   // a box or window nobody expects fails the test
        for (QCheckBox* b : {p->zeigen_w, p->zeigen_r, p->zeigen_t, p->zeigen_diag, p->zeigen_k}) map::check_set(b, 1);
    }
    // Every layout computed afresh from what the boxes now show.
    for (QWidget* w : {static_cast<QWidget*>(p), static_cast<QWidget*>(p->Rahmen1)}) w->layout()->invalidate();
    settle();
    const std::pair<QCheckBox*, QGroupBox*> mains[] = {{p->zeigen_w, p->Rahmen_w},
                                                       {p->zeigen_r, p->Rahmen_r},
                                                       {p->zeigen_t, p->Rahmen_t},
                                                       {p->zeigen_diag, p->Rahmen_diag},
                                                       {p->zeigen_k, p->rahmen_k}};
    std::vector<QRect> boxes;
    for (const auto& [b, f] : mains) boxes.push_back(place_in(b, p));
    const QSize panel_size = p->size();
    const QRect scale_frame = place_in(p->Rahmen4, p);
    QSize frame_size;
    for (const auto& [box, frame] : mains) {
        SCOPED_TRACE(box->objectName().toStdString());
        move_over(box);
        settle();
        ASSERT_TRUE(frame->isVisible());
        if (frame_size.isEmpty()) frame_size = frame->size();
        EXPECT_EQ(frame->size(), frame_size);
        EXPECT_EQ(p->size(), panel_size);
        EXPECT_EQ(place_in(p->Rahmen4, p), scale_frame);
        for (size_t k = 0; k < boxes.size(); ++k) {
            EXPECT_EQ(place_in(mains[k].first, p), boxes[k]) << mains[k].first->objectName().toStdString();
            // A press where the box stood still lands on it.
            EXPECT_EQ(p->childAt(boxes[k].center()), mains[k].first) << mains[k].first->objectName().toStdString();
        }
    }
}

// A stored place of the panel beyond one edge of the screen (a smaller screen since, a hand
// edit) brings the panel back to that edge, the other coordinate kept where the panel fits: it
// opens at the nearest place on the screen.
TEST_F(PanelLayout, AStoredPlaceOffTheScreenLandsAtTheNearestEdge)
{
    const double sw = platform::screen_width_twips(), sh = platform::screen_height_twips();
    const int mid_x = available().width() / 3, mid_y = available().height() / 4;
    const double tx = platform::px_to_twips_x(mid_x), ty = platform::px_to_twips_y(mid_y);
    const struct {
        const char* what;
        double left, top;
        char edge;   // 'r' right, 'b' bottom, 'l' left, 't' top
    } cases[] = {
        {"beyond the right edge", sw * 3, ty, 'r'},
        {"below the bottom", tx, sh * 3, 'b'},
        {"left of the screen", -sw, ty, 'l'},
        {"above the screen", tx, -sh, 't'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::ini_put("Main", "pos_mapc", std::to_string(std::lround(c.left)) + " " + std::to_string(std::lround(c.top)));
        map::zeich_st::unload();
        p = &map::zeich_st::instance();
        p->show();
        settle();
        EXPECT_TRUE(on_screen(*p));
        const QRect f = p->frameGeometry(), a = available();
        // the other coordinate as stored, unless the panel would reach past the screen's far edge
        if (c.edge == 'r' || c.edge == 'l') {
            EXPECT_NEAR(f.y(), std::min(a.y() + mid_y, a.bottom() + 1 - f.height()), 2);
            EXPECT_EQ(c.edge == 'r' ? f.right() : f.left(), c.edge == 'r' ? a.right() : a.left());
        } else {
            EXPECT_NEAR(f.x(), std::min(a.x() + mid_x, a.right() + 1 - f.width()), 2);
            EXPECT_EQ(c.edge == 'b' ? f.bottom() : f.top(), c.edge == 'b' ? a.bottom() : a.top());
        }
    }
}

TEST_F(PanelLayout, EveryWindowOpensWhollyOnTheScreen)
{
    // The panel was last left at the screen's right edge and lower than the screen allows.
    core::ini_put("Main", "pos_mapc",
                  std::to_string(platform::screen_width_twips()) + " " +
                      std::to_string(platform::screen_height_twips()));
    map::zeich_st::unload();
    p = &map::zeich_st::instance();
    p->show();
    settle();
    EXPECT_TRUE(on_screen(*p));
    // It grows wider at the right edge.
    p->move(available().right() - p->frameGeometry().width() + 1, p->y());
    p->resize(p->width() + 120, p->height());
    settle();
    EXPECT_TRUE(on_screen(*p));

    // "N track points read" after a track read, with the panel at the right edge.
    core::hooks.selfil_show = [](int, const std::string&) {
        core::selfil_name = "/tracks/walk.t";
        return core::SelfilChoice{"Roamkit Track (*.t)", ""};
    };
    bool job_window_on_screen = false;
    app::job_register("T_O", [&](const std::string&) {
        job_window_on_screen = on_screen(app::Op::instance());
        core::track_resize(41);
        core::job_window().report(core::lang_text(2410, 42));   // as the readers end
    });
    {
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        map::Track_datei_lesen_Click();
    }
    core::hooks.selfil_show = nullptr;
    EXPECT_TRUE(job_window_on_screen);
    app::Op2& message = app::Op2::instance();
    ASSERT_TRUE(message.isVisible());
    EXPECT_EQ(message.anz_text(), core::lang_text(2410, 42));
    EXPECT_TRUE(on_screen(message));

    // The map window drawn in portrait.
    core::wayp.resize(2);
    core::wayp[0].set_pos(maptest::pos(47.0, 8.0));
    core::wayp[1].set_pos(maptest::pos(47.3, 8.1));
    core::wayp_anz = 1;
    map::panel.zeigen_w = 1, map::panel.zeigen_t = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0;
    map::panel.massstab_akt = 0;
    core::map_opts.quer_auto = 0;
    core::map_opts.quer = 0;
    p->panel_put();
    map::zeich& w = map::zeich::instance();
    w.resize(available().height() - 50, (available().height() - 50) * 707 / 1000);
    w.move(available().topLeft());
    w.show();
    p->OK_Click(0);
    settle();
    EXPECT_GT(w.height(), w.width());   // portrait
    EXPECT_TRUE(on_screen(w));

    // The route editor, last left beyond the lower right corner.
    core::ini_put("Main", "pos_rou",
                  std::to_string(platform::screen_width_twips() - 200) + " " +
                      std::to_string(platform::screen_height_twips() - 200));
    edit::Routen& r = edit::Routen::instance();
    r.show();
    settle();
    EXPECT_TRUE(on_screen(r));
    edit::Routen::unload();
}

TEST_F(PanelLayout, TheEvaluationBoxShowsAWholeEvaluation)
{
    track_with_pauses(40);
    p->show();
    settle();
    p->Edit_t->click();
    ASSERT_TRUE(map::edit_mode);
    core::track_sel_from = 0, core::track_sel_to = 39;
    map::auswert();
    settle();
    QTextEdit* box = p->ausw;
    ASSERT_GE(box->document()->blockCount(), 10);
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << box->toPlainText().toStdString();
    // The current point's evaluation as well.
    core::track_sel_from = -1, core::track_sel_to = -1;
    current(39);
    map::auswert();
    settle();
    ASSERT_GE(box->document()->blockCount(), 6);
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << box->toPlainText().toStdString();
}

TEST_F(PanelLayout, EachRouteColourMarkStandsBesideItsLine)
{
    core::rou.resize(8);
    for (int i = 0; i < 8; ++i) {
        core::rou[i].name = core::fixed_str<16>("Route " + std::to_string(i));
        core::rou[i].colour = int16_t(1 + i % 6);
        core::rou[i].keys = "A     $B     $";
    }
    core::rou_anz = 7;
    core::route_list_map_fill();
    ASSERT_EQ(p->Routen_m->count(), 8);
    p->show();
    map::check_set(p->zeigen_r, 1);
    map::check_set(p->zeigen_rm, 1);
    move_over(p->zeigen_r);
    settle();
    ASSERT_TRUE(p->Routen_m->isVisible());
    for (const int top : {0, 3}) {
        SCOPED_TRACE(top);
        p->Routen_m->verticalScrollBar()->setValue(top);
        settle();
        for (int k = 0; k < 5; ++k) {
            const QRect line = p->Routen_m->visualItemRect(p->Routen_m->item(top + k));
            const QRect at(p->Routen_m->viewport()->mapTo(p->Rahmen_r, line.topLeft()), line.size());
            const QRect mark = place_in(p->route_farbe[size_t(k)], p->Rahmen_r);
            EXPECT_EQ(mark.top(), at.top()) << k;
            EXPECT_EQ(mark.height(), at.height()) << k;
            EXPECT_EQ(platform::back_color(p->route_farbe[size_t(k)]).value_or(-1),
                      core::col_code_rgb(core::rou[top + k].colour))
                << k;
        }
    }
}

TEST_F(PanelLayout, TheCursorLabelFollowsTheMapAreaAfterEachDrawing)
{
    map::zeich& w = track_drawn(available().topLeft());
    ASSERT_GT(map::zeich_scale, 0);
    // The cursor over the map shows the label in the map area's lower right corner.
    const QPointF in_map(map::draw_w / 2 * map::scale_ratio_x, map::draw_h / 2 * map::scale_ratio_y);
    QMouseEvent moved(QEvent::MouseMove, in_map, w.mapToGlobal(in_map), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &moved);
    ASSERT_TRUE(w.pos->isVisible());
    const auto label_at_map_corner = [&] {
        const QRect l = w.pos->geometry();
        EXPECT_EQ(l.x() + l.width(), w.width());
        EXPECT_EQ(l.y() + l.height(), int(std::lround(map::draw_h * map::scale_ratio_y)));
    };
    label_at_map_corner();
    // The diagram switched on: the map area ends above its band, and the label with it, before
    // the mouse moves again.
    map::check_set(p->zeigen_diag, 1);
    p->OK_Click(0);
    ASSERT_NE(map::diag_mode, 0);
    label_at_map_corner();
    // Maximised: the drawing follows the new size, and the label too.
    w.showMaximized();
    settle();
    if (map::zeich_busy) settle();
    label_at_map_corner();
}

// Nothing a click aims at moves when something beside it comes or goes: the print button after
// a drawing, the sheet bars at a typed scale, the empty-sheets box under "every sheet", the
// colour options of a section start, the text field; and every menu title stands in the menu bar.
TEST_F(PanelLayout, ButtonsStayWhereTheyAre)
{
    test::Scripted ui;   // a question nobody expects fails the test
    track_with_pauses(20);
    map::panel.zeigen_w = 0, map::panel.zeigen_t = 1, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0;
    map::panel.massstab_akt = 0;
    core::map_opts.quer_auto = 0;
    core::map_opts.quer = 1;
    p->panel_put();
    p->show();
    settle();
    QToolButton* chevron = p->menus->findChild<QToolButton*>("qt_menubar_ext_button");
    ASSERT_NE(chevron, nullptr);
    EXPECT_FALSE(chevron->isVisible());
    const QPoint panel_at = p->pos();
    const QSize panel_size = p->size();
    const std::vector<QWidget*> watched = {p->OK[0], p->OK[1], p->schliess, p->OK_alle, p->OK_leer, p->Rahmen4};
    std::vector<QRect> before;
    for (QWidget* w : watched) before.push_back(place_in(w, p));
    const auto unmoved = [&](const char* after) {
        SCOPED_TRACE(after);
        settle();
        for (size_t k = 0; k < watched.size(); ++k)
            EXPECT_EQ(place_in(watched[k], p), before[k]) << watched[k]->objectName().toStdString() << " " << k;
        EXPECT_EQ(p->size(), panel_size);
        EXPECT_EQ(p->pos(), panel_at);
    };

    map::zeich& w = map::zeich::instance();
    w.resize(400, 283);
    w.move(available().topLeft());
    w.show();
    ASSERT_FALSE(p->OK[1]->isVisible());
    p->OK[0]->click();
    ASSERT_GT(map::zeich_scale, 0);
    ASSERT_TRUE(p->OK[1]->isVisible());   // the print button came
    unmoved("a drawing");

    // A typed scale finer than the overview: the sheet bars come.
    p->Massstab_akt[1]->click();
    p->Massstab_feld->setText("1 : 4 000");
    p->Massstab_feld_LostFocus();
    p->OK[0]->click();
    ASSERT_TRUE(p->blatt_x->isVisible());
    ASSERT_TRUE(p->OK_alle->isVisible());
    unmoved("the sheet bars");
    ASSERT_FALSE(p->OK_leer->isVisible());
    p->OK_alle->click();
    ASSERT_TRUE(p->OK_alle->isChecked());   // the click landed on the box
    ASSERT_TRUE(p->OK_leer->isVisible());
    unmoved("every sheet ticked");

    // The Edit Track frame: a point with a section start shows the colour options, one without
    // hides them; the buttons around stay, the menus too.
    p->Edit_t->click();
    settle();
    EXPECT_FALSE(chevron->isVisible());
    const std::vector<QWidget*> edit = {p->first[0], p->first[3],    p->first[5], p->Bearb[0],
                                        p->Bearb[2], p->schliess_pu, p->ausw,     p->handz};
    core::track_pts[10].section_col = 3;
    current(10);
    map::auswert();
    settle();
    ASSERT_TRUE(p->Farbe_box->isVisible());
    std::vector<QRect> edit_before;
    for (QWidget* e : edit) edit_before.push_back(place_in(e, p));
    current(11);
    map::auswert();
    settle();
    ASSERT_FALSE(p->Farbe_box->isVisible());
    core::track_pts[11].text = "Gipfel";
    map::auswert();
    settle();
    ASSERT_TRUE(p->beschr_feld->isVisible());
    for (size_t k = 0; k < edit.size(); ++k)
        EXPECT_EQ(place_in(edit[k], p), edit_before[k]) << edit[k]->objectName().toStdString() << " " << k;
}

// The evaluation box keeps a third of a line between the groups of the range evaluation: its
// line of durations, the distances and the speeds.
TEST_F(PanelLayout, TheEvaluationGroupsStandApart)
{
    track_with_pauses(40);
    p->show();
    settle();
    p->Edit_t->click();
    core::track_sel_from = 0, core::track_sel_to = 39;
    map::auswert();
    settle();
    QTextDocument* doc = p->ausw->document();
    const auto top_of = [&](int text) -> qreal {
        const QString label = platform::to_q(core::lang_text(text));
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(label)) return doc->documentLayout()->blockBoundingRect(b).top();
        ADD_FAILURE() << "no line " << text;
        return 0;
    };
    const qreal line = top_of(4510) - top_of(4500);   // two lines of one group
    ASSERT_GT(line, 0);
    const qreal gap = QFontMetricsF(doc->defaultFont()).height() / 3;
    ASSERT_GT(gap, 1);
    EXPECT_NEAR(top_of(4500) - top_of(4490), line + gap, 0.5);   // durations | distances
    EXPECT_NEAR(top_of(4520) - top_of(4510), line + gap, 0.5);   // distances | speeds
    EXPECT_NEAR(top_of(4535) - top_of(4530), line + gap, 0.5);   // speeds | altitudes
    EXPECT_NEAR(top_of(4536) - top_of(4535), line, 0.5);
    EXPECT_EQ(p->ausw->verticalScrollBar()->maximum(), 0) << p->ausw->toPlainText().toStdString();
}

// After a drawing the cursor position label tells the position under the mouse in the new view,
// or nothing; never the position of the old view.
TEST_F(PanelLayout, TheCursorLabelIsTrueOrEmptyAfterEachDrawing)
{
    map::zeich& w = track_drawn(available().topLeft() + QPoint(20, 20));
    ASSERT_GT(map::zeich_scale, 0);
    const QPoint in_map(int(map::draw_w / 2 * map::scale_ratio_x), int(map::draw_h / 2 * map::scale_ratio_y));
    const auto move_to = [&](QPoint at) {
        QMouseEvent moved(QEvent::MouseMove, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &moved);
        return w.pos->text().toStdString();
    };
    move_to(in_map + QPoint(3, 3));
    const std::string old_view = move_to(in_map);
    ASSERT_FALSE(old_view.empty());
    // The track moves a degree north: the next drawing shows another place under the same pixel.
    for (core::track_rec& r : core::track_pts) r.pos.lat += maptest::semi(1.0);
    // The mouse has left the window: nothing is shown.
    QCursor::setPos(w.mapToGlobal(QPoint(-10, -10)));
    p->OK_Click(0);
    EXPECT_TRUE(w.pos->text().isEmpty()) << w.pos->text().toStdString();
    // The mouse over the map: the position under it in the new view.
    for (core::track_rec& r : core::track_pts) r.pos.lat += maptest::semi(1.0);
    QCursor::setPos(w.mapToGlobal(in_map));
    p->OK_Click(0);
    const std::string shown = w.pos->text().toStdString();
    move_to(in_map + QPoint(5, 5));
    EXPECT_EQ(shown, move_to(in_map));
    EXPECT_NE(shown, old_view);
    EXPECT_TRUE(w.pos->isVisible());
}

}   // namespace

TEST_F(PanelLayout, ThePanelFitsASmallScreenInEveryState)
{
    // A 1280 x 800 screen under a window manager: a task bar and the panel's title bar take
    // about 32 pixels each.
    constexpr int screen_w = 1280, screen_h = 800, bars = 64;
    track_with_pauses(40);
    p->show();
    settle();
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        settle();
        EXPECT_LE(p->height() + bars, screen_h) << rect_text(p->geometry());
        EXPECT_LE(p->width(), screen_w) << rect_text(p->geometry());
        EXPECT_TRUE(on_screen(*p));
        for (QWidget* b : {static_cast<QWidget*>(p->OK[0]), static_cast<QWidget*>(p->schliess)})
            EXPECT_TRUE(p->rect().contains(place_in(b, p))) << b->objectName().toStdString();
    };
    check("selection");
    p->Edit_t->click();
    ASSERT_TRUE(map::edit_mode);
    current(20);
    p->beschr->setChecked(true);
    core::track_sel_from = 0, core::track_sel_to = 39;
    map::auswert();
    check("Edit Track, with the text field and a range's evaluation");
    EXPECT_TRUE(p->rect().contains(place_in(p->schliess_pu, p)));
    EXPECT_TRUE(p->zeich_pu->rect().contains(QRect(p->ausw->mapTo(p->zeich_pu, QPoint(0, 0)), p->ausw->size())));
    p->schliess_pu->click();
    check("selection after Edit Track");
    p->zeich_pos->show();
    check("live position");
    p->zeich_pos->hide();
    p->zeich_cal->show();
    check("calibration");
    p->zeich_cal->hide();
    check("selection after calibration");
}
