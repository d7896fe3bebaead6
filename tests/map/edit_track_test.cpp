#include "track_tools_fixture.h"

#include "core/save.h"

using namespace map;
using test::Scripted;

namespace {

class EditTrack : public test::TrackTools {};

}   // namespace

TEST_F(EditTrack, SectionStartAndColour)
{
    make_track(10);
    track_cur = 0;
    Abschnitt_Click(false);
    EXPECT_EQ(track_pts[0].section_col, 1);   // the first point keeps its section start
    track_cur = 4;
    track_pts[4].section_col = 5;
    Abschnitt_Click(true);
    EXPECT_EQ(track_pts[4].section_col, 1);   // switched on: the alternating colour
    Abschnitt_Click(false);
    EXPECT_EQ(track_pts[4].section_col, 0);
    EXPECT_TRUE(track_changed);
    Farbe_Click(4);
    EXPECT_EQ(track_pts[4].section_col, 5);
    // While the evaluation fills the panel the colour is stored (a changed point is a changed
    // track), nothing else happens.
    track_changed = false;
    pt_fill_busy = true;
    Farbe_Click(2);
    Abschnitt_Click(false);
    pt_fill_busy = false;
    EXPECT_EQ(track_pts[4].section_col, 3);
    EXPECT_TRUE(track_changed);
}

// The track emptied or shortened under the panel: no write past its end.
TEST_F(EditTrack, HandlersLeaveAnEmptiedTrackAlone)
{
    make_track(10);
    track_cur = 8;
    track_resize(-1);
    Scripted s;
    Farbe_Click(3);
    beschr_feld_Change("text");
    Abschnitt_Click(true);
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(track_anz, -1);
    make_track(3);
    track_cur = 8;
    Farbe_Click(3);
    beschr_feld_Change("text");
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(track_pts[size_t(i)].section_col, i == 0 ? 1 : 0);
        EXPECT_TRUE(track_pts[size_t(i)].text.empty());
    }
}

TEST_F(EditTrack, PointText)
{
    make_track(3);
    track_cur = 1;
    beschr_feld_Change(core::lang_text(6290));   // the placeholder is never stored
    EXPECT_TRUE(track_pts[1].text.empty());
    beschr_feld_Change("  Hut  ");
    EXPECT_EQ(track_pts[1].text, "Hut");
    beschr_feld_Change("   ");
    EXPECT_TRUE(track_pts[1].text.empty());
}

TEST_F(EditTrack, Stepping)
{
    make_track(12);
    track_pts[0].pause = false;
    track_pts[3].pause = true;
    track_pts[6].section_col = 2;
    track_pts[8].text = "x";
    struct {
        int from, button, to, beeps;
    } cases[] = {
        {0, 1, 3, 0},  {3, 1, 6, 0},   {6, 3, 11, 0},  {11, 0, 6, 0}, {11, 4, 8, 0},
        {9, 5, 11, 0}, {10, 1, 11, 0}, {11, 1, 11, 1}, {0, 0, 0, 1},  {5, 2, 0, 0},
    };
    for (auto& c : cases) {
        Scripted s;
        track_cur = c.from;
        first_Click(c.button);
        EXPECT_EQ(track_cur, c.to) << c.from << " " << c.button;
        EXPECT_EQ(s.beeps, c.beeps) << c.from << " " << c.button;
    }
}

TEST_F(EditTrack, HandDrawingAsksBeforeItReplacesTheTrack)
{
    std::string title, filnam;
    int handz = -1;
    edit_track_hooks.track_titel_set = [&](const std::string& t) { title = t; };
    edit_track_hooks.filnam_set = [&](const std::string& t) { filnam = t; };
    edit_track_hooks.handz_set = [&](int v) { handz = v; };
    make_track(5);
    track_changed = true;
    core::track_file = "/tmp/old.t";
    {
        // Yes: hand drawing adds to the track, from its last point.
        Scripted s;
        s.box_text(1290, platform::vbYes);
        handz_Click(1);
    }
    EXPECT_EQ(track_anz, 4);
    EXPECT_EQ(track_cur, 4);
    {
        // No, then Cancel in the save question: the changed track stays, hand drawing goes off.
        Scripted s;
        s.box_text(1290, platform::vbNo);
        s.box_text(1060, platform::vbCancel);
        handz_Click(1);
    }
    EXPECT_EQ(track_anz, 4);
    EXPECT_EQ(handz, 0);
    track_undo.assign(5, track_rec{});
    track_undo_anz = 4;
    {
        // No, and No to saving: a new track named "Man", the old undo copy gone.
        Scripted s;
        s.box_text(1290, platform::vbNo);
        s.box_text(1060, platform::vbNo);
        handz_Click(1);
    }
    EXPECT_EQ(track_anz, -1);
    EXPECT_EQ(title, core::lang_text(1330));
    EXPECT_EQ(filnam, "Man");
    EXPECT_TRUE(core::track_file.empty());
    EXPECT_TRUE(track_undo.empty());
    core::save_reset();
}
