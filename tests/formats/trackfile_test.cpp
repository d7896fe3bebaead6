// The track file jobs with the own binary track file: the golden file laid out by hand, older
// versions, appended blocks, the marked section, the re-reading of files whose layout changes,
// damaged files, the full table, cancel and failed writes.
#include "formats/selfil.h"
#include "formats/trackfile.h"
#include "formats/trackjobs.h"
#include "formats_fixture.h"
#include "core/count_text.h"
#include "core/save.h"
#include "core/track.h"
#include "support/progdir.h"
#include "wp_bytes.h"

#include <filesystem>
#include <fstream>

using test::Bytes;
using namespace platform;

namespace {

// One point record of version 203, field by field.
Bytes& t203(Bytes& b, long lat, long lon, long time, int flag, std::string_view text, int alt)
{
    b.ch('T').i32(lat).i32(lon).i32(time).raw(std::string(1, char(flag))).counted(text).i16(alt);
    return b;
}
// Versions 200..202: no letter, no altitude.
Bytes& t200(Bytes& b, long lat, long lon, long time, int flag, std::string_view text)
{
    b.i32(lat).i32(lon).i32(time).raw(std::string(1, char(flag))).counted(text);
    return b;
}
// Below 200: no text either.
Bytes& t199(Bytes& b, long lat, long lon, long time, int flag)
{
    b.i32(lat).i32(lon).i32(time).raw(std::string(1, char(flag)));
    return b;
}
Bytes head(int version, std::string_view title)
{
    Bytes b;
    b.raw("Roamkit track").i16(version).counted(title);
    return b;
}

class TrackFile : public test::FormatsTest {
protected:
    std::string shown_title;
    int read_done = 0;

    void SetUp() override
    {
        FormatsTest::SetUp();
        core::track_reset();
        core::track_fmt = "Track";
        core::selfil_name = path("run.t");
        formats::hooks.track_titel_get = [this] { return shown_title; };
        formats::hooks.track_titel_set = [this](const std::string& t) { shown_title = t; };
        formats::hooks.track_read_done = [this](int mode) {
            EXPECT_EQ(mode, 0);
            ++read_done;
        };
    }
    void TearDown() override
    {
        core::track_reset();
        FormatsTest::TearDown();
    }

    static void add_pt(long lat, long lon, long time, bool pause, int col, const std::string& text, int alt)
    {
        int i = core::track_anz + 1;
        core::track_resize(i);
        core::track_rec& r = core::track_pts[size_t(i)];
        r.pos = {int32_t(lat), int32_t(lon)};
        r.time = int32_t(time);
        r.pause = pause;
        r.section_col = int16_t(col);
        r.text = text;
        r.alt = int16_t(alt);
        r.draw_x = 12.5f;
    }
    void put(const std::string& bytes, const std::string& name = "run.t") const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string get(const std::string& name = "run.t") const
    {
        return platform::read_file(path(name)).value_or("<missing>");
    }
    std::string write(const std::string& opts = "")
    {
        test::Scripted s;
        expect_job(s);
        return run_job("T_C" + opts);
    }
    // With `box`, the box the read shows (9367: a file without points took nothing and says so).
    void read(int box = 0)
    {
        test::Scripted s;
        expect_job(s);
        if (box) s.box_text(box);
        run_job("T_O");
    }
    // The golden track: a section start with pause and colour 2, extreme positions and times,
    // a text with a Windows-1252 character, a point without altitude.
    static void golden_track()
    {
        add_pt(563123456, -104857600, 1000000000, true, 2, "Start", 512);
        add_pt(-1073741824, 2147483647, 0, false, 0, "", -32768);   // the south pole
        add_pt(100000, -200000, 2147483647, false, 1,
               "Gipfel \xFC"
               "ber 2000",
               -12);
        add_pt(0, 0, 5, true, 0, "", 0);
    }
    static Bytes golden_bytes()
    {
        Bytes b = head(203, "Golden track");
        t203(b, 563123456, -104857600, 1000000000, 5, "Start", 512);
        t203(b, -1073741824, 2147483647, 0, 0, "", -32768);
        t203(b, 100000, -200000, 2147483647, 2,
             "Gipfel \xFC"
             "ber 2000",
             -12);
        t203(b, 0, 0, 5, 1, "", 0);
        return b;
    }
};

TEST_F(TrackFile, GoldenFileIsTheHandLayoutByteForByte)
{
    golden_track();
    shown_title = "Golden track";
    core::track_changed = true;
    EXPECT_EQ(write(), "OK");
    EXPECT_EQ(get(), golden_bytes().str());
    EXPECT_FALSE(core::track_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2490, 4));
    // the fixture holds the same bytes
    EXPECT_EQ(platform::read_file(test::fixture("formats/golden203.t").string()).value_or(""), golden_bytes().str());
}

