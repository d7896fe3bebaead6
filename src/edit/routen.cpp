/*
 * A Qt window in which the user edits the route table. A combo picks or names the current route
 * (core::rou_akt), a fixed-pitch list shows its points, three fields set leg values for the chosen
 * lines, and buttons reorder, copy, delete and recolour routes and points. Every command edits
 * core::rou, sets core::wayp_changed and then rebuilds the list through Route_set_W_Liste. That
 * method takes the text from route_list_build and the selection from route_list_select, then ends
 * in W_Liste_Click, which refills the fields and enables the point buttons. The flags rebuilding_
 * and in_change_ and the focus flags keep changes made by the window itself from being taken as
 * user edits.
 */
#include "edit/routen.h"

#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "edit/hooks.h"
#include "edit/route_list.h"
#include "core/name_charset.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/fields.h"
#include "platform/fixed_font.h"
#include "platform/ui.h"
#include "platform/place.h"
#include "platform/vb.h"
#include "platform/choice_controls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace edit {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* tag)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setProperty("Tag", tag);
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* tag)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    g->setProperty("Tag", tag);
    return g;
}

QLabel* fixed_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(platform::fixed_font());
    return l;
}

// Examples: "a$b$" gives {a, b}, "a$$" gives {a, ""}, text after the last "$" is kept as a last
// token, and an empty list gives no tokens.
std::vector<std::string> tokens(const std::string& list)
{
    std::vector<std::string> t;
    size_t p = 0;
    while (p < list.size()) {
        const size_t e = list.find('$', p);
        if (e == std::string::npos) {
            t.push_back(list.substr(p));
            break;
        }
        t.push_back(list.substr(p, e - p));
        p = e + 1;
    }
    return t;
}

// A leg list of a reversed copy: the legs keep their values in the new direction and the value
// offered for a new leg stays last.
std::string leg_list_reverse(const std::string& list)
{
    // The first token of list_reverse's result moves to the end, where the offered value belongs.
    // An empty token is put in front for the new first point, which has no leg. A result without
    // "$" becomes "$" + it + "$".
    if (list.empty()) return list;
    std::string rev = core::list_reverse(list);
    const size_t e = rev.find('$');
    const std::string first = rev.substr(0, e);
    const std::string rest = e == std::string::npos ? std::string() : rev.substr(e + 1);
    return "$" + rest + first + "$";
}

// A typed route name: every character as the name keys pass it (upper case, two letters for
// an umlaut, "-" for what a name may not hold; blanks allowed).
std::string name_filter(const std::string& in)
{
    std::string out;
    // Each character is filtered on its own. Whatever key_umlaut puts into first goes before what
    // key_name_filter leaves of the key.
    for (char c : in) {
        std::string key(1, c), first;
        core::key_umlaut(key, first);
        core::key_name_filter(key, true);
        out += first + key;
    }
    return out;
}

}   // namespace

