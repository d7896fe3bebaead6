/*
 * Builds the duplicate-waypoint question, filters what is typed into its name and comment fields,
 * and turns the user's answer into a number for the insertion. The constructor lays the controls
 * out from top to bottom by advancing `y`. Form_Activate then widens the dialog to fit the texts
 * of the current conflict; exec runs it before each modal show. einfueg_q_fill sets those texts
 * and shows the dialog again until the typed name is free, then packs the chosen option and the
 * two check boxes into one result. Each key typed into `nam` or `kom` passes through eventFilter,
 * which calls nam_KeyPress or kom_KeyPress and inserts their output at the caret.
 */
#include "edit/einfueg_q.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/times.h"
#include "core/hooks.h"
#include "core/waypoints.h"
#include "geo/sphere.h"
#include "core/name_charset.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>

namespace edit {

namespace {

constexpr int kYellow = 0x00FFFF;
constexpr int kWhite = 0xFFFFFF;
// The left edge of `entf` is this margin, and Form_Activate reads it back from there to size the
// dialog and place OK.
constexpr int kMargin = 12;

// The comment and altitude of a waypoint: the trimmed text, then, a blank apart, the altitude in
// the user's altitude unit when there is one.
std::string label_text(const std::string& text, int alt)
{
    std::string s = vb::trim(text);
    // -32768 means the waypoint has no altitude. Otherwise the stored value is divided by
    // core::alt_fak, formatted as a whole number and followed by the unit; an empty comment gets
    // no leading blank.
    if (alt != -32768) s += (s.empty() ? "" : " ") + vb::format(alt / core::alt_fak, "0") + " " + core::alt_unit;
    return s;
}

// One line describing a waypoint: name, comment and altitude; with `full` (a conflict of the
// insertion) also proximity and symbol; the time when `with_time`.
std::string describe(const std::string& name, const std::string& comment, int alt, int prox, int symb, int disp,
                     int32_t time, bool full, bool with_time)
{
    // The comment, altitude and unit text are all lowercased together.
    std::string s = vb::trim(name) + " " + vb::lcase(label_text(comment, alt));
    if (full && core::gar_prox && prox >= 1)
        s += " / Prox " + vb::format(prox * 100.0 / core::einh_fak, "0.0 ") + core::dist_unit;
    if (full && core::gar_symb != 0) {
        // vb::mid counts from 1, so display mode 0 gives "' ", 1 gives two blanks and 2 gives
        // "''"; any other mode adds no mark.
        std::string mark = (disp >= 0 && disp <= 2) ? vb::mid("'   ''", disp * 2 + 1, 2) : std::string();
        s += " " + vb::trim(core::symb_text(symb)) + mark;
    }
    if (with_time) {
        // a waypoint without a time has no kind of time to name
        const std::string kind = core::time_kind_text(time);
        // A time with an empty kind shows only its time text.
        s += " / " + (kind.empty() ? "" : kind + ": ") + core::time_text(time);
    }
    return s;
}

int text_width(const QWidget* w, const QString& s) { return w->fontMetrics().horizontalAdvance(s); }

}   // namespace

einfueg_q::einfueg_q()
{
    setObjectName("einfueg_q");
    setProperty("Form", "einfueg_q");
    setProperty("Tag", "170");
    setModal(true);

    int y = kMargin;
    entf = new QLabel(this);
    entf->setObjectName("entf");
    entf->setGeometry(kMargin, y, 400, 20);
    y += 26;
    // The third option has no tag because einfueg_q_fill sets its text for each conflict (2120 or
    // 2130).
    const char* tags[3] = {"210", "230", nullptr};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(this);
        r->setObjectName(QString("wp_sel_%1").arg(i));
        if (tags[i]) r->setProperty("Tag", tags[i]);
        r->setGeometry(kMargin, y, 420, 22);
        connect(r, &QRadioButton::clicked, this, [this, i] { wp_sel_Click(i); });
        wp_sel.push_back(r);
        y += 24;
        // Only options 0 and 1 get a description under them: `beschr_a` for the old waypoint and
        // `beschr_n` for the incoming one.
        if (i < 2) {
            QLabel*& l = i == 0 ? beschr_a : beschr_n;
            l = new QLabel(this);
            l->setObjectName(i == 0 ? "beschr_a" : "beschr_n");
            l->setGeometry(kMargin + 24, y, 400, 20);
            y += 26;
        }
    }
    // Nothing resets the options later, so every showing after the first starts with the previous
    // answer.
    wp_sel[0]->setChecked(true);

