// The questions asked before a file is written (the PCX5 software version, the Fugawi date
// style), on the desktop's own input box, left the three ways a user leaves a box: its Cancel
// button, Escape, and the title bar's close. Each writes nothing: a file already there stays byte
// for byte, the stored answer and the settings file stay, and the job says the save was
// cancelled. The same box answered with OK (Enter) writes the file.
#include "formats_fixture.h"

#include "core/progress.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/track.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>

namespace {

// Converts degrees to 32-bit semicircles, where 180 degrees maps to 2^31; for example, 90 degrees
// gives 1073741824.
int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// These are the four ways the test leaves the box. Enter is the only one that answers it.
enum class Leave { CancelButton, Escape, TitleBarClose, Enter };

const char* leave_name(Leave l)
{
    switch (l) {
    case Leave::CancelButton: return "Cancel button";
    case Leave::Escape: return "Escape";
    case Leave::TitleBarClose: return "title bar close";
    case Leave::Enter: return "Enter";
    }
    return "";
}

// Script for the job window; the input box is the desktop's own, left as `how` by a user.
struct RealInputBox : test::Scripted {
    platform::Dialogs& desktop;
    Leave how;
    int asked = 0;
    RealInputBox(platform::Dialogs& d, Leave l) : desktop(d), how(l) {}
    platform::InputAnswer inputbox_typed(const std::string& prompt, const std::string& title,
                                         const std::string& def) override
    {
        ++asked;
        shown.push_back(prompt);
        const Leave l = how;
        // The timer lives on the heap and polls every 10 ms until the active modal widget is a
        // visible QInputDialog. Only then does it stop and schedule its own deletion, since early
        // ticks may come before the box is shown.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, l] {
            auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            switch (l) {
            case Leave::CancelButton:
                // Clicks each push button whose parent is a QDialogButtonBox and whose role is
                // RejectRole, which is the box's Cancel.
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget());
                        box && box->buttonRole(b) == QDialogButtonBox::RejectRole)
                        QTest::mouseClick(b, Qt::LeftButton);
                break;
            case Leave::Escape: QTest::keyClick(d, Qt::Key_Escape); break;
            // close() sends the dialog a close event, as the title bar's button does, and a
            // QDialog treats that as a rejection.
            case Leave::TitleBarClose: d->close(); break;
            case Leave::Enter: QTest::keyClick(d, Qt::Key_Return); break;
            }
        });
        timer->start(10);
        // The answer comes from the desktop box, after the timer's action has left it.
        return desktop.inputbox_typed(prompt, title, def);
    }
};

class ExportQuestionKeys : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
    }
    void TearDown() override
    {
        core::track_reset();
        FormatsTest::TearDown();
    }
    static void track_of_three()
    {
        core::track_resize(2);
        for (int i = 0; i <= 2; ++i) {
            core::track_pts[size_t(i)] = core::track_rec{};
            core::track_pts[size_t(i)].pos = {semi(47.0 + 0.01 * i), semi(8.0)};
            core::track_pts[size_t(i)].time = 447379200 + 60 * i;
            core::track_pts[size_t(i)].alt = -32768;
        }
    }
};

}   // namespace

TEST_F(ExportQuestionKeys, LeftAnyWayTheQuestionWritesNothing)
{
    const struct {
        const char* what;
        bool track;
        const char* word;
        const char* key;   // the stored answer
    } cases[] = {
        {"PCX5 track", true, "PCX5", "pcx5"},
        {"Fugawi track", true, "Fugawi", "Fugawi"},
        {"Fugawi waypoints", false, "Fugawi", "Fugawi"},
        {"PCX5 waypoints", false, "PCX5", "pcx5"},
    };
    // The desktop dialogs are fetched once, and each run's script wraps them.
    platform::Dialogs& desktop = platform::dialogs();
    for (const auto& c : cases) {
        // Every case is run under each of the four ways of leaving, which makes 16 runs.
        for (Leave how : {Leave::CancelButton, Leave::Escape, Leave::TitleBarClose, Leave::Enter}) {
            SCOPED_TRACE(std::string(c.what) + ", " + leave_name(how));
            reset_tables();
            core::track_reset();
            add_wp("WPT1", "one", {semi(47.5), semi(8.5)}, 447379200);
            track_of_three();
            // The old file holds a non-ASCII byte and CRLF breaks, so the byte-for-byte comparison
            // catches any rewrite or re-encoding.
            const std::string old = "an old file \xE4\r\nkept as it is\r\n";
            dir().write("out.txt", old);
            // The stored answer is set before the settings file is read back, so the snapshot
            // already holds it and any later change to either shows.
            core::ini_put(core::profil_akt, c.key, "3");
            const std::string ini_before = dir().read("roamkit.ini");
            core::selfil_name = path("out.txt");
            if (c.track) core::track_fmt = c.word;
            else core::wp_fmt = c.word;
            // The flag is cleared so that each run's result comes from that run alone, not from
            // the previous Enter run.
            core::write_file_placed = false;
            {
                RealInputBox s(desktop, how);
                expect_job(s);
                run_job(c.track ? "T_C" : "W_CW");
                EXPECT_TRUE(s.done());
                // Exactly one question is asked per job, whichever way the box is left.
                EXPECT_EQ(s.asked, 1);
            }
            // Answered with Enter, the file is replaced and the stored answer still reads "3"; the
            // cancel checks below are skipped.
            if (how == Leave::Enter) {
                EXPECT_NE(dir().read("out.txt"), old);
                EXPECT_TRUE(core::write_file_placed);
                EXPECT_EQ(core::ini_get(core::profil_akt, c.key), "3");
                continue;
            }
            EXPECT_EQ(dir().read("out.txt"), old);
            EXPECT_EQ(dir().read("roamkit.ini"), ini_before);
            EXPECT_EQ(core::job_window().report_text(), core::lang_text(2500));
            EXPECT_FALSE(core::write_file_placed);
            // The error_code overload keeps a failed listing from throwing. Any name containing
            // "out.txt." would be a file left beside the target.
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(dir().path(), ec))
                EXPECT_EQ(e.path().filename().string().find("out.txt."), std::string::npos) << "a leftover " << e.path();
        }
    }
}
