// The map panel's display options and their rules, the frames' hover, the front-window menu, the
// value fields, the key and mouse-move rules, help and the font menu entry; and the binding of
// the stored options (core::map_opts) to the controls.
#include "map/window/zeich_st.h"
#include "map/window/panel_cmds.h"

#include "app/form1.h"
#include "app/help.h"
#include "app/shell.h"
#include "app/zorder.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "geo/vbmath.h"
#include "map/render/drawing.h"
#include "map/render/finish.h"
#include "map/render/mapfind.h"
#include "map/render/mapstate.h"
#include "map/window/track_delete.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st_build.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace map {

namespace {

// A time-mark interval the field takes: whole minutes (rounded) from 1 to the largest one.
bool interval_typed_ok(const std::string& text)
{
    int minutes = 0;
    return time_mark_interval(text, minutes) && geo::round_even(vb::val(vb::trim(text))) >= 1;
}

constexpr int white = 0xFFFFFF;

void back_set(QWidget* w, int c)
{
    if (platform::back_color(w).value_or(-1) != c) platform::set_back_color(w, c);
}

// A main box without the hover's white: the background of what it stands on, the colour given to
// one of its parents or else none of its own (the program's grey set on the box alone shows as a
// patch on the panel).
void back_plain(QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto c = platform::back_color(p)) {
            back_set(w, *c);
            return;
        }
    if (!w->property("BackColor").isValid()) return;
    platform::back_color_plain(w);
}

QCheckBox* box(QWidget* parent, QLayout* l, const char* name, const char* tag, int state = 0)
{
    QCheckBox* b = tagged<VbCheck>(parent, name, tag);
    check_set(b, state);
    l->addWidget(b);
    return b;
}

QRadioButton* option(QWidget* parent, QLayout* l, const char* name, const char* tag)
{
    auto* b = tagged<QRadioButton>(parent, name, tag);
    l->addWidget(b);
    return b;
}

QLineEdit* field(QWidget* parent, QLayout* l, const char* name, const char* text)
{
    auto* f = tagged<QLineEdit>(parent, name, nullptr);
    f->setText(text);
    l->addWidget(f);
    return f;
}

QLabel* unit_label(QWidget* parent, QLayout* l, const char* name)
{
    auto* u = tagged<QLabel>(parent, name, nullptr);
    l->addWidget(u);
    return u;
}

// The route list's lines: all one row high (route_row_height).
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(o, i);
        s.setHeight(route_row_height(*static_cast<const QWidget*>(parent())));
        return s;
    }
};

}   // namespace

int route_row_height(const QWidget& list) { return QFontMetrics(list.font()).height() + 2; }

void zeich_st::route_rows_fit()
{
    const int row = route_row_height(*Routen_m);
    const int frame = Routen_m->frameWidth();
    Routen_m->setFixedHeight(5 * row + 2 * frame);
    for (QLabel* m : route_farbe) m->setFixedSize(8, row);
    if (route_marks_) route_marks_->setContentsMargins(0, frame, 0, 0);
}

// ---- building ------------------------------------------------------------------------------------