TEST_F(TrackFile, GoldenFileReadsBackIntoAnEmptyTable)
{
    put(golden_bytes());
    read();
    ASSERT_EQ(core::track_anz, 3);
    EXPECT_EQ(shown_title, "Golden track");
    const auto& p = core::track_pts;
    EXPECT_EQ(p[0].pos.lat, 563123456);
    EXPECT_EQ(p[0].pos.lon, -104857600);
    EXPECT_EQ(p[0].time, 1000000000);
    EXPECT_TRUE(p[0].pause);
    EXPECT_EQ(p[0].section_col, 2);
    EXPECT_EQ(p[0].text, "Start");
    EXPECT_EQ(p[0].alt, 512);
    EXPECT_EQ(p[1].pos.lat, -1073741824);
    EXPECT_EQ(p[1].pos.lon, 2147483647);
    EXPECT_FALSE(p[1].pause);
    EXPECT_EQ(p[1].section_col, 0);
    EXPECT_EQ(p[1].alt, -32768);
    EXPECT_EQ(p[2].time, 2147483647);
    EXPECT_EQ(p[2].section_col, 1);
    EXPECT_EQ(p[2].text,
              "Gipfel \xFC"
              "ber 2000");
    EXPECT_EQ(p[2].alt, -12);
    EXPECT_TRUE(p[3].pause);
    EXPECT_EQ(p[3].section_col, 0);
    EXPECT_EQ(p[3].draw_x, 0.0f);
    EXPECT_EQ(read_done, 1);
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 0);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2410, 4));
}

TEST_F(TrackFile, EmptyTableWritesTheHeadAloneAndReadsBackOnlyTheTitle)
{
    shown_title = "Nothing";
    EXPECT_EQ(write(), "OK");
    EXPECT_EQ(get(), head(203, "Nothing").str());
    EXPECT_EQ(get().size(), 17u + 7u);
    // a read that takes no point changes nothing, the title neither
    shown_title.clear();
    read(9367);
    EXPECT_EQ(core::track_anz, -1);
    EXPECT_EQ(shown_title, "");
}

TEST_F(TrackFile, EveryReadStartsASectionAndAppendsJoinTheTitles)
{
    Bytes b = head(203, "Second");
    t203(b, 1, 2, 3, 0, "", 0);
    t203(b, 4, 5, 6, 0, "", 0);
    put(b);
    add_pt(7, 8, 9, true, 1, "", 0);
    shown_title = "First";
    read();
    ASSERT_EQ(core::track_anz, 2);
    EXPECT_TRUE(core::track_pts[1].pause);
    EXPECT_EQ(core::track_pts[1].section_col, 1);
    EXPECT_FALSE(core::track_pts[2].pause);
    EXPECT_EQ(core::track_pts[2].section_col, 0);
    EXPECT_EQ(shown_title, "First & Second");

    // a blank title becomes "<new list>"; a file without points leaves the title as it was
    core::track_reset();
    Bytes blank_title = head(203, "   ");
    t203(blank_title, 1, 2, 3, 0, "", 0);
    put(blank_title);
    read();
    EXPECT_EQ(shown_title, core::lang_text(1330));
    core::track_reset();
    shown_title = "Kept";
    put(head(203, "Other"));
    read(9367);
    EXPECT_EQ(shown_title, "Kept");
}

