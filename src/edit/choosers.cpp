/*
 * Builds three modal choice dialogs and the functions that show them and read back the choice.
 * selwp has two pairs of option boxes, a route list that opens below them, and a slot slider with
 * its label that appears only under the sending caption. selrou picks routes and returns one '0'
 * or '1' per route; SelTrack picks among the lines it is given. Each entry function refills or
 * prepares its dialog, shows it modally and reads the widgets afterwards. choosers_install hands
 * selwp's choice and the track chooser to the link code. The dialogs are reached through
 * instance(), so a list's selection carries over to the next showing.
 */
#include "edit/choosers.h"

#include "core/count_text.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "link/track_xfer.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/fixed_font.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/choice_controls.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace edit {

namespace {

// Uses the widget's current size, so it is called after the size is fixed; without a primary
// screen the window stays where it is.
void centre(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

QListWidget* route_list(QWidget* parent)
{
    QListWidget* l = platform::choice_list(parent);
    l->setObjectName("Routen_m");
    l->setFont(platform::fixed_font());
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* tag)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setProperty("Tag", tag);
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const char* tag)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(name);
    c->setProperty("Tag", tag);
    return c;
}

// 615 twips in pixels: the list's height while it is folded.
int collapsed_h() { return platform::twips_to_px_y(615); }

}   // namespace

void route_list_refill(QListWidget* list)
{
    // the choice shown so far, one token per line: "S$" chosen, "$" not
    std::string marks;
    // Only lines that still stand for a route (up to rou_anz) pass their marks on. Example: routes
    // 0 and 2 chosen out of three give "S$$S$", so the tokens are "S", "", "S".
    const int last = std::min(core::rou_anz, list->count() - 1);
    for (int i = 0; i <= last; ++i) marks += list->item(i)->isSelected() ? "S$" : "$";
    // An empty list starts with the single token "S", so the first route comes chosen.
    if (marks.empty()) marks = "S";
    list->clear();
    core::Tokens mark(marks, '$');
    for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()); ++i) {
        core::rou_rec& r = core::rou[size_t(i)];
        // Stops at the first route without keys, so line i always stands for route i and the
        // routes after the gap are not listed.
        if (r.keys.empty()) break;
        const std::string name = vb::trim(r.name.str());
        // The route's own name is replaced by its trimmed form as it is listed.
        r.name = name;
        list->addItem(platform::to_q(name));
        list->item(i)->setSelected(mark.next() == "S");
    }
}

// ---- selwp ---------------------------------------------------------------------------------------

selwp::selwp()
{
    setObjectName("selwp");
    setProperty("Form", "selwp");
    setModal(true);
    setWindowTitle("Waypoints");
    ausw_w = check(this, "ausw_w", "260");
    ausw_w->setGeometry(12, 12, 180, 22);
    ausw_wm = check(this, "ausw_wm", "3450");
    ausw_wm->setGeometry(200, 12, 200, 22);
    ausw_r = check(this, "ausw_r", "1450");
    ausw_r->setGeometry(12, 40, 180, 22);
    ausw_rm = check(this, "ausw_rm", "3450");
    ausw_rm->setGeometry(200, 40, 200, 22);
    gar_t = new QLabel("Garmin: Route 01 bis 05", this);
    gar_t->setObjectName("gar_t");
    gar_t->setAutoFillBackground(true);
    gar_t->setGeometry(12, 68, 388, 22);
    gar_v = platform::value_bar(Qt::Horizontal, this);
    gar_v->setObjectName("gar_v");
    gar_v->setGeometry(12, 94, 388, 18);
    gar_v->setRange(1, 1);
    Routen_m = route_list(this);
    OK = button(this, "OK", "30");
    OK->setDefault(true);
    Abbr = button(this, "Abbr", "2350");
    // A control's Click is its value changing, whatever changed it: the mouse, the keyboard
    // (Space on a box; Space and the arrows in the list) or the program.
    connect(ausw_w, &QCheckBox::toggled, this, [this] { ausw_w_Click(); });
    connect(ausw_wm, &QCheckBox::toggled, this, [this] { ausw_wm_Click(); });
    connect(ausw_r, &QCheckBox::toggled, this, [this] { ausw_r_Click(); });
    connect(ausw_rm, &QCheckBox::toggled, this, [this] { ausw_rm_Click(); });
    connect(gar_v, &QScrollBar::valueChanged, this, [this] { gar_v_Change(); });
    connect(Routen_m, &QListWidget::itemSelectionChanged, this, [this] { Routen_m_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });
    // The window starts folded; Form_Activate opens the list when ausw_rm is checked.
    list_open(false);
}

void selwp::Form_Load()
{
    core::form_texts_set(this);
    list_open(false);
    centre(this);
}

