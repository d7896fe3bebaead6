/*
 * Builds and runs the receiver properties dialog, kept as a single instance. The constructor lays
 * out the controls, gives each one a "Tag" property, and connects their signals so that handlers
 * run only while fill is not running. gar_ident_Click identifies the receiver and builds the
 * message. It then calls fill, which copies gar_symb, gar_prox, gar_alt and the max_ counts into
 * the controls. Form_Activate then clears the change marks before the modal show. Each handler
 * writes its control back to those shared settings at once and sets a mark, and Command1_Click
 * acts on the marks, writes the settings and unloads the dialog.
 */
#include "link/garmin_prop.h"

#include "core/lang.h"
#include "link/ident.h"
#include "link/link.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <optional>

namespace rlink {

namespace {

// The warning look of the message label.
constexpr int warn_color = 0x00FFFF;   // yellow (BGR)

// A number text as a whole Integer: the text must be a number (blanks around it allowed);
// nullopt when it is not one or when it is beyond the 16-bit range.
std::optional<int> text_to_int(const QString& qs)
{
    // Accepts an optional sign, then digits with at most one dot, all after trimming: " 12 " gives
    // 12, while "12a", "1e3" and "--1" give nullopt.
    std::string s = vb::trim(platform::from_q(qs));
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digits = true;
        else if (s[i] == '.' && !dot) dot = true;
        else return std::nullopt;
    }
    // A lone sign or dot has no digit.
    if (!digits) return std::nullopt;
    try {
        return vb::cint(vb::val(s));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The leading number of a text (0 when there is none), rounded; nullopt beyond 16 bits.
std::optional<int> text_val(const QString& qs)
{
    try {
        // There is no shape check here, unlike text_to_int, so "12abc" still yields 12.
        return vb::cint(vb::val(platform::from_q(qs)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Selects a field's whole text when it gets the focus.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    // Returns false so the field still gets its focus event. selectAll is posted to run after that
    // event has been handled.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            if (auto* le = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, le, &QLineEdit::selectAll);
        return false;
    }
};

// The label is created without text.
QLabel* tagged_label(QWidget* parent, const char* tag)
{
    auto* l = new QLabel(parent);
    l->setProperty("Tag", tag);
    return l;
}

}   // namespace

// inst_ is cleared before done(), so a second unload, or a later reject, finds nothing to close.
// deleteLater keeps the object alive while Command1_Click, which calls this from the dialog's own
// button signal, is still running.
void Garmin_prop::unload()
{
    if (!inst_) return;
    Garmin_prop* d = inst_;
    inst_ = nullptr;
    d->done(QDialog::Accepted);
    d->deleteLater();
}

Garmin_prop::Garmin_prop()
{
    setObjectName("Garmin_prop");
    setProperty("Form", "Garmin_prop");
    setProperty("Tag", "7400");
    setModal(true);

    auto* v = new QVBoxLayout(this);
    msg = new QLabel(this);
    msg->setWordWrap(true);
    msg->setMinimumHeight(40);
    v->addWidget(msg);

    Frame1 = new QGroupBox(this);
    Frame1->setProperty("Tag", "7410");
    auto* f1 = new QVBoxLayout(Frame1);
    alt = new QCheckBox(Frame1);
    alt->setProperty("Tag", "7420");
    f1->addWidget(alt);
    // Button i stands for symbol set i, so the order in `symb` matches the gar_symb values that
    // fill checks.
    const char* symb_tags[] = {"7430", "7440", "7450"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(Frame1);
        r->setProperty("Tag", symb_tags[i]);
        f1->addWidget(r);
        symb.push_back(r);
        // toggled fires for the button switched off as well as for the one switched on. Passing
        // only `on` means one click makes one symb_Click call.
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !filling_) symb_Click(i);
        });
    }
    prox = new QCheckBox(Frame1);
    prox->setProperty("Tag", "7460");
    f1->addWidget(prox);
    v->addWidget(Frame1);

