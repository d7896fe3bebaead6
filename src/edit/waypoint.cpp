#include "edit/waypoint.h"
#include "edit/routen.h"

#include "edit/choosers.h"

#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "edit/einfueg_q.h"
#include "edit/such.h"
#include "edit/symbcombo.h"
#include "geo/degtext.h"
#include "geo/grids.h"
#include "geo/getdist.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "core/name_charset.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/place.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

namespace edit {

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kYellow = 0x00FFFF;
constexpr int kRed = 0x0000FF;
const std::string kDeg = "\xB0";   // degree sign (Windows-1252)
const std::string kPlusMinus = "\xB1";
const std::string kTab = "\t";

using platform::guarded;

// Text before and after the first TAB.
void split_tab(const std::string& s, std::string& main, std::string& rest)
{
    auto t = s.find('\t');
    if (t == std::string::npos) {
        main = s;
        rest.clear();
    } else {
        main = s.substr(0, t);
        rest = s.substr(t + 1);
    }
}

bool is_unit_mark(char c) { return c == '\xB0' || c == '\'' || c == '"' || c == '.'; }

QLineEdit* line_edit(QWidget* parent, const char* name, int x, int y, int w, int h = 24)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
    e->setAutoFillBackground(true);
    return e;
}

QLabel* label(QWidget* parent, const char* name, const char* tag, int x, int y, int w, int h = 20)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (tag) l->setProperty("Tag", tag);
    l->setGeometry(x, y, w, h);
    return l;
}

QGroupBox* group(QWidget* parent, const char* name, const char* tag)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    if (tag) g->setProperty("Tag", tag);
    return g;
}

}   // namespace

std::string WAYPOINT::text(const QLineEdit* e) { return platform::from_q(e->text()); }
void WAYPOINT::set_text(QLineEdit* e, const std::string& s) { e->setText(platform::to_q(s)); }

WAYPOINT::WAYPOINT()
{
    setObjectName("WAYPOINT");
    setProperty("Form", "WAYPOINT");
    setProperty("Tag", "4200");
    setModal(true);

    // Name and comment.
    label(this, "nam_b", "1650", 12, 8, 100);
    nam = line_edit(this, "nam", 12, 30, 90);
    kom_b = label(this, "kom_b", "180", 110, 8, 300);
    kom = line_edit(this, "kom", 110, 30, 300);
    Dat = label(this, "Dat", nullptr, 420, 30, 160);
    dat_type = label(this, "dat_type", nullptr, 420, 8, 160);

    // Position blocks: zone, then latitude and longitude (their order follows the format).
    T_zone = label(this, "T_zone", "4206", 12, 66, 90);
    zone = line_edit(this, "zone", 110, 64, 70);
    zone_halt = label(this, "zone_halt", nullptr, 190, 66, 260);
    auto block = [this](QWidget*& box, QLabel*& cap, QLineEdit*& main, QLineEdit*& rel, QLabel*& sign, const char* nm,
                        const char* nm_rel, const char* nm_t, const char* nm_tt, int y) {
        box = new QWidget(this);
        box->setObjectName(QString(nm) + "_feld");
        box->setGeometry(0, y, 460, 30);
        cap = label(box, nm_t, nullptr, 12, 4, 90);
        main = line_edit(box, nm, 110, 2, 170);
        sign = label(box, nm_tt, nullptr, 286, 4, 14);
        sign->setText("\xC2\xB1");   // the sign mark beside the second part
        rel = line_edit(box, nm_rel, 302, 2, 80);
    };
    block(lat_feld, T_lat, lat, lat_rel, TT_lat_rel, "lat", "lat_rel", "T_lat", "TT_lat_rel", 96);
    block(lon_feld, T_lon, lon, lon_rel, TT_lon_rel, "lon", "lon_rel", "T_lon", "TT_lon_rel", 128);
    Vorgabe = new QPushButton(this);
    Vorgabe->setObjectName("Vorgabe");
    Vorgabe->setProperty("Tag", "4207");
    Vorgabe->setGeometry(390, 96, 130, 26);
    relativ = new QCheckBox(this);
    relativ->setObjectName("relativ");
    relativ->setProperty("Tag", "4280");
    relativ->setGeometry(390, 128, 190, 24);

    // Distance and bearing from the base point, nearest waypoints.
    refp = group(this, "refp", "4209");
    refp->setGeometry(12, 164, 330, 84);
    dist = line_edit(refp, "dist", 8, 22, 80);
    dist_km = label(refp, "dist_km", nullptr, 92, 24, 30);
    bear = line_edit(refp, "bear", 130, 22, 60);
    label(refp, "bear_g", nullptr, 194, 24, 14)->setText(QString::fromUtf8("\xC2\xB0"));
    Massstab_akt = new QCheckBox(refp);
    Massstab_akt->setObjectName("Massstab_akt");
    Massstab_akt->setProperty("Tag", "4210");
    Massstab_akt->setGeometry(8, 52, 100, 24);
    Massstab_feld = line_edit(refp, "Massstab_feld", 110, 52, 120);
    for (int i = 0; i < 4; ++i) {
        auto* l = label(this, nullptr, i == 3 ? "4211" : nullptr, 350, 164 + (i == 3 ? 0 : 20 * (i + 1)), 230);
        l->setObjectName(QString("naechst_%1").arg(i));
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        naechst.push_back(l);
    }

    // Altitude, symbol, proximity (stacked by frames_place).
    alt = group(this, "alt", "4201");
    alt_feld = line_edit(alt, "alt_feld", 8, 22, 70);
    alt_m = label(alt, "alt_m", nullptr, 82, 24, 30);
    alt->resize(160, 56);
    symb_r = group(this, "symb_r", "2330");
    symb = new QComboBox(symb_r);
    symb->setObjectName("symb");
    symb->setGeometry(8, 22, 240, 24);
    const char* mode_tags[3] = {"4202", "4203", "4204"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(symb_r);
        r->setObjectName(QString("Symbmode_%1").arg(i));
        r->setProperty("Tag", mode_tags[i]);
        r->setGeometry(8, 50 + 22 * i, 240, 22);
        connect(r, &QRadioButton::clicked, this, [this, i] { Symbmode_Click(i); });
        Symbmode.push_back(r);
    }
    symb_r->resize(260, 124);
    prox = group(this, "prox", nullptr);
    Prox_akt = new QCheckBox(prox);
    Prox_akt->setObjectName("Prox_akt");
    Prox_akt->setProperty("Tag", "4205");
    Prox_akt->setGeometry(8, 20, 110, 24);
    Prox_feld = line_edit(prox, "Prox_feld", 8, 46, 70);
    prox_km = label(prox, "prox_km", nullptr, 82, 48, 30);
    prox->resize(160, 80);

    OK = new QPushButton(this);
    OK->setObjectName("OK");
    OK->setProperty("Tag", "30");
    Abbr = new QPushButton(this);
    Abbr->setObjectName("Abbr");
    Abbr->setProperty("Tag", "2350");

    for (QLineEdit* e : {nam, kom, alt_feld, Prox_feld, zone, lat, lat_rel, lon, lon_rel, dist, bear, Massstab_feld})
        e->installEventFilter(this);

    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });
    connect(nam, &QLineEdit::textChanged, this, [this] { nam_Change(); });
    connect(kom, &QLineEdit::textChanged, this, [this] { kom_Change(); });
    connect(alt_feld, &QLineEdit::textChanged, this, [this] { alt_feld_Change(); });
    connect(symb, qOverload<int>(&QComboBox::activated), this, [this] { symb_Click(); });
    connect(symb, &QComboBox::editTextChanged, this, [this] { symb_Click(); });
    connect(Prox_akt, &QCheckBox::clicked, this, [this] { Prox_akt_Click(); });
    connect(Prox_feld, &QLineEdit::textChanged, this, [this] { Prox_feld_Change(); });
    connect(lat, &QLineEdit::textChanged, this, [this] { lat_Change(); });
    connect(lon, &QLineEdit::textChanged, this, [this] { lon_Change(); });
    connect(zone, &QLineEdit::textChanged, this, [this] { zone_Change(); });
    connect(lat_rel, &QLineEdit::textChanged, this, [this] { lat_rel_Change(); });
    connect(lon_rel, &QLineEdit::textChanged, this, [this] { lon_rel_Change(); });
    connect(relativ, &QCheckBox::clicked, this, [this] { relativ_Click(); });
    connect(Vorgabe, &QPushButton::clicked, this, [this] { Vorgabe_Click(); });
    connect(dist, &QLineEdit::textChanged, this, [this] { dist_Change(); });
    connect(bear, &QLineEdit::textChanged, this, [this] { bear_Change(); });
    connect(Massstab_akt, &QCheckBox::clicked, this, [this] { Massstab_akt_Click(); });
    connect(Massstab_feld, &QLineEdit::textChanged, this, [this] { Massstab_feld_Change(); });

    resize(600, 420);
}

