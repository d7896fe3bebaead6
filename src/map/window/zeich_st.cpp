/*
 * The map control panel: a tool window built in the constructor from tagged widgets: menus, the
 * selection frame sharing one grid cell with the Edit Track, live-position and calibration frames,
 * the scale and sheet box, and the buttons with status labels. panel_get copies the check boxes,
 * scale choice and sheet options into `panel` and core::map_opts; panel_put pushes them back and
 * sets the busy state of the buttons. Form_Load fills the speed and interval lists, places the
 * window from [Main] "pos_mapc" and ends loading_. map_window_install sets the hooks through which
 * other code reaches the panel and the map window, mostly only after checking loaded().
 */
#include "map/window/zeich_st.h"

#include "map/window/map_wire.h"

#include "app/entries.h"
#include "app/shell.h"
#include "app/zorder.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "geo/degtext.h"
#include "map/render/drawing.h"
#include "map/render/finish.h"
#include "map/render/layer_objects.h"
#include "map/render/pictures.h"
#include "map/render/mapstate.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "map/window/panel_cmds.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st_build.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/place.h"
#include "platform/vb.h"
#include "map/window/cal_state.h"
#include "platform/choice_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace map {

// Tristate values: 0 unchecked, 1 checked, 2 partly checked (grey).
int check_value(const QCheckBox* b)
{
    return b->checkState() == Qt::PartiallyChecked ? 2 : b->checkState() == Qt::Checked ? 1 : 0;
}

void check_set(QCheckBox* b, int v)
{
    // Any value other than 1 or 2 unchecks the box.
    b->setCheckState(v == 2 ? Qt::PartiallyChecked : v == 1 ? Qt::Checked : Qt::Unchecked);
}

void zeich_st::unload()
{
    // The panel commands are reset before the instance goes.
    panel_cmds_reset();
    SingleInstance::unload();
}

