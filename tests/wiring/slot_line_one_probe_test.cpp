// The send dialog's warning for too many routes (text 3880, "Das Gerät hat nur # Routen!") on a
// unit with one route slot: it reads right for one, in German and in English.
#include "wiring_env.h"

#include "app/form1.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SlotLineOne : public WiringTest {
protected:
    void TearDown() override
    {
        edit::selwp::unload();
        core::lang_akt = 0;
        WiringTest::TearDown();
    }
};

}   // namespace

TEST_F(SlotLineOne, TheWarningForAUnitOfOneRouteReadsRight)
{
    add_wp("AAAAAA", 47.0, 8.0);
    add_wp("BBBBBB", 47.1, 8.1);
    for (const char* n : {"EINS", "ZWEI"}) {
        core::rou_rec r;
        r.name = n;
        r.keys = core::wayp_name(0) + "$" + core::wayp_name(1) + "$";
        core::rou_add(r);
    }
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang == 0 ? "German" : "English");
        core::lang_akt = lang;
        edit::selwp::unload();
        core::max_rou = 1;   // the receiver properties' route memory, as the user typed it
        std::string label;
        test::Scripted s;
        s.modal("selwp", [&](QWidget* w) {
            auto& d = *static_cast<edit::selwp*>(w);
            d.show();
            QApplication::processEvents();
            d.ausw_r->setChecked(true);   // both routes
            label = platform::w1252_to_utf8(platform::from_q(d.gar_t->text()));
            d.Abbr->click();
            return platform::ModalAccepted;
        });
        s.modal("op", [](QWidget*) { return platform::ModalAccepted; });
        app::Form1::instance().Wayp_Garmin_Speichern->trigger();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(label.find("1 Routen"), std::string::npos) << label;
        EXPECT_EQ(label.find("1 routes"), std::string::npos) << label;
        EXPECT_NE(label.find('1'), std::string::npos) << label;
    }
}
