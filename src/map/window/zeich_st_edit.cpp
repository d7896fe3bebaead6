// The Edit Track frame of the map panel: its controls over the track tools' handlers
// (edit_track.h), the popup menus of its three buttons, and the hooks through which the track
// tools reach the panel (current point, evaluation box, menus, point controls, title and file
// label, hand drawing box).
#include "map/window/zeich_st.h"
#include "map/render/diagram.h"

#include "app/shell.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/edit_track.h"
#include "map/window/panel_cmds.h"
#include "map/window/track_delete.h"
#include "map/window/track_eval.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st_build.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/fixed_font.h"
#include "platform/choice_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace map {

namespace {

// Background colours of the section colour options 1..6 (BGR): white, green, blue, red, cyan, magenta.
constexpr int farbe_col[7] = {0, 0xFFFFFF, 0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00, 0xFF00FF};
// Lines of the longest evaluation: a range with pauses, sections and altitudes.
constexpr int eval_box_lines = 13;
// Characters of the evaluation's longest line (a caption column, a total and a moving column).
constexpr int eval_box_columns = 54;

}   // namespace

void zeich_st::build_edit_track()
{
    Edit_t = tagged<QPushButton>(Rahmen1, "Edit_t", "5860");
    static_cast<QGridLayout*>(Rahmen1->layout())->addWidget(Edit_t, 0, 0);
    Edit_t->hide();   // shown while tracks are shown
    connect(Edit_t, &QPushButton::clicked, this, [this] { Edit_t_Click(); });

    // Two columns under the point's scroll bar: the point's controls on the left, the evaluation
    // box on the right, playback and the close button below both. So the frame stands in the
    // selection frame's place without making the panel taller than a small screen.
    auto* l = new QGridLayout(zeich_pu);
    punkt_index = platform::value_bar(Qt::Horizontal, zeich_pu);
    punkt_index->setObjectName("punkt_index");
    punkt_index->setRange(0, 0);
    l->addWidget(punkt_index, 0, 0, 1, 4);

    const auto step_buttons = [&](int row, int first_index) {
        const char* caps[] = {"<<", ">>", "<<<", ">>>", "<<<", ">>>"};
        for (int k = first_index; k < first_index + 2; ++k) {
            first[size_t(k)] = tagged<QPushButton>(zeich_pu, "first", nullptr);
            first[size_t(k)]->setText(caps[k]);
            first[size_t(k)]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            l->addWidget(first[size_t(k)], row, 1 + k - first_index);
            connect(first[size_t(k)], &QPushButton::clicked, this, [this, k] { first_Click(k); });
        }
    };
    Pause = tagged<VbCheck>(zeich_pu, "Pause", "5780");
    l->addWidget(Pause, 1, 0);
    step_buttons(1, 0);
    Abschnitt = tagged<VbCheck>(zeich_pu, "Abschnitt", "5770");
    l->addWidget(Abschnitt, 2, 0);
    step_buttons(2, 2);
    Farbe_box = tagged<QGroupBox>(zeich_pu, "Farbe_box", nullptr);
    Farbe_box->setFlat(true);
    auto* fb = new QHBoxLayout(Farbe_box);
    fb->setContentsMargins(0, 0, 0, 0);
    for (int i = 1; i <= 6; ++i) {
        Farbe[size_t(i)] = tagged<QRadioButton>(Farbe_box, "Farbe", nullptr);
        Farbe[size_t(i)]->setAutoFillBackground(true);
        platform::set_back_color_fixed(Farbe[size_t(i)], farbe_col[i]);
        fb->addWidget(Farbe[size_t(i)]);
        connect(Farbe[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) Farbe_Click(i);
        });
    }
    fb->addStretch();
    l->addWidget(Farbe_box, 3, 0, 1, 3);
    beschr = tagged<VbCheck>(zeich_pu, "beschr", "7312");
    l->addWidget(beschr, 4, 0);
    step_buttons(4, 4);
    beschr_feld = tagged<QLineEdit>(zeich_pu, "beschr_feld", nullptr);
    beschr_feld->hide();
    l->addWidget(beschr_feld, 5, 0, 1, 3);

    const char* bearb_tags[] = {"7309", "7310", "7311"};
    auto* bh = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Bearb[size_t(i)] = tagged<QPushButton>(zeich_pu, "Bearb", bearb_tags[i]);
        bh->addWidget(Bearb[size_t(i)]);
        connect(Bearb[size_t(i)], &QPushButton::clicked, this, [this, i] { Bearb_Click(i); });
    }
    l->addLayout(bh, 6, 0, 1, 3);
    handz = tagged<VbCheck>(zeich_pu, "handz", "5730");
    l->addWidget(handz, 7, 0, 1, 3);
    l->setRowStretch(8, 1);   // the left column's rows stay together at the top
    ausw = tagged<QTextEdit>(zeich_pu, "ausw", nullptr);
    ausw->setReadOnly(true);
    // Lines are not wrapped, but the document is as wide as the box, so that a yellow bar (a
    // block's background) runs over the box's full width.
    ausw->setLineWrapMode(QTextEdit::WidgetWidth);
    QTextOption unwrapped = ausw->document()->defaultTextOption();
    unwrapped.setWrapMode(QTextOption::NoWrap);
    ausw->document()->setDefaultTextOption(unwrapped);
    ausw->document()->setDocumentMargin(0);   // the lines start at the box's edge, as printed
    ausw->setFont(platform::fixed_font_from({QFont("Monospace")}));
    // Room for the longest evaluation (a range with pauses and altitudes) without scrolling.
    const QFontMetrics fm(ausw->font());
    ausw->setMinimumHeight(eval_box_lines * fm.lineSpacing() + 2 * ausw->frameWidth() + 4);
    ausw->setMinimumWidth(eval_box_columns * fm.horizontalAdvance(QLatin1Char('0')) + 2 * ausw->frameWidth() + 4);
    l->addWidget(ausw, 1, 3, 8, 1);
    l->setColumnStretch(3, 1);
    auto* ph = new QHBoxLayout;
    play = tagged<QPushButton>(zeich_pu, "play", nullptr);
    play->setText(">");
    play_stat = tagged<QLabel>(zeich_pu, "play_stat", nullptr);
    play_speed->setParent(zeich_pu);
    ph->addWidget(play);
    ph->addWidget(play_speed);
    ph->addWidget(play_stat, 1);
    schliess_pu = tagged<QPushButton>(zeich_pu, "schliess_pu", "30");
    ph->addWidget(schliess_pu);
    l->addLayout(ph, 9, 0, 1, 4);
    // The colour options, the text field and the playback controls come and go with the point
    // and the playback; the buttons around them keep their places.
    for (QWidget* w : {static_cast<QWidget*>(Farbe_box), static_cast<QWidget*>(beschr_feld),
                       static_cast<QWidget*>(play_speed), static_cast<QWidget*>(play_stat)})
        keep_place(w);

    track_titel = tagged<QLineEdit>(this, "track_titel", nullptr);

    // The popup menus of the three buttons.
    Bereich = new QMenu(this);
    Bereich->setObjectName("Bereich");
    const char* mark_tags[] = {"7300", "7301", "7302", "7303", "7304", "7305"};
    for (int i = 0; i < 6; ++i) {
        mark[size_t(i)] = tagged_item(Bereich, nullptr, mark_tags[i]);
        mark[size_t(i)]->setCheckable(true);   // the evaluation ticks each item, "show range" too
    }
    loeschen = new QMenu(this);
    loeschen->setObjectName("loeschen");
    const char* loesch_tags[] = {"4390", "7313", nullptr, "4440", "4450", "7314", "7315"};
    for (int i = 0; i < 7; ++i)
        if (loesch_tags[i]) loesch[size_t(i)] = tagged_item(loeschen, nullptr, loesch_tags[i]);
    loesch[6]->setEnabled(false);   // nothing to undo before the first change
    // The range and removal menus stand in the menu bar (before "Hilfe") while the track is
    // edited, with their keys; the buttons pop them up as well.
    Bereich->menuAction()->setProperty("Tag", "8300");
    loeschen->menuAction()->setProperty("Tag", "8301");
    menus->insertMenu(hilfe->menuAction(), Bereich);
    menus->insertMenu(hilfe->menuAction(), loeschen);
    st_menu_show(false);
    nwp = new QMenu(this);
    nwp->setObjectName("nwp");
    const char* nwp_tags[] = {"7306", "7307", "7308"};
    for (int i = 0; i < 3; ++i) neu_WP[size_t(i)] = tagged_item(nwp, nullptr, nwp_tags[i]);

    connect(Abschnitt, &QCheckBox::stateChanged, this, [this] {
        if (!loading_) Abschnitt_Click();
    });
    connect(beschr, &QCheckBox::stateChanged, this, [this] {
        if (!loading_) beschr_Click();
    });
    connect(beschr_feld, &QLineEdit::textChanged, this, [this] { beschr_feld_Change(); });
    connect(handz, &QCheckBox::stateChanged, this, [this] {
        if (!loading_) handz_Click();
    });
}

