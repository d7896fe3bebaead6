// The waypoint file reading job with the own binary file: header settings, records into the
// tables, appended blocks, damaged and foreign files, cancel, and the frame's format dispatch.
#include "core/count_text.h"
#include "core/timezones.h"
#include "core/wayp_box.h"
#include "edit/einfueg_q.h"
#include "platform/cp1252.h"
#include "formats/wpjobs.h"
#include "formats_fixture.h"
#include "wp_bytes.h"

using test::Bytes;
using namespace platform;

namespace {

class WpRead : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        lw.posform = {"Grad", "Grad Minuten", "Grad Min Sek", "UTM", "MGRS", "GK", "CH",
                      "F",    "GB",           "IRL",          "NZ",  "U1",   "U2"};
        lw.posform_i = 0;
        lw.datum = {"WGS 84", "Potsdam", "European 1950", "NAD27"};
        lw.datum_i = 0;
        lw.sort = {"Name", "Kommentar", "Entfernung", "Zeit", "Symbol", "Position", core::lang_text(1450)};
        lw.sort_i = 0;
        core::zone_text = "+1 L3 L10";
        core::zone_list = "+0";
        core::wp_fmt = "Waypoints";
    }
    void write(const std::string& name, const std::string& bytes)
    {
        dir().write(name, bytes);
        core::selfil_name = path(name);
        core::wp_fmt = "Waypoints";
    }
    static Bytes sample()
    {
        Bytes b = test::wp_head203("Potsdam", "UTM", "+2 L3 L10", 3, "BASE", 111, 222, 25000, "Alpine huts");
        test::wp_w203(b, "HUT1", "@ABC first hut", 1000, 2000, 3000, 40, 2 * 256 + 7, 1200);
        test::wp_w203(b, "PASS", "", -1000, -2000, 0, -1, 0, -32768);
        test::wp_r200(b, "Tour", "HUT1  @ABC$PASS  $", 3, "5$4$", "$1$", "up$down$");
        return b;
    }
};

}   // namespace

TEST_F(WpRead, FileIntoEmptyListSetsHeaderValuesAndFillsTheTables)
{
    write("a.wp", sample());
    core::wayp_changed = true;   // an empty list read anew starts unchanged
    test::Scripted s;
    expect_job(s);
    run_job("W_O");

    ASSERT_EQ(core::wayp_anz, 1);
    const core::wayp_rec& w = core::wayp[0];
    EXPECT_EQ(w.name(), "HUT1  ");
    EXPECT_EQ(w.comment(), "@ABC first hut");
    EXPECT_EQ(w.pos(), (core::pos_rec{1000, 2000}));
    EXPECT_EQ(w.time, 3000);
    EXPECT_EQ(w.prox, 40);
    EXPECT_EQ(w.symb, 7);
    EXPECT_EQ(w.disp_mode, 2);
    EXPECT_EQ(w.alt, 1200);
    EXPECT_EQ(core::wayp[1].name(), "PASS  ");
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].name, "Tour            ");
    EXPECT_EQ(core::rou[0].keys, "HUT1  @ABC$PASS  $");
    EXPECT_EQ(core::rou[0].colour, 3);
    // the route table check of the common end leaves the first point without an arriving leg
    EXPECT_EQ(core::rou[0].speeds, "$4$");
    EXPECT_EQ(core::rou[0].corrections, "$1$");
    EXPECT_EQ(core::rou[0].instructions, "$down$");

    EXPECT_EQ(lw.posform_i, 3);
    EXPECT_EQ(lw.datum_i, 1);
    EXPECT_EQ(lw.sort_i, 3);
    EXPECT_EQ(core::zone_list, "+2 L3 L10");
    EXPECT_EQ(lw.zone_caption, core::lang_text(1370, "+2 L3 L10"));
    EXPECT_EQ(core::refp.name, "BASE  ");
    EXPECT_EQ(core::refp.pos, (core::pos_rec{111, 222}));
    EXPECT_EQ(list.refp0, "BASE  ");
    EXPECT_EQ(core::massstab, 25000);
    EXPECT_EQ(lw.titel, "Alpine huts");
    EXPECT_FALSE(core::wayp_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2532, 2, 1));
    EXPECT_EQ(core::wayp_akt, 0);
    EXPECT_EQ(lw.current, 0);
    EXPECT_EQ(list.sorts, 1);
    EXPECT_FALSE(core::wp_select_busy);
}

