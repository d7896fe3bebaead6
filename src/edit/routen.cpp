#include "edit/routen.h"

#include "app/entries.h"
#include "app/form1.h"
#include "app/shell.h"
#include "app/vbcombo.h"
#include "app/zorder.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/route_list.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCheckBox>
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

QLabel* fixed_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return l;
}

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
    if (list.empty()) return list;
    std::string rev = core::list_reverse(list);
    const size_t e = rev.find('$');
    const std::string first = rev.substr(0, e);
    const std::string rest = e == std::string::npos ? std::string() : rev.substr(e + 1);
    return "$" + rest + first + "$";
}

std::string name_filter(const std::string& in)
{
    std::string out;
    for (char c : in) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (u) {
        case 0xC4: case 0xE4: out += "AE"; continue;
        case 0xD6: case 0xF6: out += "OE"; continue;
        case 0xDC: case 0xFC: out += "UE"; continue;
        case 0xDF: out += "SS"; continue;
        default: break;
        }
        const char up = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        if ((up >= '0' && up <= '9') || (up >= 'A' && up <= 'Z') || up == '-' || up == ' ') out += up;
    }
    return out;
}

}  // namespace

Routen* Routen::inst_ = nullptr;

Routen& Routen::instance()
{
    if (!inst_) {
        inst_ = new Routen();
        inst_->Form_Load();
    }
    return *inst_;
}

bool Routen::loaded() { return inst_ != nullptr; }

void Routen::unload()
{
    delete inst_;
    inst_ = nullptr;
}

Routen::Routen() : QWidget(nullptr, Qt::Window)
{
    setObjectName("Routen");
    setProperty("Form", "Routen");
    setProperty("Tag", "1450");
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* top = new QVBoxLayout(this);
    Rahmen1 = new QGroupBox(this);
    Rahmen1->setObjectName("Rahmen1");
    Rahmen1->setProperty("Tag", "3260");
    auto* g1 = new QGridLayout(Rahmen1);
    Route = new QComboBox(Rahmen1);
    Route->setObjectName("Route");
    Route->setEditable(true);
    Route->setInsertPolicy(QComboBox::NoInsert);
    Route->setFont(fixed);
    g1->addWidget(Route, 0, 0, 1, 3);
    R_loesch = button(Rahmen1, "R_loesch", "3270");
    hoch = button(Rahmen1, "hoch", "3230");
    R_Kop = button(Rahmen1, "R_Kop", "3280");
    g1->addWidget(R_loesch, 1, 0);
    g1->addWidget(hoch, 1, 1);
    g1->addWidget(R_Kop, 1, 2);
    auto* colours = new QHBoxLayout();
    for (int i = 1; i <= 6; ++i) {
        Farbe[size_t(i)] = new QRadioButton(Rahmen1);
        Farbe[size_t(i)]->setObjectName(QString("Farbe_%1").arg(i));
        platform::set_back_color(Farbe[size_t(i)], core::col_code_rgb(i));
        colours->addWidget(Farbe[size_t(i)]);
    }
    Farbe_box = new QLabel(Rahmen1);
    Farbe_box->setObjectName("Farbe_box");
    Farbe_box->setAutoFillBackground(true);
    colours->addWidget(Farbe_box);
    g1->addLayout(colours, 2, 0, 1, 3);
    top->addWidget(Rahmen1);

    Rahmen2 = new QGroupBox(this);
    Rahmen2->setObjectName("Rahmen2");
    Rahmen2->setProperty("Tag", "3130");
    auto* v2 = new QVBoxLayout(Rahmen2);
    head = fixed_label(Rahmen2, "head");
    W_Liste = new QListWidget(Rahmen2);
    W_Liste->setObjectName("W_Liste");
    W_Liste->setFont(fixed);
    W_Liste->setSelectionMode(QAbstractItemView::MultiSelection);
    foot = fixed_label(Rahmen2, "foot");
    foot->setAutoFillBackground(true);
    vonbis = fixed_label(Rahmen2, "vonbis");
    v2->addWidget(head);
    v2->addWidget(W_Liste);
    v2->addWidget(foot);
    v2->addWidget(vonbis);
    top->addWidget(Rahmen2);

    Rahmen4 = new QGroupBox(this);
    Rahmen4->setObjectName("Rahmen4");
    Rahmen4->setProperty("Tag", "3140");
    auto* h4 = new QHBoxLayout(Rahmen4);
    const char* anz_tags[3] = {"181", "3160", "3170"};
    for (int i = 0; i < 3; ++i) {
        anz[size_t(i)] = new QRadioButton(Rahmen4);
        anz[size_t(i)]->setObjectName(QString("anz_%1").arg(i));
        anz[size_t(i)]->setProperty("Tag", anz_tags[i]);
        h4->addWidget(anz[size_t(i)]);
    }
    anz[0]->setChecked(true);
    Sum = new QCheckBox(Rahmen4);
    Sum->setObjectName("Sum");
    Sum->setProperty("Tag", "3150");
    h4->addWidget(Sum);
    top->addWidget(Rahmen4);

    schliess = button(this, "schliess", "3120");
    top->addWidget(schliess);

    setMouseTracking(true);
    for (QGroupBox* frame : {Rahmen1, Rahmen2, Rahmen4}) {
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }

    connect(Route, &QComboBox::activated, this, [this](int i) { Route_Click(i); });
    connect(Route->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Route_Change(); });
    connect(R_Kop, &QPushButton::clicked, this, [this] { R_Kop_Click(); });
    connect(R_loesch, &QPushButton::clicked, this, [this] { R_loesch_Click(); });
    connect(hoch, &QPushButton::clicked, this, [this] { hoch_Click(); });
    for (int i = 1; i <= 6; ++i)
        connect(Farbe[size_t(i)], &QRadioButton::clicked, this, [this, i] { Farbe_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(anz[size_t(i)], &QRadioButton::clicked, this, [this, i] { anz_Click(i); });
    connect(Sum, &QCheckBox::clicked, this, [this] { Route_set_W_Liste(3); });
    connect(schliess, &QPushButton::clicked, this, [] { route_edit_close(); });
}

void Routen::Form_Load()
{
    core::form_texts_set(this);
    platform::set_back_color(Farbe[5], 0xFFFF00);
    const std::string pos = core::ini_get("Main", "pos_rou");
    const size_t sp = pos.find(' ');
    if (sp != std::string::npos) {
        const double l = vb::val(pos.substr(0, sp));
        const double t = vb::val(pos.substr(sp + 1));
        if (l >= 0 && t >= 0 && l <= platform::screen_width_twips() && t <= platform::screen_height_twips())
            move(platform::twips_to_px_x(l), platform::twips_to_px_y(t));
    }
}

void Routen::Form_MouseMove()
{
    app::mouse_win = 0;
    if (core::st_sel == 2) app::zorder_wait(this, 0.5);
    else if (core::st_sel == 1) app::zorder_wait(0, 0.5);
}

void Routen::mouseMoveEvent(QMouseEvent* e)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(e);
}

