// The job runner: dispatch by job code, preparation, placement, port closing and cancel, each
// run through the job window the way the program runs it (modal show answered by running it).
#include "app/op.h"
#include "app/op2.h"
#include "shell_support.h"
#include "support/scripted.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <set>
#include <stdexcept>

using namespace app;
using shelltest::ShellTest;

namespace {

const char* const kCodes[] = {"W_O", "W_C", "T_O", "T_C", "DRU", "SOR", "W_L",
                              "W_S", "R_L", "T_L", "T_S", "COM", "T_R"};

class Jobs : public ShellTest {
protected:
    std::vector<std::pair<std::string, std::string>> ran;   // code, options
    int port_closes = 0;
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const char* c : kCodes) {
            std::string code = c;
            job_register(code, [this, code](const std::string& o) { ran.emplace_back(code, o); });
        }
        // The program's own port closing, watched.
        link_wire();
        auto own = hooks.serial_close;
        hooks.serial_close = [this, own] {
            ++port_closes;
            if (own) own();
        };
        // Stand-in for the send dialog: something was chosen to send.
        hooks.send_chosen = [] { return true; };
    }
};

}   // namespace

TEST_F(Jobs, EachCodeRunsItsJobWithItsOptionsWindowAndPort)
{
    struct Case {
        const char* code;
        const char* options;   // what the job must get of the letters "XYZ"
        int window_after;
        bool port_closed;
    };
    const Case cases[] = {
        {"W_O", "", 1, false},    {"W_C", "XYZ", 1, false}, {"T_O", "", 2, false}, {"T_C", "XYZ", 2, false},
        {"DRU", "", 1, false},    {"SOR", "", 1, false},    {"W_L", "", 1, true},  {"W_S", "", 1, true},
        {"R_L", "", 1, true},     {"T_L", "", 2, true},     {"T_S", "", 2, true},  {"COM", "", 1, true},
        {"T_R", "XYZ", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test::Scripted s;
        s.modal("op", Op::run_shown);
        ran.clear();
        port_closes = 0;
        mouse_win = 7;
        std::string left = job_run(std::string(c.code) + "XYZ");
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0].first, c.code);
        EXPECT_EQ(ran[0].second, c.options);
        EXPECT_EQ(mouse_win, c.window_after);
        EXPECT_EQ(port_closes, c.port_closed ? 1 : 0);
        EXPECT_EQ(left, "");   // the label is cleared before the job
        EXPECT_FALSE(Op::instance().isVisible());
    }
}

TEST_F(Jobs, CodesOutsideTheTableRunNothingButTheWindowIsStillPreparedAndCleared)
{
    for (std::string code : {"XYZ", "W_", "w_o", "W", " W_O"}) {
        SCOPED_TRACE(code);
        test::Scripted s;
        s.modal("op", Op::run_shown);
        ran.clear();
        port_closes = 0;
        mouse_win = 7;
        core::op_abort = true;
        Op& op = Op::instance();
        progress_h = 10;
        op.draw_bar(50);
        Op2::instance().set_anz("old");
        std::string left = job_run(code);
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(left, code);   // the label keeps its caption
        EXPECT_EQ(mouse_win, 7);
        EXPECT_EQ(port_closes, 0);
        EXPECT_FALSE(core::op_abort);   // prepared ...
        EXPECT_EQ(Op2::instance().anz_text(), "");
        EXPECT_FALSE(op.isVisible());   // ... hidden and cleared
        EXPECT_EQ(op.canvas().pixelColor(1, 1), op.palette().color(QPalette::Window));
    }
}

TEST_F(Jobs, AnEmptyOrOkLabelMeansNoJobAndNothingIsPrepared)
{
    for (std::string code : {"", "OK"}) {
        test::Scripted s;
        s.modal("op", Op::run_shown);
        core::op_abort = true;
        Op2::instance().set_anz("result of the last job");
        EXPECT_EQ(job_run(code), code);
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(core::op_abort);
        EXPECT_EQ(Op2::instance().anz_text(), "result of the last job");
        EXPECT_FALSE(Op::instance().isVisible());
    }
}

TEST_F(Jobs, AKnownCodeWithoutARegisteredJobStillEndsAsThatJob)
{
    jobs_clear();
    test::Scripted s;
    s.modal("op", Op::run_shown);
    mouse_win = 0;
    EXPECT_EQ(job_run("T_L"), "");
    EXPECT_EQ(mouse_win, 2);
    EXPECT_EQ(port_closes, 1);
}

TEST_F(Jobs, OnlyCodesOfTheTableCanBeRegistered)
{
    EXPECT_THROW(job_register("K_O", [](const std::string&) {}), std::invalid_argument);
}