// A list zone whose offset no zone has ("+1e39" made every time text an "Overflow") is refused
// when the file is read: the list takes the home zone, and the user is told.
TEST_F(WpRead, AListZoneNoZoneHasGivesTheHomeZone)
{
    Bytes b = test::wp_head203("WGS 84", "Grad", "+1e39", 3, "BASE", 111, 222, 25000, "Huts");
    test::wp_w203(b, "HUT1", "", 1000, 2000, 3000, 0, 0, 1200);
    write("z.wp", b);
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(9601, "+1e39", "+1 L3 L10"), platform::vbOK, true);
    run_job("W_O");
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::zone_list, "+1 L3 L10");
    EXPECT_EQ(lw.zone_caption, core::lang_text(1370, "+1 L3 L10"));
}

TEST_F(WpRead, FileIntoFilledListKeepsReferencePointSortKeyAndJoinsTheTitles)
{
    add_wp("OLD");
    core::wayp_changed = true;
    core::refp = core::refp_rec{"MINE", {5, 6}};
    lw.titel = "My list";
    lw.sort_i = 1;
    write("a.wp", sample());
    test::Scripted s;
    expect_job(s);
    run_job("W_O");

    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::refp.name, "MINE  ");
    EXPECT_EQ(list.refp0, "");
    EXPECT_EQ(lw.sort_i, 1);
    EXPECT_EQ(lw.titel, "My list & Alpine huts");
    EXPECT_TRUE(core::wayp_changed);
    // format and datum follow the file whether or not the list held waypoints
    EXPECT_EQ(lw.posform_i, 3);
    EXPECT_EQ(lw.datum_i, 1);
}

TEST_F(WpRead, EmptyTitleBecomesTheUntitledText)
{
    Bytes b = test::wp_head203("", "", "", 0, "", 0, 0, 0, "   ");
    write("a.wp", b);
    test::Scripted s;
    expect_job(s);
    s.box_text(9366);   // a file of its head alone: nothing taken, and said so
    run_job("W_O");
    EXPECT_EQ(lw.titel, core::lang_text(1330));
    // names the lists do not hold leave the selection as it was
    EXPECT_EQ(lw.posform_i, 0);
    EXPECT_EQ(lw.datum_i, 0);
}

