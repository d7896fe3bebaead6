/*
 * Builds two modal dialogs; each widget's caption number is kept in its Tag, and form_texts_set
 * runs once all widgets exist. T_to_R offers two radio options, two name fields and a limit in
 * metres, and is accepted only when track_route_limit takes the limit. Cancelling empties the nam
 * field, so the caller sees an empty name. Typed characters in both name fields pass eventFilter
 * and the two KeyPress filters, while pasted text passes core::name_text_filter through the
 * textEdited handler. T_to_R2 shows a note and four radio buttons and reports the checked one
 * through choice(); it can only be closed as accepted.
 */
#include "map/window/t_to_r.h"

#include "core/lang.h"
#include "core/name_charset.h"
#include "map/window/track_route.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace map {

namespace {

// Centres a dialog on the whole screen.
void center_on_screen(QWidget* w)
{
    // Uses the primary screen's full geometry; with no screen the dialog stays where it is.
    if (QScreen* sc = QGuiApplication::primaryScreen()) {
        const QRect a = sc->geometry();
        w->move(a.x() + (a.width() - w->width()) / 2, a.y() + (a.height() - w->height()) / 2);
    }
}

// Labels are 22 pixels high, and a null tag leaves the Tag unset.
QLabel* label(QWidget* parent, const char* name, const char* tag, int x, int y, int w)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (tag) l->setProperty("Tag", tag);
    l->setGeometry(x, y, w, 22);
    return l;
}

QLineEdit* field(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setGeometry(x, y, w, 24);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const char* tag, int x, int y)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setProperty("Tag", tag);
    b->setGeometry(x, y, 100, 28);
    return b;
}

}   // namespace

// ---- T_to_R ----------------------------------------------------------------------------------------

T_to_R::T_to_R()
{
    setObjectName("T_to_R");
    setProperty("Form", "T_to_R");
    setProperty("Tag", "4080");
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setProperty("Tag", "4090");
    Frame1->setGeometry(12, 8, 456, 76);
    const char* tags[2] = {"4100", "4110"};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(Frame1);
        r->setObjectName(QString("erzeug_%1").arg(i));
        r->setProperty("Tag", tags[i]);
        r->setGeometry(12, 22 + 24 * i, 430, 22);
        erzeug.push_back(r);
    }
    // The first option is the default.
    erzeug[0]->setChecked(true);

    Label3 = label(this, "Label3", "4120", 12, 96, 300);
    Rounam = field(this, "Rounam", 320, 94, 148);
    Label_nam = label(this, "Label_nam", "4130", 12, 128, 300);
    nam = field(this, "nam", 320, 126, 148);
    Label1 = label(this, "Label1", "4140", 12, 160, 300);
    limit = field(this, "limit", 320, 158, 100);
    einh = label(this, "einh", nullptr, 428, 160, 40);
    einh->setText("m");
    // The name fields take at most 16 and 6 characters.
    Rounam->setMaxLength(16);
    nam->setMaxLength(6);
    Rounam->installEventFilter(this);
    nam->installEventFilter(this);
    // A pasted text passes the same filter as typed keys (the key filter sees no paste).
    for (QLineEdit* f : {nam, Rounam}) {
        // Only Rounam keeps blanks; for nam the filter is called with blank false.
        const bool blank = f == Rounam;
        connect(f, &QLineEdit::textEdited, this, [f, blank](const QString& q) {
            const std::string t = platform::from_q(q);
            const std::string filtered = core::name_text_filter(t, blank);
            if (filtered == t) return;
            // The caret moves back by as much as the filter shortened the text, then is clamped
            // into the new text.
            const int caret = f->cursorPosition() + int(filtered.size()) - int(t.size());
            f->setText(platform::to_q(filtered));
            f->setCursorPosition(std::clamp(caret, 0, int(f->text().size())));
        });
    }

    OK = button(this, "OK", "30", 250, 200);
    // Enter presses OK; Abbr is kept from becoming the default button.
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Abbr = button(this, "Abbr", "2350", 368, 200);
    Abbr->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });

    resize(480, 240);
    core::form_texts_set(this);
    center_on_screen(this);
}

