// The job window's status line as the user reads it: every text a job shows there, with its
// widest arguments, in German and in English, fits the field in the window's own font. The
// transfers' progress lines name the receiver, whose name the protocol lets run to some 250
// characters: a real name shows whole; a longer one gives way at its end ("..."), while what
// the job does and its count always show whole, without a doubled blank or a blank before the
// colon. The track upload is driven through the real job against the receiver simulator.
#include "wiring_env.h"

#include "geo/geo_util.h"

#include "app/op.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/track.h"
#include "link/link.h"
#include "link/xfer_common.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/receiver_sim.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <regex>

namespace {

struct Seen {
    std::string text;
    int advance, room;
};

// What the status line shows, how wide it paints it, and the room the field gives its text.
Seen seen_in(const app::Op& op)
{
    QStyleOptionFrame o;
    o.initFrom(op.anz);
    const QRect r = op.anz->style()->subElementRect(QStyle::SE_LineEditContents, &o, op.anz);
    const QMargins m = op.anz->textMargins();
    const QString t = op.anz->text();
    return {platform::from_q(t), op.anz->fontMetrics().horizontalAdvance(t), r.width() - m.left() - m.right() - 4};
}

// Unit names as units give them, trimmed for display (the part before "Software"): shown whole.
const char* const kRealNames[] = {"GPS 12",       "eTrex Legend",     "GPSMAP 76CSx",     "eTrex Vista HCx",
                                  "Rino 530HCx",  "eTrex Legend HCx", "StreetPilot 2720", "GPSMAP 60CSx",
                                  "Forerunner 305", "Colorado 400t",  "GPSMAP 276C"};

// The longest description a product packet holds: 255 data bytes less the id, the version and
// the closing NUL.
constexpr int kLongestName = 255 - 4 - 1;

// The progress lines of the transfers, each with the receiver's name and a count.
constexpr int kUnitTexts[] = {2660, 2840, 2790, 2860, 2930, 2960};

}   // namespace

TEST_F(WiringTest, TheTrackUploadProgressShowsWholeAndWithoutDoubledBlanks)
{
    const struct {
        std::string product;
        std::string shown;   // the unit's name as the line must show it; "" when it may give way
        int points;
    } cases[] = {{"eTrex Legend Software Version 3.70", "eTrex Legend", 3000},
                 {"GPSMAP 76CSx Software Version 3.90", "GPSMAP 76CSx", 1200},
                 {"GPS 12 Software Version 4.60", "GPS 12", 1},
                 {"eTrex Vista HCx Software Version 3.40", "eTrex Vista HCx", 999},
                 {"StreetPilot #2  ", "StreetPilot #2", 32},
                 {"GPSMAP " + std::string(kLongestName - 7, 'W'), "", 777}};
    for (const int lang : {0, 1}) {
        core::lang_akt = lang;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.product.substr(0, 40) + " / " + std::to_string(c.points) + " / language " +
                         std::to_string(lang));
            core::track_resize(c.points - 1);
            for (int i = 0; i < c.points; ++i) {
                core::track_pts[size_t(i)] = core::track_rec{};
                core::track_pts[size_t(i)].pos = {geotest::semi(48.0 + 1e-5 * i), geotest::semi(11.5)};
                core::track_pts[size_t(i)].time = 1000 + i;
                core::track_pts[size_t(i)].alt = -32768;
            }
            core::max_track = 20000;
            test::ReceiverSim sim;
            unit_on_port(sim);
            sim.set_product(130, 370, c.product);
            sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A300", "D300"});
            std::vector<Seen> seen;
            {
                test::Scripted s;
                s.modal("op", [&seen](QWidget* w) {
                    auto& op = *static_cast<app::Op*>(w);
                    QObject::connect(op.anz, &QLineEdit::textChanged, &op,
                                     [&seen, &op](const QString&) { seen.push_back(seen_in(op)); });
                    return app::Op::run_shown(w);
                });
                app::job_run("T_S");
                EXPECT_TRUE(s.done());
            }
            rlink::gar_port_close();
            ASSERT_FALSE(seen.empty());
            // the line that names the unit: the name whole, or a name too long cut at its end
            bool saw_line = false;
            for (const Seen& t : seen) {
                EXPECT_LE(t.advance, t.room) << "cut in the status line: \"" << t.text << "\"";
                EXPECT_FALSE(std::regex_search(t.text, std::regex("  [0-9]"))) << "doubled blank: \"" << t.text << "\"";
                EXPECT_FALSE(std::regex_search(t.text, std::regex(" :"))) << "a blank before the colon: \"" << t.text << "\"";
                if (t.text.find(std::to_string(c.points)) == std::string::npos) continue;
                saw_line = true;
                if (!c.shown.empty()) {
                    // the name put in by hand: a "#" in it is no place of the count
                    std::string want = core::lang_text(core::count_text(core::trackpoints_sending_texts, c.points), "\x01", c.points);
                    want.replace(want.find('\x01'), 1, c.shown);
                    EXPECT_EQ(t.text, want);
                }
                else EXPECT_EQ(t.text.substr(0, 8), "GPSMAP W") << t.text;
            }
            EXPECT_TRUE(saw_line);
        }
    }
}

