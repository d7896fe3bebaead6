// Track log transfers with a simulated receiver on a pseudo-terminal: section starts by time and
// headers, dropped repeats, the chooser, and the packets of an upload.
#include "app/op2.h"
#include "core/count_text.h"
#include "core/bytes.h"
#include "core/lang.h"
#include "core/progress.h"
#include "core/times.h"
#include "formats/trackjobs.h"
#include "link/track_xfer.h"
#include "link_fixture.h"
#include "core/track.h"
#include "support/track_points.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <cmath>
#include <functional>

using test::LinkTest;
using test::SimPacket;
namespace rec = test::rec;

namespace {

class TrackXfer : public LinkTest {
protected:
    std::vector<std::vector<std::string>> chooser_shown;
    std::vector<bool> chooser_answer;   // empty: keep what is selected (the last line)
    std::string title;
    int read_done = 0;

    void SetUp() override
    {
        LinkTest::SetUp();
        core::track_reset();
        formats::trackjobs_reset();
        formats::hooks.track_titel_get = [this] { return title; };
        formats::hooks.track_titel_set = [this](const std::string& t) { title = t; };
        formats::hooks.track_read_done = [this](int mode) {
            EXPECT_EQ(mode, 1);
            ++read_done;
        };
        rlink::hooks.seltrack_choose = [this](const std::vector<std::string>& lines) {
            chooser_shown.push_back(lines);
            if (!chooser_answer.empty()) return chooser_answer;
            std::vector<bool> v(lines.size(), false);
            v.back() = true;
            return v;
        };
        sim->set_product(77, 361, "GPS 12 Software Version 3.61");
    }
    void TearDown() override
    {
        rlink::hooks.seltrack_choose = nullptr;
        formats::trackjobs_reset();
        core::track_reset();
        LinkTest::TearDown();
    }
    void a300() { sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A300", "D300"}); }
    void a301() { sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A301", "D310", "D301"}); }
    static SimPacket pt(int dtype, int32_t lat, int32_t lon, uint32_t time, bool new_trk = false,
                        float alt = rec::no_value)
    {
        rec::TrkPt p;
        p.lat = lat;
        p.lon = lon;
        p.time = time;
        p.alt = alt;
        p.new_trk = new_trk;
        return {34, rec::trk_point(dtype, p)};
    }
    static SimPacket hdr(const std::string& ident) { return {99, rec::trk_hdr(ident)}; }
    static std::string result() { return app::Op2::instance().anz_text(); }
};

TEST_F(TrackXfer, A300SplitsAtTimeJumpsAndTheChooserKeepsTheLastSection)
{
    a300();
    sim->set_track({pt(300, 100, 200, 1000), pt(300, 110, 210, 0xFFFFFFFF), pt(300, 120, 220, 1060),
                    pt(300, 130, 230, 1060 + 9 * 3600), pt(300, 140, 240, 1060 + 9 * 3600 + 60)});
    chooser_answer = {true, false, true};
    rlink::G_T_Lesen();
    // the point without time (stored as 0) is earlier than its predecessor: a section starts
    // there; nine hours later another one
    ASSERT_EQ(chooser_shown.size(), 1u);
    EXPECT_EQ(chooser_shown[0],
              (std::vector<std::string>{core::time_text(1000), core::time_text(0), core::time_text(1060 + 9 * 3600)}));
    ASSERT_EQ(core::track_anz, 2);   // the middle section (two points) is gone
    EXPECT_EQ(core::track_pts[0].pos.lat, 100);
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_EQ(core::track_pts[0].section_col, 1);
    EXPECT_EQ(core::track_pts[1].pos.lat, 130);
    EXPECT_EQ(core::track_pts[1].section_col, 1);
    EXPECT_EQ(core::track_pts[2].section_col, 0);
    EXPECT_FALSE(core::track_pts[2].pause);
    EXPECT_EQ(core::track_pts[2].alt, -32768);
    EXPECT_EQ(result(), core::lang_text(2410, 5) + " " + core::lang_text(2030, 2));
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(read_done, 1);
}

// The receiver's name in the count line stands without the blank that preceded "Software" in its
// description: "GPS 12XL: 2 ...", not "GPS 12XL : 2 ...".
TEST_F(TrackXfer, TheCountLineNamesTheReceiverWithoutATrailingBlank)
{
    sim->set_product(77, 361, "GPS 12XL Software Version 4.53");
    a300();
    sim->set_track({pt(300, 100, 200, 1000), pt(300, 110, 210, 1060)});
    rlink::G_T_Lesen();
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::job_window().status_text(), core::lang_text(2660, "GPS 12XL", 2));
}

TEST_F(TrackXfer, A301HeadersNameTheSectionsAndNoTimeSplitIsMade)
{
    a301();
    sim->set_track({hdr("DAY1"), pt(301, 1, 1, 5000, false, 123.4f), pt(301, 2, 2, 5060, false), hdr("DAY2"),
                    pt(301, 3, 3, 90000, true, -7.0f), pt(301, 4, 4, 200000, false, 8.0f)});
    chooser_answer = {false, true};
    rlink::G_T_Lesen();
    ASSERT_EQ(chooser_shown.size(), 1u);
    EXPECT_EQ(chooser_shown[0], (std::vector<std::string>{"DAY1", "DAY2"}));
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].text, "DAY2");
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_EQ(core::track_pts[0].section_col, 1);
    EXPECT_EQ(core::track_pts[0].alt, -7);
    EXPECT_EQ(core::track_pts[1].section_col, 0);   // 30 hours later, but headers decide
    EXPECT_EQ(core::track_pts[1].alt, 8);
    EXPECT_EQ(title, "DAY2");
    EXPECT_EQ(result(), core::lang_text(2410, 4) + " " + core::lang_text(2030, 2));
}

