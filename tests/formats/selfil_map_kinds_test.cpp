// The map picture chooser with pictures of kinds the program does not read as a map, in other
// spellings and kinds than the PNG: each is told naming the kinds it reads; the kinds it reads
// in capitals are taken.
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "platform/cp1252.h"

#include <QLabel>
#include <QPushButton>

using namespace formats;

namespace {

class SelfilMapKinds : public test::FormatsTest {
protected:
    static core::SelfilChoice show(const std::string& job, const std::string& proposal,
                                   std::function<void(selfil&)> act)
    {
        test::Scripted s;
        s.modal("selfil", [act](QWidget* w) {
            w->show();
            auto& d = *static_cast<selfil*>(w);
            act(d);
            if (d.isVisible()) d.OK_Click(1);
            return platform::ModalAccepted;
        });
        core::selfil_name = proposal;
        return formats::selfil_show(1300, job);
    }
};

}   // namespace

TEST_F(SelfilMapKinds, EveryKindNotReadAsAMapIsToldAndTheKindsReadAreTakenInAnySpelling)
{
    const struct {
        const char* name;
        bool read;
    } cases[] = {
        {"LAKE.PNG", false}, {"lake.tif", false}, {"lake.tiff", false}, {"lake.jpeg", false}, {"lake.webp", false},
        {"lake.Png", false}, {"LAKE.BMP", true},  {"lake.JPG", true},   {"lake.Gif", true},
    };
    for (const auto& c : cases) dir().write(c.name, "picture bytes");
    show("K_O", path(""), [&](selfil& d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            d.set_filnam_text(c.name);
            if (c.read) {
                EXPECT_NE(d.beschr_text(), core::lang_text(9681, c.name));
                EXPECT_TRUE(d.OK[0]->isEnabled());
            } else {
                EXPECT_EQ(d.beschr_text(), core::lang_text(9681, c.name));
                EXPECT_FALSE(d.OK[0]->isEnabled());
            }
        }
    });
}

// A map whose picture lies beside its calibration file under another name only (river.cal,
// river.jpeg): choosing the calibration file, or the map's name, tells the picture's name and
// the names the program reads, so the user knows to rename it, rather than an empty box and a
// grey open button. A note of the map's name that is no picture tells nothing.
TEST_F(SelfilMapKinds, AMapWhosePictureHasAnotherNameOnlyTellsThePictureToRename)
{
    // a JPEG's start marker, JFIF segment and end marker (laid out by the JFIF description)
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
    const std::string cal = "Roamkit cal\r\n201\r\nRiver\r\n100 100\r\n0.0 0.0 560689845 47721859 A\r\n"
                            "100.0 100.0 563075938 47940547 B\r\n0.0\r\n100\r\n\r\n";
    dir().write("river.jpeg", jpeg);
    dir().write("river.cal", cal);
    dir().write("creek.cal", cal);
    dir().write("creek.txt", "notes on the creek");
    show("K_O", path(""), [&](selfil& d) {
        for (const char* typed : {"river.cal", "river", "RIVER.CAL"}) {
            SCOPED_TRACE(typed);
            d.set_filnam_text(typed);
            EXPECT_EQ(d.beschr_text(), core::lang_text(9681, "river.jpeg"));
            EXPECT_FALSE(d.OK[0]->isEnabled());
        }
        d.set_filnam_text("creek.cal");
        EXPECT_EQ(d.beschr_text(), "");
    });
}