zeich_st::zeich_st() : QWidget(nullptr, Qt::Tool)
{
    setObjectName("zeich_st");
    setProperty("Form", "zeich_st");
    setProperty("Tag", "9467");
    auto* top = new QVBoxLayout(this);

    menus = new QMenuBar(this);
    top->setMenuBar(menus);
    const auto menu = [&](const char* name, const char* tag) {
        // Menu titles start empty; each menu carries its Tag.
        QMenu* m = menus->addMenu(QString());
        m->setObjectName(name);
        m->menuAction()->setProperty("Tag", tag);
        return m;
    };
    datei = menu("datei", "6010");
    gar = menu("gar", "7250");
    kart = menu("kart", "6050");
    optionen = menu("optionen", "6440");
    QMenu* tg = optionen->addMenu(QString());
    tg->menuAction()->setProperty("Tag", "680");
    const char* mitt_tags[] = {"690", "700", "710"};
    for (int i = 0; i < 3; ++i) {
        g_mitt[size_t(i)] = tagged_item(tg, nullptr, mitt_tags[i]);
        g_mitt[size_t(i)]->setCheckable(true);
        // Each item passes its index, and g_mitt_Click leaves exactly one of the three checked.
        connect(g_mitt[size_t(i)], &QAction::triggered, this, [this, i] { g_mitt_Click(i); });
    }
    hilfe = menu("hilfe", "820");
    const char* hilf_tags[] = {"6070", "6080", "6090", "6100", "6110"};
    for (int i = 0; i < 5; ++i) {
        hilf[size_t(i)] = tagged_item(hilfe, nullptr, hilf_tags[i]);
        connect(hilf[size_t(i)], &QAction::triggered, this, [this, i] { hilf_Click(i); });
    }

    // The selection frame and the frames that share its place.
    Rahmen1 = tagged<QGroupBox>(this, "Rahmen1", "3440");
    auto* g1 = new QGridLayout(Rahmen1);
    zeigen_w = tagged<VbCheck>(Rahmen1, "zeigen_w", "260");
    zeigen_r = tagged<VbCheck>(Rahmen1, "zeigen_r", "1450");
    zeigen_t = tagged<VbCheck>(Rahmen1, "zeigen_t", "3730");
    zeigen_k = tagged<VbCheck>(Rahmen1, "zeigen_k", "5820");
    zeigen_g = tagged<VbCheck>(Rahmen1, "zeigen_g", "3780");
    zeigen_diag = tagged<VbCheck>(Rahmen1, "zeigen_diag", "6470");
    Routen_m = platform::choice_list(Rahmen1);
    Routen_m->setObjectName("Routen_m");
    zeich_pu = tagged<QGroupBox>(this, "zeich_pu", "5720");
    zeich_pos = tagged<QGroupBox>(this, "zeich_pos", "5690");
    auto* gp = new QVBoxLayout(zeich_pos);
    gp->addWidget(tagged<QLabel>(zeich_pos, "rec_label", "5710"));
    rec_interv = tagged<QComboBox>(zeich_pos, "rec_interv", nullptr);
    gp->addWidget(rec_interv);
    play_speed = tagged<QComboBox>(zeich_pu, "play_speed", nullptr);
    zeich_cal = tagged<QGroupBox>(this, "zeich_cal", "5550");
    new QVBoxLayout(zeich_cal);
    zeich_cal->layout()->addWidget(tagged<QGroupBox>(zeich_cal, "Rahmen2", "5570"));
    // The selection frame's grid is filled by build_options.
    build_options(g1);
    build_edit_track();
    // One place for the selection, Edit Track and live-position frames: a grid cell holds all three.
    auto* stack = new QGridLayout;
    // The calibration frame shares the cell as well; all but the selection frame start hidden.
    stack->addWidget(Rahmen1, 0, 0);
    stack->addWidget(zeich_pu, 0, 0);
    stack->addWidget(zeich_pos, 0, 0);
    stack->addWidget(zeich_cal, 0, 0);
    zeich_pu->hide();
    zeich_pos->hide();
    zeich_cal->hide();
    top->addLayout(stack);
    cal_frame_build(*this);

    // Scale and sheets.
    Rahmen4 = tagged<QGroupBox>(this, "Rahmen4", "5810");
    auto* g4 = new QGridLayout(Rahmen4);
    const char* akt_tags[] = {"5846", "5847", "5848"};
    for (int i = 0; i < 3; ++i) {
        Massstab_akt[size_t(i)] = tagged<QRadioButton>(Rahmen4, "Massstab_akt", akt_tags[i]);
        g4->addWidget(Massstab_akt[size_t(i)], i, 0);
    }
    Massstab_feld = tagged<QLineEdit>(Rahmen4, "Massstab_feld", nullptr);
    g4->addWidget(Massstab_feld, 1, 1);
    g4->addWidget(tagged<QLabel>(Rahmen4, "gesamt_label", "5851"), 3, 0);
    gesamt_w = tagged<QCheckBox>(Rahmen4, "gesamt_w", "5840");
    gesamt_r = tagged<QCheckBox>(Rahmen4, "gesamt_r", "5841");
    gesamt_t = tagged<QCheckBox>(Rahmen4, "gesamt_t", "5842");
    gesamt_k = tagged<QCheckBox>(Rahmen4, "gesamt_k", "5843");
    int row = 4;
    for (QCheckBox* b : {gesamt_w, gesamt_r, gesamt_t, gesamt_k}) g4->addWidget(b, row++, 0);
    quer = tagged<VbCheck>(Rahmen4, "quer", "5849");   // grey (automatic) only from the program
    quer->setTristate(true);
    quer_auto = tagged<QCheckBox>(Rahmen4, "quer_auto", "5850");
    ueber = tagged<QCheckBox>(Rahmen4, "ueber", "5852");
    auto_pan = tagged<QCheckBox>(Rahmen4, "auto_pan", "5830 5831");
    connect(auto_pan, &QCheckBox::stateChanged, this, [this] {
        // While loading_ holds (until the end of Form_Load), state changes set by the program do
        // not run auto_pan_Click.
        if (!loading_) auto_pan_Click();
    });
    g4->addWidget(quer, 4, 1);
    g4->addWidget(quer_auto, 5, 1);
    g4->addWidget(ueber, 6, 1);
    g4->addWidget(auto_pan, 7, 1);
    blatt_x = platform::value_bar(Qt::Horizontal, Rahmen4);
    blatt_x->setObjectName("blatt_x");
    blatt_y = platform::value_bar(Qt::Vertical, Rahmen4);
    blatt_y->setObjectName("blatt_y");
    blatt_x_num = tagged<QLabel>(Rahmen4, "blatt_x_num", nullptr);
    blatt_y_num = tagged<QLabel>(Rahmen4, "blatt_y_num", nullptr);
    g4->addWidget(blatt_x, 8, 0);
    g4->addWidget(blatt_x_num, 8, 1);
    g4->addWidget(blatt_y, 0, 2, 8, 1);
    g4->addWidget(blatt_y_num, 8, 2);
    // Shown by a drawing at a typed scale finer than the overview; their room is kept, so that
    // the frame and the buttons below it stay where they are.
    for (QWidget* w :
         {static_cast<QWidget*>(blatt_x), static_cast<QWidget*>(blatt_y), static_cast<QWidget*>(blatt_x_num),
          static_cast<QWidget*>(blatt_y_num), static_cast<QWidget*>(ueber), static_cast<QWidget*>(auto_pan)}) {
        keep_place(w);
        // The sheet bars and their numbers start hidden; ueber and auto_pan stay visible.
        if (w != auto_pan && w != ueber) w->hide();
    }
    top->addWidget(Rahmen4);
    const auto sheet_changed = [this] {
        // scroll_busy is set while hook_sheet_scroll_show sets range and value, so those changes
        // do not feed back here.
        if (scroll_busy) return;
        sheet_step_x = float(blatt_x->value()) / 10;
        // The vertical bar counts down from its maximum: maximum 50 and value 20 give a step of
        // 3.0, a horizontal value of 15 gives 1.5.
        sheet_step_y = float(blatt_y->maximum() - blatt_y->value()) / 10;
        map::blatt_x.value = blatt_x->value();
        map::blatt_y.value = blatt_y->value();
        scroll_set();
        print_controls_hide();
    };
    connect(blatt_x, &QScrollBar::valueChanged, this, sheet_changed);
    connect(blatt_y, &QScrollBar::valueChanged, this, sheet_changed);

    // Buttons and status: each in a slot of its own that it keeps while hidden, so that no button
    // moves when another one comes or goes (draw, print, close; "every sheet" and "empty sheets"
    // below them). The abort button takes the close button's place while a drawing runs.
    auto* buttons = new QGridLayout;
    // Both buttons are named "OK"; index 0 draws and index 1 prints, as OK_Click receives.
    OK[0] = tagged<QPushButton>(this, "OK", "6000");
    OK[1] = tagged<QPushButton>(this, "OK", "380");
    OK_alle = tagged<QCheckBox>(this, "OK_alle", "5800");
    OK_leer = tagged<QCheckBox>(this, "OK_leer", "5790");
    schliess = tagged<QPushButton>(this, "schliess", "3120");
    Abbr = tagged<QPushButton>(this, "Abbr", "2350");
    buttons->addWidget(OK[0], 0, 0);
    buttons->addWidget(OK[1], 0, 1);
    buttons->addWidget(schliess, 0, 2);
    // Close and abort share a cell; busy_show shows one of them.
    buttons->addWidget(Abbr, 0, 2);
    buttons->addWidget(OK_alle, 1, 0);
    buttons->addWidget(OK_leer, 1, 1, 1, 2);
    for (QWidget* w : {static_cast<QWidget*>(OK[0]), static_cast<QWidget*>(OK[1]), static_cast<QWidget*>(OK_alle),
                       static_cast<QWidget*>(OK_leer), static_cast<QWidget*>(schliess), static_cast<QWidget*>(Abbr)})
        keep_place(w);
    top->addLayout(buttons);
    Abbr->hide();
    filnam = tagged<QLabel>(this, "filnam", nullptr);
    aktion = tagged<QLabel>(this, "aktion", nullptr);
    top->addWidget(filnam);
    top->addWidget(aktion);
    connect(OK[0], &QPushButton::clicked, this, [this] { OK_Click(0); });
    connect(OK[1], &QPushButton::clicked, this, [this] { OK_Click(1); });
    connect(schliess, &QPushButton::clicked, this, [this] { schliess_Click(); });
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });
    print_group_connect();
    panel_cmds_build(*this);
}