TEST_F(TrackXfer, RepeatedPausePointsAreDroppedAndOneSectionNeedsNoChooser)
{
    a300();
    sim->set_track({pt(300, 1, 1, 100, true), pt(300, 1, 1, 100, true), pt(300, 2, 2, 160)});
    rlink::G_T_Lesen();
    EXPECT_TRUE(chooser_shown.empty());
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[1].pos.lat, 2);
    EXPECT_FALSE(title.empty());   // the date and text 1330
}

TEST_F(TrackXfer, EmptyLogAndWrongProtocol)
{
    a300();
    sim->set_track({});
    rlink::G_T_Lesen();
    EXPECT_EQ(result(), core::lang_text(2670));
    EXPECT_EQ(core::track_anz, -1);

    sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A302", "D300"});
    no_boxes.box(core::lang_text(2720, "302"));
    rlink::G_T_Lesen();
}

TEST_F(TrackXfer, UploadSendsHeadersAtSectionStartsAndTimesAsStored)
{
    a301();
    title = "Walk";
    auto add = [](int32_t lat, int32_t time, bool pause, int col, const std::string& text, int alt) {
        test::track_add(lat, -lat, time, pause, col, text, alt);
    };
    add(10, 0, true, 1, "", -32768);
    add(20, 500, false, 0, "", 12);
    add(30, 900, true, 1, "LEG2", 0);
    rlink::G_T_schreiben();
    auto tp = [](int32_t lat, uint32_t time, bool nt, float alt) {
        rec::TrkPt p;
        p.lat = lat;
        p.lon = -lat;
        p.time = time;
        p.alt = alt;
        p.new_trk = nt;
        return SimPacket{34, rec::trk_point(301, p)};
    };
    std::vector<SimPacket> want = {{99, rec::trk_hdr("WALK")},
                                   tp(10, 0, true, rec::no_value),
                                   tp(20, 500, false, 12.0f),
                                   {99, rec::trk_hdr("LEG2")},
                                   tp(30, 900, true, 0.0f)};
    EXPECT_EQ(sim->uploads(), want);
    EXPECT_EQ(result(), core::lang_text(core::count_text(core::trackpoints_sent_texts, 3), 3));

    // a first point without a section start gets no header; D300 carries no altitude
    sim->clear_record();
    a300();
    core::track_pts[0].section_col = 0;
    rlink::G_T_schreiben();
    auto up = sim->uploads();
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[0].id, 34);
    rec::TrkPt p;
    p.lat = 10;
    p.lon = -10;
    p.time = 0;
    p.new_trk = true;
    EXPECT_EQ(up[0].data, rec::trk_point(300, p));
}

TEST_F(TrackXfer, UploadBeyondTheReceiverMemoryAsksFirst)
{
    a300();
    core::max_track = 1;
    formats::TrackPoint p;
    formats::track_append(p);
    formats::track_append(p);
    // the count stands between the text's own blanks, one on each side
    no_boxes.box(core::lang_text(2850, "2") + core::crlf + core::lang_text(2760), platform::vbCancel, true);
    rlink::G_T_schreiben();
    EXPECT_TRUE(sim->uploads().empty());
}