    neunam = new QWidget(this);
    neunam->setObjectName("neunam");
    neunam->setAutoFillBackground(true);
    neunam->setGeometry(kMargin + 24, y, 380, 58);
    platform::set_back_color(neunam, core::back_col);
    Bezeichnung1 = new QLabel(neunam);
    Bezeichnung1->setProperty("Tag", "190");
    Bezeichnung1->setGeometry(4, 2, 100, 18);
    Bezeichnung2 = new QLabel(neunam);
    Bezeichnung2->setProperty("Tag", "180");
    Bezeichnung2->setGeometry(112, 2, 260, 18);
    nam = new QLineEdit(neunam);
    nam->setObjectName("nam");
    nam->setGeometry(4, 28, 100, 24);
    nam->setAutoFillBackground(true);
    kom = new QPlainTextEdit(neunam);
    kom->setObjectName("kom");
    kom->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    kom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kom->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kom->setTabChangesFocus(true);
    // kom_Change falls back to this height when the comment becomes short again.
    kom_one_line_h_ = 24;
    kom->setGeometry(112, 28, 260, kom_one_line_h_);
    // These filters send typed characters through the KeyPress filters instead of letting the
    // fields insert them directly.
    nam->installEventFilter(this);
    kom->installEventFilter(this);
    connect(nam, &QLineEdit::textChanged, this, [this] { nam_Change(); });
    connect(kom, &QPlainTextEdit::textChanged, this, [this] { kom_Change(); });
    neunam->setVisible(false);
    y += 64;

    ohne = new QCheckBox(this);
    ohne->setObjectName("ohne");
    ohne->setProperty("Tag", "220");
    ohne->setGeometry(kMargin, y, 300, 22);
    connect(ohne, &QCheckBox::clicked, this, [this] { ohne_Click(); });
    y += 24;
    nur = new QCheckBox(this);
    nur->setObjectName("nur");
    nur->setGeometry(kMargin + 24, y, 300, 22);
    nur->setVisible(false);
    OK = new QPushButton(this);
    OK->setObjectName("OK");
    OK->setProperty("Tag", "30");
    // OK shares the row of `ohne`; its x of 0 is temporary, because Form_Activate moves it to the
    // right edge.
    OK->setGeometry(0, y - 6, 90, 28);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    y += 24 + kMargin;

    // The 460-pixel width is provisional and Form_Activate recomputes it from the texts.
    resize(460, y);
    core::form_texts_set(this);

    // Load: centred vertically on the screen.
    if (QScreen* sc = QGuiApplication::primaryScreen()) {
        QRect a = sc->availableGeometry();
        // Only the vertical position is set here; Form_Activate centres the dialog horizontally
        // once its width is known.
        move(x(), a.y() + (a.height() - height()) / 2);
    }
}

std::string einfueg_q::nam_text() const { return platform::from_q(nam->text()); }
void einfueg_q::set_nam_text(const std::string& s) { nam->setText(platform::to_q(s)); }
std::string einfueg_q::kom_text() const { return platform::from_q(kom->toPlainText()); }
void einfueg_q::set_kom_text(const std::string& s) { kom->setPlainText(platform::to_q(s)); }

int einfueg_q::choice() const
{
    for (int i = 0; i < int(wp_sel.size()); ++i)
        if (wp_sel[i]->isChecked()) return i;
    return -1;
}

void einfueg_q::Form_Activate()
{
    ohne->setChecked(false);
    // Wide enough for the wider description and the rename box, with the margin on both sides.
    int need = std::max({beschr_a->x() + text_width(beschr_a, beschr_a->text()),
                         beschr_n->x() + text_width(beschr_n, beschr_n->text()), neunam->x() + neunam->width(),
                         wp_sel[2]->x() + text_width(wp_sel[2], wp_sel[2]->text()) + 24});
    int w = need + entf->x();
    beschr_a->setFixedWidth(w - beschr_a->x());
    beschr_n->setFixedWidth(w - beschr_n->x());
    entf->setFixedWidth(w - 2 * entf->x());
    for (auto* r : wp_sel) r->setFixedWidth(w - r->x());
    resize(w, height());
    if (QScreen* sc = QGuiApplication::primaryScreen()) {
        QRect a = sc->availableGeometry();
        move(a.x() + (a.width() - width()) / 2, y());
    }
    OK->move(width() - OK->width() - entf->x(), OK->y());
}