// ---- loading and activation ----------------------------------------------------------------------

void WAYPOINT::Form_Load()
{
    core::form_texts_set(this);
    wp_win_loaded = true;

    platform::place_kept(*this);
    std::string p = core::ini_get("Main", "pos_wp");
    if (!p.empty()) {
        std::string rest = p;
        std::string l = core::str_token(rest, ' ');
        // a value beyond a double's range is the screen's edge
        double left = platform::twips_to_px_x(core::ini_number(l).value_or(0)),
               top = platform::twips_to_px_y(core::ini_number(rest).value_or(0));
        if (QScreen* sc = QGuiApplication::primaryScreen()) {
            QRect a = sc->geometry();
            if (left + width() > a.right()) left = a.right() - width();
            if (top + height() > a.bottom()) top = a.bottom() - height();
        }
        move(int(std::max(0.0, left)), int(std::max(0.0, top)));
    }

    QFontMetrics fm(font());
    const int th = fm.height();
    nam->resize(fm.horizontalAdvance("WWWWWWW"), 2 * th);
    kom->resize(kom->width(), 2 * th);
    for (QLineEdit* e : {zone, lon, lat, lon_rel, lat_rel, dist, bear, Prox_feld}) e->resize(e->width(), th * 3 / 2);
    nam_h_ = nam->height();
    nam_y_ = nam->y();
    kom->move(nam->x() + nam->width() + 8, nam_y_);
    kom_b->move(kom->x(), kom_b->y());
}

int WAYPOINT::exec()
{
    // Each opening fills the dialog afresh for the waypoint it opens. An activation that reached
    // the closed dialog (a window manager can hand the focus back after a question box has gone)
    // counts for no opening.
    edit_state = 0;
    Form_Activate();
    return QDialog::exec();
}

void WAYPOINT::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isVisible() && isActiveWindow() && edit_state < 1) Form_Activate();
    QDialog::changeEvent(e);
}

void WAYPOINT::Form_Activate()
{
    if (edit_state >= 1) return;
    guarded("Form_Activate", [&] {
        nam->setFocus();
        // The first activation counts as the dialog's own writing until its state is set.
        edit_state = 1;
        wp_show_relpos();
        wp_show_nearest();
        ++own_write_;
        zone_Change();
        lon_Change();
        --own_write_;
        edit_state = 0;
        const bool ok_on = OK->isEnabled();

        zone->setVisible(false);
        zone_halt->setVisible(false);
        T_zone->setVisible(false);
        const int f = geo::posform_sel;
        if (f < 3) {
            T_lon->setText(platform::to_q(core::lang_text(930)));
            T_lat->setText(platform::to_q(core::lang_text(940)));
            blocks_place(true);
        } else {
            T_lon->setText(platform::to_q(core::lang_text(2300)));
            T_lat->setText(platform::to_q(core::lang_text(2320)));
            blocks_place(false);
        }
        switch (f) {
        case 3:
        case 4:
        case 7:
            zone->setVisible(true);
            zone_halt->setVisible(true);
            T_zone->setVisible(true);
            break;
        case 5: zone_halt->setVisible(true); break;
        case 8:
        case 9:
            zone->setVisible(true);
            T_zone->setVisible(true);
            break;
        default: break;
        }
        frames_place();
        alt_m->setText(platform::to_q(core::alt_unit));

        prox_show_filled();
        ++own_write_;
        set_text(Massstab_feld, geo::scale_text(int32_t(core::massstab)));
        --own_write_;

        edit_state = ok_on ? 2 : 1;
        symb_changed = mode_changed = prox_changed = false;
        OK->setEnabled(ok_on);
        OK->setText(platform::to_q(core::lang_text(30)));

        const std::string unit = mm_mode() ? "mm" : core::dist_unit;
        dist_km->setText(platform::to_q(unit));
        prox_km->setText(platform::to_q(unit));
        Massstab_feld->setVisible(mm_mode());

        ++own_write_;
        lat_rel->clear();
        lon_rel->clear();
        --own_write_;
        caret_pos = 0;
        const bool can = !geo::wp_default_lat.empty() && !geo::wp_default_lon.empty();
        relativ->setVisible(can);
        if (!can) wp_relativ_keep = false;
        if (relativ->isChecked() != wp_relativ_keep) {
            relativ->setChecked(wp_relativ_keep);
            relativ_Click();
        } else {
            geo::wp_relativ = wp_relativ_keep ? 1 : 0;
            // Without default prefixes the check box is hidden: the button that sets them stays
            // at hand, else relative entry could never be reached.
            Vorgabe->setVisible(wp_relativ_keep || !can);
            for (QWidget* w : std::initializer_list<QWidget*>{lat_rel, lon_rel, TT_lat_rel, TT_lon_rel})
                w->setVisible(wp_relativ_keep);
        }
    });
}

// The latitude block above the longitude block for the degree formats, the easting (lon)
// above the northing (lat) for grids; the tab order follows.
void WAYPOINT::blocks_place(bool lat_first)
{
    QWidget* upper = lat_first ? lat_feld : lon_feld;
    QWidget* lower = lat_first ? lon_feld : lat_feld;
    if (upper->y() > lower->y()) {
        int y = upper->y();
        upper->move(upper->x(), lower->y());
        lower->move(lower->x(), y);
    }
    QLineEdit* a = lat_first ? lat : lon;
    QLineEdit* b = lat_first ? lon : lat;
    QLineEdit* ar = lat_first ? lat_rel : lon_rel;
    QLineEdit* br = lat_first ? lon_rel : lat_rel;
    setTabOrder(zone, a);
    setTabOrder(a, ar);
    setTabOrder(ar, b);
    setTabOrder(b, br);
}

// Altitude, symbol and proximity frames below the distance frame, stacked; the window's height
// follows.
void WAYPOINT::frames_place()
{
    prox->setVisible(core::gar_prox);
    symb_r->setVisible(core::gar_symb != 0);
    alt->setVisible(core::alt_zeig);
    const int top = refp->y() + refp->height() + 10;
    int y = top, x = 12;
    int bottom = top;
    if (core::gar_symb != 0) {
        symb_r->move(12, top);
        x = 12 + symb_r->width() + 12;
        bottom = top + symb_r->height();
    }
    for (QGroupBox* g : {prox, alt}) {
        if (!g->isVisibleTo(this)) continue;
        g->move(x, y);
        y += g->height() + 6;
        bottom = std::max(bottom, y);
    }
    const int by = bottom + 10;
    OK->setGeometry(width() - 2 * 100 - 24, by, 100, 28);
    Abbr->setGeometry(width() - 100 - 12, by, 100, 28);
    resize(width(), by + 28 + 12);
    if (QScreen* sc = QGuiApplication::primaryScreen()) {
        QRect a = sc->availableGeometry();
        if (frameGeometry().bottom() > a.bottom()) move(x, std::max(0, a.bottom() - frameGeometry().height()));
    }
}

