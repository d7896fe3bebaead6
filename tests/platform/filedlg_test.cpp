// The desktop's file dialog behind platform::file_dialog, driven offscreen: the filters of the
// request, a typed name, several names marked in a save dialog, and a cancel.
#include "platform/ui.h"
#include "platform/uilang.h"
#include "support/progdir.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>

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

// The file types in the program's language, however the system speaks: Qt's MIME comments of
// the shared MIME database (freedesktop.org.xml: text/plain "Einfaches Textdokument", "plain
// text document"; application/pdf "PDF-Dokument", "PDF document"). The size and type columns
// are at least as wide as their contents; the default locale is the old one again afterwards.
TEST(FileDialog, TypesSpeakTheProgramsLanguageAndColumnsFitTheirContents)
{
    test::ProgramDir dir;
    dir.write("notes.txt", "some words\n");
    dir.write("sheet.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    const QLocale before;
    struct Case {
        const char* language;
        const char *text, *pdf;
    } cases[] = {{"de", "Einfaches Textdokument", "PDF-Dokument"}, {"en", "plain text document", "PDF document"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        platform::ui_language_set(c.language);
        Desktop desk;
        platform::FileRequest r;
        r.title = "Open";
        r.filter = "All    *.*|*.*";
        r.filter_index = 1;
        r.file_name = dir.file("notes.txt").string();
        std::map<std::string, std::string> types;
        bool wide = true;
        when_shown([&](QFileDialog* d) {
            auto* view = d->findChild<QTreeView*>("treeView");
            ASSERT_NE(view, nullptr);
            QAbstractItemModel* m = view->model();
            const auto type_of = [&](const std::string& name) {
                const QModelIndex root = view->rootIndex();
                for (int i = 0; i < m->rowCount(root); ++i)
                    if (m->index(i, 0, root).data().toString().toStdString() == name)
                        return m->index(i, 2, root).data().toString().toStdString();
                return std::string();
            };
            // The folder is listed on a thread of Qt's; its answers come through the event loop,
            // waited for however long a busy machine takes.
            while (type_of("notes.txt").empty() || type_of("sheet.pdf").empty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QCoreApplication::processEvents();
            types["notes.txt"] = type_of("notes.txt");
            types["sheet.pdf"] = type_of("sheet.pdf");
            for (int col : {1, 2}) {
                const int need = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(col);
                const int has = view->header()->sectionSize(col);
                if (has < need) wide = false;
                EXPECT_GE(has, need) << "column " << col;
            }
            d->reject();
        });
        desk.file_dialog(r);
        EXPECT_EQ(types["notes.txt"], c.text);
        EXPECT_EQ(types["sheet.pdf"], c.pdf);
        EXPECT_TRUE(wide);
        EXPECT_EQ(QLocale(), before);
    }
    platform::ui_language_set("");
}
