// The damage a line of another program's file meets on its way (a separator lost, doubled or
// replaced, a blank more or fewer, two fields run together, a line break lost, the file cut inside
// its last line),
// generated from a fixture and the separators of its format. Each variant is a whole file. And the
// runner that reads files through the program's read jobs and holds each variant to "read as the
// undamaged file, or told".
#pragma once

#include "core/routes.h"
#include "core/save.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "platform/vb.h"

#include <cstdio>
#include <functional>
#include <set>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

// A run of separator bytes between two fields of a line: where it starts in the line, how long.
struct Span {
    size_t at = 0, len = 0;
};
// The separator runs of a line.
using Spans = std::function<std::vector<Span>(std::string_view line)>;

// Every maximal run of the bytes `seps` that stands between two other bytes of the line (a run
// at the line's start or end separates nothing). A minus sign at the end of a run, right after a
// blank and before a digit, is the sign of the number it begins and no separator: a sign lost or
// changed is a digit lost inside a field, which no reader can see.
inline std::vector<Span> runs_of(std::string_view line, std::string_view seps)
{
    std::vector<Span> r;
    size_t i = 0;
    while (i < line.size()) {
        if (seps.find(line[i]) == std::string_view::npos) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < line.size() && seps.find(line[j]) != std::string_view::npos) ++j;
        const bool sign = j - i >= 2 && j < line.size() && line[j - 1] == '-' && line[j - 2] == ' ' &&
                          line[j] >= '0' && line[j] <= '9';
        if (i > 0 && j < line.size()) r.push_back({i, j - i - (sign ? 1 : 0)});
        i = j;
    }
    return r;
}

// The lines of a text with where each starts and how long it is (without its line break).
struct LineAt {
    size_t at = 0, len = 0;
};
inline std::vector<LineAt> lines_at(const std::string& text)
{
    std::vector<LineAt> r;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        r.push_back({at, end - at});
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return r;
}

// A byte as a variant's description shows it.
inline std::string shown_char(char o)
{
    if (o == '\x01') return "\\x01";
    if (o == '\t') return "TAB";
    return std::string(1, o);
}

// One damaged file and what was done to it.
struct Variant {
    std::string text, what;
};

// Variants in the order they are made, each once, none equal to the file.
struct Collect {
    std::set<std::string> seen;
    std::vector<Variant> r;
    explicit Collect(const std::string& text) : seen{text} {}
    void add(std::string t, std::string what)
    {
        if (seen.insert(t).second) r.push_back({std::move(t), std::move(what)});
    }
};

// A separator run of a line: the line's number (from 0), where the run starts in the text, the
// run in the line, and whether the field before it is a padded free text (`texts`) and the field
// after it a loose one (`loose`; see variants).
struct RunIn {
    size_t line = 0, at = 0;
    Span s;
    bool padded = false, before_loose = false;
};
inline std::vector<RunIn> runs_in(const std::string& text, std::string_view seps, const std::set<std::string>& texts,
                                  const std::set<std::string>& loose, const Spans& spans = {})
{
    std::vector<RunIn> r;
    const std::vector<LineAt> lines = lines_at(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        size_t word = 0;   // where the field before the run starts
        for (const Span& s : spans ? spans(line) : runs_of(line, seps)) {
            RunIn ri{n, lines[n].at + s.at, s};
            ri.padded = texts.count(std::string(line.substr(word, s.at - word))) > 0;
            word = s.at + s.len;
            size_t next = word;
            while (next < line.size() && seps.find(line[next]) == std::string_view::npos) ++next;
            ri.before_loose = loose.count(std::string(line.substr(word, next - word))) > 0;
            r.push_back(ri);
        }
    }
    return r;
}

// Whether byte `k` of the run is part of a free text: a byte inside the padding after a padded
// text, or the byte before a loose text (its first character, replaced).
inline bool in_free_text(const RunIn& r, size_t k)
{
    return (r.padded && k + 1 < r.s.len) || (r.before_loose && k + 1 == r.s.len);
}

// The last line of `text` that holds anything; lines.size() when none does.
inline size_t last_line(const std::vector<LineAt>& lines)
{
    size_t n = lines.size();
    while (n > 0 && lines[n - 1].len == 0) --n;
    return n == 0 ? lines.size() : n - 1;
}