// Builds the four frames and the close button and connects each control to its handler. The combo,
// list and labels use the fixed font so that the columns laid out by route_list_build line up.
Routen::Routen() : QWidget(nullptr, Qt::Window)
{
    setObjectName("Routen");
    setProperty("Form", "Routen");
    setProperty("Tag", "1450");
    const QFont fixed = platform::fixed_font();

    auto* top = new QVBoxLayout(this);
    Rahmen1 = frame(this, "Rahmen1", "3260");
    auto* g1 = new QGridLayout(Rahmen1);
    Route = new QComboBox(Rahmen1);
    Route->setObjectName("Route");
    // the route's name as typed: no other route's name completed into it or taken on leaving
    platform::typed_combo(Route);
    Route->setFont(fixed);
    g1->addWidget(Route, 0, 0, 1, 3);
    R_loesch = button(Rahmen1, "R_loesch", "3270");
    hoch = button(Rahmen1, "hoch", "3230");
    R_Kop = button(Rahmen1, "R_Kop", "3280");
    g1->addWidget(R_loesch, 1, 0);
    g1->addWidget(hoch, 1, 1);
    g1->addWidget(R_Kop, 1, 2);
    auto* colours = new QHBoxLayout();
    // Farbe is indexed by colour codes 1 to 6, the same codes that route_opt_set reads from
    // rou_rec::colour.
    for (int i = 1; i <= 6; ++i) {
        Farbe[size_t(i)] = new QRadioButton(Rahmen1);
        Farbe[size_t(i)]->setObjectName(QString("Farbe_%1").arg(i));
        platform::set_back_color_fixed(Farbe[size_t(i)], core::col_code_rgb(i));
        colours->addWidget(Farbe[size_t(i)]);
    }
    Farbe_box = new QLabel(Rahmen1);
    Farbe_box->setObjectName("Farbe_box");
    Farbe_box->setAutoFillBackground(true);
    colours->addWidget(Farbe_box);
    g1->addLayout(colours, 2, 0, 1, 3);
    top->addWidget(Rahmen1);

    Rahmen2 = frame(this, "Rahmen2", "3130");
    auto* v2 = new QVBoxLayout(Rahmen2);
    head = fixed_label(Rahmen2, "head");
    W_Liste = platform::choice_list(Rahmen2);
    W_Liste->setObjectName("W_Liste");
    W_Liste->setFont(fixed);
    foot = fixed_label(Rahmen2, "foot");
    foot->setAutoFillBackground(true);
    vonbis = fixed_label(Rahmen2, "vonbis");
    v2->addWidget(head);
    v2->addWidget(W_Liste);
    v2->addWidget(foot);
    v2->addWidget(vonbis);
    auto* points = new QGridLayout();
    R_W_hoch[0] = button(Rahmen2, "R_W_hoch_0", "3230");
    R_W_hoch[1] = button(Rahmen2, "R_W_hoch_1", "3230");
    R_W_loesch = button(Rahmen2, "R_W_loesch", "3240");
    R_W_mark = button(Rahmen2, "R_W_mark", "3245");
    R_W_insert = button(Rahmen2, "R_W_insert", "3246");
    points->addWidget(R_W_hoch[0], 0, 0);
    points->addWidget(R_W_hoch[1], 0, 1);
    points->addWidget(R_W_loesch, 1, 0);
    points->addWidget(R_W_mark, 1, 1);
    points->addWidget(R_W_insert, 2, 0, 1, 2);
    v2->addLayout(points);
    top->addWidget(Rahmen2);

    Rahmen3 = frame(this, "Rahmen3", "3180");
    auto* g3 = new QGridLayout(Rahmen3);
    alle = new QCheckBox(Rahmen3);
    alle->setObjectName("alle");
    alle->setProperty("Tag", "3190");
    g3->addWidget(alle, 0, 0, 1, 3);
    const auto field = [&](const char* name, const char* tag, int row) {
        auto* caption = new QLabel(Rahmen3);
        caption->setObjectName(QString(name) + "_caption");
        caption->setProperty("Tag", tag);
        auto* e = new QLineEdit(Rahmen3);
        e->setObjectName(name);
        // Each field gets the event filter so that its focus changes reach the handlers that set
        // its focus flag.
        e->installEventFilter(this);
        g3->addWidget(caption, row, 0);
        g3->addWidget(e, row, 1);
        return e;
    };
    speed_feld = field("speed_feld", "3210", 1);
    speed_eh = new QLabel(Rahmen3);
    speed_eh->setObjectName("speed_eh");
    g3->addWidget(speed_eh, 1, 2);
    korr_feld = field("korr_feld", "3220", 2);
    anw = field("anw", "3200", 3);
    alle->installEventFilter(this);
    top->addWidget(Rahmen3);

    Rahmen4 = frame(this, "Rahmen4", "3140");
    auto* h4 = new QHBoxLayout(Rahmen4);
    const char* anz_tags[3] = {"181", "3160", "3170"};
    for (int i = 0; i < 3; ++i) {
        anz[size_t(i)] = new QRadioButton(Rahmen4);
        anz[size_t(i)]->setObjectName(QString("anz_%1").arg(i));
        anz[size_t(i)]->setProperty("Tag", anz_tags[i]);
        h4->addWidget(anz[size_t(i)]);
    }
    // Display option 0, the comments, is on at first.
    anz[0]->setChecked(true);
    Sum = new QCheckBox(Rahmen4);
    Sum->setObjectName("Sum");
    Sum->setProperty("Tag", "3150");
    h4->addWidget(Sum);
    top->addWidget(Rahmen4);

    schliess = button(this, "schliess", "3120");
    top->addWidget(schliess);

    setMouseTracking(true);
    // Mouse moves over a frame reach the frame, not the window. Tracking plus the filter pass them
    // on to Form_MouseMove.
    for (QGroupBox* g : {Rahmen1, Rahmen2, Rahmen3, Rahmen4}) {
        g->setMouseTracking(true);
        g->installEventFilter(this);
    }

    connect(Route, &QComboBox::activated, this, [this](int i) { Route_Click(i); });
    connect(Route->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Route_Change(); });
    connect(R_Kop, &QPushButton::clicked, this, [this] { R_Kop_Click(); });
    connect(R_loesch, &QPushButton::clicked, this, [this] { R_loesch_Click(); });
    connect(hoch, &QPushButton::clicked, this, [this] { hoch_Click(); });
    for (int i = 1; i <= 6; ++i) connect(Farbe[size_t(i)], &QRadioButton::clicked, this, [this, i] { Farbe_Click(i); });
    for (int i = 0; i < 3; ++i) connect(anz[size_t(i)], &QRadioButton::clicked, this, [this, i] { anz_Click(i); });
    connect(Sum, &QCheckBox::clicked, this, [this] { Route_set_W_Liste(3); });
    // Route_set_W_Liste and alle_Click make their selection changes under rebuilding_, and each
    // then follows them with one W_Liste_Click.
    connect(W_Liste, &QListWidget::itemSelectionChanged, this, [this] {
        if (!rebuilding_) W_Liste_Click();
    });
    connect(W_Liste, &QListWidget::itemDoubleClicked, this, [this] { W_Liste_DblClick(); });
    for (int i = 0; i < 2; ++i)
        connect(R_W_hoch[size_t(i)], &QPushButton::clicked, this, [this, i] { R_W_hoch_Click(i); });
    connect(R_W_loesch, &QPushButton::clicked, this, [this] { R_W_loesch_Click(); });
    connect(R_W_mark, &QPushButton::clicked, this, [this] { R_W_mark_Click(); });
    connect(R_W_insert, &QPushButton::clicked, this, [this] { R_W_insert_Click(); });
    connect(alle, &QCheckBox::clicked, this, [this] { alle_Click(); });
    // Change handlers, as the fields' Change events: they also run when the window writes a field,
    // and act only while the field has the focus.
    connect(speed_feld, &QLineEdit::textChanged, this, [this] { speed_feld_Change(); });
    connect(korr_feld, &QLineEdit::textChanged, this, [this] { korr_feld_Change(); });
    connect(anw, &QLineEdit::textChanged, this, [this] { anw_Change(); });
    connect(schliess, &QPushButton::clicked, this, [] { route_edit_close(); });
}