void zeich_st::Form_Load()
{
    // The track menus start hidden.
    if (hook_st_menu_show) hook_st_menu_show(false);
    filters_install();
    options_follow();
    core::form_texts_set(this);
    // The colour option of colour 5 keeps showing cyan, whatever the form's background is.
    platform::set_back_color(Farbe[5], 0xFFFF00);
    route_rows_fit();
    menus_fit();
    zeich_st_loaded = true;
    platform::place_kept(*this);
    std::string pos = core::ini_get("Main", "pos_mapc");
    // The window takes its natural size before it is placed, so the default position can use its
    // frame width.
    adjustSize();
    if (!pos.empty()) {
        const double left = core::ini_number(core::str_token(pos, ' ')).value_or(0);
        const double top = core::ini_number(pos).value_or(0);
        platform::place_on_screen(*this, left, top);
    } else {
        // Without a stored position the panel goes to the screen's right edge at its current
        // height.
        platform::place_on_screen(*this,
                                  platform::screen_width_twips() - platform::px_to_twips_x(frameGeometry().width()),
                                  platform::px_to_twips_y(frameGeometry().y()));
    }
    // play_speed gets nine intervals (index 0–8), the item of text 6310 (index 9) and ten
    // multiples (index 10–19).
    for (const char* s :
         {"5 s / ", "2 s / ", "1 s / ", "0.5 s / ", "0.2 s / ", "0.1 s / ", "0.05 s / ", "0.02 s / ", "0.01 s / "})
        play_speed->addItem(platform::to_q(std::string(s) + core::lang_text(6300)));
    play_speed->addItem(platform::to_q(core::lang_text(6310)));
    for (const char* s : {"1 x ", "2 x ", "5 x ", "10 x ", "20 x ", "50 x ", "100 x ", "200 x ", "500 x ", "1000 x "})
        play_speed->addItem(platform::to_q(std::string(s) + core::lang_text(6320)));
    // rec_interv gets the item of text 6330 at index 0, then ten intervals.
    rec_interv->addItem(platform::to_q(core::lang_text(6330)));
    for (const char* s : {"2 s", "4 s", "10 s", "30 s", "1 min", "2 min", "5 min", "10 min", "30 min", "1 h"})
        rec_interv->addItem(s);
    // Both lists start with no item chosen.
    play_speed->setCurrentIndex(-1);
    rec_interv->setCurrentIndex(-1);
    // The main boxes start with waypoints on, routes, tracks and map off.
    panel.zeigen_w = 1, panel.zeigen_r = 0, panel.zeigen_t = 0, panel.zeigen_k = 0;
    // The preset values reach the boxes.
    panel_put();
    // The option frames' place takes their sizes as built (the frames are hidden, so their
    // contents' changes while building reached it only in part).
    for (QGroupBox* f : {Rahmen_w, Rahmen_r, Rahmen_t, rahmen_k, Rahmen_diag}) f->updateGeometry();
    loading_ = false;
}