// Where a variant is damaged: "line n, column c".
inline std::string place(size_t line, size_t column)
{
    return "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1);
}

// The damage class of `text`: in every line, each separator byte of each run dropped, doubled and
// replaced by each other byte of `seps`, a blank, a letter, a TAB and a digit; at each run one
// blank more, one fewer, and the fields on both sides run together (the run taken out); the line
// break between two lines that hold anything lost; and the file cut after each byte of its last
// line that holds anything, with and without a line break after the cut. Variants equal to the
// file or to an earlier variant are left out.
//
// `texts` are the free texts of the file (names, comments) that the format pads with blanks to
// their width: a letter in place of a padding blank is a letter of the text, which no reader can
// tell from one written (as a lost digit inside a number); so is any byte there but the first of
// `seps`, which parts the fields of a line. After such a text only the run's last byte, the one
// before the next field, is replaced by such a byte. `loose` are free texts whose start no column
// fixes (a name after its line's key and a blank): such a byte in place of the blank before one
// is its first character.
inline std::vector<Variant> variants(const std::string& text, std::string_view seps,
                                     const std::set<std::string>& texts = {}, const std::set<std::string>& loose = {},
                                     const Spans& spans = {})
{
    Collect c(text);
    const std::vector<LineAt> lines = lines_at(text);
    for (const RunIn& r : runs_in(text, seps, texts, loose, spans)) {
        const size_t at = r.at;
        const std::string col = place(r.line, r.s.at);
        for (size_t k = 0; k < r.s.len; ++k) {
            const size_t b = at + k;
            const std::string where = place(r.line, r.s.at + k);
            c.add(text.substr(0, b) + text.substr(b + 1), where + " dropped");
            c.add(text.substr(0, b) + text[b] + text.substr(b), where + " doubled");
            for (char o : std::string(seps) + " x\t7")
                if (o != text[b] && !(o != ' ' && o != seps[0] && in_free_text(r, k)))
                    c.add(text.substr(0, b) + o + text.substr(b + 1),
                          where + " as '" + (o == '\t' ? std::string("TAB") : std::string(1, o)) + "'");
        }
        c.add(text.substr(0, at) + " " + text.substr(at), col + " a blank more");
        const size_t blank = text.substr(at, r.s.len).find(' ');
        if (blank != std::string::npos)
            c.add(text.substr(0, at + blank) + text.substr(at + blank + 1), col + " a blank fewer");
        c.add(text.substr(0, at) + text.substr(at + r.s.len), col + " run together");
    }
    // the line break after a line lost: the next line runs into it
    for (size_t n = 0; n + 1 < lines.size(); ++n)
        if (lines[n].len > 0 && lines[n + 1].len > 0)
            c.add(text.substr(0, lines[n].at + lines[n].len) + text.substr(lines[n + 1].at),
                  "line " + std::to_string(n + 1) + ", line break lost before line " + std::to_string(n + 2));
    // the last line that holds anything, cut after each of its bytes (its line break lost too), and
    // with a line break after the cut (an editor adds one when it saves what is left)
    if (const size_t n = last_line(lines); n < lines.size())
        for (size_t k = 1; k <= lines[n].len; ++k) {
            const std::string cut = text.substr(0, lines[n].at + k),
                              what = "cut after byte " + std::to_string(k) + " of line " + std::to_string(n + 1);
            c.add(cut, what);
            if (k < lines[n].len) c.add(cut + "\r\n", what + ", line break kept");
        }
    return std::move(c.r);
}

// The class of a character inside a field: each byte of each field (the bytes between the
// separator runs of its line, `seps`) replaced by a sign, a point, a comma, an apostrophe, a
// letter, a blank and a control byte (another digit in a digit's place is left out: no format
// shows which digit stood there). The bytes of the free texts a row names (`texts`) are left out
// too: any character there is a character of the text.
inline std::vector<Variant> field_variants(const std::string& text, std::string_view seps,
                                           const std::set<std::string>& texts = {})
{
    Collect c(text);
    const std::vector<LineAt> lines = lines_at(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        std::vector<Span> runs = runs_of(line, seps);
        size_t from = 0;
        runs.push_back({line.size(), 0});
        for (const Span& s : runs) {
            const std::string_view f = line.substr(from, s.at - from);
            if (texts.count(std::string(f)) == 0)
                for (size_t k = 0; k < f.size(); ++k) {
                    const size_t b = lines[n].at + from + k;
                    for (const char o : std::string("-+.,'x \x01"))
                        if (o != text[b])
                            c.add(text.substr(0, b) + o + text.substr(b + 1),
                                  place(n, from + k) + " as '" + shown_char(o) + "'");
                }
            from = s.at + s.len;
        }
    }
    return std::move(c.r);
}

