// The panel's track controls and menus, and the hooks through which the track tools, the track
// jobs, the track-to-route commands and the live position reach the panel and the map window.
#include "map/window/panel_cmds.h"

#include "app/hooks.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/track.h"
#include "formats/trackjobs.h"
#include "link/clock.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/edit_track.h"
#include "map/window/mouse.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_route.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "map/window/zeich_st_build.h"
#include "platform/colors.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace map {

namespace {

// A control of the live frame, in the frame's layout.
template <class W>
W* live_child(QGroupBox* frame, const char* name, const char* tag)
{
    W* w = tagged<W>(frame, name, tag);
    frame->layout()->addWidget(w);
    return w;
}

QAction* item(QMenu* m, const char* name, const char* tag, QKeySequence key = {})
{
    QAction* a = tagged_item(m, name, tag);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// Draws on the map window's picture through a surface in drawing units.
void window_draw(const std::function<void(PainterSurface&)>& f)
{
    if (!zeich::loaded() || !(hook_map_window_visible && hook_map_window_visible())) return;
    zeich& w = zeich::instance();
    if (w.store().isNull() || scale_ratio_x <= 0 || scale_ratio_y <= 0) return;
    {
        QPainter p(&w.store());
        PainterSurface s(p, scale_ratio_x, scale_ratio_y);
        f(s);
    }
    w.store_changed();
}

// Key presses and the focus of the title field.
class TitleFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) track_titel_GotFocus();
        else if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty()) track_titel_KeyPress();
        return QObject::eventFilter(o, e);
    }
};

void live_hooks_fill()
{
    rlink::LiveHooks& h = rlink::live_hooks;
    h.map_shown = [] { return app::zeich_state > 0; };
    h.draw_size = [](int& w, int& hh) {
        w = int(draw_w);
        hh = int(draw_h);
    };
    h.wgs_to_xy = [](const core::pos_rec& p, float& x, float& y) { wgs_to_xy(p, x, y, -1); };
    h.mark_show = [](float x, float y) { mark_show(x, y, false, std::nullopt, false); };
    h.blink_reset = [] { blink_phase = 0; };
    h.pan_mode = [] {
        panel.massstab_akt = 2;
        if (zeich_st::loaded()) zeich_st::instance().Massstab_akt[2]->setChecked(true);
    };
    h.view_span = [](int32_t& dlat, int32_t& dlon) {
        core::pos_rec s;
        view_span(s);
        dlat = s.lat;
        dlon = s.lon;
    };
    h.view_set = [](int32_t lat0, int32_t lon0, int32_t lat1, int32_t lon1) {
        view_lat0 = lat0, view_lon0 = lon0, view_lat1 = lat1, view_lon1 = lon1;
    };
    h.redraw = [] { zeich_zeichnen0(); };
    h.track_line = [](float x, float y, int prev) {
        float px = 0, py = 0;
        track_pt_xy(prev, px, py);
        window_draw([&](PainterSurface& s) {
            s.draw_width = core::font_sizes[14];
            draw_line(s, x, y, px, py, 0);
        });
    };
    h.akt_pos_check = [](bool on) {
        if (panel_ctl.akt_pos) panel_ctl.akt_pos->setChecked(on);
    };
    h.zeich_pos_show = [](bool shown) {
        if (!zeich_st::loaded()) return;
        QGroupBox* f = zeich_st::instance().zeich_pos;
        f->setVisible(shown);
        if (shown) f->raise();
    };
    h.pos_text = [](const std::string& s) {
        if (panel_ctl.pos_pos) panel_ctl.pos_pos->setText(platform::to_q(s));
    };
    h.pos_colour = [](int c) {
        if (panel_ctl.pos_pos)
            platform::set_back_color(panel_ctl.pos_pos, c == rlink::live_col_panel ? core::back_col : c);
    };
    h.bar = [](double left, double width) {
        QLabel* l = panel_ctl.pos_pos;
        if (!l || !panel_ctl.balken) return;
        const double unit = l->width() / 2.0;
        panel_ctl.balken->setGeometry(l->x() + int(left * unit), l->y() + l->height(), std::max(1, int(width * unit)),
                                      4);
        panel_ctl.balken->show();
    };
    h.auto_pan = [] { return zeich_st::loaded() && zeich_st::instance().auto_pan->isChecked(); };
    h.zeigen_t = [](int v) {
        if (zeich_st::loaded()) zeich_st::instance().zeigen_t->setChecked(v == 1);
        panel.zeigen_t = v;
    };
    h.quer_auto = [] {
        return zeich_st::loaded() ? zeich_st::instance().quer_auto->isChecked() : core::map_opts.quer_auto == 1;
    };
    h.quer = [](int v) {
        core::map_opts.quer = v;
        if (zeich_st::loaded()) check_set(zeich_st::instance().quer, v);
    };
    h.punkt_index = [](int max, int value) {
        if (max >= 0) aktion_drop(4400);   // a recorded point: there is a track
        zeich_st* p = panel_loaded();
        if (!p) return;
        // The first point recorded into an empty track makes a recorded track, not a hand-drawn one.
        if (max == 0 && p->filnam->text() == QLatin1String("Man")) filnam_show(core::lang_text(3730));
        QScrollBar* b = p->punkt_index;
        b->setMaximum(std::max(max, 0));
        if (value >= 0) b->setValue(value);
    };
    h.auswert = [] { auswert(); };
    h.ausw_clear = [] {
        if (eval_hooks.box) eval_hooks.box({});
    };
    h.edit_t = [] { track_edit_enter(); };
    h.mark_click = [](int i) { mark_Click(i); };
    h.schliess_pu = [] { schliess_pu_Click(); };
    h.track_titel_show = [] {
        if (zeich_st* p = panel_loaded()) p->track_titel->show();
    };
    h.rec_off = [] {
        if (zeich_st* p = panel_loaded()) p->rec_interv->setCurrentIndex(0);
    };
}