void zeich_st::build_options(QGridLayout* g1)
{
    // The five main boxes in a row with the grid box above the map box; their option frames
    // share one place below the row.
    g1->addWidget(zeigen_g, 0, 4);
    int col = 0;
    for (QCheckBox* b : {zeigen_w, zeigen_r, zeigen_t, zeigen_diag, zeigen_k}) g1->addWidget(b, 1, col++);
    check_set(zeigen_w, 1);

    Rahmen_w = tagged<QGroupBox>(Rahmen1, "Rahmen_w", nullptr);
    auto* lw = new QVBoxLayout(Rahmen_w);
    zeigen_wc = box(Rahmen_w, lw, "zeigen_wc", "8400");
    zeigen_wkd = box(Rahmen_w, lw, "zeigen_wkd", "2332", 1);
    zeigen_wss = box(Rahmen_w, lw, "zeigen_wss", "2331");
    Zeigen_ws = box(Rahmen_w, lw, "Zeigen_ws", "2330", 1);
    Zeigen_wn = box(Rahmen_w, lw, "Zeigen_wn", "1650", 1);
    zeigen_wk = box(Rahmen_w, lw, "zeigen_wk", "180", 1);
    zeigen_wm = box(Rahmen_w, lw, "zeigen_wm", "3450");

    Rahmen_r = tagged<QGroupBox>(Rahmen1, "Rahmen_r", nullptr);
    auto* lr = new QGridLayout(Rahmen_r);
    auto* lr1 = new QVBoxLayout;
    lr->addLayout(lr1, 0, 0);
    zeigen_rt = box(Rahmen_r, lr1, "zeigen_rt", "5870");
    zeigen_rsum = box(Rahmen_r, lr1, "zeigen_rsum", "2652", 1);
    zeigen_rz = box(Rahmen_r, lr1, "zeigen_rz", "5880", 1);
    zeigen_rd = box(Rahmen_r, lr1, "zeigen_rd", "3170");
    zeigen_rs = box(Rahmen_r, lr1, "zeigen_rs", "3160");
    zeigen_rn = box(Rahmen_r, lr1, "zeigen_rn", "5890", 1);
    zeigen_rm = box(Rahmen_r, lr1, "zeigen_rm", "3450");
    for (size_t k = 0; k < Linie.size(); ++k) {
        auto* line = new QFrame(Rahmen_r);
        line->setObjectName(QString("Linie%1").arg(k + 4));
        line->setFrameShape(QFrame::HLine);
        lr->addWidget(line, 1 + int(k), 0);
        Linie[k] = line;
    }
    // The route list with one colour mark beside each of its five lines; the marks follow it
    // when it scrolls. Every line of the list is one row high and the list shows five of them; each mark is one
    // row high and starts where the list's lines start, so mark k stands beside line k.
    Routen_m->setParent(Rahmen_r);
    Routen_m->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    Routen_m->setItemDelegate(new RowDelegate(Routen_m));
    connect(Routen_m->verticalScrollBar(), &QScrollBar::valueChanged, this, [] { core::route_col_show(); });
    lr->addWidget(Routen_m, 0, 1, 4, 1, Qt::AlignTop);
    auto* marks = new QVBoxLayout;
    route_marks_ = marks;
    marks->setSpacing(0);
    for (size_t k = 0; k < route_farbe.size(); ++k) {
        route_farbe[k] = tagged<QLabel>(Rahmen_r, "route_farbe", nullptr);
        marks->addWidget(route_farbe[k]);
    }
    marks->addStretch(1);
    lr->addLayout(marks, 0, 2, 4, 1);
    route_rows_fit();

    Rahmen_t = tagged<QGroupBox>(Rahmen1, "Rahmen_t", nullptr);
    auto* lt = new QGridLayout(Rahmen_t);
    const auto row = [&](int r) {
        auto* h = new QHBoxLayout;
        lt->addLayout(h, r, 0);
        return h;
    };
    QHBoxLayout* h = row(0);
    zeigen_p = box(Rahmen_t, h, "zeigen_p", "5960");
    zeigen_txt = box(Rahmen_t, h, "zeigen_txt", "5940");
    h = row(1);
    zeigen_meil = box(Rahmen_t, h, "zeigen_meil", "5970");
    meil_feld = field(Rahmen_t, h, "meil_feld", "1");
    meil_e = unit_label(Rahmen_t, h, "meil_e");
    zeigen_mg = box(Rahmen_t, h, "zeigen_mg", "5930");
    h = row(2);
    zeigen_zeit = box(Rahmen_t, h, "zeigen_zeit", "5990");
    zeit_feld = field(Rahmen_t, h, "zeit_feld", "30");
    zeit_e = unit_label(Rahmen_t, h, "zeit_e");
    zeit_e->setText("min");
    h = row(3);
    zeigen_uhr[0] = option(Rahmen_t, h, "zeigen_uhr(0)", "5950");
    zeigen_uhr[1] = option(Rahmen_t, h, "zeigen_uhr(1)", "3170");
    zeigen_uhr[0]->setChecked(true);
    zeigen_uhrp = box(Rahmen_t, h, "zeigen_uhrp", "4470");
    h = row(4);
    zeigen_gesch = box(Rahmen_t, h, "zeigen_gesch", "5980");
    gesch_feld = field(Rahmen_t, h, "gesch_feld", "30");
    gesch_e = unit_label(Rahmen_t, h, "gesch_e");
    h = row(5);
    zeigen_alt = box(Rahmen_t, h, "zeigen_alt", "5985");
    alt_feld = field(Rahmen_t, h, "alt_feld", "30");
    alt_e = unit_label(Rahmen_t, h, "alt_e");
    for (QWidget* w : std::initializer_list<QWidget*>{zeigen_mg, zeigen_uhr[0], zeigen_uhr[1], zeigen_uhrp, zeigen_rsum,
                                                      zeigen_rz, meil_e, zeit_e, gesch_e, alt_e, meil_feld, zeit_feld,
                                                      gesch_feld, alt_feld, Linie[0], Linie[1], Linie[2]})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Routen_m, route_farbe[0], route_farbe[1], route_farbe[2],
                                                      route_farbe[3], route_farbe[4]})
        w->hide();

    Rahmen_diag = tagged<QGroupBox>(Rahmen1, "Rahmen_diag", nullptr);
    auto* ld = new QGridLayout(Rahmen_diag);
    zeigen_diag_zoom = tagged<VbCheck>(Rahmen_diag, "zeigen_diag_zoom", "6495");
    zeigen_diag_p = tagged<VbCheck>(Rahmen_diag, "zeigen_diag_p", "4470");
    zeigen_diag_w = tagged<VbCheck>(Rahmen_diag, "zeigen_diag_w", "6490");
    ld->addWidget(zeigen_diag_zoom, 0, 0, 1, 2);
    ld->addWidget(zeigen_diag_p, 1, 0);
    ld->addWidget(zeigen_diag_w, 1, 1);
    // Two pairs of options, each in a group of its own.
    auto* pair_x = new QWidget(Rahmen_diag);
    auto* px = new QVBoxLayout(pair_x);
    zeigen_diag_d = option(pair_x, px, "zeigen_diag_d", "6480");
    zeigen_diag_t = option(pair_x, px, "zeigen_diag_t", "6481");
    auto* pair_y = new QWidget(Rahmen_diag);
    auto* py = new QVBoxLayout(pair_y);
    zeigen_diag_alt = option(pair_y, py, "zeigen_diag_alt", "2345");
    zeigen_diag_s = option(pair_y, py, "zeigen_diag_s", "3210");
    zeigen_diag_d->setChecked(true);
    zeigen_diag_s->setChecked(true);
    ld->addWidget(pair_x, 2, 0);
    ld->addWidget(pair_y, 2, 1);

    rahmen_k = tagged<QGroupBox>(Rahmen1, "rahmen_k", nullptr);
    auto* lk = new QVBoxLayout(rahmen_k);
    zeigen_k_best = box(rahmen_k, lk, "zeigen_k_best", "5925");
    zeigen_k_best4 = box(rahmen_k, lk, "zeigen_k_best4", "5926");
    zeigen_k_w = box(rahmen_k, lk, "zeigen_k_w", "5900");
    zeigen_k_b = box(rahmen_k, lk, "zeigen_k_b", "5910");
    zeigen_k_h = box(rahmen_k, lk, "zeigen_k_h", "5920");
    karte_titel2 = tagged<QLabel>(rahmen_k, "karte_titel2", nullptr);
    lk->addWidget(karte_titel2);
    zeigen_k_best4->hide();

    // The frames share one place of one size, kept while none of them shows: a frame shown or
    // hidden by the hover moves no box of the panel (the click lands where the mouse was).
    for (QGroupBox* f : {Rahmen_w, Rahmen_r, Rahmen_t, rahmen_k, Rahmen_diag}) {
        QSizePolicy keep = f->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        f->setSizePolicy(keep);
        g1->addWidget(f, 2, 0, 1, 5);
        f->hide();
    }

    // The calibration frame's display options.
    zeigen_cal_w = box(zeich_cal, zeich_cal->layout(), "zeigen_cal_w", "5590", 1);
    zeigen_cal_g = box(zeich_cal, zeich_cal->layout(), "zeigen_cal_g", "5600");
    zeigen_pend = box(zeich_cal, zeich_cal->layout(), "zeigen_pend", "5620");

    // Options menu: font sizes first, then the speed filter, then the front-window choice.
    font_s = new QAction(optionen);
    font_s->setProperty("Tag", "670");
    optionen->insertAction(optionen->actions().value(0), font_s);
    connect(font_s, &QAction::triggered, this, [this] { font_s_Click(); });
    st = optionen->addMenu(QString());
    st->setObjectName("st");
    st->menuAction()->setProperty("Tag", "6450");
    const char* st_tags[] = {"6460", "6462", "6463", nullptr, "6461"};
    for (int i = 0; i < 5; ++i) {
        if (!st_tags[i]) {
            st_sel[size_t(i)] = st->addSeparator();
            continue;
        }
        QAction* a = tagged_item(st, nullptr, st_tags[i]);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { st_sel_Click(i); });
        st_sel[size_t(i)] = a;
    }

    // Handlers: a box's handler runs on every change of its value, by the user or by the program.
    const auto on = [this](QCheckBox* b, void (zeich_st::*fn)()) {
        connect(b, &QCheckBox::stateChanged, this, [this, fn] {
            if (!loading_) (this->*fn)();
        });
    };
    on(zeigen_w, &zeich_st::zeigen_w_Click);
    on(zeigen_r, &zeich_st::zeigen_r_Click);
    on(zeigen_t, &zeich_st::zeigen_t_Click);
    on(zeigen_k, &zeich_st::zeigen_k_Click);
    on(zeigen_diag, &zeich_st::zeigen_diag_Click);
    on(zeigen_wc, &zeich_st::zeigen_wc_Click);
    on(zeigen_wk, &zeich_st::zeigen_wc_Click);
    on(Zeigen_ws, &zeich_st::Zeigen_ws_Click);
    on(zeigen_wss, &zeich_st::zeigen_wss_Click);
    on(zeigen_wm, &zeich_st::zeigen_wm_Click);
    on(zeigen_rd, &zeich_st::zeigen_rd_Click);
    on(zeigen_rs, &zeich_st::zeigen_rd_Click);
    on(zeigen_rsum, &zeich_st::zeigen_rsum_Click);
    on(zeigen_rz, &zeich_st::zeigen_rz_Click);
    on(zeigen_rm, &zeich_st::zeigen_rm_Click);
    on(zeigen_meil, &zeich_st::zeigen_meil_Click);
    on(zeigen_zeit, &zeich_st::zeigen_zeit_Click);
    on(zeigen_gesch, &zeich_st::zeigen_gesch_Click);
    on(zeigen_alt, &zeich_st::zeigen_alt_Click);
    on(zeigen_k_best, &zeich_st::zeigen_k_best_Click);
    on(zeigen_k_best4, &zeich_st::zeigen_k_best4_Click);
    on(zeigen_k_b, &zeich_st::zeigen_k_b_Click);
    on(zeigen_cal_w, &zeich_st::zeigen_cal_w_Click);
    on(zeigen_cal_g, &zeich_st::zeigen_cal_g_Click);
    on(zeigen_pend, &zeich_st::zeigen_pend_Click);
    for (QRadioButton* b : zeigen_uhr)
        connect(b, &QRadioButton::toggled, this, [this] {
            if (!loading_) zeigen_uhr_Click();
        });
    connect(zeit_feld, &QLineEdit::textChanged, this, [this] { print_controls_hide(); });
    // The time-mark interval: a text that is no interval is refused when the field is left (or
    // Enter is pressed) and the field takes its last good value again; a drawing meanwhile
    // leaves the time marks out and draws the rest.
    connect(zeit_feld, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (interval_typed_ok(platform::from_q(t))) zeit_feld->setProperty("good", t);
    });
    connect(zeit_feld, &QLineEdit::editingFinished, this, [this] {
        if (interval_typed_ok(platform::from_q(zeit_feld->text()))) return;
        const QVariant good = zeit_feld->property("good");
        zeit_feld->setText(good.isValid() ? good.toString() : QStringLiteral("30"));
        platform::msgbox(core::lang_text(8700, platform::from_q(zeigen_zeit->text()), "1",
                                         std::to_string(time_mark_interval_max)),
                         platform::vbCritical);
    });
    connect(alt_feld, &QLineEdit::textChanged, this, [this] { print_controls_hide(); });
    connect(gesch_feld, &QLineEdit::textChanged, this, [this] { print_controls_hide(); });
}

