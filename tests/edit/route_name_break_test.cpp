// Probes of the route editor's name field from the outside: a name typed over the current route's
// that is another route's name (in another case, or its beginning), ended with Return, Tab or a
// click elsewhere, renames the current route to what was typed and picks no other route.
#include "support/c_numbers.h"
#include "routen_fixture.h"
#include "app/entries.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "edit/choosers.h"
#include "edit/routen.h"
#include "edit/waypoint.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <QSignalSpy>

using edit::Routen;

namespace {

class RouteNameBreak : public routenfix::RoutenTest {};

TEST_F(RouteNameBreak, ANameTypedOverTheCurrentRouteIsThatRoutesNewName)
{
    const struct {
        const char* what;
        const char* typed;
        Qt::Key end;         // Qt::Key_unknown: the field left by a click elsewhere
        const char* name0;   // the current route's name afterwards
    } cases[] = {
        {"another route's name in lower case, Return", "zweiter", Qt::Key_Return, "ZWEITER"},
        {"another route's name, Return", "ZWEITER", Qt::Key_Return, "ZWEITER"},
        {"another route's name, Tab", "ZWEITER", Qt::Key_Tab, "ZWEITER"},
        {"another route's name, a click elsewhere", "ZWEITER", Qt::Key_unknown, "ZWEITER"},
        {"the beginning of another route's name, Return", "ZWE", Qt::Key_Return, "ZWE"},
        {"the new-route entry's text, Return", "", Qt::Key_Return, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        routes({{"EINS", "A     $B     $"}, {"ZWEITER", "B     $D     $"}});
        open();
        // route 0 picked in the name field's list with the mouse
        w().Route->showPopup();
        QAbstractItemView* v = w().Route->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 0)).center());
        ASSERT_EQ(core::rou_akt, 0);
        const auto points = lines();
        QLineEdit* e = w().Route->lineEdit();
        QApplication::setActiveWindow(&w());
        e->setFocus();
        e->selectAll();
        std::string typed = c.typed;
        if (typed.empty()) {
            typed = core::lang_text(1700);
        }
        QTest::keyClicks(e, platform::to_q(typed));
        if (c.end == Qt::Key_unknown) QTest::mouseClick(w().W_Liste->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
        else QTest::keyClick(QApplication::focusWidget(), c.end);
        std::string want = *c.name0 ? std::string(c.name0) : vb::ucase(typed);
        for (char& ch : want)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != ' ' && ch != '-') ch = '-';
        EXPECT_EQ(core::rou_akt, 0);
        EXPECT_EQ(vb::trim(name(0)), want.substr(0, 16));
        EXPECT_EQ(vb::trim(name(1)), "ZWEITER");
        EXPECT_EQ(lines(), points) << "the current route's points shown";
        w().hide();
        core::rou_win_open = false;
    }
}

}   // namespace