void zeich_st::menus_fit()
{
    // Wide enough for every menu title, the track menus' included, and the title field beside
    // them: no title goes behind the menu bar's overflow button.
    const bool track_menus = Bereich->menuAction()->isVisible();
    st_menu_show(true);
    menus->adjustSize();
    // The Edit Track frame, which takes the selection frame's place, sets the width as well: the
    // panel keeps one width whichever frame is in that place.
    const QMargins m = layout()->contentsMargins();
    // The minimum width is the wider of the menu bar and the Edit Track frame, plus the layout
    // margins.
    setMinimumWidth(std::max(menus->sizeHint().width(), zeich_pu->minimumSizeHint().width()) + m.left() + m.right());
    st_menu_show(track_menus);
}

void zeich_st::Form_Activate()
{
    const bool symbols = core::gar_symb >= 1;
    Zeigen_ws->setVisible(symbols);
    zeigen_wss->setVisible(symbols);
    // Without symbols the symbol box is hidden and unchecked.
    if (!symbols) check_set(Zeigen_ws, 0);
    gesch_e->setText(platform::to_q(core::speed_unit));
    meil_e->setText(platform::to_q(core::dist_unit));
    alt_e->setText(platform::to_q(core::alt_unit));
    // The counterpart of the map window's Form_Activate.
    if (app::zeich_state == 2) app::zeich_state = 1;
}

