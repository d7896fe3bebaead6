// The duplicate-name dialog: its result, its rename loop, the typing rules of the name and
// comment fields and what einfueg_q_fill puts into it.
#include "../core/insert_fixture.h"

#include "core/globals.h"
#include "platform/colors.h"
#include "core/times.h"
#include "platform/cp1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace core;
using edit::einfueg_q;
using test::answer;
using test::InsertTest;

namespace {

constexpr int32_t kLat0 = 1024 * 40000;
constexpr int32_t kKm = 107170;
pos_rec P(int32_t dlat) { return {kLat0 + dlat, 1024 * 80000}; }

class Dialog : public InsertTest {
protected:
    static einfueg_q& q() { return einfueg_q::instance(); }
    // Types text key by key, as the keyboard would: each key goes to the field that has the
    // focus (the dialog is shown for it), the first one to `field`.
    static void type(QWidget* field, const QString& text)
    {
        einfueg_q& d = q();
        d.show();
        QApplication::setActiveWindow(&d);
        field->setFocus();
        for (QChar c : text) {
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : field;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &press);
        }
        d.hide();
    }
    static void backspace(QWidget* field)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        QApplication::sendEvent(field, &press);
    }
};

}   // namespace

TEST_F(Dialog, TheResultIsTheChoiceAndTheTwoCheckBoxes)
{
    struct Case {
        int choice;
        bool ohne, nur;
        int result;
    } cases[] = {
        {0, false, false, 0}, {1, false, false, 1}, {2, false, false, 2}, {0, true, false, 3}, {1, true, false, 4},
        {2, true, false, 5},  {0, true, true, 6},   {1, true, true, 7},   {2, true, true, 8},  {1, false, true, 1},
    };
    add_wp("WP1", "", P(0));
    for (auto& c : cases) {
        SCOPED_TRACE(c.choice * 100 + c.ohne * 10 + c.nur);
        test::Scripted s;
        s.modal("einfueg_q", [&](QWidget* w) {
            auto* d = static_cast<einfueg_q*>(w);
            d->Form_Activate();
            d->wp_sel_Click(c.choice);
            if (c.ohne) d->ohne->click();   // shows "nur" and ticks it
            EXPECT_EQ(d->nur->isVisibleTo(d), c.ohne);
            d->nur->setChecked(c.nur);
            d->OK->click();
            EXPECT_FALSE(d->isVisible());
            return platform::ModalAccepted;
        });
        wp_in_rec r = rec("WP1", "", P(kKm));
        EXPECT_EQ(edit::einfueg_q_fill(wayp[0], r, -1), c.result);
    }
}

TEST_F(Dialog, ATakenNameComesBackYellowWithTheNextFreeName)
{
    add_wp("WP1", "", P(0));
    add_wp("TAKEN", "", P(10 * kKm));
    add_wp("TAKEN2", "", P(20 * kKm));
    test::Scripted s;
    s.modal("einfueg_q", [](QWidget* w) {
        auto* d = static_cast<einfueg_q*>(w);
        EXPECT_EQ(d->nam_text(), "WP2");   // the proposal is free
        EXPECT_EQ(platform::back_color(d->neunam).value_or(-1), back_col);
        d->wp_sel_Click(2);
        EXPECT_TRUE(d->neunam->isVisibleTo(d));
        d->set_nam_text("TAKEN");
        d->set_kom_text("new comment");
        d->OK_Click();
        return platform::ModalAccepted;
    });
    s.modal("einfueg_q", [](QWidget* w) {
        auto* d = static_cast<einfueg_q*>(w);
        EXPECT_EQ(d->nam_text(), "TAKEN3");
        EXPECT_EQ(d->kom_text(), "new comment");
        EXPECT_EQ(platform::back_color(d->neunam).value_or(-1), 0x00FFFF);
        d->OK_Click();
        return platform::ModalAccepted;
    });
    wp_in_rec r = rec("WP1", "old comment", P(kKm));
    EXPECT_EQ(edit::einfueg_q_fill(wayp[0], r, -1), 2);
    EXPECT_EQ(r.name.str(), "TAKEN3");
    EXPECT_EQ(r.comment, "new comment");
}

TEST_F(Dialog, TheEditOfAnEntryLeavesItselfOutAndOffersNoMemory)
{
    add_wp("WP1", "", P(0));
    add_wp("WP2", "", P(10 * kKm));
    test::Scripted s;
    s.modal("einfueg_q", [](QWidget* w) {
        auto* d = static_cast<einfueg_q*>(w);
        EXPECT_FALSE(d->ohne->isVisibleTo(d));
        EXPECT_EQ(d->nam_text(), "WP2");   // its own name counts as free
        EXPECT_EQ(platform::from_q(d->windowTitle()), lang_text(2170, "WP2   "));
        return answer(1)(w);
    });
    wp_in_rec r = rec("WP2", "", P(kKm));
    EXPECT_EQ(edit::einfueg_q_fill(wayp[0], r, 1), 1);
}