TEST_F(TrackFile, OlderVersionsReadTheirOwnLayouts)
{
    struct Case {
        int version;
        bool has_text;
    };
    for (Case c : {Case{202, true}, Case{200, true}, Case{199, false}, Case{100, false}}) {
        SCOPED_TRACE(c.version);
        core::track_reset();
        Bytes b = head(c.version, "old");
        if (c.has_text) {
            t200(b, 10, 20, 30, 4, "one");
            t200(b, 11, 21, 31, 3, "");
        } else {
            t199(b, 10, 20, 30, 4);
            t199(b, 11, 21, 31, 3);
        }
        put(b);
        read();
        ASSERT_EQ(core::track_anz, 1);
        EXPECT_EQ(core::track_pts[0].pos.lon, 20);
        EXPECT_EQ(core::track_pts[0].section_col, 2);
        EXPECT_EQ(core::track_pts[0].text, c.has_text ? "one" : "");
        EXPECT_EQ(core::track_pts[0].alt, -32768);
        EXPECT_EQ(core::track_pts[1].time, 31);
        EXPECT_TRUE(core::track_pts[1].pause);
        EXPECT_EQ(core::track_pts[1].section_col, 1);
        EXPECT_EQ(core::track_pts[1].alt, -32768);
    }
}

TEST_F(TrackFile, AppendingTwiceAddsBlocksThatAllReadBack)
{
    add_pt(1, 1, 1, true, 1, "a", 1);
    shown_title = "T";
    EXPECT_EQ(write(), "OK");
    EXPECT_EQ(write("A"), "OK");
    core::track_pts[0].text = "b";
    EXPECT_EQ(write("A"), "OK");
    Bytes b = head(203, "T");
    t203(b, 1, 1, 1, 3, "a", 1);
    b.ch('A').i16(203);
    t203(b, 1, 1, 1, 3, "a", 1);
    b.ch('A').i16(203);
    t203(b, 1, 1, 1, 3, "b", 1);
    EXPECT_EQ(get(), b.str());

    core::track_reset();
    read();
    ASSERT_EQ(core::track_anz, 2);
    EXPECT_EQ(core::track_pts[2].text, "b");

    // "A" on a missing file writes the head
    core::selfil_name = path("new.t");
    EXPECT_EQ(write("A"), "OK");
    EXPECT_EQ(get("new.t").substr(0, 13), "Roamkit track");
}

TEST_F(TrackFile, AnOlderBlockAppendedBehindANewerOneKeepsItsLayout)
{
    Bytes b = head(203, "");
    t203(b, 1, 1, 1, 0, "x", 7);
    b.ch('A').i16(199);
    t199(b, 2, 2, 2, 0);
    put(b);
    read();
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].alt, 7);
    EXPECT_EQ(core::track_pts[1].pos.lat, 2);
    EXPECT_EQ(core::track_pts[1].alt, -32768);
}