// The base point names a point: not unset (NUL), not blank, and not the reference point's
// placeholder "??????" of a list without reference point.
bool WAYPOINT::base_set()
{
    const std::string& n = wp_base.name.str();
    return n != std::string(6, '\0') && !vb::trim(n).empty() && n != "??????";
}

bool WAYPOINT::mm_mode() const { return Massstab_akt->isChecked(); }

// ---- the caller's filling ----------------------------------------------------------------------

void WAYPOINT::fill(int i)
{
    const core::wayp_rec& w = std::as_const(core::wayp)[i];
    core::wayp_akt = i;
    ++own_write_;
    set_text(nam, vb::trim(w.name()));
    set_text(kom, vb::trim(w.comment()));
    pos_write(w.pos());
    set_text(alt_feld, w.alt == -32768 ? std::string() : vb::format(w.alt / core::alt_fak, "0"));
    Prox_akt->setChecked(w.prox > 0);
    set_text(Prox_feld, vb::format(std::abs(int(w.prox)) / 10.0, "#0.0"));
    Prox_feld->setVisible(w.prox > 0);
    prox_km->setVisible(w.prox > 0);
    Dat->setText(platform::to_q(core::time_text(w.time)));
    dat_type->setText(platform::to_q(core::time_kind_text(w.time)));
    wp_symb_combo_fill(i, *symb, std::vector<QAbstractButton*>(Symbmode.begin(), Symbmode.end()));
    --own_write_;
    OK->setEnabled(false);
}

void WAYPOINT::fill_new(const core::pos_rec* p)
{
    core::wayp_akt = core::wayp_anz + 1;
    ++own_write_;
    nam->clear();
    kom->clear();
    lat_rel->clear();
    lon_rel->clear();
    if (p) {
        pos_write(*p);
    } else {
        set_text(zone, geo::wp_default_zone);
        set_text(lon, geo::wp_default_lon);
        set_text(lat, geo::wp_default_lat);
        zone->setCursorPosition(zone->text().size());
        lon->setCursorPosition(lon->text().size());
        lat->setCursorPosition(lat->text().size());
    }
    alt_feld->clear();
    Prox_akt->setChecked(false);
    set_text(Prox_feld, "0.0");
    Prox_feld->setVisible(false);
    prox_km->setVisible(false);
    Dat->clear();
    dat_type->clear();
    wp_symb_combo_fill(-1, *symb, std::vector<QAbstractButton*>(Symbmode.begin(), Symbmode.end()));
    Symbmode[0]->setChecked(true);
    --own_write_;
    OK->setEnabled(p != nullptr || (!geo::wp_default_lat.empty() && !geo::wp_default_lon.empty()));
}

// ---- closing, cancel and OK --------------------------------------------------------------------

void WAYPOINT::closing()
{
    hide();
    pos_typing = rel_typing = dist_typing = prox_typing = false;
    edit_state = 0;
    wp_base.name = core::fixed_str<6>();
    wp_relativ_keep = relativ->isChecked();
    relativ->setChecked(false);
    geo::wp_relativ = 0;
}

void WAYPOINT::Abbr_Click()
{
    closing();
    if (core::wayp_akt == core::wayp_anz + 1) core::wayp_akt = -1;
}

void WAYPOINT::OK_Click()
{
    try {
        if (vb::trim(text(nam)).empty()) {
            platform::msgbox(core::lang_text(1650) + "?", platform::vbCritical);
            return;
        }
        if ((vb::trim(text(lat)).empty() || vb::trim(text(lon)).empty()) && edit_state >= 2) {
            platform::msgbox(core::lang_text(4310), platform::vbCritical);
            return;
        }
        if (!values_possible()) return;
    } catch (const std::exception& e) {
        platform::report_error(e, "OK_Click");
        return;
    }
    try {
        ok_store();
    } catch (const std::exception& e) {
        platform::report_error(e, "ok_click");
    }
}

bool WAYPOINT::values_possible()
{
    // The field's caption, the message, and the field gets the focus with its text marked: the
    // dialog stays open with everything as typed.
    const auto refuse = [this](QLineEdit* field, const std::string& message) {
        platform::msgbox(message, platform::vbCritical);
        field->setFocus();
        field->selectAll();
        return false;
    };
    const auto caption = [](const QLabel* l) { return platform::from_q(l->text()); };

    // A changed position: a latitude beyond 90 degrees or a longitude beyond 180 would be stored
    // folded over the pole or round the earth; grid numbers must lead to a place at all.
    if (edit_state >= 2 && !vb::trim(text(lat)).empty() && !vb::trim(text(lon)).empty()) {
        const bool degrees = geo::is_degree_format(geo::posform_sel);
        switch (geo::pos_text_fault(text(zone), text(lon) + kTab + text(lon_rel), text(lat) + kTab + text(lat_rel))) {
        case geo::PosTextFault::none: break;
        case geo::PosTextFault::north:
            return refuse(lat, degrees ? core::lang_text(8700, caption(T_lat), "-90" + kDeg, "90" + kDeg)
                                       : core::lang_text(8701, caption(T_lat)));
        case geo::PosTextFault::east:
            return refuse(lon, degrees ? core::lang_text(8700, caption(T_lon), "-180" + kDeg, "180" + kDeg)
                                       : core::lang_text(8701, caption(T_lon)));
        case geo::PosTextFault::zone: return refuse(zone, core::lang_text(8701, caption(T_zone)));
        }
    }

    // The altitude is kept as whole metres in 16 bits, as the waypoint files and the receiver
    // records carry it; -32768 is reserved for "no altitude".
    const std::string at = vb::trim(text(alt_feld));
    if (!at.empty()) {
        const double a = vb::val(at) * core::alt_fak;
        if (!(a > -32767.5 && a < 32767.5)) {
            const std::string unit = " " + core::alt_unit;
            return refuse(alt_feld, core::lang_text(8700, platform::from_q(alt->title()),
                                                    vb::format(std::ceil(-32767.5 / core::alt_fak), "0") + unit,
                                                    vb::format(std::floor(32767.5 / core::alt_fak), "0") + unit));
        }
    }
    return true;
}