// A file added to a list joins its title to the list's with " & " only where both have one: a
// blank title on either side (or the untitled text) is left out, and nothing of a lone "&" stays.
TEST_F(WpRead, AnAddedFileJoinsItsTitleOnlyWhereBothHaveOne)
{
    const struct {
        std::string old_title, file_title, want;
    } cases[] = {
        {"", "   ", core::lang_text(1330)},
        {"My list", "   ", "My list"},
        {"", "Alpine huts", "Alpine huts"},
        {core::lang_text(1330), "Alpine huts", "Alpine huts"},
        {"My list", "Alpine huts", "My list & Alpine huts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old_title + " / " + c.file_title);
        core::model_reset();
        list.clear();
        list.install();
        add_wp("OLD");
        lw.titel = c.old_title;
        write("a.wp", test::wp_head203("", "", "", 0, "", 0, 0, 0, c.file_title));
        test::Scripted s;
        expect_job(s);
        s.box_text(9366);   // a file of its head alone: nothing taken, and said so
        run_job("W_O");
        EXPECT_EQ(lw.titel, c.want);
    }
}

TEST_F(WpRead, OldFilesGiveFormatAndDatumByIndexCorrectedForFormatsAddedLater)
{
    struct Case {
        int version;
        int p;
        int d;
        int want_p;
        int want_d;
    };
    const Case cases[] = {
        {110, 3, 2, 3, 2},   {110, 4, 1, 5, 1}, {110, 8, 0, 11, 0}, {113, 7, 3, 8, 3},
        {113, 8, 3, 11, 3},  {114, 8, 3, 9, 3}, {150, 8, 1, 9, 1},  {150, 9, 1, 11, 1},
        {201, 9, 2, 10, 2},  {202, 3, 0, 3, 0}, {150, 12, 9, 0, 0},   // beyond the lists: both unchanged (12 -> 14)
        {150, -1, -1, 0, 0},                                          // negative indexes are no items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " p " + std::to_string(c.p));
        lw.posform_i = 0;
        lw.datum_i = 0;
        reset_tables();
        Bytes b;
        b.raw("Roamkit waypoints").i16(c.version).i16(c.d).i16(c.p);
        if (c.version >= 111) b.counted("+3").i16(2);
        b.fixed("R", 6).i32(1).i32(2).i32(3).counted("t");
        write("old.wp", b);
        test::Scripted s;
        expect_job(s);
        s.box_text(9366);   // a file of its head alone: nothing taken, and said so
        run_job("W_O");
        EXPECT_EQ(lw.posform_i, c.want_p);
        EXPECT_EQ(lw.datum_i, c.want_d);
    }
}

TEST_F(WpRead, Version110TakesTheHomeTimeZoneAndKeepsTheSortKey)
{
    lw.sort_i = 5;
    Bytes b;
    b.raw("Roamkit waypoints").i16(110).i16(0).i16(0).fixed("R", 6).i32(1).i32(2).i32(3).counted("t");
    b.ch('W').fixed("OLDWP", 6).fixed("sixteen chars...", 16).i32(7).i32(8).i32(9).i16(10);
    write("old.wp", b);
    test::Scripted s;
    expect_job(s);
    run_job("W_O");
    EXPECT_EQ(core::zone_list, "+1 L3 L10");
    EXPECT_EQ(lw.zone_caption, core::lang_text(1370, "+1 L3 L10"));
    EXPECT_EQ(lw.sort_i, 5);
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp[0].comment(), "sixteen chars...");
    EXPECT_EQ(core::wayp[0].symb, 0);
    EXPECT_EQ(core::wayp[0].disp_mode, 0);
    EXPECT_EQ(core::wayp[0].alt, -32768);
}

TEST_F(WpRead, StoredSortIndexBeyondTheKeysIsIgnored)
{
    Bytes b = test::wp_head203("", "", "", 7, "", 0, 0, 0, "t");
    write("a.wp", b);
    test::Scripted s;
    expect_job(s);
    s.box_text(9366);   // a file of its head alone: nothing taken, and said so
    run_job("W_O");
    EXPECT_EQ(lw.sort_i, 0);
}

TEST_F(WpRead, AppendedBlocksAreOfferedOneByOne)
{
    Bytes b = test::wp_head203("", "", "", 0, "REF", 0, 0, 0, "t");
    test::wp_w203(b, "FIRST", "", 100000, 100000, 0, 0, 0, 0);
    b.ch('A').i16(203);
    test::wp_w203(b, "SECOND", "", 200000, 200000, 0, 0, 0, 0);
    b.ch('U').i16(150);
    // a match block of version 150 (no altitude) updates FIRST
    b.ch('W').fixed("FIRST", 6).counted("updated").i32(100000).i32(100000).i32(0).i16(0).i16(0);
    write("a.wp", b);

    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2540, vbYes).box_text(2550, vbYes);
        run_job("W_O");
        EXPECT_EQ(s.styles[0], vbYesNo | vbQuestion);
    }
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].name(), "FIRST ");
    EXPECT_EQ(core::wayp[0].comment(), "updated");
    EXPECT_EQ(core::wayp[1].name(), "SECOND");
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2530, 3, 0));
    EXPECT_NE(app::Op2::instance().anz2_text(), "");   // the insertion's summary: one replaced

    reset_tables();
    write("a.wp", b);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2540, vbNo);
        run_job("W_O");
    }
    EXPECT_EQ(core::wayp_anz, 0);   // reading stopped at the block; the normal end followed
    EXPECT_FALSE(core::wayp_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2531, 1, 0));
    EXPECT_EQ(list.sorts, 1);
}