// Appending to a file an older program wrote (versions before 203 read no record letters, so no
// block can follow) or to a file that is no track file: nothing is written and that is told; the
// file stays as it was and reads back, and the track stays unsaved.
TEST_F(TrackFile, AppendingToAFileThatCannotTakeABlockWritesNothingAndTells)
{
    for (int version : {202, 200, 199, 0}) {
        SCOPED_TRACE(version);
        core::track_reset();
        Bytes b = version > 0 ? head(version, "old") : Bytes{};
        if (version == 0) b.raw("Name,Lat,Lon\r\n");   // not a track file of this program
        else if (version >= 200) t200(t200(b, 10, 20, 30, 3, "one"), 11, 21, 31, 0, "");
        else t199(t199(b, 10, 20, 30, 3), 11, 21, 31, 0);
        put(b);
        add_pt(50, 60, 70, true, 1, "new", 5);
        add_pt(51, 61, 71, false, 0, "", 6);
        core::track_changed = true;
        {
            test::Scripted s;
            expect_job(s);
            s.box_text(9160);
            EXPECT_NE(run_job("T_CA"), "OK");
        }
        EXPECT_EQ(get(), b.str());
        EXPECT_TRUE(core::track_changed);
        if (version == 0) continue;
        core::track_reset();
        read();
        std::vector<int32_t> lats;
        for (int k = 0; k <= core::track_anz; ++k) lats.push_back(core::track_pts[size_t(k)].pos.lat);
        EXPECT_EQ(lats, (std::vector<int32_t>{10, 11}));
    }
}

TEST_F(TrackFile, MarkedSectionWritesExactlyItsPoints)
{
    for (int i = 0; i < 20; ++i) add_pt(i, i, i, i == 0, i == 0, "", i);
    core::track_sel_from = 10;
    core::track_sel_to = 12;
    // written, but a part of the track: no "OK", and the track stays changed
    core::track_changed = true;
    EXPECT_EQ(write("B"), "");
    EXPECT_TRUE(core::track_changed);
    Bytes b = head(203, "");
    for (int i = 10; i <= 12; ++i) t203(b, i, i, i, 0, "", i);
    EXPECT_EQ(get(), b.str());

    // one marked point: written, no bar (span 0), the summary says 1
    core::track_sel_from = core::track_sel_to = 5;
    EXPECT_EQ(write("B"), "");
    EXPECT_EQ(get().size(), head(203, "").size() + 18);   // one record without text
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2491, 1));
}

TEST_F(TrackFile, ALayoutChangeInsideTheFileIsFoundByReadingAgain)
{
    // a block whose writer left out the letters and the altitude from its second record on:
    // record 2 has its letter but no altitude, records 3 and 4 neither
    Bytes b = head(203, "mixed");
    t203(b, 1, 1, 100, 0, "one", 5);
    b.ch('T');
    t200(b, 2, 2, 200, 0, "two");
    t200(b, 0x00540000, 3, 300, 2, "\xFF");   // read with letters, its bytes make a bad record
    t200(b, 4, 4, 400, 0, "four");
    put(b);
    formats::TrackRead r = formats::track_read(b.str(), 100);
    EXPECT_EQ(r.status, formats::TrackStatus::End);
    EXPECT_EQ(r.passes, 2);
    read();
    ASSERT_EQ(core::track_anz, 3);
    EXPECT_EQ(core::track_pts[0].alt, 5);
    EXPECT_EQ(core::track_pts[1].text, "two");
    EXPECT_EQ(core::track_pts[1].alt, -32768);
    EXPECT_EQ(core::track_pts[2].pos.lat, 0x00540000);
    EXPECT_EQ(core::track_pts[2].text, "\xFF");
    EXPECT_EQ(core::track_pts[3].time, 400);
    EXPECT_EQ(core::track_pts[3].text, "four");
}

// A long file whose last record is cut within its text: every earlier switch of the layout is
// tried and none holds, so the points before the damaged record stay, with text 2430. (Such a file
// reads in time in step with its length: bench/track_read_bench.cpp.)
TEST_F(TrackFile, ADamagedLastRecordOfALongFileKeepsEveryPointBeforeIt)
{
    Bytes b = head(203, "long");
    for (int i = 0; i < 3000; ++i) t203(b, i, -i, 100 + i, 0, "point " + std::to_string(i), i % 700);
    b.ch('T').i32(0x01010101).i32(0x01010101).i32(0x01010101).ch(1).i16(50);
    std::string bytes = b.str() + "cut";
    const formats::TrackRead r = formats::track_read(bytes, 32761);
    EXPECT_EQ(r.status, formats::TrackStatus::Damaged);
    EXPECT_EQ(r.passes, 3001);
    ASSERT_EQ(r.points.size(), 3000u);

    put(bytes);
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2430, path("run.t")));
        run_job("T_O");
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::track_anz, 2999);
    for (int i : {0, 1, 1500, 2999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::track_pts[size_t(i)].pos.lon, -i);
        EXPECT_EQ(core::track_pts[size_t(i)].text, "point " + std::to_string(i));
        EXPECT_EQ(core::track_pts[size_t(i)].alt, i % 700);
    }
}

