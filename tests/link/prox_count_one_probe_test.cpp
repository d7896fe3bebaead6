// A proximity part of one waypoint that came damaged: the result line says "0 of 1 proximity
// waypoint received" in the user's language, as it says "0 of 2 proximity waypoints" for two.
// Expected wording laid out by hand from the language file's lines 9135 and 9947.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "core/insert_fixture.h"
#include "link_fixture.h"

#include <cmath>

using namespace test::rec;

namespace {

const std::vector<std::string> kProto108 = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                            "D108", "D210", "A400", "D403"};

Wpt w108(const std::string& ident, int32_t lat, int32_t lon, float dst = 0)
{
    Wpt w;
    w.ident = ident;
    w.lat = lat;
    w.lon = lon;
    w.dst = dst;
    w.smbl = 18;
    w.color = 255;
    return w;
}

class ProxCountOne : public test::TransferRuns {};

}   // namespace

TEST_F(ProxCountOne, ADamagedProximityPartReadsRightForOneAndForTwo)
{
    // a latitude beyond 90 degrees (-137.8 / 180 * 2^31 semicircles) cannot exist: damaged
    const int32_t beyond = int32_t(std::lround(-137.8 / 180.0 * 2147483648.0));
    struct Case {
        int lang, alarms;
        const char* want;
    };
    const Case cases[] = {
        {0, 1, "0 von 1 Ann\xE4herungs-Waypoint empfangen."},
        {1, 1, "0 of 1 proximity waypoint received."},
        {0, 2, "0 von 2 Ann\xE4herungs-Waypoints empfangen."},
        {1, 2, "0 of 2 proximity waypoints received."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.alarms));
        fresh_receiver(kProto108);
        core::lang_akt = c.lang;
        sim->set_waypoints({wpt(108, w108("NEAR", 1 << 20, 1 << 20))});
        std::vector<std::string> prx;
        for (int k = 0; k < c.alarms; ++k) prx.push_back(wpt(403, w108("NEAR", beyond, 1 << 20, 900)));
        sim->set_proximity(prx);
        test::TransferBoxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        EXPECT_NE(op2().find(c.want), std::string::npos) << "result line: [" << op2() << "]";
    }
}
