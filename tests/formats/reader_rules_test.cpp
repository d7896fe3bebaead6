// Rules every text reader keeps, tried through the program's own write and read jobs: the datum a
// file names comes back as the datum it was written on, a read that stopped short or skipped lines
// leaves a file that a plain save does not replace without asking, Garlink's two-digit years
// within the receiver's time, and the CORPSCON ".utm" box when no zone holds a waypoint.
#include "core/save.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// The list window that remembers every datum selected in it: the foreign readers put the user's
// datum back at their end, so the file's datum is seen only while they read.
struct DatumPicks : formats::ListState {
    std::vector<int> picks;
    void datum_select(int i) override
    {
        picks.push_back(i);
        ListState::datum_select(i);
    }
};

class ReaderRules : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        use(0, geo::datum_wgs);
    }
    void TearDown() override
    {
        clock.on_read = nullptr;
        core::op_abort = false;
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    void use(int format, int datum)
    {
        formats::posform_choose(format);
        formats::datum_choose(datum);
    }
    // Runs `code` on `file` with the format word; `more` scripts the boxes after the job's window.
    std::string job(const std::string& code, const std::string& word, const std::string& file,
                    const std::function<void(test::Scripted&)>& more = {})
    {
        core::selfil_name = path(file);
        (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = word;
        test::Scripted s;
        expect_job(s);
        if (more) more(s);
        const std::string r = run_job(code);
        EXPECT_TRUE(s.done()) << code << " " << file;
        return r;
    }
    // A plain save to `file` after a read that kept less than the file: the question (text 8601,
    // No), then the file dialog of Save As, cancelled. Nothing is saved, the file stays.
    void plain_save_asks_first(const std::string& file, bool track)
    {
        const std::string before = dir().read(file);
        (track ? core::track_file : core::wayp_file) = path(file);
        core::hooks.selfil_show = formats::selfil_show;   // the tables' reset took it away
        test::Scripted s;
        s.box(core::lang_text(8601, file), platform::vbNo, true);
        s.modal("selfil", [](QWidget* w) {
            w->show();
            static_cast<formats::selfil*>(w)->OK_Click(1);   // Cancel
            return platform::ModalAccepted;
        });
        EXPECT_FALSE(track ? core::track_datei_speichern(0) : core::Wayp_Datei_Speichern(0));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(dir().read(file), before);
    }
};

// Every datum of the shipped Datum.ini, written by each writer that names the datum and read back
// by its reader into the list on WGS 84, selects that datum again. Five names are the start of
// later ones ("Cape" / "Cape Canaveral", "... NIMA" and "... DMA" variants): the file's name must
// win over the shorter one it holds.
TEST_F(ReaderRules, EveryShippedDatumReadsBackAsTheDatumItWasWrittenOn)
{
    const struct {
        const char *word, *file;
        bool asks;   // the writer offers WGS 84 (text 3010) on any other datum
        const char* input;
    } formats_[] = {
        {"Roamkit", "d.txt", false, nullptr},  {"OziExplorer", "d.wpt", true, nullptr},
        {"Waypoint+", "d.txt", true, nullptr}, {"PCX5", "d.wpt", true, "PCX5"},
        {"Garlink", "d.swp", true, nullptr},   {"Gardown", "d.gd", true, nullptr},
    };
    ASSERT_GT(lw.datum.size(), 200u);
    for (const auto& f : formats_) {
        for (int d = 0; d < int(lw.datum.size()); ++d) {
            SCOPED_TRACE(testing::Message() << f.word << " " << lw.datum[size_t(d)]);
            reset_tables();
            use(0, d);
            add_wp("P1", "", {semi(10.5), semi(20.5)});
            ASSERT_EQ(job("W_CW", f.word, f.file,
                          [&](test::Scripted& s) {
                              if (f.input) s.input(f.input, "2.08");
                              if (f.asks && d != geo::datum_wgs) s.box_text(3010, platform::vbNo);
                          }),
                      "OK");
            reset_tables();
            use(0, geo::datum_wgs);
            DatumPicks seen;
            static_cast<formats::ListState&>(seen) = lw;
            formats::set_list_window(&seen);
            job("W_O", f.word, f.file);
            formats::set_list_window(&lw);
            ASSERT_EQ(core::wayp_anz, 0);
            // the datums other than the user's WGS 84 that the read selected: the file's alone
            std::vector<int> others;
            for (int i : seen.picks)
                if (i != geo::datum_wgs && std::find(others.begin(), others.end(), i) == others.end())
                    others.push_back(i);
            EXPECT_EQ(others, d == geo::datum_wgs ? std::vector<int>{} : std::vector<int>{d}) << dir().read(f.file);
            if (others.size() != (d == geo::datum_wgs ? 0u : 1u) || (d != geo::datum_wgs && others[0] != d))
                break;   // one failure of a format is enough to show
        }
    }
    // the own track list names the datum in its first line as well
    for (int d = 0; d < int(lw.datum.size()); ++d) {
        SCOPED_TRACE(lw.datum[size_t(d)]);
        core::track_reset();
        use(0, d);
        test::track_add(semi(10.5), semi(20.5), 5000, true, 1, "", 100);
        ASSERT_EQ(job("T_C", "Roamkit", "t.txt"), "OK");
        core::track_reset();
        use(0, geo::datum_wgs);
        job("T_O", "Roamkit", "t.txt");
        EXPECT_EQ(lw.datum_i, d);
    }
}

// A text read cancelled part way, or one that skipped a line it could not read (the user was told
// of the line), leaves a list or track with less than the file: the file counts as read in part,
// so that a plain save asks before it replaces the file (as after the own binary files). Own text
// list, OziExplorer and Waypoint+ for waypoints; the own text list and OziExplorer for the track.
TEST_F(ReaderRules, ATextReadThatStoppedShortOrSkippedLinesIsReadInPart)
{
    const struct {
        const char *word, *file;
    } wp_formats[] = {{"Roamkit", "w.txt"}, {"OziExplorer", "w.wpt"}, {"Waypoint+", "w.txt"}};
    for (const auto& f : wp_formats) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.word << (cancel ? " cancelled" : " damaged line"));
            reset_tables();
            use(0, geo::datum_wgs);
            for (int i = 0; i < 300; ++i)
                add_wp("W" + std::to_string(1000 + i), "", {semi(47.5), semi(8.0 + i / 1000.0)});
            ASSERT_EQ(job("W_CW", f.word, f.file), "OK");
            if (!cancel) {
                // the latitude of one line in the middle becomes unreadable
                std::string text = dir().read(f.file);
                const size_t line = text.find("W1150");
                ASSERT_NE(line, std::string::npos);
                const size_t at = text.find("47.5", line);
                ASSERT_LT(at, text.find('\n', line)) << text.substr(line, 80);
                text.replace(at, 4, "ab.c");
                dir().write(f.file, text);
            }
            reset_tables();
            int reads = 0;
            if (cancel)
                clock.on_read = [&] {
                    clock.t += 0.4;
                    if (++reads == 7) core::op_abort = true;
                };
            job("W_O", f.word, f.file, [&](test::Scripted& s) {
                if (cancel) s.box_text(2420);
                else s.box_text(2535);
            });
            clock.on_read = nullptr;
            core::op_abort = false;
            ASSERT_GE(core::wayp_anz, 0);
            ASSERT_LT(core::wayp_anz, 299);
            EXPECT_TRUE(core::file_is_partial(path(f.file)));
            plain_save_asks_first(f.file, false);
        }
    }

    const struct {
        const char *word, *file, *lat;
    } track_formats[] = {{"Roamkit", "t.txt", "47.5"}, {"OziExplorer", "t.plt", "47.5"}};
    for (const auto& f : track_formats) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.word << " track" << (cancel ? " cancelled" : " damaged line"));
            core::track_reset();
            use(0, geo::datum_wgs);
            for (int i = 0; i < 300; ++i)
                test::track_add(semi(47.5), semi(8.0 + i / 1000.0), 447431400 + i, i == 0, 1, "", 100);
            ASSERT_EQ(job("T_C", f.word, f.file), "OK");
            if (!cancel) {
                std::string text = dir().read(f.file);
                size_t at = 0;
                for (int n = 0; n < 150; ++n) at = text.find(f.lat, at + 1);
                ASSERT_NE(at, std::string::npos);
                text.replace(at, 4, "ab.c");
                dir().write(f.file, text);
            }
            core::track_reset();
            int reads = 0;
            if (cancel)
                clock.on_read = [&] {
                    clock.t += 0.4;
                    if (++reads == 7) core::op_abort = true;
                };
            job("T_O", f.word, f.file, [&](test::Scripted& s) {
                if (cancel) s.box_text(2420);
                else s.box_text(2535);
            });
            clock.on_read = nullptr;
            core::op_abort = false;
            ASSERT_GE(core::track_anz, 0);
            ASSERT_LT(core::track_anz, 299);
            EXPECT_TRUE(core::file_is_partial(path(f.file)));
            plain_save_asks_first(f.file, true);
        }
    }
}