TEST_F(TrackFile, DamagedFilesGiveAMessageAndKeepWhatWasRead)
{
    const std::string name = path("run.t");
    struct Case {
        const char* what;
        std::string bytes;
        int text;
        int points;   // points in the table afterwards (one was there before)
        std::string title;
    };
    Bytes two = head(203, "t");
    t203(two, 1, 1, 1, 0, "", 0);
    t203(two, 2, 2, 2, 0, "", 0);
    Bytes bad_letter = two;
    bad_letter.ch('X');
    t203(bad_letter, 3, 3, 3, 0, "", 0);
    Bytes never_clean = head(203, "t");
    t203(never_clean, 1, 1, 1, 200, "", 0);
    Bytes bad_time = head(199, "t");
    t199(bad_time, 1, 1, 1, 0);
    t199(bad_time, 1, 1, -5, 0);
    Bytes newer_block = two;
    newer_block.ch('A').i16(204);
    t203(newer_block, 3, 3, 3, 0, "", 0);
    std::string neg = std::string("Roamkit track") +
                      "\xCB\x00"
                      "\x00\x80";
    std::string long_title = std::string("Roamkit track") +
                             "\xCB\x00"
                             "\x10\x00"
                             "abc";
    const Case cases[] = {
        {"foreign", "Roamkit waypoints....", 2380, 1, "before"},
        {"empty", "", 2380, 1, "before"},
        {"too new", head(204, "new").str(), 2390, 1, "before"},
        {"head cut in the version", "Roamkit track\xCB", 2430, 1, "before"},
        {"negative title length", neg, 2430, 1, "before"},
        {"title beyond the end", long_title, 2430, 1, "before"},
        {"letter that starts nothing", bad_letter.str(), 2430, 3, "before & t"},
        {"record that fits no layout", never_clean.str(), 2430, 1, "before"},   // no point taken
        {"negative time", bad_time.str(), 2430, 2, "before & t"},
        {"block of a newer version", newer_block.str(), 2390, 3, "before & t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::track_reset();
        add_pt(9, 9, 9, true, 1, "", 0);
        shown_title = "before";
        put(c.bytes);
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(c.text, name));
        run_job("T_O");
        EXPECT_EQ(core::track_anz + 1, c.points);
        EXPECT_EQ(shown_title, c.title);
        EXPECT_EQ(core::track_pts[0].pos.lat, 9);
    }
}

