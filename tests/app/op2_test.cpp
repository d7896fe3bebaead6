// The progress window: closing by OK, by any key on OK, and by two mouse movements within a
// second over the same element.
#include "app/op2.h"
#include "shell_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using namespace app;
using shelltest::ShellTest;

namespace {

void move_over(QWidget* w)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class Progress : public ShellTest {};

}   // namespace

TEST_F(Progress, TwoMovementsWithinASecondOverTheSameElementClose)
{
    struct Case {
        const char* name;
        const char* first;   // "form", "anz" or "anz2"
        double later;
        const char* second;
        bool closes;
    };
    const Case cases[] = {
        {"window twice 0.5 s apart", "form", 0.5, "form", true},
        {"window twice 1.5 s apart", "form", 1.5, "form", false},
        {"window twice 1.0 s apart", "form", 1.0, "form", true},
        {"first line twice 0.5 s apart", "anz", 0.5, "anz", true},
        {"window, then first line", "form", 0.5, "anz", false},
        {"first line, then window", "anz", 0.5, "form", false},
        {"second line twice: it takes no part", "anz2", 0.5, "anz2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Op2::unload();
        Op2& p = Op2::instance();
        p.show();
        mouse_win = 1;
        auto target = [&](const std::string& n) -> QWidget* {
            return n == "anz" ? static_cast<QWidget*>(p.anz) : n == "anz2" ? static_cast<QWidget*>(p.anz2) : &p;
        };
        move_over(target(c.first));
        EXPECT_TRUE(p.isVisible());
        clock.t += c.later;
        move_over(target(c.second));
        EXPECT_EQ(p.isVisible(), !c.closes);
        EXPECT_EQ(mouse_win, c.closes ? 0 : 1);
    }
}

TEST_F(Progress, ASlowMovementStartsTheSecondAnew)
{
    Op2& p = Op2::instance();
    p.show();
    move_over(&p);
    clock.t += 1.5;
    move_over(&p);   // recorded, not closing
    clock.t += 0.5;
    move_over(&p);
    EXPECT_FALSE(p.isVisible());
}

TEST_F(Progress, OkAndAnyKeyOnOkClose)
{
    Op2& p = Op2::instance();
    p.show();
    mouse_win = 2;
    p.OK->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(mouse_win, 0);

    p.show();
    mouse_win = 2;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(p.OK, &key);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(mouse_win, 0);
}

TEST_F(Progress, TwoLinesMakeItOnePointSevenTimesItsBaseHeight)
{
    Op2& p = Op2::instance();
    EXPECT_GT(op2_height, 0);
    EXPECT_EQ(float(p.height()), op2_height);
    p.set_lines(2);
    EXPECT_EQ(p.height(), int(1.7f * op2_height));
    EXPECT_GE(p.height(), p.anz2->geometry().bottom());   // the second line is inside now
    p.set_lines(1);
    EXPECT_EQ(float(p.height()), op2_height);
    EXPECT_EQ(p.OK->text().toStdString(), core::lang_text(30));
}

// A second line longer than the label is wide (the note of a route download that may have lost a
// route header) wraps, and the two-line window grows by the lines it takes: the whole text is
// inside. An empty second line gives the window its two-line height again.
TEST_F(Progress, ALongSecondLineWrapsAndTheWindowGrowsByIt)
{
    Op2& p = Op2::instance();
    p.set_lines(2);
    p.set_anz2(core::lang_text(9137, "TOUR1, TOUR3, TOUR4, TOUR5"));
    EXPECT_GT(p.height(), int(1.7f * op2_height));
    EXPECT_GE(p.anz2->height(), p.anz2->heightForWidth(p.anz2->width()));   // no line cut off
    EXPECT_GE(p.height(), p.anz2->geometry().bottom());
    p.set_anz2("");
    EXPECT_EQ(p.height(), int(1.7f * op2_height));
    p.set_lines(1);
    EXPECT_EQ(float(p.height()), op2_height);
}