void Routen::Form_Load()
{
    core::form_texts_set(this);
    platform::set_back_color(Farbe[5], 0xFFFF00);
    platform::place_kept(*this);
    // pos_rou holds left and top in twips, split at the first blank. Without a blank, or with a
    // value that cannot be read, is negative or lies beyond the screen, the window stays where
    // place_kept put it.
    const std::string pos = core::ini_get("Main", "pos_rou");
    const size_t sp = pos.find(' ');
    if (sp != std::string::npos) {
        // a value beyond a double's range is no place: the window stays where it is
        const double l = core::ini_number(pos.substr(0, sp)).value_or(-1);
        const double t = core::ini_number(pos.substr(sp + 1)).value_or(-1);
        if (l >= 0 && t >= 0 && l <= platform::screen_width_twips() && t <= platform::screen_height_twips())
            move(platform::twips_to_px_x(l), platform::twips_to_px_y(t));
    }
}

void Routen::Form_MouseMove()
{
    // The mouse_entered hook hears of every move. With st_sel 2 this window is handed to
    // raise_later; with 1, raise_later gets no window.
    if (hooks.mouse_entered) hooks.mouse_entered();
    if (!hooks.raise_later) return;
    if (core::st_sel == 2) hooks.raise_later(this, 0.5);
    else if (core::st_sel == 1) hooks.raise_later(nullptr, 0.5);
}

void Routen::mouseMoveEvent(QMouseEvent* e)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(e);
}

bool Routen::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    // Only the frames are filtered for mouse moves; the window's own moves come through
    // mouseMoveEvent.
    if (t == QEvent::MouseMove && qobject_cast<QGroupBox*>(o)) Form_MouseMove();
    if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
        const bool in = t == QEvent::FocusIn;
        if (o == speed_feld) in ? speed_feld_GotFocus() : speed_feld_LostFocus();
        else if (o == korr_feld) in ? korr_feld_GotFocus() : korr_feld_LostFocus();
        else if (o == anw) in ? anw_GotFocus() : anw_LostFocus();
        else if (o == alle) in ? alle_GotFocus() : alle_LostFocus();
    }
    // The filter never consumes an event, so the controls still handle their focus and mouse
    // events themselves.
    return QWidget::eventFilter(o, e);
}

void Routen::showEvent(QShowEvent* e)
{
    Form_Activate();
    QWidget::showEvent(e);
}

void Routen::changeEvent(QEvent* e)
{
    // This runs only when the window gains activation, not when it loses it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    QWidget::changeEvent(e);
}

void Routen::closeEvent(QCloseEvent* e)
{
    // Only the window itself is closed: the route table, the main window's add button and the
    // restore of the windows must learn it too.
    if (core::rou_win_open) route_edit_close();
    QWidget::closeEvent(e);
}

