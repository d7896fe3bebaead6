// The position-format, datum and zone boxes: the zone box follows the format, the format brings
// its datum, the coordinate keys are renamed, a list sorted by a coordinate is sorted again
// once, and a calibration in progress ends.
#include "core/lang.h"
#include "geo/select.h"
#include "mainwin_support.h"

#include <QWidget>

using namespace mainwin;
using app::Form1;

namespace {

class Boxes : public MainWinTest {
protected:
    Form1* f = nullptr;
    int sorts = 0;
    void SetUp() override
    {
        MainWinTest::SetUp();
        f = &start_settled();
        add_wp("A", "", deg(47, 8));
        // The sort job only counts; the job window runs it as the program does.
        app::job_register("SOR", [this](const std::string&) { ++sorts; });
    }
    static int index_of(app::VbCombo& box, int text)
    {
        for (int i = 0; i < box.ListCount(); ++i)
            if (box.List(i) == core::lang_text(text)) return i;
        return -1;
    }
    void sort_by(int text)
    {
        f->sort->set_items({});
        app::sort_combo_fill();
        const int i = index_of(*f->sort, text);
        ASSERT_GE(i, 0);
        f->sort->set_ListIndex(i);   // runs a sort: counted from here on
        sorts = 0;
    }
    std::vector<std::string> zone_items() const
    {
        std::vector<std::string> r;
        for (int i = 0; i < f->zone->ListCount(); ++i) r.push_back(f->zone->List(i));
        return r;
    }
    int datum_index(const std::string& name) const
    {
        int found = -1;
        for (int i = 0; i < f->Datum->ListCount(); ++i)
            if (f->Datum->List(i) == name) found = i;
        return found;
    }
};

}   // namespace

TEST_F(Boxes, UtmFillsTheZoneBoxRenamesTheKeysAndSortsOnce)
{
    sort_by(930);
    f->posform->set_ListIndex(3);
    ASSERT_EQ(f->zone->ListCount(), 61);
    EXPECT_EQ(f->zone->List(0), "Zone auto");
    EXPECT_EQ(f->zone->List(60), "Zone 60");
    EXPECT_EQ(f->zone->ListIndex(), 0);
    EXPECT_TRUE(f->zone->isVisibleTo(f));
    EXPECT_EQ(f->sort->Text(), core::lang_text(960));
    EXPECT_GE(index_of(*f->sort, 950), 0);
    EXPECT_LT(index_of(*f->sort, 930), 0);
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(geo::posform_sel, 3);
    EXPECT_EQ(geo::zone_sel, 0);
    // back to degrees: the old names return
    f->posform->set_ListIndex(1);
    EXPECT_EQ(f->sort->Text(), core::lang_text(930));
    EXPECT_FALSE(f->zone->isVisibleTo(f));
}

TEST_F(Boxes, ZoneBoxesOfGaussKruegerLambertAndTheSwissGrid)
{
    f->posform->set_ListIndex(5);
    EXPECT_EQ(zone_items(), (std::vector<std::string>{"Zone auto", "Zone 1", "Zone 2", "Zone 3", "Zone 4", "Zone 5"}));
    f->posform->set_ListIndex(7);
    EXPECT_EQ(zone_items(), (std::vector<std::string>{"Zone auto", "Zone 1", "Zone 2 \xE9td", "Zone 3", "Zone 4"}));
    EXPECT_EQ(f->zone->Text(), "Zone 2 \xE9td");
    EXPECT_EQ(geo::zone_sel, 2);
    f->posform->set_ListIndex(6);
    EXPECT_EQ(f->zone->ListCount(), 0);
    EXPECT_FALSE(f->zone->isVisibleTo(f));
    EXPECT_EQ(geo::zone_sel, -1);
}

TEST_F(Boxes, AFormatOfAnotherDatumSelectsItAndOnlyTheDatumHandlerSorts)
{
    sort_by(940);
    f->posform->set_ListIndex(5);   // Gauss-Krueger on its own datum
    EXPECT_EQ(f->Datum->Text(), geo::datum_of_format[5]);
    EXPECT_EQ(f->Datum->ListIndex(), datum_index(geo::datum_of_format[5]));
    EXPECT_EQ(geo::datum_sel, f->Datum->ListIndex());
    EXPECT_EQ(sorts, 1);
    // the datum alone
    f->Datum->set_ListIndex(0);
    EXPECT_EQ(sorts, 2);
}

TEST_F(Boxes, WithTheListSortedByNameNothingIsSortedAgain)
{
    sort_by(1650);
    f->posform->set_ListIndex(3);
    f->Datum->set_ListIndex(2);
    f->zone->set_ListIndex(12);
    f->zone->set_ListIndex(0);
    EXPECT_EQ(sorts, 0);
}

TEST_F(Boxes, ZoneChangesSortAListSortedByACoordinateUnlessIdle)
{
    f->posform->set_ListIndex(3);
    sort_by(950);
    f->zone->set_ListIndex(12);
    EXPECT_EQ(sorts, 1);
    f->zone->set_ListIndex(0);   // back to automatic after a zone: not idle
    EXPECT_EQ(sorts, 2);
    EXPECT_EQ(f->zone_last, 0);
    // A refill after a format change passes -1 and then 0: idle.
    f->posform->set_ListIndex(4);
    EXPECT_EQ(sorts, 3);   // once, by the format change itself
}

TEST_F(Boxes, AFormatChangeClosesTheMapWindowAndEndsACalibration)
{
    QWidget map;
    map.setProperty("Form", "zeich");
    app::hooks.map_window = [&] { return &map; };
    map.show();
    app::zeich_state = 1;
    app::cal_mode = true;
    int ended = 0;
    app::hooks.hook_cal_end = [&] { ++ended; };
    geo::wp_default_lat = "N47";
    test::Scripted s;
    s.box_text(1220);
    f->posform->set_ListIndex(2);
    EXPECT_EQ(app::zeich_state, 0);
    EXPECT_FALSE(map.isVisible());
    EXPECT_FALSE(app::cal_mode);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(s.styles.back() & 0x70, platform::vbCritical);
    EXPECT_TRUE(geo::wp_default_lat.empty());
}