// A track file read only in part is not replaced by a plain save without a question (No is its
// default; No opens the file dialog as Save As, and Cancel there saves nothing); a complete read,
// or a save after Yes, lets the next save go ahead without one.
TEST_F(TrackFile, SavingOverAFileReadOnlyInPartAsksFirst)
{
    const std::string name = path("run.t");
    Bytes two = head(203, "t");
    t203(two, 1, 1, 1, 0, "", 0);
    t203(two, 2, 2, 2, 0, "", 0);
    Bytes damaged = two;
    damaged.ch('X');
    t203(damaged, 3, 3, 3, 0, "", 0);
    put(damaged.str());
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2430, name));
        run_job("T_O");
    }
    ASSERT_EQ(core::track_anz, 1);
    core::track_file = name;
    {
        test::Scripted s;
        s.box(core::lang_text(8601, "run.t"), platform::vbNo, true);
        s.modal("selfil", [](QWidget* w) {   // Save As: Cancel in the file dialog
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(d.akt_text(), "T_C");
            d.OK_Click(1);
            return platform::ModalAccepted;
        });
        EXPECT_FALSE(core::track_datei_speichern(0));
        EXPECT_EQ(s.styles.at(0) & 0x300, platform::vbDefaultButton2);
    }
    EXPECT_EQ(get(), damaged.str());
    {
        test::Scripted s;
        s.box_text(8601, platform::vbYes);
        expect_job(s);
        EXPECT_TRUE(core::track_datei_speichern(0));
    }
    EXPECT_NE(get(), damaged.str());
    {
        test::Scripted s;   // no question now: the file holds what the program has
        expect_job(s);
        EXPECT_TRUE(core::track_datei_speichern(0));
    }

    // a complete read asks nothing either
    put(two.str());
    core::track_reset();
    read();
    ASSERT_EQ(core::track_anz, 1);
    test::Scripted s;
    expect_job(s);
    EXPECT_TRUE(core::track_datei_speichern(0));
}

TEST_F(TrackFile, EveryCutOfTheGoldenFileReadsWithoutHarm)
{
    const std::string g = golden_bytes();
    for (size_t n = 0; n < g.size(); ++n) {
        formats::TrackRead r = formats::track_read(std::string_view(g).substr(0, n), 100);
        EXPECT_LE(r.points.size(), 4u);
        if (r.status == formats::TrackStatus::End) {
            for (const auto& p : r.points) EXPECT_GE(p.time, 0);
        }
    }
    // a file that ends between two records ends quietly with the records before it
    formats::TrackRead r = formats::track_read(std::string_view(g).substr(0, g.size() - 18), 100);
    EXPECT_EQ(r.status, formats::TrackStatus::End);
    EXPECT_EQ(r.points.size(), 3u);
}

// A record whose latitude lies beyond a pole is damage, as a negative time is: the read stops
// there with the message and keeps the good points before it, and no pass that reads the tail in
// another layout may take such a record for a point. Files the program wrote, cut at their end
// (by 20 to 26 bytes, plain and with two appended blocks), read only points that were written.
TEST_F(TrackFile, RecordsBeyondThePolesAreDamageNotPoints)
{
    const int32_t pole = 1073741824;   // 90 degrees in semicircles
    Bytes beyond = head(203, "t");
    t203(beyond, 1, 1, 1, 0, "", 0);
    t203(beyond, 2, 2, 2, 0, "", 0);
    t203(beyond, pole + 1, 3, 3, 0, "", 0);
    t203(beyond, 4, 4, 4, 0, "", 0);
    Bytes below = head(199, "t");
    t199(below, 1, 1, 1, 0);
    t199(below, -pole - 5, 1, 5, 0);
    for (const std::string& bytes : {beyond.str(), below.str()}) {
        core::track_reset();
        put(bytes);
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2430, path("run.t")));
        run_job("T_O");
        EXPECT_TRUE(s.done());
        for (int i = 0; i <= core::track_anz; ++i) EXPECT_LE(std::abs(core::track_pts[size_t(i)].pos.lat), pole) << i;
        ASSERT_GE(core::track_anz, 0);
        EXPECT_EQ(core::track_pts[0].pos.lat, 1);
        EXPECT_TRUE(core::file_is_partial(path("run.t")));
    }

    // written by the program: six points, once in one piece and once in three appends
    struct Pt {
        int32_t lat, lon, time;
    };
    std::vector<Pt> pts;
    for (int i = 0; i < 6; ++i) pts.push_back({563123456 + 1000 * i, 98765432 - 777 * i, 500000000 + 60 * i});
    auto add = [&](int from, int to) {
        for (int i = from; i < to; ++i) add_pt(pts[i].lat, pts[i].lon, pts[i].time, i == from, 1, "", 420 + i);
    };
    std::vector<std::string> files;
    core::track_reset();
    add(0, 6);
    ASSERT_EQ(write(), "OK");
    files.push_back(get());
    core::track_reset();
    add(0, 2);
    ASSERT_EQ(write(), "OK");
    for (int part : {2, 4}) {
        core::track_reset();
        add(part, part + 2);
        ASSERT_EQ(write("A"), "OK");
    }
    files.push_back(get());
    for (size_t f = 0; f < files.size(); ++f) {
        for (size_t cut = 20; cut <= 26; ++cut) {
            SCOPED_TRACE(testing::Message() << "file " << f << " cut by " << cut);
            const std::string& all = files[f];
            const formats::TrackRead r = formats::track_read(std::string_view(all).substr(0, all.size() - cut), 100);
            for (const formats::TrackPoint& p : r.points) {
                EXPECT_LE(std::abs(p.lat), pole);
                const bool written = std::any_of(pts.begin(), pts.end(), [&](const Pt& w) {
                    return w.lat == p.lat && w.lon == p.lon && w.time == p.time;
                });
                EXPECT_TRUE(written) << p.lat << " " << p.lon << " " << p.time;
            }
        }
    }
}