// ---- main boxes and their frames ---------------------------------------------------------------------

void zeich_st::print_controls_hide()
{
    panel.print_ok = false;
    OK[1]->hide();
    OK_alle->hide();
}

void zeich_st::hover(QCheckBox* b, QGroupBox* frame, bool show)
{
    if (!show) {
        frame->hide();
        back_plain(b);
        return;
    }
    const std::pair<QCheckBox*, QGroupBox*> mains[] = {{zeigen_t, Rahmen_t},
                                                       {zeigen_k, rahmen_k},
                                                       {zeigen_r, Rahmen_r},
                                                       {zeigen_w, Rahmen_w},
                                                       {zeigen_diag, Rahmen_diag}};
    for (auto [other, other_frame] : mains)
        if (other != b) other_frame->hide();
    frame->show();
    back_set(b, white);
    for (auto [other, other_frame] : mains)
        if (other != b) back_plain(other);
}

void zeich_st::zeigen_w_MouseMove()
{
    const bool show = check_value(zeigen_w) != 0 || check_value(zeigen_r) != 0;
    if (show) zeigen_wm->setEnabled(check_value(zeigen_w) == 1);
    hover(zeigen_w, Rahmen_w, show);
}
void zeich_st::zeigen_r_MouseMove() { hover(zeigen_r, Rahmen_r, check_value(zeigen_r) != 0); }
void zeich_st::zeigen_t_MouseMove() { hover(zeigen_t, Rahmen_t, check_value(zeigen_t) != 0); }
void zeich_st::zeigen_k_MouseMove() { hover(zeigen_k, rahmen_k, check_value(zeigen_k) != 0); }
void zeich_st::zeigen_diag_MouseMove() { hover(zeigen_diag, Rahmen_diag, check_value(zeigen_diag) != 0); }