void selwp::set_caption(int text)
{
    setWindowTitle(platform::to_q(core::lang_text(text)));
    // The old program told the sending dialog by the receiver's brand in its caption; the
    // captions here are numbered texts, so the number says what the dialog is for.
    sending = text == 1340;
}

void selwp::list_open(bool open)
{
    // the list below the options; opened, the window grows to show it
    const int top = 120, h = open ? std::max(collapsed_h(), 160) : collapsed_h();
    // Opened, the list is at least 160 px high. The buttons follow 10 px below it, and the window
    // is fixed 40 px below them.
    Routen_m->setGeometry(12, top, 388, h);
    const int by = top + h + 10;
    OK->setGeometry(196, by, 100, 28);
    Abbr->setGeometry(300, by, 100, 28);
    setFixedSize(412, by + 40);
}

void selwp::count_routes()
{
    count = 0;
    // With ausw_rm unchecked every listed route counts; checked, only the selected lines count.
    for (int i = 0; i < Routen_m->count(); ++i)
        if (!ausw_rm->isChecked() || Routen_m->item(i)->isSelected()) ++count;
}

void selwp::gar_t_show()
{
    const int v = gar_v->value();
    std::string t = core::lang_text(3860, vb::format(v, "00"));
    int back = core::back_col;
    // More routes than max_rou replaces the slot range with a warning on another back colour. With
    // several routes the range runs from v: example, v 3 and 4 routes show "03" to "06". One route
    // or none shows the single slot.
    if (count > core::max_rou) {
        t = core::lang_text(core::count_text(core::unit_routes_only_texts, core::max_rou), core::max_rou);
        back = 0xFFFF;
    } else if (count > 1) {
        t = core::lang_text(3870, vb::format(v, "00"), vb::format(v + count - 1, "00"));
    }
    gar_t->setText(platform::to_q(t));
    platform::set_back_color(gar_t, back);
}

void selwp::slot_visibility()
{
    // The slider and its label appear only for a checked ausw_r under the sending caption.
    const bool show = ausw_r->isChecked() && sending;
    gar_v->setVisible(show);
    gar_t->setVisible(show);
}

void selwp::Form_Activate()
{
    route_list_refill(Routen_m);
    count_routes();
    // Blocked so that setting the range, which may clamp the value, fires no gar_v_Change before
    // the label is rebuilt just below. Example: max_rou 20 and 4 routes give the range 1 to 16; 20
    // or more routes give 1 to 1.
    const QSignalBlocker block(gar_v);
    gar_v->setRange(1, std::max(1, core::max_rou - count));
    gar_t_show();
    slot_visibility();
    // With ausw_r unchecked, ausw_w is checked, so the dialog does not open with both unchecked.
    if (!ausw_r->isChecked()) ausw_w->setChecked(true);
    list_open(ausw_rm->isChecked());
}

void selwp::gar_v_Change() { gar_t_show(); }

void selwp::Routen_m_Click()
{
    count_routes();
    const QSignalBlocker block(gar_v);
    gar_v->setRange(1, std::max(1, core::max_rou - count));
    gar_t_show();
}

void selwp::ausw_r_Click() { slot_visibility(); }

void selwp::ausw_rm_Click()
{
    // Checking ausw_rm also checks ausw_r; unchecking it leaves ausw_r alone. Either way the count
    // and the slider follow the new list state.
    if (ausw_rm->isChecked()) {
        ausw_r->setChecked(true);
        slot_visibility();
    }
    list_open(ausw_rm->isChecked());
    Routen_m_Click();
}

void selwp::ausw_w_Click()
{
    // Together with ausw_wm_Click this keeps ausw_wm checked only while ausw_w is; each setChecked
    // cascades through the toggled signals.
    if (!ausw_w->isChecked()) ausw_wm->setChecked(false);
}

void selwp::ausw_wm_Click()
{
    if (ausw_wm->isChecked()) ausw_w->setChecked(true);
}

void selwp::OK_Click() { hide(); }

void selwp::Abbr_Click()
{
    // Clearing both boxes makes choice() read as nothing chosen; unchecking ausw_w also clears
    // ausw_wm through its handler.
    ausw_w->setChecked(false);
    ausw_r->setChecked(false);
    hide();
}

rlink::SendChoice selwp::choice() const
{
    rlink::SendChoice c;
    c.ausw_w = ausw_w->isChecked();
    c.ausw_wm = ausw_wm->isChecked();
    c.ausw_r = ausw_r->isChecked();
    c.ausw_rm = ausw_rm->isChecked();
    // One flag per list line, in list order. The slider's value is read even when it is hidden.
    for (int i = 0; i < Routen_m->count(); ++i) c.routes_m.push_back(Routen_m->item(i)->isSelected());
    c.gar_v = gar_v->value();
    return c;
}

// ---- selrou --------------------------------------------------------------------------------------