// Garlink writes two-digit years; they read back within the receiver's time, which starts on
// 1989-12-31 and runs into 2058: 2030 and later stay in this century, 1999 in the last.
// python3: (date(2031,6,1) - date(1989,12,31)).days * 86400 = 1306972800;
// (date(1999,12,31) - date(1989,12,31)).days * 86400 = 315532800;
// (date(2045,1,2) - date(1989,12,31)).days * 86400 = 1735862400.
TEST_F(ReaderRules, GarlinkYearsFrom2030OnReadBack)
{
    const int32_t days_2031 = 1306972800, days_1999 = 315532800, days_2045 = 1735862400;
    reset_tables();
    add_wp("LATE", "", {semi(47.5), semi(8.5)}, days_2031 + 12 * 3600);
    add_wp("OLD", "", {semi(47.6), semi(8.6)}, days_1999 + 3600);
    ASSERT_EQ(job("W_CW", "Garlink", "y.swp"), "OK");
    ASSERT_NE(dir().read("y.swp").find(" 31.06.01 12:00 "), std::string::npos) << dir().read("y.swp");
    reset_tables();
    job("W_O", "Garlink", "y.swp");
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].time, days_2031 + 1);   // the day at 00:00:01
    EXPECT_EQ(core::wayp[1].time, days_1999 + 1);

    test::track_add(semi(47.5), semi(8.5), days_2045 + 3661, true, 1, "", 100);
    test::track_add(semi(47.6), semi(8.6), days_1999 + 7, false, 0, "", 100);
    ASSERT_EQ(job("T_C", "Garlink", "y.twp"), "OK");
    core::track_reset();
    job("T_O", "Garlink", "y.twp");
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].time, days_2045 + 3661);
    EXPECT_EQ(core::track_pts[1].time, days_1999 + 7);
}

// A ".utm" file of waypoints that no UTM zone holds (south of the bands at 80 degrees south) names
// no zone in its box ("UTM zone 00 N" named one that does not exist); the save is not complete.
TEST_F(ReaderRules, CorpsconWithoutAnyZoneSaysSo)
{
    dir().write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    reset_tables();
    add_wp("SOUTH", "", {semi(-82.0), semi(10.0)});
    add_wp("POLE", "", {semi(-89.0), semi(-60.0)});
    const std::string box = core::lang_text(9310, 2, formats::path_msg(path("p.utm")));
    EXPECT_EQ(job("W_CW", "CORPSCON", "p.utm", [&](test::Scripted& s) { s.box(box, platform::vbOK, true); }), "");
}

}   // namespace