    Frame2 = new QGroupBox(this);
    Frame2->setProperty("Tag", "7470");
    auto* g = new QGridLayout(Frame2);
    auto* focus = new SelectOnFocus(this);
    // Six characters fit every 16-bit value, the longest being "-32768".
    auto field = [&](QLineEdit*& le, QLabel*& lab, const char* tag, int row) {
        lab = tagged_label(Frame2, tag);
        le = new QLineEdit(Frame2);
        le->setMaxLength(6);
        le->installEventFilter(focus);
        g->addWidget(lab, row, 0);
        g->addWidget(le, row, 1);
    };
    field(mwp, Label2, "7480", 0);
    field(mrou, Label3, "7490", 1);
    field(mwp_rou, Label4, "7500", 2);
    field(mprox, Label5, "7510", 3);
    field(mtrack, Label1, "7520", 4);
    v->addWidget(Frame2);

    alt_zeig = new QCheckBox(this);
    alt_zeig->setProperty("Tag", "7530");
    v->addWidget(alt_zeig);
    Label6 = tagged_label(this, "7540");
    v->addWidget(Label6);
    Command1 = new QPushButton(this);
    Command1->setProperty("Tag", "7550");
    Command1->setDefault(true);
    v->addWidget(Command1);

    // The dialog's own filling is not a change the user made.
    auto on_user = [this](auto* sender, auto signal, void (Garmin_prop::*slot)()) {
        connect(sender, signal, this, [this, slot] {
            if (!filling_) (this->*slot)();
        });
    };
    on_user(alt, &QCheckBox::toggled, &Garmin_prop::alt_Click);
    on_user(alt_zeig, &QCheckBox::toggled, &Garmin_prop::alt_zeig_Click);
    on_user(prox, &QCheckBox::toggled, &Garmin_prop::prox_Click);
    on_user(mwp, &QLineEdit::textChanged, &Garmin_prop::mwp_Change);
    on_user(mrou, &QLineEdit::textChanged, &Garmin_prop::mrou_Change);
    on_user(mwp_rou, &QLineEdit::textChanged, &Garmin_prop::mwp_rou_Change);
    on_user(mtrack, &QLineEdit::textChanged, &Garmin_prop::mtrack_Change);
    on_user(mprox, &QLineEdit::textChanged, &Garmin_prop::mprox_Change);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // Controls that come and go keep their place, so nothing moves under the mouse.
    for (QWidget* w : std::initializer_list<QWidget*>{mprox, Label5, Label6}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }

    // Form_Load
    core::form_texts_set(this);
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
}

void Garmin_prop::fill(const std::string& text, bool warning)
{
    // Without filling_, each setChecked or setText below would run its handler, set change marks
    // and rewrite settings. For example, mprox_Change would recompute gar_prox.
    filling_ = true;
    msg->setText(platform::to_q(text));
    msg->setAutoFillBackground(warning);
    if (warning) {
        QPalette p = msg->palette();
        p.setColor(QPalette::Window, platform::bgr(warn_color));
        msg->setPalette(p);
    }
    // A gar_symb outside 0..2 shows the first button. The global itself stays as it is, because
    // symb_Click is blocked during filling.
    int s = (gar_symb >= 0 && gar_symb <= 2) ? gar_symb : 0;
    symb[size_t(s)]->setChecked(true);
    prox->setChecked(gar_prox);
    mprox->setVisible(gar_prox);
    Label5->setVisible(gar_prox);
    mwp->setText(QString::number(max_wp));
    mprox->setText(QString::number(max_prox));
    mrou->setText(QString::number(max_rou));
    mwp_rou->setText(QString::number(max_wp_rou));
    mtrack->setText(QString::number(max_track));
    alt->setChecked(gar_alt);
    // The global alt_zeig is reset to gar_alt on every fill. That makes the condition on the next
    // line false, so Label6 always starts hidden.
    rlink::alt_zeig = gar_alt;
    this->alt_zeig->setChecked(rlink::alt_zeig);
    Label6->setVisible(!gar_alt && rlink::alt_zeig);
    filling_ = false;
    // The message wraps at the width of the frames below it; the window takes its final size
    // for that text now, before it is shown.
    const int w = std::max({Frame1->sizeHint().width(), Frame2->sizeHint().width(), Command1->sizeHint().width()});
    // A fixed width lets heightForWidth give the wrapped height. The floor of 40 matches the
    // minimum set in the constructor, and activate() applies both before adjustSize.
    msg->setFixedWidth(w);
    msg->setFixedHeight(std::max(40, msg->heightForWidth(w)));
    layout()->activate();
    adjustSize();
}

// This must come after fill, as gar_ident_Click does it, so that Command1_Click sees only changes
// made during this showing.
void Garmin_prop::Form_Activate() { symb_changed = option_changed = mprox_changed = false; }

void Garmin_prop::alt_Click()
{
    option_changed = true;
    gar_alt = alt->isChecked();
    // setChecked emits toggled only on a real change. The Label6 line below therefore also covers
    // the case where the box was already in that state.
    this->alt_zeig->setChecked(alt->isChecked());   // runs alt_zeig_Click when it changes
    Label6->setVisible(!gar_alt && rlink::alt_zeig);
}

void Garmin_prop::alt_zeig_Click()
{
    // Label6 is shown only while the global alt_zeig is on and gar_alt is off.
    rlink::alt_zeig = this->alt_zeig->isChecked();
    Label6->setVisible(!gar_alt && rlink::alt_zeig);
}

void Garmin_prop::prox_Click()
{
    option_changed = true;
    auto n = text_val(mprox->text());
    // gar_prox needs both a checked box and a count above zero. With "0" in mprox, checking the
    // box leaves gar_prox false and hides the field and its label.
    gar_prox = n.value_or(0) > 0 && prox->isChecked();
    mprox->setVisible(gar_prox);
    Label5->setVisible(gar_prox);
}

void Garmin_prop::symb_Click(int index)
{
    symb_changed = true;
    gar_symb = index;
}

void Garmin_prop::mwp_Change()
{
    // Text that fails the strict parse keeps the last good value, so typing "abc" leaves max_wp
    // unchanged.
    if (auto n = text_to_int(mwp->text())) max_wp = *n;
}

void Garmin_prop::mrou_Change()
{
    if (auto n = text_to_int(mrou->text())) max_rou = *n;
}

void Garmin_prop::mwp_rou_Change()
{
    if (auto n = text_val(mwp_rou->text())) max_wp_rou = *n;
}

void Garmin_prop::mtrack_Change()
{
    if (auto n = text_val(mtrack->text())) max_track = *n;
}

void Garmin_prop::mprox_Change()
{
    if (auto n = text_val(mprox->text())) max_prox = *n;
    // gar_prox is recomputed and the mark set even when the text gave no number, in which case
    // max_prox keeps its old value.
    gar_prox = max_prox >= 1 && prox->isChecked();
    mprox_changed = true;
}

void Garmin_prop::Command1_Click()
{
    // The warning (text 1510) comes before the settings are written, and only for option or symbol
    // changes.
    if (option_changed || symb_changed) platform::msgbox(core::lang_text(1510), platform::vbExclamation);
    settings_write();
    // The sort keys are refilled for any mark, while the waypoint list is re-sorted only for a new
    // symbol set.
    if (option_changed || symb_changed || mprox_changed) sort_combo_fill();
    if (symb_changed) wayp_sort();
    unload();
}

void Garmin_prop::reject()
{
    // inst_ is cleared only while it still points here, since unload may already have cleared it.
    if (inst_ == this) inst_ = nullptr;
    QDialog::reject();
    deleteLater();
}

void gar_ident_Click()
{
    // Passing true keeps the whole description, with no cut before "Software" or "Version".
    const std::optional<std::string> desc = gar_product(true);
    std::string text;
    bool warning = false;
    if (desc) {
        // The second line reads "ID ", then the product id, then "G" when gar_prot(0, 1) is -1,
        // which gar_product sets when a protocol array came, and "L" otherwise.
        text = core::lang_text(1140, *desc, gar_port) + "\r\n" + "ID " + std::to_string(gar_prot(0, 2)) +
               (gar_prot(0, 1) == -1 ? "G" : "L");
        // When the protocols are not usable, text 1150 is appended and the message gets the
        // warning background.
        if (!gar_prot_usable()) {
            text += ". " + core::lang_text(1150);
            warning = true;
        }
    } else {
        warning = true;
        // gar_product returns nothing when gar_port is 0. That case gets texts 1110 and 1130,
        // while a chosen port gets the failure text together with the port number.
        if (gar_port != 0) text = core::lang_text(1120, gar_product_failure(), gar_port);
        else text = core::lang_text(1110) + "\r\n" + core::lang_text(1130);
    }
    Garmin_prop& d = Garmin_prop::instance();
    d.fill(text, warning);
    // Form_Activate runs after fill, so the change marks start clear for this showing.
    d.Form_Activate();
    platform::show_modal(&d);
}

}   // namespace rlink