namespace {

// With automatic landscape and the overview scale the orientation is chosen again by the drawing.
void landscape_rule(zeich_st& p)
{
    if (check_value(p.quer_auto) == 1 && p.Massstab_akt[0]->isChecked()) check_set(p.quer, 2);
}

}   // namespace

void zeich_st::zeigen_w_Click()
{
    gesamt_w->setVisible(check_value(zeigen_w) == 1);
    zeigen_w_MouseMove();
    landscape_rule(*this);
    print_controls_hide();
}

void zeich_st::zeigen_r_Click()
{
    gesamt_r->setVisible(check_value(zeigen_r) == 1);
    zeigen_r_MouseMove();
    landscape_rule(*this);
    print_controls_hide();
}

void zeich_st::zeigen_k_Click()
{
    gesamt_k->setVisible(check_value(zeigen_k) == 1);
    landscape_rule(*this);
    print_controls_hide();
    if (check_value(zeigen_k) == 1 && cal_state == 0 && karte_dir.empty() && panel_command_hooks.karte_oeffnen)
        panel_command_hooks.karte_oeffnen();
    zeigen_k_MouseMove();
}

void zeich_st::zeigen_diag_Click()
{
    zeigen_diag_MouseMove();
    print_controls_hide();
}

void zeich_st::zeigen_t_Click()
{
    const int t = check_value(zeigen_t);
    gesamt_t->setVisible(t == 1);
    zeigen_diag->setEnabled(t == 1);
    zeigen_t_MouseMove();
    Edit_t->setVisible(t == 1);
    zeigen_zeit_Click();
    zeigen_gesch_Click();
    landscape_rule(*this);
    print_controls_hide();
    if (t == 0 && edit_mode) {
        if (map_window_visible()) mark_show(-1, 0, false, 0, false);
        zeich_pu->hide();
        if (core::track_sel_to > 0) {
            core::track_sel_from = -core::track_sel_from;
            core::track_sel_to = -core::track_sel_to;
        }
        mark_bereich(1, core::track_sel_from, core::track_sel_to);
        edit_mode = false;
        check_set(handz, 0);
        st_menu_show(false);
    } else if (t == 1) {
        const bool live = panel_command_hooks.akt_pos_checked && panel_command_hooks.akt_pos_checked();
        if (core::track_anz == -1 && check_value(handz) == 0 && !live) {
            if (panel_command_hooks.track_datei_lesen) panel_command_hooks.track_datei_lesen();
            if (core::track_anz == -1 &&
                platform::msgbox(core::lang_text(6430), platform::vbYesNo | platform::vbQuestion) == platform::vbYes &&
                panel_command_hooks.track_garmin_lesen)
                panel_command_hooks.track_garmin_lesen();
        }
    }
}

