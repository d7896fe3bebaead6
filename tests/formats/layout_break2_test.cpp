// More probes of the readers of other programs' files, with damage the sweep (damage_sweep.h) does
// not make: two damages in one file (each alone read as the undamaged file), a line of only
// blanks or an empty line in the middle, a line break inside a quoted text, a NUL, a byte order
// mark, the file's tail filled with NULs, a TAB at line ends. Read through the sweep's runner;
// each variant reads as the undamaged file or is told (a box, and the file read in part). The
// undamaged files with CR LF and LF mixed read whole with nothing told.
#include "damage_sweep.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using sweep::Answers;
using sweep::joined;

using sweep::crlf;

struct Probe {
    std::string name;
    std::string file;   // the file name read (its extension matters to some formats)
    const char* word;
    bool track;
    const char* seps;
    std::string fixture;   // under tests/fixtures; empty: `text`
    std::string text = {};
};
void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }

std::vector<Probe> probes()
{
    std::vector<Probe> p;
    const struct {
        const char *f, *word;
        bool track;
        const char* seps;
    } sw[] = {
        {"pcx5.wpt", "PCX5", false, " -:"},          {"pcx5.trk", "PCX5", true, " -:"},
        {"garlink.swp", "Garlink", false, " .:"},    {"garlink.twp", "Garlink", true, " .:"},
        {"gardown.gd", "Gardown", false, " :"},      {"gardown_track.gd", "Gardown", true, " :"},
        {"corpscon.geo", "CORPSCON", false, ", "},   {"corpscon.utm", "CORPSCON", false, ", "},
        {"ozi.wpt", "OziExplorer", false, ","},      {"ozi.rte", "OziExplorer", false, ","},
        {"ozi.plt", "OziExplorer", true, ","},       {"streetatlas.txt", "StreetAtlas", false, ","},
        {"streetatlas_quoted.txt", "StreetAtlas", false, ","},
        {"streetatlas_track.txt", "StreetAtlas", true, ","},
        {"wpplus.txt", "Waypoint+", false, ","},     {"wpplus_track.txt", "Waypoint+", true, ","},
        {"atlas.bna", "Atlas", false, ","},          {"atlas_track.bna", "Atlas", true, ","},
        {"fugawi.txt", "Fugawi", false, ","},        {"fugawi_track.txt", "Fugawi", true, ","},
    };
    for (const auto& s : sw) {
        std::string n = s.f;
        for (char& c : n)
            if (c == '.') c = '_';
        p.push_back({n, s.f, s.word, s.track, s.seps, std::string("formats/sweep/") + s.f});
    }
    p.push_back({"ozi_one_wpt", "one.wpt", "OziExplorer", false, ",", "formats/brk2/one.wpt"});
    p.push_back({"ozi_one_plt", "one.plt", "OziExplorer", true, ",", "formats/brk2/one.plt"});
    p.push_back({"ozi_gb_rte", "ozi_gb.rte", "OziExplorer", false, ",", "formats/brk/ozi_gb.rte"});
    // single records, laid out by hand from the formats' line layouts (sweep/README.md)
    p.push_back({"gardown_one_trk", "g1.gd", "Gardown", true, " :", "",
                 crlf({"D  100   WGS 84", "T  S89 30.0000 W179 30.0000     Dec 31 23:59:59 1999 "})});
    p.push_back({"garlink_one_trk", "g1.twp", "Garlink", true, " .:", "",
                 crlf({"Description:Lat/Lon,,WGS-84", "089\xB0" "30.000'S 179\xB0" "30.000'W 99.12.31 23:59:59 "})});
    p.push_back({"wpplus_one_wpt", "w1.txt", "Waypoint+", false, ",", "",
                 crlf({"Datum,WGS84,WGS84,0,0,0,0,0", "WP,D,A     , -89.50000, -179.50000,12/31/1999,23:59:59, "})});
    p.push_back({"fugawi_one_trk", "f1.txt", "Fugawi", true, ",", "",
                 crlf({"-89.50000,-179.50000,-10000000,19991231,235959"})});
    p.push_back({"bna_one_wpt", "a1.bna", "Atlas", false, ",", "", crlf({"\"A     \",\"\", 1 ", "-179.50000,-89.50000"})});
    p.push_back({"streetatlas_one_quoted", "s1.txt", "StreetAtlas", false, ",", "",
                 crlf({"-89.50000,-179.50000,\"A x\""})});
    return p;
}

