// One proximity waypoint sent, and it never reaches the unit (the line drops everything the
// host sends from the proximity Records packet's ACK on): the result line says "0 of 1 proximity
// waypoint confirmed" in the user's language, as it says "0 of 2 ... waypoints" for two.
// Expected wording laid out by hand from the language file's lines 9130 and 9946.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "core/insert_fixture.h"
#include "link_fixture.h"

namespace {

const std::vector<std::string> kProto = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                         "D108", "D210", "A400", "D403"};

class ProxConfirmedOne : public test::TransferRuns {};

}   // namespace

TEST_F(ProxConfirmedOne, AnUnconfirmedProximityPartReadsRightForOneAndForTwo)
{
    struct Case {
        int lang, n;
        const char* want;
    };
    const Case cases[] = {
        {0, 1, "0 von 1 Ann\xE4herungs-Waypoint best\xE4tigt."},
        {1, 1, "0 of 1 proximity waypoint confirmed."},
        {0, 2, "0 von 2 Ann\xE4herungs-Waypoints best\xE4tigt."},
        {1, 2, "0 of 2 proximity waypoints confirmed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.n));
        fresh_receiver(kProto);
        core::lang_akt = c.lang;
        core::max_wp = 1000;
        core::max_prox = 1000;
        for (int k = 0; k < 2; ++k) {
            core::wp_in_rec r;
            r.name = "W" + std::to_string(k);
            r.pos = {(k + 1) << 20, 1 << 20};
            r.alt = -32768;
            r.prox = int16_t(k < c.n ? 3 : 0);
            core::wayp_einfueg(r, -1);
        }
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        sim->set_answer_delay(0.05);
        bool armed = false;
        clock.on_read = [this, &armed] {
            if (armed) return;
            for (const auto& p : sim->received())
                if (p.id == 27) {
                    test::ReceiverSim::Noise lost;
                    lost.drop = 1.0;
                    sim->set_line(lost, {}, 1);
                    armed = true;
                }
        };
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        test::TransferBoxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        clock.on_read = nullptr;
        EXPECT_TRUE(sim->proximity().empty());
        EXPECT_NE(op2().find(c.want), std::string::npos) << "result line: [" << op2() << "]";
    }
}
