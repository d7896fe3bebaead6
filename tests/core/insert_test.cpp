// Batch insertion: duplicates, conflicts by key and by position cell, the duplicate-name dialog's
// answers and their memory, match mode, the reference point, the marking and the summaries.
#include "insert_fixture.h"

#include "platform/cp1252.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace core;
using test::answer;
using test::InsertTest;

namespace {

// Positions near 3.4 N 6.9 E; a cell is 1024 semicircles (about 9.5 m of latitude), one
// kilometre about 107,170 semicircles of latitude.
constexpr int32_t kLat0 = 1024 * 40000;
constexpr int32_t kLon0 = 1024 * 80000;
constexpr int32_t kKm = 107170;
pos_rec P(int32_t dlat, int32_t dlon = 0) { return {kLat0 + dlat, kLon0 + dlon}; }

class Insert : public InsertTest {
protected:
    // An entry of the table as a reader would have left it.
    int entry(const std::string& name, const std::string& comment, pos_rec p, int prox = 0, int alt = -32768,
              int symb = 0, int disp = 0, int32_t time = 0)
    {
        int i = add_wp(name, comment, p);
        wayp[i].prox = int16_t(prox);
        wayp[i].alt = int16_t(alt);
        wayp[i].symb = int16_t(symb);
        wayp[i].disp_mode = int16_t(disp);
        wayp[i].time = time;
        list.lines.push_back({i, false});
        return i;
    }
};

std::string summary_part(int n, int count) { return lang_text(n, vb::str(count)); }

}   // namespace

TEST_F(Insert, NewRecordsAreStoredWithSymbolDisplayDistanceAndTheirLines)
{
    refp = refp_rec{"HOME", P(0)};
    entry("HOME", "", P(0));
    wp_in_rec r = rec("NEW", "a comment", P(10 * kKm), 1234, 7, int16_t(2 * 256 + 17), 420);
    wayp_einfueg(r, -3);
    ASSERT_EQ(wayp_anz, 1);
    const wayp_rec& w = wayp[1];
    EXPECT_EQ(w.name(), "NEW   ");
    EXPECT_EQ(w.comment(), "a comment");
    EXPECT_EQ(w.pos(), P(10 * kKm));
    EXPECT_EQ(w.time, 1234);
    EXPECT_EQ(w.prox, 7);
    EXPECT_EQ(w.alt, 420);
    EXPECT_EQ(w.symb, 17);
    EXPECT_EQ(w.disp_mode, 2);
    EXPECT_NEAR(w.dist, 10.0, 0.02);   // from the reference point, in km
    EXPECT_EQ(w.bear, 0);
    EXPECT_EQ(w.draw_x, 0.0f);
    // Mode -3 marks the new line; the first insert of the batch unmarked the others.
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.marked_items(), std::vector<int>{1});

    // A negative symbol word: symbol = value And 255, display = value \ 256 (toward zero).
    wp_in_rec n = rec("NEG", "", P(20 * kKm), 0, 0, -1);
    wayp_einfueg(n, -1);
    EXPECT_EQ(wayp[2].symb, 255);
    EXPECT_EQ(wayp[2].disp_mode, 0);
    EXPECT_EQ(list.marked_items(), std::vector<int>{1});   // mode -1 adds it unmarked
    EXPECT_TRUE(wayp.index_ok());
}

TEST_F(Insert, AnIdenticalRecordIsSkippedAndOnlyFillsAMissingProximity)
{
    struct Case {
        int entry_prox, rec_prox, expect;
    } cases[] = {
        {0, 5, 5}, {-3, 5, 5}, {3, 5, 3}, {0, 0, 0}, {2, -1, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.entry_prox * 100 + c.rec_prox);
        fresh();
        entry("WP1", "comment", P(0), c.entry_prox);
        std::string s = batch({rec("WP1", "comment", P(3), 0, int16_t(c.rec_prox))}, -10, -3, 1);
        EXPECT_EQ(wayp_anz, 0);
        EXPECT_EQ(wayp[0].prox, c.expect);
        EXPECT_EQ(s, summary_part(2030, 1));
    }
}

