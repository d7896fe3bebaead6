// A download of one record that came whole, the unit falling silent at its closing Xfer_Cmplt
// only: the result line reads right for one, in German and in English, as every count text of
// the transfers does ("Alle 1 Datensätze empfangen" / "All 1 records received" read wrong).
#include "app/op.h"
#include "app/op2.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "link_fixture.h"
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using namespace test::rec;
using test::SimPacket;
using namespace test::uploads;

namespace {

using Boxes = test::TransferBoxes;

class EndLostOne : public test::UploadRuns {};

// The words of the language `lang` that read plural for a count of one.
bool reads_plural_for_one(const std::string& text, int lang)
{
    const std::string t = platform::w1252_to_utf8(text);
    if (lang == 0) return t.find("Alle 1 ") != std::string::npos || t.find("1 Datensätze") != std::string::npos ||
                          t.find("1 Annäherungs-Waypoints") != std::string::npos;
    return t.find("All 1 ") != std::string::npos || t.find("1 records") != std::string::npos ||
           t.find("1 proximity waypoints") != std::string::npos;
}

}   // namespace

TEST_F(EndLostOne, OneRecordWhoseEndDidNotComeReadsRightForOne)
{
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang == 0 ? "German" : "English");
        // a track of one point and no header: one record
        {
            SCOPED_TRACE("track");
            fresh_receiver(profile);
            core::lang_akt = lang;
            TrkPt t;
            t.lat = wlat(0);
            t.lon = wlon(0);
            t.time = 1000000000;
            t.alt = 100;
            t.new_trk = true;
            sim->set_track({{34, trk_point(301, t)}});
            sim->set_silent_after_download(1);
            Boxes ui;
            ui.modal("op", app::Op::run_shown);
            app::job_run("T_L");
            const std::string line = op2();
            EXPECT_EQ(core::track_anz, 0) << line;
            EXPECT_FALSE(reads_plural_for_one(line, lang)) << platform::w1252_to_utf8(line);
        }
    }
    core::lang_akt = 0;
}
