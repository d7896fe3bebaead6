// Every file format the program reads from another program, swept through the damage class a line
// meets on its way (damage_sweep.h): each variant of a small fixture is read through the program's
// own read job and must read as the undamaged file reads (position, name, comment, time,
// altitude, route membership, track breaks), or be told: a box names what was not taken, and the
// file counts as read in part, so that a plain save asks before it replaces it.
//
// The fixtures (tests/fixtures/formats/sweep, see the README there) are laid out by hand from the
// formats' line layouts. One row per format and kind of file; a row names the bytes that separate
// the fields of its lines.
//
// Variants per file (dropped, doubled and replaced separators, a blank more and fewer, fields run
// together, the last line cut at each byte), as the sweep makes them today:
//   PCX5 .wpt 1318, PCX5 .trk 822, Garlink .swp 315, Garlink .twp 287,
//   Gardown waypoints 477, Gardown track 368, CORPSCON .geo 281, CORPSCON .utm 166.
#include "damage_sweep.h"

#include "core/routes.h"
#include "core/save.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "platform/vb.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Answers the boxes of a read as a user answers them: the questions whether to read on (the file
// names no datum, an unknown one, no coordinate system, no head of its format) with OK; every
// other box tells of something the read did not take and is kept.
struct Answers : platform::Dialogs {
    platform::Dialogs* prev;
    std::vector<std::string> told;
    Answers() : prev(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Answers() override { platform::set_dialogs(prev); }
    int msgbox(const std::string& text, int, const std::string&) override
    {
        for (int n : {2440, 2460, 2470, 2990, 3000})
            if (test::matches_text(n, text)) return platform::vbOK;
        told.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op") return app::Op::run_shown(w);
        ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
};

// What a read put into the tables, every field the formats carry.
std::vector<std::string> records()
{
    std::vector<std::string> r;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        const auto& w = core::wayp[i];
        r.push_back("W " + w.name() + "|" + vb::trim(w.comment()) + "|" + std::to_string(w.pos().lat) + "|" +
                    std::to_string(w.pos().lon) + "|" + std::to_string(w.time) + "|" + std::to_string(w.alt));
    }
    for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()); ++i)
        r.push_back("R " + vb::trim(core::rou[size_t(i)].name.str()) + ":" + core::rou[size_t(i)].keys);
    for (int i = 0; i <= core::track_anz; ++i) {
        const auto& p = core::track_pts[size_t(i)];
        r.push_back("T " + std::to_string(p.pos.lat) + "|" + std::to_string(p.pos.lon) + "|" +
                    std::to_string(p.time) + "|" + std::to_string(p.alt) + (p.pause ? "|break" : ""));
    }
    return r;
}

std::string joined(const std::vector<std::string>& v)
{
    std::string r;
    for (const std::string& s : v) r += "  " + s + "\n";
    return r;
}

// A text with its bytes outside printable ASCII as "\xNN", its line breaks as "|".
std::string shown(const std::string& t)
{
    std::string r;
    for (unsigned char c : t) {
        if (c == '\n') r += "|";
        else if (c == '\r') continue;
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            r += b;
        } else r += char(c);
    }
    return r;
}

// One format and kind of file: its fixture and the bytes that separate the fields of its lines.
struct Row {
    const char* fixture;   // in tests/fixtures/formats/sweep
    const char* word;      // the format word of the file dialog
    bool track;            // read by the track open, else the waypoint open
    const char* seps;      // the bytes that separate the fields of its lines
    int posform = 0;       // the main window's position format before the read
};

// One row per format and kind of file the program reads from other programs.
const Row rows[] = {
    {"pcx5.wpt", "PCX5", false, " "},
    {"pcx5.trk", "PCX5", true, " "},
    {"garlink.swp", "Garlink", false, " "},
    {"garlink.twp", "Garlink", true, " "},
    {"gardown.gd", "Gardown", false, " "},
    {"gardown_track.gd", "Gardown", true, " "},
    {"corpscon.geo", "CORPSCON", false, ", "},
    {"corpscon.utm", "CORPSCON", false, ", "},
};

class DamageSweep : public test::FormatsTest, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    // Reads `text` as `file` in the format `word` into empty tables, the position format
    // `posform` on WGS 84 chosen first; gives what the tables hold. `partial`: the file counts as
    // read in part.
    std::vector<std::string> read(const Row& row, const std::string& text, bool& partial)
    {
        reset_tables();
        core::track_reset();
        core::save_reset();
        formats::posform_choose(row.posform);
        formats::datum_choose(geo::datum_wgs);
        const std::string file = row.fixture;
        dir().write(file, text);
        core::selfil_name = path(file);
        (row.track ? core::track_fmt : core::wp_fmt) = row.word;
        (row.track ? core::track_file : core::wayp_file) = path(file);
        app::job_run(row.track ? "T_O" : "W_O");
        partial = core::file_is_partial(path(file));
        return records();
    }
};

TEST_P(DamageSweep, EachVariantReadsAsTheWholeFileOrIsTold)
{
    const Row& row = GetParam();
    const std::string text = test::read_fixture(std::string("formats/sweep/") + row.fixture);
    bool whole_partial = false;
    std::vector<std::string> whole;
    {
        Answers a;
        whole = read(row, text, whole_partial);
        ASSERT_TRUE(a.told.empty()) << joined(a.told);
    }
    ASSERT_FALSE(whole_partial);
    ASSERT_GE(whole.size(), 3u) << joined(whole);
    const std::vector<sweep::Variant> vs = sweep::variants(text, row.seps);
    int silent = 0;
    for (const sweep::Variant& v : vs) {
        Answers a;
        bool partial = false;
        const std::vector<std::string> got = read(row, v.text, partial);
        if (got == whole || (!a.told.empty() && partial)) continue;
        ++silent;
        ADD_FAILURE() << row.fixture << ": " << v.what << (a.told.empty() ? "" : " (a box, but not in part)")
                      << (partial && a.told.empty() ? " (in part, no box)" : "") << "\n  " << shown(v.text)
                      << "\nwhole\n" << joined(whole) << "read\n" << joined(got);
    }
    std::printf("%s: %zu variants, %d silent\n", row.fixture, vs.size(), silent);
}

std::string row_name(const testing::TestParamInfo<Row>& i)
{
    std::string n = i.param.fixture;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Formats, DamageSweep, testing::ValuesIn(rows), row_name);

}   // namespace