void WAYPOINT::ok_store()
{
    using core::wayp;
    // The record as typed: name, comment and the position read from the boxes.
    core::wp_in_rec d;
    d.name = text(nam);
    d.comment = vb::trim(text(kom));
    const std::string lon_t = text(lon) + kTab + text(lon_rel);
    const std::string lat_t = text(lat) + kTab + text(lat_rel);
    geo::grid_text_to_pos(text(zone), lon_t, lat_t, d.pos);

    // Another waypoint with the same key (the edited entry itself is left out of the search).
    const int other = core::wayp_find(d.name.str() + d.comment, core::wayp_akt, core::wayp_anz);

    // Altitude in the display unit: an empty box stores none (-32768), a value out of range 0.
    const std::string at = vb::trim(text(alt_feld));
    if (at.empty()) {
        d.alt = -32768;
    } else {
        // (OK refused a value out of range before.)
        const double a = vb::val(at) * core::alt_fak;
        d.alt = (a > -32768 && a <= 32767) ? int16_t(vb::cint(a)) : int16_t(0);
    }

    // A new entry sits one past the last. A key that another waypoint has goes to the duplicate
    // dialog: keeping the old one drops the edit; taking the new one deletes the old one at the end
    // and moves its route visits to the edited waypoint.
    const bool is_new = core::wayp_akt == core::wayp_anz + 1;
    if (is_new && !core::wayp_room(1)) {
        // The table is full: nothing is stored, the dialog stays open with what was typed.
        core::wayp_full_report_none();
        return;
    }
    std::string key_replace;
    int delete_old = -1;
    if (other >= 0) {
        core::wayp_rec copy = std::as_const(wayp)[other];
        const int ans = einfueg_q_fill(copy, d, core::wayp_akt);
        if (ans == 0) {
            closing();
            return;
        }
        if (ans == 1) {
            key_replace = core::wayp_name(other);
            delete_old = other;
        }
    }

    // Both coordinates are needed, except for a route-only waypoint (comment beginning "@") and for
    // an existing one whose position was not touched.
    const bool pos_empty = vb::trim(text(lat)).empty() || vb::trim(text(lon)).empty();
    if (pos_empty && vb::left(d.comment, 1) != "@" && (edit_state >= 2 || is_new)) {
        platform::msgbox(core::lang_text(4310), platform::vbCritical);
        return;
    }

    // A new entry gets its slot at the end of the table; an existing one leaves the list until its
    // new line is added below.
    const int akt = core::wayp_akt;
    if (is_new) {
        core::wayp_add(core::wayp_rec());   // entry akt
        if (key_replace.empty()) key_replace = core::wayp_key(d.name.str(), d.comment);
    } else {
        // The routes follow the edited waypoint's own key to its new one, also when it takes
        // the place of a waypoint of the same key (whose key is the new one anyway): else its
        // route visits would be left with a key that no waypoint has.
        key_replace = core::wayp_name(akt);
        for (int l = 0; l < core::wayp_box.count() && l <= core::wayp_anz; ++l)
            if (core::wayp_box.item_data(l) == akt) {
                core::wayp_box.remove_item(l);
                break;
            }
    }
    core::wayp_changed = true;   // from the first change on, whatever stops the steps below

    // Name, comment, proximity (negative while switched off), altitude, and symbol and display mode
    // when the receiver type has symbols.
    core::wayp_rec& w = wayp[akt];
    w.set_name(d.name.str());
    w.set_comment(d.comment);
    // What the user did not touch keeps its value: the proximity of a receiver type without
    // proximity (the dialog shows none, and its value would be one left from an earlier opening),
    // and a symbol the current symbol set lacks (the list then has no entry chosen).
    if (core::gar_prox && (prox_changed || is_new)) {
        int pv = std::clamp<int>(prox_val, 0, 999);
        w.prox = int16_t(Prox_akt->isChecked() ? pv : -pv);
    }
    w.alt = d.alt;
    if (core::gar_symb != 0) {
        if (symb_changed || is_new) w.symb = int16_t(symb->currentIndex() >= 0 ? symb->currentData().toInt() : 0);
        if (mode_changed || is_new)
            w.disp_mode = int16_t(Symbmode[1]->isChecked() ? 1 : Symbmode[2]->isChecked() ? 2 : 0);
    }

    // Only a changed position is stored, with its distance and bearing from the reference point and
    // the time of the change.
    if (edit_state >= 2) {
        core::pos_rec p = w.pos();
        geo::grid_text_to_pos(text(zone), lon_t, lat_t, p);
        w.set_pos(p);
        geo::dist_dir_int(w.pos(), core::refp_pos, w.dist, w.bear);
        w.draw_x = 0;
        w.time = int32_t(vb::clng((vb::now() - core::time_base) * 86400.0));
    }

    // The position texts are read: from here on positions are written whole (the list line).
    geo::wp_relativ = 0;

    // The waypoint's new list line becomes the chosen one; the list has unsaved changes.
    const int line = core::wayp_box.add_item(core::wayp_line(akt, true), akt, true);
    core::wayp_box.set_list_index(line);

    // With no reference point chosen yet this waypoint becomes it; when it is the reference point,
    // the distances follow its new position.
    const std::string box = core::hooks.refp_box_text ? core::hooks.refp_box_text() : std::string();
    if (vb::trim(box).empty()) {
        if (core::hooks.refp_box_set) core::hooks.refp_box_set(text(nam));
        core::refp.name = text(nam);
        core::refp_pos = d.pos;
        core::refp_dist_update();
    }
    if (w.name() == core::refp.name.str()) {
        core::refp_pos = w.pos();
        core::refp_dist_update();
    }

    // Routes that visit the old key take the new one. Only whole tokens are the key: a
    // longer key that merely begins with it ("WP1   @ABC") is another waypoint's.
    const std::string new_key = core::wayp_name(akt);
    if (new_key != key_replace) {
        std::string numbers;
        for (int r = 0; r <= core::rou_anz; ++r) {
            core::rou_rec& ro = core::rou.at(size_t(r));
            if (!core::route_has_key(ro.keys, key_replace)) continue;
            std::string out;
            for (core::Tokens tokens(ro.keys, '$'); !tokens.empty();) {
                std::string t(tokens.next());
                if (t == key_replace) {
                    t = new_key;
                    numbers += "," + vb::trim(vb::str(r + 1));
                }
                out += t + "$";
            }
            ro.keys = out;
        }
        if (!numbers.empty())
            platform::msgbox(core::lang_text(4320, key_replace, numbers.substr(1), new_key), platform::vbExclamation);
    }

    // The route editor's waypoint list follows; with the editor open, a new waypoint may go into the
    // route at once.
    if (core::hooks.route_set_w_liste) core::hooks.route_set_w_liste(1);
    if (core::rou_win_open && is_new) {
        if (platform::msgbox(core::lang_text(4330, w.name()), platform::vbYesNo) == platform::vbYes)
            core::route_wp_add();
    }

    // The current waypoint is the one on the chosen list line.
    if (core::wayp_box.list_index() >= 0) core::wayp_akt = core::wayp_box.item_data(core::wayp_box.list_index());

    // Symbol, display mode and proximity may go to the other marked waypoints: one question each.
    if (!is_new && (core::gar_symb > 0 || core::gar_prox) && geo::map_mm_to_m(lat_t) == 0 &&
        geo::map_mm_to_m(lon_t) == 0) {
        const core::wayp_rec& s = std::as_const(wayp)[akt];
        int a_symb = 0, a_mode = 0, a_prox = 0;   // 0 not asked, vbYes / vbNo
        for (int l = 0; l <= core::wayp_anz && l < core::wayp_box.count(); ++l) {
            if (!core::wayp_box.selected(l)) continue;
            const int j = core::wayp_box.item_data(l);
            if (j == akt) continue;
            core::wayp_rec& o = wayp[j];
            if (core::gar_symb != 0 && symb_changed && o.symb != s.symb) {
                if (!a_symb) {
                    // the symbol as the symbol list shows it
                    a_symb = platform::msgbox(core::lang_text(4340, core::symb_text(s.symb)),
                                              platform::vbYesNo | platform::vbDefaultButton2);
                }
                if (a_symb == platform::vbYes) o.symb = s.symb;
            }
            if (core::gar_symb != 0 && mode_changed && o.disp_mode != s.disp_mode) {
                if (!a_mode)
                    a_mode = platform::msgbox(core::lang_text(4350, core::dspl_suffix(s.disp_mode)),
                                              platform::vbYesNo | platform::vbDefaultButton2);
                if (a_mode == platform::vbYes) o.disp_mode = s.disp_mode;
            }
            if (core::gar_prox && prox_changed && o.prox != s.prox) {
                if (!a_prox) {
                    std::string desc;
                    if (s.prox != 0)
                        desc = vb::format(std::abs(int(s.prox)) / core::einh_fak * 100, "0.0 ") + core::dist_unit;
                    if (s.prox < 1) desc = core::lang_text(4360, desc);
                    a_prox = platform::msgbox(core::lang_text(4370, desc),
                                              platform::vbYesNo | platform::vbDefaultButton2);
                }
                if (a_prox == platform::vbYes) o.prox = s.prox;
            }
        }
        if ((a_symb == platform::vbYes || a_mode == platform::vbYes || a_prox == platform::vbYes) &&
            core::hooks.wayp_sort && core::wayp_anz >= 0)
            core::hooks.wayp_sort();
    }

    // The waypoint the user chose to replace goes last, when its route visits have moved.
    if (delete_old >= 0) {
        wayp[delete_old].set_name("      ");
        core::wayp_loesch(delete_old);
    }

    // The dialog closes; the list repaints before the caller goes on.
    closing();
    platform::do_events();
}

