#include "app/form1.h"

#include "app/entries.h"
#include "app/vbcombo.h"
#include "app/wayplist.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "formats/listwin.h"
#include "geo/select.h"
#include "link/link.h"
#include "link/port.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/fixed_font.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace app {

void Form1::unload()
{
    Form1* f = inst_;
    inst_ = nullptr;
    delete f;
}

platform::Comm& Form1::garmin() { return rlink::garmin(); }

namespace {

QAction* item(QMenu* m, const char* tag, const char* caption = nullptr, bool checkable = false)
{
    auto* a = m->addAction(caption ? platform::to_q(caption) : QString());
    if (tag) a->setProperty("Tag", tag);
    a->setCheckable(checkable);
    return a;
}

QMenu* submenu(QMenu* m, const char* tag, const char* caption = nullptr)
{
    auto* s = m->addMenu(caption ? platform::to_q(caption) : QString());
    if (tag) s->menuAction()->setProperty("Tag", tag);
    return s;
}

QMenu* top_menu(QMenuBar* bar, const char* tag, const char* caption = nullptr)
{
    auto* s = bar->addMenu(caption ? platform::to_q(caption) : QString());
    if (tag) s->menuAction()->setProperty("Tag", tag);
    return s;
}

// A menu that scrolls its items in one column where they are more than the screen holds (instead
// of columns that run off the screen).
class ScrollingMenuStyle : public QProxyStyle {
public:
    explicit ScrollingMenuStyle(QObject* owner) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == QStyle::SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The element for an index that a menu array leaves free: an action in no menu.
QAction* unused(QObject* parent)
{
    auto* a = new QAction(parent);
    a->setVisible(false);
    a->setEnabled(false);
    return a;
}

QLabel* label(QWidget* parent, const char* tag = nullptr)
{
    auto* l = new QLabel(parent);
    if (tag) l->setProperty("Tag", tag);
    return l;
}

QPushButton* button(QWidget* parent, const char* tag)
{
    auto* b = new QPushButton(parent);
    b->setProperty("Tag", tag);
    return b;
}

}   // namespace

Form1::Form1()
{
    setObjectName("Form1");
    setProperty("Form", "Form1");
    setWindowTitle("Roamkit");
    build_menus();
    build_controls();
    wire();
    resize(QSize(760, 560).expandedTo(minimumSizeHint()));
    core::form_texts_set(this);
}

Form1::~Form1()
{
    if (core::wayp_box.observer == wayp_model) core::wayp_box.observer = nullptr;
    core::wayp_box.on_click = nullptr;
}

void Form1::build_menus()
{
    QMenuBar* bar = menuBar();

    datei = top_menu(bar, "340");
    Wayp_Datei_lesen = item(datei, "350");
    Wayp_Datei_Speich = {item(datei, "360"), item(datei, "370")};
    druck = item(datei, "380");
    datei->addSeparator();
    Ende = item(datei, "390");

    gar = top_menu(bar, nullptr, "&Garmin");
    Wayp_Garmin_lesen = item(gar, "400");
    R_Garmin_Lesen = item(gar, "410");
    T_Garmin_Lesen = item(gar, "420");
    Wayp_Garmin_Speichern = item(gar, "430");
    gar->addSeparator();
    gar_ident = item(gar, "620");
    menu_ser = submenu(gar, "600");
    menu_com.push_back(unused(this));
    for (int n = 1; n <= 8; ++n) {
        auto* a = menu_ser->addAction(platform::to_q(rlink::port_menu_caption(n)));
        a->setCheckable(true);
        menu_com.push_back(a);
    }
    menu_ser->addSeparator();
    menu_com.push_back(item(menu_ser, "610"));
    pc = item(gar, "630", nullptr, true);
    gar->addSeparator();
    gar_off = item(gar, "440");

    bbb = top_menu(bar, "450");
    suchen = item(bbb, "460");
    neu_mitt = item(bbb, "470");
    wayp_neu = item(bbb, "480");
    Zeit_LS = submenu(bbb, "490");
    bbb->addSeparator();
    mark_inv = item(bbb, "530");
    mark_g = item(bbb, "540");
    B_loesch = item(bbb, "550");
    B_kop = item(bbb, "560");
    B_einfueg = item(bbb, "570");
    B_einfueg->setEnabled(false);

    // The six zones of both time-zone menus, then their help entry.
    auto zones = [](QMenu* m, std::vector<QAction*>& v) {
        v = {item(m, nullptr, "UTC"),    item(m, "500"), item(m, nullptr, "London"), item(m, nullptr, "New York"),
             item(m, nullptr, "Sydney"), item(m, "510")};
        m->addSeparator();
        return item(m, "520");
    };
    Zeit_LH = zones(Zeit_LS, Zeit_LZ);

    mg = top_menu(bar, "580");
    ei_dist = submenu(mg, "740");
    einh = {item(ei_dist, "750", nullptr, true), item(ei_dist, "760", nullptr, true),
            item(ei_dist, "770", nullptr, true)};
    ei_s = submenu(mg, "741");
    einh_s = {item(ei_s, nullptr, "km/h", true), item(ei_s, nullptr, "mph", true), item(ei_s, "749", nullptr, true)};
    ei_alt = submenu(mg, "742");
    einh_alt = {item(ei_alt, "771", nullptr, true), item(ei_alt, "772", nullptr, true)};
    mg->addSeparator();
    dotyes = item(mg, "720", nullptr, true);
    back_b = item(mg, "730", nullptr, true);
    backup = item(mg, "640", nullptr, true);
    mg->addSeparator();
    Zeit_S = submenu(mg, "660");
    Zeit_H = zones(Zeit_S, Zeit_Z);
    mg->addSeparator();
    m_lang = submenu(mg, "590");
    auto* en = m_lang->addAction(QStringLiteral("&English"));
    en->setCheckable(true);
    m_lang_sel.push_back(en);

    pr = top_menu(bar, "780");
    auto* std_prof = pr->addAction(QStringLiteral("Standard"));
    std_prof->setCheckable(true);
    prof.push_back(std_prof);
    prof_more = submenu(pr, "9421");
    // a profile name too long for its entry shows whole as the entry's tooltip
    pr->setToolTipsVisible(true);
    prof_more->setToolTipsVisible(true);
    prof_more->setStyle(new ScrollingMenuStyle(prof_more));
    prof_more->menuAction()->setVisible(false);
    prof_t = pr->addSeparator();
    prof_loesch = item(pr, "800");
    prof_loesch->setEnabled(false);
    prof_neu = item(pr, "810");

    Hilfe = top_menu(bar, "820");
    hilf.resize(12);
    hilf[0] = item(Hilfe, "830");
    hilf[1] = unused(this);
    hilf[2] = item(Hilfe, "850");
    hilf[3] = unused(this);
    hilf[4] = Hilfe->addSeparator();
    hilf[5] = item(Hilfe, "860");
    hilf[6] = Hilfe->addSeparator();
    hilf[7] = item(Hilfe, "870");
    hilf[8] = item(Hilfe, "880");
    hilf[9] = item(Hilfe, "890");
    hilf[10] = item(Hilfe, "900");
    hilf[11] = item(Hilfe, "910");
}

void Form1::build_controls()
{
    auto* central = new QWidget(this);
    central->setMouseTracking(true);
    setCentralWidget(central);
    auto* v = new QVBoxLayout(central);

    // Top row: route editor and map panel, position format, datum and zone, active profile.
    auto* top = new QHBoxLayout;
    Routen_akt = button(central, "250");
    zeich_akt = button(central, "240");
    posform = new VbCombo(central);
    posform->setObjectName("posform");
    // never narrower than its entries: the profile's label beside it gives way instead
    posform->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    Datum = new VbCombo(central);
    Datum->setObjectName("Datum");
    Datum->setMaxVisibleItems(25);
    zone = new VbCombo(central);
    zone->setObjectName("zone");
    zone->setVisible(false);
    profil_anz = label(central);
    profil_anz->setTextFormat(Qt::PlainText);   // a name is shown as typed, never as markup
    top->addWidget(Routen_akt);
    top->addWidget(zeich_akt);
    top->addSpacing(12);
    top->addWidget(posform);
    top->addWidget(Datum);
    top->addWidget(zone);
    top->addStretch();
    top->addWidget(profil_anz);
    v->addLayout(top);

    // The waypoint frame.
    Rahmen1 = new QGroupBox(central);
    Rahmen1->setProperty("Tag", "260");
    Rahmen1->setMouseTracking(true);
    Rahmen1->installEventFilter(this);
    v->addWidget(Rahmen1, 1);
    auto* g = new QVBoxLayout(Rahmen1);

    auto* row1 = new QHBoxLayout;
    wayp_titel = new QLineEdit(Rahmen1);
    wayp_titel->installEventFilter(this);
    filnam = label(Rahmen1);
    row1->addWidget(wayp_titel, 2);
    row1->addWidget(filnam, 1);
    g->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    Bezeichnung3 = label(Rahmen1, "320");
    sort = new VbCombo(Rahmen1);
    sort->setObjectName("sort");
    sort->setMaxVisibleItems(16);
    sort_oben = new QCheckBox(Rahmen1);
    sort_oben->setProperty("Tag", "270");
    refp_h = label(Rahmen1, "310 311");
    refp_h->installEventFilter(this);
    refp = new VbCombo(Rahmen1);
    refp->setObjectName("refp");
    refp->setMinimumContentsLength(6);
    refp->installEventFilter(this);
    row2->addWidget(Bezeichnung3);
    row2->addWidget(sort);
    row2->addWidget(sort_oben);
    row2->addStretch();
    row2->addWidget(refp_h);
    row2->addWidget(refp);
    g->addLayout(row2);

    head = label(Rahmen1);
    head->setFont(platform::fixed_font());
    head->setTextFormat(Qt::PlainText);
    head->setIndent(4);
    g->addWidget(head);
    wayp = new WaypListView(Rahmen1);
    wayp->setObjectName("wayp");
    wayp_model = new WaypListModel(this);
    wayp_model->attach(wayp);
    g->addWidget(wayp, 1);

    auto* row3 = new QHBoxLayout;
    anz = label(Rahmen1);
    Edit_w = {button(Rahmen1, "300"), button(Rahmen1, "280")};
    R_W_einfueg = button(Rahmen1, "290");
    R_W_einfueg->setVisible(false);
    row3->addWidget(anz);
    row3->addStretch();
    row3->addWidget(Edit_w[0]);
    row3->addWidget(Edit_w[1]);
    row3->addWidget(R_W_einfueg);
    g->addLayout(row3);

    wayp_big_timer = new QTimer(this);
    wayp_big_timer->setInterval(2500);
}

void Form1::wire()
{
    // A menu entry whose tick the handler sets: the click itself does not toggle it (connected
    // first, so it runs before the handler).
    for (auto* list : {&einh, &einh_s, &einh_alt, &m_lang_sel, &prof, &menu_com})
        for (QAction* a : *list) connect(a, &QAction::triggered, a, [a](bool) { a->setChecked(!a->isChecked()); });
    for (QAction* a : {dotyes, back_b, backup, pc})
        connect(a, &QAction::triggered, a, [a](bool) { a->setChecked(!a->isChecked()); });

    // A run-time failure that a command does not catch itself is reported with the caption of
    // the menu entry or button (what the user did), and the program goes on: it never leaves the
    // event loop, which would end the program with the list unsaved. The application object
    // reports the same way for every other handler (platform::Application); the commands of
    // this window are caught where they are connected, before the failure would pass through
    // Qt's widget code.
    const auto guarded = [](QObject* control, const auto& call) {
        platform::guarded(platform::control_caption(control).c_str(), call);
    };
    auto on = [this, guarded](QAction* a, void (Form1::*f)()) {
        connect(a, &QAction::triggered, this, [this, f, a, guarded] { guarded(a, [&] { (this->*f)(); }); });
    };
    auto on_i = [this, guarded](const std::vector<QAction*>& v, void (Form1::*f)(int), int from = 0) {
        for (int i = from; i < int(v.size()); ++i) {
            QAction* a = v[size_t(i)];
            connect(a, &QAction::triggered, this, [this, f, i, a, guarded] { guarded(a, [&] { (this->*f)(i); }); });
        }
    };
    auto on_button = [this, guarded](QAbstractButton* b, const std::function<void()>& f) {
        connect(b, &QAbstractButton::clicked, this, [b, f, guarded] { guarded(b, f); });
    };
    on(Wayp_Datei_lesen, &Form1::Wayp_Datei_lesen_Click);
    on_i(Wayp_Datei_Speich, &Form1::Wayp_Datei_Speich_Click);
    on(druck, &Form1::druck_Click);
    on(Ende, &Form1::Ende_Click);
    on(Wayp_Garmin_lesen, &Form1::Wayp_Garmin_lesen_Click);
    on(R_Garmin_Lesen, &Form1::R_Garmin_Lesen_Click);
    on(T_Garmin_Lesen, &Form1::T_Garmin_Lesen_Click);
    on(Wayp_Garmin_Speichern, &Form1::Wayp_Garmin_Speichern_Click);
    on(gar_ident, &Form1::gar_ident_Click);
    on_i(menu_com, &Form1::menu_com_Click, 1);
    connect(menu_ser, &QMenu::aboutToShow, this, &Form1::menu_ser_Show);
    connect(pr, &QMenu::aboutToShow, this, &Form1::prof_menu_fill);
    on(pc, &Form1::pc_Click);
    on(gar_off, &Form1::gar_off_Click);
    on(suchen, &Form1::suchen_Click);
    on(neu_mitt, &Form1::neu_mitt_Click);
    on(wayp_neu, &Form1::wayp_neu_Click);
    on_i(Zeit_LZ, &Form1::Zeit_LZ_Click);
    on(Zeit_LH, &Form1::Zeit_LH_Click);
    on(mark_inv, &Form1::mark_inv_Click);
    on(mark_g, &Form1::mark_g_Click);
    on(B_loesch, &Form1::B_loesch_Click);
    on(B_kop, &Form1::B_kop_Click);
    on(B_einfueg, &Form1::B_einfueg_Click);
    on_i(einh, &Form1::einh_Click);
    on_i(einh_s, &Form1::einh_s_Click);
    on_i(einh_alt, &Form1::einh_alt_Click);
    on(dotyes, &Form1::dotyes_Click);
    on(back_b, &Form1::back_b_Click);
    on(backup, &Form1::backup_Click);
    on_i(Zeit_Z, &Form1::Zeit_Z_Click);
    on(Zeit_H, &Form1::Zeit_H_Click);
    on_i(m_lang_sel, &Form1::m_lang_sel_Click);
    on_i(prof, &Form1::prof_Click);
    on(prof_loesch, &Form1::prof_loesch_Click);
    on(prof_neu, &Form1::prof_neu_Click);
    on_i(hilf, &Form1::hilf_Click);

    posform->changed = [this] { geo::posform_sel = posform->ListIndex(); };
    Datum->changed = [this] { geo::datum_sel = Datum->ListIndex(); };
    zone->changed = [this] { geo::zone_sel = zone->ListIndex(); };
    posform->Click = [this] { posform_Click(); };
    Datum->Click = [this] { Datum_Click(); };
    zone->Click = [this] { zone_Click(); };
    sort->Click = [this] { sort_Click(); };
    sort->changed = [this] { core::list_sort_text = sort->Text(); };
    connect(sort_oben, &QCheckBox::clicked, this, [this] {
        core::list_sort_oben = sort_oben->isChecked();
        sort_oben_Click();
    });

    on_button(Routen_akt, [this] { Routen_akt_Click(); });
    on_button(zeich_akt, [this] { zeich_akt_Click(); });
    on_button(Edit_w[0], [this] { Edit_w_Click(0); });
    on_button(Edit_w[1], [this] { Edit_w_Click(1); });
    on_button(R_W_einfueg, [this] { R_W_einfueg_Click(); });
    connect(wayp_big_timer, &QTimer::timeout, this,
            [this] { platform::guarded("wayp_big_timer_Timer", [this] { wayp_big_timer_Timer(); }); });
    connect(wayp_titel, &QLineEdit::textEdited, this,
            [this](const QString&) { platform::guarded("wayp_titel_KeyPress", [this] { wayp_titel_KeyPress(0); }); });

    wayp->DblClick = [this] { wayp_DblClick(); };
    wayp->KeyUp = [this](int k, int s) { wayp_KeyUp(k, s); };
    wayp->MouseMove = [this] { wayp_MouseMove(); };
    wayp_model->on_head = [this] { head->setText(platform::to_q(core::wayp_box.head())); };
    wayp_model->on_count = [this] { anz->setText(platform::to_q(core::wayp_box.count_text())); };
    core::wayp_box.on_click = [] {
        if (Form1::loaded()) Form1::instance().wayp_Click();
    };
    cmds_wire(*this);
}

void Form1::m_lang_sel_add(int index, const std::string& caption)
{
    if (index < 0) return;
    if (index < int(m_lang_sel.size())) {
        m_lang_sel[size_t(index)]->setText(platform::to_q(caption));
        return;
    }
    while (int(m_lang_sel.size()) < index) m_lang_sel.push_back(unused(this));
    auto* a = m_lang->addAction(platform::to_q(caption));
    a->setCheckable(true);
    const int i = index;
    connect(a, &QAction::triggered, a, [a](bool) { a->setChecked(!a->isChecked()); });
    connect(a, &QAction::triggered, this, [this, i, a] {
        platform::guarded(platform::control_caption(a).c_str(), [this, i] { m_lang_sel_Click(i); });
    });
    m_lang_sel.push_back(a);
}

namespace {

// A profile name as the window shows it, in the label and in the menu: room for about 32
// characters, a longer name shortened with "..." (it would widen the window or the menu past
// the screen). A tab or other control character shows as a blank (a menu would take a tab for the
// gap before a shortcut).
QString name_shown(const QString& name, const QFontMetrics& fm)
{
    constexpr int kNameChars = 32;
    QString plain = name;
    for (QChar& c : plain)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return fm.elidedText(plain, Qt::ElideRight, fm.averageCharWidth() * kNameChars);
}

// The entry of a profile: its name shown, whole in its tooltip and status tip when shortened, and
// kept whole as the entry's data.
void prof_caption(QAction* a, const std::string& caption, const QFontMetrics& fm)
{
    const QString name = platform::to_q(caption);
    const QString shown = name_shown(name, fm);
    a->setText(shown);
    a->setData(name);
    a->setToolTip(shown == name ? QString() : name);
    a->setStatusTip(shown == name ? QString() : name);
}

}   // namespace

void Form1::prof_add(int index, const std::string& caption)
{
    if (index < int(prof.size())) {
        prof_caption(prof[size_t(index)], caption, pr->fontMetrics());
        prof[size_t(index)]->setVisible(true);
        return;
    }
    // The item goes into the menu when the menu shows (prof_menu_fill): a menu takes its items
    // one at a time, each looking through all it has, which for a settings file of thousands of
    // profiles cost most of the start-up.
    auto* a = new QAction(pr);
    prof_caption(a, caption, pr->fontMetrics());
    a->setCheckable(true);
    const int i = int(prof.size());
    connect(a, &QAction::triggered, a, [a](bool) { a->setChecked(!a->isChecked()); });
    connect(a, &QAction::triggered, this,
            [this, i, a] { platform::guarded(platform::control_caption(a).c_str(), [this, i] { prof_Click(i); }); });
    prof.push_back(a);
    if (index >= int(prof.size())) prof_add(index, caption);
}

std::string Form1::prof_name(int index) const
{
    if (index < 0 || index >= int(prof.size())) return {};
    return platform::from_q(prof[size_t(index)]->data().toString());
}

void Form1::profil_anz_show()
{
    const QString name = core::profil_max != 0 ? platform::to_q(core::profil_akt) : QString();
    const QString shown = name_shown(name, profil_anz->fontMetrics());
    profil_anz->setText(shown);
    profil_anz->setToolTip(shown == name ? QString() : name);
}

void Form1::prof_remove_last()
{
    if (prof.size() <= 1) return;
    delete prof.back();   // leaves the menu it stands in
    prof.pop_back();
    if (prof_in_menu + prof_in_more > prof.size()) {
        if (prof_in_more > 0) --prof_in_more;
        else prof_in_menu = prof.size();
    }
    prof_more->menuAction()->setVisible(prof_in_more > 0);
}

size_t Form1::prof_menu_room() const
{
    const QScreen* s = pr->screen() ? pr->screen() : QGuiApplication::primaryScreen();
    const int height = s ? s->availableGeometry().height() : 480;
    // One line as the menu draws it; its frame, the menu bar above it and the separator, the
    // submenu and the two commands below the profiles take the room of six lines.
    const int line = std::max(pr->actionGeometry(prof_neu).height(), pr->fontMetrics().height() + 4);
    const int lines = height / std::max(line, 1) - 6;
    return size_t(std::max(lines, 2));
}

void Form1::prof_menu_fill()
{
    const size_t n = prof.size();
    if (prof_in_menu >= n && prof_in_more == 0) return;
    const size_t room = prof_menu_room();
    const size_t in_menu = n <= room ? n : room - 1;
    QAction* const more = prof_more->menuAction();
    if (prof_in_menu > in_menu) {
        // the menu's last profiles go to the front of the further ones
        QList<QAction*> moved;
        for (size_t i = in_menu; i < prof_in_menu; ++i) {
            pr->removeAction(prof[i]);
            moved.push_back(prof[i]);
        }
        const QList<QAction*> further = prof_more->actions();
        prof_more->insertActions(further.isEmpty() ? nullptr : further.front(), moved);
        prof_in_more += prof_in_menu - in_menu;
        prof_in_menu = in_menu;
    } else if (prof_in_menu < in_menu) {
        // the first further ones (and then those in no menu yet) come into the menu
        QList<QAction*> moved;
        const size_t from_more = std::min(prof_in_more, in_menu - prof_in_menu);
        for (size_t i = prof_in_menu; i < in_menu; ++i) {
            if (i < prof_in_menu + from_more) prof_more->removeAction(prof[i]);
            moved.push_back(prof[i]);
        }
        pr->insertActions(more, moved);
        prof_in_more -= from_more;
        prof_in_menu = in_menu;
    }
    if (prof_in_menu + prof_in_more < n) {
        QList<QAction*> rest;
        rest.reserve(qsizetype(n - prof_in_menu - prof_in_more));
        for (size_t i = prof_in_menu + prof_in_more; i < n; ++i) rest.push_back(prof[i]);
        prof_more->addActions(rest);
        prof_in_more = n - prof_in_menu;
    }
    more->setVisible(prof_in_more > 0);
}

// ---- window events ---------------------------------------------------------------------------

void Form1::closeEvent(QCloseEvent* e)
{
    if (ending_ || Form_QueryUnload()) {
        e->accept();
        return;
    }
    e->ignore();
}

void Form1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) Form_Resize();
}