TEST_F(Dialog, CaptionDistanceAndDescriptions)
{
    gar_prox = true;
    gar_symb = 1;
    int i = add_wp("OLD", "Comment Text", P(0));
    wayp[i].alt = 250;
    wayp[i].prox = 5;
    wayp[i].symb = 7;
    wayp[i].disp_mode = 2;
    wayp[i].time = 86400;
    test::Scripted s;
    s.modal("einfueg_q", [](QWidget* w) {
        auto* d = static_cast<einfueg_q*>(w);
        EXPECT_EQ(platform::from_q(d->windowTitle()), lang_text(2170, "OLD   "));
        EXPECT_EQ(platform::from_q(d->entf->text()), lang_text(2110, "2.50", "km"));
        // The comment and the altitude a blank apart; the symbol text and the time texts as the
        // symbol table and the time module give them.
        EXPECT_EQ(platform::from_q(d->beschr_a->text()), "OLD comment text 250 m / Prox 0.5 km " +
                                                             vb::trim(symb_text(7)) + "'' / " + time_kind_text(86400) +
                                                             ": " + time_text(86400));
        // A waypoint without a time: its "no time" text alone (no " / : keine Zeit").
        EXPECT_EQ(platform::from_q(d->beschr_n->text()), "OLD new " + vb::trim(symb_text(3)) + "'  / " + time_text(0));
        EXPECT_EQ(platform::from_q(d->nur->text()), lang_text(2090, "km"));
        EXPECT_EQ(platform::from_q(d->wp_sel[2]->text()), lang_text(2130));
        EXPECT_TRUE(d->nam->isEnabled());
        return answer(0)(w);
    });
    wp_in_rec r = rec("OLD", "NEW", P(kKm * 5 / 2), 0, 0, 3);
    edit::einfueg_q_fill(wayp[0], r, -1);
}

TEST_F(Dialog, MatchModeCaptionsDependOnTheDistance)
{
    add_wp("WP1", "", P(0));
    for (int32_t far : {11 * kKm, 9 * kKm}) {
        test::Scripted s;
        s.modal("einfueg_q", [far](QWidget* w) {
            EXPECT_EQ(platform::from_q(w->windowTitle()), lang_text(far > 10 * kKm ? 2140 : 2150, "WP1   "));
            return answer(0)(w);
        });
        wp_in_rec r = rec("WP1", "", P(far));
        edit::einfueg_q_fill(wayp[0], r, -2);
    }
}

TEST_F(Dialog, OptionsShowTheRenameBoxOnlyForAnotherNameAndOhneRevealsNur)
{
    einfueg_q& d = q();
    d.nam->setEnabled(true);
    d.wp_sel_Click(2);
    EXPECT_TRUE(d.neunam->isVisibleTo(&d));
    d.wp_sel_Click(1);
    EXPECT_FALSE(d.neunam->isVisibleTo(&d));
    d.nam->setEnabled(false);   // a position conflict: no renaming
    d.wp_sel_Click(2);
    EXPECT_FALSE(d.neunam->isVisibleTo(&d));

    d.nur->setChecked(false);
    d.ohne->setChecked(true);
    d.ohne_Click();
    EXPECT_TRUE(d.nur->isVisibleTo(&d));
    EXPECT_TRUE(d.nur->isChecked());
    d.ohne->setChecked(false);
    d.ohne_Click();
    EXPECT_FALSE(d.nur->isVisibleTo(&d));
}

TEST_F(Dialog, TypingIntoTheNameField)
{
    einfueg_q& d = q();
    test::Scripted s;
    // Eight characters into an empty comment: the name keeps six, the rest goes to the comment.
    d.set_nam_text("");
    d.set_kom_text("");
    type(d.nam, "abcdefgh");
    EXPECT_EQ(d.nam_text(), "ABCDEF");
    EXPECT_EQ(d.kom_text(), "GH");
    EXPECT_EQ(s.beeps, 0);

    // A seventh character while the comment holds text: a beep, six stay.
    d.set_nam_text("");
    d.set_kom_text("X");
    type(d.nam, "ABCDEFG");
    EXPECT_EQ(d.nam_text(), "ABCDEF");
    EXPECT_EQ(d.kom_text(), "X");
    EXPECT_EQ(s.beeps, 1);

    // Blanks and characters outside the set become "-", umlauts are spelt out, editing keys work.
    d.set_nam_text("");
    type(d.nam, QString::fromUtf8("a b"));
    EXPECT_EQ(d.nam_text(), "A-B");
    backspace(d.nam);
    EXPECT_EQ(d.nam_text(), "A-");
    d.set_nam_text("");
    type(d.nam, QString::fromUtf8("ä.ß"));
    EXPECT_EQ(d.nam_text(), "AE-SS");
    EXPECT_EQ(platform::back_color(d.nam).value_or(-1), 0xFFFFFF);
}

TEST_F(Dialog, TypingIntoTheCommentField)
{
    einfueg_q& d = q();
    d.set_kom_text("");
    type(d.kom, QString::fromUtf8("@ab ü."));
    EXPECT_EQ(d.kom_text(), "@AB UE.");
    int one_line = d.kom->height();
    type(d.kom, "0123456789");   // 17 characters: two lines, level with the name field's bottom
    EXPECT_GT(d.kom->height(), one_line);
    EXPECT_EQ(d.kom->y() + d.kom->height(), d.nam->y() + d.nam->height());
    d.set_kom_text("short");
    EXPECT_EQ(d.kom->height(), one_line);
}