// ---- key filters ---------------------------------------------------------------------------------

void WAYPOINT::nam_KeyPress(std::string& key, std::string& first)
{
    if (key == "\r") {
        key.clear();
        Abbr_Click();
        return;
    }
    core::key_umlaut(key, first);
    core::key_name_filter(key, false);
}

void WAYPOINT::kom_KeyPress(std::string& key, std::string& first)
{
    if (key == "\r") {
        key.clear();
        Abbr_Click();
        return;
    }
    if (key == "@") return;
    core::key_umlaut(key, first);
}

void WAYPOINT::pos_key(std::string& key, bool is_lat)
{
    if (key == "\r") {
        key.clear();
        Abbr_Click();
        return;
    }
    QLineEdit* f = is_lat ? lat : lon;
    const std::string t = text(f);
    const int caret = f->cursorPosition();
    if (key == " " && caret >= 2 && std::string("1234567890").find(t[size_t(caret - 1)]) != std::string::npos)
        key = ".";
    if (key == "." || key == ",") {
        auto has = [&](const std::string& m) { return t.find(m) != std::string::npos; };
        switch (geo::posform_sel) {
        case 0: key = has(".") ? kDeg : "."; break;
        case 1: key = !has(kDeg) ? kDeg : !has(".") ? "." : "'"; break;
        case 2: key = !has(kDeg) ? kDeg : !has("'") ? "'" : !has(".") ? "." : "\""; break;
        default: key = "."; break;
        }
    }
    const std::string from = "ewoOns", to = "EWEENS";
    if (key.size() == 1) {
        auto k = from.find(key[0]);
        if (k != std::string::npos) key = std::string(1, to[k]);
    }
    if ((is_lat && (key == "E" || key == "W")) || (!is_lat && (key == "N" || key == "S"))) {
        key.clear();
        platform::beep();
        return;
    }
    key = vb::ucase(key);
}

void WAYPOINT::lat_KeyPress(std::string& key) { pos_key(key, true); }
void WAYPOINT::lon_KeyPress(std::string& key) { pos_key(key, false); }

void WAYPOINT::rel_KeyPress(std::string& key)
{
    if (key == "\r") {
        key.clear();
        Abbr_Click();
        return;
    }
    if (key == ",") key = ".";
}

void WAYPOINT::zone_KeyPress(std::string& key)
{
    if (key == "\r") {
        key.clear();
        Abbr_Click();
        return;
    }
    if (key == " ") {
        key.clear();
        return;
    }
    key = vb::ucase(key);
}

// ---- plain fields --------------------------------------------------------------------------------

void WAYPOINT::nam_Change()
{
    if (own_write_) {
        nam_prev_ = text(nam);
        return;
    }
    // A pasted text passes the filter of typed keys as well (upper case, umlauts spelt out,
    // "-" for a blank and every character a name cannot hold); the characters that were there
    // before stay as they are.
    std::string t = text(nam);
    {
        const std::string& was = nam_prev_;
        size_t head = 0;
        while (head < t.size() && head < was.size() && t[head] == was[head]) ++head;
        size_t tail = 0;
        while (tail < t.size() - head && tail < was.size() - head &&
               t[t.size() - 1 - tail] == was[was.size() - 1 - tail])
            ++tail;
        const std::string added = t.substr(head, t.size() - head - tail);
        const std::string filtered = core::name_text_filter(added, false);
        if (filtered != added) {
            t = t.substr(0, head) + filtered + t.substr(t.size() - tail);
            ++own_write_;
            set_text(nam, t);
            nam->setCursorPosition(int(head + filtered.size()));
            --own_write_;
        }
        nam_prev_ = t;
    }
    if (t.size() > 6) {
        ++own_write_;
        if (text(kom).empty()) {
            set_text(kom, vb::mid(t, 7));
            set_text(nam, vb::left(t, 6));
        } else {
            set_text(nam, vb::left(t, 6));
            nam->setCursorPosition(6);
            platform::beep();
        }
        --own_write_;
        kom_Change();
    }
    OK->setEnabled(true);
}

void WAYPOINT::kom_Change()
{
    const std::string t = text(kom);
    kom_b->setText(platform::to_q(core::lang_text(vb::left(t, 1) == "@" ? 4260 : 180)));
    const bool two = t.size() > 16;
    if (two != kom_two_lines_) {
        kom_two_lines_ = two;
        const int caret = kom->cursorPosition();
        const int h = two ? platform::twips_to_px_y(750) : nam_h_;
        const int bottom = nam_y_ + nam_h_;
        kom->setGeometry(kom->x(), two ? bottom - h : nam_y_, kom->width(), h);
        kom->setCursorPosition(caret);
    }
    platform::set_back_color(kom, t.size() > 40 ? kYellow : kWhite);
    if (!own_write_) OK->setEnabled(true);
}

void WAYPOINT::alt_feld_Change()
{
    if (!own_write_) OK->setEnabled(true);
}

void WAYPOINT::symb_Click()
{
    if (own_write_) return;
    symb_changed = true;
    OK->setEnabled(true);
}

void WAYPOINT::Symbmode_Click(int)
{
    if (own_write_) return;
    mode_changed = true;
    OK->setEnabled(true);
}

void WAYPOINT::Prox_akt_Click()
{
    const bool on = Prox_akt->isChecked();
    Prox_feld->setVisible(on);
    prox_km->setVisible(on);
    prox_changed = true;
    OK->setEnabled(true);
}

void WAYPOINT::Prox_feld_Change()
{
    guarded("prox_feld_change", [&] {
        if (own_write_) {
            // the program's own text is never out of range
            platform::set_back_color(Prox_feld, kWhite);
            return;
        }
        OK->setEnabled(true);
        int c = kWhite;
        if (prox_typing) {
            // A number beyond any range ("1e400") counts as too large (or too small), as 120 km
            // does: the field turns red and OK stores the limit, never the value it held before.
            const std::string t = geo::dec_point(text(Prox_feld));
            double v;
            try {
                v = vb::val(t);
            } catch (const vb::Error&) {
                v = vb::trim(t).rfind('-', 0) == 0 ? -HUGE_VAL : HUGE_VAL;
            }
            const double pv = mm_mode() ? v * double(core::massstab) / 100000.0 : v * core::einh_fak / 100.0;
            const long r = vb::clng(std::clamp(pv, -32768.0, 32767.0));
            if (r < 0 || r > 999) c = kRed;
            prox_val = int16_t(r);
        }
        platform::set_back_color(Prox_feld, c);
        prox_changed = true;
    });
}

// The proximity as fill wrote it (kilometres) becomes the value edited and is shown again in the
// field's unit, white.
void WAYPOINT::prox_show_filled()
{
    if (!core::gar_prox) return;
    prox_val = int16_t(vb::cint(vb::val(geo::dec_point(text(Prox_feld))) * 10));
    wp_show_prox();
}

void WAYPOINT::wp_show_prox()
{
    if (!core::gar_prox) return;
    const double k = prox_val / 10.0;
    ++own_write_;
    if (mm_mode()) set_text(Prox_feld, vb::format(k / double(core::massstab) * 1000000.0, "0"));
    else set_text(Prox_feld, vb::format(k / core::einh_fak * 1000.0, "0.0"));
    --own_write_;
    platform::set_back_color(Prox_feld, kWhite);
}

// ---- position entry ----------------------------------------------------------------------------

bool WAYPOINT::pos_parse(core::pos_rec& out)
{
    return geo::grid_text_to_pos(text(zone), text(lon) + kTab + text(lon_rel), text(lat) + kTab + text(lat_rel), out);
}

bool WAYPOINT::typed_pos(core::pos_rec& out)
{
    if (text(lat).empty() || text(lon).empty()) return false;
    if (geo::pos_text_fault(text(zone), text(lon) + kTab + text(lon_rel), text(lat) + kTab + text(lat_rel)) !=
        geo::PosTextFault::none)
        return false;
    return pos_parse(out);
}