// The unit label follows core::speed_unit on every show and activation, as the list's speeds do on
// each rebuild.
void Routen::Form_Activate() { speed_eh->setText(platform::to_q(core::speed_unit)); }

void Routen::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+F6: back to the main window
    if (e->key() == Qt::Key_F6 && e->modifiers() == Qt::ControlModifier) {
        if (hooks.main_to_front) hooks.main_to_front();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Routen::Route_set_W_Liste(int mode)
{
    // Nothing happens while the editor is closed. The former current row, scroll position and
    // flags are read before clear() erases them.
    if (!core::rou_win_open) return;
    try {
        rebuilding_ = true;   // the rebuild's own selection changes are not clicks
        RouteListSel before;
        before.current = W_Liste->currentRow();
        before.top = W_Liste->verticalScrollBar()->value();
        for (int i = 0; i < W_Liste->count(); ++i) before.selected.push_back(W_Liste->item(i)->isSelected());
        W_Liste->clear();
        // Option 3, nothing more, applies when no display button is checked.
        int option = 3;
        for (int i = 0; i < 3; ++i)
            if (anz[size_t(i)]->isChecked()) {
                option = i;
                break;
            }
        const RouteListView v = route_list_build(core::rou_akt, option, Sum->isChecked());
        for (const std::string& l : v.lines) W_Liste->addItem(platform::to_q(l));
        head->setText(platform::to_q(v.head));
        foot->setText(platform::to_q(v.foot));
        platform::set_back_color(foot, v.foot.empty() ? int(core::back_col) : 0xFFFF);
        vonbis->setText(platform::to_q(v.vonbis));
        // room tells the main window whether one more point fits.
        if (hooks.route_add_show) hooks.route_add_show(v.room);
        R_loesch->setEnabled(v.buttons);
        R_Kop->setEnabled(v.buttons);
        hoch->setEnabled(v.buttons);
        const RouteListSel after = route_list_select(before, mode, W_Liste->count());
        // NoUpdate moves the current row without changing any flag, so the flags set next are the
        // only ones.
        if (mode == 0) {
            W_Liste->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        } else {
            if (mode == 3) {
                for (int i = 0; i < W_Liste->count() && i < int(after.selected.size()); ++i)
                    W_Liste->item(i)->setSelected(after.selected[size_t(i)]);
                W_Liste->verticalScrollBar()->setValue(after.top);
            }
            // The current line is selected explicitly, since NoUpdate does not select it.
            if (after.current >= 0 && after.current < W_Liste->count()) {
                W_Liste->setCurrentRow(after.current, QItemSelectionModel::NoUpdate);
                W_Liste->item(after.current)->setSelected(true);
            }
        }
        rebuilding_ = false;
    } catch (const std::exception& e) {
        // On a failure the flag is reset and no click follows.
        rebuilding_ = false;
        platform::report_error(e, "Route_set_W_Liste");
        return;
    }
    // the new selection, as the list's own click: fields and buttons follow it
    W_Liste_Click();
}

// Lists routes 0 to rou_anz, within the table's size, and then the new-route text as a last entry.
// Picking that entry gives an index past rou_anz, which Route_Click turns into a new route. Each
// name is trimmed and stored back trimmed. The combo's signals are blocked during the refill.
void Routen::route_combo_fill()
{
    if (!core::rou_win_open) return;
    const QSignalBlocker block(Route);
    Route->clear();
    for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()); ++i) {
        core::rou_rec& r = core::rou[size_t(i)];
        const std::string name = vb::trim(r.name.str());
        r.name = name;
        Route->addItem(platform::to_q(name));
    }
    Route->addItem(platform::to_q(core::lang_text(1700)));
}

void Routen::route_opt_set()
{
    if (core::rou_akt < 0 || core::rou_akt >= int(core::rou.size())) return;
    core::rou_rec& r = core::rou[size_t(core::rou_akt)];
    // A route without a colour gets one from its index and keeps it. ((rou_akt + 1) & 3) + 1 gives
    // 2, 3, 4, 1, 2 for routes 0 to 4, so only codes 1 to 4 are handed out this way.
    if (r.colour < 1) r.colour = int16_t(((core::rou_akt + 1) & 3) + 1);
    if (r.colour >= 1 && r.colour <= 6) Farbe[size_t(r.colour)]->setChecked(true);
}

void Routen::set_route_index(int i)
{
    {
        const QSignalBlocker block(Route);
        // The combo index is clamped to its entries, while Route_Click gets i as given.
        Route->setCurrentIndex(std::min(std::max(i, 0), Route->count() - 1));
    }
    Route_Click(i);
}

