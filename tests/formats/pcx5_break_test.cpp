// Probes of the PCX5 waypoint writer's version question against a file that is already on disk:
// Cancel (at once, or after emptied answers) leaves that file byte for byte and the stored version
// as they were, and the job says the save was cancelled; an emptied answer is asked again with
// the stored version proposed (the emptied answer itself is covered by the writer's own tests).
#include "formats_fixture.h"

#include "core/progress.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "formats/selfil.h"

#include <filesystem>

namespace {

class Pcx5Break : public test::FormatsTest, public ::testing::WithParamInterface<int> {};

}   // namespace

// The parameter: how many emptied answers come before the Cancel.
TEST_P(Pcx5Break, CancelLeavesTheFileOnDiskAndTheStoredVersion)
{
    const int emptied = GetParam();
    add_wp("WPT1");
    const std::string old = "H  SOFTWARE NAME & VERSION\r\nI  PCX5 1.00  old file \xE4\r\n";
    dir().write("p.wpt", old);
    core::ini_put(core::profil_akt, "pcx5", "2.07");
    const std::string ini_before = dir().read("roamkit.ini");
    core::selfil_name = path("p.wpt");
    core::wp_fmt = "PCX5";
    {
        test::Scripted s;
        expect_job(s);
        for (int i = 0; i < emptied; ++i) s.input("PCX5", "");
        s.input_cancel("PCX5");
        run_job("W_CW");
        EXPECT_TRUE(s.done());
        for (const std::string& shown : s.shown) EXPECT_EQ(shown.find("  "), std::string::npos) << shown;
    }
    EXPECT_EQ(dir().read("p.wpt"), old);
    EXPECT_EQ(core::ini_get(core::profil_akt, "pcx5"), "2.07");
    EXPECT_EQ(dir().read("roamkit.ini"), ini_before);
    EXPECT_EQ(core::job_window().report_text(), core::lang_text(2500));
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir().path(), ec))
        EXPECT_EQ(e.path().filename().string().find("p.wpt."), std::string::npos) << "a leftover " << e.path();
}

INSTANTIATE_TEST_SUITE_P(EmptiedBeforeCancel, Pcx5Break, ::testing::Values(0, 1, 3));