TEST_F(TrackFile, APointThatIsNoPlaceIsLeftOutToldAndTheFileReadsBackWithEveryOtherPoint)
{
    // six points as the live recording kept them before: point 1 at 135 N (3 * 2^29 semicircles),
    // point 3 one semicircle beyond the south pole, starting a section of colour 3 with a pause
    const int32_t n135 = 1610612736, s_beyond = -1073741825;
    add_pt(563123456, 98765432, 500000000, true, 2, "", -32768);
    add_pt(n135, 98765432, 500000002, false, 0, "", -32768);
    add_pt(563124456, 98764655, 500000004, false, 0, "", -32768);
    add_pt(s_beyond, 98763878, 500000006, true, 3, "", -32768);
    add_pt(563126456, 98763101, 500000008, false, 0, "", -32768);
    add_pt(563127456, 98762324, 500000010, false, 0, "", -32768);
    core::track_changed = true;
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(core::count_text(core::tp_beyond_pole_texts, 2), 2, path("run.t")));
        EXPECT_EQ(run_job("T_C"), "");   // not the whole track: no "OK"
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(core::track_changed);   // the file does not hold the track: it stays to be saved
    // the four places, the section start and pause of point 3 on the point after it (flag 3 * 2 + 1)
    Bytes b = head(203, "");
    t203(b, 563123456, 98765432, 500000000, 5, "", -32768);
    t203(b, 563124456, 98764655, 500000004, 0, "", -32768);
    t203(b, 563126456, 98763101, 500000008, 7, "", -32768);
    t203(b, 563127456, 98762324, 500000010, 0, "", -32768);
    EXPECT_EQ(get(), b.str());

    core::track_reset();
    read();   // no box: the file reads clean to its end
    ASSERT_EQ(core::track_anz, 3);
    EXPECT_EQ(core::track_pts[1].pos.lat, 563124456);
    EXPECT_EQ(core::track_pts[2].pos.lat, 563126456);
    EXPECT_TRUE(core::track_pts[2].pause);
    EXPECT_EQ(core::track_pts[2].section_col, 3);
    EXPECT_FALSE(core::file_is_partial(path("run.t")));
}

TEST_F(TrackFile, AFullTableTakesNoMorePoints)
{
    Bytes b = head(203, "");
    for (int i = 0; i < 3; ++i) t203(b, i, i, i, 0, "", 0);
    put(b);
    core::track_resize(32759);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2400);
        run_job("T_O");
    }
    EXPECT_EQ(core::track_anz, 32760);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2400);
        run_job("T_O");
    }
    EXPECT_EQ(core::track_anz, 32760);
    // a full table and a file without points: nothing taken, and said so
    put(head(203, ""));
    read(9367);
    EXPECT_EQ(core::track_anz, 32760);
}