std::string eol_of(const std::string& t) { return t.find("\r\n") != std::string::npos ? "\r\n" : "\n"; }

// The file with each line ended by `eol(n)`, the line's text followed by `tail`.
std::string relined(const std::string& t, const std::function<std::string(size_t)>& eol, const std::string& tail = "")
{
    std::string r;
    const auto lines = sweep::lines_at(t);
    for (size_t n = 0; n < lines.size(); ++n) r += t.substr(lines[n].at, lines[n].len) + tail + eol(n);
    return r;
}

// Damage the sweep does not make, each once in the file: a line of only blanks and an empty line
// between two lines (`blank_lines`), a line break inside each quoted text, a byte order mark, NULs
// after the file and in place of its last line.
std::vector<sweep::Variant> more(const std::string& text, bool blank_lines)
{
    sweep::Collect c(text);
    const std::string eol = eol_of(text);
    const auto lines = sweep::lines_at(text);
    for (size_t n = 0; blank_lines && n + 1 < lines.size(); ++n) {
        const size_t after = lines[n + 1].at;
        const std::string where = "after line " + std::to_string(n + 1);
        c.add(text.substr(0, after) + "   " + eol + text.substr(after), "a line of only blanks " + where);
        c.add(text.substr(0, after) + eol + text.substr(after), "line break doubled " + where);
    }
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        for (size_t q = line.find('"'); q != std::string_view::npos;) {
            const size_t close = line.find('"', q + 1);
            if (close == std::string_view::npos) break;
            if (close > q + 1) {
                const size_t b = lines[n].at + q + 2;
                c.add(text.substr(0, b) + eol + text.substr(b),
                      "a line break inside a quoted text of line " + std::to_string(n + 1));
            }
            q = line.find('"', close + 1);
        }
    }
    c.add("\xEF\xBB\xBF" + text, "UTF-8 byte order mark");
    c.add(text + std::string(16, '\0'), "NULs after the file");
    if (const size_t n = sweep::last_line(lines); n < lines.size())
        c.add(text.substr(0, lines[n].at) + std::string(text.size() - lines[n].at, '\0'),
              "the last line's bytes as NULs");
    return std::move(c.r);
}

// A NUL at the start and at the end of each line, a TAB at line ends.
std::vector<sweep::Variant> nul_and_tab(const std::string& text)
{
    sweep::Collect c(text);
    const std::string eol = eol_of(text);
    const auto lines = sweep::lines_at(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].len == 0) continue;
        const std::string where = "line " + std::to_string(n + 1);
        c.add(text.substr(0, lines[n].at) + '\0' + text.substr(lines[n].at), "a NUL before " + where);
        const size_t end = lines[n].at + lines[n].len;
        c.add(text.substr(0, end) + '\0' + text.substr(end), "a NUL at the end of " + where);
        c.add(text.substr(0, lines[n].at + 1) + "\x01\x1A" + text.substr(lines[n].at + 1),
              "a control byte and a Ctrl-Z after the first byte of " + where);
    }
    c.add(text + "\x1A", "a Ctrl-Z after the file");
    c.add(relined(text, [&](size_t) { return eol; }, "\t"), "a TAB at each line's end");
    std::string tab_no_final = relined(text, [&](size_t) { return eol; }, "\t");
    tab_no_final.resize(tab_no_final.size() - eol.size());
    c.add(tab_no_final, "a TAB at each line's end, no final line break");
    if (const size_t n = sweep::last_line(lines); n < lines.size()) {
        const size_t end = lines[n].at + lines[n].len;
        c.add(text.substr(0, end) + "\t" + text.substr(end), "a TAB at the last line's end");
        c.add(text.substr(0, end) + "\t", "a TAB at the last line's end, no final line break");
    }
    return std::move(c.r);
}