// ---- rules inside the frames ---------------------------------------------------------------------------

void zeich_st::zeigen_wc_Click()
{
    const int wk = check_value(zeigen_wk);
    zeigen_wkd->setEnabled(check_value(zeigen_wc) == 1 || wk == 1 || wk == 2);
}

void zeich_st::Zeigen_ws_Click()
{
    if (check_value(Zeigen_ws) == 0) check_set(zeigen_wss, 0);
    zeigen_wss->setEnabled(check_value(Zeigen_ws) == 1);
}

void zeich_st::zeigen_wss_Click()
{
    const int wss = check_value(zeigen_wss);
    const int v = wss == 1 ? 2 : 1;
    check_set(Zeigen_wn, v);
    check_set(zeigen_wk, v);
    Zeigen_wn->setEnabled(wss == 0);
    zeigen_wk->setEnabled(wss == 0);
}

void zeich_st::zeigen_wm_Click() { print_controls_hide(); }

void zeich_st::zeigen_rd_Click()
{
    const bool legs = check_value(zeigen_rd) == 1 || check_value(zeigen_rs) == 1;
    for (QWidget* w :
         {static_cast<QWidget*>(zeigen_rz), static_cast<QWidget*>(zeigen_rsum), Linie[0], Linie[1], Linie[2]})
        w->setVisible(legs);
}

void zeich_st::zeigen_rsum_Click()
{
    if (check_value(zeigen_rsum) == 0) check_set(zeigen_rz, 1);
}

void zeich_st::zeigen_rz_Click()
{
    if (check_value(zeigen_rz) == 0) check_set(zeigen_rsum, 1);
}

void zeich_st::zeigen_rm_Click()
{
    const bool on = check_value(zeigen_rm) == 1;
    Routen_m->setVisible(on);
    for (QLabel* m : route_farbe) m->setVisible(on);
}

void zeich_st::zeigen_meil_Click()
{
    const bool on = check_value(zeigen_meil) == 1;
    for (QWidget* w :
         {static_cast<QWidget*>(zeigen_mg), static_cast<QWidget*>(meil_e), static_cast<QWidget*>(meil_feld)})
        w->setVisible(on);
}

void zeich_st::zeigen_zeit_Click()
{
    const bool on = check_value(zeigen_zeit) == 1;
    for (QWidget* w : {static_cast<QWidget*>(zeit_e), static_cast<QWidget*>(zeit_feld),
                       static_cast<QWidget*>(zeigen_uhr[0]), static_cast<QWidget*>(zeigen_uhr[1])})
        w->setVisible(on);
    zeigen_uhr_Click();
}

void zeich_st::zeigen_uhr_Click()
{
    zeigen_uhrp->setVisible(check_value(zeigen_zeit) == 1 && zeigen_uhr[1]->isChecked());
}

void zeich_st::zeigen_gesch_Click()
{
    const bool on = check_value(zeigen_gesch) == 1;
    gesch_e->setVisible(on);
    gesch_feld->setVisible(on);
    if (on) check_set(zeigen_alt, 0);
}

void zeich_st::zeigen_alt_Click()
{
    const bool on = check_value(zeigen_alt) == 1;
    alt_e->setVisible(on);
    alt_feld->setVisible(on);
    if (on) check_set(zeigen_gesch, 0);
}

void zeich_st::zeigen_k_best_Click()
{
    const int best = check_value(zeigen_k_best);
    const std::string name = core::file_name(karte.empty() ? std::string() : karte[0].cal_path);
    // The folder of the last map; none while no map was opened (not the current folder).
    const std::string folder = karte_dir.empty() ? std::string() : core::file_dir(karte_dir);
    map::karte_titel2 = name.empty() || best == 1 ? folder : name;
    this->karte_titel2->setText(platform::to_q(map::karte_titel2));
    zeigen_k_best4->setVisible(best == 1);
    gesamt_k->setProperty("Tag", best != 0 ? "5821" : "5820");
    gesamt_k->setText(platform::to_q(core::lang_text(best != 0 ? 5821 : 5820)));
}

