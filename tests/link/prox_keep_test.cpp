// The unit's proximity waypoints that match no waypoint it holds: a download answered Yes keeps
// them (or names them before the answer), and a later send does not take them off the unit
// without a word. The question reads right for a single proximity waypoint in both languages.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "core/insert_fixture.h"
#include "link_fixture.h"

#include <algorithm>

using namespace test::rec;

namespace {

const std::vector<std::string> kProto108 = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                            "D108", "D210", "A300", "D300", "A400", "D403"};

Wpt w108(const std::string& ident, int32_t lat, int32_t lon, const std::string& cmnt = "", float dst = 0)
{
    Wpt w;
    w.ident = ident;
    w.lat = lat;
    w.lon = lon;
    w.cmnt = cmnt;
    w.dst = dst;
    w.smbl = 18;
    w.color = 255;
    return w;
}

// Every box is noted; the proximity question gets `prox_answer`, the routes question No, any
// other box Yes/OK (a warning the user reads and accepts).
struct Boxes : test::Scripted {
    int prox_answer = platform::vbYes;
    std::vector<std::string> seen;
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        (void)title;
        seen.push_back(text);
        if (test::matches_text(2910, text)) return platform::vbNo;
        if (test::matches_text(2900, text) || text.find("SPDCAM") != std::string::npos) return prox_answer;
        const int buttons = style & 7;
        if (buttons == platform::vbYesNo || buttons == platform::vbYesNoCancel) return platform::vbYes;
        return platform::vbOK;
    }
};

class ProxKeep : public test::LinkTest {
protected:
    test::FakeList lines;
    void SetUp() override
    {
        test::transfer_reset();
        test::LinkTest::SetUp();
        edit::einfueg_q_install();
        lines.attach();
        sim->set_protocols(kProto108);
        core::max_prox = 1000;
    }
    void TearDown() override
    {
        test::LinkTest::TearDown();
        test::transfer_reset();
        core::lang_akt = 0;
    }
    // The unit: three waypoints, a proximity on ALPHA and two alarms of their own.
    void unit()
    {
        sim->set_waypoints({wpt(108, w108("ALPHA", 1000 << 12, 2000 << 12, "first")),
                            wpt(108, w108("BRAVO", 3000 << 12, 4000 << 12)),
                            wpt(108, w108("CHARLIE", 5000 << 12, 6000 << 12))});
        sim->set_proximity({wpt(403, w108("ALPHA", 1000 << 12, 2000 << 12, "first", 500.0f)),
                            wpt(403, w108("SPDCAM", 7000 << 12, 8000 << 12, "A1 KM 12", 300.0f)),
                            wpt(403, w108("CLIFF", 9000 << 12, 1000 << 12, "EDGE", 200.0f))});
    }
    static int find(const std::string& name)
    {
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (vb::trim(core::wayp[i].name()) == name) return i;
        return -1;
    }
    std::vector<std::string> prox_uploads() const
    {
        std::vector<std::string> v;
        for (auto& p : sim->uploads())
            if (p.id == 19) v.push_back(vb::trim(wpt_ident(403, p.data)));
        return v;
    }
    static bool names_both(const std::vector<std::string>& texts)
    {
        for (const std::string& t : texts)
            if (t.find("SPDCAM") != std::string::npos && t.find("CLIFF") != std::string::npos) return true;
        return false;
    }
};

}   // namespace

// Yes keeps all three of the unit's proximity waypoints: the matched one on its waypoint, the two
// alarms as waypoints of their own with name, position, comment and distance, unless the
// question named them.
TEST_F(ProxKeep, YesKeepsTheAlarmsThatMatchNoWaypoint)
{
    unit();
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    const bool named = names_both(ui.seen);
    ASSERT_GE(find("ALPHA"), 0);
    EXPECT_EQ(core::wayp[find("ALPHA")].prox, 5);
    const int cam = find("SPDCAM"), cliff = find("CLIFF");
    std::string boxes;
    for (const std::string& t : ui.seen) boxes += "[" + t + "]";
    EXPECT_TRUE(named || (cam >= 0 && cliff >= 0)) << "the alarms were dropped in silence; boxes: " << boxes;
    if (cam >= 0) {
        EXPECT_EQ(core::wayp[cam].pos().lat, 7000 << 12);
        EXPECT_EQ(core::wayp[cam].pos().lon, 8000 << 12);
        EXPECT_EQ(vb::trim(core::wayp[cam].comment()), "A1 KM 12");
        EXPECT_EQ(core::wayp[cam].prox, 3);
    }
    if (cliff >= 0) EXPECT_EQ(core::wayp[cliff].prox, 2);
}

// After the download (answered Yes, then No), another waypoint gets a proximity and everything is
// sent: the unit's alarms go back with it, or the user was told before the send that the unit's
// proximity list is replaced.
TEST_F(ProxKeep, ASendAfterTheDownloadDoesNotDropTheUnitsAlarmsInSilence)
{
    for (int answer : {platform::vbYes, platform::vbNo}) {
        SCOPED_TRACE(answer == platform::vbYes ? "Yes" : "No");
        unit();
        {
            Boxes ui;
            ui.prox_answer = answer;
            ui.modal("op", app::Op::run_shown);
            app::job_run("W_L");
        }
        const int bravo = find("BRAVO");
        ASSERT_GE(bravo, 0);
        core::wayp[bravo].prox = 4;
        rlink::SendChoice c{true, false, false, false, {}, 1};
        rlink::hooks.selwp_choice = [c] { return c; };
        const size_t before = sim->uploads().size();
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        std::vector<std::string> sent;
        const auto all = sim->uploads();
        for (size_t k = before; k < all.size(); ++k)
            if (all[k].id == 19) sent.push_back(vb::trim(wpt_ident(403, all[k].data)));
        const bool kept = std::count(sent.begin(), sent.end(), "SPDCAM") == 1 &&
                          std::count(sent.begin(), sent.end(), "CLIFF") == 1;
        bool told = false;
        for (const std::string& t : ui.seen)
            if (!test::matches_text(2900, t) && !test::matches_text(2910, t)) told = true;
        std::string names;
        for (const std::string& n : sent) names += "[" + n + "]";
        EXPECT_TRUE(kept || told) << "proximity sent: " << names << ", boxes: " << ui.seen.size();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "BRAVO"), 1) << names;
        if (answer == platform::vbYes) EXPECT_EQ(std::count(sent.begin(), sent.end(), "ALPHA"), 1) << names;
        core::model_reset();
        lines.lines.clear();
        lines.attach();
    }
}

// One proximity waypoint received: the question reads in the singular, in German and in English.
TEST_F(ProxKeep, TheQuestionForOneProximityWaypointReadsRight)
{
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        core::lang_akt = lang;
        sim->set_waypoints({wpt(108, w108("ALPHA", 1000 << 12, 2000 << 12))});
        sim->set_proximity({wpt(403, w108("ALPHA", 1000 << 12, 2000 << 12, "", 500.0f))});
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        ASSERT_FALSE(ui.seen.empty());
        const std::string& q = ui.seen[0];
        EXPECT_EQ(q.find("1 proximity waypoints"), std::string::npos) << q;
        EXPECT_EQ(q.find("1 Ann\xE4herungs-Waypoints"), std::string::npos) << q;
        EXPECT_NE(q.find('1'), std::string::npos) << q;
    }
}