void einfueg_q::wp_sel_Click(int index)
{
    if (index >= 0 && index < int(wp_sel.size())) wp_sel[index]->setChecked(true);
    // The rename box appears only for "keep both" and only while the name field is enabled; it is
    // disabled on a position conflict.
    neunam->setVisible(index == 2 && nam->isEnabled());
}

void einfueg_q::ohne_Click()
{
    nur->setVisible(ohne->isChecked());
    // `nur` is ticked on every click of `ohne`, including an untick. It only counts in the result
    // while `ohne` is checked.
    nur->setChecked(true);
}

void einfueg_q::OK_Click() { hide(); }

int einfueg_q::exec()
{
    // Running Form_Activate first makes the width match the texts that einfueg_q_fill has just
    // set.
    Form_Activate();
    return QDialog::exec();
}

std::string einfueg_q::nam_KeyPress(const std::string& key)
{
    std::string k = key, first;
    // key_umlaut may rewrite `k` and may put text to go before it into `first`; the caller inserts
    // `first` followed by the filtered key.
    core::key_umlaut(k, first);
    core::key_name_filter(k, false);   // a blank becomes "-" as well
    return first + k;
}

std::string einfueg_q::kom_KeyPress(const std::string& key)
{
    // "@" goes into the comment unchanged, without the umlaut handling.
    if (key == "@") return key;
    std::string k = key, first;
    core::key_umlaut(k, first);
    return first + k;
}

void einfueg_q::nam_Change()
{
    // set_nam_text fires textChanged again, and this flag stops that nested call from cutting the
    // name a second time.
    if (changing_) return;
    changing_ = true;
    std::string t = nam_text();
    // A name longer than six characters moves its overflow into an empty comment. "ABCDEFGH"
    // becomes name "ABCDEF" and comment "GH", and the caret is placed after the "G".
    if (t.size() > 6) {
        if (kom_text().empty()) {
            set_kom_text(vb::mid(t, 7));
            set_nam_text(vb::left(t, 6));
            kom->setFocus();
            QTextCursor c = kom->textCursor();
            c.setPosition(1);
            kom->setTextCursor(c);
        } else {
            // If the comment already has text, the extra characters are dropped, the caret goes to
            // the end and a beep sounds.
            set_nam_text(vb::left(t, 6));
            nam->setCursorPosition(6);
            platform::beep();
        }
    }
    platform::set_back_color(nam, nam_text().size() > 6 ? kYellow : kWhite);
    changing_ = false;
}

void einfueg_q::kom_Change()
{
    // A comment of 17 or more characters gets the two-line height of 750 twips converted to
    // pixels. An unchanged height returns early and leaves the layout alone.
    int h = kom_text().size() >= 17 ? platform::twips_to_px_y(750) : kom_one_line_h_;
    if (kom->height() == h) return;
    // The field keeps its bottom level with the name field's bottom, so it grows upwards.
    int bottom = nam->y() + nam->height();
    kom->setGeometry(kom->x(), bottom - h, kom->width(), h);
    // The rename box grows upwards into its caption row when the field needs two lines.
    if (kom->y() < 0) kom->move(kom->x(), 0);
}

void einfueg_q::type_at_caret(QWidget* field, const std::string& text)
{
    if (text.empty()) return;
    if (field == nam) nam->insert(platform::to_q(text));
    else kom->insertPlainText(platform::to_q(text));
}