void zeich_st::zeigen_k_best4_Click()
{
    if (check_value(zeigen_k_best4) == 0) map_load_picture("");
}

void zeich_st::zeigen_k_b_Click()
{
    mark_mode = int16_t(check_value(zeigen_k_b) & check_value(zeigen_k));
    if (app::zeich_state > 0 && map_reshow && zeich::loaded()) {
        zeich::instance().karte_b_visible = mark_mode == 1;
        zeich::instance().update();
    }
}

void zeich_st::zeigen_cal_w_Click()
{
    check_set(zeigen_w, check_value(zeigen_cal_w));
    zeich_zeichnen0();
}

void zeich_st::zeigen_cal_g_Click()
{
    check_set(zeigen_g, check_value(zeigen_cal_g));
    zeich_zeichnen0();
}

void zeich_st::zeigen_pend_Click()
{
    if (check_value(zeigen_pend) == 1 && panel_command_hooks.cal_changed && panel_command_hooks.cal_changed() &&
        hook_cal_preview)
        hook_cal_preview();
}

// ---- menus -----------------------------------------------------------------------------------------------

void zeich_st::st_sel_Click(int index)
{
    if (index == 4) {
        core::st_sel2 = !core::st_sel2;
        st_sel[4]->setChecked(core::st_sel2);
    } else if (index >= 0 && index <= 2) {
        for (int k = 0; k <= 2; ++k) st_sel[size_t(k)]->setChecked(k == index);
        core::st_sel = index;
    } else {
        return;
    }
    core::map_settings_write();
}

void zeich_st::font_s_Click()
{
    if (panel_command_hooks.font_dialog) panel_command_hooks.font_dialog();
}

void zeich_st::hilf_Click(int index)
{
    static const int context[] = {400, 500, 600, 700, 610};
    if (index >= 0 && index < 5) app::win_help(app::help_context, context[index]);
}

void zeich_st::auto_pan_Click()
{
    if (auto_pan->isChecked()) auswert();
}

// ---- keys and mouse movement ---------------------------------------------------------------------------

void zeich_st::Form_KeyUp(int key, int shift)
{
    if ((key == 46 || key == 8) && edit_mode) {
        QWidget* f = QApplication::focusWidget();
        if (f != track_titel && f != beschr_feld) map::loesch(del_range);
        return;
    }
    if (key == 117 && shift == 2) {
        QWidget* w = nullptr;
        if (core::rou_win_open && app::hooks.route_editor) w = app::hooks.route_editor();
        else if (app::Form1::loaded()) w = &app::Form1::instance();
        if (w) app::hooks.bring_to_front ? app::hooks.bring_to_front(w) : w->raise();
        return;
    }
    if (key == 27 && app::zeich_state != 0) {
        QWidget* w = &zeich::instance();
        app::hooks.bring_to_front ? app::hooks.bring_to_front(w) : w->raise();
    }
}

void zeich_st::Form_MouseMove()
{
    if (app::mouse_win == 2) return;
    app::mouse_win = 0;
    if (core::st_sel >= 1) app::zorder_wait(this, 0.5);
}

void zeich_st::keyReleaseEvent(QKeyEvent* e)
{
    // Key codes and the Shift state (1 Shift, 2 Ctrl, 4 Alt) as the key rule counts them.
    static const std::pair<int, int> codes[] = {{Qt::Key_Delete, 46},
                                                {Qt::Key_Backspace, 8},
                                                {Qt::Key_F6, 117},
                                                {Qt::Key_Escape, 27}};
    for (auto [qt, key] : codes)
        if (e->key() == qt) {
            Form_KeyUp(key, int(e->modifiers() >> 25) & 7);
            return;
        }
    QWidget::keyReleaseEvent(e);
}

