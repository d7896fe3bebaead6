// Probe of the track upload's progress line as the user reads it in the job window: with the
// product names units really give, and counts from one to thousands, the whole text shows in the
// status line (not cut at either side), and no count in it stands after a doubled blank.
#include "wiring_env.h"

#include "geo/geo_util.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/track.h"
#include "link/link.h"
#include "platform/cp1252.h"
#include "support/receiver_sim.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <regex>

namespace {

struct Seen {
    std::string text;
    int advance, room;
};

}   // namespace

// Fails: the line reads "eTrex Legend : 3000 Trackpunkte werden gesendet" (a blank before the
// colon, the product name not trimmed as the download does) and is wider than the status line.
TEST_F(WiringTest, DISABLED_TheTrackUploadProgressShowsWholeAndWithoutDoubledBlanks)
{
    const struct {
        const char* product;
        int points;
    } cases[] = {{"eTrex Legend Software Version 3.70", 3000},
                 {"GPSMAP 76CSx Software Version 3.90", 1200},
                 {"GPS 12 Software Version 4.60", 1},
                 {"eTrex Vista HCx Software Version 3.40", 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " / " + std::to_string(c.points));
        core::track_resize(c.points - 1);
        for (int i = 0; i < c.points; ++i) {
            core::track_pts[size_t(i)] = core::track_rec{};
            core::track_pts[size_t(i)].pos = {geotest::semi(48.0 + 1e-5 * i), geotest::semi(11.5)};
            core::track_pts[size_t(i)].time = 1000 + i;
            core::track_pts[size_t(i)].alt = -32768;
        }
        core::max_track = 20000;
        test::ReceiverSim sim;
        sim.attach(clock, rlink::garmin());
        sim.map_port(3);
        rlink::gar_port = 3;
        sim.set_product(130, 370, c.product);
        sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A300", "D300"});
        std::vector<Seen> seen;
        {
            test::Scripted s;
            s.modal("op", [&seen](QWidget* w) {
                auto& op = *static_cast<app::Op*>(w);
                QObject::connect(op.anz, &QLineEdit::textChanged, &op, [&seen, &op](const QString& t) {
                    QStyleOptionFrame o;
                    o.initFrom(op.anz);
                    const QRect r = op.anz->style()->subElementRect(QStyle::SE_LineEditContents, &o, op.anz);
                    const QMargins m = op.anz->textMargins();
                    seen.push_back({platform::from_q(t), op.anz->fontMetrics().horizontalAdvance(t),
                                    r.width() - m.left() - m.right() - 4});
                });
                return app::Op::run_shown(w);
            });
            app::job_run("T_S");
            EXPECT_TRUE(s.done());
        }
        rlink::gar_port_close();
        ASSERT_FALSE(seen.empty());
        bool saw_count = false;
        for (const Seen& t : seen) {
            if (t.text.find(std::to_string(c.points)) != std::string::npos) saw_count = true;
            EXPECT_LE(t.advance, t.room) << "cut in the status line: \"" << t.text << "\"";
            EXPECT_FALSE(std::regex_search(t.text, std::regex("  [0-9]"))) << "doubled blank: \"" << t.text << "\"";
            EXPECT_FALSE(std::regex_search(t.text, std::regex(" :"))) << "a blank before the colon: \"" << t.text << "\"";
        }
        EXPECT_TRUE(saw_count);
    }
}
