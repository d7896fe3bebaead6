// The map panel's display options: their rules, the frames' hover, the stored form in the
// profile, the front-window menu, the value fields, the limit fields and the key and mouse-move
// rules, offscreen.
#include "panel_fixture.h"

#include "app/help.h"
#include "map/render/calfile.h"
#include "map/window/panel_cmds.h"
#include "core/routes.h"
#include "core/settings.h"
#include "support/fake_clock.h"
#include "support/scripted.h"

#include "platform/colors.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using map::check_set;
using maptest::PanelTest;
using test::Scripted;

namespace {

class PanelOptions : public PanelTest {
protected:
    static std::string key(const char* name) { return core::ini_get("Test", name); }
    static void type(QWidget* w, const QString& s)
    {
        for (QChar c : s) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    // Bring-to-front requests, recorded and carried out by the program's own bring-to-front.
    std::vector<QWidget*> raised;
    void record_raises() { watch_raises(raised); }
    static void watch_raises(std::vector<QWidget*>& into)
    {
        app::link_wire();
        auto own = app::hooks.bring_to_front;
        ASSERT_TRUE(own);
        app::hooks.bring_to_front = [&into, own](QWidget* w) {
            into.push_back(w);
            own(w);
        };
    }
    static void move_over(QWidget* w)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

}   // namespace

// The stored playback speed sets the rate also when it is the list's first item, which the list
// shows before the settings are read (no change signal then): 5 s per point.
TEST_F(PanelOptions, AStoredPlaybackSpeedSetsTheRateAlsoForTheFirstItem)
{
    map::zeich_st& p = panel();
    p.play_speed->setCurrentIndex(0);
    map::play_rate = 0;
    core::ini_put("Test", "Map_play", "0");
    core::map_settings_read();
    EXPECT_EQ(p.play_speed->currentIndex(), 0);
    EXPECT_FLOAT_EQ(map::play_rate, 5);
}

// Keys laid out by hand from the weights: Map_r 3 + 81 + 243 (route names, leg and total: the
// rules allow no state without one of those two), Map_t 1 + 3 + 4374 (single points, grid, texts),
// Map_d 1 + 2 + 4 + 36 (altitude, over time, with pauses, diagram on), Map_vals with the
// speed limit on; written back they come out the same, and a ticked box adds its weight.
TEST_F(PanelOptions, StoredOptionsRoundTripThroughTheProfileFile)
{
    core::ini_put("Test", "Map_w", "93");
    core::ini_put("Test", "Map_r", "327");
    core::ini_put("Test", "Map_t", "4378");
    core::ini_put("Test", "Map_d", "43");
    core::ini_put("Test", "Map_t2", "1");
    core::ini_put("Test", "Map_k", "3");
    core::ini_put("Test", "Map_play", "12");
    core::ini_put("Test", "Map_rec", "5");
    core::ini_put("Test", "Map_vals", "2.5 1 3 0 40 1 100 0");
    map::zeich_st& p = panel();
    core::map_settings_read();

    EXPECT_EQ(v(p.zeigen_p), 1);
    EXPECT_EQ(v(p.zeigen_g), 1);
    EXPECT_EQ(v(p.zeigen_txt), 1);
    EXPECT_EQ(v(p.quer), 0);
    EXPECT_EQ(v(p.quer_auto), 0);
    EXPECT_TRUE(p.zeigen_uhr[0]->isChecked());
    EXPECT_EQ(v(p.zeigen_diag), 1);
    EXPECT_TRUE(p.zeigen_diag_t->isChecked());
    EXPECT_TRUE(p.zeigen_diag_alt->isChecked());
    EXPECT_EQ(v(p.zeigen_diag_p), 1);
    EXPECT_EQ(v(p.zeigen_diag_w), 0);
    EXPECT_EQ(v(p.zeigen_mg), 1);
    EXPECT_EQ(v(p.zeigen_k_b), 1);
    EXPECT_EQ(p.play_speed->currentIndex(), 12);
    EXPECT_EQ(p.rec_interv->currentIndex(), 5);
    EXPECT_EQ(text(p.zeit_feld), "2.5");
    EXPECT_EQ(v(p.zeigen_zeit), 1);
    EXPECT_EQ(text(p.gesch_feld), "40");
    EXPECT_EQ(v(p.zeigen_gesch), 1);
    EXPECT_FALSE(p.gesch_feld->isHidden());
    EXPECT_EQ(text(p.alt_feld), "100");
    // After reading, the diagram frame is hidden and its box has the form's background.
    EXPECT_TRUE(p.Rahmen_diag->isHidden());

    for (const char* k : {"Map_w", "Map_r", "Map_t", "Map_d", "Map_t2", "Map_k", "Map_play", "Map_rec", "Map_vals"})
        core::ini_put("Test", k, "");
    core::map_settings_write();
    EXPECT_EQ(key("Map_w"), "93");
    EXPECT_EQ(key("Map_r"), "327");
    EXPECT_EQ(key("Map_t"), "4378");
    EXPECT_EQ(key("Map_d"), "43");
    EXPECT_EQ(key("Map_t2"), "1");
    EXPECT_EQ(key("Map_k"), "3");
    EXPECT_EQ(key("Map_play"), "12");
    EXPECT_EQ(key("Map_rec"), "5");
    EXPECT_EQ(key("Map_vals"), "2.5 1 3 0 40 1 100 0");

    check_set(p.zeigen_wc, 1);   // weight 27
    core::map_settings_write();
    EXPECT_EQ(key("Map_w"), "120");
}

// A profile without the keys: every option takes its default, and "best map" shows grey.
TEST_F(PanelOptions, DefaultsOfAProfileWithoutKeys)
{
    map::karte_dir = (dir->path() / "maps" / "a.bmp").string();
    map::zeich_st& p = panel();
    core::map_settings_read();
    EXPECT_EQ(v(p.Zeigen_wn), 1);
    EXPECT_EQ(v(p.zeigen_wk), 1);
    EXPECT_EQ(v(p.zeigen_wkd), 1);
    EXPECT_EQ(v(p.zeigen_rn), 1);
    EXPECT_EQ(v(p.quer), 2);
    EXPECT_EQ(core::map_opts.pos_zeig_on, 1);
    EXPECT_EQ(v(p.zeigen_mg), 0);
    EXPECT_EQ(v(p.zeigen_k_best4), 1);
    EXPECT_EQ(v(p.zeigen_k_best), 2);
    EXPECT_TRUE(p.zeigen_k_best4->isHidden());
    EXPECT_EQ(platform::from_q(p.gesamt_k->text()), core::lang_text(5821));
    // No current map: the label names the folder of the last map.
    EXPECT_EQ(platform::from_q(p.karte_titel2->text()), (dir->path() / "maps").string());
    EXPECT_EQ(text(p.zeit_feld), "30");
    EXPECT_EQ(text(p.meil_feld), "1");
    core::map_settings_write();
    EXPECT_EQ(key("Map_vals"), "30 0 1 0 30 0 30 0");
}

TEST_F(PanelOptions, RulesInsideTheFrames)
{
    map::zeich_st& p = panel();
    // The speed and altitude limits exclude each other; clearing one leaves the other.
    check_set(p.zeigen_alt, 1);
    EXPECT_FALSE(p.alt_feld->isHidden());
    check_set(p.zeigen_gesch, 1);
    EXPECT_EQ(v(p.zeigen_alt), 0);
    EXPECT_TRUE(p.alt_feld->isHidden());
    EXPECT_TRUE(p.alt_e->isHidden());
    EXPECT_FALSE(p.gesch_feld->isHidden());
    check_set(p.zeigen_gesch, 0);
    EXPECT_EQ(v(p.zeigen_alt), 0);

    // "Summe" and "Zweig": clearing one checks the other; both hidden without duration or distance.
    check_set(p.zeigen_rsum, 0);
    check_set(p.zeigen_rz, 0);
    EXPECT_EQ(v(p.zeigen_rsum), 1);
    EXPECT_TRUE(p.zeigen_rsum->isHidden());
    check_set(p.zeigen_rs, 1);
    EXPECT_FALSE(p.zeigen_rz->isHidden());
    EXPECT_FALSE(p.Linie[2]->isHidden());
    check_set(p.zeigen_rm, 1);
    EXPECT_FALSE(p.Routen_m->isHidden());
    EXPECT_FALSE(p.route_farbe[4]->isHidden());

    // "mit Anzeigemodus" greys and locks name and description; clearing "Symbol" ends it.
    check_set(p.Zeigen_ws, 1);
    check_set(p.zeigen_wss, 1);
    EXPECT_EQ(v(p.Zeigen_wn), 2);
    EXPECT_EQ(v(p.zeigen_wk), 2);
    EXPECT_FALSE(p.zeigen_wk->isEnabled());
    EXPECT_TRUE(p.zeigen_wkd->isEnabled());   // a grey description counts
    check_set(p.Zeigen_ws, 0);
    EXPECT_EQ(v(p.zeigen_wss), 0);
    EXPECT_FALSE(p.zeigen_wss->isEnabled());
    EXPECT_EQ(v(p.Zeigen_wn), 1);
    EXPECT_EQ(v(p.zeigen_wk), 1);
    EXPECT_TRUE(p.Zeigen_wn->isEnabled());
    check_set(p.zeigen_wk, 0);
    EXPECT_FALSE(p.zeigen_wkd->isEnabled());

    // Time marks: the clock/duration pair, and "mit Pausen" only for durations.
    check_set(p.zeigen_zeit, 1);
    EXPECT_FALSE(p.zeigen_uhr[0]->isHidden());
    EXPECT_TRUE(p.zeigen_uhrp->isHidden());
    p.zeigen_uhr[1]->setChecked(true);
    EXPECT_FALSE(p.zeigen_uhrp->isHidden());
    check_set(p.zeigen_meil, 1);
    EXPECT_FALSE(p.zeigen_mg->isHidden());

    // A greyed box goes back to unchecked on a click, never to grey.
    check_set(p.Zeigen_wn, 2);
    p.Zeigen_wn->click();
    EXPECT_EQ(v(p.Zeigen_wn), 0);
}

TEST_F(PanelOptions, MainBoxesHoverAndPrintButton)
{
    map::zeich_st& p = panel();
    p.show();
    check_set(p.zeigen_r, 1);
    check_set(p.zeigen_w, 0);
    EXPECT_TRUE(p.gesamt_r->isVisibleTo(&p));
    EXPECT_FALSE(p.gesamt_w->isVisibleTo(&p));
    EXPECT_TRUE(p.OK[1]->isHidden());
    // Routes on, waypoints off: the waypoint frame shows with "nur markierte" disabled.
    move_over(p.zeigen_w);
    EXPECT_FALSE(p.Rahmen_w->isHidden());
    EXPECT_TRUE(p.Rahmen_r->isHidden());
    EXPECT_FALSE(p.zeigen_wm->isEnabled());
    EXPECT_EQ(platform::back_color(p.zeigen_w).value_or(-1), 0xFFFFFF);
    // Over an unchecked box: its frame hides, the other frames stay as they are.
    move_over(p.zeigen_t);
    EXPECT_FALSE(p.Rahmen_w->isHidden());
    EXPECT_TRUE(p.Rahmen_t->isHidden());
    move_over(p.zeigen_r);
    EXPECT_FALSE(p.Rahmen_r->isHidden());
    EXPECT_TRUE(p.Rahmen_w->isHidden());
    EXPECT_FALSE(platform::back_color(p.zeigen_w).has_value());   // the panel's own background
    EXPECT_EQ(platform::back_color(p.zeigen_r).value_or(-1), 0xFFFFFF);
    // Automatic landscape with the overview scale: the orientation turns grey again.
    check_set(p.quer_auto, 1);
    p.Massstab_akt[0]->setChecked(true);
    check_set(p.quer, 1);
    check_set(p.zeigen_w, 1);
    EXPECT_EQ(v(p.quer), 2);
}

// The hover paints the box under the mouse white and gives the others the panel's background
// back: in the panel's picture (grabbed offscreen) each main box not under the mouse shows the
// colour of the panel round it, not a patch of its own (the program's grey, RGB 192, on a panel
// of RGB 236), while the mouse goes over each box in turn (after the stored options were put on
// the panel, which also clears the diagram box).
TEST_F(PanelOptions, MainBoxesNotUnderTheMouseShowThePanelsBackground)
{
    map::zeich_st& p = panel();
    p.show();
    core::map_settings_read();
    QCheckBox* const boxes[] = {p.zeigen_w, p.zeigen_r, p.zeigen_t, p.zeigen_k, p.zeigen_diag};
    // Waypoints and routes ticked: their frames show under the mouse (the track box ticked would
    // ask for the time marks' interval, the map box for a map).
    for (QCheckBox* b : {p.zeigen_w, p.zeigen_r}) check_set(b, 1);
    // The colour most pixels of a rectangle of the picture have (with a hole: leaving those out).
    const auto most = [](const QImage& img, const QRect& r, const QRect& hole = QRect()) {
        std::map<QRgb, int> n;
        for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
            for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
                if (!hole.contains(x, y)) ++n[img.pixel(x, y)];
        return std::max_element(n.begin(), n.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    const auto rect_in_panel = [&](QWidget* w) { return QRect(w->mapTo(&p, QPoint(0, 0)), w->size()); };
    QCheckBox* lit_box = nullptr;   // the last ticked box under the mouse (an unticked one keeps it)
    for (QCheckBox* hovered : boxes) {
        SCOPED_TRACE(hovered->objectName().toStdString());
        move_over(hovered);
        if (map::check_value(hovered) != 0) lit_box = hovered;
        const QImage img = p.grab().toImage();
        for (QCheckBox* b : boxes) {
            const QRect r = rect_in_panel(b);
            if (!b->isVisibleTo(&p) || r.isEmpty()) continue;
            const bool lit = b == lit_box;
            // the panel round the box: a band of 3 pixels
            const QRgb panel_c = most(img, r.adjusted(-3, -3, 3, 3), r);
            EXPECT_NE(panel_c, qRgb(255, 255, 255));
            EXPECT_EQ(most(img, r), lit ? qRgb(255, 255, 255) : panel_c) << b->objectName().toStdString();
        }
    }
}

// The landscape box turns grey only from the program ("by the area's shape"); the user's click
// ticks or clears it, and a grey box clicked becomes unticked.
TEST_F(PanelOptions, ALandscapeClickTicksOrClearsAndNeverGreys)
{
    map::zeich_st& p = panel();
    check_set(p.quer, 0);
    p.quer->click();
    EXPECT_EQ(v(p.quer), 1);
    EXPECT_EQ(core::map_opts.quer, 1);
    p.quer->click();
    EXPECT_EQ(v(p.quer), 0);
    EXPECT_EQ(core::map_opts.quer, 0);
    check_set(p.quer, 2);
    p.quer->click();
    EXPECT_EQ(v(p.quer), 0);
    EXPECT_EQ(core::map_opts.quer, 0);
}

TEST_F(PanelOptions, TracksBoxLoadsATrackOrLeavesTrackEdit)
{
    map::zeich_st& p = panel();
    int file_cmd = 0, receiver_cmd = 0;
    map::panel_command_hooks.track_datei_lesen = [&] { ++file_cmd; };
    map::panel_command_hooks.track_garmin_lesen = [&] { ++receiver_cmd; };
    {
        Scripted s;
        s.box_text(6430, platform::vbNo);
        check_set(p.zeigen_t, 1);
    }
    EXPECT_EQ(file_cmd, 1);
    EXPECT_EQ(receiver_cmd, 0);
    EXPECT_EQ(v(p.zeigen_t), 1);
    EXPECT_FALSE(p.Edit_t->isHidden());
    EXPECT_TRUE(p.zeigen_diag->isEnabled());

    make_track(30);
    p.Edit_t->click();
    EXPECT_TRUE(map::edit_mode);
    EXPECT_FALSE(p.zeich_pu->isHidden());
    core::track_sel_from = 10;
    core::track_sel_to = 20;
    check_set(p.handz, 2);
    check_set(p.zeigen_t, 0);
    EXPECT_EQ(core::track_sel_from, -10);
    EXPECT_EQ(core::track_sel_to, -20);
    EXPECT_TRUE(p.zeich_pu->isHidden());
    EXPECT_FALSE(map::edit_mode);
    EXPECT_EQ(v(p.handz), 0);
    EXPECT_FALSE(p.zeigen_diag->isEnabled());
    EXPECT_TRUE(p.Edit_t->isHidden());
}

TEST_F(PanelOptions, MapOptionsActAtOnce)
{
    map::zeich_st& p = panel();
    int opened = 0;
    map::panel_command_hooks.karte_oeffnen = [&] { ++opened; };
    check_set(p.zeigen_k, 1);
    EXPECT_EQ(opened, 1);   // no map known yet
    check_set(p.zeigen_k_b, 1);
    EXPECT_EQ(map::mark_mode, 1);
    check_set(p.zeigen_k, 0);
    check_set(p.zeigen_k_b, 0);
    check_set(p.zeigen_k_b, 1);
    EXPECT_EQ(map::mark_mode, 0);

    int previews = 0;
    bool changed = false;
    map::hook_cal_preview = [&] { ++previews; };
    map::panel_command_hooks.cal_changed = [&] { return changed; };
    check_set(p.zeigen_pend, 1);
    EXPECT_EQ(previews, 0);
    check_set(p.zeigen_pend, 0);
    changed = true;
    check_set(p.zeigen_pend, 1);
    EXPECT_EQ(previews, 1);
    map::hook_cal_preview = nullptr;
}

TEST_F(PanelOptions, FrontWindowMenuIsStoredAtOnce)
{
    map::zeich_st& p = panel();
    p.st_sel[1]->trigger();
    p.st_sel[4]->trigger();
    p.st_sel[2]->trigger();
    EXPECT_FALSE(p.st_sel[1]->isChecked());
    EXPECT_TRUE(p.st_sel[2]->isChecked());
    EXPECT_TRUE(p.st_sel[4]->isChecked());
    EXPECT_EQ(core::st_sel, 2);
    // speed filter + 3 x st_sel + 9 x st_sel2
    EXPECT_EQ(key("st_options"), "15");
    p.st_sel[4]->trigger();
    p.st_sel[4]->trigger();
    EXPECT_TRUE(core::st_sel2);
    p.g_mitt[1]->trigger();
    EXPECT_EQ(key("st_options"), "16");
}

TEST_F(PanelOptions, MouseMovesOverTheFramesRaiseThePanelOnlyWhenChosen)
{
    test::FakeClock clock;
    map::zeich_st& p = panel();
    record_raises();
    core::st_sel = 0;
    move_over(p.Rahmen4);
    move_over(p.aktion);
    EXPECT_TRUE(raised.empty());
    core::st_sel = 1;
    app::mouse_win = 2;
    move_over(p.Rahmen1);
    EXPECT_TRUE(raised.empty());
    app::mouse_win = 1;
    move_over(p.Rahmen4);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], &p);
    EXPECT_EQ(app::mouse_win, 0);
}

// A move over the evaluation box counts as a move over the panel, and a drag there still selects
// its text (to copy it).
TEST_F(PanelOptions, TheEvaluationBoxKeepsItsDragSelection)
{
    test::FakeClock clock;
    map::zeich_st& p = panel();
    record_raises();
    core::st_sel = 1;
    p.zeich_pu->show();
    p.resize(600, 800);
    p.show();
    p.ausw->setPlainText("Distance 12.5 km");
    QWidget* vp = p.ausw->viewport();
    const QPointF a(2, 8), b(vp->width() - 4, 8);
    const auto send = [&](QEvent::Type t, QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(t, at, vp->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    EXPECT_FALSE(p.ausw->textCursor().selectedText().isEmpty());
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(PanelOptions, ValueFields)
{
    map::zeich_st& p = panel();
    for (QLineEdit* f : {p.meil_feld, p.zeit_feld, p.gesch_feld}) {
        f->clear();
        type(f, "2,5");
        EXPECT_EQ(text(f), "2.5");
    }
    p.alt_feld->clear();
    type(p.alt_feld, "2,5");
    EXPECT_EQ(text(p.alt_feld), "2,5");
    // Entering a field selects its whole text.
    p.zeit_feld->setText("30");
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(p.zeit_feld, &focus);
    EXPECT_EQ(p.zeit_feld->selectedText(), "30");
    // A change of the time-mark interval hides the print button; a pasted comma stays.
    p.OK[1]->show();
    p.zeit_feld->setText("1,5");
    EXPECT_TRUE(p.OK[1]->isHidden());
    EXPECT_EQ(text(p.zeit_feld), "1,5");

    std::string zone;
    for (char c : std::string("32 u")) {
        const int k = map::zone_key(c);
        if (k) zone += char(k);
    }
    EXPECT_EQ(zone, "32U");
}

// The limit fields as the range colouring reads them: speed in the speed unit, altitude in metres.
TEST_F(PanelOptions, LimitFieldsGiveTheColouringModeAndLimit)
{
    map::zeich_st& p = panel();
    EXPECT_EQ(map::mark_hooks.col_mode(), 0);
    EXPECT_EQ(map::mark_hooks.limit(), 0);
    check_set(p.zeigen_gesch, 1);
    p.gesch_feld->setText("2.5 km/h");
    EXPECT_EQ(map::mark_hooks.col_mode(), 1);
    EXPECT_DOUBLE_EQ(map::mark_hooks.limit(), 2.5);
    core::alt_fak = 0.3048f;
    check_set(p.zeigen_alt, 1);
    p.alt_feld->setText("1000");
    EXPECT_EQ(map::mark_hooks.col_mode(), 2);
    EXPECT_NEAR(map::mark_hooks.limit(), 304.8, 1e-3);
    core::alt_fak = 1.0f;
}

TEST_F(PanelOptions, KeyRule)
{
    map::zeich_st& p = panel();
    std::vector<QWidget*> raised;
    watch_raises(raised);
    QWidget editor;
    app::hooks.route_editor = [&] { return &editor; };
    // Esc with the map window closed does nothing.
    p.Form_KeyUp(27, 0);
    EXPECT_TRUE(raised.empty());
    // Delete outside track edit does nothing.
    make_track(5);
    core::track_sel_from = 1;
    core::track_sel_to = 3;
    p.Form_KeyUp(46, 0);
    EXPECT_EQ(core::track_anz, 4);
    core::rou_win_open = true;
    p.Form_KeyUp(117, 2);
    core::rou_win_open = false;
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], &editor);
    app::zeich_state = 1;
    p.Form_KeyUp(27, 0);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[1], &map::zeich::instance());
}

TEST_F(PanelOptions, ActivationShowsUnitsAndSymbolOptions)
{
    map::zeich_st& p = panel();
    core::gar_symb = 0;
    core::speed_unit = "mph";
    check_set(p.Zeigen_ws, 1);
    p.Form_Activate();
    EXPECT_EQ(v(p.Zeigen_ws), 0);
    EXPECT_TRUE(p.Zeigen_ws->isHidden());
    EXPECT_EQ(platform::from_q(p.gesch_e->text()), "mph");
    core::speed_unit = "km/h";
}

TEST_F(PanelOptions, HelpMenuOpensTheTopicsAndFontEntryTheDialog)
{
    map::zeich_st& p = panel();
    const char* pages[] = {"400.html", "500.html", "600.html", "700.html", "610.html"};
    for (int i = 0; i < 5; ++i) {
        p.hilf[size_t(i)]->trigger();
        EXPECT_TRUE(app::HelpWindow::instance().page.ends_with(pages[i])) << i;
    }
    app::HelpWindow::unload();
    int shown = 0;
    map::panel_command_hooks.font_dialog = [&] { ++shown; };
    p.font_s->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(PanelOptions, KeyReleaseOfCtrlF6ReachesTheKeyRule)
{
    map::zeich_st& p = panel();
    std::vector<QWidget*> raised;
    watch_raises(raised);
    QWidget editor;
    app::hooks.route_editor = [&] { return &editor; };
    core::rou_win_open = true;
    QKeyEvent plain(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(&p, &plain);
    EXPECT_TRUE(raised.empty());
    QKeyEvent ctrl(QEvent::KeyRelease, Qt::Key_F6, Qt::ControlModifier);
    QApplication::sendEvent(&p, &ctrl);
    core::rou_win_open = false;
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], &editor);
}

// Ticking "Trackpunkt folgen" runs the evaluation at once; clearing it does not.
TEST_F(PanelOptions, FollowBoxRunsTheEvaluationWhenTicked)
{
    map::zeich_st& p = panel();
    make_track(5);
    p.ausw->clear();
    map::check_set(p.auto_pan, 0);
    map::check_set(p.auto_pan, 1);
    EXPECT_FALSE(p.ausw->toPlainText().isEmpty());
    p.ausw->clear();
    map::check_set(p.auto_pan, 0);
    EXPECT_TRUE(p.ausw->toPlainText().isEmpty());
}

// The route list of the route frame: one line per route, the colour marks beside the first five
// lines in the routes' colours (light grey where no route is).
TEST_F(PanelOptions, RouteListAndColourMarks)
{
    map::zeich_st& p = panel();
    core::rou.resize(2);
    core::rou[0].name = core::fixed_str<16>("Alpha");
    core::rou[0].colour = 2;
    core::rou[1].name = core::fixed_str<16>("Bravo");
    core::rou[1].colour = 4;
    core::rou_anz = 1;
    core::rou_akt = 1;
    core::route_list_map_fill();
    ASSERT_EQ(p.Routen_m->count(), 2);
    EXPECT_EQ(p.Routen_m->item(0)->text(), "Alpha");
    EXPECT_TRUE(p.Routen_m->item(1)->isSelected());
    EXPECT_EQ(platform::back_color(p.route_farbe[0]).value_or(-1), 0x00FF00);
    EXPECT_EQ(platform::back_color(p.route_farbe[1]).value_or(-1), 0x0000FF);
    EXPECT_EQ(platform::back_color(p.route_farbe[2]).value_or(-1), 0xC0C0C0);
    core::routes_reset();
}

// The calibration frame's boxes copy their value into the grid and waypoint boxes.
TEST_F(PanelOptions, CalibrationBoxesCopyIntoTheLayerBoxes)
{
    map::zeich_st& p = panel();
    Scripted s;
    check_set(p.zeigen_cal_g, 1);
    EXPECT_EQ(v(p.zeigen_g), 1);
    check_set(p.zeigen_cal_w, 0);
    EXPECT_EQ(v(p.zeigen_w), 0);
    EXPECT_FALSE(p.gesamt_w->isVisibleTo(&p));   // the waypoint box's own handling ran
}

// The drawing reads the stored options: a control's change reaches them at once, and taking the
// panel's state before a drawing leaves an option set by code alone.
TEST_F(PanelOptions, OptionsFollowTheirControls)
{
    map::zeich_st& p = panel();
    check_set(p.zeigen_k_h, 1);
    EXPECT_EQ(core::map_opts.zeigen_k_h, 1);
    p.zeigen_uhr[1]->setChecked(true);
    EXPECT_EQ(core::map_opts.zeigen_uhr, 1);
    p.gesch_feld->setText("45");
    EXPECT_EQ(core::map_opts.vals_text[2], "45");
    p.play_speed->setCurrentIndex(7);
    EXPECT_EQ(core::map_opts.play_speed, 7);
    core::map_opts.zeigen_wc = 1;
    map::hook_panel_get();
    EXPECT_EQ(core::map_opts.zeigen_wc, 1);
}

// The waypoint option that switches coordinates on has its own caption, in both languages, and
// not the one of the routes.
TEST_F(PanelOptions, TheCoordinatesOptionHasItsOwnCaption)
{
    const std::pair<int, const char*> languages[] = {{0, "Koordinaten"}, {1, "Coordinates"}};
    for (const auto& [language, caption] : languages) {
        SCOPED_TRACE(caption);
        core::lang_akt = language;
        map::zeich_st::unload();
        map::zeich_st& p = panel();
        EXPECT_EQ(platform::from_q(p.zeigen_wc->text()), caption);
        EXPECT_NE(p.zeigen_wc->text(), p.zeigen_r->text());
    }
    core::lang_akt = 0;
}

// The panel's window title is its own numbered text in both languages (it was the program file's
// name, "roamkit", which the platform puts on a window without a title).
TEST_F(PanelOptions, ThePanelsTitleIsItsOwnTextInBothLanguages)
{
    const std::pair<int, const char*> languages[] = {{0, "Zeichnungssteuerung"}, {1, "Map control"}};
    for (const auto& [language, title] : languages) {
        SCOPED_TRACE(title);
        core::lang_akt = language;
        map::zeich_st::unload();
        map::zeich_st& p = panel();
        EXPECT_EQ(platform::from_q(p.windowTitle()), title);
        EXPECT_EQ(platform::from_q(p.windowTitle()), core::lang_text(9467));
    }
    core::lang_akt = 0;
}

// A calibration file whose title is one line of 3 MB: the title is read whole, and the panel's map
// label shows the file's name and the title's first 250 characters (laying out the whole line
// took the label seconds per megabyte).
TEST_F(PanelOptions, AMapTitleOfMegabytesIsReadWholeAndShownCut)
{
    map::zeich_st& p = panel();
    std::string title;
    for (int i = 0; title.size() < (3u << 20); ++i) title += "Blatt " + std::to_string(i) + " ";
    dir->write("big.cal", "Roamkit cal\r\n201\r\n" + title +
                              "\r\n2400 1800\r\n100.0 200.0 560000000 95000000 ALPHA \r\n"
                              "2300.0 1700.0 559000000 96000000 BRAVO \r\n0.0\r\n300\r\n 0   0   0   0  \r\n");
    map::cal_read(dir->file("big.cal").string(), 0);
    ASSERT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::karte_titel, title);
    EXPECT_EQ(map::karte_titel2, "big\r\n" + title);
    EXPECT_EQ(platform::from_q(p.karte_titel2->text()), "big\r\n" + title.substr(0, 250) + "...");
}