void Routen::Route_Click(int i)
{
    // A negative index counts as route 0.
    core::rou_akt = std::max(i, 0);
    core::route_list_map_fill();
    // An index past the last route appends a record named with the new-route text. rou_append's
    // result becomes the current index, and the fresh record is written at rou_anz. When the table
    // is full, the last route becomes current instead.
    if (core::rou_akt > core::rou_anz) {
        try {
            core::rou_akt = core::rou_append();
            core::rou_rec fresh;
            fresh.name = core::lang_text(1700);
            core::rou[size_t(core::rou_anz)] = fresh;
        } catch (const std::exception& e) {
            platform::report_error(e, "Route_Click");   // the table is full: stay on the last route
            core::rou_akt = core::rou_anz;
        }
    }
    core::rou_rec& r = core::rou[size_t(core::rou_akt)];
    Rahmen1->setTitle(platform::to_q(core::lang_text(2651, vb::format(core::rou_akt + 1, "00"))));
    // An empty route after the first takes the previous route's last speed and correction tokens,
    // its offered values, as its own. Previous speeds "12.00$15.00$" give "15.00$".
    if (r.speeds.empty() && r.keys.empty() && core::rou_akt > 0) {
        const core::rou_rec& prev = core::rou[size_t(core::rou_akt - 1)];
        const auto last = [](const std::string& list) {
            const std::vector<std::string> t = tokens(list);
            return t.empty() ? std::string() : t.back();
        };
        const std::string s = last(prev.speeds);
        if (!s.empty()) r.speeds = s + "$";
        const std::string c = last(prev.corrections);
        if (!c.empty()) r.corrections = c + "$";
    }
    // Mode -1 selects the list's last line, the limit line.
    Route_set_W_Liste(-1);
    // The up button names the route above by its 1-based number, which equals rou_akt. The copy
    // button names the number the copy will get, rou_anz + 2.
    hoch->setText(platform::to_q(core::lang_text(3350, vb::format(core::rou_akt, "00"))));
    hoch->setVisible(core::rou_akt > 0);
    R_Kop->setText(platform::to_q(core::lang_text(3360, vb::format(core::rou_anz + 2, "00"))));
    route_opt_set();
}

void Routen::Route_Change()
{
    // in_change_ keeps the refills below from running this again. Only an existing route can be
    // renamed, not the new-route entry.
    if (in_change_ || core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    in_change_ = true;
    QLineEdit* e = Route->lineEdit();
    // The caret keeps its place in the filtered text: an umlaut before it became two letters.
    const QString typed = e->text();
    std::string text = name_filter(platform::from_q(typed));
    // Filtering the text up to the caret gives the caret's place in the filtered text. A
    // two-character prefix holding an umlaut filters to three characters, so the caret moves to 3.
    int caret = int(name_filter(platform::from_q(typed.left(e->cursorPosition()))).size());
    if (text.size() > 16) {
        platform::beep();
        text.resize(16);
    }
    caret = std::min(caret, int(text.size()));
    core::rou[size_t(core::rou_akt)].name = text;
    core::wayp_changed = true;
    // route_combo_fill trims the stored name and replaces the edit text, and set_route_index
    // reruns Route_Click for the same route. The edit then gets the filtered text back untrimmed,
    // with its caret, so a blank typed at the end stays while typing.
    route_combo_fill();
    core::route_list_map_fill();
    set_route_index(core::rou_akt);
    e->setText(platform::to_q(text));
    e->setCursorPosition(caret);
    in_change_ = false;
}

void Routen::R_Kop_Click()
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    // The source is copied by value before rou_append, so it stays intact whatever the append does
    // to the table.
    const core::rou_rec src = core::rou[size_t(core::rou_akt)];
    try {
        core::rou_append();
    } catch (const std::exception& e) {
        platform::report_error(e, "R_Kop_Click");   // the table is full: no copy
        return;
    }
    core::rou_rec& r = core::rou[size_t(core::rou_anz)];
    r = src;
    core::wayp_changed = true;
    r.name = core::lang_text(3320, vb::format(core::rou_anz + 1, "00"));
    // On Yes the copy runs the other way. The keys are reversed, and each leg list goes through
    // leg_list_reverse so that the offered value stays last.
    if (platform::msgbox(core::lang_text(3330), platform::vbYesNo | platform::vbQuestion) == platform::vbYes) {
        r.keys = core::list_reverse(r.keys);
        r.speeds = leg_list_reverse(r.speeds);
        r.corrections = leg_list_reverse(r.corrections);
        r.instructions = leg_list_reverse(r.instructions);
    }
    route_combo_fill();
    core::route_list_map_fill();
    set_route_index(core::rou_anz);
}