TEST_F(TrackXfer, CancelEndsTheDownloadWithXferCmpltAndReportsItIncomplete)
{
    a300();
    sim->set_track({pt(300, 1, 1, 100), pt(300, 2, 2, 160)});
    core::op_abort = true;
    rlink::G_T_Lesen();
    EXPECT_EQ(core::track_anz, -1);
    EXPECT_EQ(result(), core::lang_text(core::count_text(core::records_received_of_texts, 2), 0, 2));
    bool cmplt = false;
    for (const auto& p : sim->received()) cmplt = cmplt || p.id == 12;
    EXPECT_TRUE(cmplt);
}

TEST_F(TrackXfer, ABrokenDownloadKeepsThePointsAndWritesTheDiagnosisFile)
{
    a300();
    sim->set_track({pt(300, 1, 1, 100), pt(300, 2, 2, 160), pt(300, 3, 3, 220)});
    sim->fault(test::ReceiverSim::Fault::Drop, 34, 3);
    rlink::diag_once = true;
    no_boxes.box(core::lang_text(2710, "DIAG_T.TXT"));
    no_boxes.box_text(1530, platform::vbNo);
    rlink::G_T_Lesen();
    EXPECT_EQ(core::track_anz, 1);
    EXPECT_EQ(result(), core::lang_text(2680));
    EXPECT_FALSE(rlink::diag_once);
    std::string diag = platform::read_file(platform::program_file("diag_t.txt").string()).value_or("");
    EXPECT_EQ(diag.substr(0, 4), " 0\r\n");
    // the last line pair is the empty reply of the broken exchange
    const std::string tail = "\r\n 2\r\n" + core::hex_dump("") + "\r\n";
    ASSERT_GE(diag.size(), tail.size());
    EXPECT_EQ(diag.substr(diag.size() - tail.size()), tail);
}

// A track that does not fit the table: nothing is stored, and the receiver's Records packet is
// answered and the transfer ended (Xfer_Cmplt, the ACK of Records, the ACK of its Xfer_Cmplt), so
// that it neither starts sending nor waits for an answer.
TEST_F(TrackXfer, ATrackThatDoesNotFitIsRefusedAndTheTransferEnded)
{
    a300();
    sim->set_track({pt(300, 1, 1, 100), pt(300, 2, 2, 160), pt(300, 3, 3, 220)});
    core::track_pts.resize(size_t(core::track_max_index - 1));
    core::track_anz = core::track_max_index - 2;
    no_boxes.box(core::lang_text(2400));
    rlink::G_T_Lesen();
    EXPECT_EQ(core::track_anz, core::track_max_index - 2);
    std::vector<std::string> tail;
    for (const auto& p : sim->received()) tail.push_back(std::to_string(p.id) + ":" + rec::to_hex(p.data));
    ASSERT_GE(tail.size(), 4u);
    tail.erase(tail.begin(), tail.end() - 4);
    EXPECT_EQ(tail, (std::vector<std::string>{"10:06 00", "12:06 00", "6:1B 00", "6:0C 00"}));
    EXPECT_TRUE(sim->track().size() == 3u);
    EXPECT_EQ(sim->resent(), 0);
}

// The receiver got the ACK of its Xfer_Cmplt garbled and sends Xfer_Cmplt again at once: the
// copy is acknowledged too, so the receiver does not go on sending it until its tries run out.
TEST_F(TrackXfer, AnXferCmpltSentAgainAfterAGarbledAckIsAnswered)
{
    a300();
    sim->set_track({pt(300, 1, 1, 100)});
    sim->set_garbled_resend(true);
    sim->garble_acks(5);   // product data, array, Records, the point, then Xfer_Cmplt's ACK
    rlink::G_T_Lesen();
    EXPECT_EQ(result(), core::lang_text(2411, 1));
    const double end = clock.t + 10.0;   // the receiver's time-out several times over
    while (clock.t < end) clock.wait(end - clock.t);
    EXPECT_EQ(sim->resent(), 1);
    int acks = 0;
    for (const auto& p : sim->received()) acks += p.id == 6 && p.data == rec::u16(12);
    EXPECT_EQ(acks, 1);   // the second; the first reached it garbled
}

