// The questions asked before a file is written (the software version of a PCX5 file, the date
// style of a Fugawi file), left with Cancel, Escape or the close button (the input box gives
// them one answer): nothing is written, a file already on disk stays byte for byte, the stored
// answer and the settings file stay as they were, and the job says the save was cancelled. A
// question answered writes the file (the other side of the rule).
#include "formats_fixture.h"

#include "core/progress.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/track.h"

#include <cmath>
#include <filesystem>

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

class ExportCancel : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
    }
    void TearDown() override
    {
        core::track_reset();
        FormatsTest::TearDown();
    }
    static void track_of_three()
    {
        core::track_resize(2);
        for (int i = 0; i <= 2; ++i) {
            core::track_pts[size_t(i)] = core::track_rec{};
            core::track_pts[size_t(i)].pos = {semi(47.0 + 0.01 * i), semi(8.0)};
            core::track_pts[size_t(i)].time = 447379200 + 60 * i;
            core::track_pts[size_t(i)].alt = -32768;
        }
    }
};

}   // namespace

TEST_F(ExportCancel, ACancelledQuestionWritesNothing)
{
    const struct {
        const char* what;
        bool track;
        const char* word;
        const char* prompt;   // a part of the question's prompt
        const char* key;      // the stored answer
    } cases[] = {
        {"PCX5 track", true, "PCX5", "PCX5", "pcx5"},
        {"Fugawi track", true, "Fugawi", "Fugawi", "Fugawi"},
        {"Fugawi waypoints", false, "Fugawi", "Fugawi", "Fugawi"},
        {"PCX5 waypoints", false, "PCX5", "PCX5", "pcx5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_tables();
        core::track_reset();
        add_wp("WPT1", "one", {semi(47.5), semi(8.5)}, 447379200);
        track_of_three();
        const std::string old = "an old file \xE4\r\nkept as it is\r\n";
        dir().write("out.txt", old);
        core::ini_put(core::profil_akt, c.key, "3");
        const std::string ini_before = dir().read("roamkit.ini");
        core::selfil_name = path("out.txt");
        if (c.track) core::track_fmt = c.word;
        else core::wp_fmt = c.word;
        {
            test::Scripted s;
            expect_job(s);
            s.input_cancel(c.prompt);
            EXPECT_NE(run_job(c.track ? "T_C" : "W_CW"), "OK");
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(dir().read("out.txt"), old);
        EXPECT_EQ(dir().read("roamkit.ini"), ini_before);
        EXPECT_EQ(core::job_window().report_text(), core::lang_text(2500));
        EXPECT_FALSE(core::write_file_placed);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir().path(), ec))
            EXPECT_EQ(e.path().filename().string().find("out.txt."), std::string::npos) << "a leftover " << e.path();

        // answered, the same question writes the file
        {
            test::Scripted s;
            expect_job(s);
            s.input(c.prompt, "3");
            run_job(c.track ? "T_C" : "W_CW");
            EXPECT_TRUE(s.done());
        }
        EXPECT_NE(dir().read("out.txt"), old);
        EXPECT_TRUE(core::write_file_placed);
        reset_tables();
    }
}