void Routen::R_loesch_Click()
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    if (platform::msgbox(core::lang_text(3340, core::rou_akt + 1), platform::vbOKCancel | platform::vbInformation) !=
        platform::vbOK)
        return;
    // Later routes move down one place, and the freed last slot is cleared before rou_anz shrinks.
    for (int i = core::rou_akt; i < core::rou_anz; ++i) core::rou[size_t(i)] = core::rou[size_t(i + 1)];
    core::rou[size_t(core::rou_anz)] = core::rou_rec();
    --core::rou_anz;
    core::wayp_changed = true;
    route_combo_fill();
    core::route_list_map_fill();
    // The same index now holds the route that followed. After deleting the last route it is the
    // new-route entry, so Route_Click appends an empty route and selects it.
    set_route_index(core::rou_akt);
    // The deleted route leaves the map at once.
    if (core::hooks.route_map_deleted) core::hooks.route_map_deleted();
}

void Routen::hoch_Click()
{
    // The first route has none above it.
    if (core::rou_akt < 1 || core::rou_akt > core::rou_anz) return;
    std::swap(core::rou[size_t(core::rou_akt)], core::rou[size_t(core::rou_akt - 1)]);
    core::wayp_changed = true;
    route_combo_fill();
    core::route_list_map_fill();
    // The selection follows the moved route to its new index.
    set_route_index(core::rou_akt - 1);
}

void Routen::Farbe_Click(int i)
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    core::rou[size_t(core::rou_akt)].colour = int16_t(i);
    core::wayp_changed = true;
    route_opt_set();
    core::route_col_show();
    platform::set_back_color(Farbe_box, core::col_code_rgb(i));
    QPalette p = Farbe_box->palette();
    // The colour box shows the chosen colour, with black text for codes 2 and 5 and white text for
    // the others.
    p.setColor(QPalette::WindowText, (i == 2 || i == 5) ? Qt::black : Qt::white);
    Farbe_box->setPalette(p);
    Farbe_box->setText(platform::to_q(core::lang_text(3310)));
    core::wayp_changed = true;
}

void Routen::anz_Click(int i)
{
    // The time display needs speeds. When every token of the speed list is empty, or the list has
    // none, a warning is shown, and the display still changes.
    if (i == 2 && core::rou_akt >= 0 && core::rou_akt < int(core::rou.size())) {
        const std::vector<std::string> t = tokens(core::rou[size_t(core::rou_akt)].speeds);
        if (std::all_of(t.begin(), t.end(), [](const std::string& s) { return s.empty(); }))
            platform::msgbox(core::lang_text(3300), platform::vbCritical);
    }
    Route_set_W_Liste(3);
}

// ---- points and legs -------------------------------------------------------------------------

std::vector<bool> Routen::selection() const
{
    // One flag per list line, the limit line included, in the form that leg_fields, leg_set and
    // route_points_remove take.
    std::vector<bool> sel;
    for (int i = 0; i < W_Liste->count(); ++i) sel.push_back(W_Liste->item(i)->isSelected());
    return sel;
}

void Routen::W_Liste_Click()
{
    // While a leg field has the focus, the fields are not refilled. The rebuild after leg_changed
    // ends here, so the text being typed stays and the next key stores for the same lines.
    if (speed_focus || korr_focus || anw_focus) return;
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz || core::rou_akt >= int(core::rou.size())) return;
    // Any selection made by the user clears "all". Only alle_Click, running while "all" has the
    // focus, keeps it checked.
    if (!alle_focus) {
        const QSignalBlocker block(alle);
        alle->setChecked(false);
    }
    const std::vector<bool> sel = selection();
    const LegFields f = leg_fields(core::rou[size_t(core::rou_akt)], sel);
    // Writing the fields runs their change handlers, which store nothing because no focus flag is
    // set here.
    speed_feld->setText(platform::to_q(f.speed));
    korr_feld->setText(platform::to_q(f.korr));
    anw->setText(platform::to_q(f.anw));

    const int lines = W_Liste->count();
    const int l = W_Liste->currentRow();
    const int selected = int(std::count(sel.begin(), sel.end(), true));
    const bool one = selected == 1;
    // The up button names the line above by its 1-based number (l), the down button the line below
    // (l + 2). Neither moves the limit line or moves a point below it. With 4 points and 5 lines,
    // l = 3 can go up but not down.
    R_W_hoch[0]->setText(platform::to_q(core::lang_text(3350, vb::format(l, "00"))));
    R_W_hoch[0]->setEnabled(one && l > 0 && l < lines - 1);
    R_W_hoch[1]->setText(platform::to_q(core::lang_text(3350, vb::format(l + 2, "00"))));
    R_W_hoch[1]->setEnabled(one && l >= 0 && l < lines - 2);
    // Delete and mark are off only when the limit line alone is selected. Insert needs exactly one
    // line, the place before which the other route goes.
    const bool limit_alone = one && lines > 0 && sel[size_t(lines - 1)];
    R_W_loesch->setEnabled(!limit_alone);
    R_W_mark->setEnabled(!limit_alone);
    R_W_insert->setEnabled(one);
}