// A variant as an edit of the file: bytes [at, at + len) replaced by `with`.
struct Edit {
    size_t at = 0, len = 0;
    std::string with, what;
};
Edit edit_of(const std::string& text, const sweep::Variant& v)
{
    size_t a = 0;
    while (a < text.size() && a < v.text.size() && text[a] == v.text[a]) ++a;
    size_t e = 0;
    while (e < text.size() - a && e < v.text.size() - a && text[text.size() - 1 - e] == v.text[v.text.size() - 1 - e])
        ++e;
    return {a, text.size() - a - e, v.text.substr(a, v.text.size() - a - e), v.what};
}

class LayoutBreak2 : public sweep::Reads {
protected:
    std::vector<std::string> read(const Probe& p, const std::string& text, bool& partial)
    {
        return Reads::read({p.file, p.word, p.track}, text, partial);
    }
    std::string text_of(const Probe& p) { return p.fixture.empty() ? p.text : test::read_fixture(p.fixture); }
};

class Controls2 : public LayoutBreak2, public testing::WithParamInterface<Probe> {};
class Damage2 : public LayoutBreak2, public testing::WithParamInterface<Probe> {};
class TwoDamages : public LayoutBreak2, public testing::WithParamInterface<Probe> {};

// The undamaged file with CR LF and LF mixed reads as the file with CR LF does, with nothing told.
TEST_P(Controls2, UndamagedFormsReadWholeUntold)
{
    const Probe& p = GetParam();
    const std::string text = text_of(p);
    std::vector<std::string> whole;
    {
        Answers a;
        bool partial = false;
        whole = read(p, text, partial);
        ASSERT_TRUE(a.told.empty()) << joined(a.told);
        ASSERT_FALSE(partial);
    }
    const struct {
        const char* what;
        std::string t;
    } forms[] = {
        {"CR LF and LF mixed", relined(text, [](size_t n) { return std::string(n % 2 ? "\n" : "\r\n"); })},
        {"LF and CR LF mixed", relined(text, [](size_t n) { return std::string(n % 2 ? "\r\n" : "\n"); })},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        Answers a;
        bool partial = false;
        const std::vector<std::string> got = read(p, f.t, partial);
        EXPECT_TRUE(a.told.empty()) << joined(a.told) << sweep::shown(f.t);
        EXPECT_FALSE(partial);
        EXPECT_EQ(got, whole) << "read\n" << joined(got) << "whole\n" << joined(whole) << sweep::shown(f.t);
    }
}

// Each damage of the wider class reads as the undamaged file or is told. In PCX5 files an empty
// line ends a route and starts a track stretch: a PCX5 route cut by one reads as a shorter route
// and the waypoints after it, a layout no reader can tell from one written so (in a track it
// marks a break, as the format's layout says); PCX5 files leave the blank lines out.
TEST_P(Damage2, EachVariantReadsAsTheWholeFileOrIsTold)
{
    const Probe& p = GetParam();
    const std::string text = text_of(p);
    each_variant_whole_or_told({p.file, p.word, p.track}, p.name, text, more(text, std::string(p.word) != "PCX5"));
}

// A NUL and a TAB are no characters of any of these formats' texts, and a TAB after a line's last
// field is no part of it: neither may end in a waypoint's name or comment unseen (the Fugawi
// line "\x00BRUNNE,Fountain,47.12345,008.54321,20180630" would give the name "\x00BRUNN", the
// quoted StreetAtlas line `47.12345,8.54321,"BRUNNE Fountain"\t` the comment
// `"BRUNNE FOUNTAIN"\t`, the Garlink line "...14:30 first\t" the comment "first\t"). The same for
// other control bytes and a DOS end-of-file mark (Ctrl-Z) inside the text.
TEST_P(Damage2, NulAndTabReadAsTheWholeFileOrAreTold)
{
    const Probe& p = GetParam();
    const std::string text = text_of(p);
    each_variant_whole_or_told({p.file, p.word, p.track}, p.name, text, nul_and_tab(text));
}

