// The counted texts of the proximity part read right for one and for two, in German and English
// (wording laid out by hand from the language file, lines 2900/2901 and 9948/9949), and a cancel
// pressed while the last proximity waypoint is on its way says the proximity part was sent and
// the waypoints not.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "core/insert_fixture.h"
#include "link_fixture.h"

using namespace test::rec;

namespace {

const std::vector<std::string> kProto = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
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

class ProxTexts : public test::TransferRuns {};

struct Case {
    int lang, n;
    const char* want;
};

}   // namespace

TEST_F(ProxTexts, TheKeepQuestionReadsRightForOneAndTwo)
{
    const Case cases[] = {
        {0, 1, "1 Ann\xE4herungs-Waypoint empfangen. \xDC" "bernehmen?"},
        {1, 1, "1 proximity waypoint received. Keep it?"},
        {0, 2, "2 Ann\xE4herungs-Waypoints empfangen. \xDC" "bernehmen?"},
        {1, 2, "2 proximity waypoints received. Keep them?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.n));
        fresh_receiver(kProto);
        core::lang_akt = c.lang;
        sim->set_waypoints({wpt(108, w108("ALPHA", 1 << 20, 1 << 20))});
        std::vector<std::string> prx;
        for (int k = 0; k < c.n; ++k) prx.push_back(wpt(403, w108("CAM" + std::to_string(k), (k + 2) << 20, 1 << 20, 300)));
        sim->set_proximity(prx);
        test::TransferBoxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        ASSERT_FALSE(ui.seen.empty());
        EXPECT_EQ(ui.seen[0], c.want);
    }
}

TEST_F(ProxTexts, ACancelAfterTheWholeProximityPartSaysItWasSent)
{
    const Case cases[] = {
        {0, 1, "Abgebrochen: 1 Ann\xE4herungs-Waypoint gesendet und best\xE4tigt, die Waypoints nicht gesendet."},
        {1, 1, "Cancelled: 1 proximity waypoint sent and confirmed, the waypoints not sent."},
        {0, 2, "Abgebrochen: 2 Ann\xE4herungs-Waypoints gesendet und best\xE4tigt, die Waypoints nicht gesendet."},
        {1, 2, "Cancelled: 2 proximity waypoints sent and confirmed, the waypoints not sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.n));
        fresh_receiver(kProto);
        core::lang_akt = c.lang;
        core::max_wp = 1000;
        core::max_prox = 1000;
        for (int k = 0; k < 3; ++k) {
            core::wp_in_rec r;
            r.name = "W" + std::to_string(k);
            r.pos = {(k + 1) << 20, 1 << 20};
            r.alt = -32768;
            r.prox = int16_t(k < c.n ? 3 : 0);
            core::wayp_einfueg(r, -1);
        }
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        // the cancel is pressed once the unit has the last proximity waypoint (its ACK on the way)
        const int n = c.n;
        clock.on_read = [this, n] {
            int got = 0;
            for (const auto& p : sim->uploads()) got += p.id == 19;
            if (got >= n) core::op_abort = true;
        };
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        test::TransferBoxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        clock.on_read = nullptr;
        core::op_abort = false;
        EXPECT_EQ(op2(), c.want);
        EXPECT_EQ(int(sim->proximity().size()), c.n);
        EXPECT_TRUE(sim->waypoints().empty());
    }
}