// Point types other than D300 and D301: every D30x point holds latitude, longitude and time at
// offsets 0, 4 and 8, which is what is read of them. The records are laid out by hand from the
// published tables: D302 lat, lon, time, alt, dpth, temp (floats), new_trk; D303 lat, lon, time,
// alt, heart_rate; D304 lat, lon, time, alt, distance, heart_rate, cadence, sensor.
TEST_F(TrackXfer, OtherPointTypesComeDownWithPositionAndTime)
{
    auto d302 = [](int32_t lat, int32_t lon, uint32_t time) {
        return SimPacket{34, rec::s32(lat) + rec::s32(lon) + rec::u32(time) + rec::f32(512.0f) +
                                 rec::f32(rec::no_value) + rec::f32(21.5f) + rec::u8(1)};
    };
    auto d303 = [](int32_t lat, int32_t lon, uint32_t time) {
        return SimPacket{34, rec::s32(lat) + rec::s32(lon) + rec::u32(time) + rec::f32(512.0f) + rec::u8(120)};
    };
    auto d304 = [](int32_t lat, int32_t lon, uint32_t time) {
        return SimPacket{34, rec::s32(lat) + rec::s32(lon) + rec::u32(time) + rec::f32(512.0f) + rec::f32(1000.0f) +
                                 rec::u8(120) + rec::u8(80) + rec::u8(1)};
    };
    struct Row {
        const char* what;
        std::vector<std::string> protocols;
        std::function<SimPacket(int32_t, int32_t, uint32_t)> point;
        bool header;
    };
    const Row rows[] = {
        {"A301 D302", {"P000", "L001", "A010", "A100", "D108", "A301", "D310", "D302"}, d302, true},
        {"A301 D303", {"P000", "L001", "A010", "A100", "D108", "A301", "D310", "D303"}, d303, true},
        {"A301 D304", {"P000", "L001", "A010", "A100", "D108", "A301", "D310", "D304"}, d304, true},
        {"A300 D302", {"P000", "L001", "A010", "A100", "D108", "A300", "D302"}, d302, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        core::track_reset();
        title.clear();
        app::Op2::instance().set_anz("");
        sim->set_protocols(row.protocols);
        std::vector<SimPacket> packets;
        if (row.header) packets.push_back(hdr("RUN"));
        packets.push_back(row.point(1 << 20, -(1 << 21), 1000));
        packets.push_back(row.point(2 << 20, -(2 << 21), 1060));
        packets.push_back(row.point(3 << 20, -(3 << 21), 1120));
        sim->set_track(packets);
        rlink::G_T_Lesen();
        EXPECT_EQ(result(), core::lang_text(2410, 3));
        ASSERT_EQ(core::track_anz, 2);
        const int32_t times[] = {1000, 1060, 1120};
        for (int k = 0; k < 3; ++k) {
            const core::track_rec& p = core::track_pts[size_t(k)];
            EXPECT_EQ(p.pos.lat, (k + 1) << 20);
            EXPECT_EQ(p.pos.lon, -((k + 1) << 21));
            EXPECT_EQ(p.time, times[k]);
            EXPECT_EQ(p.alt, -32768);   // position and time only
        }
        EXPECT_EQ(core::track_pts[0].section_col, 1);
        EXPECT_EQ(core::track_pts[0].text, row.header ? "RUN" : "");
    }
}

// Every header type of A301 with every point type, the bytes laid out by hand from the published
// tables (little-endian, positions in semicircles, times in seconds):
//   D310 and D312  dspl 0 (1), color 1 (1), trk_ident 2 (up to its NUL)
//   D311           index 0 (uint16): no name
//   D300  lat 0, lon 4, time 8, new_trk 12                                        (13 bytes)
//   D301  lat 0, lon 4, time 8, alt 12, dpth 16, new_trk 20                       (21 bytes)
//   D302  lat 0, lon 4, time 8, alt 12, dpth 16, temp 20, new_trk 24              (25 bytes)
//   D303  lat 0, lon 4, time 8, alt 12, heart_rate 16                             (17 bytes)
//   D304  lat 0, lon 4, time 8, alt 12, distance 16, heart_rate 20, cadence 21,
//         sensor 22                                                               (23 bytes)
// Each track: header, three points, header, one point. The first point after each header starts a
// section (pause and section start) with the header's name where it has one; the second point has
// its new_trk byte set (a break in the track), and in D303 and D304, which have no such field,
// every byte after the time set to 1 instead (no break: none of those bytes is a new_trk).
TEST_F(TrackXfer, EveryHeaderTypeStartsASectionForEveryPointType)
{
    struct Layout {
        int type;
        size_t size;
        int new_trk;   // offset, -1: none
    };
    const Layout layouts[] = {{300, 13, 12}, {301, 21, 20}, {302, 25, 24}, {303, 17, -1}, {304, 23, -1}};
    auto put32 = [](std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    // a point: zeros, then the fields at their offsets; `brk` sets the break as described above
    auto point = [&](const Layout& l, int32_t lat, int32_t lon, uint32_t time, bool brk) {
        std::string b(l.size, '\0');
        if (brk && l.new_trk < 0) b.replace(12, l.size - 12, l.size - 12, '\1');
        put32(b, 0, uint32_t(lat));
        put32(b, 4, uint32_t(lon));
        put32(b, 8, time);
        if (brk && l.new_trk >= 0) b[size_t(l.new_trk)] = 1;
        return SimPacket{34, b};
    };
    // the helper against a D302 point written out byte by byte
    EXPECT_EQ(rec::to_hex(point(layouts[2], 0x0A0B0C0D, -2, 0x3B9ACA00u, true).data),
              "0D 0C 0B 0A FE FF FF FF 00 CA 9A 3B 00 00 00 00 00 00 00 00 00 00 00 00 01");
    struct Header {
        int type;
        std::string first, second;   // the data of the two headers
        const char *name1, *name2;   // the names they give
    };
    // dspl, color, the ident and its NUL
    auto named = [](int dspl, int color, const std::string& ident) {
        return std::string(1, char(dspl)) + char(color) + ident + '\0';
    };
    const Header headers[] = {
        {310, named(0, 255, "DAY1"), named(0, 255, "DAY2"), "DAY1", "DAY2"},
        {311, std::string("\1\0", 2), std::string("\2\0", 2), "", ""},
        {312, named(1, 3, "MORNING"), named(1, 15, "EVENING"), "MORNING", "EVENING"},
    };
    // positions within 90 and 180 degrees, one of them negative; times 2001-09-09 and after
    const int32_t lat[] = {0x0A0B0C0D, 0x0A0B1C0D, 0x0A0B2C0D, -0x1F000000};
    const int32_t lon[] = {-0x30405060, -0x30405160, -0x30405260, 0x10000001};
    const uint32_t time[] = {1000000000u, 1000000060u, 1000000120u, 1000090000u};
    for (const Header& h : headers) {
        for (const Layout& l : layouts) {
            SCOPED_TRACE("D" + std::to_string(h.type) + " D" + std::to_string(l.type));
            core::track_reset();
            title.clear();
            chooser_shown.clear();
            chooser_answer = {true, true};
            app::Op2::instance().set_anz("");
            sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A301", "D" + std::to_string(h.type),
                                "D" + std::to_string(l.type)});
            sim->set_track({{99, h.first},
                            point(l, lat[0], lon[0], time[0], false),
                            point(l, lat[1], lon[1], time[1], true),
                            point(l, lat[2], lon[2], time[2], false),
                            {99, h.second},
                            point(l, lat[3], lon[3], time[3], false)});
            rlink::G_T_Lesen();
            EXPECT_EQ(result(), core::lang_text(2410, 4));
            ASSERT_EQ(core::track_anz, 3);
            const bool brk = l.new_trk >= 0;
            const bool pause[] = {true, brk, false, true};
            const int section[] = {1, 0, 0, 1};
            const std::string text[] = {h.name1, "", "", h.name2};
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(k);
                const core::track_rec& p = core::track_pts[size_t(k)];
                EXPECT_EQ(p.pos.lat, lat[k]);
                EXPECT_EQ(p.pos.lon, lon[k]);
                EXPECT_EQ(p.time, int32_t(time[k]));
                EXPECT_EQ(p.pause, pause[k]);
                EXPECT_EQ(p.section_col, section[k]);
                EXPECT_EQ(p.text, text[k]);
            }
            // the chooser lists the two sections by name, or by time where the header has none
            ASSERT_EQ(chooser_shown.size(), 1u);
            const std::string line1 = *h.name1 ? h.name1 : core::time_text(int32_t(time[0]));
            const std::string line2 = *h.name2 ? h.name2 : core::time_text(int32_t(time[3]));
            EXPECT_EQ(chooser_shown[0], (std::vector<std::string>{line1, line2}));
        }
    }
}