void WAYPOINT::nearest_hide()
{
    for (int k = 0; k < 3; ++k) naechst_key[k].clear();
    for (QLabel* l : naechst) l->setVisible(false);
}

// Writes a position into the fields, split at the default prefixes when relative entry is on.
void WAYPOINT::pos_write(const core::pos_rec& p)
{
    std::string z, lo, la, m, r;
    geo::pos_to_grid_text(p, z, lo, la, 0);
    ++own_write_;
    set_text(zone, z);
    split_tab(lo, m, r);
    set_text(lon, m);
    set_text(lon_rel, r);
    split_tab(la, m, r);
    set_text(lat, m);
    set_text(lat_rel, r);
    --own_write_;
}

void WAYPOINT::ok_edited()
{
    OK->setEnabled(true);
    OK->setText(platform::to_q(core::lang_text(30) + " !"));
}

void WAYPOINT::hint_renew_zone()
{
    const int f = geo::posform_sel;
    std::string h;
    if (f == 3 || f == 4) {
        // A zone text that names no zone (empty, 0, 99) has no meridian to show.
        if (geo::pos_text_fault(text(zone), text(lon) + kTab + text(lon_rel), text(lat) + kTab + text(lat_rel)) ==
            geo::PosTextFault::zone) {
            zone_halt->clear();
            return;
        }
        const double z = vb::val(vb::left(text(zone), 2));
        h = core::lang_text(4240) + " " + vb::cstr(z) + " : " + vb::cstr(z * 6 - 183) + kDeg + " " + kPlusMinus + "3" +
            kDeg;
    } else if (f == 7) {
        const double z = vb::val(text(zone));
        static const char* names[] = {" Nord", " Centrale", " Sud", " Corse"};
        if (z == 1 || z == 2 || z == 3 || z == 4) h = core::lang_text(4240) + " " + vb::cstr(z) + names[int(z) - 1];
        else h = core::lang_text(4240) + " 2?";
    } else {
        return;
    }
    if (geo::zone_sel >= 1) h = core::lang_text(4290, h);
    zone_halt->setText(platform::to_q(h));
}

void WAYPOINT::hint_renew_gk()
{
    if (geo::posform_sel != 5) return;
    // An easting that is no number has no zone digit.
    if (geo::pos_text_fault(text(zone), text(lon) + kTab + text(lon_rel), text(lat) + kTab + text(lat_rel)) ==
        geo::PosTextFault::east) {
        zone_halt->clear();
        return;
    }
    const double z = vb::val(vb::left(text(lon), 1));
    std::string h = core::lang_text(4240) + " " + vb::cstr(z) + " : " + vb::cstr(z * 3) + kDeg + " " + kPlusMinus +
                    "1.5" + kDeg;
    if (geo::zone_sel >= 1) h = core::lang_text(4290, h);
    zone_halt->setText(platform::to_q(h));
}

void WAYPOINT::lat_Change()
{
    guarded("lat_Change", [&] { main_change(lat); });
}
void WAYPOINT::lon_Change()
{
    guarded("lon_Change", [&] {
        hint_renew_gk();
        main_change(lon);
    });
}
void WAYPOINT::zone_Change()
{
    guarded("zone_Change", [&] {
        hint_renew_zone();
        main_change(zone);
    });
}

void WAYPOINT::main_change(QLineEdit* field)
{
    if (edit_state == -1 || own_write_ || !pos_typing) return;
    if (!relativ->isChecked()) {
        edit_state = 2;
        wp_show_relpos();
        wp_show_nearest();
        ok_edited();
        return;
    }
    // Relative entry: the typed text is a new prefix; the position stays.
    core::pos_rec p{};
    bool have = false;
    if (edit_state == 3) {
        edit_state = 2;
        have = geo::grid_text_to_pos(geo::wp_default_zone, geo::wp_default_lon + kTab + text(lon_rel),
                                     geo::wp_default_lat + kTab + text(lat_rel), p);
        geo::wp_relativ = 0;
        if (have) geo::pos_to_grid_text(p, full_zone_, full_lon_, full_lat_, 0);
        geo::wp_relativ = 1;
    } else {
        geo::wp_relativ = 0;
        have = geo::grid_text_to_pos(full_zone_, full_lon_, full_lat_, p);
        geo::wp_relativ = 1;
    }
    if (field == lat) geo::wp_default_lat = text(lat);
    else if (field == lon) geo::wp_default_lon = text(lon);
    else geo::wp_default_zone = text(zone);
    // A kept position that names no place gives nothing to measure from (never from 0/0).
    if (!have) return;
    std::string z, lo, la, m, r;
    geo::pos_to_grid_text(p, z, lo, la, 0);
    ++own_write_;
    split_tab(lo, m, r);
    set_text(lon_rel, r);
    split_tab(la, m, r);
    set_text(lat_rel, r);
    --own_write_;
}

void WAYPOINT::lat_rel_Change()
{
    guarded("lat_rel_Change", [&] { rel_change(lat_rel); });
}
void WAYPOINT::lon_rel_Change()
{
    guarded("lon_rel_Change", [&] { rel_change(lon_rel); });
}

void WAYPOINT::rel_change(QLineEdit* field)
{
    if (rel_guard_) return;
    const std::string t = text(field);
    if (!t.empty() && t[0] != '+' && t[0] != '-') {
        rel_guard_ = true;
        set_text(field, "+" + t);
        field->setCursorPosition(field->text().size());
        rel_guard_ = false;
    }
    if (own_write_ || edit_state == -1 || !rel_typing) return;
    edit_state = 3;
    wp_show_relpos();
    wp_show_nearest();
    ok_edited();
}

void WAYPOINT::relativ_Click()
{
    guarded("relativ_Click", [&] {
        const bool on = relativ->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{Vorgabe, lat_rel, lon_rel, TT_lat_rel, TT_lon_rel})
            w->setVisible(on);
        for (QLineEdit* e : {lon, lat, zone}) platform::set_back_color(e, on ? core::back_col : kWhite);
        const int16_t saved = edit_state;
        edit_state = -1;
        core::pos_rec p{};
        if (on) {
            full_lon_ = text(lon);
            full_lat_ = text(lat);
            full_zone_ = text(zone);
            geo::wp_relativ = 0;
            const bool ok = !full_lat_.empty() && !full_lon_.empty() && pos_parse(p);
            geo::wp_relativ = 1;
            if (ok) pos_write(p);
        } else {
            geo::wp_relativ = 1;
            const bool ok = !text(lat).empty() && !text(lon).empty() && pos_parse(p);
            geo::wp_relativ = 0;
            if (ok) pos_write(p);
            ++own_write_;
            lat_rel->clear();
            lon_rel->clear();
            --own_write_;
        }
        edit_state = saved == 3 ? 2 : saved;
        QWidget* f = QApplication::focusWidget();
        const bool focused = f == lat || f == lon || f == zone;
        relativ->setText(platform::to_q(core::lang_text(focused ? 4270 : 4280)));
    });
}

void WAYPOINT::Vorgabe_Click()
{
    guarded("Vorgabe_Click", [&] {
        const std::string lo = text(lon), la = text(lat);
        if (lo.size() != la.size()) {
            geo::wp_default_lon = lo;
            geo::wp_default_lat = la;
        } else {
            const size_t n = caret_pos == 0 ? lo.size() : std::min<size_t>(size_t(caret_pos), lo.size());
            std::string completion;
            if (n > 0 && !is_unit_mark(la[n - 1]) && la.substr(0, n).find('.') == std::string::npos) {
                size_t k = n;
                while (k < la.size() && !is_unit_mark(la[k])) {
                    completion += "0";
                    ++k;
                }
                if (k < la.size()) completion += la[k];
            }
            geo::wp_default_lon = lo.substr(0, n) + completion;
            geo::wp_default_lat = la.substr(0, n) + completion;
        }
        geo::wp_default_zone = text(zone);
        const bool can = !geo::wp_default_lat.empty() && !geo::wp_default_lon.empty();
        relativ->setVisible(can);
        if (can) {
            if (relativ->isChecked()) {
                // Already on: split again at the new prefixes.
                relativ->setChecked(false);
                relativ_Click();
            }
            relativ->setChecked(true);
            relativ_Click();
        }
        caret_pos = 0;
    });
}