// ---- handlers ----------------------------------------------------------------------------------------------

void zeich_st::Edit_t_Click()
{
    // In the selection frame's place; while the live position shows there, track edit is on
    // behind it and its frame stays hidden (one frame at a time, the Stop button in view).
    if (zeich_pos->isHidden()) zeich_pu->show();
    edit_mode = true;
    st_menu_show(true);
    punkt_index->setMaximum(std::max(track_anz, 0));
    auswert();
    auto_pan->show();
}

void zeich_st::Abschnitt_Click() { map::Abschnitt_Click(check_value(Abschnitt) == 1); }

void zeich_st::Farbe_Click(int index)
{
    // The evaluation selects the option of the point's colour; a colour beyond the six options
    // shows as the nearest one and must stay as it is.
    if (pt_fill_busy) return;
    map::Farbe_Click(index);
}

void zeich_st::beschr_Click()
{
    const bool on = check_value(beschr) == 1;
    beschr_feld->setVisible(on);
    if (on) {
        const QString placeholder = platform::to_q(core::lang_text(6290));
        beschr_feld->setText(placeholder);
        beschr_feld->setFocus();
        beschr_feld->setSelection(0, int(placeholder.size()));
    } else {
        beschr_feld->clear();
    }
}

void zeich_st::beschr_feld_Change() { map::beschr_feld_Change(platform::from_q(beschr_feld->text())); }