void Routen::W_Liste_DblClick()
{
    const int l = W_Liste->currentRow();
    // Point line l holds key token l + 1. The limit line has no token, so it gets the message, as
    // does a key whose waypoint is not found or is not in the waypoint box.
    const std::string key = core::rou_akt >= 0 && core::rou_akt <= core::rou_anz && l >= 0
                                ? core::token_n(core::rou[size_t(core::rou_akt)].keys, '$', l + 1)
                                : std::string();
    const int w = key.empty() ? -1 : core::route_key_find(key);
    const int line = w < 0 ? -1 : core::wayp_box.find_data(w);
    if (line < 0) {
        platform::msgbox(core::lang_text(3370), platform::vbCritical);
        return;
    }
    // The waypoint is made current in the box and selected there.
    core::wayp_box.set_list_index(line);
    core::wayp_box.set_selected(line, true);
}

void Routen::R_W_hoch_Click(int index)
{
    const int l = W_Liste->currentRow();
    // index 0 moves up and 1 moves down. The point must lie above the limit line, with one more
    // point below it for a move down. The first point cannot go up, and a refusal from
    // route_point_move also beeps.
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz || l < 0 || l >= W_Liste->count() - 1 - index ||
        (l == 0 && index == 0) || !route_point_move(core::rou[size_t(core::rou_akt)], l, index == 1)) {
        platform::beep();
        return;
    }
    core::wayp_changed = true;
    // The current row moves with the point before the rebuild, which reads it as the former
    // current line, so mode 1 selects the moved point.
    W_Liste->setCurrentRow(index == 1 ? l + 1 : l - 1, QItemSelectionModel::NoUpdate);
    Route_set_W_Liste(1);
}

void Routen::R_W_loesch_Click()
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    const std::vector<bool> sel = selection();
    // The list's last line is the value for the next leg, no point: it is never removed and does
    // not count.
    const int selected = sel.empty() ? 0 : int(std::count(sel.begin(), sel.end() - 1, true));
    // Removing more than one point asks first; a single point goes without asking.
    if (selected > 1 && platform::msgbox(core::lang_text(1695, selected),
                                         platform::vbOKCancel | platform::vbExclamation) == platform::vbCancel)
        return;
    route_points_remove(core::rou[size_t(core::rou_akt)], sel);
    core::wayp_changed = true;
    // Mode 1 selects the same line index, which now holds the point after the removed one, or the
    // last line when that index lies beyond the list.
    Route_set_W_Liste(1);
}

void Routen::R_W_mark_Click()
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    core::WaypListBox& box = core::wayp_box;
    // The waypoint box is cleared first, so afterwards only the waypoints of the selected points
    // are selected there.
    box.select_range(0, box.count() - 1, false);
    const std::vector<bool> sel = selection();
    std::string keys = core::rou[size_t(core::rou_akt)].keys;
    for (int i = 0; !keys.empty(); ++i) {
        const std::string key = core::str_token(keys, '$');
        // Keys are matched to list lines by position. Points without a set flag are skipped, as
        // are keys not found in the box.
        if (i >= int(sel.size()) || !sel[size_t(i)]) continue;
        const int w = core::route_key_find(key);
        const int line = w < 0 ? -1 : box.find_data(w);
        if (line >= 0) box.set_selected(line, true);
    }
}

void Routen::R_W_insert_Click()
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    const std::string chosen = selrou_choose(core::lang_text(3850));
    // selrou_choose's answer must hold exactly one "1"; its position is the index of the route to
    // insert.
    if (std::count(chosen.begin(), chosen.end(), '1') != 1) {
        platform::msgbox(core::lang_text(3851), platform::vbCritical);
        return;
    }
    // The current row is the point to insert before. On the limit line it equals the number of
    // points, so the other route goes at the end.
    const size_t other = chosen.find('1');
    // No limit of points is checked here: the point list shows how many are too many, and
    // sending asks before it sends a route longer than the receiver takes.
    route_splice(core::rou[size_t(core::rou_akt)], core::rou.at(other), W_Liste->currentRow());
    core::wayp_changed = true;
    // Mode 1 keeps the same row selected after the insertion.
    Route_set_W_Liste(1);
}