// The edges of an upload under A301: a track always begins with a header (its ident from the
// title when the first point starts no section), an empty track opens no transfer, and a section
// text too long for a packet is shortened so that the NUL after it still goes out.
TEST_F(TrackXfer, UploadEdges)
{
    a301();
    title = "Walk";
    auto tp = [](int32_t lat, uint32_t time, bool nt) {
        rec::TrkPt p;
        p.lat = lat;
        p.lon = -lat;
        p.time = time;
        p.new_trk = nt;
        return SimPacket{34, rec::trk_point(301, p)};
    };
    auto records = [&] {
        for (const auto& p : sim->received())
            if (p.id == 27) return rec::to_hex(p.data);
        return std::string();
    };
    {
        SCOPED_TRACE("first point without a section start");
        test::track_add(10, -10, 100, false, 0, "", -32768);
        test::track_add(20, -20, 200, false, 0, "", -32768);
        test::track_add(30, -30, 300, true, 1, "LEG2", -32768);
        rlink::G_T_schreiben();
        const std::vector<SimPacket> want = {hdr("WALK"), tp(10, 100, false), tp(20, 200, false), hdr("LEG2"),
                                             tp(30, 300, true)};
        EXPECT_EQ(sim->uploads(), want);
        EXPECT_EQ(records(), rec::to_hex(rec::u16(5)));   // three points and two headers
        EXPECT_EQ(result(), core::lang_text(core::count_text(core::trackpoints_sent_texts, 3), 3));
    }
    {
        SCOPED_TRACE("a section text of 300 bytes");
        sim->clear_record();
        core::track_reset();
        test::track_add(10, -10, 100, true, 1, std::string(300, 'L'), -32768);
        rlink::G_T_schreiben();
        const auto up = sim->uploads();
        ASSERT_EQ(up.size(), 2u);
        EXPECT_EQ(up[0], hdr(std::string(252, 'L')));   // 0, 255, 252 bytes, NUL: 255 bytes
        EXPECT_EQ(up[0].data.size(), 255u);
    }
    {
        SCOPED_TRACE("an empty track");
        sim->clear_record();
        core::track_reset();
        app::Op2::instance().set_anz("");
        rlink::G_T_schreiben();
        EXPECT_EQ(result(), core::lang_text(2870));
        for (const auto& p : sim->received()) {
            EXPECT_NE(p.id, 27);   // no Records packet: no transfer begun
            EXPECT_NE(p.id, 12);
        }
    }
}

