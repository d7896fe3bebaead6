// The about box: texts, the picture revealed half a second after the box, the diagnosis switch
// behind the picture, and accepting or declining at start-up and from the menu.
#include "app/about.h"
#include "shell_support.h"
#include "support/scripted.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using namespace app;
using platform::vbCritical;
using platform::vbExclamation;
using shelltest::ShellTest;

namespace {

class AboutBox : public ShellTest {};

// Sends a press and a release at (5,5) straight to the widget, so a widget with no clicked signal
// still gets the mouse events its handler reads; the release carries NoButton because no button is
// down after it.
void click(QWidget* w)
{
    QPointF p(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

}   // namespace

TEST_F(AboutBox, ActivationWritesTheVersionAndRevealsThePictureHalfASecondLater)
{
    // Both languages run the same checks, so every expected text comes from lang_text in the
    // current language rather than a fixed string.
    for (int lang : {0, 1}) {
        core::lang_akt = lang;
        test::Scripted s;
        double start = 0, end = 0;
        // Each flag starts at the opposite of what is expected, so a timer probe that never fires
        // fails the checks below.
        bool seen_early = true, seen_late = false;
        s.modal("about", [&](QWidget* w) {
            auto* a = static_cast<About*>(w);
            EXPECT_EQ(a->OK->text().toStdString(), core::lang_text(30));
            EXPECT_EQ(a->nicht->text().toStdString(), core::lang_text(40));
            EXPECT_TRUE(a->nicht->toolTip().isEmpty());
            EXPECT_FALSE(a->Bild->isVisibleTo(a));
            start = clock.t;
            // Two probes, one on each side of the half second: at 0.45 the picture must still be
            // hidden, and at 0.55 it must be shown.
            clock.at(start + 0.45, [&, a] { seen_early = a->Bild->isVisibleTo(a); });
            clock.at(start + 0.55, [&, a] { seen_late = a->Bild->isVisibleTo(a); });
            // Form_Activate returns only after its pauses on the simulated clock, which together
            // take exactly 1.0 here.
            a->Form_Activate();
            end = clock.t;
            EXPECT_EQ(a->Vers->text().toStdString(), core::lang_text(60, "203"));
            QRect inner = a->textfeld->contentsRect();
            // The picture is centred across the text frame's contents, with integer division:
            // inner x 10, width 200 and a picture 80 wide give x = 10 + 60 = 70.
            EXPECT_EQ(a->Bild->x(), inner.x() + (inner.width() - a->Bild->width()) / 2);
            a->OK->click();
            return a->result();
        });
        EXPECT_TRUE(about_show(AboutFrom::Startup));
        EXPECT_FALSE(seen_early);
        EXPECT_TRUE(seen_late);
        EXPECT_DOUBLE_EQ(end - start, 1.0);
        EXPECT_FALSE(About::loaded());   // unloaded when it closes
    }
    EXPECT_EQ(core::lang_text(60, "203"), "Version 203");
}

TEST_F(AboutBox, OkDuringAPauseClosesTheBoxAtOnce)
{
    test::Scripted s;
    double start = 0;
    s.modal("about", [&](QWidget* w) {
        auto* a = static_cast<About*>(w);
        start = clock.t;
        // The click at 0.2 lands inside the pause, which must then end at once, so the clock stays
        // below 0.3.
        clock.at(start + 0.2, [a] { a->OK->click(); });
        a->Form_Activate();
        EXPECT_LT(clock.t - start, 0.3);
        return a->result();
    });
    EXPECT_TRUE(about_show(AboutFrom::Startup));
}

TEST_F(AboutBox, EachClickOnThePictureArmsTheDiagnosisWithText50)
{
    test::Scripted s;
    s.modal("about",
            [&](QWidget* w) {
                auto* a = static_cast<About*>(w);
                a->Form_Activate();
                // Each click shows one box of text 50, both exclamation boxes as checked below,
                // and diag_once stays set after the second click.
                click(a->Bild);
                click(a->Bild);
                EXPECT_TRUE(diag_once);
                a->OK_Click();
                return a->result();
            })
        .box_text(50)
        .box_text(50);
    EXPECT_TRUE(about_show(AboutFrom::Startup));
    EXPECT_TRUE(diag_once);   // only the next receive transfer clears it
    EXPECT_EQ(s.styles, (std::vector<int>{vbExclamation, vbExclamation}));
}

TEST_F(AboutBox, DecliningAtStartUpEndsTheProgramAfterText70)
{
    test::Scripted s;
    s.modal("about", [](QWidget* w) {
         // The signal, not click(): the end of the program is an exception in the tests, and an
         // exception unwinding through QtWidgets' click handling skips its clean-up (a leak).
         emit static_cast<About*>(w)->nicht->clicked();
         ADD_FAILURE() << "the program went on after declining";
         return 0;
     }).box_text(70);
    // At start-up the decline ends the program after the critical box of text 70; in the tests
    // that end is the ProgramEnded exception.
    EXPECT_THROW(about_show(AboutFrom::Startup), test::ProgramEnded);
    EXPECT_EQ(s.styles, std::vector<int>{vbCritical});
    EXPECT_FALSE(About::loaded());
}

TEST_F(AboutBox, DecliningFromTheMenuLeavesTheEndAndItsTextToTheCaller)
{
    test::Scripted s;
    s.modal("about", [](QWidget* w) {
        auto* a = static_cast<About*>(w);
        // From the menu OK is shown as well; declining only makes about_show return false.
        EXPECT_TRUE(a->OK->isVisibleTo(a));
        a->nicht->click();
        return a->result();
    });
    EXPECT_FALSE(about_show(AboutFrom::Menu));
    EXPECT_TRUE(s.styles.empty());   // no message box: "It will now end" only when it really ends
}

TEST_F(AboutBox, ClosingTheBoxIsNoAnswerAtStartUpButMeansOkFromTheMenu)
{
    test::Scripted s;
    s.modal("about", [](QWidget* w) {
        auto* a = static_cast<About*>(w);
        a->show();
        // At start-up neither Escape nor closing hides the box; only the OK answer ends it.
        a->reject();   // Escape
        EXPECT_TRUE(a->isVisible());
        a->close();
        EXPECT_TRUE(a->isVisible());
        a->OK->click();
        EXPECT_FALSE(a->isVisible());
        return a->result();
    });
    EXPECT_TRUE(about_show(AboutFrom::Startup));

    // From the menu, Escape and closing both hide the box, and about_show returns true as it does
    // for OK.
    for (bool escape : {true, false}) {
        s.modal("about", [escape](QWidget* w) {
            auto* a = static_cast<About*>(w);
            a->show();
            if (escape) a->reject();
            else a->close();
            EXPECT_FALSE(a->isVisible());
            return a->result();
        });
        EXPECT_TRUE(about_show(AboutFrom::Menu));
    }
}