void Routen::leg_changed(Leg kind, QLineEdit* field)
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    // wayp_changed is set before the store, even when no line takes part.
    core::wayp_changed = true;
    const std::string typed = platform::from_q(field->text());
    const std::string token = kind == Leg::speed  ? speed_token(typed)
                              : kind == Leg::korr ? korr_token(typed)
                                                  : anw_token(typed);
    // leg_set returns false when no line takes part, and a message tells the user. The leg lists
    // are still evened out.
    if (!leg_set(core::rou[size_t(core::rou_akt)], kind, token, selection())) {
        platform::msgbox(core::lang_text(3290), platform::vbCritical);
        return;
    }
    // instructions are not shown in the list
    if (kind != Leg::anw) Route_set_W_Liste(3);
}

void Routen::speed_feld_Change()
{
    if (speed_focus) leg_changed(Leg::speed, speed_feld);
}

void Routen::korr_feld_Change()
{
    if (korr_focus) leg_changed(Leg::korr, korr_feld);
}

void Routen::anw_Change()
{
    if (anw_focus) leg_changed(Leg::anw, anw);
}

void Routen::alle_Click()
{
    // Only a click while "all" has the focus acts; setting the box from code does nothing here.
    if (!alle_focus) return;
    const int cur = W_Liste->currentRow();
    {
        // Each setSelected would signal a selection change; rebuilding_ mutes them, and a single
        // W_Liste_Click follows. The current line stays selected even when "all" is cleared, so
        // one line still takes part.
        rebuilding_ = true;
        const bool on = alle->isChecked();
        for (int i = 0; i < W_Liste->count(); ++i) W_Liste->item(i)->setSelected(on);
        if (cur >= 0 && cur < W_Liste->count()) {
            W_Liste->setCurrentRow(cur, QItemSelectionModel::NoUpdate);
            W_Liste->item(cur)->setSelected(true);
        }
        rebuilding_ = false;
    }
    W_Liste_Click();
}

void Routen::speed_feld_GotFocus()
{
    // Selecting all the text lets the next key replace the shown value. The flag lets the change
    // handler store from now on.
    speed_feld->selectAll();
    speed_focus = true;
}

void Routen::speed_feld_LostFocus() { speed_focus = false; }

void Routen::korr_feld_GotFocus()
{
    korr_feld->selectAll();
    korr_focus = true;
}

void Routen::korr_feld_LostFocus() { korr_focus = false; }

void Routen::anw_GotFocus()
{
    anw->selectAll();
    anw_focus = true;
}

void Routen::anw_LostFocus() { anw_focus = false; }

void route_edit_close()
{
    // The flag is cleared first, so refills of the list and the combo do nothing and closeEvent
    // does not run this again.
    core::rou_win_open = false;
    if (Routen::loaded()) Routen::instance().hide();
    if (hooks.route_add_show) hooks.route_add_show(false);
    core::route_table_check();
    // The waypoints are resorted only when the sorted_by_route hook reports that they are sorted
    // by route.
    if (hooks.sorted_by_route && hooks.sorted_by_route() && core::hooks.wayp_sort) core::hooks.wayp_sort();
    if (hooks.raise_later) hooks.raise_later(nullptr, 0.5);
}

void routen_install()
{
    core::hooks.route_edit_close = [] { route_edit_close(); };
    // Returns the current line if it is selected, and -1 when the window is not loaded or the
    // current line is not selected.
    core::hooks.route_sel_point = [] {
        if (!Routen::loaded()) return -1;
        QListWidget* l = Routen::instance().W_Liste;
        const int r = l->currentRow();
        return r >= 0 && r < l->count() && l->item(r)->isSelected() ? r : -1;
    };
    core::hooks.route_set_w_liste = [](int mode) {
        if (Routen::loaded()) Routen::instance().Route_set_W_Liste(mode);
    };
    // Refills the combo, selects the index clamped to its entries, and makes the route at the
    // given index current.
    core::hooks.route_combo_refill = [](int index) {
        Routen& w = Routen::instance();
        w.route_combo_fill();
        {
            const QSignalBlocker block(w.Route);
            w.Route->setCurrentIndex(std::min(std::max(index, 0), w.Route->count() - 1));
        }
        w.Route_Click(index);
    };
    core::hooks.route_opt_set = [] {
        if (Routen::loaded()) Routen::instance().route_opt_set();
    };
}

void routen_reset()
{
    // The window is unloaded first; then the hooks are cleared so that core no longer calls into
    // it.
    Routen::unload();
    core::hooks.route_edit_close = nullptr;
    core::hooks.route_sel_point = nullptr;
    core::hooks.route_set_w_liste = nullptr;
    core::hooks.route_combo_refill = nullptr;
    core::hooks.route_opt_set = nullptr;
}

}   // namespace edit