// Whether a field variant (one byte replaced, field_variants) is a change no reader can see: the
// number's first digit (or its sign, or a hemisphere letter, or the blank where the print form
// puts a sign) replaced by a sign or a blank, a digit lost at its start; its last digit replaced
// by a blank, a point, a comma or a minute or second mark, a digit lost at its end; a digit of a
// number without a point replaced by a point, where a number of the field may have decimals.
// Each gives a number of the same form, of another value, as a lost digit does. With
// `split_before_text` (a row whose lines hold a number before a free text, blanks between them)
// also a blank inside a number.
inline bool field_change_unseen(const std::string& text, const std::string& variant, std::string_view seps,
                                bool split_before_text = false)
{
    if (variant.size() != text.size()) return false;
    size_t b = 0;
    while (b < text.size() && text[b] == variant[b]) ++b;
    if (b >= text.size()) return false;
    const char was = text[b], now = variant[b];
    size_t from = b, to = b + 1;
    while (from > 0 && seps.find(text[from - 1]) == std::string_view::npos && text[from - 1] != '\n' &&
           text[from - 1] != '\r')
        --from;
    while (to < text.size() && seps.find(text[to]) == std::string_view::npos && text[to] != '\r' && text[to] != '\n')
        ++to;
    const std::string_view f = std::string_view(text).substr(from, to - from);
    const size_t k = b - from;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t first = f.find_first_of("0123456789"), last = f.find_last_not_of(' ');
    if (first == std::string_view::npos) return false;
    // before the first digit at most a hemisphere letter, blanks and a sign
    const bool at_start = k <= first && f.substr(0, k).find_first_not_of("NSEWnsew +-") == std::string_view::npos;
    const bool sign_like = was == '-' || was == '+' || was == ' ' || std::string_view("NSEWnsew").find(was) != std::string_view::npos;
    if (at_start && (now == '-' || now == '+' || now == ' ') && (digit(was) || sign_like)) return true;
    if (at_start && now == '.' && (was == '-' || was == '+')) return true;
    if (k == last && digit(was) && std::string_view(" .,'\"").find(now) != std::string_view::npos) return true;
    if (now == '.' && digit(was) && f.find('.') == std::string_view::npos) return true;
    // a blank inside a number where blanks part the fields and a free text follows (a PCX5
    // altitude before its comment): the number's end reads as the text's start
    if (split_before_text && now == ' ' && digit(was) && k > first && k < last) return true;
    return false;
}

// What the last field of a file's last line is: of a width its layout fixes (or one the file's
// other lines show), or of free width (a number, a name and comment, a comment). A file that ends
// inside a field of free width leaves a shorter field of the same form, which no reader can tell
// from a whole one (a lone last line with nothing to compare is taken as it stands). A free field
// holds at least one byte (`free`: a number, a StreetAtlas name), or may be empty
// (`free_or_empty`: a Garlink comment).
enum class Last { fixed, free, free_or_empty };

// Whether `variant` is `text` cut inside the last field of its last line that holds anything (its
// line break lost or kept), the field after the line's last separator run, where that field is
// of free width (`last`): the cut leaves the field shorter but of its form. Rows and probes whose
// last field is free leave these variants out.
inline bool cut_in_free_last(const std::string& text, std::string_view variant, std::string_view seps, Last last)
{
    if (last == Last::fixed) return false;
    const std::vector<LineAt> lines = lines_at(text);
    const size_t n = last_line(lines);
    if (n >= lines.size()) return false;
    const LineAt& l = lines[n];
    const std::vector<Span> runs = runs_of(std::string_view(text).substr(l.at, l.len), seps);
    const size_t field = l.at + (runs.empty() ? 0 : runs.back().at + runs.back().len);
    if (variant.size() >= 2 && variant.substr(variant.size() - 2) == "\r\n") variant.remove_suffix(2);
    return variant.size() >= field + (last == Last::free ? 1 : 0) && variant.size() < l.at + l.len &&
           text.compare(0, variant.size(), variant) == 0;
}

