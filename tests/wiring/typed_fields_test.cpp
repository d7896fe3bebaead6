// Every field of every window the program builds with a list behind it (an editable combo box, a
// line edit with a completer): what the user types is what the field holds, the list entry whose
// text begins with it is not completed into it, and leaving the field or pressing Return with a
// list entry's whole text typed reports no entry as picked. The windows are those the program
// makes; a window class found in the sources and not loaded here fails the test.
#include "all_windows.h"

#include "app/about.h"
#include "app/help.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/sellang.h"
#include "edit/choosers.h"
#include "edit/einfueg_q.h"
#include "edit/routen.h"
#include "edit/such.h"
#include "edit/waypoint.h"
#include "formats/selfil.h"
#include "link/garmin_prop.h"
#include "map/window/t_to_r.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "print/selfont.h"
#include "print/selprinter.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using allwin::windows;

// The window classes the sources declare.
std::set<std::string> window_classes_in_sources()
{
    std::set<std::string> out;
    const std::regex decl(R"(public\s+platform::SingleInstance<\s*(?:class\s+)?(\w+))");
    for (const auto& e : std::filesystem::recursive_directory_iterator(ROAMKIT_SOURCE_DIR)) {
        if (e.path().extension() != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        for (std::sregex_iterator m(text.begin(), text.end(), decl), end; m != end; ++m) out.insert((*m)[1]);
    }
    return out;
}

class TypedFields : public allwin::AllWindowsTest {
protected:
    // Types `text` into the field as the keyboard does, over what it held.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The field gives up the focus as a click elsewhere takes it.
    static void leave(QLineEdit* e)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(e, &out);
        e->clearFocus();
    }
};

TEST_F(TypedFields, EveryFieldWithAListHoldsWhatIsTyped)
{
    std::set<std::string> missing = window_classes_in_sources();
    for (const auto& [name, load] : windows()) {
        load();
        missing.erase(name);
    }
    EXPECT_TRUE(missing.empty()) << "a window class not walked here: " << *missing.begin();

    std::set<std::string> fields;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const std::string form = top->property("Form").toString().toStdString();
        QApplication::setActiveWindow(top);
        for (QComboBox* c : top->findChildren<QComboBox*>()) {
            if (!c->isEditable() || c->lineEdit()->isReadOnly()) continue;
            const std::string where = form + "." + c->objectName().toStdString();
            SCOPED_TRACE(where);
            fields.insert(where);
            // a list entry that begins with what is typed
            const QString entry = "Zulu-Tango-7";
            c->addItem(entry);
            QSignalSpy picked(c, &QComboBox::activated);
            type(c->lineEdit(), "Zulu");
            EXPECT_EQ(c->lineEdit()->text(), "Zulu");
            leave(c->lineEdit());
            EXPECT_EQ(c->lineEdit()->text(), "Zulu");
            // the entry's whole text typed, the field left or Return pressed: typed, not picked
            type(c->lineEdit(), entry);
            leave(c->lineEdit());
            type(c->lineEdit(), entry);
            QTest::keyClick(c->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(picked.count(), 0);
            EXPECT_EQ(c->lineEdit()->completer(), nullptr);
        }
        for (QLineEdit* e : top->findChildren<QLineEdit*>()) {
            QCompleter* completer = e->completer();
            if (!completer || e->isReadOnly() || !completer->model() || completer->model()->rowCount() == 0) continue;
            const std::string where = form + "." + e->objectName().toStdString();
            SCOPED_TRACE(where);
            fields.insert(where);
            const QString entry = completer->model()->index(0, completer->completionColumn()).data().toString();
            const QString typed = entry.left(1);
            type(e, typed);
            leave(e);
            EXPECT_EQ(e->text(), typed);
        }
    }
    // the fields named in the program's windows are among those held
    EXPECT_EQ(fields.count("selfil.filnam") + fields.count("Routen.Route"), 2u);
}

}   // namespace
