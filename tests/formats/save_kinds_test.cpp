// The track's save command over a file that holds more than the track: the waypoints a PCX5 or
// Gardown file keeps beside its track points are not replaced without a question, and No leaves
// the file byte for byte as it was.
#include "core/lang.h"
#include "core/save.h"
#include "core/track.h"
#include "formats/selfil.h"
#include "formats_fixture.h"

using test::Scripted;

namespace {

class SaveKinds : public test::FormatsTest {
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
};

}   // namespace

// The files are laid out by hand from the formats' line tables (this gpsbabel writes neither).
TEST_F(SaveKinds, ATrackSaveAsksBeforeItReplacesTheWaypointsOfItsFile)
{
    const struct {
        const char *word, *name, *bytes;
    } cases[] = {
        {"PCX5", "both.wpt",
         "H  SOFTWARE NAME & VERSION\r\nI  PCX5 2.09\r\n\r\nM  G WGS 84\r\n\r\nU  LAT LON DM\r\n\r\n"
         "W  A1     N4712.345   E00812.345   05-NOV-98 20:49:22 -9999 one\r\n\r\n"
         "H  LATITUDE    LONGITUDE    DATE      TIME     ALT\r\n"
         "T  N4712.345   E00812.345   05-NOV-98 20:49:22 -9999\r\n"
         "T  N4713.000   E00813.000   05-NOV-98 20:50:22 -9999\r\n"},
        {"Gardown", "both.gd",
         "D  100   WGS 84\r\n"
         "W  WPT1   N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 note\r\n"
         "T  N47 30.7400 E008 15.2590     Mar 05 14:30:00 2004 \r\n"
         "T  N47 30.8400 E008 15.3590     Mar 05 14:31:00 2004 \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        core::track_reset();
        dir().write(c.name, c.bytes);
        core::selfil_name = path(c.name);
        core::track_fmt = c.word;
        {
            Scripted s;
            expect_job(s);
            run_job("T_O");
            EXPECT_TRUE(s.done());
        }
        ASSERT_EQ(core::track_anz, 1);
        core::track_file = path(c.name);   // as the open command leaves it
        {
            // No acts as Save As: the file dialog comes, and Cancel there saves nothing
            Scripted s;
            s.box(core::lang_text(9361, c.name, core::lang_text(9365), c.word), platform::vbNo, true);
            s.modal("selfil", [](QWidget* w) {
                w->show();
                static_cast<formats::selfil*>(w)->OK_Click(1);
                return platform::ModalAccepted;
            });
            EXPECT_FALSE(core::track_datei_speichern(0));
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(dir().read(c.name), c.bytes);
    }
}