// The same abort request as Escape in the map window.
void zeich_st::Abbr_Click() { abbruch = -1; }

void zeich_st::schliess_Click() { panel_close(); }

void zeich_st::g_mitt_Click(int i)
{
    for (int k = 0; k < 3; ++k) g_mitt[size_t(k)]->setChecked(k == i);
    // The filter is saved at once.
    core::speed_filter = i;
    core::map_settings_write();
}

void zeich_st::panel_get()
{
    panel.zeigen_w = check_value(zeigen_w), panel.zeigen_r = check_value(zeigen_r);
    panel.zeigen_t = check_value(zeigen_t), panel.zeigen_k = check_value(zeigen_k);
    core::map_opts.zeigen_g = check_value(zeigen_g);
    core::map_opts.zeigen_diag = check_value(zeigen_diag);
    panel.gesamt_w = check_value(gesamt_w), panel.gesamt_r = check_value(gesamt_r);
    panel.gesamt_t = check_value(gesamt_t), panel.gesamt_k = check_value(gesamt_k);
    // With no scale button checked massstab_akt keeps its value.
    for (int i = 0; i < 3; ++i)
        if (Massstab_akt[size_t(i)]->isChecked()) panel.massstab_akt = i;
    panel.massstab_feld = platform::from_q(Massstab_feld->text());
    core::map_opts.quer = check_value(quer);
    core::map_opts.quer_auto = check_value(quer_auto);
    core::map_opts.ueber = check_value(ueber);
    panel.ok_alle = OK_alle->isChecked();
    panel.ok_leer = OK_leer->isChecked();
}

void zeich_st::panel_put()
{
    check_set(zeigen_w, panel.zeigen_w), check_set(zeigen_r, panel.zeigen_r);
    check_set(zeigen_t, panel.zeigen_t), check_set(zeigen_k, panel.zeigen_k);
    check_set(zeigen_g, core::map_opts.zeigen_g), check_set(zeigen_diag, core::map_opts.zeigen_diag);
    check_set(gesamt_w, panel.gesamt_w), check_set(gesamt_r, panel.gesamt_r);
    check_set(gesamt_t, panel.gesamt_t), check_set(gesamt_k, panel.gesamt_k);
    // An out-of-range index is clamped to the three buttons.
    Massstab_akt[size_t(std::clamp(panel.massstab_akt, 0, 2))]->setChecked(true);
    // The field is written only when its text differs.
    if (Massstab_feld->text() != platform::to_q(panel.massstab_feld))
        Massstab_feld->setText(platform::to_q(panel.massstab_feld));
    check_set(quer, core::map_opts.quer);
    quer->setEnabled(panel.quer_enabled);
    busy_show(panel.busy);
    aktion->setText(platform::to_q(panel.aktion));
    ueber->setVisible(panel.ueber_visible);
}