// Whether `variant` is `text` with the separator run before the last field of a line taken away
// (a separator dropped or replaced by a byte that separates nothing, the fields run together),
// where that last field is a number. Where a line's last field is optional and follows a free
// text (the own track list's altitude after the point's text), the number then reads as the
// text's end and the optional field as absent: a line of the same layout, which no reader can
// tell from one written so. Rows with such lines (`optional_last`) leave these variants out.
inline bool separator_lost_before_optional_last(const std::string& text, const std::string& variant, std::string_view seps)
{
    if (variant.size() > text.size()) return false;
    size_t b = 0;
    while (b < variant.size() && text[b] == variant[b]) ++b;
    for (const LineAt& l : lines_at(text)) {
        if (b < l.at || b >= l.at + l.len) continue;
        const std::string_view line = std::string_view(text).substr(l.at, l.len);
        const std::vector<Span> runs = runs_of(line, seps);
        if (runs.empty()) return false;
        const Span& s = runs.back();
        const std::string_view last = line.substr(s.at + s.len);
        const bool number = last.find_first_not_of("+-0123456789") == std::string_view::npos &&
                            last.find_first_of("0123456789") != std::string_view::npos;
        return number && b >= l.at + s.at && b <= l.at + s.at + s.len;
    }
    return false;
}

// Whether `variant` is `text` with the blank right after a number's decimals replaced by a digit,
// where the format's decimals are of free width (PCX5 minutes: three or five, as the writer
// chose): the digit reads as one more decimal (a fraction of a metre), a number of the same form
// that no reader can tell from one written so. Rows of such formats (`free_decimals`) leave these
// variants out.
inline bool digit_after_free_decimals(const std::string& text, const std::string& variant)
{
    if (variant.size() != text.size()) return false;
    size_t b = 0;
    while (b < text.size() && text[b] == variant[b]) ++b;
    if (b == text.size() || text.compare(b + 1, std::string::npos, variant, b + 1) != 0) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text[b] != ' ' || !digit(variant[b])) return false;
    size_t k = b;
    while (k > 0 && digit(text[k - 1])) --k;
    return k < b && k > 0 && text[k - 1] == '.';
}

// The damage a file's layout leaves unseen to any reader, as a sweep row or a probe states it:
// the cut inside a last field of free width (`last`), the separator lost before an optional last
// number (`optional_last`), a digit after decimals of free width (`free_decimals`). Such variants
// are left out of the "read as undamaged, or told" rule.
struct Unseen {
    std::string_view seps;
    Last last = Last::fixed;
    bool optional_last = false;
    bool free_decimals = false;
    bool operator()(const std::string& text, const std::string& variant) const
    {
        return cut_in_free_last(text, variant, seps, last) ||
               (optional_last && separator_lost_before_optional_last(text, variant, seps)) ||
               (free_decimals && digit_after_free_decimals(text, variant));
    }
};

// ---- reading the variants --------------------------------------------------------------------------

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
inline std::vector<std::string> records()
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

inline std::string joined(const std::vector<std::string>& v)
{
    std::string r;
    for (const std::string& s : v) r += "  " + s + "\n";
    return r;
}

// Lines joined with CR LF, the last one too.
inline std::string crlf(std::initializer_list<const char*> lines)
{
    std::string r;
    for (const char* l : lines) r += std::string(l) + "\r\n";
    return r;
}

// A text with its line breaks as "|", CR and TAB as "\r" and "\t", other bytes outside printable
// ASCII as "\xNN".
inline std::string shown(const std::string& t)
{
    std::string r;
    for (unsigned char c : t) {
        if (c == '\n') r += "|";
        else if (c == '\r') r += "\\r";
        else if (c == '\t') r += "\\t";
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            r += b;
        } else r += char(c);
    }
    return r;
}

// A file as a read job takes it: its name (the extension matters to some formats), the format
// word of the file dialog, the open (track or waypoints) and the main window's position format
// chosen before the read.
struct ReadAs {
    std::string file;
    std::string word;
    bool track = false;
    int posform = 0;
};