TEST_F(WpRead, ForeignNewerMissingAndDamagedFilesAreReportedAndTheListKept)
{
    add_wp("KEEP");
    Bytes newer;
    newer.raw("Roamkit waypoints").i16(204).raw(std::string(40, 'x'));
    Bytes negative = test::wp_head203("", "", "", 0, "", 0, 0, 0, "t");
    negative.ch('W').fixed("X", 6).i16(-7);
    Bytes cut_header = test::wp_head203("WGS 84", "", "", 0, "", 0, 0, 0, "title");
    struct Case {
        std::string bytes;
        int text;
    };
    const Case cases[] = {
        {"PK\x03\x04 this is a zip file", 2520},
        {"", 2520},
        {newer, 2390},
        {cut_header.str().substr(0, 30), 2430},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write("bad.wp", c.bytes);
        test::Scripted s;
        expect_job(s);
        s.box_text(c.text);
        run_job("W_O");
        EXPECT_EQ(s.styles.back(), vbCritical);
        EXPECT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::wayp[0].name(), "KEEP  ");
        EXPECT_EQ(lw.titel, "");
        EXPECT_EQ(list.sorts, 0);
        EXPECT_FALSE(core::wp_select_busy);
    }
    core::selfil_name = path("missing.wp");
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(1010, "missing.wp", dir().path().string()), platform::vbOK, true);   // named, with its folder
    run_job("W_O");
    EXPECT_EQ(core::wayp_anz, 0);
}

TEST_F(WpRead, ReadingStopsAtDamageKeepingExactlyTheRecordsBefore)
{
    Bytes b = sample();
    b.ch('W').fixed("X", 6).i16(-7);
    write("neg.wp", b);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(core::count_text(core::read_stop_kept_texts, 2, 1));   // 2 waypoints and 1 route kept
        run_job("W_O");
    }
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_EQ(app::Op2::instance().anz_text(), "");   // no summary and no re-sort after damage
    EXPECT_EQ(list.sorts, 0);

    reset_tables();
    Bytes cut = sample();
    write("cut.wp", cut.str().substr(0, cut.size() - 3));
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(core::count_text(core::read_stop_kept_texts, 2, 0), platform::utf8_to_1252(path("cut.wp")), 2, 0));
        run_job("W_O");
    }
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::rou_anz, -1);

    reset_tables();
    Bytes tag = sample();
    tag.ch('Z');
    write("tag.wp", tag);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2430);
        run_job("W_O");
    }
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::rou_anz, 0);
}

TEST_F(WpRead, CancelKeepsTheRecordsReadAndEndsNormally)
{
    Bytes b = test::wp_head203("", "", "", 0, "REF", 0, 0, 0, "t");
    for (int i = 0; i < 10; ++i) test::wp_w203(b, "WP" + std::to_string(i), "", i * 100000, i * 100000, 0, 0, 0, 0);
    write("a.wp", b);
    int reads = 0;
    clock.on_read = [&] {
        clock.t += 0.4;   // a progress step every third record
        if (++reads == 7) core::op_abort = true;
    };
    test::Scripted s;
    expect_job(s);
    s.box_text(2420);
    run_job("W_O");
    EXPECT_GT(core::wayp_anz, 0);
    EXPECT_LT(core::wayp_anz, 9);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2530, core::wayp_anz + 1, 0));
    EXPECT_EQ(list.sorts, 1);
}

TEST_F(WpRead, ListSortedByRoutesIsNotResorted)
{
    Bytes b = test::wp_head203("", "", "", 6, "REF", 0, 0, 0, "t");   // 6: the key of text 1450
    test::wp_w203(b, "A", "", 0, 0, 0, 0, 0, 0);
    write("b.wp", b);
    test::Scripted s;
    expect_job(s);
    run_job("W_O");
    EXPECT_EQ(lw.sort_i, 6);
    EXPECT_EQ(list.sorts, 0);
    EXPECT_EQ(list.count_shows, 1);
}

