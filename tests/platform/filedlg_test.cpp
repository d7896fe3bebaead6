// The desktop's file dialog behind platform::file_dialog, driven offscreen: the filters of the
// request, a typed name, several names marked in a save dialog, and a cancel.
#include "platform/ui.h"
#include "support/progdir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The desktop dialogs, whatever responder a test installed.
class Desktop : public platform::Dialogs {
public:
    int msgbox(const std::string&, int, const std::string&) override { return 0; }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override { return ""; }
    void beep() override {}
    int show_modal(QWidget*) override { return 0; }
    [[noreturn]] void end_program(int) override { std::abort(); }
};

// Runs `act` on the file dialog once it is up.
void when_shown(std::function<void(QFileDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        ADD_FAILURE() << "no file dialog shown";
    });
}

}   // namespace

TEST(FileDialog, DesktopDialogAnswersWithPathsAndTheChosenFilter)
{
    test::ProgramDir dir;
    dir.write("a.wp", "a");
    dir.write("b.wp", "b");
    Desktop desk;
    platform::FileRequest r;
    r.title = "Save";
    r.filter = "Roamkit Waypoints    *.wp|*.wp|EXPORT Roamkit Text    *.txt|*.txt";
    r.filter_index = 1;
    r.file_name = dir.file("new.wp").string();
    r.save = true;
    r.multi = true;

    when_shown([](QFileDialog* d) {
        EXPECT_EQ(d->nameFilters().size(), 2);
        EXPECT_EQ(d->selectedNameFilter().toStdString(), "Roamkit Waypoints *.wp (*.wp)");
        d->selectNameFilter(d->nameFilters()[1]);
        d->findChild<QLineEdit*>("fileNameEdit")->setText("typed.txt");
        QMetaObject::invokeMethod(d, "accept");
    });
    platform::FileAnswer a = desk.file_dialog(r);
    ASSERT_EQ(a.files.size(), 1u);
    EXPECT_EQ(a.files[0], dir.file("typed.txt").string());
    EXPECT_EQ(a.filter_index, 2);

    when_shown([](QFileDialog* d) {
        d->findChild<QLineEdit*>("fileNameEdit")->setText("\"a.wp\" \"b.wp\"");
        QMetaObject::invokeMethod(d, "accept");
    });
    a = desk.file_dialog(r);
    ASSERT_EQ(a.files.size(), 2u);
    EXPECT_EQ(a.files[0], dir.file("a.wp").string());
    EXPECT_EQ(a.files[1], dir.file("b.wp").string());

    when_shown([](QFileDialog* d) { d->reject(); });
    a = desk.file_dialog(r);
    EXPECT_TRUE(a.files.empty());
}