// Units log points without a fix with latitude and longitude 0x7FFFFFFF: they are left out and
// counted. A point whose latitude lies beyond 90 degrees otherwise was damaged on the way (the
// frame's 8-bit sum misses some damage): it is left out too, and the download is not a success.
TEST_F(TrackXfer, PointsWithoutAFixOrAPossiblePositionAreNotStored)
{
    a300();
    const int32_t nofix = 0x7FFFFFFF;
    // -137.8 degrees: -137.8 / 180 * 2^31 semicircles
    const int32_t south_beyond = int32_t(std::lround(-137.8 / 180.0 * 2147483648.0));
    const int32_t pole = 1 << 30;   // 90 degrees: a place
    struct Row {
        const char* what;
        std::vector<SimPacket> track;
        std::vector<int32_t> lats;   // of the points stored
        std::string text;
    };
    const Row rows[] = {
        {"a point without a fix",
         {pt(300, pole - 50, 200, 1000), pt(300, nofix, nofix, 1030), pt(300, pole, 210, 1060)},
         {pole - 50, pole},
         core::lang_text(2410, 2) + " " + core::lang_text(9121, 1)},
        {"a latitude beyond 90 degrees",
         {pt(300, -pole + 50, 200, 1000), pt(300, south_beyond, 200, 1030), pt(300, -pole, 210, 1060)},
         {-pole + 50, -pole},
         core::lang_text(core::count_text(core::records_received_of_texts, 3), 2, 3)},
        {"only the latitude at the no-fix value",
         {pt(300, 100, 200, 1000), pt(300, nofix, 200, 1030), pt(300, 120, 210, 1060)},
         {100, 120},
         core::lang_text(core::count_text(core::records_received_of_texts, 3), 2, 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        core::track_reset();
        app::Op2::instance().set_anz("");
        sim->set_track(row.track);
        rlink::G_T_Lesen();
        std::vector<int32_t> lats;
        for (int k = 0; k <= core::track_anz; ++k) lats.push_back(core::track_pts[size_t(k)].pos.lat);
        EXPECT_EQ(lats, row.lats);
        EXPECT_EQ(result(), row.text);
    }
}

// A segment of the track (new_trk set) that begins at a point left out, without a fix or with an
// impossible position, begins at the next point stored: the two segments stay apart. The segment
// starts are those of the records laid out here (new_trk at offset 12 of D300, 20 of D301; D302,
// laid out by hand from the published table: lat 0, lon 4, time 8, alt 12, dpth 16, temp 20,
// new_trk 24, 25 bytes).
TEST_F(TrackXfer, ASegmentThatBeginsAtAPointLeftOutBeginsAtTheNextPointStored)
{
    const int32_t nofix = 0x7FFFFFFF;
    const int32_t south_beyond = int32_t(std::lround(-137.8 / 180.0 * 2147483648.0));
    const std::vector<std::string> proto300 = {"P000", "L001", "A010", "A100", "D108", "A300", "D300"};
    const std::vector<std::string> proto301 = {"P000", "L001", "A010", "A100", "D108", "A301", "D310", "D301"};
    auto d302 = [](int32_t lat, int32_t lon, uint32_t time, bool new_trk = false) {
        return SimPacket{34, rec::s32(lat) + rec::s32(lon) + rec::u32(time) + rec::f32(rec::no_value) +
                                 rec::f32(rec::no_value) + rec::f32(rec::no_value) + rec::u8(new_trk ? 1 : 0)};
    };
    struct Row {
        const char* what;
        std::vector<std::string> protocols;
        std::vector<SimPacket> track;
        std::vector<int32_t> lats;   // of the points stored
        std::vector<bool> pause;     // their segment starts
        std::string text;
    };
    const Row rows[] = {
        {"D300, a point without a fix starts the second segment",
         proto300,
         {pt(300, 100, 200, 1000, true), pt(300, 110, 200, 1010), pt(300, 120, 200, 1020),
          pt(300, nofix, nofix, 1030, true), pt(300, 140, 200, 1040), pt(300, 150, 200, 1050)},
         {100, 110, 120, 140, 150},
         {true, false, false, true, false},
         core::lang_text(2410, 5) + " " + core::lang_text(9121, 1)},
        {"D301 after a header, two points without a fix, the first starts a segment",
         proto301,
         {hdr("LOG"), pt(301, 100, 200, 1000, true), pt(301, 110, 200, 1010), pt(301, nofix, nofix, 1020, true),
          pt(301, nofix, nofix, 1030), pt(301, 140, 200, 1040), pt(301, 150, 200, 1050)},
         {100, 110, 140, 150},
         {true, false, true, false},
         core::lang_text(2410, 4) + " " + core::lang_text(core::count_text(core::no_fix_left_out_texts, 2), 2)},
        {"D300, a point with an impossible latitude starts the second segment",
         proto300,
         {pt(300, 100, 200, 1000, true), pt(300, 110, 200, 1010), pt(300, south_beyond, 200, 1020, true),
          pt(300, 130, 200, 1030)},
         {100, 110, 130},
         {true, false, true},
         core::lang_text(core::count_text(core::records_received_of_texts, 4), 3, 4)},
        {"D302 after a D312 header, a point without a fix starts the second segment",
         {"P000", "L001", "A010", "A100", "D108", "A301", "D312", "D302"},
         {{99, std::string("\1\3RUN\0", 6)},
          d302(100, 200, 1000),
          d302(110, 200, 1010),
          d302(nofix, nofix, 1020, true),
          d302(130, 200, 1030),
          d302(140, 200, 1040)},
         {100, 110, 130, 140},
         {true, false, true, false},
         core::lang_text(2410, 4) + " " + core::lang_text(9121, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim->set_protocols(row.protocols);
        core::track_reset();
        app::Op2::instance().set_anz("");
        sim->set_track(row.track);
        rlink::G_T_Lesen();
        std::vector<int32_t> lats;
        std::vector<bool> pause;
        for (int k = 0; k <= core::track_anz; ++k) {
            lats.push_back(core::track_pts[size_t(k)].pos.lat);
            pause.push_back(core::track_pts[size_t(k)].pause);
        }
        EXPECT_EQ(lats, row.lats);
        EXPECT_EQ(pause, row.pause);
        EXPECT_EQ(result(), row.text);
    }
}

}   // namespace