TEST_F(WpRead, FormatWordsChooseTheBranch)
{
    add_wp("KEEP");
    core::selfil_name = path("x.txt");
    struct Case {
        const char* word;
        int text;
    };
    const Case cases[] = {{"Nonsense", 2480}, {"", 2480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        core::wp_fmt = c.word;
        test::Scripted s;
        expect_job(s);
        s.box_text(c.text);
        run_job("W_O");
        EXPECT_EQ(core::wayp_anz, 0);
    }
    bool ran = false;
    formats::wp_read_branch_set("PCX5", [&](formats::WpReadJob& job) {
        ran = true;
        EXPECT_TRUE(job.had_list);
        EXPECT_EQ(job.saved_datum, 0);
    });
    core::wp_fmt = "PCX5";
    test::Scripted s;
    expect_job(s);
    run_job("W_O");
    EXPECT_TRUE(ran);
}

TEST_F(WpRead, RouteFollowsAWaypointStoredUnderAnotherNameByItsWholeKey)
{
    // In the list: WP1 with an "@ABC" comment (key "WP1   @ABC") and a plain WP1 (key "WP1   ").
    add_wp("WP1", "@ABC in the list", {10000000, 10000000});
    add_wp("WP1", "", {20000000, 20000000});
    core::refp = core::refp_rec{"REF", {}};
    list.refp0 = "REF";
    // The file brings another WP1 @ABC and a route over it and over a plain waypoint of its own.
    Bytes b = test::wp_head203("", "", "", 0, "REF", 0, 0, 0, "t");
    test::wp_w203(b, "WP1", "@ABC from the file", 30000000, 30000000, 0, 0, 0, 0);
    test::wp_w203(b, "OWN", "", 40000000, 40000000, 0, 0, 0, 0);
    test::wp_r200(b, "Trip", "WP1   @ABC$OWN   $", 1);
    write("a.wp", b);
    test::Scripted s;
    expect_job(s);
    // keep both: the file's waypoint gets the next free name
    s.modal("einfueg_q", [](QWidget* w) {
        auto* q = static_cast<edit::einfueg_q*>(w);
        q->Form_Activate();
        q->wp_sel_Click(2);
        q->OK_Click();
        return platform::ModalAccepted;
    });
    run_job("W_O");
    ASSERT_EQ(core::wayp_anz, 3);
    const std::string renamed = core::wayp_name(2);
    EXPECT_NE(core::wayp[2].name(), "WP1   ");
    EXPECT_EQ(renamed.substr(6), "@ABC");
    ASSERT_EQ(core::rou_anz, 0);
    // the whole key was renamed: the route does not fall back to the list's own WP1 @ABC
    EXPECT_EQ(core::rou[0].keys, renamed + "$OWN   $");
}

TEST_F(WpRead, DamagedReadLeavesNoCountsForTheNextSummary)
{
    add_wp("SAME", "", {50000000, 50000000});
    core::refp = core::refp_rec{"REF", {}};
    list.refp0 = "REF";
    // a record identical to the list's is skipped (counted), then the file breaks off
    Bytes bad = test::wp_head203("", "", "", 0, "REF", 0, 0, 0, "t");
    test::wp_w203(bad, "SAME", "", 50000000, 50000000, 0, 0, 0, -32768);
    bad.ch('Q');
    write("bad.wp", bad);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2430);
        run_job("W_O");
    }
    // the next read inserts one new waypoint: its summary counts nothing skipped before
    Bytes good = test::wp_head203("", "", "", 0, "REF", 0, 0, 0, "t");
    test::wp_w203(good, "NEW", "", 60000000, 60000000, 0, 0, 0, -32768);
    write("good.wp", good);
    test::Scripted s;
    expect_job(s);
    run_job("W_O");
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(app::Op2::instance().anz2_text(), "");   // nothing replaced or skipped in this read
}

