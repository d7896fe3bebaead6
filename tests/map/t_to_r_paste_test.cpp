// The names of the track-to-route dialog take pasted text through the filter of typed keys.
#include "core/datum_file.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "geo/datum.h"
#include "map/window/t_to_r.h"
#include "map/window/track_route.h"
#include "platform/cp1252.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

void reset()
{
    core::track_reset();
    core::model_reset();
    core::wayp_box_reset();
    core::settings_reset();
    core::routes_reset();
    geo::geo_reset();
    map::T_to_R::unload();
    core::mid_name.clear();
}

class TrackRouteNames : public ::testing::Test {
protected:
    test::ProgramDir dir;
    void SetUp() override
    {
        reset();
        core::profil_akt = "Test";
        map::track_route_install();
        core::datum_file_read();
        geo::datum_select_start();
    }
    void TearDown() override { reset(); }
};

void paste(QLineEdit* f, const std::string& text)
{
    f->selectAll();
    QGuiApplication::clipboard()->setText(platform::to_q(text));
    f->paste();
}

}   // namespace

// "ab cäd" pasted became the names "ab cäd" (route) and, upper-cased later, "AB CÄD" (waypoint):
// typed, the same keys give "AB CAED" and "AB-CAE". The command reads the fields as filtered.
TEST_F(TrackRouteNames, PastedNamesPassTheFilterOfTypedKeys)
{
    test::Scripted s;
    bool shown = false;
    s.modal("T_to_R", [&](QWidget* w) {
        auto* d = static_cast<class map::T_to_R*>(w);
        paste(d->Rounam,
              "ab c\xE4"
              "d");
        paste(d->nam,
              "ab c\xE4"
              "d");
        EXPECT_EQ(d->text(d->Rounam), "AB CAED");
        EXPECT_EQ(d->text(d->nam), "AB-CAE");   // six characters at most
        paste(d->Rounam, "x\ty.");
        EXPECT_EQ(d->text(d->Rounam), "X-Y-");
        // typed keys give the same
        d->nam->clear();
        for (char c : std::string("ab c\xE4"
                                  "d"))
            d->nam->insert(platform::to_q(d->nam_KeyPress(std::string(1, c))));
        EXPECT_EQ(d->text(d->nam), "AB-CAE");
        d->Abbr_Click();
        shown = true;
        return platform::ModalRejected;
    });
    map::neu_WP_run(2, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::rou_anz, -1);
}