// Reads files through the read jobs into empty tables.
class Reads : public test::FormatsTest {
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
    // Reads `text` as `as` says into empty tables, on WGS 84; gives what the tables hold.
    // `partial`: the file counts as read in part.
    std::vector<std::string> read(const ReadAs& as, const std::string& text, bool& partial)
    {
        reset_tables();
        core::track_reset();
        core::save_reset();
        formats::posform_choose(as.posform);
        formats::datum_choose(geo::datum_wgs);
        dir().write(as.file, text);
        core::selfil_name = path(as.file);
        (as.track ? core::track_fmt : core::wp_fmt) = as.word;
        (as.track ? core::track_file : core::wayp_file) = path(as.file);
        app::job_run(as.track ? "T_O" : "W_O");
        partial = core::file_is_partial(path(as.file));
        return records();
    }
    // Reads `text` whole (nothing told, not in part, at least `at_least` records), then each
    // variant but those `left_out` names (damage no reader can see): each must read as the whole
    // file, or be told (a box, and the file read in part). A failure names the variant; the
    // counts are printed.
    void each_variant_whole_or_told(const ReadAs& as, const std::string& name, const std::string& text,
                                    const std::vector<Variant>& vs, const std::function<bool(const Variant&)>& left_out = {},
                                    size_t at_least = 0)
    {
        bool whole_partial = false;
        std::vector<std::string> whole;
        {
            Answers a;
            whole = read(as, text, whole_partial);
            ASSERT_TRUE(a.told.empty()) << joined(a.told);
        }
        ASSERT_FALSE(whole_partial);
        ASSERT_GE(whole.size(), at_least) << joined(whole);
        int silent = 0, out = 0;
        for (const Variant& v : vs) {
            if (left_out && left_out(v)) {
                ++out;
                continue;
            }
            Answers a;
            bool partial = false;
            const std::vector<std::string> got = read(as, v.text, partial);
            if (got == whole || (!a.told.empty() && partial)) continue;
            ++silent;
            ADD_FAILURE() << name << ": " << v.what << (a.told.empty() ? "" : " (a box, but not in part)")
                          << (partial && a.told.empty() ? " (in part, no box)" : "") << "\n  " << shown(v.text)
                          << "\nwhole\n" << joined(whole) << "read\n" << joined(got);
        }
        std::printf("%s: %zu variants, %d left out, %d silent\n", name.c_str(), vs.size(), out, silent);
    }

    // The records without what a free text decides (a waypoint's name and comment, the routes,
    // which name their points by them): a character of a text replaced is a text the file holds.
    static std::vector<std::string> values(const std::vector<std::string>& records)
    {
        std::vector<std::string> r;
        for (const std::string& s : records) {
            if (s.rfind("R ", 0) == 0) continue;
            if (s.rfind("W ", 0) == 0) {
                const size_t second = s.find('|', s.find('|') + 1);
                r.push_back("W " + s.substr(second + 1));
            } else {
                r.push_back(s);
            }
        }
        return r;
    }

    // Reads `text` whole, then each variant: each reads as the file says (the whole file's values,
    // its texts aside), or is told (a box; the file read in part, or nothing read). A failure names
    // the variant; the counts are printed.
    void each_variant_as_the_file_says_or_told(const ReadAs& as, const std::string& name, const std::string& text,
                                               const std::vector<Variant>& vs,
                                               const std::function<bool(const Variant&)>& left_out = {})
    {
        bool whole_partial = false;
        std::vector<std::string> whole;
        {
            Answers a;
            whole = read(as, text, whole_partial);
            ASSERT_TRUE(a.told.empty()) << joined(a.told);
        }
        ASSERT_FALSE(whole_partial);
        const std::vector<std::string> whole_values = values(whole);
        int silent = 0, out = 0;
        for (const Variant& v : vs) {
            if (left_out && left_out(v)) {
                ++out;
                continue;
            }
            Answers a;
            bool partial = false;
            const std::vector<std::string> got = read(as, v.text, partial);
            if (values(got) == whole_values) continue;
            if (!a.told.empty() && (partial || values(got).empty())) continue;
            ++silent;
            ADD_FAILURE() << name << ": " << v.what << (a.told.empty() ? "" : " (a box, but not in part)") << "\n  "
                          << shown(v.text) << "\nwhole\n" << joined(whole) << "read\n" << joined(got);
        }
        std::printf("%s: %zu variants, %d left out, %d silent\n", name.c_str(), vs.size(), out, silent);
    }
};

}   // namespace sweep