// A waypoint record whose latitude lies beyond a pole is damage, not a waypoint: the read stops
// there with text 2525, counting and keeping only the records before it, in every record layout
// (versions below 111, 111..202, 203) and in a block appended in another version. The pole itself
// is a place. The last file is one that lost the first byte of a record's latitude: that record
// then reads its latitude from the bytes 66 xx xx xx (about 144 degrees), as files damaged in
// the field did.
TEST_F(WpRead, RecordsBeyondThePolesAreDamageNotWaypoints)
{
    const long pole = 1073741824;   // 90 degrees: 2^30 semicircles
    auto w110 = [](Bytes& b, const char* name, long lat) {
        b.ch('W').fixed(name, 6).fixed("comment", 16).i32(lat).i32(2).i32(0).i16(0);
    };
    auto w150 = [](Bytes& b, const char* name, long lat) {
        b.ch('W').fixed(name, 6).counted("c").i32(lat).i32(2).i32(0).i16(0).i16(0);
    };
    auto head_old = [](int version) {
        Bytes b;
        b.raw("Roamkit waypoints").i16(version).i16(0).i16(0);
        if (version >= 111) b.counted("+1").i16(0);
        b.fixed("R", 6).i32(0).i32(0).i32(50000).counted("t");
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int kept;              // waypoints before the damage
        bool append = false;   // the damage lies in an appended block
    };
    std::vector<Case> cases;
    {
        Bytes b = test::wp_head203("", "", "", 0, "R", 0, 0, 0, "t");
        test::wp_w203(b, "GOOD1", "", 1, 2, 0, 0, 0, -32768);
        test::wp_w203(b, "NPOLE", "", pole, 2, 0, 0, 0, -32768);
        test::wp_w203(b, "SPOLE", "", -pole, 2, 0, 0, 0, -32768);
        test::wp_w203(b, "BEYOND", "", pole + 1, 2, 0, 0, 0, -32768);
        test::wp_w203(b, "AFTER", "", 5, 2, 0, 0, 0, -32768);
        cases.push_back({"203", b, 3});
    }
    {
        Bytes b = head_old(150);
        w150(b, "GOOD1", 7);
        w150(b, "BEYOND", -pole - 5);
        w150(b, "AFTER", 9);
        cases.push_back({"150", b, 1});
    }
    {
        Bytes b = head_old(110);
        w110(b, "GOOD1", 7);
        w110(b, "BEYOND", -2147483647 - 1);
        cases.push_back({"110", b, 1});
    }
    {
        Bytes b = test::wp_head203("", "", "", 0, "R", 0, 0, 0, "t");
        test::wp_w203(b, "GOOD1", "", 1, 2, 0, 0, 0, -32768);
        b.ch('A').i16(150);
        w150(b, "GOOD2", 300000000);
        w150(b, "BEYOND", 2147483647);
        cases.push_back({"appended 150", b, 2, true});
    }
    {
        Bytes b = test::wp_head203("", "", "", 0, "R", 0, 0, 0, "t");
        const long lon = 0x12345666;   // its first byte (66) follows a latitude that lost a byte
        test::wp_w203(b, "GOOD1", "", 400000000, lon, 0, 0, 0, -32768);
        const size_t lat_of_second = b.size() + 1 + 6 + 2;   // tag, name, comment count 0
        test::wp_w203(b, "CUT", "", 400001000, lon, 0, 0, 0, -32768);
        test::wp_w203(b, "AFTER", "", 400002000, lon, 0, 0, 0, -32768);
        std::string bytes = b.str();
        bytes.erase(lat_of_second, 1);
        cases.push_back({"a byte lost", bytes, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_tables();
        write("pole.wp", c.bytes);
        {
            test::Scripted s;
            expect_job(s);
            if (c.append) s.box_text(2540, vbYes);
            s.box(core::lang_text(core::count_text(core::read_stop_kept_texts, c.kept, 0), platform::utf8_to_1252(path("pole.wp")), c.kept, 0));
            run_job("W_O");
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(core::wayp_anz, c.kept - 1);
        for (int i = 0; i <= core::wayp_anz; ++i) {
            EXPECT_LE(std::abs(core::wayp[i].pos().lat), pole) << i;
            EXPECT_NE(core::wayp[i].name(), "BEYOND") << i;
        }
        EXPECT_TRUE(core::file_is_partial(path("pole.wp")));
    }
}
