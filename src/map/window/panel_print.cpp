// The print group of the map panel: draw and print, every sheet, the scale mode and the typed
// scale, the frame-by boxes and the orientation. Every change of what a printed sheet would show
// applies the print lock; the next drawing lifts it.
#include "map/window/panel_print.h"

#include "app/shell.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "geo/degtext.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/transform.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace map {

namespace {

// The scale field's focus in and out.
class FocusWatch : public QObject {
public:
    // The filter is parented to the panel, so the panel owns it and deletes it with itself.
    explicit FocusWatch(zeich_st& p) : QObject(&p), p_(p) {}
    // Focus changes are passed to the panel's handlers, and the base result lets the event still
    // reach the scale field.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) p_.Massstab_feld_GotFocus();
        else if (e->type() == QEvent::FocusOut) p_.Massstab_feld_LostFocus();
        return QObject::eventFilter(o, e);
    }
private:
    zeich_st& p_;
};

// The check box set from the program as a click would set it: its handler runs only on a change.
void set_state(QCheckBox* b, Qt::CheckState s, const std::function<void()>& click)
{
    // An unchanged state returns before the click handler, so the handler's side effects run only
    // on a real change.
    if (b->checkState() == s) return;
    b->setCheckState(s);
    click();
}

}   // namespace

void zeich_st::print_group_connect()
{
    // Each radio button's lambda captures its own index, which Massstab_akt_Click stores as the
    // scale mode.
    for (int i = 0; i < 3; ++i)
        connect(Massstab_akt[size_t(i)], &QRadioButton::clicked, this, [this, i] { Massstab_akt_Click(i); });
    connect(Massstab_feld, &QLineEdit::textChanged, this, [this] { Massstab_feld_Change(); });
    Massstab_feld->installEventFilter(new FocusWatch(*this));
    for (QCheckBox* b : {gesamt_w, gesamt_r, gesamt_t, gesamt_k})
        connect(b, &QCheckBox::clicked, this, [this, b] { gesamt_Click(b); });
    connect(quer, &QCheckBox::clicked, this, [this] { quer_Click(); });
    connect(quer_auto, &QCheckBox::clicked, this, [this] { quer_auto_Click(); });
    connect(OK_alle, &QCheckBox::clicked, this, [this] { OK_alle_Click(); });
    // The OK_leer box starts out as OK_alle_Click would leave it.
    OK_leer->setVisible(OK_alle->isChecked());
}

void zeich_st::OK_Click(int index)
{
    // Index 1 is the print button: only it sets the status text before drawing.
    if (index == 1) {
        panel.aktion = core::lang_text(5180);
        aktion->setText(platform::to_q(panel.aktion));
    }
    zeich_busy = true;
    zeich& w = zeich::instance();
    if (w.isMinimized()) w.showNormal();
    else w.show();
    app::zeich_state = 2;
    zeich_busy = false;
    // Every sheet is printed only on print, with the every-sheet box ticked and scale mode 1;
    // without the hook, the call falls through to a normal drawing.
    const bool every_sheet = index == 1 && OK_alle->isChecked() && Massstab_akt[1]->isChecked();
    if (every_sheet && hook_print_every_sheet) {
        hook_print_every_sheet();
        return;
    }
    int16_t flag = int16_t(index);
    zeich_zeichnen(flag);
}

void zeich_st::OK_alle_Click()
{
    panel.ok_alle = OK_alle->isChecked();
    OK_leer->setVisible(OK_alle->isChecked());
}

void zeich_st::Massstab_akt_Click(int index)
{
    panel.massstab_akt = index;
    // The sheet scroll bars show only in mode 1, when massstab_auto is larger than the scale
    // parsed from the field.
    const bool bars = index == 1 && massstab_auto > geo::scale_parse(platform::from_q(Massstab_feld->text()));
    map::blatt_x.visible = map::blatt_y.visible = bars;
    scroll_set();
    print_controls_hide();
    // Through set_state, panel.ok_alle and OK_leer are updated only if the box was ticked.
    set_state(OK_alle, Qt::Unchecked, [this] { OK_alle_Click(); });
    if (index == 0 && quer_auto->isChecked()) set_state(quer, Qt::PartiallyChecked, [this] { quer_Click(); });
}

void zeich_st::Massstab_feld_Change()
{
    panel.massstab_feld = platform::from_q(Massstab_feld->text());
    const int32_t n = geo::scale_parse(panel.massstab_feld);
    // Only a positive parse is taken, so unreadable text leaves core::massstab, and losing focus
    // rewrites the field from it.
    if (n > 0) core::massstab = n;
    print_controls_hide();
}

void zeich_st::Massstab_feld_GotFocus()
{
    // The digits before the thousands blank ("50" of "1 : 50 000") are selected.
    const QString t = Massstab_feld->text();
    platform::do_events();
    // Example: "1 : 50 000" has its blank at 6, so len is 2 and "50" is selected; "1 : 500" has
    // none, len is 4, clamped to 3, selecting "500".
    const int blank = t.indexOf(' ', 4);
    const int len = blank < 0 ? int(t.size()) - 3 : blank - 4;
    Massstab_feld->setSelection(4, std::clamp(len, 0, std::max(0, int(t.size()) - 4)));
}

void zeich_st::Massstab_feld_LostFocus() { Massstab_feld->setText(platform::to_q(geo::scale_text(core::massstab))); }

void zeich_st::gesamt_Click(QCheckBox* box)
{
    // Any box other than the first three maps to panel.gesamt_k.
    int& v = box == gesamt_w   ? panel.gesamt_w
             : box == gesamt_r ? panel.gesamt_r
             : box == gesamt_t ? panel.gesamt_t
                               : panel.gesamt_k;
    v = box->isChecked() ? 1 : 0;
    print_controls_hide();
    // Choosing what to frame switches to scale mode 0 through that mode's own handler.
    if (!Massstab_akt[0]->isChecked()) {
        Massstab_akt[0]->setChecked(true);
        Massstab_akt_Click(0);
    }
    // With automatic orientation on, the orientation box goes back to its partial state.
    if (quer_auto->isChecked()) set_state(quer, Qt::PartiallyChecked, [this] { quer_Click(); });
}

void zeich_st::quer_Click()
{
    // The three states of the orientation box are stored as check_value gives them.
    core::map_opts.quer = check_value(quer);
    print_controls_hide();
}

void zeich_st::quer_auto_Click()
{
    core::map_opts.quer_auto = quer_auto->isChecked() ? 1 : 0;
    if (quer_auto->isChecked()) set_state(quer, Qt::PartiallyChecked, [this] { quer_Click(); });
}

}   // namespace map