TEST_F(TrackFile, CancelWhileReadingKeepsThePointsRead)
{
    Bytes b = head(203, "");
    for (int i = 0; i < 5; ++i) t203(b, i, i, i, 0, "", 0);
    put(b);
    int reads = 0;
    clock.on_read = [&] {
        clock.t += 2;
        if (++reads == 3) core::op_abort = true;
    };
    test::Scripted s;
    expect_job(s);
    s.box_text(2420);
    run_job("T_O");
    EXPECT_GE(core::track_anz, 0);
    EXPECT_LT(core::track_anz, 4);
    EXPECT_TRUE(core::track_pts[0].pause);
}

TEST_F(TrackFile, CancelledOrFailedWritesLeaveTheOldFileAndTheTrackChanged)
{
    put("old track");
    for (int i = 0; i < 5; ++i) add_pt(i, i, i, false, 0, "", 0);
    core::track_changed = true;
    clock.on_read = [&] {
        clock.t += 2;
        core::op_abort = true;
    };
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2500);
        EXPECT_EQ(run_job("T_C"), "");
    }
    EXPECT_EQ(get(), "old track");
    EXPECT_TRUE(core::track_changed);
    // the progress window tells the cancel, not a count of points never written
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2500));

    clock.on_read = nullptr;
    platform::fail_write_after = 10;
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2505, path("run.t")));
        EXPECT_EQ(run_job("T_C"), "");
    }
    EXPECT_EQ(get(), "old track");
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2505, path("run.t")));

    // a read-only file: its own message, the file as it was
    platform::fail_write_after.reset();
    std::filesystem::permissions(path("run.t"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(8600, path("run.t")), platform::vbOK, true);
        EXPECT_EQ(run_job("T_C"), "");
    }
    EXPECT_EQ(get(), "old track");
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(8600, path("run.t")));
}

TEST_F(TrackFile, UnknownFormatWordWritesNothing)
{
    add_pt(1, 1, 1, true, 1, "", 0);
    core::track_fmt = "Nonsense";
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2480, path("run.t")));
        EXPECT_EQ(run_job("T_C"), "");
    }
    EXPECT_FALSE(std::filesystem::exists(path("run.t")));
    // reading: the message, then the closing steps (point 0 gets its pause)
    core::track_pts[0].pause = false;
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2480, path("run.t")));
        run_job("T_O");
    }
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_EQ(read_done, 1);
}

TEST_F(TrackFile, PointsTheReaderWouldRefuseAreWrittenReadable)
{
    add_pt(1, 1, -7, false, 9, "", 0);   // a time before 1989, a colour beyond the flag
    add_pt(2, 2, 8, true, -1, std::string(40000, 'x'), 3);
    EXPECT_EQ(write(), "OK");
    core::track_reset();
    read();
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].time, 0);
    EXPECT_EQ(core::track_pts[0].section_col, 1);
    EXPECT_EQ(core::track_pts[1].section_col, 1);
    EXPECT_EQ(core::track_pts[1].text.size(), 32767u);
    EXPECT_EQ(core::track_pts[1].alt, 3);
}

TEST_F(TrackFile, SaveCommandKeepsTheBackupAndWritesTheTrack)
{
    put("old track");
    add_pt(1, 2, 3, true, 1, "p", 4);
    core::track_file = path("run.t");
    core::track_fmt = "Track";
    core::backup_on = true;
    core::track_changed = true;
    {
        test::Scripted s;
        expect_job(s);
        EXPECT_TRUE(core::track_datei_speichern(0));
    }
    EXPECT_EQ(get("run.tb"), "old track");
    Bytes b = head(203, "");
    t203(b, 1, 2, 3, 3, "p", 4);
    EXPECT_EQ(get(), b.str());
    EXPECT_FALSE(core::track_changed);
}

}   // namespace