selrou::selrou()
{
    setObjectName("selrou");
    setProperty("Form", "selrou");
    setProperty("Tag", "3840");
    setModal(true);
    Routen_m = route_list(this);
    OK = button(this, "OK", "30");
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
}

void selrou::Form_Load()
{
    core::form_texts_set(this);
    Routen_m->setGeometry(12, 12, 300, 200);
    OK->setGeometry(212, 222, 100, 28);
    setFixedSize(324, 262);
    centre(this);
}

void selrou::Form_Activate() { route_list_refill(Routen_m); }

// ---- SelTrack ------------------------------------------------------------------------------------

SelTrack::SelTrack()
{
    setObjectName("SelTrack");
    setProperty("Form", "SelTrack");
    setProperty("Tag", "6510");
    setModal(true);
    Label1 = new QLabel("Welche?", this);
    Label1->setObjectName("Label1");
    Label1->setProperty("Tag", "6520");
    Label1->setGeometry(12, 8, 300, 20);
    Tracklist = platform::choice_list(this);
    Tracklist->setObjectName("Tracklist");
    Tracklist->setGeometry(12, 30, 300, 180);
    // Button 0 chooses every track before the window closes; button 1 keeps the lines the user
    // selected.
    const char* tags[2] = {"6540", "6530"};
    for (int i = 0; i < 2; ++i) {
        QPushButton* b = button(this, "OK", tags[i]);
        b->setObjectName(QString("OK_%1").arg(i));
        b->setGeometry(12 + 154 * i, 220, 146, 28);
        connect(b, &QPushButton::clicked, this, [this, i] { OK_Click(i); });
        OK.push_back(b);
    }
    setFixedSize(324, 260);
}

void SelTrack::Form_Load()
{
    core::form_texts_set(this);
    centre(this);
}

void SelTrack::Form_Activate() { Tracklist->setFocus(); }

void SelTrack::OK_Click(int index)
{
    // Either button means a real choice, whatever dismissed held before.
    dismissed = false;
    if (index == 0) {
        Tracklist->selectAll();
        repaint();
        // a moment to see every line chosen
        platform::pause(0.5);
    }
    hide();
}

// ---- entries ---------------------------------------------------------------------------------

void selwp_show(int caption)
{
    selwp& d = selwp::instance();
    d.set_caption(caption);
    d.Form_Activate();
    platform::show_modal(&d);
}

std::string selrou_choose(const std::string& caption)
{
    selrou& d = selrou::instance();
    d.setWindowTitle(platform::to_q(caption));
    d.Form_Activate();
    std::vector<bool> offered;
    for (int i = 0; i < d.Routen_m->count(); ++i) offered.push_back(d.Routen_m->item(i)->isSelected());
    d.dismissed = false;
    platform::show_modal(&d);
    std::string r(size_t(std::max(core::rou_anz + 1, 0)), '0');
    // When dismissed is set during the showing, the selection the dialog offered is put back, and
    // the all-'0' string is returned.
    if (d.dismissed) {
        // nothing chosen; the next showing offers what this one did
        for (int i = 0; i < d.Routen_m->count() && i < int(offered.size()); ++i)
            d.Routen_m->item(i)->setSelected(offered[size_t(i)]);
        return r;
    }
    for (int i = 0; i < d.Routen_m->count() && i < int(r.size()); ++i)
        if (d.Routen_m->item(i)->isSelected()) r[size_t(i)] = '1';
    return r;
}

std::vector<bool> seltrack_choose(const std::vector<std::string>& lines)
{
    SelTrack& d = SelTrack::instance();
    d.Tracklist->clear();
    for (const std::string& l : lines) d.Tracklist->addItem(platform::to_q(l));
    // The last line comes preselected.
    if (!lines.empty()) d.Tracklist->item(int(lines.size()) - 1)->setSelected(true);
    d.Form_Activate();
    d.dismissed = false;
    platform::show_modal(&d);
    std::vector<bool> keep;
    // A dismissed dialog gives false for every line, one entry per line.
    for (int i = 0; i < d.Tracklist->count(); ++i) keep.push_back(!d.dismissed && d.Tracklist->item(i)->isSelected());
    return keep;
}

void choosers_install()
{
    // Before selwp was first loaded, the link gets a default SendChoice instead of a newly created
    // dialog.
    rlink::hooks.selwp_choice = [] { return selwp::loaded() ? selwp::instance().choice() : rlink::SendChoice{}; };
    rlink::hooks.seltrack_choose = [](const std::vector<std::string>& lines) { return seltrack_choose(lines); };
}

void choosers_reset()
{
    // All three dialogs are unloaded, so the next use builds them afresh without the selections
    // they remembered.
    selwp::unload();
    selrou::unload();
    SelTrack::unload();
}

}   // namespace edit