bool Routen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseMove) Form_MouseMove();
    return QWidget::eventFilter(o, e);
}

void Routen::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+F6: back to the main window
    if (e->key() == Qt::Key_F6 && e->modifiers() == Qt::ControlModifier) {
        if (app::bring_to_front && app::Form1::loaded()) app::bring_to_front(&app::Form1::instance());
        return;
    }
    QWidget::keyPressEvent(e);
}

void Routen::Route_set_W_Liste(int mode)
{
    if (!core::rou_win_open) return;
    try {
        RouteListSel before;
        before.current = W_Liste->currentRow();
        before.top = W_Liste->verticalScrollBar()->value();
        for (int i = 0; i < W_Liste->count(); ++i) before.selected.push_back(W_Liste->item(i)->isSelected());
        W_Liste->clear();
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
        if (app::Form1::loaded()) app::Form1::instance().R_W_einfueg->setVisible(v.room);
        R_loesch->setEnabled(v.buttons);
        R_Kop->setEnabled(v.buttons);
        hoch->setEnabled(v.buttons);
        const RouteListSel after = route_list_select(before, mode, W_Liste->count());
        if (mode == 0) {
            W_Liste->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
            return;
        }
        if (mode == 3) {
            for (int i = 0; i < W_Liste->count() && i < int(after.selected.size()); ++i)
                W_Liste->item(i)->setSelected(after.selected[size_t(i)]);
            W_Liste->verticalScrollBar()->setValue(after.top);
        }
        if (after.current >= 0 && after.current < W_Liste->count()) {
            W_Liste->setCurrentRow(after.current, QItemSelectionModel::NoUpdate);
            W_Liste->item(after.current)->setSelected(true);
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "Route_set_W_Liste");
    }
}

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
    if (r.colour < 1) r.colour = int16_t(((core::rou_akt + 1) & 3) + 1);
    if (r.colour >= 1 && r.colour <= 6) Farbe[size_t(r.colour)]->setChecked(true);
}

void Routen::set_route_index(int i)
{
    {
        const QSignalBlocker block(Route);
        Route->setCurrentIndex(std::min(std::max(i, 0), Route->count() - 1));
    }
    Route_Click(i);
}

void Routen::Route_Click(int i)
{
    core::rou_akt = std::max(i, 0);
    core::route_list_map_fill();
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
    Route_set_W_Liste(-1);
    hoch->setText(platform::to_q(core::lang_text(3350, vb::format(core::rou_akt, "00"))));
    hoch->setVisible(core::rou_akt > 0);
    R_Kop->setText(platform::to_q(core::lang_text(3360, vb::format(core::rou_anz + 2, "00"))));
    route_opt_set();
}