void zeich_st::filters_install()
{
    // Moves over the main boxes show their frames; moves over the frames, the status label and
    // the evaluation box count as moves over the panel.
    for (QWidget* w :
         std::initializer_list<QWidget*>{zeigen_w, zeigen_r, zeigen_t, zeigen_k, zeigen_diag, this, Rahmen1, Rahmen_w,
                                         Rahmen_r, Rahmen_t, rahmen_k, Rahmen_diag, Rahmen4, zeich_cal, zeich_pos,
                                         zeich_pu, aktion, ausw->viewport()}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    for (QLineEdit* f : {meil_feld, zeit_feld, gesch_feld, alt_feld}) f->installEventFilter(this);
}

int zone_key(int key)
{
    if (key == ' ') return 0;
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

int decimal_key(int key) { return key == ',' ? '.' : key; }

bool zeich_st::eventFilter(QObject* o, QEvent* e)
{
    if ((o == zeich_pu || o == zeich_pos || o == zeich_cal) &&
        (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)) {
        // The selection frame shares its place with the Edit Track, live-position and
        // calibration frames: it shows only while none of them does. The live position takes
        // the place from the Edit Track frame, whose controls would otherwise lie under it.
        if (o == zeich_pos && e->type() == QEvent::ShowToParent) zeich_pu->hide();
        Rahmen1->setVisible(zeich_pu->isHidden() && zeich_pos->isHidden() && zeich_cal->isHidden());
        // The calibration frame is the whole dialog from the panel's top: it lies over the scale
        // frame too, so that the panel stays as tall as in its other states.
        if (o == zeich_cal) Rahmen4->setVisible(zeich_cal->isHidden());
        // A frame that needed more room made the panel taller; the next one gives the room back.
        QTimer::singleShot(0, this, [this] {
            if (layout()) layout()->activate();
            const int h = std::max(minimumHeight(), sizeHint().height());
            if (height() > h) resize(width(), h);
        });
        return false;
    }
    if (e->type() == QEvent::LayoutRequest &&
        (o == Rahmen_w || o == Rahmen_r || o == Rahmen_t || o == rahmen_k || o == Rahmen_diag)) {
        // A hidden option frame's contents changed: its place learns its new size now (a
        // hidden frame's own layout waits until it shows, and the place would change then).
        auto* frame = static_cast<QWidget*>(o);
        if (frame->isHidden() && frame->layout()) frame->layout()->activate();
        frame->updateGeometry();
        return false;
    }
    if (e->type() == QEvent::MouseMove) {
        if (o == zeigen_w) zeigen_w_MouseMove();
        else if (o == zeigen_r) zeigen_r_MouseMove();
        else if (o == zeigen_t) zeigen_t_MouseMove();
        else if (o == zeigen_k) zeigen_k_MouseMove();
        else if (o == zeigen_diag) zeigen_diag_MouseMove();
        else Form_MouseMove();
        // One request per move, not one more for each frame it passes through; the evaluation
        // box still gets its moves, for selecting its text by dragging.
        return o != ausw->viewport();
    }
    auto* f = qobject_cast<QLineEdit*>(o);
    if (!f) return QWidget::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        // The whole text selected, so that typing replaces it.
        f->event(e);
        f->selectAll();
        return true;
    }
    if (e->type() == QEvent::KeyPress && f != alt_feld) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->text() == ",") {
            f->insert(QString(QChar(decimal_key(','))));
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---- stored options ------------------------------------------------------------------------------------

namespace {

template <class T>
T* control(zeich_st& p, const char* name)
{
    return name ? p.findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

}   // namespace

void zeich_st::options_follow()
{
    // Each stored option follows its control at once, so that the drawing reads what the panel
    // shows; an option that code sets in core::map_opts stays until its control changes.
    core::MapOptions* o = &core::map_opts;
    for (const core::MapKey& k : core::map_keys())
        for (const core::MapField& f : k.fields) {
            int core::MapOptions::*m = f.member;
            if (f.kind == core::MapDigit::option) {
                if (auto* second = control<QRadioButton>(*this, f.control2))
                    connect(second, &QRadioButton::toggled, this, [o, m](bool on) { o->*m = on ? 1 : 0; });
            } else if (auto* b = control<QCheckBox>(*this, f.control)) {
                connect(b, &QCheckBox::stateChanged, this, [o, m, b] { o->*m = check_value(b); });
            }
        }
    connect(play_speed, &QComboBox::currentIndexChanged, this, [o](int i) { o->play_speed = i; });
    connect(rec_interv, &QComboBox::currentIndexChanged, this, [o](int i) { o->rec_interv = i; });
    QLineEdit* fields[] = {zeit_feld, meil_feld, gesch_feld, alt_feld};
    QCheckBox* boxes[] = {zeigen_zeit, zeigen_meil, zeigen_gesch, zeigen_alt};
    for (size_t i = 0; i < 4; ++i) {
        connect(fields[i], &QLineEdit::textChanged, this,
                [o, i](const QString& t) { o->vals_text[i] = platform::from_q(t); });
        QCheckBox* b = boxes[i];
        connect(b, &QCheckBox::stateChanged, this, [o, i, b] { o->vals_check[i] = check_value(b) == 1 ? 1 : 0; });
    }
}

void zeich_st::options_to_panel()
{
    // The stored values as read: the rules below change other options while the controls are set.
    const core::MapOptions o = core::map_opts;
    // Each control in the key table's order; a change runs its handler, which may set others.
    for (const core::MapKey& k : core::map_keys())
        for (const core::MapField& f : k.fields) {
            const int v = o.*f.member;
            if (f.kind == core::MapDigit::option) {
                auto* b = control<QRadioButton>(*this, v == 1 ? f.control2 : f.control);
                if (b) b->setChecked(true);
            } else if (auto* b = control<QCheckBox>(*this, f.control)) {
                check_set(b, v);
            }
        }
    if (o.play_speed < play_speed->count()) play_speed->setCurrentIndex(o.play_speed);
    play_speed_Click();   // also when the index was already the stored one (no change signal)
    if (o.rec_interv < rec_interv->count()) rec_interv->setCurrentIndex(o.rec_interv);
    QLineEdit* fields[] = {zeit_feld, meil_feld, gesch_feld, alt_feld};
    QCheckBox* boxes[] = {zeigen_zeit, zeigen_meil, zeigen_gesch, zeigen_alt};
    for (size_t i = 0; i < 4; ++i) {
        fields[i]->setText(platform::to_q(o.vals_text[i]));
        check_set(boxes[i], o.vals_check[i]);
    }
    Rahmen_diag->hide();
    back_plain(zeigen_diag);
    if (zeich::loaded() && map_window_visible()) zeich::instance().pos->setVisible(o.pos_zeig_on != 0);
    for (int k = 0; k < 3; ++k) g_mitt[size_t(k)]->setChecked(k == core::speed_filter);
    for (int k = 0; k <= 2; ++k) st_sel[size_t(k)]->setChecked(k == core::st_sel);
    st_sel[4]->setChecked(core::st_sel2);
    options_from_panel();
}

void zeich_st::options_from_panel()
{
    core::MapOptions& o = core::map_opts;
    for (const core::MapKey& k : core::map_keys())
        for (const core::MapField& f : k.fields) {
            if (f.kind == core::MapDigit::option) {
                auto* second = control<QRadioButton>(*this, f.control2);
                if (second) o.*f.member = second->isChecked() ? 1 : 0;
            } else if (auto* b = control<QCheckBox>(*this, f.control)) {
                o.*f.member = check_value(b);
            }
        }
    o.play_speed = play_speed->currentIndex();
    o.rec_interv = rec_interv->currentIndex();
    const QLineEdit* fields[] = {zeit_feld, meil_feld, gesch_feld, alt_feld};
    const QCheckBox* boxes[] = {zeigen_zeit, zeigen_meil, zeigen_gesch, zeigen_alt};
    for (size_t i = 0; i < 4; ++i) {
        o.vals_text[i] = platform::from_q(fields[i]->text());
        o.vals_check[i] = check_value(boxes[i]) == 1 ? 1 : 0;
    }
}

void panel_options_install()
{
    core::map_settings_hooks.to_panel = [] {
        if (zeich_st::loaded()) zeich_st::instance().options_to_panel();
    };
    core::map_settings_hooks.from_panel = [] {
        if (zeich_st::loaded()) zeich_st::instance().options_from_panel();
    };
    // The route list of the route frame and the colour marks beside its five lines.
    core::route_panel.is_open = [] { return zeich_st::loaded(); };
    core::route_panel.clear = [] { zeich_st::instance().Routen_m->clear(); };
    core::route_panel.add = [](const std::string& name, bool selected) {
        QListWidget* l = zeich_st::instance().Routen_m;
        l->addItem(platform::to_q(name));
        l->item(l->count() - 1)->setSelected(selected);
    };
    core::route_panel.top_index = [] {
        // The list scrolls by whole lines: the scroll bar's value is the top line.
        return zeich_st::instance().Routen_m->verticalScrollBar()->value();
    };
    core::route_panel.set_mark = [](int k, int bgr) {
        zeich_st& p = zeich_st::instance();
        if (k < 0 || k >= int(p.route_farbe.size())) return;
        p.route_farbe[size_t(k)]->setAutoFillBackground(true);
        platform::set_back_color_fixed(p.route_farbe[size_t(k)], bgr);
    };
    // The limit fields: the colouring of the track by speed or altitude.
    mark_hooks.col_mode = [] {
        if (!zeich_st::loaded()) return 0;
        zeich_st& p = zeich_st::instance();
        track_col_mode = check_value(p.zeigen_gesch) == 1 ? 1 : check_value(p.zeigen_alt) == 1 ? 2 : 0;
        return track_col_mode;
    };
    mark_hooks.limit = []() -> double {
        if (!zeich_st::loaded()) return 0;
        zeich_st& p = zeich_st::instance();
        if (check_value(p.zeigen_gesch) == 1) return vb::val(platform::from_q(p.gesch_feld->text()));
        if (check_value(p.zeigen_alt) == 1) return vb::val(platform::from_q(p.alt_feld->text())) * core::alt_fak;
        return 0;
    };
    mark_hooks.status = [](const std::string& text) {
        if (zeich_st::loaded()) zeich_st::instance().aktion->setText(platform::to_q(text));
    };
    // A marking pass keeps the panel busy as a drawing does; the abort button stops it.
    mark_hooks.window_visible = [] { return map_window_visible(); };
    mark_hooks.busy = [](bool busy) {
        platform::set_wait_cursor(busy);
        panel.busy = busy;
        if (!zeich_st::loaded()) return;
        zeich_st& p = zeich_st::instance();
        p.busy_show(busy);
        p.st_menu_show(!busy && edit_mode);
    };
    mark_hooks.yield_aborted = [] {
        platform::do_events();
        return abbruch != 0;
    };
    mark_hooks.abort_clear = [] { abbruch = 0; };
}

}   // namespace map