void zeich_st::busy_show(bool busy)
{
    // While busy only the abort button shows, and the file, gar and kart menus are disabled.
    OK[0]->setVisible(!busy);
    // The print button and "all sheets" stay hidden while the print lock holds; no printing of a
    // map being calibrated.
    OK[1]->setVisible(!busy && panel.print_ok && cal_state != 2);
    // "All sheets" also needs the sheet bars to be shown.
    OK_alle->setVisible(!busy && panel.print_ok && map::blatt_x.visible);
    schliess->setVisible(!busy);
    Abbr->setVisible(busy);
    datei->setEnabled(!busy);
    gar->setEnabled(!busy);
    kart->setEnabled(!busy);
}

void zeich_st::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void zeich_st::closeEvent(QCloseEvent* e)
{
    // The panel stays loaded; panel_close handles the close.
    e->ignore();
    schliess_Click();
}

void map_window_install()
{
    // The layers and parts are installed before map_wire and before the hooks below are set.
    platform::windows_on_screen_install();
    objects_layer_install();
    map_layers_install();
    panel_options_install();
    edit_track_panel_install();
    stretch_draw_install();
    mouse_install();
    finish_install();
    map_wire();
    hook_edit_point = [] {
        // The current point only while the Edit Track frame is visible within the panel; otherwise
        // −1.
        return zeich_st::loaded() && zeich_st::instance().zeich_pu->isVisibleTo(&zeich_st::instance()) ? current_point()
                                                                                                       : -1;
    };
    // These two call instance() with no loaded() check.
    app::hooks.map_panel = [] { return static_cast<QWidget*>(&zeich_st::instance()); };
    app::hooks.map_window = [] { return static_cast<QWidget*>(&zeich::instance()); };
    hook_map_window_visible = [] {
        // Shown and not minimised.
        return zeich::loaded() && zeich::instance().isVisible() && !zeich::instance().isMinimized();
    };
    hook_panel_get = [] {
        if (zeich_st::loaded()) zeich_st::instance().panel_get();
    };
    hook_panel_put = [] {
        if (zeich_st::loaded()) zeich_st::instance().panel_put();
    };
    hook_sheet_scroll_show = [] {
        if (!zeich_st::loaded()) return;
        zeich_st& p = zeich_st::instance();
        // The flag keeps sheet_changed from acting on the ranges and values set here.
        scroll_busy = true;
        for (auto [bar, num, s] : {std::tuple{p.blatt_x, p.blatt_x_num, &map::blatt_x},
                                   std::tuple{p.blatt_y, p.blatt_y_num, &map::blatt_y}}) {
            // The range is set before the value, so the value is not clipped to the old range.
            bar->setRange(s->min, s->max);
            bar->setValue(s->value);
            bar->setVisible(s->visible);
            num->setText(platform::to_q(s->label));
            num->setVisible(s->visible);
        }
        scroll_busy = false;
    };
    hook_route_list_count = [] { return zeich_st::loaded() ? zeich_st::instance().Routen_m->count() : 0; };
    hook_route_list_selected = [](int i) {
        if (!zeich_st::loaded()) return false;
        QListWidgetItem* it = zeich_st::instance().Routen_m->item(i);
        return it && it->isSelected();
    };
    hook_panel_activate = [] {
        if (zeich_st::loaded())
            app::hooks.bring_to_front ? app::hooks.bring_to_front(&zeich_st::instance()) : zeich_st::instance().raise();
    };
    app::hooks.map_table_cut = [] {
        // Only the first map entry stays; karte_anz is capped at 0, so 3 becomes 0 and −1 stays
        // −1.
        karte.resize(1);
        karte_anz = std::min(karte_anz, 0);
    };
    app::hooks.map_panel_scale_show = [](const std::string& scale) {
        panel.massstab_feld = scale;
        // Index 1 selects the typed-scale button; with quer_auto the sheet shape turns automatic
        // (2).
        panel.massstab_akt = 1;
        if (core::map_opts.quer_auto) core::map_opts.quer = 2;
        // `panel` is updated even without a loaded panel; the boxes follow only when it is loaded.
        if (zeich_st::loaded()) zeich_st::instance().panel_put();
    };
    // The panel commands are installed last.
    panel_cmds_install();
}

}   // namespace map