// The range and removal menus of Edit Track: closed to the user while the live display records
// into the track (the display itself marks and clears the range through the handlers).
void track_menus_enable(bool on)
{
    zeich_st* p = panel_loaded();
    if (!p) return;
    p->Bereich->menuAction()->setEnabled(on);
    p->loeschen->menuAction()->setEnabled(on);
}

// The live position: the map's flag follows the loop's.
void akt_pos_menu()
{
    if (rlink::pos_mode) {
        rlink::akt_pos_Click();
        return;
    }
    // "Trackpunkt folgen" serves the live display too: the end of the run (which closes track
    // edit and with it the box) leaves it in the panel as it was before.
    const zeich_st* p = panel_loaded();
    const bool follow_shown = p && p->auto_pan->isVisibleTo(p);
    pos_mode = true;
    track_menus_enable(false);
    rlink::akt_pos_Click();
    pos_mode = false;
    track_menus_enable(true);
    // The position marker was hidden while the live mode still kept its blinking: it blinks no
    // more (else the blink timer shows it again at the last position until the next drawing).
    if (!edit_mode) {
        blink_phase = 0;
        marker_off();
    }
    if (zeich_st* q = panel_loaded(); q && follow_shown) q->auto_pan->show();
}

}   // namespace

void panel_cmds_build(zeich_st& p)
{
    PanelControls& c = panel_ctl;
    // Edit Track frame
    p.play->setText("Play");
    p.play_speed->hide();
    p.play_stat->hide();
    p.track_titel->installEventFilter(new TitleFilter(p.track_titel));
    // the title field stands beside the menus, in the menu bar's right corner
    if (p.menus) {
        p.track_titel->setMinimumWidth(90);
        p.menus->setCornerWidget(p.track_titel, Qt::TopRightCorner);
    }
    // live position frame
    c.pos_pos = live_child<QLabel>(p.zeich_pos, "pos_pos", nullptr);
    c.pos_pos->setAutoFillBackground(true);
    c.balken = new QFrame(p.zeich_pos);   // placed by hand under the position text
    c.balken->setObjectName("balken");
    c.balken->setFrameShape(QFrame::Box);
    c.balken->hide();
    c.pos_ok = live_child<QPushButton>(p.zeich_pos, "pos_ok", "5700");

    // menus
    const QKeySequence mark_keys[] = {{}, {}, Qt::Key_F9, Qt::CTRL | Qt::Key_F9, Qt::Key_F11, {}};
    for (int i = 0; i < 6; ++i) {
        if (!mark_keys[i].isEmpty()) p.mark[size_t(i)]->setShortcut(mark_keys[i]);
        // (their keys too are dead while the live display runs)
        QObject::connect(p.mark[size_t(i)], &QAction::triggered, &p, [i] {
            if (!pos_mode) mark_Click(i);
        });
    }
    for (int i : {0, 1, 3, 4, 5, 6})   // there is no kind 2
        QObject::connect(p.loesch[size_t(i)], &QAction::triggered, &p, [i] {
            if (!pos_mode) loesch_Click(i);
        });
    for (int i = 0; i < 3; ++i)
        QObject::connect(p.neu_WP[size_t(i)], &QAction::triggered, &p, [i] { neu_WP_Click(i); });
    c.Track_datei_lesen = item(p.datei, "Track_datei_lesen", "350", Qt::Key_F6);
    c.Track_Datei_speich[0] = item(p.datei, "Track_Datei_speich", "360", Qt::Key_F7);
    c.Track_Datei_speich[1] = item(p.datei, "Track_Datei_speich", "370");
    p.datei->addSeparator();
    c.m_hand = item(p.datei, "m_hand", "5730");
    c.Track_Garmin_lesen = item(p.gar, "Track_Garmin_lesen", "6020", Qt::Key_F5);
    c.Track_Garmin_Speichern = item(p.gar, "Track_Garmin_Speichern", "6030", Qt::Key_F8);
    p.gar->addSeparator();
    c.akt_pos = item(p.gar, "akt_pos", "7257");
    c.akt_pos->setCheckable(true);
    c.gar_off = item(p.gar, "gar_off", "440");
    QObject::connect(c.Track_datei_lesen, &QAction::triggered, &p, [] { Track_datei_lesen_Click(); });
    for (int i = 0; i < 2; ++i)
        QObject::connect(c.Track_Datei_speich[size_t(i)], &QAction::triggered, &p,
                         [i] { Track_Datei_speich_Click(i); });
    QObject::connect(c.m_hand, &QAction::triggered, &p, [] { m_hand_Click(); });
    QObject::connect(c.Track_Garmin_lesen, &QAction::triggered, &p, [] { Track_Garmin_lesen_Click(); });
    QObject::connect(c.Track_Garmin_Speichern, &QAction::triggered, &p, [] { Track_Garmin_Speichern_Click(); });
    QObject::connect(c.akt_pos, &QAction::triggered, &p, [] { akt_pos_menu(); });
    QObject::connect(c.gar_off, &QAction::triggered, &p, [] { rlink::gar_off_panel_Click(); });

    // controls
    QScrollBar* bar = p.punkt_index;
    QObject::connect(bar, &QScrollBar::valueChanged, &p, [bar] {
        if (bar->isSliderDown()) punkt_index_Scroll();
        else punkt_index_Change();
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, &p, [] { punkt_index_Change(); });
    QObject::connect(p.Pause, &QCheckBox::stateChanged, &p, [] { Pause_Click(); });
    QObject::connect(p.play, &QPushButton::clicked, &p, [] { play_Click(); });
    QObject::connect(p.schliess_pu, &QPushButton::clicked, &p, [] { schliess_pu_Click(); });
    QObject::connect(p.play_speed, &QComboBox::currentIndexChanged, &p, [](int i) {
        if (i >= 0) play_speed_Click();
    });
    QObject::connect(p.rec_interv, &QComboBox::currentIndexChanged, &p, [&p](int i) {
        if (i >= 0) rlink::rec_interv_Click(platform::from_q(p.rec_interv->itemText(i)));
    });
    QObject::connect(c.pos_ok, &QPushButton::clicked, &p, [] { rlink::pos_ok_Click(); });
    QObject::connect(p.Routen_m, &QListWidget::itemDoubleClicked, &p,
                     [&p](QListWidgetItem* it) { Routen_m_DblClick(p.Routen_m->row(it)); });
}

void panel_cmds_install()
{
    panel_command_hooks.track_datei_lesen = [] { Track_datei_lesen_Click(); };
    panel_command_hooks.track_garmin_lesen = [] { Track_Garmin_lesen_Click(); };
    panel_command_hooks.akt_pos_checked = [] { return panel_ctl.akt_pos && panel_ctl.akt_pos->isChecked(); };
    core::hooks.track_filnam = filnam_show;
    formats::hooks.track_titel_get = []() -> std::string {
        zeich_st* p = panel_loaded();
        return p ? platform::from_q(p->track_titel->text()) : std::string();
    };
    formats::hooks.track_titel_set = [](const std::string& t) {
        zeich_st* p = panel_loaded();
        if (!p) return;
        p->track_titel->setText(platform::to_q(t));
        p->track_titel->show();
    };
    formats::hooks.track_read_done = [](int mode) {
        if (!zeich_st::loaded()) return;
        zeich_st& p = zeich_st::instance();
        p.zeigen_t->setChecked(core::track_anz >= 0);
        panel.zeigen_t = core::track_anz >= 0 ? 1 : 0;
        p.punkt_index->setMaximum(std::max(core::track_anz, 0));
        if (p.quer_auto->isChecked()) {
            core::map_opts.quer = 2;
            p.quer->setCheckState(Qt::PartiallyChecked);
        }
        p.print_controls_hide();   // the sheet shows other points now: draw before printing
        if (hook_map_window_visible && hook_map_window_visible()) {
            marker_off();
            mark_bereich(mode, core::track_sel_from, core::track_sel_to);
        }
        if (mode == 0) {
            edit_mode = false;
            p.zeich_pu->hide();
            check_set(p.handz, 0);
            menus_show(false);
        }
    };
    // With the map shown the new routes are drawn, and only they: routes on, only the marked
    // ones, the new ones marked in the route list.
    hook_routes_made = [](int first, int last) {
        if (!zeich_st::loaded() || app::zeich_state == 0) return;
        zeich_st& p = zeich_st::instance();
        check_set(p.zeigen_r, 1);
        check_set(p.zeigen_rm, 1);
        QListWidget* l = p.Routen_m;
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(i >= first && i <= last);
        zeich_zeichnen0();
    };
    hook_new_wp_drawn = [](int i) {
        float x = 0, y = 0;
        wp_xy(i, x, y);
        window_circle(x, y, 2, std::nullopt);
    };
    live_hooks_fill();
}

void panel_cmds_reset()
{
    panel_ctl = PanelControls{};
    play_rate = 0;
}

}   // namespace map