void zeich_st::first_Click(int index) { map::first_Click(index); }

void zeich_st::Bearb_Click(int index)
{
    QMenu* menus[] = {Bereich, loeschen, nwp};
    if (index >= 0 && index < 3) menus[index]->popup(QCursor::pos());
}

void zeich_st::handz_Click() { map::handz_Click(check_value(handz)); }

void zeich_st::st_menu_show(bool show)
{
    Bereich->menuAction()->setVisible(show);
    loeschen->menuAction()->setVisible(show);
}

// ---- hooks ---------------------------------------------------------------------------------------------------

namespace {

constexpr int eval_bar_colour = 0x00FFFF;   // yellow

// One line of the box: the label at the start, the values at columns 25 and 40.
std::string eval_line_text(const EvalLine& l)
{
    std::string s = l.label;
    if (!l.value.empty() || !l.value2.empty()) {
        s.resize(std::max<size_t>(s.size() + 1, 24), ' ');
        s += l.value;
    }
    if (!l.value2.empty()) {
        s.resize(std::max<size_t>(s.size() + 1, 39), ' ');
        s += l.value2;
    }
    return s;
}

// The evaluation box: one text block per line. A yellow bar lies under the line that follows it
// over the box's whole width (the block's background; the document is as wide as the box); bars
// in a row are one bar, and a bar with no line after it stays an empty yellow line.
void eval_show(QTextEdit& box, const std::vector<EvalLine>& lines)
{
    box.clear();
    QTextCursor c(box.document());
    QTextBlockFormat plain;
    QTextBlockFormat yellow;
    yellow.setBackground(platform::bgr(eval_bar_colour));
    // A gap moves the next line down by a third of a line.
    const qreal gap_height = QFontMetricsF(box.document()->defaultFont()).height() / 3;
    bool first = true, on_bar = false;
    qreal gap = 0;
    const auto put = [&](const std::string& text) {
        if (!first) c.insertBlock();
        first = false;
        QTextBlockFormat f = on_bar ? yellow : plain;
        f.setTopMargin(gap);
        c.setBlockFormat(f);
        c.insertText(platform::to_q(text));
        on_bar = false;
        gap = 0;
    };
    for (const EvalLine& l : lines) {
        if (l.kind == EvalLine::gap) gap += gap_height;
        else if (l.kind == EvalLine::bar) on_bar = true;
        else put(l.kind == EvalLine::blank ? std::string() : eval_line_text(l));
    }
    if (on_bar) put(std::string());
}

// The current-point marker at point i in the colour of its segment.
void marker_at(int i, float& x, float& y)
{
    track_pt_xy(i, x, y);
    const track_rec& r = track_pts.at(size_t(i));
    mark_show(x, y, r.pause, core::col_code_rgb(r.eff_col), false);
}

// With "follow track point" on and the point outside the sheet's area, the view moves so that
// the point lies at its centre (the free view), or the sheet steps under it (the typed scale).
void follow(zeich_st& p, int i, float x, float y)
{
    if (!p.auto_pan->isChecked() || app::zeich_state <= 0) return;
    if (x >= sheet_off_x && x <= sheet_off_x + sheet_scroll_x && y >= sheet_off_y && y <= sheet_off_y + sheet_scroll_y)
        return;
    if (!p.Massstab_akt[1]->isChecked()) {
        p.Massstab_akt[2]->setChecked(true);
        panel.massstab_akt = 2;
        core::pos_rec span;
        view_span(span);
        const core::pos_rec& at = track_pts.at(size_t(i)).pos;
        const auto edge = [](double centre, double offset) { return int32_t(std::nearbyint(centre + offset)); };
        view_lon0 = edge(at.lon, -span.lon / 2.0);
        view_lat0 = edge(at.lat, -span.lat / 2.0);
        view_lon1 = edge(at.lon, span.lon / 2.0);
        view_lat1 = edge(at.lat, span.lat / 2.0);
    } else if (sheet_scroll_x > 0 && sheet_scroll_y > 0) {
        const float dx = float(std::nearbyint(((x - sheet_off_x) / sheet_scroll_x - 0.5f) * 10) / 10);
        const float dy = float(std::nearbyint(((y - sheet_off_y) / sheet_scroll_y - 0.5f) * 10) / 10);
        sheet_step_x += dx;
        sheet_step_y -= dy;
        scroll_set();
    }
    zeich_zeichnen0();
    marker_at(i, x, y);
    p.punkt_index->setEnabled(false);
    p.punkt_index->setEnabled(true);
}

}   // namespace

