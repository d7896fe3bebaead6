/*
 * Builds the search dialog and runs a search over the main waypoint list box. OK_Click reads the
 * options, spells the search text and each line's waypoint name and comment the same way, and sets
 * or adds each line's marking. About once a second it widens a progress bar drawn by paintEvent
 * and lets events run, so that Abbr can set stop and end the loop early. Afterwards it reports the
 * count or the stop, shows OK again and makes the last hit current. The event filter sends every
 * printable key of the text box through stext_KeyPress.
 */
#include "edit/such.h"

#include "edit/hooks.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "core/name_charset.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace edit {

such::such()
{
    setObjectName("such");
    setProperty("Form", "such");
    setProperty("Tag", "4050");
    setModal(true);
    stext = new QLineEdit(this);
    stext->setObjectName("stext");
    stext->setGeometry(12, 12, 300, 24);
    stext->installEventFilter(this);
    const char* ntags[2] = {"4051", "4052"};
    for (int i = 0; i < 2; ++i) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QString("nam_%1").arg(i));
        c->setProperty("Tag", ntags[i]);
        c->setGeometry(12, 48 + 24 * i, 200, 22);
        connect(c, &QCheckBox::clicked, this, [this, i] { nam_Click(i); });
        nam.push_back(c);
    }
    nam[0]->setChecked(true);
    // Radio buttons are exclusive per parent, so this extra parent makes the two Anf options a
    // group of their own.
    auto* group = new QWidget(this);   // the two options form their own group
    group->setGeometry(220, 48, 200, 48);
    const char* atags[2] = {"4053", "4054"};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(group);
        r->setObjectName(QString("Anf_%1").arg(i));
        r->setProperty("Tag", atags[i]);
        r->setGeometry(0, 24 * i, 200, 22);
        Anf.push_back(r);
    }
    Anf[0]->setChecked(true);
    mark = new QCheckBox(this);
    mark->setObjectName("mark");
    mark->setProperty("Tag", "4055");
    mark->setGeometry(12, 100, 400, 22);
    OK = new QPushButton(this);
    OK->setObjectName("OK");
    OK->setProperty("Tag", "30");
    OK->setGeometry(212, 132, 100, 28);
    OK->setDefault(true);
    Abbr = new QPushButton(this);
    Abbr->setObjectName("Abbr");
    Abbr->setProperty("Tag", "2350");
    Abbr->setGeometry(320, 132, 100, 28);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });
    resize(432, 172);
}

void such::Form_Load()
{
    // Aligns the dialog's right edge with the main window's right edge, at its top.
    if (const QWidget* m = hooks.main_window ? hooks.main_window() : nullptr)
        move(m->x() + m->width() - width(), m->y());
    core::form_texts_set(this);
    // The text box is one and a half lines of the font high.
    stext->resize(stext->width(), fontMetrics().height() * 3 / 2);
}

void such::Form_Activate()
{
    stext->setFocus();
    stext->selectAll();
}

int such::exec()
{
    // Focus and selection are set before each modal run, so typing replaces the last search text.
    Form_Activate();
    return QDialog::exec();
}

std::string such::stext_KeyPress(const std::string& key)
{
    // "@" goes in unchanged; any other key goes through key_umlaut, whose leading part in `first`
    // is inserted before the key.
    if (key == "@") return key;
    std::string k = key, first;
    core::key_umlaut(k, first);
    return first + k;
}

void such::nam_Click(int index)
{
    // Keeps at least one of name and comment checked: unchecking nam[0] while nam[1] is off checks
    // nam[1] (index 1 - 0).
    if (!nam[0]->isChecked() && !nam[1]->isChecked()) nam[size_t(1 - index)]->setChecked(true);
}

void such::Abbr_Click()
{
    // OK_Click's loop reads stop after do_events, so this ends a running search; reject routes
    // Escape and closing here too.
    stop = true;
    hide();
}

void such::OK_Click()
{
    stop = false;
    const std::string s = vb::trim(platform::from_q(stext->text()));
    // A blank search text does nothing and leaves the dialog open.
    if (s.empty()) return;
    const bool at_start = Anf[0]->isChecked();
    const bool in_name = nam[0]->isChecked();
    const bool in_comment = nam[1]->isChecked();
    const bool add = mark->isChecked();
    // OK stays hidden while do_events runs inside the loop, so it cannot start a second search.
    OK->setVisible(false);
    core::wp_select_busy = true;
    // The box spells what is typed in upper case with umlauts spelt out; names and comments are
    // compared spelt the same way, so that a comment in mixed case ("Basel Münster", from another
    // program's file) is found by "münster" as typed.
    std::string want, spelt;
    core::spell_upper(s, want);
    auto hit_in = [&](const std::string& text) {
        core::spell_upper(text, spelt);
        // At the start, the spelt text must begin with the spelt search text; otherwise it may
        // hold it anywhere.
        return at_start ? spelt.compare(0, want.size(), want) == 0 && spelt.size() >= want.size()
                        : spelt.find(want) != std::string::npos;
    };
    int hits = 0, last = 0;
    double tick = platform::mono_seconds();
    core::WaypListBox& box = core::wayp_box;
    const int n = std::min(core::wayp_anz, box.count() - 1);
    for (int i = 0; i <= n; ++i) {
        const int j = box.item_data(i);
        bool hit = false;
        // A line whose item data is no table index never counts as a hit.
        if (j >= 0 && j <= core::wayp_anz) {
            const core::wayp_rec& w = std::as_const(core::wayp)[j];
            if (in_name) hit = hit_in(w.name());
            if (!hit && in_comment) hit = hit_in(w.comment());
        }
        // Adding only marks hits and never unmarks; otherwise each line's marking becomes its hit,
        // written only when it differs.
        if (add) {
            if (hit && !box.selected(i)) box.set_selected(i, true);
        } else if (box.selected(i) != hit) {
            box.set_selected(i, hit);
        }
        if (hit) {
            ++hits;
            last = j;
        }
        // E.g. width 432, i 40, wayp_anz 80 gives a bar of 216 px.
        if (platform::mono_seconds() - tick >= 1.0) {
            tick = platform::mono_seconds();
            progress_w_ = core::wayp_anz > 0 ? int(double(width()) * i / core::wayp_anz) : width();
            update();
            platform::do_events();
            if (stop) break;
        }
    }
    progress_w_ = 0;
    update();
    hide();
    // On a stop a critical message; otherwise a text chosen by the hit count, filled with the
    // search text and the count.
    if (stop) platform::msgbox(core::lang_text(4060), platform::vbCritical);
    else
        platform::msgbox(core::lang_text(core::count_text(core::search_hits_texts, hits), s, vb::str(hits)),
                         platform::vbInformation);
    OK->setVisible(true);
    core::wp_select_busy = false;
    // Nothing found leaves the current waypoint as it was.
    if (hits > 0) core::wayp_akt = last;
    core::wp_count_show();
}

void such::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    // The bar fills the strip above the text box from the left.
    if (progress_w_ <= 0) return;
    QPainter p(this);
    p.fillRect(0, 0, progress_w_, stext->y(), palette().highlight());
}

bool such::eventFilter(QObject* o, QEvent* e)
{
    if (o == stext && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        QString t = ke->text();
        // Control characters and DEL go on to the line edit (false), so editing keys still work; a
        // printable key is replaced by stext_KeyPress's result and consumed.
        if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return false;
        stext->insert(platform::to_q(stext_KeyPress(platform::from_q(t.left(1)))));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void such_reset() { such::unload(); }

}   // namespace edit
