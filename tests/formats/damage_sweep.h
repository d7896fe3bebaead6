// The damage a line of another program's file meets on its way (a separator lost, doubled or
// replaced, a blank more or fewer, two fields run together, the file cut inside its last line),
// generated from a fixture and the separators of its format. Each variant is a whole file.
#pragma once

#include <functional>
#include <set>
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

// What the last field of a file's last line is: of a width its layout fixes (or one the file's
// other lines show), or of free width, a number or a text. A file that ends inside a field of
// free width leaves a shorter field of the same form, which no reader can tell from a whole one
// (the lone last line with nothing to compare is taken as it stands); a number has at least one
// digit, a text may be empty.
enum class Last { fixed, free_number, free_text };

// Whether a cut of `line` after its first `k` bytes falls inside its last field of free width:
// it leaves that field shorter but of its form (a number at least one byte, a text perhaps none).
inline bool cut_in_free_last(std::string_view line, size_t k, std::string_view seps, Last last)
{
    if (last == Last::fixed) return false;
    const std::vector<Span> runs = runs_of(line, seps);
    const size_t field = runs.empty() ? 0 : runs.back().at + runs.back().len;
    return k < line.size() && k >= field + (last == Last::free_number ? 1 : 0);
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

// One damaged file and what was done to it.
struct Variant {
    std::string text, what;
};

// The damage class of `text`: in every line, each separator byte of each run dropped, doubled and
// replaced by each other byte of `seps`, a blank, a letter, a TAB and a digit; at each run one
// blank more, one fewer, and the fields on both sides run together (the run taken out); the line
// break between two lines that hold anything lost; and the file cut after each byte of its last
// line that holds anything, with and without a line break after the cut, but inside a last field
// of free width (`last`). Without `wide`, only the narrower class: no TAB or digit in place of a
// separator, no line break lost, no line break after a cut. Variants equal to the file or to an
// earlier variant are left out.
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
                                     Last last = Last::fixed, bool wide = true, const Spans& spans = {})
{
    std::vector<Variant> r;
    std::set<std::string> seen{text};
    const auto add = [&](std::string t, std::string what) {
        if (seen.insert(t).second) r.push_back({std::move(t), std::move(what)});
    };
    const std::vector<LineAt> lines = lines_at(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        const std::string where = "line " + std::to_string(n + 1) + ", ";
        const std::vector<Span> runs = spans ? spans(line) : runs_of(line, seps);
        size_t word = 0;   // where the field before the run starts
        for (const Span& s : runs) {
            const size_t at = lines[n].at + s.at;
            const std::string col = "column " + std::to_string(s.at + 1);
            const bool padded = texts.count(std::string(line.substr(word, s.at - word))) > 0;
            word = s.at + s.len;
            size_t next = word;
            while (next < line.size() && seps.find(line[next]) == std::string_view::npos) ++next;
            const bool before_loose = loose.count(std::string(line.substr(word, next - word))) > 0;
            for (size_t k = 0; k < s.len; ++k) {
                const size_t b = at + k;
                const std::string c = "column " + std::to_string(s.at + k + 1);
                add(text.substr(0, b) + text.substr(b + 1), where + c + " dropped");
                add(text.substr(0, b) + text[b] + text.substr(b), where + c + " doubled");
                std::string others = std::string(seps) + (wide ? " x\t7" : " x");
                for (char o : others)
                    if (o != text[b] && !(o != ' ' && o != seps[0] &&
                                          ((padded && k + 1 < s.len) || (before_loose && k + 1 == s.len)))) add(text.substr(0, b) + o + text.substr(b + 1), where + c + " as '" + o + "'");
            }
            add(text.substr(0, at) + " " + text.substr(at), where + col + " a blank more");
            const size_t blank = text.substr(at, s.len).find(' ');
            if (blank != std::string::npos)
                add(text.substr(0, at + blank) + text.substr(at + blank + 1), where + col + " a blank fewer");
            add(text.substr(0, at) + text.substr(at + s.len), where + col + " run together");
        }
        // the line break after the line lost: the next line runs into it
        if (wide && n + 1 < lines.size() && lines[n].len > 0 && lines[n + 1].len > 0)
            add(text.substr(0, lines[n].at + lines[n].len) + text.substr(lines[n + 1].at),
                where + "line break lost before line " + std::to_string(n + 2));
    }
    // the last line that holds anything, cut after each of its bytes (its line break lost too)
    for (size_t n = lines.size(); n-- > 0;) {
        if (lines[n].len == 0) continue;
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        for (size_t k = 1; k <= lines[n].len; ++k) {
            if (cut_in_free_last(line, k, seps, last)) continue;
            const std::string cut = text.substr(0, lines[n].at + k), what = "cut after byte " + std::to_string(k) +
                                                                          " of line " + std::to_string(n + 1);
            add(cut, what);
            // a line break after the cut (an editor adds one when it saves what is left)
            if (wide && k < lines[n].len) add(cut + "\r\n", what + ", line break kept");
        }
        break;
    }
    return r;
}

}   // namespace sweep
