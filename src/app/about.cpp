/*
 * Builds and runs the about box: a drawn picture of a receiver, the program's name, its version
 * and the conditions of use, with an OK and a decline button. about_show takes the single
 * instance, records where it was called from, shows it modally and reads the answer from the
 * declined flag. exec schedules Form_Activate to run once the dialog's event loop is going; it
 * writes the version and reveals the picture between two pauses. The closed_ flag is shared by the
 * buttons, closeEvent, reject and the activation: at start-up the box only closes once OK or
 * decline has set it.
 */
#include "app/about.h"

#include "app/shell.h"
#include "core/lang.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace app {

// Draws on a transparent 96 by 120 pixmap, the same size the label Bild is given, so the label
// shows the whole picture without any empty margin around it.
QPixmap about_picture()
{
    // A handheld receiver showing a track between waypoints.
    QPixmap pm(96, 120);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 24, 30), 1.5));
    p.setBrush(QColor(40, 44, 52));
    p.drawRoundedRect(QRectF(60, 2, 10, 26), 4, 4);   // antenna
    QLinearGradient body(18, 0, 78, 0);
    body.setColorAt(0, QColor(52, 86, 122));
    body.setColorAt(1, QColor(30, 52, 78));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(18, 20, 60, 96), 12, 12);   // case
    p.setBrush(QColor(206, 226, 176));
    p.setPen(QPen(QColor(16, 20, 24), 2));
    p.drawRoundedRect(QRectF(26, 30, 44, 48), 3, 3);   // screen
    p.setPen(QPen(QColor(190, 208, 160), 1));          // grid lines
    for (int x = 37; x < 70; x += 11) p.drawLine(x, 32, x, 76);
    for (int y = 42; y < 78; y += 12) p.drawLine(28, y, 68, y);
    QPainterPath track;
    track.moveTo(30, 72);
    track.cubicTo(38, 66, 34, 52, 44, 50);
    track.cubicTo(54, 48, 52, 38, 64, 36);
    p.setPen(QPen(QColor(170, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(track);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(20, 60, 160));
    // The three triangles sit at the start, at the join and at the end of the two cubic segments
    // (30,72), (44,50) and (64,36), so the waypoints mark the track's ends and its bend.
    for (QPointF w : {QPointF(30, 72), QPointF(44, 50), QPointF(64, 36)}) {
        QPolygonF tri;
        tri << w + QPointF(0, -4) << w + QPointF(3.5, 2.5) << w + QPointF(-3.5, 2.5);
        p.drawPolygon(tri);
    }
    p.setBrush(QColor(200, 200, 205));   // buttons
    p.setPen(QPen(QColor(16, 20, 24), 1));
    p.drawEllipse(QPointF(36, 92), 5, 5);
    p.drawEllipse(QPointF(60, 92), 5, 5);
    p.drawEllipse(QPointF(48, 104), 5, 5);
    p.drawEllipse(QPointF(48, 90), 3, 3);
    return pm;
}

About::About()
{
    setObjectName("about");
    setProperty("Form", "about");
    setWindowTitle(platform::to_q(platform::app_title));
    setFixedSize(480, 440);

    // Every child is placed in fixed pixels inside the fixed 480 by 440 dialog, so changing one
    // widget's size means moving its neighbours by hand.
    textfeld = new QFrame(this);
    textfeld->setFrameStyle(QFrame::Box | QFrame::Sunken);
    textfeld->setGeometry(8, 8, 464, 376);
    Bild = new QLabel(textfeld);
    Bild->setPixmap(about_picture());
    Bild->setGeometry(8, 8, 96, 120);
    // Stays hidden until Form_Activate reveals it half a second after the texts appear.
    Bild->setVisible(false);
    Bild->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog watches the label's events and turns a mouse
    // release into Bild_Click.
    Bild->installEventFilter(this);
    titel = new QLabel("Roamkit", textfeld);
    QFont f = titel->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    titel->setFont(f);
    titel->setAlignment(Qt::AlignCenter);
    titel->setGeometry(8, 132, 448, 34);
    Vers = new QLabel(textfeld);
    Vers->setAlignment(Qt::AlignCenter);
    Vers->setGeometry(8, 166, 448, 20);
    rechte = new QLabel(textfeld);
    rechte->setWordWrap(true);
    rechte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rechte->setGeometry(12, 192, 440, 178);
    rechte->setText(
        QString::fromUtf8("\u00a9 The Roamkit developers.\n\n"
                          "Roamkit comes without any warranty. Positions, distances and whatever is sent to or "
                          "read from the receiver may be wrong: never rely on this program alone for navigation. "
                          "By choosing OK you accept these conditions of use.\n\n"
                          "Roamkit wird ohne jede Gewähr überlassen. Positionen, Entfernungen und alles, was zum "
                          "Gerät gesendet oder von ihm gelesen wird, können falsch sein: Verlassen Sie sich beim "
                          "Navigieren nie allein auf dieses Programm. Mit OK stimmen Sie diesen Bedingungen zu."));

    OK = new QPushButton(this);
    OK->setGeometry(120, 398, 100, 30);
    // The Tag holds a language text number that Form_Load turns into the caption, so OK needs no
    // text here and the decline button's German caption is replaced by text 40.
    OK->setProperty("Tag", "30");
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    nicht = new QPushButton(QString::fromUtf8("nicht einverstanden"), this);
    nicht->setGeometry(236, 398, 160, 30);
    nicht->setProperty("Tag", "40");
    connect(nicht, &QPushButton::clicked, this, [this] { nicht_Click(); });

    Form_Load();
}

void About::Form_Load()
{
    // Captions from the Tags; this box reads no tooltip numbers and sets no colours.
    for (QWidget* c : findChildren<QWidget*>()) {
        QVariant tag = c->property("Tag");
        if (!tag.isValid() || tag.toString().isEmpty()) continue;
        // The Tag string is parsed as a number for the language text: "30" gives lang_text(30).
        // Widgets without a Tag, or with an empty one, keep the text set in the constructor.
        QString cap = platform::to_q(core::lang_text(int(vb::val(platform::from_q(tag.toString())))));
        if (auto* b = qobject_cast<QAbstractButton*>(c)) b->setText(cap);
        else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(cap);
        else if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(cap);
    }
}

void About::Form_Activate()
{
    QRect inner = textfeld->contentsRect();
    // Only the x position changes. For example, with a contents rectangle 460 wide starting at x
    // 2, the picture moves to 2 + (460 - 96) / 2 = 184.
    Bild->move(inner.x() + (inner.width() - Bild->width()) / 2, Bild->y());
    Vers->setText(platform::to_q(core::lang_text(60, prog_version)));
    // The box fills in before the user's eyes: texts first, the picture half a second later.
    auto stop = [this] { return closed_; };
    // Each pause receives a check of closed_, so that an OK or a decline during the wait can cut
    // the pause short.
    platform::pause(0.5, stop);
    Bild->setVisible(true);
    platform::pause(0.5, stop);
}

void About::Bild_Click()
{
    diag_once = true;
    platform::msgbox(core::lang_text(50), platform::vbExclamation);
}

void About::OK_Click()
{
    // closed_ must be set before accept() so that closeEvent lets the box close even at start-up.
    closed_ = true;
    accept();
}

void About::nicht_Click()
{
    // about_show reads declined after the modal run; it is reset there before every showing, so an
    // earlier answer never carries over.
    declined = true;
    closed_ = true;
    // At start-up the program ends right here; from the menu the caller ends it the normal way
    // (its questions about unsaved data may still keep it open) and says so only when it ends.
    if (from == AboutFrom::Startup) {
        platform::msgbox(core::lang_text(70), platform::vbCritical);
        platform::end_program(0);
    }
    // Only reached from the menu: the box closes as rejected and about_show returns false.
    done(QDialog::Rejected);
}

bool About::eventFilter(QObject* o, QEvent* e)
{
    if (o == Bild && e->type() == QEvent::MouseButtonRelease) {
        Bild_Click();
        // Returning true consumes the release, so the label does no further handling of it.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// At start-up the conditions must be answered: closing the box is not an answer. From the
// menu the user has accepted them already, and closing the box is the same as OK.
void About::closeEvent(QCloseEvent* e)
{
    if (from == AboutFrom::Startup && !closed_) {
        e->ignore();
        return;
    }
    // Marks the box as answered, so the activation's remaining pause can end early.
    closed_ = true;
    QDialog::closeEvent(e);
}

void About::reject()
{
    // At start-up Escape does nothing until OK or decline has answered; from the menu it acts as
    // OK.
    if (from == AboutFrom::Startup && !closed_) return;
    OK_Click();
}

int About::exec()
{
    // A zero-delay timer fires only after QDialog::exec has started its event loop, so the box is
    // on the screen when the activation runs. It is skipped when the box was already closed.
    QTimer::singleShot(0, this, [this] {
        if (!closed_) Form_Activate();
    });
    return QDialog::exec();
}

bool about_show(AboutFrom from)
{
    About& a = About::instance();
    a.from = from;
    a.declined = false;
    if (from == AboutFrom::Menu) a.OK->setVisible(true);
    else a.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    struct Unload {
        ~Unload() { About::unload(); }
    } unload_after;
    platform::show_modal(&a);
    bool accepted = !a.declined;
    return accepted;
}

}   // namespace app
