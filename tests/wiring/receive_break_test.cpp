// Probes of the track received in place of the track (No to adding, No to saving it) from a unit
// that has no track: the track, its file name and its changed mark stay as they were; and of the
// job's texts: no count in them with a doubled blank.
#include "wiring_env.h"

#include "geo/geo_util.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/track.h"
#include "link/link.h"
#include "platform/cp1252.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

#include <regex>

namespace {

class ReceiveBreak : public WiringTest {};

}   // namespace

TEST_F(ReceiveBreak, AUnitWithoutATrackLeavesTheTrack)
{
    app::Form1& f = app::Form1::instance();
    for (const bool answer_protocols : {true, false}) {
        SCOPED_TRACE(answer_protocols ? "A300 offered" : "no track protocol named");
        changed_track();
        test::ReceiverSim sim;
        unit_on_port(sim);
        if (answer_protocols) sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A300", "D300"});
        sim.set_track({});
        std::vector<std::string> shown;
        {
            test::Scripted s;
            s.box_text(1290, platform::vbNo);   // add to the track? No
            s.box_text(1060, platform::vbNo);   // save the changed track? No
            s.modal("op", [&shown](QWidget* w) {
                const int r = app::Op::run_shown(w);
                for (QLabel* l : w->findChildren<QLabel*>()) shown.push_back(platform::from_q(l->text()));
                return r;
            });
            f.T_Garmin_Lesen->trigger();
            for (const std::string& t : s.shown) shown.push_back(t);
            s.shown.clear();
        }
        rlink::gar_port_close();
        ASSERT_EQ(core::track_anz, 2);
        EXPECT_EQ(core::track_pts[2].pos.lat, geotest::semi(48.12));
        EXPECT_TRUE(core::track_changed);
        EXPECT_EQ(core::track_file, dir.file("alt.trk").string());
        for (const std::string& t : shown)
            EXPECT_FALSE(std::regex_search(t, std::regex("  [0-9]"))) << "a count with a doubled blank: " << t;
    }
}