TEST_F(Jobs, TheJobRunsInTheShownModalWindowAfterItWasPrepared)
{
    test::Scripted s;
    s.modal("op", Op::run_shown);
    Op& op = Op::instance();
    op.set_anz("progress of the last job");
    Op2& p = Op2::instance();
    p.set_lines(2);
    p.set_anz("a");
    p.set_anz2("b");
    core::op_abort = true;
    bool checked = false;
    job_register("W_O", [&](const std::string&) {
        checked = true;
        EXPECT_TRUE(op.isVisible());
        EXPECT_TRUE(op.isModal());
        EXPECT_TRUE(job_running());
        EXPECT_FALSE(core::op_abort);
        EXPECT_EQ(progress_w, float(op.canvas().width()));
        EXPECT_EQ(progress_h, float(op.canvas().height()));
        EXPECT_GT(progress_w, 0);
        EXPECT_EQ(op.anz_text(), "");
        EXPECT_EQ(p.height(), int(op2_height));
        EXPECT_EQ(p.anz_text(), "");
        EXPECT_EQ(p.anz2_text(), "");
        EXPECT_TRUE(p.isVisible());   // shown without waiting by the caller
        EXPECT_EQ(op.akt_text(), "");
        // a renewed activation during the job does nothing
        op.Form_Activate();
        EXPECT_TRUE(op.isVisible());
    });
    job_run("W_O");
    EXPECT_TRUE(checked);
    EXPECT_FALSE(job_running());
    EXPECT_FALSE(op.isVisible());
    EXPECT_TRUE(p.isVisible());   // the progress window stays after the job
}

TEST_F(Jobs, ListSortAndPortSearchRunWithoutTheProgressWindow)
{
    test::Scripted s;
    s.modal("op", Op::run_shown);
    job_run("SOR", false);
    EXPECT_FALSE(Op2::instance().isVisible());
}

TEST_F(Jobs, AFileWriteThatCompletesLeavesOkAndACancelledOneLeavesNothing)
{
    job_register("W_C", [](const std::string& o) {
        if (o.find('X') != std::string::npos) core::op_abort = true;   // the user cancels
        if (!core::op_abort) Op::instance().set_akt("OK");
    });
    test::Scripted s;
    s.modal("op", Op::run_shown).modal("op", Op::run_shown);
    EXPECT_EQ(job_run("W_CWM"), "OK");
    EXPECT_EQ(job_run("W_CX"), "");
    EXPECT_TRUE(core::op_abort);   // stays for the caller to read
}

TEST_F(Jobs, SendWithNothingChosenShowsText2657AndStillClosesThePort)
{
    hooks.send_chosen = [] { return false; };
    test::Scripted s;
    s.modal("op", Op::run_shown);
    job_run("W_S");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Op2::instance().anz_text(), core::lang_text(2657));
    EXPECT_EQ(port_closes, 1);
    EXPECT_EQ(mouse_win, 1);

    hooks.send_chosen = nullptr;   // no send dialog at all: nothing can have been chosen
    s.modal("op", Op::run_shown);
    job_run("W_S");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Op2::instance().anz_text(), core::lang_text(2657));
}

TEST_F(Jobs, ReceivingWaypointsCountsTheMainWindowAsEnteredAlreadyDuringTheJob)
{
    int during = -1;
    job_register("W_L", [&](const std::string&) { during = mouse_win; });
    test::Scripted s;
    s.modal("op", Op::run_shown);
    mouse_win = 2;
    job_run("W_L");
    EXPECT_EQ(during, 1);
}

TEST_F(Jobs, TrackJobsArePlacedAtTheMapPanelsCornerOthersAtTheMainWindows)
{
    Form1& f = Form1::instance();
    f.move(100, 50);
    f.resize(800, 560);
    QWidget panel;
    panel.move(900, 40);
    panel.resize(300, 500);
    int panel_loads = 0;
    hooks.map_panel = [&]() -> QWidget* {
        ++panel_loads;
        return &panel;
    };
    QRect at;
    for (const char* c : kCodes) {
        std::string code = c;
        job_register(code, [&](const std::string&) { at = Op::instance().frameGeometry(); });
    }
    Op& op = Op::instance();
    struct Case {
        std::string code;
        QPoint top_right;   // of the job window's frame
    };
    const QPoint panel_corner(900 + 300, 40), main_corner(100 + 800, 50);
    const Case cases[] = {
        {"T_C", panel_corner}, {"T_R", panel_corner}, {"T_L", panel_corner}, {"W_O", main_corner},
        {"COM", main_corner},  {"SOR", main_corner},  {"TXX", panel_corner},   // placed like a track job, though it runs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test::Scripted s;
        s.modal("op", Op::run_shown);
        at = QRect();
        job_run(c.code);
        if (c.code != "TXX") {
            EXPECT_EQ(QPoint(at.x() + at.width(), at.y()), c.top_right);
        }
        EXPECT_EQ(Op2::instance().pos(), op.pos());   // the progress window takes the same corner
    }
    EXPECT_EQ(panel_loads, 4);
    EXPECT_FALSE(panel.isVisible());   // loaded for its position, not shown

    // without a map panel the track jobs fall back to the main window's corner
    hooks.map_panel = nullptr;
    test::Scripted s;
    s.modal("op", Op::run_shown);
    job_run("T_O");
    EXPECT_EQ(op.frameGeometry().x() + op.frameGeometry().width(), main_corner.x());
    EXPECT_EQ(op.frameGeometry().y(), main_corner.y());
}