// Two damages in one file, each of which alone reads as the undamaged file (nothing told): the
// reader tolerates each; it must tolerate both or tell. The sweep's separator damage, one of each
// kind per separator run; each pair in runs of one line that do not touch the same field, and
// each with the first such damage of every other line. (Two damages at both ends of one padded
// field keep the line's columns and move a blank into the field, a text no reader can tell from
// one written so; they are left out.)
TEST_P(TwoDamages, EachPairReadsAsTheWholeFileOrIsTold)
{
    const Probe& p = GetParam();
    const std::string text = text_of(p);
    bool partial = false;
    std::vector<std::string> whole;
    {
        Answers a;
        whole = read(p, text, partial);
    }
    const auto lines = sweep::lines_at(text);
    const auto line_of = [&](size_t at) {
        size_t n = 0;
        while (n + 1 < lines.size() && lines[n + 1].at <= at) ++n;
        return n;
    };
    // the separator run of its line an edit touches (its index), or -1
    const auto run_of = [&](size_t at) {
        const size_t n = line_of(at);
        const auto runs = sweep::runs_of(std::string_view(text).substr(lines[n].at, lines[n].len), p.seps);
        for (size_t r = 0; r < runs.size(); ++r)
            if (at >= lines[n].at + runs[r].at && at <= lines[n].at + runs[r].at + runs[r].len) return int(r);
        return -1;
    };
    std::vector<Edit> ok;
    std::set<std::string> kinds;   // line, run and kind of each damage kept
    for (const sweep::Variant& v : sweep::variants(text, p.seps)) {
        if (v.what.find("line ") != 0 || v.what.find("cut") != std::string::npos ||
            v.what.find("break") != std::string::npos)
            continue;
        const Edit e = edit_of(text, v);
        const size_t col = v.what.find(", column ");
        const size_t kind = v.what.find(' ', col + 9);
        if (!kinds.insert(std::to_string(line_of(e.at)) + "/" + std::to_string(run_of(e.at)) + v.what.substr(kind)).second)
            continue;
        Answers a;
        bool part = false;
        if (read(p, v.text, part) == whole && a.told.empty() && !part) ok.push_back(e);
    }
    std::map<size_t, size_t> first;   // line -> index of its first tolerated damage
    for (size_t i = ok.size(); i-- > 0;) first[line_of(ok[i].at)] = i;
    std::vector<sweep::Variant> vs;
    std::set<std::string> seen{text};
    for (size_t i = 0; i < ok.size(); ++i)
        for (size_t j = i + 1; j < ok.size(); ++j) {
            const Edit &a = ok[i], &b = ok[j];
            if (a.at + a.len >= b.at) continue;   // the same or touching places
            if (line_of(a.at) == line_of(b.at)) {
                if (std::abs(run_of(a.at) - run_of(b.at)) < 2) continue;   // both ends of one field
            } else if (first[line_of(a.at)] != i && first[line_of(b.at)] != j) {
                continue;
            }
            std::string t = text;
            t.replace(b.at, b.len, b.with);
            t.replace(a.at, a.len, a.with);
            if (seen.insert(t).second) vs.push_back({t, a.what + " and " + b.what});
        }
    each_variant_whole_or_told({p.file, p.word, p.track}, p.name + " (two damages)", text, vs);
}

std::string probe_name(const testing::TestParamInfo<Probe>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Own, Controls2, testing::ValuesIn(probes()), probe_name);
INSTANTIATE_TEST_SUITE_P(Own, Damage2, testing::ValuesIn(probes()), probe_name);
INSTANTIATE_TEST_SUITE_P(Own, TwoDamages, testing::ValuesIn(probes()), probe_name);

}   // namespace