void Routen::Route_Change()
{
    if (in_change_ || core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    in_change_ = true;
    QLineEdit* e = Route->lineEdit();
    int caret = e->cursorPosition();
    std::string text = name_filter(platform::from_q(e->text()));
    if (text.size() > 16) {
        platform::beep();
        text.resize(16);
    }
    caret = std::min(caret, int(text.size()));
    core::rou[size_t(core::rou_akt)].name = text;
    route_combo_fill();
    core::route_list_map_fill();
    set_route_index(core::rou_akt);
    e->setText(platform::to_q(text));
    e->setCursorPosition(caret);
    core::wayp_changed = true;
    in_change_ = false;
}

void Routen::R_Kop_Click()
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    const core::rou_rec src = core::rou[size_t(core::rou_akt)];
    try {
        core::rou_append();
    } catch (const std::exception& e) {
        platform::report_error(e, "R_Kop_Click");   // the table is full: no copy
        return;
    }
    core::rou_rec& r = core::rou[size_t(core::rou_anz)];
    r = src;
    r.name = core::lang_text(3320, vb::format(core::rou_anz + 1, "00"));
    if (platform::msgbox(core::lang_text(3330), platform::vbYesNo | platform::vbQuestion) == platform::vbYes) {
        r.keys = core::list_reverse(r.keys);
        r.speeds = leg_list_reverse(r.speeds);
        r.corrections = leg_list_reverse(r.corrections);
        r.instructions = leg_list_reverse(r.instructions);
    }
    core::wayp_changed = true;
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
    for (int i = core::rou_akt; i < core::rou_anz; ++i) core::rou[size_t(i)] = core::rou[size_t(i + 1)];
    core::rou[size_t(core::rou_anz)] = core::rou_rec();
    --core::rou_anz;
    route_combo_fill();
    core::route_list_map_fill();
    set_route_index(core::rou_akt);
    core::wayp_changed = true;
}

void Routen::hoch_Click()
{
    if (core::rou_akt < 1 || core::rou_akt > core::rou_anz) return;
    std::swap(core::rou[size_t(core::rou_akt)], core::rou[size_t(core::rou_akt - 1)]);
    route_combo_fill();
    core::route_list_map_fill();
    set_route_index(core::rou_akt - 1);
    core::wayp_changed = true;
}

void Routen::Farbe_Click(int i)
{
    if (core::rou_akt < 0 || core::rou_akt > core::rou_anz) return;
    core::rou[size_t(core::rou_akt)].colour = int16_t(i);
    route_opt_set();
    core::route_col_show();
    platform::set_back_color(Farbe_box, core::col_code_rgb(i));
    QPalette p = Farbe_box->palette();
    p.setColor(QPalette::WindowText, (i == 2 || i == 5) ? Qt::black : Qt::white);
    Farbe_box->setPalette(p);
    Farbe_box->setText(platform::to_q(core::lang_text(3310)));
    core::wayp_changed = true;
}

void Routen::anz_Click(int i)
{
    if (i == 2 && core::rou_akt >= 0 && core::rou_akt < int(core::rou.size())) {
        const std::vector<std::string> t = tokens(core::rou[size_t(core::rou_akt)].speeds);
        if (std::all_of(t.begin(), t.end(), [](const std::string& s) { return s.empty(); }))
            platform::msgbox(core::lang_text(3300), platform::vbCritical);
    }
    Route_set_W_Liste(3);
}

void route_edit_close()
{
    core::rou_win_open = false;
    if (Routen::loaded()) Routen::instance().hide();
    if (app::Form1::loaded()) {
        app::Form1& f = app::Form1::instance();
        f.R_W_einfueg->setVisible(false);
        core::route_table_check();
        if (platform::from_q(f.sort->currentText()) == core::lang_text(1450) && core::hook_wayp_sort)
            core::hook_wayp_sort();
    } else {
        core::route_table_check();
    }
    app::zorder_wait(0, 0.5);
}

void routen_install()
{
    app::route_editor = [] { return static_cast<QWidget*>(&Routen::instance()); };
    core::hook_route_edit_close = [] { route_edit_close(); };
    core::hook_route_sel_point = [] {
        if (!Routen::loaded()) return -1;
        QListWidget* l = Routen::instance().W_Liste;
        const int r = l->currentRow();
        return r >= 0 && r < l->count() && l->item(r)->isSelected() ? r : -1;
    };
    core::hook_route_set_w_liste = [](int mode) {
        if (Routen::loaded()) Routen::instance().Route_set_W_Liste(mode);
    };
    core::hook_route_combo_refill = [](int index) {
        Routen& w = Routen::instance();
        w.route_combo_fill();
        {
            const QSignalBlocker block(w.Route);
            w.Route->setCurrentIndex(std::min(std::max(index, 0), w.Route->count() - 1));
        }
        w.Route_Click(index);
    };
    core::hook_route_opt_set = [] {
        if (Routen::loaded()) Routen::instance().route_opt_set();
    };
}

void routen_reset()
{
    Routen::unload();
    core::hook_route_edit_close = nullptr;
    core::hook_route_sel_point = nullptr;
    core::hook_route_set_w_liste = nullptr;
    core::hook_route_combo_refill = nullptr;
    core::hook_route_opt_set = nullptr;
}

}  // namespace edit
