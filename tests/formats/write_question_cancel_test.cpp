// Every question a writer asks before it writes, answered with Cancel, writes nothing: a file
// already on disk stays byte for byte, no new file appears, the stored answer and the recent
// files stay as they were, and the job says that the write was cancelled.
#include "formats_fixture.h"

#include "core/progress.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "formats/foreign.h"
#include "formats/selfil.h"
#include "geo/datum.h"
#include "support/track_points.h"

#include <filesystem>

namespace {

class WriteQuestionCancel : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        formats::posform_choose(0);
        formats::datum_choose(geo::datum_wgs);
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
};

int32_t semi(double deg) { return int32_t(deg / 180.0 * 2147483648.0); }

}   // namespace

TEST_F(WriteQuestionCancel, ACancelledQuestionBeforeAWriteWritesNothing)
{
    struct Case {
        const char *word, *code, *file, *prompt;
    } cases[] = {
        {"PCX5", "T_C", "t.trk", "PCX5"},     // the track's software version
        {"Fugawi", "T_C", "t.txt", "Fugawi"}, // the track's date style
        {"Fugawi", "W_CW", "w.txt", "Fugawi"},// the waypoints' date style
        {"PCX5", "W_CW", "w.wpt", "PCX5"},    // the waypoints' software version (already sound)
    };
    add_wp("WPT1");
    test::track_add(semi(47.51234), semi(8.25432), 447431400, true, 0, "", 100);
    test::track_add(semi(47.513), semi(8.255), 447431460, false, 0, "", 110);
    core::ini_put(core::profil_akt, "pcx5", "2.07");
    core::ini_put(core::profil_akt, "Fugawi", "3");
    for (const Case& c : cases) {
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.word) + " " + c.code + (existing ? " over a file" : " new file"));
            const std::string old = "old bytes \xE4\r\nline 2\r\n";
            std::error_code ec;
            std::filesystem::remove(dir().path() / c.file, ec);
            if (existing) dir().write(c.file, old);
            const std::string ini_before = dir().read("roamkit.ini");
            core::selfil_name = path(c.file);
            (c.code[0] == 'T' ? core::track_fmt : core::wp_fmt) = c.word;
            {
                test::Scripted s;
                expect_job(s);
                s.input_cancel(c.prompt);
                run_job(c.code);
                EXPECT_TRUE(s.done());
            }
            if (existing)
                EXPECT_EQ(dir().read(c.file), old);
            else
                EXPECT_FALSE(std::filesystem::exists(dir().path() / c.file));
            EXPECT_EQ(dir().read("roamkit.ini"), ini_before);
            EXPECT_EQ(core::ini_get(core::profil_akt, "pcx5"), "2.07");
            EXPECT_EQ(core::ini_get(core::profil_akt, "Fugawi"), "3");
            EXPECT_EQ(core::job_window().report_text(), core::lang_text(2500));
            for (const auto& e : std::filesystem::directory_iterator(dir().path(), ec))
                EXPECT_EQ(e.path().filename().string().find(std::string(c.file) + "."), std::string::npos)
                    << "a leftover " << e.path();
        }
    }
}