TEST_F(Jobs, TheCancelButtonWorksDuringAJobThroughTheEventQueue)
{
    int rounds = 0;
    job_register("T_L", [&](const std::string&) {
        // the user presses cancel twice while the job runs
        QTimer::singleShot(0, Op::instance().Abbr, &QPushButton::click);
        while (!core::op_abort && rounds < 1000) {
            ++rounds;
            platform::do_events();
        }
        EXPECT_EQ(Op::instance().anz_text(), "");   // the first press only sets the flag
        QTimer::singleShot(0, Op::instance().Abbr, &QPushButton::click);
        platform::do_events();
    });
    test::Scripted s;
    s.modal("op", Op::run_shown);
    job_run("T_L");
    EXPECT_LT(rounds, 1000);
    EXPECT_TRUE(core::op_abort);
    EXPECT_EQ(Op::instance().anz_text(), core::lang_text(2360));
    EXPECT_EQ(port_closes, 1);
}

TEST_F(Jobs, ClosingTheWindowOrEscapeDuringAJobAsksTheJobToStop)
{
    job_register("R_L", [&](const std::string&) {
        Op::instance().close();
        EXPECT_TRUE(core::op_abort);
        EXPECT_TRUE(Op::instance().isVisible());
        core::op_abort = false;
        Op::instance().reject();
        EXPECT_TRUE(core::op_abort);
        EXPECT_TRUE(Op::instance().isVisible());
    });
    test::Scripted s;
    s.modal("op", Op::run_shown);
    job_run("R_L");
    EXPECT_FALSE(Op::instance().isVisible());
}

TEST_F(Jobs, AFailureThatEscapesAJobIsReportedAndTheClosingStepsStillRun)
{
    job_register("W_L", [](const std::string&) { throw std::runtime_error("Overflow"); });
    test::Scripted s;
    s.modal("op", Op::run_shown).box("Overflow in G_W_lesen", platform::vbOK, true);
    mouse_win = 0;
    job_run("W_L");
    EXPECT_EQ(port_closes, 1);
    EXPECT_EQ(mouse_win, 1);
    EXPECT_FALSE(Op::instance().isVisible());
    EXPECT_FALSE(job_running());
}

TEST_F(Jobs, TheProgressBarIsDrawnFromTheTopLeftCorner)
{
    job_register("SOR", [](const std::string&) {
        Op& op = Op::instance();
        op.draw_bar(progress_w * 0.25);
        const QImage& c = op.canvas();
        EXPECT_EQ(c.pixelColor(0, 0), op.fill_color);
        EXPECT_EQ(c.pixelColor(int(progress_w * 0.25) - 1, int(progress_h) - 1), op.fill_color);
        EXPECT_NE(c.pixelColor(int(progress_w * 0.25) + 1, 0), op.fill_color);
    });
    test::Scripted s;
    s.modal("op", Op::run_shown);
    job_run("SOR", false);
    EXPECT_EQ(Op::instance().canvas().pixelColor(0, 0), Op::instance().palette().color(QPalette::Window));
}

TEST_F(Jobs, TheWindowIsTextedAndKeepsThePieGeometry)
{
    Op& op = Op::instance();
    EXPECT_EQ(op.Abbr->text().toStdString(), core::lang_text(2350));
    EXPECT_EQ(op.pie_x, float(op.canvas().width()) / 2);
    EXPECT_EQ(op.pie_y, float(op.canvas().height()) / 2);
    // The round pie lies between the text field and the cancel button.
    EXPECT_GT(op.pie_r, 10.0f);
    EXPECT_GT(op.pie_y - op.pie_r, float(op.anz->geometry().bottom()));
    EXPECT_LT(op.pie_y + op.pie_r, float(op.Abbr->y()));
}

// A progress text longer than the window's text field shows its beginning, as a text box shows a
// text put into it: the field painted with the long text shows the same pixels in its left half
// as with the beginning alone, whatever the text before it was.
TEST_F(Jobs, ALongProgressTextShowsItsBeginning)
{
    Op& op = Op::instance();
    op.show();
    const std::string start = "eTrex Legend HCx Software Version 3.70:";   // wider than half the field
    const std::string whole = start + " 3000 Trackpunkte werden gesendet, und noch einige Worte mehr";
    const auto left_half = [&](const std::string& before, const std::string& text) {
        op.set_anz(before);
        op.set_anz(text);
        const QImage img = op.anz->grab().toImage();
        return img.copy(0, 0, img.width() / 2, img.height());
    };
    ASSERT_GT(op.anz->fontMetrics().horizontalAdvance(QString::fromStdString(whole)), op.anz->width());
    ASSERT_GT(op.anz->fontMetrics().horizontalAdvance(QString::fromStdString(start)), op.anz->width() / 2);
    const QImage want = left_half("", start);
    for (const std::string before : {std::string(), whole, std::string("x")}) {
        SCOPED_TRACE(before);
        EXPECT_TRUE(left_half(before, whole) == want);
    }
    op.hide();
}