void WAYPOINT::pos_GotFocus(QLineEdit* f)
{
    if (f == lat || f == lon || f == zone) {
        pos_typing = true;
        platform::set_back_color(f, kWhite);
        if (relativ->isChecked()) relativ->setText(platform::to_q(core::lang_text(4270)));
    } else if (f == lat_rel || f == lon_rel) {
        pos_typing = rel_typing = true;
        f->selectAll();
    } else if (f == dist || f == bear) {
        dist_typing = true;
        f->selectAll();
    } else if (f == Prox_feld) {
        prox_typing = true;
        f->selectAll();
    } else if (f == nam || f == kom) {
        f->selectAll();
    } else if (f == Massstab_feld) {
        Massstab_feld_GotFocus();
    }
}

void WAYPOINT::pos_LostFocus(QLineEdit* f)
{
    if (f == lat || f == lon || f == zone) {
        pos_typing = false;
        if (relativ->isChecked()) {
            platform::set_back_color(f, core::back_col);
            relativ->setText(platform::to_q(core::lang_text(4280)));
        }
    } else if (f == lat_rel || f == lon_rel) {
        pos_typing = rel_typing = false;
    } else if (f == dist || f == bear) {
        dist_typing = false;
    } else if (f == Prox_feld) {
        prox_typing = false;
    } else if (f == Massstab_feld) {
        Massstab_feld_LostFocus();
    }
}

// ---- distance, bearing, nearest waypoints, scale -----------------------------------------------

void WAYPOINT::wp_show_relpos()
{
    guarded("wp_show_relpos", [&] {
        // Nothing is shown from a base point that is gone (a new, empty list has none) or for
        // texts that name no place.
        const auto show_nothing = [this] {
            ++own_write_;
            dist->clear();
            bear->clear();
            --own_write_;
        };
        if (!base_set()) wp_base = core::refp;
        if (!base_set()) {
            refp->setTitle(platform::to_q(core::lang_text(4209)));
            show_nothing();
            return;
        }
        refp->setTitle(platform::to_q(core::lang_text(2610, wp_base.name.str())));
        core::pos_rec p{};
        if (!typed_pos(p)) {
            show_nothing();
            return;
        }
        float d = 0, b = 0;
        geo::dist_dir(p, wp_base.pos, d, b);
        ++own_write_;
        if (d > 0.003f) set_text(bear, vb::format(b, "0.0"));
        else bear->clear();
        if (mm_mode()) set_text(dist, vb::format(double(d) * core::einh_fak / double(core::massstab) * 1000, "0"));
        else set_text(dist, vb::format(d, d >= 1 ? "0.00" : "0.000"));
        --own_write_;
    });
}

void WAYPOINT::wp_show_nearest()
{
    if (text(lat).empty() || text(lon).empty()) {
        nearest_hide();
        return;
    }
    if (nearest_running_) {
        nearest_restart_ = true;
        return;
    }
    nearest_running_ = true;
    platform::set_wait_cursor(true);
    try {
        // nothing nearest until a position could be read
        float best[3] = {1e9f, 1e9f, 1e9f};
        int idx[3] = {-1, -1, -1};
        do {
            nearest_restart_ = false;
            // A pass restarted for a text that names no place shows nothing, not what the
            // earlier pass had found so far.
            for (int k = 0; k < 3; ++k) {
                best[k] = 1e9f;
                idx[k] = -1;
            }
            core::pos_rec p{};
            if (!typed_pos(p)) break;
            double last = platform::mono_seconds();
            for (int i = 0; i <= core::wayp_anz && !nearest_restart_; ++i) {
                if (i == core::wayp_akt && edit_state < 2) continue;
                float d = 0;
                int16_t b = 0;
                geo::dist_dir_int(core::wayp[i].pos(), p, d, b);
                for (int k = 0; k < 3; ++k) {
                    if (best[k] > d) {
                        for (int m = 2; m > k; --m) {
                            best[m] = best[m - 1];
                            idx[m] = idx[m - 1];
                        }
                        best[k] = d;
                        idx[k] = i;
                        break;
                    }
                }
                // Typing goes on meanwhile; a newer call asks for a fresh start.
                if (platform::mono_seconds() - last > 0.05) {
                    platform::do_events();
                    last = platform::mono_seconds();
                }
            }
        } while (nearest_restart_);
        for (int k = 0; k < 3; ++k) {
            QLabel* l = naechst[size_t(k)];
            if (idx[k] < 0 || best[k] >= 1000) {
                l->setVisible(false);
                naechst_key[k].clear();
                continue;
            }
            const core::wayp_rec& w = std::as_const(core::wayp)[idx[k]];
            l->setText(
                platform::to_q(w.name() + vb::format(best[k], best[k] < 10 ? " 0.00 " : " 00.0 ") + core::dist_unit));
            l->setVisible(true);
            int c = core::back_col;
            if (best[k] < 0.01f) c = kRed;
            else if (best[k] >= 100 || idx[k] == core::wayp_akt) c = kYellow;
            platform::set_back_color(l, c);
            naechst_key[k] = core::wayp_name(idx[k]);
        }
        naechst[3]->setVisible(naechst[0]->isVisibleTo(this));
    } catch (const std::exception& e) {
        platform::report_error(e, "wp_show_nearest");
    }
    platform::set_wait_cursor(false);
    nearest_running_ = false;
}

void WAYPOINT::dist_Change()
{
    guarded("dist_Change", [&] {
        if (!own_write_ && dist_typing) bear_Change();
        // The colour follows every change, the program's writing too: a distance the program
        // shows never keeps the warning of one typed before.
        const double v = vb::val(geo::dec_point(text(dist)));
        // In map millimetres the thresholds count the length in the field's units on the ground
        // (kilometres for the user's distance unit), as the user reads the map.
        const double units = mm_mode() ? v * double(core::massstab) / 1000.0 / core::einh_fak : v;
        platform::set_back_color(dist, units >= 1000 ? kRed : units >= 100 ? kYellow : kWhite);
    });
}

void WAYPOINT::bear_Change()
{
    guarded("bear_Change", [&] {
        if (own_write_ || !dist_typing) return;
        if (!base_set()) wp_base = core::refp;
        // Without a base point there is nothing to measure from: the typed distance and bearing
        // are refused and the position stays as typed.
        if (!base_set()) {
            ++own_write_;
            dist->clear();
            bear->clear();
            --own_write_;
            platform::msgbox(core::lang_text(8820), platform::vbExclamation);
            return;
        }
        edit_state = 2;
        geo::GetDistFields f;
        f.dist = text(dist);
        f.bear = text(bear);
        f.scale_mm = mm_mode();
        f.base = wp_base.pos;
        f.zone = text(zone);
        f.lon = text(lon);
        f.lon_rel = text(lon_rel);
        f.lat = text(lat);
        f.lat_rel = text(lat_rel);
        geo::get_dist(f);
        ++own_write_;
        set_text(zone, f.zone);
        set_text(lon, f.lon);
        set_text(lon_rel, f.lon_rel);
        set_text(lat, f.lat);
        set_text(lat_rel, f.lat_rel);
        --own_write_;
        wp_show_nearest();
        ok_edited();
    });
}

void WAYPOINT::Massstab_akt_Click()
{
    const std::string unit = mm_mode() ? "mm" : core::dist_unit;
    dist_km->setText(platform::to_q(unit));
    prox_km->setText(platform::to_q(unit));
    Massstab_feld->setVisible(mm_mode());
    wp_show_relpos();
    wp_show_prox();
}

