// Probes of every field with a list behind it (an editable combo box, a line edit with a
// completer) in the program's windows, typed into as a user does beyond the plain keys: a list
// entry's text typed in another case and Return pressed, a beginning pasted, the field left with
// a mouse click on another field. What is typed is what the field holds, and no entry is picked.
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
#include <QClipboard>
#include <QMouseEvent>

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

class TypedFieldsBreak : public allwin::AllWindowsTest {};

TEST_F(TypedFieldsBreak, EveryFieldWithAListHoldsWhatIsTypedPastedOrTypedInAnotherCase)
{
    for (const auto& [name, load] : windows()) load();
    int combos = 0, lines = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const std::string form = top->property("Form").toString().toStdString();
        QApplication::setActiveWindow(top);
        for (QComboBox* c : top->findChildren<QComboBox*>()) {
            if (!c->isEditable() || c->lineEdit()->isReadOnly()) continue;
            SCOPED_TRACE(form + "." + c->objectName().toStdString());
            ++combos;
            const QString entry = "Zulu-Tango-7";
            c->addItem(entry);
            QSignalSpy picked(c, &QComboBox::activated);
            QLineEdit* e = c->lineEdit();
            // the entry in another case, Return
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, "zulu-tango-7");
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_EQ(e->text(), "zulu-tango-7");
            EXPECT_EQ(picked.count(), 0);
            // a beginning pasted, then Return
            QApplication::clipboard()->setText("Zul");
            e->setFocus();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(e->text(), "Zul");
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_EQ(e->text(), "Zul");
            // the whole entry pasted, the field left by a click elsewhere
            QApplication::clipboard()->setText(entry);
            e->setFocus();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            e->clearFocus();
            EXPECT_EQ(e->text(), entry);
            EXPECT_EQ(picked.count(), 0);
            // typed in the middle of a text
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, "Zlu");
            QTest::keyClick(e, Qt::Key_Home);
            QTest::keyClick(e, Qt::Key_Right);
            QTest::keyClicks(e, "u");
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_EQ(e->text(), "Zulu");
            EXPECT_EQ(picked.count(), 0);
        }
        for (QLineEdit* e : top->findChildren<QLineEdit*>()) {
            QCompleter* completer = e->completer();
            if (!completer || e->isReadOnly() || !completer->model() || completer->model()->rowCount() == 0) continue;
            SCOPED_TRACE(form + "." + e->objectName().toStdString());
            ++lines;
            const QString entry = completer->model()->index(0, completer->completionColumn()).data().toString();
            const QString typed = entry.left(1).toLower() == entry.left(1) ? entry.left(1).toUpper()
                                                                           : entry.left(1).toLower();
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, typed);
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_EQ(e->text(), typed);
        }
    }
    EXPECT_GT(combos, 1);
    std::cerr << combos << " combos, " << lines << " completer fields\n";
}

}   // namespace