bool einfueg_q::eventFilter(QObject* o, QEvent* e)
{
    if ((o == nam || o == kom) && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (o == kom && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) return true;   // one paragraph
        QString t = ke->text();
        // Control keys (editing, moving) go to the field as they are.
        if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return false;
        std::string out;
        // Each character of the event is filtered on its own and the results are inserted in one
        // step. Returning true keeps the field from also inserting the raw key.
        for (QChar ch : t) {
            std::string key = platform::from_q(QString(ch));
            out += o == nam ? nam_KeyPress(key) : kom_KeyPress(key);
        }
        type_at_caret(static_cast<QWidget*>(o), out);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- filling and showing ---------------------------------------------------------------------

int einfueg_q_fill(const core::wayp_rec& old, core::wp_in_rec& neu, int idx)
{
    einfueg_q& q = einfueg_q::instance();
    // The loop below may have turned the box yellow on an earlier conflict, so each call starts
    // with the normal colour again.
    platform::set_back_color(q.neunam, core::back_col);
    // "Do not ask again" is offered only to the insertion (idx < 0).
    q.ohne->setVisible(idx < 0);
    q.ohne->setChecked(false);
    q.nur->setVisible(false);
    q.nur->setText(platform::to_q(core::lang_text(2090, core::dist_unit)));

    float d = 0;
    int16_t bear = 0;
    geo::dist_dir_int(old.pos(), neu.pos, d, bear);
    // Two positions count as the same when core::pos_cell maps them to the same cell. Then the
    // distance line says so (2100); otherwise it gives the distance to two decimals.
    bool same = core::pos_cell(old.pos()) == core::pos_cell(neu.pos);
    q.entf->setText(
        platform::to_q(same ? core::lang_text(2100) : core::lang_text(2110, vb::format(d, "#0.00"), core::dist_unit)));

    // Same place under another name: "keep both" cannot rename the new waypoint, so the name field
    // is disabled.
    bool pos_conflict = same && old.name() != neu.name.str();
    q.wp_sel[2]->setText(platform::to_q(core::lang_text(pos_conflict ? 2120 : 2130)));
    q.nam->setEnabled(!pos_conflict);
    q.neunam->setVisible(!pos_conflict && q.choice() == 2);

    std::string caption;
    // In match mode (-2) the caption depends on whether the two points are more than 10 units
    // apart.
    if (idx == -2) caption = core::lang_text(d > 10.0 ? 2140 : 2150, neu.name.str());
    else if (pos_conflict) caption = core::lang_text(2160, vb::trim(old.name()), vb::trim(neu.name.str()));
    else caption = core::lang_text(2170, neu.name.str());
    q.setWindowTitle(platform::to_q(caption));

    // Proximity and symbol appear only for the insertion. The old waypoint always shows its time;
    // the new one shows it only for the insertion.
    q.beschr_a->setText(platform::to_q(
        describe(old.name(), old.comment(), old.alt, old.prox, old.symb, old.disp_mode, old.time, idx < 0, true)));
    // symb_disp keeps the symbol in its low byte and the display mode above it; for example 515
    // gives symbol 3 and mode 2.
    q.beschr_n->setText(platform::to_q(describe(neu.name.str(), neu.comment, neu.alt, neu.prox, neu.symb_disp & 255,
                                                neu.symb_disp / 256, neu.time, idx < 0, idx < 0)));

    std::string n = neu.name.str(), c = neu.comment;
    // The offered name and comment are adjusted to a free name before the first showing, leaving
    // entry idx out of the check.
    core::wayp_name_unique(n, c, idx);
    for (;;) {
        q.set_nam_text(n);
        q.set_kom_text(c);
        platform::show_modal(&q);
        n = q.nam_text();
        c = q.kom_text();
        // The loop ends only when the unique-name check leaves the trimmed first six typed
        // characters unchanged. Otherwise the dialog returns with the adjusted name, whatever
        // option was chosen.
        std::string typed = vb::trim(vb::left(n, 6));
        core::wayp_name_unique(n, c, idx);
        if (n == typed) break;
        // The typed name is taken: the dialog comes back with the next free one, in yellow.
        platform::set_back_color(q.neunam, 0x00FFFF);
    }
    // When no option is checked, the answer counts as 0, keeping the old waypoint.
    int choice = std::max(q.choice(), 0);
    if (!pos_conflict && choice == 2) {
        neu.name = n;
        neu.comment = c;
    }
    int o = q.ohne->isChecked() ? 1 : 0;
    int u = q.nur->isChecked() ? 1 : 0;
    // For example, option 1 with both boxes checked gives 1+3+3=7, `ohne` alone gives 4, and an
    // unchecked `ohne` makes `nur` irrelevant, giving 1.
    return choice + 3 * o + 3 * o * u;
}

void einfueg_q_install() { core::hooks.einfueg_q = einfueg_q_fill; }

// After unload, the next instance() call builds a fresh dialog.
void einfueg_q_reset() { einfueg_q::unload(); }

}   // namespace edit