void WAYPOINT::Massstab_feld_Change()
{
    if (own_write_) return;
    const int32_t s = geo::scale_parse(text(Massstab_feld));
    if (s <= 0) return;
    if (relativ->isChecked()) {
        relativ->setChecked(false);
        relativ_Click();
    }
    core::massstab = s;
    wp_show_relpos();
    wp_show_prox();
}

void WAYPOINT::Massstab_feld_GotFocus()
{
    const std::string t = text(Massstab_feld);
    if (t.size() < 4) return;
    auto blank = t.find(' ', 4);
    const int end = blank == std::string::npos ? int(t.size()) : int(blank);
    Massstab_feld->setSelection(4, end - 4);
}

void WAYPOINT::Massstab_feld_LostFocus()
{
    ++own_write_;
    set_text(Massstab_feld, geo::scale_text(int32_t(core::massstab)));
    --own_write_;
}

void WAYPOINT::naechst_Click(int index)
{
    if (index >= 0 && index <= 2) {
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (core::wayp_name(i) == naechst_key[index]) {
                wp_base.name = vb::left(naechst_key[index], 6);
                wp_base.pos = core::wayp[i].pos();
            }
    } else if (index == 3) {
        wp_base = core::refp;
    }
    lon->setFocus();
    platform::do_events();
    wp_show_relpos();
}

void WAYPOINT::naechst_DblClick(int index)
{
    wp_base = core::refp;
    if (index < 0 || index > 2) return;
    if (OK->isEnabled() &&
        platform::msgbox(core::lang_text(4300), platform::vbOKCancel | platform::vbDefaultButton2) != platform::vbOK)
        return;
    nam->setFocus();
    const std::string key = naechst_key[index];
    for (int l = 0; l < core::wayp_box.count(); ++l) {
        const int j = core::wayp_box.item_data(l);
        if (j < 0 || j > core::wayp_anz || core::wayp_name(j) != key) continue;
        core::wayp_box.set_list_index(l);
        core::wayp_box.set_selected(l, true);
        const int16_t saved = edit_state;
        edit_state = -1;
        fill(j);
        prox_show_filled();
        edit_state = saved < 1 ? saved : 1;
        symb_changed = mode_changed = prox_changed = false;
        break;
    }
    OK->setEnabled(false);
    wp_show_relpos();
    wp_show_nearest();
}

// ---- events --------------------------------------------------------------------------------------

bool WAYPOINT::eventFilter(QObject* o, QEvent* e)
{
    for (int k = 0; k < int(naechst.size()); ++k) {
        if (o != naechst[size_t(k)]) continue;
        if (e->type() == QEvent::MouseButtonPress) naechst_Click(k);
        else if (e->type() == QEvent::MouseButtonDblClick) naechst_DblClick(k);
        return QDialog::eventFilter(o, e);
    }
    auto* f = qobject_cast<QLineEdit*>(o);
    if (!f) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) pos_GotFocus(f);
    else if (e->type() == QEvent::FocusOut) pos_LostFocus(f);
    else if ((e->type() == QEvent::MouseButtonRelease) && (f == lat || f == lon)) {
        caret_pos = int16_t(f->cursorPosition());
    } else if (e->type() == QEvent::KeyRelease && (f == lat || f == lon)) {
        caret_pos = int16_t(f->cursorPosition());
    } else if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        std::string key;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            key = "\r";
        } else {
            QString t = ke->text();
            if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return false;
            // Alt with a letter that no shown button or box takes (their accelerators never get
            // here) types nothing; Ctrl+Alt stands for AltGr on some keyboards and types.
            const Qt::KeyboardModifiers m = ke->modifiers();
            if ((m & Qt::AltModifier) && !(m & Qt::ControlModifier)) return true;
            // Ctrl with a key is the field's own command (select all, copy, paste), never text.
            if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier)) return false;
            key = platform::from_q(t.left(1));
            // a character of another script that no number holds (the Arabic thousands
            // separator or comma) is refused in the number fields, not kept as "?"
            const bool number_field = f == lat || f == lon || f == zone || f == lat_rel || f == lon_rel ||
                                      f == dist || f == bear || f == Prox_feld;
            if (number_field && key == "?" && t.at(0) != QLatin1Char('?')) {
                platform::beep();
                return true;
            }
        }
        std::string first;
        if (f == nam) nam_KeyPress(key, first);
        else if (f == kom) kom_KeyPress(key, first);
        else if (f == lat) lat_KeyPress(key);
        else if (f == lon) lon_KeyPress(key);
        else if (f == zone) zone_KeyPress(key);
        else if (f == lat_rel || f == lon_rel || f == dist || f == bear || f == Prox_feld) rel_KeyPress(key);
        else if (key == "\r") return true;
        if (!first.empty() || !key.empty()) f->insert(platform::to_q(first + key));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void WAYPOINT::reject() { Abbr_Click(); }

void wayp_dialog(int index)
{
    WAYPOINT& d = WAYPOINT::instance();
    if (index >= 0 && index <= core::wayp_anz) d.fill(index);
    else d.fill_new();
    platform::show_modal(&d);
}

void wayp_dialog_at(const core::pos_rec& p)
{
    wp_relativ_keep = false;
    WAYPOINT& d = WAYPOINT::instance();
    d.fill_new(&p);
    platform::show_modal(&d);
}

void WAYPOINT::fill_fields(const WpDialogFields& f)
{
    ++own_write_;
    set_text(nam, f.nam);
    set_text(kom, f.kom);
    set_text(zone, f.zone);
    set_text(lat, f.lat);
    set_text(lon, f.lon);
    set_text(lat_rel, f.lat_rel);
    set_text(lon_rel, f.lon_rel);
    set_text(dist, f.dist);
    set_text(bear, f.bear);
    Prox_akt->setChecked(f.prox_on);
    set_text(Prox_feld, f.prox);
    Prox_feld->setVisible(f.prox_on);
    prox_km->setVisible(f.prox_on);
    set_text(alt_feld, f.alt);
    Dat->setText(platform::to_q(f.dat));
    dat_type->setText(platform::to_q(f.dat_type));
    zone_halt->setVisible(f.zone_hint);
    if (f.caret_at_end) {
        lat->setCursorPosition(lat->text().size());
        lon->setCursorPosition(lon->text().size());
    }
    wp_symb_combo_fill(f.symb_from, *symb, std::vector<QAbstractButton*>(Symbmode.begin(), Symbmode.end()));
    if (f.symb_from < 0) Symbmode[0]->setChecked(true);
    --own_write_;
    if (!f.relativ_keep) wp_relativ_keep = false;
    OK->setEnabled(f.ok_enabled);
}

void WAYPOINT::fields_read(WpDialogFields& f) const
{
    f.nam = text(nam);
    f.kom = text(kom);
    f.zone = text(zone);
    f.lat = text(lat);
    f.lon = text(lon);
    f.lat_rel = text(lat_rel);
    f.lon_rel = text(lon_rel);
    f.dist = text(dist);
    f.bear = text(bear);
    f.prox_on = Prox_akt->isChecked();
    f.prox = text(Prox_feld);
    f.alt = text(alt_feld);
    f.ok_enabled = OK->isEnabled();
}

void wp_dialog_show(WpDialogFields& f)
{
    WAYPOINT& d = WAYPOINT::instance();
    d.fill_fields(f);
    platform::show_modal(&d);
    d.fields_read(f);
}

void such_show() { platform::show_modal(&such::instance()); }

void edit_install()
{
    platform::windows_on_screen_install();
    einfueg_q_install();
    choosers_install();
    routen_install();
}

void waypoint_reset()
{
    WAYPOINT::unload();
    wp_base = core::refp_rec();
    wp_relativ_keep = false;
    wp_win_loaded = false;
    geo::wp_relativ = 0;
    geo::wp_default_zone.clear();
    geo::wp_default_lon.clear();
    geo::wp_default_lat.clear();
    wp_symb_combo_reset();
}

}   // namespace edit