// The transfers' progress lines (downloads of the track, routes and waypoints; uploads of the
// track, routes, waypoints and proximity waypoints), generated over unit names of every length up
// to the longest, of the widest letter and of real names, and counts of every number of digits up
// to the largest: the line fits; the count and the words after the name show whole; a real name
// shows whole; a name that gives way keeps its beginning.
TEST_F(WiringTest, TransferProgressLinesGiveWayOnlyInTheUnitsName)
{
    app::Op& op = app::Op::instance();
    const int counts[] = {1, 9, 88, 888, 8888, 32767};
    std::vector<std::string> names(std::begin(kRealNames), std::end(kRealNames));
    for (int len = 1; len <= kLongestName; ++len) {
        names.push_back(std::string(size_t(len), 'W'));
        // a long name of words, cut anywhere, blanks included
        std::string words;
        while (int(words.size()) < len) words += "Map 76 ";
        names.push_back(vb::rtrim(words.substr(0, size_t(len))));
    }
    const std::vector<std::string> real(std::begin(kRealNames), std::end(kRealNames));
    for (const int lang : {0, 1}) {
        core::lang_akt = lang;
        for (const int text : kUnitTexts) {
            const std::string pattern = core::lang_text(text, "\x01", "\x02");
            const size_t name_at = pattern.find('\x01'), count_at = pattern.find('\x02');
            ASSERT_LT(name_at, count_at) << text;
            for (const int count : counts) {
                const std::string before = pattern.substr(0, name_at);
                const std::string after = pattern.substr(name_at + 1, count_at - name_at - 1) + std::to_string(count) +
                                          pattern.substr(count_at + 1);
                for (const std::string& name : names) {
                    rlink::xfer::progress_unit(text, name, count);
                    const Seen t = seen_in(op);
                    const std::string whole = before + name + after;
                    SCOPED_TRACE(whole.substr(0, 60) + " / text " + std::to_string(text));
                    ASSERT_LE(t.advance, t.room) << t.text;
                    ASSERT_GE(t.text.size(), before.size() + after.size());
                    ASSERT_EQ(t.text.substr(0, before.size()), before);
                    ASSERT_EQ(t.text.substr(t.text.size() - after.size()), after) << t.text;
                    const std::string shown = t.text.substr(before.size(), t.text.size() - before.size() - after.size());
                    if (shown == name) continue;
                    ASSERT_TRUE(std::find(real.begin(), real.end(), name) == real.end()) << "a real name cut: " << t.text;
                    // the beginning of the name and the mark that it goes on
                    ASSERT_FALSE(shown.empty());
                    ASSERT_EQ(shown.back(), '\x85') << t.text;
                    ASSERT_EQ(name.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0) << t.text;
                    ASSERT_EQ(platform::from_q(op.anz->toolTip()), whole);
                }
            }
        }
    }
}

// Every other text the job window's status line shows, with its widest arguments, fits it in both
// languages: the port search, the list sort, the cancel request, the receiver connection, the
// file jobs' counts and the route from the track.
TEST_F(WiringTest, EveryJobStatusTextFitsTheLine)
{
    app::Op& op = app::Op::instance();
    const struct {
        int text;
        std::vector<core::TextArg> args;
    } cases[] = {{2180, {}},
                 {2190, {32767}},
                 {2200, {32767}},
                 {2360, {}},
                 {2370, {255}},
                 {2658, {}},
                 {2700, {}},
                 {2890, {32767}},
                 {2410, {32761}},
                 {2411, {1}},
                 {2490, {32761}},
                 {2491, {1}},
                 {2570, {32767}},
                 {core::wp_rou_read_texts[0], {32767, 32767}},
                 {core::wp_rou_read_texts[1], {1, 32767}},
                 {core::wp_rou_read_texts[2], {32767, 1}},
                 {core::wp_rou_read_texts[3], {1, 1}},
                 {3030, {}},
                 {3040, {"32761"}},
                 {3050, {"32761", "32761"}},
                 {3060, {"32761", "9999,9", "km"}}};
    // at the program's font and at the larger ones a desktop may set; the window keeps its texts,
    // its field the font's height and its cancel button the caption's width
    const QFont program = QApplication::font();
    for (const int pt : {8, 9, 10, 11, 12, 13, 14, 16}) {
        QFont f = program;
        f.setPointSize(pt);
        QApplication::setFont(f);
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(pt) + " pt");
        ASSERT_EQ(op.anz->font().pointSize(), pt);
        for (const int lang : {0, 1}) {
            core::lang_akt = lang;
            core::form_texts_set(&op);
            const QFontMetrics fm = op.Abbr->fontMetrics();
            EXPECT_GE(op.anz->height(), fm.height() + 4);
            EXPECT_LE(fm.horizontalAdvance(op.Abbr->text()) + 8, op.Abbr->width());
            for (const auto& c : cases) {
                const core::TextArg none;
                const std::string text = core::lang_text(c.text, c.args.size() > 0 ? c.args[0] : none,
                                                         c.args.size() > 1 ? c.args[1] : none,
                                                         c.args.size() > 2 ? c.args[2] : none);
                SCOPED_TRACE(text);
                ASSERT_EQ(text.find("Missing"), std::string::npos);
                core::job_window().status(text);
                const Seen t = seen_in(op);
                EXPECT_EQ(t.text, text);
                EXPECT_LE(t.advance, t.room);
            }
        }
    }
    QApplication::setFont(program);
    QApplication::processEvents();
}