std::string T_to_R::text(QLineEdit* f) const { return platform::from_q(f->text()); }
void T_to_R::set_text(QLineEdit* f, const std::string& s) { f->setText(platform::to_q(s)); }

void T_to_R::OK_Click()
{
    // A limit that is no number above 0 is refused in its field: the dialog stays open with the
    // text marked for a new one.
    float v = 0;
    // track_route_limit checks the limit text and writes the parsed number to v.
    if (!track_route_limit(text(limit), v)) {
        // Message 9800 names the field by Label1's caption.
        platform::msgbox(core::lang_text(9800, platform::from_q(Label1->text())), platform::vbCritical);
        limit->setFocus();
        limit->selectAll();
        return;
    }
    hide();
    done(QDialog::Accepted);
}

void T_to_R::Abbr_Click()
{
    // Clearing nam is how the caller can tell the dialog was cancelled.
    nam->clear();
    hide();
    done(QDialog::Rejected);
}

// Esc and closing the window both go through Abbr_Click.
void T_to_R::reject() { Abbr_Click(); }

std::string T_to_R::nam_KeyPress(const std::string& key)
{
    std::string k = key, first;
    // key_umlaut may give a first part, which is put in front of the filtered rest.
    core::key_umlaut(k, first);
    core::key_name_filter(k, false);   // a blank becomes "-" too
    return first + k;
}

std::string T_to_R::Rounam_KeyPress(const std::string& key)
{
    std::string k = key, first;
    core::key_umlaut(k, first);
    core::key_name_filter(k, true);
    return first + k;
}

bool T_to_R::eventFilter(QObject* o, QEvent* e)
{
    // A printable key is filtered character by character and the result is inserted; the event is
    // then consumed, so the raw key never reaches the field.
    if ((o == nam || o == Rounam) && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const QString t = ke->text();
        // Control keys (Enter, Esc, editing, moving) go on as they are.
        if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return false;
        std::string out;
        for (QChar ch : t) {
            const std::string key = platform::from_q(QString(ch));
            // Each field has its own filter.
            out += o == nam ? nam_KeyPress(key) : Rounam_KeyPress(key);
        }
        // A key that filters to nothing inserts nothing.
        if (!out.empty()) static_cast<QLineEdit*>(o)->insert(platform::to_q(out));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- T_to_R2 ---------------------------------------------------------------------------------------

T_to_R2::T_to_R2()
{
    setObjectName("T_to_R2");
    setProperty("Form", "T_to_R2");
    setProperty("Tag", "4080");
    setModal(true);

    anw = label(this, "anw", nullptr, 12, 8, 456);
    anw->setWordWrap(true);
    anw->setFixedHeight(44);
    // akt_1 and akt_2 carry no Tag.
    const char* tags[4] = {"4160", nullptr, nullptr, "4150"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(this);
        r->setObjectName(QString("akt_%1").arg(i));
        if (tags[i]) r->setProperty("Tag", tags[i]);
        r->setGeometry(12, 60 + 26 * i, 456, 22);
        akt.push_back(r);
    }
    akt[0]->setChecked(true);
    OK = button(this, "OK", "30", 368, 170);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });

    resize(480, 210);
    core::form_texts_set(this);
    center_on_screen(this);
}

// Returns the first checked option of 1 to 3, or 0.
int T_to_R2::choice() const
{
    for (int i = 1; i < 4; ++i)
        if (akt[size_t(i)]->isChecked()) return i;
    return 0;
}

void T_to_R2::OK_Click()
{
    hide();
    done(QDialog::Accepted);
}

// Closing the window counts as OK.
void T_to_R2::reject() { OK_Click(); }

void T_to_R2::keyPressEvent(QKeyEvent* e)
{
    // Escape is swallowed, so the dialog cannot be cancelled from the keyboard.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

}   // namespace map