void Form1::mouseMoveEvent(QMouseEvent* e)
{
    QMainWindow::mouseMoveEvent(e);
    Form_MouseMove();
}

void Form1::mousePressEvent(QMouseEvent* e)
{
    QMainWindow::mousePressEvent(e);
    Form_Click();
}

void Form1::keyReleaseEvent(QKeyEvent* e)
{
    QMainWindow::keyReleaseEvent(e);
    int shift = (e->modifiers() & Qt::ShiftModifier ? 1 : 0) | (e->modifiers() & Qt::ControlModifier ? 2 : 0) |
                (e->modifiers() & Qt::AltModifier ? 4 : 0);
    int key = e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12 ? 112 + (e->key() - Qt::Key_F1) : e->key();
    Form_KeyUp(key, shift);
}

bool Form1::eventFilter(QObject* o, QEvent* e)
{
    if (o == Rahmen1) {
        if (e->type() == QEvent::MouseButtonRelease) Rahmen1_Click();
        else if (e->type() == QEvent::MouseMove) wayp_MouseMove();
    } else if (o == refp_h && e->type() == QEvent::MouseButtonRelease) {
        refp_h_Click();
    } else if (o == refp && e->type() == QEvent::FocusIn &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        // only when the focus moves to the box within the window, not when the window (after a
        // message box) gets it back
        refp_GotFocus();
    } else if (o == wayp_titel && e->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, [this] { wayp_titel_GotFocus(); });
    }
    return QMainWindow::eventFilter(o, e);
}