TEST_F(Insert, WhatCountsAsADifference)
{
    const std::string mueller = platform::utf8_to_1252("Müller");
    struct Case {
        const char* what;
        bool prox_on, alt_on;
        int symb_set;
        std::string entry_comment;
        int entry_prox, entry_alt, entry_symb, entry_disp;
        std::string rec_comment;
        int32_t dlat;
        int rec_prox, rec_alt, rec_symb_disp;
        bool differ;
    } cases[] = {
        {"identical", false, false, 0, "ABC", 0, 5, 3, 0, "ABC", 0, 0, 5, 3, false},
        {"10 m away", false, false, 0, "ABC", 0, 5, 3, 0, "ABC", 1072, 0, 5, 3, true},
        {"half a metre away", false, false, 0, "ABC", 0, 5, 3, 0, "ABC", 53, 0, 5, 3, false},
        {"comment is the start of the old", false, false, 0, "ABCDEF", 0, 5, 3, 0, "ABC", 0, 0, 5, 3, false},
        {"comment differs", false, false, 0, "ABCDEF", 0, 5, 3, 0, "ABD", 0, 0, 5, 3, true},
        {"comment longer", false, false, 0, "ABCDEF", 0, 5, 3, 0, "ABCDEFG", 0, 0, 5, 3, true},
        {"receiver character set", false, false, 0, "ABC", 0, 5, 3, 0, "abc", 0, 0, 5, 3, false},
        {"umlaut in the receiver's set", false, false, 0, "MELLER", 0, 5, 3, 0, mueller, 0, 0, 5, 3, false},
        {"proximity on, set on one side", true, false, 0, "", 0, 5, 3, 0, "", 0, 5, 5, 3, true},
        {"proximity on, both off", true, false, 0, "", -1, 5, 3, 0, "", 0, 0, 5, 3, false},
        {"proximity off", false, false, 0, "", 3, 5, 3, 0, "", 0, 5, 5, 3, false},
        {"altitude shown and differs", false, true, 0, "", 0, 50, 3, 0, "", 0, 0, 100, 3, true},
        {"altitude shown, record has none", false, true, 0, "", 0, 50, 3, 0, "", 0, 0, -32768, 3, false},
        {"altitude not shown", false, false, 0, "", 0, 50, 3, 0, "", 0, 0, 100, 3, false},
        {"symbols in use and differ", false, false, 1, "", 0, 5, 3, 0, "", 0, 0, 5, 4, true},
        {"symbols in use, same word", false, false, 1, "", 0, 5, 3, 1, "", 0, 0, 5, 256 + 3, false},
        {"symbols not in use", false, false, 0, "", 0, 5, 3, 0, "", 0, 0, 5, 4, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        gar_prox = c.prox_on;
        alt_zeig = c.alt_on;
        gar_symb = c.symb_set;
        entry("WP1", c.entry_comment, P(0), c.entry_prox, c.entry_alt, c.entry_symb, c.entry_disp);
        test::Scripted s;
        if (c.differ) s.modal("einfueg_q", answer(0));
        std::string sum = batch({rec("WP1", c.rec_comment, P(c.dlat), 0, int16_t(c.rec_prox), int16_t(c.rec_symb_disp),
                                     int16_t(c.rec_alt))},
                                -10, -3, 1);
        EXPECT_EQ(s.shown.size(), c.differ ? 1u : 0u);
        EXPECT_EQ(sum, summary_part(2030, 1));   // kept the old one either way
        EXPECT_EQ(wayp_anz, 0);
        EXPECT_EQ(wayp[0].comment(), c.entry_comment);
    }
}

TEST_F(Insert, TakingTheNewOneKeepsTheLongerCommentTheOldAltitudeAndSymbol)
{
    entry("A", "", P(50 * kKm));
    entry("WP1", "ABCDEF", P(0), 0, 321, 9, 2);
    list.mark_items({0});
    test::Scripted s;
    s.modal("einfueg_q", answer(1));
    wp_in_rec r = rec("WP1", "ABC", P(1072), 77, 0, 4, -32768);
    wp_in_rec end;
    wayp_einfueg(end, -10);
    wayp_einfueg(r, -3);
    wayp_einfueg(end, 1);
    EXPECT_EQ(wayp_anz, 1);
    const wayp_rec& w = wayp[1];
    EXPECT_EQ(w.pos(), P(1072));
    EXPECT_EQ(w.time, 77);
    EXPECT_EQ(w.comment(), "ABCDEF");   // the record's comment was the start of the old one
    EXPECT_EQ(w.alt, 321);              // the record had no altitude
    EXPECT_EQ(w.symb, 9);               // without a symbol set the old symbol stays
    EXPECT_EQ(w.disp_mode, 2);
    EXPECT_EQ(end.comment, summary_part(2010, 1) + "  ");
    // The changed line was built again and marked; the old marking was cleared.
    EXPECT_EQ(list.marked_items(), std::vector<int>{1});
    EXPECT_EQ(list.lines.size(), 2u);
}

TEST_F(Insert, KeepingBothAppendsTheNewOneUnderTheGivenOrAFreeName)
{
    entry("WP1", "", P(0));
    entry("WP2", "", P(50 * kKm));
    {
        test::Scripted s;
        s.modal("einfueg_q", answer(2));   // the proposal: the next free name
        wp_in_rec r = rec("WP1", "", P(2 * kKm));
        wayp_einfueg(r, -1);
        EXPECT_EQ(r.name.str(), "WP3   ");
        EXPECT_EQ(wayp[2].name(), "WP3   ");
        EXPECT_EQ(wayp[2].pos(), P(2 * kKm));
    }
    {
        test::Scripted s;
        s.modal("einfueg_q", answer(2, false, false, "OTHER"));
        wp_in_rec r = rec("WP1", "", P(3 * kKm));
        wayp_einfueg(r, -1);
        EXPECT_EQ(r.name.str(), "OTHER ");
        EXPECT_EQ(wayp[3].name(), "OTHER ");
    }
    EXPECT_EQ(wayp[0].pos(), P(0));   // the old one is untouched
    wp_in_rec end;
    wayp_einfueg(end, 3);
    EXPECT_EQ(end.comment, summary_part(2000, 2) + "  ");
}

TEST_F(Insert, KeepingTheOldOneHandsItsNameBack)
{
    entry("WP1", "", P(0));
    test::Scripted s;
    s.modal("einfueg_q", answer(0));
    wp_in_rec r = rec("NEW", "", P(5));   // same cell, another name: a position conflict
    wayp_einfueg(r, -1);
    EXPECT_EQ(r.name.str(), "WP1   ");
    EXPECT_EQ(wayp_anz, 0);
    EXPECT_EQ(wayp[0].name(), "WP1   ");
}

TEST_F(Insert, APositionConflictRenamesWholeRouteKeysOnly)
{
    entry("OLD", "", P(0));
    entry("OLD", "@ABC far", P(90 * kKm));   // same name, another waypoint: key "OLD   @ABC"
    entry("OTHER", "", P(40 * kKm));
    add_route("R1", "OLD   $OTHER $OLD   $");
    add_route("R2", "OLD   @ABC$OTHER $OLD   $");
    test::Scripted s;
    s.modal("einfueg_q", [](QWidget* w) {
        auto* q = static_cast<edit::einfueg_q*>(w);
        EXPECT_EQ(platform::from_q(q->windowTitle()), lang_text(2160, "OLD", "NEW"));
        EXPECT_EQ(platform::from_q(q->wp_sel[2]->text()), lang_text(2120));
        EXPECT_EQ(platform::from_q(q->entf->text()), lang_text(2100));
        EXPECT_FALSE(q->nam->isEnabled());
        return answer(1)(w);
    });
    s.box(lang_text(2040, "NEW   (1) NEW   (1) NEW   (2) "), platform::vbOK, true);
    std::string sum = batch({rec("NEW", "", P(700))}, -10, -3, 1);
    EXPECT_EQ(wayp[0].name(), "NEW   ");
    EXPECT_EQ(wayp[0].pos(), P(700));
    EXPECT_EQ(rou[0].keys, "NEW   $OTHER $NEW   $");
    EXPECT_EQ(rou[1].keys, "OLD   @ABC$OTHER $NEW   $");   // "OLD   @ABC" is another waypoint
    EXPECT_EQ(sum, summary_part(2020, 1) + "  ");
    EXPECT_EQ(s.styles.back() & 0x70, platform::vbInformation);
}

TEST_F(Insert, APositionConflictNeedsTheSameCellNotJustAShortDistance)
{
    // One metre apart across a cell border: another waypoint, appended without a question.
    entry("WP1", "", P(-50));
    {
        test::Scripted s;
        wp_in_rec r = rec("WP2", "", P(50));
        wayp_einfueg(r, -1);
        EXPECT_EQ(wayp_anz, 1);
    }
    // Nine metres apart inside one cell: a conflict.
    entry("WP3", "", P(1024 * 10 + 5));
    test::Scripted s;
    s.modal("einfueg_q", answer(0));
    wp_in_rec r = rec("WP4", "", P(1024 * 10 + 1000));
    wayp_einfueg(r, -1);
    EXPECT_EQ(wayp_anz, 2);
    EXPECT_EQ(r.name.str(), "WP3   ");
}

TEST_F(Insert, PasteDoesNotSearchTheRecordsOfItsOwnBatch)
{
    entry("A", "", P(0));
    entry("B", "", P(10 * kKm));
    // Paste (-2) into a list of two: both copies are appended.
    batch({rec("C", "", P(20 * kKm)), rec("C", "", P(20 * kKm))}, 0, -2, 3);
    EXPECT_EQ(wayp_anz, 3);
    EXPECT_EQ(list.marked_items(), (std::vector<int>{2, 3}));
    // A reader (-1) searches them: the second copy is identical and skipped.
    fresh();
    entry("A", "", P(0));
    entry("B", "", P(10 * kKm));
    std::string s = batch({rec("C", "", P(20 * kKm)), rec("C", "", P(20 * kKm))}, -10, -1, 1);
    EXPECT_EQ(wayp_anz, 2);
    EXPECT_EQ(s, summary_part(2000, 1) + "  " + summary_part(2030, 1));
}

TEST_F(Insert, MatchModeUpdatesNearNewerOnesAndAsksForTheRest)
{
    entry("A", "", P(0), 0, -32768, 0, 0, 500);
    entry("B", "", P(100 * kKm), 0, -32768, 0, 0, 500);
    entry("C", "", P(200 * kKm), 0, -32768, 0, 0, 500);
    test::Scripted s;
    s.modal("einfueg_q", [](QWidget* w) {   // B moved 20 km: asked, kept
        EXPECT_EQ(platform::from_q(w->windowTitle()), lang_text(2140, "B     "));
        return answer(0)(w);
    });
    s.modal("einfueg_q", [](QWidget* w) {   // C is older than the entry: asked, taken
        EXPECT_EQ(platform::from_q(w->windowTitle()), lang_text(2150, "C     "));
        return answer(1)(w);
    });
    std::string sum = batch({rec("X", "", P(300 * kKm)),    // no match: skipped
                             rec("A", "", P(2 * kKm), 0),   // no time, 2 km: taken silently
                             rec("B", "", P(120 * kKm), 900), rec("C", "", P(202 * kKm), 100)},
                            -20, -3, 1);
    EXPECT_EQ(wayp_anz, 2);
    EXPECT_EQ(wayp[0].pos(), P(2 * kKm));
    EXPECT_EQ(wayp[1].pos(), P(100 * kKm));
    EXPECT_EQ(wayp[2].pos(), P(202 * kKm));
    EXPECT_EQ(sum, summary_part(2010, 2) + "  " + summary_part(2030, 2));
    // The end call switched match mode off: a record without a match is appended again.
    batch({rec("Y", "", P(400 * kKm))}, 0, -1, 1);
    EXPECT_EQ(wayp_anz, 3);
}

TEST_F(Insert, RememberedAnswersWithOhneAndNur)
{
    for (const char* n : {"A", "B", "C", "D"}) entry(n, "", P(0));
    for (int i = 0; i < 4; ++i) wayp[i].set_pos(P((i + 1) * 100 * kKm));
    test::Scripted s;
    s.modal("einfueg_q", answer(1, true, true));   // A, half a km: take it, from now on near ones too
    s.modal("einfueg_q", answer(0));               // C, 3 km: asked again; no longer remembered
    s.modal("einfueg_q", answer(1));               // D, half a km: asked, as the memory is 0 again
    batch({rec("A", "", P(100 * kKm + kKm / 2)), rec("B", "", P(200 * kKm + kKm / 2)),
           rec("C", "", P(300 * kKm + 3 * kKm)), rec("D", "", P(400 * kKm + kKm / 2))},
          -10, -3, 1);
    EXPECT_EQ(wayp[1].pos(), P(200 * kKm + kKm / 2));   // B taken without a question
    EXPECT_EQ(wayp[2].pos(), P(300 * kKm));             // C kept
    EXPECT_EQ(wayp[3].pos(), P(400 * kKm + kKm / 2));

    // "ohne" alone: no further questions in this batch, however far; the next batch asks again.
    test::Scripted s2;
    s2.modal("einfueg_q", answer(0, true, false));
    batch({rec("A", "", P(1)), rec("B", "", P(2)), rec("C", "", P(3))}, -10, -3, 1);
    EXPECT_EQ(wayp[1].pos(), P(200 * kKm + kKm / 2));
    s2.modal("einfueg_q", answer(0));
    batch({rec("B", "", P(4))}, -10, -3, 1);
}

TEST_F(Insert, KeyAndPositionConflictsRememberTheirAnswersApart)
{
    entry("A", "", P(0));
    entry("B", "", P(100 * kKm));
    entry("C", "", P(200 * kKm));
    test::Scripted s;
    s.modal("einfueg_q", answer(0, true));   // key conflict: keep old, do not ask again
    s.modal("einfueg_q", answer(0));         // position conflict: asked all the same
    batch({rec("A", "", P(kKm)), rec("OTHER", "", P(100 * kKm + 3)), rec("C", "", P(201 * kKm))}, -10, -3, 1);
    EXPECT_EQ(wayp_anz, 2);
    EXPECT_EQ(wayp[2].pos(), P(200 * kKm));
}

TEST_F(Insert, TheFirstWaypointOfAnEmptyListBecomesTheReferencePoint)
{
    std::string box = " ";
    std::string set_to;
    hooks.refp_box_text = [&] { return box; };
    hooks.refp_box_set = [&](const std::string& n) { set_to = n; };
    refp = refp_rec{"      ", {}};
    batch({rec("FIRST", "", P(0)), rec("SECOND", "", P(10 * kKm))}, -10, -1, 1);
    EXPECT_EQ(refp.name.str(), "FIRST ");
    EXPECT_EQ(refp_pos, P(0));
    EXPECT_EQ(set_to, "FIRST ");
    EXPECT_NEAR(wayp[1].dist, 10.0, 0.02);

    // A reference point in the box stays.
    fresh();
    refp = refp_rec{"HOME", P(5 * kKm)};
    box = "HOME";
    set_to.clear();
    hooks.refp_box_text = [&] { return box; };
    batch({rec("FIRST", "", P(0))}, -10, -1, 1);
    EXPECT_EQ(refp.name.str(), "HOME  ");
    EXPECT_TRUE(set_to.empty());
    EXPECT_NEAR(wayp[0].dist, 5.0, 0.02);
}

TEST_F(Insert, ReplacingTheReferencePointsWaypointMovesTheReferencePoint)
{
    refp = refp_rec{"HOME", P(0)};
    entry("HOME", "", P(0));
    int sorts = 0;
    hooks.wayp_sort = [&] { ++sorts; };
    test::Scripted s;
    s.modal("einfueg_q", answer(1));
    batch({rec("HOME", "", P(kKm))}, -10, -1, 1);
    EXPECT_EQ(refp_pos, P(kKm));
    EXPECT_EQ(wayp[0].dist, 0.0f);
    EXPECT_EQ(sorts, 1);
}

TEST_F(Insert, TheEndCallsSummaries)
{
    struct Case {
        int mode, n_new, n_skip;
        std::string expect;
    } cases[] = {
        {1, 2, 0, ""},
        {3, 2, 0, summary_part(2000, 2) + "  "},
        {1, 1, 1, summary_part(2000, 1) + "  " + summary_part(2030, 1)},
        {2, 1, 1, ""},
        {3, 0, 2, summary_part(2030, 2)},
        {3, 0, 0, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.n_new * 10 + c.n_skip);
        fresh();
        entry("S", "", P(0));
        std::vector<wp_in_rec> recs;
        for (int i = 0; i < c.n_new; ++i) recs.push_back(rec("N" + std::to_string(i), "", P((i + 1) * kKm)));
        for (int i = 0; i < c.n_skip; ++i) recs.push_back(rec("S", "", P(0)));
        EXPECT_EQ(batch(recs, -10, -1, c.mode), c.expect);
    }
}

TEST_F(Insert, ATakenRecordThatKeepsTheOldKeyChangesNoRoute)
{
    // The record's "@" comment is the start of the entry's: another key, the same cell; taken,
    // it keeps the entry's whole comment and so its key.
    entry("WP1", "@ABCDEF", P(0));
    add_route("R1", "WP1   @ABC$");
    test::Scripted s;   // no route message: no reference changed
    s.modal("einfueg_q", answer(1));
    std::string sum = batch({rec("WP1", "@AB", P(600))}, -10, -3, 1);
    EXPECT_EQ(wayp[0].comment(), "@ABCDEF");
    EXPECT_EQ(wayp[0].pos(), P(600));
    EXPECT_EQ(rou[0].keys, "WP1   @ABC$");
    EXPECT_EQ(sum, summary_part(2020, 1) + "  ");
}

TEST_F(Insert, AFullTableRefusesTheNextWaypointWithAnOverflowAndStaysAsItWas)
{
    wayp.resize(32768);
    for (int i = 0; i < 32768; ++i) wayp[i].set_pos(P(i * 2048));
    wayp_anz = 32767;
    wp_in_rec r = rec("ONEMORE", "", P(-kKm));
    try {
        wayp_einfueg(r, -1);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
    }
    EXPECT_EQ(wayp_anz, 32767);
    EXPECT_EQ(wayp.size(), 32768);
}