void edit_track_panel_install()
{
    tool_hooks.current_point = punkt_value;
    tool_hooks.current_point_set = [](int i) {
        zeich_st* p = panel_loaded();
        if (!p) {
            track_cur = i;
            return;
        }
        if (i > p->punkt_index->maximum()) p->punkt_index->setMaximum(i);
        p->punkt_index->setValue(i);
    };
    tool_hooks.edit_mode = [] { return edit_mode; };
    // Blinking objects restart their blinking with the objects shown; with blinking off there is
    // nothing to restart (the timer would otherwise blink them until the next drawing).
    tool_hooks.blink_stop = [] {
        if (mark_mode == 0) return;
        mark_mode = 3;
        if (zeich::loaded()) zeich::instance().karte_b_visible = false;
    };
    tool_hooks.marker_hide = [] { mark_show(-1, 0, false, std::nullopt, false); };
    tool_hooks.marker_show = [](float x, float y, bool pause) { mark_show(x, y, pause, std::nullopt, false); };
    tool_hooks.point_xy = track_point_drawn_xy;
    tool_hooks.drawn = [] { return zeich_scale > 0; };
    tool_hooks.drawing_busy = [] { return zeich_busy; };
    tool_hooks.undo_enable = [](bool on) {
        if (zeich_st* p = panel_loaded()) p->loesch[6]->setEnabled(on);
    };
    // The point scroll bar follows the table: its maximum becomes the last point. The value is
    // left alone (a value beyond the new maximum comes down to it): the current point is set by
    // the writer that wants it moved, once the new points are filled in.
    core::hooks.track_anz_changed = [] {
        if (track_anz >= 0) aktion_drop(4400);   // "no track" holds no longer
        zeich_st* p = panel_loaded();
        if (!p) return;
        p->punkt_index->setMaximum(std::max(track_anz, 0));
        // An emptied track is no hand-drawn one any more (hand drawing names its new track
        // again once it has emptied it).
        if (track_anz < 0 && p->filnam->text() == QLatin1String("Man")) filnam_show(core::lang_text(3730));
    };
    // New units: the unit labels beside the limit fields and an open evaluation follow at once.
    core::hooks.units_changed = [] {
        zeich_st* p = panel_loaded();
        if (!p) return;
        p->gesch_e->setText(platform::to_q(core::speed_unit));
        p->meil_e->setText(platform::to_q(core::dist_unit));
        p->alt_e->setText(platform::to_q(core::alt_unit));
        if (p->zeich_pu->isVisibleTo(p)) auswert_renew();
    };
    // A language switch re-texts the panel from its controls' text numbers: an open evaluation
    // follows in the new language too (its lines and the removal menu's captions it gives).
    static bool after_apply = false;
    if (!after_apply) {
        after_apply = true;
        core::lang_after_apply.push_back([] {
            zeich_st* p = panel_loaded();
            if (p && p->zeich_pu->isVisibleTo(p)) auswert_renew();
        });
    }
    core::hooks.track_undo_gone = [] {
        if (zeich_st* p = panel_loaded()) p->loesch[6]->setEnabled(false);
    };
    hook_st_menu_show = [](bool show) {
        if (zeich_st* p = panel_loaded()) p->st_menu_show(show);
    };

    eval_hooks.box = [](const std::vector<EvalLine>& lines) {
        if (zeich_st* p = panel_loaded()) eval_show(*p->ausw, lines);
    };
    eval_hooks.menus = [](const MenuState& m) {
        zeich_st* p = panel_loaded();
        if (!p) return;
        for (size_t k = 0; k < p->mark.size(); ++k) p->mark[k]->setChecked(m.mark_checked[k]);
        p->mark[5]->setEnabled(m.mark5_enabled);
        p->loesch[0]->setText(platform::to_q(m.loesch0_caption));
        p->loesch[1]->setVisible(m.loesch1_visible);
        p->loesch[1]->setEnabled(p->loesch[0]->isEnabled());
        p->neu_WP[1]->setEnabled(m.neu_wp_enabled);
        p->neu_WP[2]->setEnabled(m.neu_wp_enabled);
        if (m.loesch34_set) {
            p->loesch[3]->setText(platform::to_q(m.loesch3_caption));
            p->loesch[4]->setText(platform::to_q(m.loesch4_caption));
            p->loesch[3]->setEnabled(m.loesch3_enabled);
            p->loesch[4]->setEnabled(m.loesch4_enabled);
        }
    };
    eval_hooks.controls = [](const PointControls& c) {
        zeich_st* p = panel_loaded();
        if (!p) return;
        check_set(p->Pause, c.pause);
        check_set(p->Abschnitt, c.abschnitt);
        check_set(p->beschr, c.beschr);
        p->beschr_feld->setText(platform::to_q(c.text));
        p->beschr_feld->setVisible(c.beschr == 1);
        p->Farbe_box->setVisible(c.farbe_visible);
        if (c.farbe >= 1 && c.farbe <= 6) {
            p->Farbe[size_t(c.farbe)]->setChecked(true);
        } else if (c.farbe == 0) {
            for (int i = 1; i <= 6; ++i) {
                QRadioButton* b = p->Farbe[size_t(i)];
                b->setAutoExclusive(false);
                b->setChecked(false);
                b->setAutoExclusive(true);
            }
        }
        for (int k = 0; k < 6; k += 2) p->first[size_t(k)]->setEnabled(c.back_enabled);
        for (int k = 1; k < 6; k += 2) p->first[size_t(k)]->setEnabled(c.fwd_enabled);
        p->mark[1]->setEnabled(c.back_enabled);
        p->mark[0]->setEnabled(c.fwd_enabled);
    };
    eval_hooks.handz = [] {
        zeich_st* p = panel_loaded();
        return p && check_value(p->handz) != 0;
    };
    eval_hooks.marker_follow = [](int i) {
        if (i < 0 || i > track_anz) return;
        float x = 0, y = 0;
        marker_at(i, x, y);
        const track_rec& r = track_pts[size_t(i)];
        // a point outside the diagram hides the cross-hair
        diag_cursor(r.diag_x, core::col_code_rgb(r.eff_col), false);
        if (zeich_st* p = panel_loaded()) follow(*p, i, x, y);
    };
    eval_hooks.pos_mode = [] { return pos_mode; };
    // The diagram follows a changed track at once, and a changed range when it is zoomed on it.
    tool_hooks.diag_redraw = diag_redraw;
    eval_hooks.diag_zoom_redraw = [] {
        if (core::map_opts.zeigen_diag == 1 && core::map_opts.zeigen_diag_zoom == 1) diag_redraw();
    };
    eval_hooks.play_run = [] { return play_run != 0; };

    // Delete and Backspace in the map window delete the marked range while the track is edited.
    hook_loesch = [](int kind) { loesch(kind); };
    app::hooks.map_panel_track_title_clear = [] {
        if (zeich_st* p = panel_loaded()) p->track_titel->clear();
        filnam_show(core::lang_text(3730));
    };
    edit_track_hooks.track_titel_set = [](const std::string& title) {
        if (zeich_st* p = panel_loaded()) p->track_titel->setText(platform::to_q(title));
    };
    edit_track_hooks.filnam_set = filnam_show;
    edit_track_hooks.handz_set = [](int value) {
        if (zeich_st* p = panel_loaded()) check_set(p->handz, value);
    };
}

}   // namespace map
