// Entry point of every test program: the program's application object (with its guard of the
// event loop) on the offscreen platform, then GoogleTest. Every test starts where the one before
// it started, whether it runs alone or after all the others in one process (see TestEnd).
#include "platform/application.h"
#include "platform/ui.h"
#include "platform/vecstate.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// After every test: the screen keeper that the program's install code puts on the application
// object comes off again (a later test places its windows where it puts them), and a window the
// test left behind fails that test. A window of the program still loaded, or one the test made
// and never destroyed, would be found by a later test: the shut-down writes the place of every
// window it finds loaded by its name. A window that belongs to another window goes with it.
class TestEnd : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        platform::windows_on_screen_uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // what a window left to the loop
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->parentWidget() || std::find(told_.begin(), told_.end(), w) != told_.end()) continue;
            told_.emplace_back(w);   // told once, at the test that left it
            ADD_FAILURE() << "The test left a window behind: " << w->metaObject()->className() << " \""
                          << w->objectName().toStdString() << "\" (Form \""
                          << w->property("Form").toString().toStdString() << "\"), "
                          << (w->isVisible() ? "shown" : "hidden");
        }
        told_.erase(std::remove(told_.begin(), told_.end(), nullptr), told_.end());
    }

private:
    std::vector<QPointer<QWidget>> told_;
};

}   // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::Application app(argc, argv);
    // The numbers shown follow Qt's default locale, which Qt takes from LANG: every test starts
    // from the C one, whatever the locale ./test runs under (de_DE.UTF-8 for the C library), and
    // a test of the shown separator sets its own (the fixtures restore the C one).
    QLocale::setDefault(QLocale::c());
    platform::vector_state_clear();
    ::testing::InitGoogleTest(&argc, argv);
    // After the result printer, so that its failure counts for the test just ended.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnd);
    return RUN_ALL_TESTS();
}