// ---- the main window's boxes for the file jobs ----------------------------------------------------

namespace {

// The main window's controls; while the window is not loaded there is nothing to show or
// choose.
class Form1List : public formats::ListWindow {
public:
    static Form1* f() { return Form1::loaded() ? &Form1::instance() : nullptr; }
    static int count(VbCombo* c) { return c ? c->ListCount() : 0; }
    static std::string at(VbCombo* c, int i) { return c ? c->List(i) : std::string(); }
    static int index(VbCombo* c) { return c ? c->ListIndex() : -1; }
    static void choose(VbCombo* c, int i)
    {
        if (c) c->set_ListIndex(i);
    }
    static VbCombo* posform() { return f() ? f()->posform : nullptr; }
    static VbCombo* datum() { return f() ? f()->Datum : nullptr; }
    static VbCombo* sort() { return f() ? f()->sort : nullptr; }

    int posform_count() const override { return count(posform()); }
    std::string posform_item(int i) const override { return at(posform(), i); }
    int posform_index() const override { return index(posform()); }
    void posform_select(int i) override { choose(posform(), i); }
    int datum_count() const override { return count(datum()); }
    std::string datum_item(int i) const override { return at(datum(), i); }
    int datum_index() const override { return index(datum()); }
    void datum_select(int i) override { choose(datum(), i); }
    int zone_index() const override { return f() ? index(f()->zone) : -1; }
    void zone_select(int i) override
    {
        if (f() && i < count(f()->zone)) choose(f()->zone, i);
    }
    int sort_count() const override { return count(sort()); }
    std::string sort_item(int i) const override { return at(sort(), i); }
    int sort_index() const override { return index(sort()); }
    void sort_select(int i) override { choose(sort(), i); }
    std::string title() const override { return f() ? platform::from_q(f()->wayp_titel->text()) : std::string(); }
    void set_title(const std::string& t) override
    {
        if (f()) f()->wayp_titel->setText(platform::to_q(t));
    }
    void zone_caption_set(const std::string& c) override
    {
        if (f()) f()->Zeit_LS->setTitle(platform::to_q(c));
    }
    void line_current_set(int line) override
    {
        if (line >= 0 && line < core::wayp_box.count()) core::wayp_box.set_list_index(line);
    }
};

Form1List g_form1_list;
// The file jobs see the main window's boxes through formats::list_window() from the start; this
// file is part of every program that has the main window.
[[maybe_unused]] const bool g_form1_list_installed = (formats::set_main_list_window(&g_form1_list), true);

}   // namespace

}   // namespace app
