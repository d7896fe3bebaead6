// The text formats' decoders (see decode.h). Each walks the lines of a file and gives records and
// the lines it could not use; nothing here depends on the program's state.
#include "formats/decode.h"

#include "formats/grammar.h"

#include <cstring>

#include "core/globals.h"
#include "core/receiver_year.h"
#include "core/tokenizer.h"
#include "core/name_charset.h"
#include "geo/possible.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <regex>
#include <utility>

namespace formats {

// ---- lines ---------------------------------------------------------------------------------------

std::vector<TextLine> text_lines(std::string_view b)
{
    std::vector<TextLine> r;
    size_t i = 0;
    while (i < b.size()) {
        // the line ends at its first CR or LF
        size_t j = b.find('\n', i);
        if (j == std::string_view::npos) j = b.size();
        if (const size_t cr = b.substr(i, j - i).find('\r'); cr != std::string_view::npos) j = i + cr;
        std::string t(b.substr(i, j - i));
        if (j < b.size() && b[j] == '\r') {
            ++j;
            if (j < b.size() && b[j] == '\n') ++j;
        } else if (j < b.size()) {
            ++j;
        }
        r.push_back({std::move(t), (long long)j});
        i = j;
    }
    return r;
}

namespace {

// The first CR or LF at or after k (n when none), eight bytes at a time while none is in them.
size_t line_end(const char* p, size_t k, size_t n)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, p + k, 8);
        const uint64_t lf = w ^ (kOnes * '\n'), cr = w ^ (kOnes * '\r');
        if (((lf - kOnes) & ~lf & kHigh) | ((cr - kOnes) & ~cr & kHigh)) break;   // a zero byte: an end
    }
    while (k < n && p[k] != '\n' && p[k] != '\r') ++k;
    return k;
}

}   // namespace

void LineCursor::pull_line()
{
    constexpr size_t kFirst = size_t(1) << 14, kBlock = size_t(1) << 18;
    size_t scan = i_;
    for (;;) {
        const char* p = buf_.data();
        const size_t n = len_;
        const size_t k = line_end(p, scan, n);
        // a line end in hand (a CR only with the byte after it, which may be its LF), or no more text
        if (at_end_ || (k < n && !(p[k] == '\r' && k + 1 == n))) {
            eol_ = k;
            break;
        }
        scan = k;
        if (i_ > 0) {   // the lines taken are dropped before more is read
            std::memmove(buf_.data(), buf_.data() + i_, len_ - i_);
            len_ -= i_;
            base_ += (long long)i_;
            scan -= i_;
            i_ = 0;
        }
        // The first read is small (a reader that looks at the head alone takes no more, nor does
        // a short file), the later ones double up to whole blocks; the buffer grows beyond that
        // only for a line longer than what it holds.
        const size_t want = std::min(kBlock, std::max(kFirst, buf_.size()));
        if (buf_.size() < len_ + want) buf_.resize(len_ + want);
        const size_t got = read_(buf_.data() + len_, want);
        len_ += got;
        if (got == 0) at_end_ = true;
    }
    b_ = std::string_view(buf_.data(), len_);
}

bool LineCursor::next(std::string_view& line, long long& end)
{
    if (read_) pull_line();
    if (i_ >= b_.size()) return false;
    // the line ends at its first CR or LF; CR LF is one end
    const size_t from = i_;
    const char* p = b_.data();
    size_t j = read_ ? eol_ : line_end(p, from, b_.size());
    line = b_.substr(from, j - from);
    if (j < b_.size() && p[j] == '\r') {
        ++j;
        if (j < b_.size() && p[j] == '\n') ++j;
    } else if (j < b_.size()) {
        ++j;
    }
    i_ = j;
    end = base_ + (long long)j;
    return true;
}

bool control_byte_in(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (unsigned char)c < 0x20 ? c != '\t' : c == '\x7F'; });
}

std::string line_numbers_text(const std::vector<LineDiag>& bad, size_t first_n)
{
    std::string r;
    for (size_t i = 0; i < bad.size() && i < first_n; ++i) r += (i ? ", " : "") + std::to_string(bad[i].line);
    if (bad.size() > first_n) r += ", ...";
    return r;
}

// ---- fields of the own text lists -------------------------------------------------------------

namespace {

// Where a quoted field that starts at `q` (its opening quote) ends: the position after its
// closing quote when only blanks lie between that and the separator or the end; npos otherwise.
size_t quoted_end(std::string_view s, size_t q, char sep, std::string* value)
{
    std::string v;
    for (size_t i = q + 1; i < s.size(); ++i) {
        if (s[i] != '"') {
            v += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '"') {   // a doubled quote stands for one
            v += '"';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < s.size() && s[j] == ' ' && s[j] != sep) ++j;
        if (j < s.size() && s[j] != sep) return std::string_view::npos;
        if (value) *value = std::move(v);
        return i + 1;
    }
    return std::string_view::npos;
}

}   // namespace

std::string SepFields::next()
{
    quoted_ = false;
    if (pos_ >= s_.size()) {
        pos_ = s_.size() + 1;
        return {};
    }
    size_t q = pos_;
    while (q < s_.size() && s_[q] == ' ' && s_[q] != sep_) ++q;
    if (q < s_.size() && s_[q] == '"') {
        std::string value;
        const size_t after = quoted_end(s_, q, sep_, &value);
        if (after != std::string_view::npos) {
            const size_t p = s_.find(sep_, after);
            pos_ = p == std::string_view::npos ? s_.size() : p + 1;
            quoted_ = true;
            return value;
        }
    }
    const size_t p = s_.find(sep_, pos_);
    std::string field(s_.substr(pos_, p == std::string_view::npos ? std::string_view::npos : p - pos_));
    pos_ = p == std::string_view::npos ? s_.size() : p + 1;
    return field;
}

std::string field_text(std::string_view text, char sep)
{
    const std::string_view t = vb::trim_view(text);
    if (text.find(sep) == std::string_view::npos && (t.empty() || t[0] != '"')) return std::string(text);
    std::string r = "\"";
    for (char c : text) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + '"';
}

std::string name_field_text(std::string_view name, char sep)
{
    const std::string_view t = vb::trim_view(name);
    const bool marked = t.empty() || name[0] == ' ' || name[0] == '\t' || t.substr(0, 5) == "Route" || t[0] == '<';
    if (!marked) return field_text(name, sep);
    std::string r = "\"";
    for (char c : name) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + '"';
}

std::string one_line(std::string_view text)
{
    std::string r(text);
    for (char& c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

// ---- times and numbers ---------------------------------------------------------------------------

double ozi_date(int32_t t) { return double(t) / 86400.0 + core::time_base; }

int32_t ozi_time(double date, bool whole_days)
{
    double d = date - core::time_base;
    return core::receiver_time_of(whole_days ? std::floor(d) * 86400.0 : std::nearbyint(d * 86400.0));
}

std::string ozi_alt_text(int16_t alt)
{
    if (alt == -32768) return " -777";
    return " " + vb::cstr(vb::clng(alt / 0.3048));
}

namespace {

// Why a line cannot be used; thrown while a line is taken apart.
struct Unusable {
    std::string reason;
};

// A number as a file writes it: a sign, digits with at most one ".", an exponent.
bool is_number(std::string_view text)
{
    const std::string_view t = vb::trim_view(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits = true;
        else if (t[i] == '.' && !point) point = true;
        else break;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == from) return false;
    }
    return i == t.size();
}

}   // namespace

int16_t ozi_alt_read(std::string_view field)
{
    // an altitude that cannot be used (no number, "NaN", beyond what an altitude in metres can
    // hold) is no altitude, as -777 is: the waypoint or point itself is good
    const std::string_view f = vb::trim_view(field);
    if (f.empty() || !is_number(f)) return -32768;
    double ft = 0;
    try {
        ft = vb::val(f);
    } catch (const vb::Error&) {
        return -32768;
    }
    if (ft == -777) return -32768;
    const double m = ft * 0.3048;
    if (!(m > -32767.5 && m < 32767.5)) return -32768;
    return vb::cint(m);
}

namespace {

// A decimal degree field within +-limit.
void degrees(std::string_view text, bool (*possible)(double), const char* what)
{
    if (!is_number(text)) throw Unusable{std::string(what) + " is no number"};
    const double v = vb::val(vb::trim_view(text));
    if (!possible(v)) throw Unusable{std::string(what) + " out of range"};
}

// A coordinate text of any position format: something with a digit in it.
void coord(const std::string& text, const char* what)
{
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw Unusable{std::string(what) + " missing"};
}

// A number field the record takes (a time, an altitude, a symbol): a control byte in it (a NUL,
// say) would end its reading there and give a value the file does not hold, so the line is
// damaged. A TAB is no such byte.
std::string_view number_text(std::string_view text, const char* what)
{
    if (control_byte_in(text)) throw Unusable{std::string(what) + " holds a control byte"};
    return text;
}
double number_value(std::string_view text, const char* what) { return vb::val(number_text(text, what)); }

// A field that begins with a number but has more after it ("1378ft"): damaged, not a field that
// holds no number at all (which the formats read as none).
bool number_with_tail(std::string_view text)
{
    const std::string_view t = vb::trim_view(text);
    if (t.empty() || is_number(t)) return false;
    size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    return i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.') &&
           std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An OziExplorer altitude field as a record takes it: empty or -777 is no altitude; a number
// whole in feet (in metres where the track file's head says so) within what the list's metres
// hold. Anything else (letters, "NaN", a control byte, an altitude beyond 32767 m) is damage.
int16_t ozi_alt_field(std::string_view field, bool metres = false)
{
    if (vb::trim_view(number_text(field, "altitude")).empty()) return -32768;
    const std::optional<double> v = field::number(field, true);
    if (!v) throw Unusable{"altitude is no number"};
    if (*v == -777) return -32768;
    const double m = metres ? *v : *v * 0.3048;
    if (!(m > -32767.5 && m < 32767.5)) throw Unusable{"altitude out of range"};
    return vb::cint(m);
}

// An OziExplorer date field (a day number, fraction the time of day) as a receiver time: empty,
// 0 or the day the receiver's time starts is no time; a day number that is no number whole, or
// a day a receiver time cannot hold (before 1989-12-31, after 2058), is damage.
int32_t ozi_date_field(std::string_view field, bool whole_days)
{
    if (vb::trim_view(number_text(field, "date")).empty()) return 0;
    const std::optional<double> v = field::number(field, true);
    if (!v) throw Unusable{"date is no number"};
    if (*v == 0) return 0;
    const double d = *v - core::time_base;
    const double s = whole_days ? std::floor(d) * 86400.0 : std::nearbyint(d * 86400.0);
    if (!(s >= 0 && s <= 2147483647.0)) throw Unusable{"date beyond the receiver's time"};
    return int32_t(s);
}

// An OziExplorer symbol field: empty (0) or a symbol's number 0 to 255; the display mode is 0
// (a larger number would be read into it).
int16_t ozi_symbol_field(std::string_view field)
{
    if (vb::trim_view(number_text(field, "symbol")).empty()) return 0;
    const std::optional<long long> v = field::whole(field, 0, 255);
    if (!v) throw Unusable{"symbol is no symbol's number"};
    return int16_t(*v);
}

// A whole number field of 16 or 32 bits (read as the number rule reads it, rounded to even).
int16_t i16(double v, const char* what)
{
    if (!(v > -32768.5 && v < 32767.5)) throw Unusable{std::string(what) + " does not fit"};
    return vb::cint(v);
}
int32_t i32(double v, const char* what)
{
    if (!(v > -2147483648.5 && v < 2147483647.5)) throw Unusable{std::string(what) + " does not fit"};
    return vb::clng(v);
}

// A line that holds more than its record: what is left once the record's fields are taken is
// another record run into it (a lost line break) or more fields than the format has. The line is
// damaged as a whole: the second record would otherwise be lost without a word.
[[noreturn]] void left_over() { throw Unusable{"fields left over (two lines run together?)"}; }

[[noreturn]] void cut_short() { throw Unusable{"line cut short (the file ends inside it)"}; }

// A file may end inside its last line, with or without a line break after the cut (an editor
// adds one when it saves the rest), and a missing final line break is no damage. A line whose
// last field is of free width (a comment, a number, a time) shows no cut by itself; what shows it
// is the file's own evidence, how the file's other lines of the same kind end: the parts of the
// layout's tail they all have (a comment padded to its columns and the field after it, the date
// and time before a comment, the blank or the closing quote after a text, a number's decimals, a
// time's digits). Each line of a kind gives a measure of each part (0 for a part it lacks): a
// part whose width the format fixes (a comment's padded columns, the minutes and seconds after a
// time's hour, a date's) by its width; a part of free width (a number's decimals, a symbol
// number, an hour) by its grammar alone, 1 when the line holds it whole and 0 when not, never by
// its width (a symbol "6" after others "18" is whole). The file's last line that holds anything
// is cut short (told) when one of its parts measures less than in every other line of its kind.
// A line with nothing to compare (the only one of its kind), and a part the other lines lack,
// cannot show a cut: such a line is taken as it stands. Every reader whose lines end in such a
// field states its parts here.
class LastLineCheck {
public:
    explicit LastLineCheck(const std::vector<TextLine>& lines) : last_(lines.size())
    {
        for (size_t li = lines.size(); li-- > 0;)
            if (lines[li].text.find_first_not_of(" \t") != std::string::npos) {
                last_ = li;
                break;
            }
    }
    // The tail parts of line `li` (an index into the file's lines) once its fields are taken, in
    // file order: the file's last line is judged against the lines before it (cut_short), every
    // other line is kept as evidence.
    void parts(size_t li, const std::vector<size_t>& widths)
    {
        if (li == last_) {
            if (!seen_) return;
            for (size_t i = 0; i < need_.size(); ++i)
                if ((i < widths.size() ? widths[i] : 0) < need_[i]) cut_short();
            return;
        }
        if (!seen_) need_ = widths;
        need_.resize(std::max(need_.size(), widths.size()), 0);
        for (size_t i = 0; i < need_.size(); ++i) need_[i] = std::min(need_[i], i < widths.size() ? widths[i] : 0);
        seen_ = true;
    }

private:
    size_t last_;
    bool seen_ = false;
    std::vector<size_t> need_;   // each part's narrowest width among the other lines
};

// The month (1-12) a three-letter English month word names, in any case; 0 for none.
int month_word(const std::string& w)
{
    const size_t m = w.size() == 3 ? std::string_view("JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC").find(vb::ucase(w))
                                   : std::string_view::npos;
    return m == std::string_view::npos || m % 3 != 0 ? 0 : int(m / 3) + 1;
}
// A date of the calendar at a time of day (seconds) as a receiver time: a day the month does not
// have, or a moment a receiver time cannot hold (before 1989-12-31, after 2058), damages the line;
// read as another day, or as no time, it would be a value the file does not hold. The receiver's
// first moment (0) is the time the writers write for none.
int32_t receiver_date(int y, int mo, int d, int seconds_of_day)
{
    if (!field::date_exists(y, mo, d)) throw Unusable{"date does not exist"};
    const std::optional<int32_t> t = field::receiver_time(y, mo, d, seconds_of_day);
    if (!t) throw Unusable{"date beyond the receiver's time"};
    return *t;
}

// "hh:nn:ss" (or with `seconds` false "hh:nn") as seconds of the day.
int time_of_day(std::string_view text, bool seconds = true)
{
    const std::optional<int> t = field::time_of_day(text, seconds);
    if (!t) throw Unusable{"time is no time of day"};
    return *t;
}

// A line a reader passes over as a head (a title, a column heading, a datum or comment line) that
// holds a record is no head: a lost line break ran the record into it, or the head lines before
// it ran together and a record stands where the head should. The line is damaged as a line
// holding two records is (told, the read in part), so that the record is not lost without a word.
template <class D>
void head_holds_record(D& d, int line)
{
    d.bad.push_back({line, "a record in a head line (two lines run together?)"});
}

// The number of `sep`-separated fields of a line (an empty line has one).
size_t field_count(std::string_view line, char sep) { return size_t(std::count(line.begin(), line.end(), sep)) + 1; }

// A decoded line's steps go to the sink when the decoding has one (outside the line's error
// handling: what the sink throws is no fault of the line).
template <class D>
void hand_over(D& d)
{
    if (!d.sink) return;
    for (auto& it : d.items)
        if (!d.stopped && !d.sink(it)) d.stopped = true;
    d.items.clear();
}

// Whether a step's texts (a waypoint's name and comment, a route's or head's text) hold a byte
// that no text of a file may hold: a control byte (a NUL from a transfer that went wrong, a
// byte written over, a DOS end-of-file mark run into the last line). A track point's text (the
// StreetAtlas text, the OziExplorer text line before the point, the own track list's text) too.
template <class S>
bool step_text_damaged(const S& it)
{
    if constexpr (requires { it.rec.comment; }) {
        if (it.kind != S::Point) return control_byte_in(it.text);
        const std::string& name = it.rec.name.str();   // all NUL: no name was set
        return (name.find_first_not_of('\0') != std::string::npos && control_byte_in(name)) ||
               control_byte_in(it.rec.comment);
    } else
        return it.kind == S::Point && control_byte_in(it.text);
}

// Runs `fn` for one line; an unusable line goes to `bad` and its items are dropped. A line whose
// steps took a control byte into a text is unusable too: every reader's names and comments
// pass here.
template <class D, class F>
void take_line(D& d, int line, F&& fn)
{
    const size_t mark = d.items.size();
    try {
        fn();
        for (size_t i = mark; i < d.items.size(); ++i)
            if (step_text_damaged(d.items[i])) throw Unusable{"a text holds a control byte"};
    } catch (const Unusable& u) {
        d.items.resize(mark);
        d.bad.push_back({line, u.reason});
    } catch (const vb::Error& e) {
        d.items.resize(mark);
        d.bad.push_back({line, e.what()});
    }
    hand_over(d);
}

// A free text last in its line (a comment) of a format whose fields no TAB separates: a TAB may
// stand inside it, but one at its end (blanks after it aside) is no part of what the writer put
// there; it stands where the line's end was damaged, and the line is told rather than read with a
// text that ends otherwise.
std::string free_text(std::string t)
{
    const size_t last = t.find_last_not_of(' ');
    if (last != std::string::npos && t[last] == '\t') throw Unusable{"a TAB at the end of a text"};
    return t;
}

bool blank(std::string_view s) { return vb::trim_view(s).empty(); }

// A line that holds nothing but blanks and tabs (or nothing at all): no record, wherever it stands.
bool empty_line(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// A number by the number rule; NaN for one too large to read, or one holding a control byte.
double num_or_nan(std::string_view s)
{
    if (control_byte_in(s)) return std::nan("");
    try {
        return vb::val(s);
    } catch (const vb::Error&) {
        return std::nan("");
    }
}

// Each line from index `from` that is not blank is one record: fn(rest of the line, its number,
// its end) inside take_line.
template <class D, class F>
void record_lines(D& d, const std::vector<TextLine>& lines, size_t from, F&& fn)
{
    for (size_t li = from; li < lines.size(); ++li) {
        if (empty_line(lines[li].text)) continue;   // a line of blanks or tabs is no record
        take_line(d, int(li) + 1, [&] {
            std::string rest = lines[li].text;
            fn(rest, int(li) + 1, lines[li].end);
        });
    }
}

// A latitude and a longitude in decimal degrees, checked.
PosTexts deg_checked(std::string_view lat, std::string_view lon)
{
    degrees(lat, geo::lat_deg_possible, "latitude");
    degrees(lon, geo::lon_deg_possible, "longitude");
    return {"", std::string(lon), std::string(lat)};
}

// "latitude,longitude," in decimal degrees at the start of the fields, taken off.
PosTexts deg_pair(core::Tokens& t)
{
    const std::string_view lat = t.next();
    return deg_checked(lat, t.next());
}

PosTexts deg_pair(std::string& rest)
{
    const std::string lat = core::str_token(rest, ',');
    return deg_checked(lat, core::str_token(rest, ','));
}

// Whether the rest of a line holds a latitude and a longitude in decimal degrees as two fields of
// their own, as files give positions ("47.50000,8.25000": at least four decimals each), the start
// of a record of the formats that give a position so: another record run into the line (a lost
// line break). A number with fewer decimals in a free text is no position.
bool deg_pair_in(std::string_view rest)
{
    auto decimals = [](std::string_view n) {
        const size_t p = n.find('.');
        return p == std::string_view::npos ? 0 : n.size() - p - 1;
    };
    std::vector<std::string_view> f;
    for (core::Tokens t(rest, ','); !t.empty();) f.push_back(t.next());
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        const std::string_view lon = vb::trim_view(f[i + 1]);
        if (decimals(lon) < 4 || !is_number(lon) || !geo::lon_deg_possible(num_or_nan(lon))) continue;
        // the latitude may follow a text of the record before it ("third47.60000"), and a text
        // that ends in a digit or a dot runs into its digits ("Hut 247.60000", "Km 12.47.60000"):
        // each tail of the digits and dots at the field's end is tried as the latitude (a minus
        // sign before them leaves a tail that is a latitude just as well)
        const std::string_view text = vb::trim_view(f[i]);
        size_t from = text.size();
        while (from > 0 && ((text[from - 1] >= '0' && text[from - 1] <= '9') || text[from - 1] == '.')) --from;
        for (size_t k = from; k < text.size(); ++k) {
            const std::string_view lat = text.substr(k);
            if (decimals(lat) >= 4 && is_number(lat) && geo::lat_deg_possible(num_or_nan(lat))) return true;
        }
    }
    return false;
}

WpStep wp_item(WpStep::Kind k, int line, long long end, std::string text = {}, int number = 0)
{
    WpStep it;
    it.kind = k;
    it.line = line;
    it.end = end;
    it.text = std::move(text);
    it.number = number;
    return it;
}

WpStep point_item(int line, long long end)
{
    WpStep it = wp_item(WpStep::Point, line, end);
    it.rec.prox = 0;
    it.rec.symb_disp = 0;
    it.rec.alt = -32768;
    it.rec.time = 0;
    return it;
}

TrackStep track_item(int line, long long end)
{
    TrackStep it;
    it.line = line;
    it.end = end;
    return it;
}

}   // namespace

// ---- own waypoint text list ----------------------------------------------------------------------

namespace {

// The number fields of the own text lists (time, symbol, flag, altitude): a field that begins
// with a number and holds more is two fields run together (the number rule would read "18 443"
// as 18443 and "899201730 x 18" as the time alone), a damaged line; so is one that holds no
// number whole (a letter in place of a digit), and an empty one (the writers write a number in
// each) is a separator doubled.
double own_number(std::string_view field, const char* what)
{
    if (number_with_tail(number_text(field, what))) throw Unusable{std::string(what) + " is no number"};
    if (blank(field)) throw Unusable{std::string(what) + " field empty (a separator doubled?)"};
    // the number whole, as the writers write it: a text before it ("x43", "l8") is no 0, a point
    // in it ("8.99201730") no fraction of another number
    const std::optional<double> v = field::number(field, false, 0);
    if (!v) throw Unusable{std::string(what) + " is no number"};
    return *v;
}

bool wp_zone_format(int f) { return f == 3 || f == 4 || f == 7 || f == 8 || f == 9; }
bool degree_format(int f) { return f >= 0 && f <= 2; }

// A name as the receiver spells it: upper case, the letters it lacks spelled out, other
// characters "-", and a blank inside the name "-" (trailing blanks stay).
std::string name_filter(const std::string& raw)
{
    std::string r;
    for (char c : core::pad_right(raw, 6)) {
        if ((unsigned char)c < 0x80) {
            // plain ASCII (the common case) without the per-key strings: upper case; control
            // characters, digits, letters, "-" and blanks stay, anything else becomes "-"
            const char u = c >= 'a' && c <= 'z' ? char(c - 32) : c;
            const bool keeps = (unsigned char)u < 0x20 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                               u == '-' || u == ' ';
            r += keeps ? u : '-';
            continue;
        }
        std::string key(1, c), first;
        core::key_umlaut(key, first);
        core::key_name_filter(key, true);
        r += first + key;
    }
    r = r.substr(0, 6);
    size_t last = r.find_last_not_of(' ');
    for (size_t i = 0; last != std::string::npos && i < last; ++i)
        if (r[i] == ' ') r[i] = '-';
    return r;
}

std::string comment_filter(const std::string& raw)
{
    std::string r;
    for (char c : raw) {
        if (c == '@') {
            r += c;
            continue;
        }
        if ((unsigned char)c < 0x80) {   // plain ASCII: only upper case
            r += c >= 'a' && c <= 'z' ? char(c - 32) : c;
            continue;
        }
        std::string key(1, c), first;
        core::key_umlaut(key, first);
        r += first + key;
    }
    return r;
}

}   // namespace

std::string wptext_key(const std::string& name, const std::string& comment)
{
    std::string key = name_filter(name);
    // (a converted character is never shorter: the first 4 come from the first 4)
    if (!comment.empty() && comment[0] == '@') key += comment_filter(comment.substr(0, 4)).substr(0, 4);
    return key;
}

namespace {

// The key of a route point line as the waypoint line of the same point gives it.
std::string route_key(const std::string& name, const std::string& comment) { return wptext_key(name, comment); }

}   // namespace

namespace {

// Whether a line whose first field is blank, passed over as a head (the column titles, a route's
// leg heading, its direct line), has more fields than such a head (at most 9, with a zone): a
// record ran into it. `rest` holds the fields after the first.
bool wptext_head_fields(SepFields& rest)
{
    int fields = 1;
    for (; !rest.empty(); ++fields) rest.next();
    return fields > 9;
}

}   // namespace

WpDecoded wptext_decode(std::string_view bytes, int fmt)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    if (lines.empty() || lines[0].text.rfind("Waypoints", 0) != 0) {
        d.recognised = false;
        return d;
    }
    d.items.reserve(lines.size());
    char sep = 0;
    auto field = [](SepFields& rest) { return rest.next(); };
    size_t li = 1;
    while (li < lines.size()) {
        const int number = int(li) + 1;
        const long long end = lines[li].end;
        std::string line = vb::trim(lines[li].text);
        ++li;
        if (line.empty()) continue;
        if (!sep) {
            if (line.find('\t') != std::string::npos) sep = '\t';
            else if (line.find(';') != std::string::npos) sep = ';';
            else if (line.find(',') != std::string::npos) sep = ',';
            else continue;
        }
        SepFields rest(line, sep);
        // a first field in quotes is a waypoint's name, whatever it holds (blank, "Route...")
        std::string first = rest.next();
        const bool named = rest.quoted();
        if (!named) first = vb::trim(first);
        if (first.empty() && !named) {
            if (wptext_head_fields(rest)) head_holds_record(d, number);
            continue;
        }
        // a route's "<end>" line out of a route (its route line damaged): a frame line, no waypoint
        if (!named && first[0] == '<') {
            d.bad.push_back({number, "a route's end line out of its route"});
            continue;
        }

        if (!named && first.rfind("Route", 0) == 0) {
            // "Route" and the route's number in its first field: more there is the name run into
            // it (the separator lost); the route is still taken
            if (number_with_tail(first.substr(5)))
                d.bad.push_back({number, "route line without its number (a separator lost?)"});
            const std::string route_name = field(rest);
            d.items.push_back(wp_item(WpStep::RouteStart, number, end, core::pad_right(route_name, 16)));
            const size_t first_key = d.items.size();
            bool keys = false;
            while (!rest.empty()) {
                std::string k = vb::trim(rest.next());
                if (k.empty()) continue;
                // the route's column heading (its fixed "hh:mm" title) run into the route line:
                // no keys, the point lines follow as they were written
                if (vb::lcase(k) == "hh:mm") {
                    d.bad.push_back({number, "a route's column heading in its route line (two lines run together?)"});
                    d.items.resize(first_key);
                    keys = false;
                    break;
                }
                const size_t at = k.find('@');
                d.items.push_back(wp_item(WpStep::RouteKey, number, end,
                                          route_key(k.substr(0, at), at == std::string::npos ? "" : k.substr(at))));
                keys = true;
            }
            // without keys on the route line, the point lines up to "<end>" name its points; the
            // file ending before that line was cut short (what it gave of the route is kept)
            bool closed = keys;
            bool before_points = true;   // no point line of the route yet: the leg heading's place
            while (!keys && li < lines.size()) {
                std::string pl = vb::trim(lines[li].text);
                const int pnum = int(li) + 1;
                const long long pend = lines[li].end;
                ++li;
                if (pl.empty()) continue;
                SepFields pf(pl, sep);
                std::string key = pf.next();
                const bool key_named = pf.quoted();
                if (!key_named) key = vb::trim(key);
                if (!key_named && !key.empty() && key[0] == '<') {
                    closed = true;
                    break;
                }
                // the next route's line: this route's end is missing, and the next route is
                // its own (the outer loop takes its line)
                if (!key_named && key.rfind("Route", 0) == 0) {
                    --li;
                    closed = true;
                    break;
                }
                if (key.empty() && !key_named) {
                    // the leg heading holds words (titles, units, "hh:mm"): a digit in it is the
                    // position of the route's first point line run into it
                    if (wptext_head_fields(pf) || (before_points && pl.find_first_of("0123456789") != std::string::npos))
                        head_holds_record(d, pnum);
                    continue;
                }
                before_points = false;
                const std::string comment = vb::trim(pf.next());
                // name and comment, then the zone (formats with one), the two coordinates and at
                // most the four leg figures: a line with more holds a second point line; a "<"
                // in them is the route's end line run into its last point line
                int more = 0;
                bool end_in = false;
                while (!pf.empty()) {
                    if (pf.next().find('<') != std::string::npos) end_in = true;
                    ++more;
                }
                if (end_in || more > (wp_zone_format(fmt) ? 7 : 6)) {
                    d.bad.push_back({pnum, "fields left over (two lines run together?)"});
                    if (end_in) {   // the route ends here: the later routes stay their own
                        closed = true;
                        break;
                    }
                    continue;
                }
                d.items.push_back(wp_item(WpStep::RouteKey, pnum, pend, route_key(key, comment)));
            }
            if (!closed)
                d.cut_route = RouteCut{vb::trim(route_name), int(d.items.size() - first_key)};
            d.items.push_back(wp_item(WpStep::RouteEnd, int(li), lines[li - 1].end, {}, 1));
            continue;
        }
        take_line(d, number, [&] {
            WpStep it = point_item(number, end);
            it.rec.name = name_filter(first);
            it.rec.comment = comment_filter(vb::trim(rest.next()));
            std::string zone;
            if (wp_zone_format(fmt)) zone = vb::trim(rest.next());
            std::string c1 = vb::ucase(vb::trim(rest.next()));
            std::string c2 = vb::ucase(vb::trim(rest.next()));
            std::string east = c1, north = c2;
            if (degree_format(fmt)) {
                bool second_is_lat = c2.find('S') != std::string::npos || c2.find('N') != std::string::npos;
                east = second_is_lat ? c1 : c2;
                north = second_is_lat ? c2 : c1;
            }
            coord(east, "first coordinate");
            coord(north, "second coordinate");
            it.pos = {zone, east, north};
            // the time and the symbol are written always: a line that ends before them was cut
            if (rest.empty()) throw Unusable{"no time field (the line cut short?)"};
            it.rec.time = i32(own_number(rest.next(), "time"), "time");
            if (rest.empty()) throw Unusable{"no symbol field (the line cut short?)"};
            it.rec.symb_disp = i16(own_number(rest.next(), "symbol"), "symbol");
            std::string alt = vb::trim(rest.next());
            it.rec.alt = alt.empty() ? int16_t(-32768) : i16(own_number(alt, "altitude"), "altitude");
            if (!rest.empty()) left_over();
            d.items.push_back(std::move(it));
        });
    }
    return d;
}

// ---- own track text list -------------------------------------------------------------------------

namespace {

// The separator of a line of the own text lists: TAB, else ";", else ","; 0 for none.
char line_separator(std::string_view line)
{
    if (line.find('\t') != std::string_view::npos) return '\t';
    if (line.find(';') != std::string_view::npos) return ';';
    if (line.find(',') != std::string_view::npos) return ',';
    return 0;
}

// The column title line of a track text list, as the writer writes it: [Zone,] two coordinate
// titles, then "Time", "Flag", "Descr." and "Alt". Its number of fields before "Time" tells
// whether the lines carry a zone field (3) or not (2); 0 when the line is no title line.
int track_title_fields(std::string_view line)
{
    const char sep = line_separator(line);
    if (!sep) return 0;
    std::vector<std::string> f;
    for (core::Tokens t(line, sep); !t.empty();) f.push_back(vb::trim(t.next()));
    if (f.size() < 6 || f.size() > 7) return 0;
    const size_t n = f.size();
    if (f[n - 4] != "Time" || f[n - 3] != "Flag" || f[n - 2] != "Descr." || f[n - 1] != "Alt") return 0;
    if (n == 7 && f[0] != "Zone") return 0;
    return int(n) - 4;
}

}   // namespace

bool track_text_zone_format(int f) { return f == 3 || f == 4 || f == 7 || f == 8 || f == 9; }

TrackDecoded tracktext_decode(std::string_view bytes, int f, TrackSink sink)
{
    TrackDecoded d;
    d.sink = std::move(sink);
    LineCursor lines(bytes);
    std::string_view line;
    long long end = 0;
    if (!lines.next(line, end) || line.rfind("Track", 0) != 0) {
        d.recognised = false;
        return d;
    }
    // the zone field: as the title line shows it (lists written before every format with a zone
    // had one carry it as they were written), else by the position format
    bool has_zone = track_text_zone_format(f);
    auto contains = [](std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; };
    char sep = 0;
    int number = 1;   // of the line in hand
    while (!d.stopped && lines.next(line, end)) {
        ++number;
        // the column title line (the titles are in the user's language and may be any words;
        // the line is known by its fixed titles)
        if (const int before = track_title_fields(line)) {
            has_zone = before == 3;
            if (!sep) sep = line_separator(line);
            continue;
        }
        if (!sep) {
            sep = line_separator(line);
            if (!sep) continue;
        }
        if (empty_line(line)) continue;   // a line of blanks or tabs is no point
        take_line(d, number, [&] {
            TrackStep it = track_item(number, end);
            SepFields rest(line, sep);
            std::string zone = has_zone ? vb::trim(rest.next()) : "";
            std::string c1 = vb::ucase(rest.next());
            std::string c2 = vb::ucase(rest.next());
            // the time and the flag are written always: a line that ends before them was cut
            if (rest.empty()) throw Unusable{"no time field (the line cut short?)"};
            it.time = i32(own_number(rest.next(), "time"), "time");
            if (rest.empty()) throw Unusable{"no flag field (the line cut short?)"};
            const int16_t flag = i16(own_number(rest.next(), "flag"), "flag");
            it.text = vb::trim(rest.next());
            // the altitude is written after a TAB: a control byte in its place (a NUL) would run
            // the altitude into the text, and the point would lose it without a word
            const bool alt_field = !rest.empty();
            const std::string alt = vb::trim(rest.next());
            if (!rest.empty()) left_over();
            if (!alt_field && control_byte_in(it.text)) throw Unusable{"text holds a control byte"};
            // the writer writes the altitude as a plain number: a text in its place is the text
            // moved there by a separator doubled before it
            if (!alt.empty() && !is_number(alt)) throw Unusable{"altitude is no number"};
            it.alt = alt.empty() ? int16_t(-32768) : i16(own_number(alt, "altitude"), "altitude");
            it.pause = (flag & 1) == 1;
            it.section_col = int16_t(flag / 2);
            if (f <= 2 && !contains(c2, "N") && !contains(c2, "S")) std::swap(c1, c2);
            coord(c1, "first coordinate");
            coord(c2, "second coordinate");
            it.pos = {std::move(zone), std::move(c1), std::move(c2)};
            d.items.push_back(std::move(it));
        });
    }
    return d;
}

// ---- OziExplorer ---------------------------------------------------------------------------------

namespace {

// A field of the format that holds a number or nothing.
void ozi_number_field(std::string_view field)
{
    if (!blank(field) && !is_number(field)) left_over();
}

// Whether the fields left of a line hold a route point line ("W", route and point number, the
// waypoint's number and name, then a latitude and a longitude): a point line run into it.
bool ozi_point_in(core::Tokens rest)
{
    std::vector<std::string_view> f;
    while (!rest.empty()) f.push_back(rest.next());
    for (size_t i = 0; i + 6 < f.size(); ++i)
        if (vb::trim_view(f[i]) == "W" && is_number(f[i + 5]) && is_number(f[i + 6])) return true;
    return false;
}

// The name of the route whose line ran into a route point line: a field of a number followed by
// "R" (the point line's last number and the route line's key), then the route's number and name.
std::optional<std::string> ozi_route_in(std::string_view line)
{
    std::vector<std::string_view> f;
    for (core::Tokens t(line, ','); !t.empty();) f.push_back(t.next());
    for (size_t i = 12; i + 2 < f.size(); ++i) {
        const std::string_view k = vb::trim_view(f[i]);
        if (k.size() < 2 || k.back() != 'R' || !is_number(k.substr(0, k.size() - 1)) || !is_number(f[i + 1])) continue;
        std::string name = vb::trim(std::string(f[i + 2]));
        std::replace(name.begin(), name.end(), '\xD1', ',');
        return name.empty() ? std::string("_") : name;
    }
    return std::nullopt;
}

void ozi_wp_decode_into(WpDecoded& d, LineCursor& lines, size_t line_count)
{
    const char kDelim = ',';
    d.closes_last_route = true;
    std::string_view line;
    long long end = 0;
    if (!lines.next(line, end) || (line.find("OziExplorer Waypoint File") == std::string_view::npos &&
                                   line.find("OziExplorer Route File") == std::string_view::npos)) {
        d.recognised = false;
        return;
    }
    int number = 1;   // of the line in hand
    for (; number < 4 && lines.next(line, end); ++number) {
        if (number == 1) d.datum = std::string(line);
        // the reserved lines 3 and 4 hold a word or two, never a field of a record
        else if (line.find(kDelim) != std::string_view::npos) head_holds_record(d, number + 1);
    }
    // about one step per line (and a route's two more), when they are all kept
    if (!d.sink) d.items.reserve(line_count + 2);
    bool named = false;
    // the last route line's name and the point lines after it: a file that ends with a route line
    // whose point lines are missing was cut short
    std::string route_name;
    int route_points = 0;
    // The fields of a line after the head: OziExplorer writes 24, other programs fewer (this
    // program 15, gpsbabel 18), but one program writes every line of a kind with the same number.
    // So the first waypoint line, route point line and route line of the file give the count of
    // their kind; a line with another count lost or doubled a comma (a field moved into the
    // next: the altitude read from the font size, the description from a colour) or was cut.
    size_t kind_fields[3] = {0, 0, 0};   // waypoint, route point, route line
    auto same_fields = [&kind_fields](int kind, size_t n) {
        if (!kind_fields[kind]) kind_fields[kind] = n;
        return kind_fields[kind] == n;
    };
    while (!d.stopped && lines.next(line, end)) {
        ++number;
        if (empty_line(line)) continue;   // an empty line between records (or at the end) is no record
        core::Tokens rest(line, kDelim);   // the fields in turn, nothing copied
        auto field = [&rest] { return std::string(rest.next()); };
        const std::string_view first = vb::trim_view(rest.next());
        if (first == "W") ++route_points;
        if (first == "R") {
            d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            // The route is taken (its points follow); told with it: a line of another count than
            // the file's first route line, a route number that is no number, or a name left empty
            // with a text after it (its number or name moved by a comma lost or doubled).
            const std::string_view route_number = rest.next();
            // a point line run into its line is told with the line
            if (ozi_point_in(rest)) d.bad.push_back({number, "fields left over (two lines run together?)"});
            const std::string_view name_field = rest.next();
            core::Tokens after = rest;
            if (!same_fields(2, field_count(line, kDelim)) || !is_number(route_number) ||
                (blank(name_field) && !after.empty() && !blank(after.next())))
                d.bad.push_back({number, "route number or name moved (a comma lost or doubled?)"});
            std::string name = vb::trim(std::string(name_field));
            std::replace(name.begin(), name.end(), '\xD1', ',');   // OziExplorer's comma inside a field
            d.items.push_back(wp_item(WpStep::RouteStart, number, end, name.empty() ? std::string("_") : name));
            named = true;
            route_name = name.empty() ? std::string("_") : name;
            route_points = 0;
            continue;
        }
        const bool route_point = first == "W";
        if (route_point) {
            for (int i = 0; i < 3; ++i) rest.next();
        } else if (named) {
            d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            d.items.push_back(wp_item(WpStep::RouteStart, number, end));
            named = false;
        }
        const size_t bad_before = d.bad.size();
        take_line(d, number, [&] {
            WpStep it = point_item(number, end);
            it.in_route = route_point;
            std::string name = field();
            std::replace(name.begin(), name.end(), '\xD1', ',');
            it.rec.name = name;
            it.pos = deg_pair(rest);
            it.rec.time = ozi_date_field(rest.next(), true);
            it.rec.symb_disp = ozi_symbol_field(rest.next());
            // the four display fields (status, format, colours) are numbers: a text in one is the
            // description come forward, a comma lost among them
            for (int i = 0; i < 4; ++i) ozi_number_field(rest.next());
            std::string desc(rest.next());
            // the fields after the description hold numbers (or nothing): a text where the next one
            // stands is the description's own, cut at a plain comma (gpsbabel writes its comma so,
            // not as the format's own character)
            size_t desc_fields = 1;
            for (core::Tokens ahead = rest; !ahead.empty();) {
                const std::string_view f = ahead.next();
                if (blank(f) || is_number(f)) break;
                desc += ",";
                desc += f;
                rest = ahead;
                ++desc_fields;
            }
            // a record in the rest of the line is another line run into it, not the description
            if (desc_fields > 1 && deg_pair_in(rest.rest())) left_over();
            // a description of a number and texts after it is a number field moved into its place
            // (a comma doubled before it), the description one field further on
            if (desc_fields > 1 && (blank(desc.substr(0, desc.find(','))) || is_number(desc.substr(0, desc.find(',')))))
                left_over();
            // a waypoint line has at most the format's 24 fields, a route point line 3 more
            const size_t fields = field_count(line, kDelim) - (desc_fields - 1);
            if (fields > (route_point ? 27u : 24u)) left_over();
            if (!same_fields(route_point ? 1 : 0, fields))
                throw Unusable{"fields missing or more than the file's other lines (a comma lost or doubled?)"};
            desc = vb::trim(desc);
            for (char& ch : desc)
                if (ch == '\xD1') ch = ',';
            it.rec.comment = std::move(desc);
            // the fields 12 to 21 of the format are numbers (or left empty): another text in one
            // is the next line run into this one
            for (int i = 0; i < 3; ++i) ozi_number_field(rest.next());
            it.rec.alt = ozi_alt_field(rest.next());
            for (int i = 16; i <= 21 && !rest.empty(); ++i) ozi_number_field(rest.next());
            d.items.push_back(std::move(it));
        });
        // a route line run into the last point line of a route: the point is told as damaged, and
        // the routes after it keep their own points
        if (route_point && d.bad.size() > bad_before) {
            if (const std::optional<std::string> name = ozi_route_in(line)) {
                d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
                d.items.push_back(wp_item(WpStep::RouteStart, number, end, *name));
                named = true;
                route_name = *name;
                route_points = 0;
            }
        }
    }
    if (d.stopped) return;
    if (named && route_points == 0) d.cut_route = RouteCut{route_name, 0};
    d.items.push_back(wp_item(WpStep::RouteEnd, number, end));   // `end` is the file's length here
    hand_over(d);
}

}   // namespace

WpDecoded ozi_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    LineCursor lines(bytes);
    ozi_wp_decode_into(d, lines, size_t(std::count(bytes.begin(), bytes.end(), '\n')));
    return d;
}

WpDecoded ozi_wp_decode_to(LineCursor& lines, WpSink sink)
{
    WpDecoded d;
    d.sink = std::move(sink);
    ozi_wp_decode_into(d, lines, 0);
    return d;
}

TrackDecoded ozi_track_decode(std::string_view bytes) { return ozi_track_decode_to(bytes, {}); }

TrackDecoded ozi_track_decode_to(std::string_view bytes, TrackSink sink)
{
    LineCursor lines(bytes);
    return ozi_track_decode_to(lines, std::move(sink));
}

TrackDecoded ozi_track_decode_to(LineCursor& lines, TrackSink sink)
{
    const char kDelim = ',';
    TrackDecoded d;
    d.sink = std::move(sink);
    std::string_view line;
    long long end = 0;
    if (!lines.next(line, end) || line.find("OziExplorer Track Point File") == std::string_view::npos) {
        d.recognised = false;
        return d;
    }
    int number = 1;   // of the line in hand
    bool metres = false;   // the altitudes are in metres (line 3 says so), else in feet
    for (; number < 6 && lines.next(line, end); ++number) {
        if (number == 1) d.datum = std::string(line);
        if (number == 2) {
            const std::string unit = vb::ucase(std::string(line));
            metres = unit.find("METER") != std::string::npos || unit.find("METRE") != std::string::npos;
        }
        if (number == 4) {
            core::Tokens head(line, kDelim);
            for (int i = 0; i < 3; ++i) head.next();
            d.title = std::string(head.next());
        }
        // lines 3 and 4 hold words, line 6 the number of points: no field of a point line
        const std::string_view t = vb::trim_view(line);
        if (((number == 2 || number == 3) && line.find(kDelim) != std::string_view::npos) ||
            (number == 5 && t.find_first_not_of("0123456789") != std::string_view::npos))
            head_holds_record(d, number + 1);
        else if (number == 5 && !t.empty())   // the number of points (gpsbabel writes 0: none announced)
            d.announced = t.size() > 9 ? std::numeric_limits<int>::max() : std::stoi(std::string(t));
    }
    std::string waiting;   // the text of the next point (a line of code 3)
    // one program writes every point line with the same number of fields (OziExplorer 7, this
    // program 5): the first point line gives the count; a line with another lost or doubled a
    // comma, or was cut
    size_t point_fields = 0;
    while (!d.stopped && lines.next(line, end)) {
        ++number;
        if (empty_line(line)) continue;
        {
            core::Tokens t(line, kDelim);
            t.next();
            t.next();
            if (vb::trim_view(t.next()) == "3") {
                waiting = vb::trim(t.next());
                continue;
            }
        }
        std::string text;
        text.swap(waiting);
        ++d.found;
        take_line(d, number, [&] {
            // a point line has at most the format's 7 fields (the last two a date and a time text)
            if (field_count(line, kDelim) > 7) left_over();
            if (!point_fields) point_fields = field_count(line, kDelim);
            if (field_count(line, kDelim) != point_fields)
                throw Unusable{"fields missing or more than the file's other lines (a comma lost or doubled?)"};
            TrackStep it = track_item(number, end);
            core::Tokens fields(line, kDelim);
            it.pos = deg_pair(fields);
            // the code is one digit (0, or 1 for a break): anything else in it (its comma lost, so
            // that the altitude joins it, or a control byte in its place) would shift the date
            // into the altitude
            const std::string_view code = fields.next();
            const std::string_view c = vb::trim_view(number_text(code, "code"));
            if (c.size() > 1 || (c.size() == 1 && !(c[0] >= '0' && c[0] <= '9'))) throw Unusable{"code is no digit"};
            it.pause = code.find('1') != std::string_view::npos;
            it.section_col = text.empty() ? 0 : 1;
            it.text = std::move(text);
            it.alt = ozi_alt_field(fields.next(), metres);
            it.time = ozi_date_field(fields.next(), false);
            d.items.push_back(std::move(it));
        });
    }
    return d;
}

// ---- Waypoint+ -------------------------------------------------------------------------------------

namespace {

// Whether a text (a comment or route name, the rest of its line) holds another record of the
// format run into it: a key "WP", "RP" or "TP" with its position kind and two number fields
// (after the name for "WP" and "RP"), or "RN" with its route number.
bool wpplus_record_in(std::string_view text)
{
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        const std::string_view key = text.substr(i, 3);
        if (key != "WP," && key != "RP," && key != "TP," && key != "RN,") continue;
        core::Tokens f(text.substr(i + 3), ',');
        if (key == "RN,") {
            if (is_number(f.next()) && !f.empty()) return true;
            continue;
        }
        f.next();                     // the position kind
        if (key != "TP,") f.next();   // the name
        const std::string_view lat = f.next();
        if (is_number(lat) && is_number(f.next())) return true;
    }
    return false;
}

// The head "Datum,<datum>,...": the datum taken; false (the file not recognised) for another.
template <class D>
bool wpplus_head(const std::vector<TextLine>& lines, D& d)
{
    std::string head = lines.empty() ? std::string() : lines[0].text;
    if (core::str_token(head, ',') != "Datum") {
        d.recognised = false;
        return false;
    }
    d.datum = core::str_token(head, ',');
    // the datum line's fields are the datum's: a record in them is the first line run into it
    if (wpplus_record_in(head)) head_holds_record(d, 1);
    return true;
}

// A record line of the kind the read does not take (a track point in a waypoint read, a
// waypoint, route point or route name in a track read) holds more than its record: another record
// run into its last field (a lost line break), which would otherwise be lost without a word.
// `rest` follows the key.
bool wpplus_other_left_over(const std::string& key, std::string rest)
{
    if (key == "TP") {
        // kind, latitude, longitude, date, time; the pause flag is the last field
        for (int i = 0; i < 5; ++i) core::str_token(rest, ',');
        return rest.find(',') != std::string::npos;
    }
    // kind, name, latitude, longitude, date, time, then the comment; the route name after its number
    for (int i = 0, n = key == "RN" ? 1 : 6; i < n; ++i) core::str_token(rest, ',');
    return wpplus_record_in(rest);
}

// The line layout of the format, fields separated by ",", the first field the key:
//
//   WP|RP , D , name , latitude , longitude , date , time , comment (the rest of the line)
//   RN , route number , route name (the rest of the line)
//   TP , D , latitude , longitude , date , time , pause flag
//
// The name is 6 characters, blank-padded; the coordinates are signed decimal degrees; the date is
// "mm/dd/yyyy", the time "hh:nn:ss" (both read in their columns; blanks around them are no
// part), the pause flag a number (" 0 " or " 1 "). A field that does not fit its layout makes
// the line damaged: a date or time that is cut, run into its neighbour or moved by a lost comma
// would otherwise be read as another date or as none.
bool wpplus_digits(std::string_view t, size_t at, size_t n)
{
    for (size_t i = at; i < at + n; ++i)
        if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
    return true;
}

// The date field, trimmed: "mm/dd/yyyy" of a day that exists, at `seconds` of that day within the
// receiver's time (a year it cannot hold would be read by its last two digits, 2099 as 1999). A
// month "00" is read as no date; a month past 12 or a day that month does not have is damage.
std::string wpplus_date(const std::string& field, int seconds = 0)
{
    const std::string t = vb::trim(field);
    if (t.size() != 10 || !wpplus_digits(t, 0, 2) || t[2] != '/' || !wpplus_digits(t, 3, 2) || t[5] != '/' ||
        !wpplus_digits(t, 6, 4))
        throw Unusable{"date is not mm/dd/yyyy"};
    const int mo = std::stoi(t.substr(0, 2)), d = std::stoi(t.substr(3, 2)), y = std::stoi(t.substr(6, 4));
    if (mo != 0) receiver_date(y, mo, d, seconds);
    return t;
}

// The time field, trimmed: "hh:nn:ss" within a day.
std::string wpplus_clock(const std::string& field)
{
    const std::string t = vb::trim(field);
    if (t.size() != 8 || !wpplus_digits(t, 0, 2) || t[2] != ':' || !wpplus_digits(t, 3, 2) || t[5] != ':' ||
        !wpplus_digits(t, 6, 2) || std::stoi(t.substr(0, 2)) > 23 || std::stoi(t.substr(3, 2)) > 59 ||
        std::stoi(t.substr(6, 2)) > 59)
        throw Unusable{"time is not hh:nn:ss"};
    return t;
}

// A line whose key is none of the format's (a damaged key, a line of another file) is told: it
// may have been a record.
bool wpplus_key(const std::string& key) { return key == "WP" || key == "RP" || key == "RN" || key == "TP"; }

}   // namespace

WpDecoded wpplus_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    if (!wpplus_head(lines, d)) return d;
    LastLineCheck tail(lines);
    bool named = false;
    int open_route = 0;   // the line of the last route name while none of its points has come
    for (size_t li = 1; li < lines.size(); ++li) {
        const int number = int(li) + 1;
        const long long end = lines[li].end;
        if (empty_line(lines[li].text)) continue;   // a line of blanks or tabs is no record
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ',');
        if (key == "WP" || key == "RP") {
            open_route = 0;
            // a position in another form than degrees ends the read
            if (core::str_token(rest, ',') != "D") {
                d.items.push_back(wp_item(WpStep::Stop, number, end, {}, 2450));
                return d;
            }
            take_line(d, number, [&] {
                WpStep it = point_item(number, end);
                it.rec.name = core::str_token(rest, ',');
                it.pos = deg_pair(rest);
                it.when = wpplus_date(core::str_token(rest, ',')) + " 00:00:00";
                // the time is not read, but it is the field before the comment: it must be one
                const bool comment_field = rest.find(',') != std::string::npos;
                wpplus_clock(core::str_token(rest, ','));
                if (!comment_field) throw Unusable{"no comment field (the line cut short?)"};
                // the comment is the last field: the rest of the line, commas and all, as the
                // writer writes it; another record in it is a lost line break
                if (wpplus_record_in(rest)) left_over();
                // a comment that begins with a comma holds the separator doubled (the writer puts
                // a blank before a comment that begins with one)
                if (!rest.empty() && rest[0] == ',') throw Unusable{"comment begins with a comma (one doubled?)"};
                // the writer puts a blank after each comment
                tail.parts(li, {!rest.empty() && rest.back() == ' ' ? size_t(1) : 0});
                it.rec.comment = free_text(vb::trim(rest));
                it.in_route = key == "RP";
                d.items.push_back(std::move(it));
            });
            if (key == "WP" && named) {
                d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
                d.items.push_back(wp_item(WpStep::RouteStart, number, end));
                named = false;
            }
        } else if (key == "RN") {
            d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            // the route number is a whole number, and the name the rest of the line: another
            // text in the number, or a name that begins with a comma, is a comma lost or doubled
            const std::string route_number = vb::trim(core::str_token(rest, ','));
            const bool moved = !is_number(route_number) || (!rest.empty() && rest[0] == ',');
            // another record in the name is a lost line break; the route is told of with its
            // line either way (its points still come)
            if (wpplus_record_in(rest)) d.bad.push_back({number, "fields left over (two lines run together?)"});
            else if (moved) d.bad.push_back({number, "route number or name moved (a comma lost or doubled?)"});
            d.items.push_back(wp_item(WpStep::RouteStart, number, end, rest.empty() ? std::string("_") : rest));
            named = !blank(rest.empty() ? std::string("_") : rest);
            open_route = number;
        } else if (key == "TP") {
            open_route = 0;   // the file goes on past the route name: not cut after it
            if (wpplus_other_left_over(key, rest))
                d.bad.push_back({number, "fields left over (two lines run together?)"});
        } else {
            d.bad.push_back({number, "no record of the format"});
        }
    }
    // a route name left last without its points: the file was cut after it
    if (open_route) d.bad.push_back({open_route, "route without its points (the file cut short?)"});
    d.items.push_back(wp_item(WpStep::RouteEnd, int(lines.size()), (long long)bytes.size()));
    return d;
}

TrackDecoded wpplus_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    if (!wpplus_head(lines, d)) return d;
    for (size_t li = 1; li < lines.size(); ++li) {
        if (empty_line(lines[li].text)) continue;   // a line of blanks or tabs is no record
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ',');
        if (key != "TP") {
            if (!wpplus_key(key)) d.bad.push_back({int(li) + 1, "no record of the format"});
            else if (wpplus_other_left_over(key, rest))
                d.bad.push_back({int(li) + 1, "fields left over (two lines run together?)"});
            continue;
        }
        if (core::str_token(rest, ',') != "D") {
            TrackStep stop = track_item(int(li) + 1, lines[li].end);
            stop.kind = TrackStep::Stop;
            stop.number = 2450;
            d.items.push_back(stop);
            break;
        }
        take_line(d, int(li) + 1, [&] {
            TrackStep it = track_item(int(li) + 1, lines[li].end);
            it.pos = deg_pair(rest);
            const std::string date_field = core::str_token(rest, ',');
            const bool flag_field = rest.find(',') != std::string::npos;
            const std::string clock = wpplus_clock(core::str_token(rest, ','));
            it.when = wpplus_date(date_field, time_of_day(clock)) + " " + clock;
            // the pause flag is the last field, a number (a control byte in its place would drop
            // the break; a line without it was cut short)
            if (rest.find(',') != std::string::npos) left_over();
            if (!flag_field || blank(rest)) throw Unusable{"no pause flag (the line cut short?)"};
            if (!is_number(number_text(rest, "pause flag"))) throw Unusable{"pause flag is no number"};
            it.pause = rest.find('1') != std::string::npos;
            d.items.push_back(std::move(it));
        });
    }
    return d;
}

// ---- PCX5 ------------------------------------------------------------------------------------------

// The PCX5 line layouts. A waypoint line: "W  ", the name in columns 4-9, a blank, the latitude
// (the hemisphere letter, degrees, minutes: "N4712.345") and three blanks, the longitude
// ("E00812.345") and three blanks, the date "dd-MMM-yy", a blank, the time "hh:nn:ss", a blank,
// the altitude in metres (-9999 none) and a blank, then one field of 52 columns: the comment
// padded to 40 and the proximity " 0.00000e+00"; a longer comment is copied over the proximity
// without lengthening the field. A track line: "T  ", latitude, longitude, date, time and the
// altitude, the line's last field. A coordinate is the hemisphere letter and the digits of its
// system: degrees (2 for a latitude, 3 for a longitude) and in "DM" two digits of minutes before
// the point, in "DMS" two of minutes and two of seconds; with a digit more or fewer, degrees,
// minutes and seconds would be taken from each other's places. The decimals are of free width
// (this program writes three, gpsbabel five): the minutes are the rest from the 4th (latitude) or
// 5th (longitude) character, whatever their length.
std::string pcx5_coord_text(const std::string& t, int system, bool lat)
{
    const int head = lat ? 3 : 4;
    // the field holds the letter and digits with one point: no degree, minute or second sign (the
    // columns give each part its place), no sign
    if (t.size() < 2 || t.find_first_not_of("0123456789.", 1) != std::string::npos ||
        t.find('.') != t.rfind('.'))
        return {};
    if (system == 1 || system == 2) {
        const size_t digits = size_t(head - 1 + 2 * system);
        const size_t point = std::min(t.find('.'), t.size());
        if (t.empty() || std::string_view(lat ? "NSns" : "EWew").find(t[0]) == std::string_view::npos ||
            point != digits + 1 || t.find_first_not_of("0123456789", 1) < point)
            return {};
    }
    if (system == 1) return vb::left(t, head) + "\xB0" + vb::mid(t, head + 1);
    if (system == 2) return vb::left(t, head) + "\xB0" + vb::mid(t, head + 1, 2) + "'" + vb::mid(t, head + 3);
    return t;
}

namespace {

// The system an "U" line names: 0 DEG, 1 DM, 2 DMS, -1 another.
int pcx5_system(const std::string& rest)
{
    const std::string u = vb::trim(rest);
    return u == "LAT LON DEG" ? 0 : u == "LAT LON DM" ? 1 : u == "LAT LON DMS" ? 2 : -1;
}

// A "U" line that names no system the reader knows (a damaged one, say): the records after it are
// read in a degree format the file may not have meant (the minutes of "DM" taken as minutes and
// seconds are a kilometre off), so the line is told and the read is in part.
template <class D>
void pcx5_system_unknown(D& d, int line)
{
    d.bad.push_back({line, "coordinate system unknown"});
}

// A number in the exponent form C's "%e" gives ("0.00000e+00"): at least two exponent digits.
bool exponent_form(const std::string& text)
{
    static const std::regex form("[+-]?[0-9]+\\.[0-9]+[eE][+-][0-9]{2,}");
    return std::regex_match(text, form);
}

// Latitude and longitude tokens, date and time, altitude of a record; the rest stays in `rest`.
void pcx5_fields(std::string& rest, PosTexts& pos, std::string& when, int16_t& alt)
{
    pos.north = core::str_token(rest, ' ');
    pos.east = core::str_token(rest, ' ');
    coord(pos.north, "latitude");
    coord(pos.east, "longitude");
    when = core::str_token(rest, ' ');
    const std::string clock = core::str_token(rest, ' ');
    // the date "dd-MMM-yy" (a day the month has) and the time "hh:nn:ss": a separator lost,
    // doubled or replaced in them would give another time, or none, without a word
    static const std::regex date_shape("([0-9]{1,2})-([A-Za-z]{3})-([0-9]{2})"),
        clock_shape("[0-9]{1,2}:[0-9]{2}:[0-9]{2}");
    std::smatch m;
    if (!std::regex_match(when, m, date_shape) || month_word(m[2].str()) == 0 || !std::regex_match(clock, clock_shape))
        throw Unusable{"date not day, month, year and time"};
    const int yy = std::stoi(m[3].str());
    receiver_date(core::receiver_year(yy), month_word(m[2].str()), std::stoi(m[1].str()), time_of_day(clock));
    // a day of one digit is the day it names (the date reading takes two)
    if (m[1].length() == 1) when.insert(0, "0");
    when += " " + clock;
    const std::string a = core::str_token(rest, ' ');
    // the altitude in whole metres ("4.3" or ".43" in place of "443" would read as 4 or 0)
    const std::optional<long long> v = field::whole(a, -32767, 32767);
    if (!v) throw Unusable{"altitude is no whole number"};
    alt = *v == -9999 ? int16_t(-32768) : int16_t(*v);
}

// Whether the text of a heading line ("H" or "I") or the rest of a route line after its name holds
// another line of the file run into it: a latitude and a longitude as a record gives them
// ("N4712.345 E00812.345", in degrees, minutes or seconds), or the key of a heading, route, datum
// or system line right after the last word.
bool pcx5_record_in(const std::string& text)
{
    static const std::regex pos("[NS][0-9]{2}[0-9.]* +[EW][0-9]{3}[0-9.]*");
    static const std::regex key("[^ ]([HI]  |R  [^ ]|M  [A-Z] |U  LAT LON)");
    return std::regex_search(text, pos) || std::regex_search(text, key);
}

// The record keys of a PCX5 file; a line with another key is no line of the format.
bool pcx5_key(const std::string& key)
{
    return key == "H" || key == "I" || key == "M" || key == "U" || key == "W" || key == "R" || key == "T";
}

// The end of a PCX5 or Gardown decoding: a file without any line of the format is none of it;
// otherwise the lines of other kinds are reported as unreadable.
template <class D>
void foreign_lines_end(D& d, bool any_known, std::vector<LineDiag> unknown)
{
    if (!any_known) {
        d.recognised = false;
        d.items.clear();
        d.bad.clear();
        return;
    }
    d.bad.insert(d.bad.end(), unknown.begin(), unknown.end());
}

}   // namespace

WpDecoded pcx5_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    int system = -1;
    bool named = false, keys = false, any_known = false;
    std::vector<LineDiag> unknown;
    LastLineCheck tail(lines);
    for (size_t li = 0; li < lines.size(); ++li) {
        const int number = int(li) + 1;
        const long long end = lines[li].end;
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ' ');
        if (pcx5_key(key)) any_known = true;
        else if (!empty_line(lines[li].text)) unknown.push_back({number, "unknown record"});
        if ((key == "H" || key == "I") && pcx5_record_in(rest)) head_holds_record(d, number);
        if (key == "M") {
            const std::string t = vb::trim(lines[li].text);
            d.items.push_back(wp_item(WpStep::Datum, number, end, t.size() > 2 ? t.substr(2) : std::string()));
        } else if (key == "U") {
            const int s = pcx5_system(rest);
            if (s >= 0) {
                system = s;
                d.items.push_back(wp_item(WpStep::Format, number, end, {}, s));
            } else {
                pcx5_system_unknown(d, number);
            }
        } else if (key == "W") {
            take_line(d, number, [&] {
                WpStep it = point_item(number, end);
                it.number = system;
                // a line laid out in the written columns (the name in 4-9, the latitude from
                // column 11) keeps a name with a blank whole; others name it by their second word
                const std::string& l = lines[li].text;
                if (l.size() > 12 && l.compare(0, 2, "W ") == 0 && l[9] == ' ' && (l[10] == 'N' || l[10] == 'S') &&
                    l[11] >= '0' && l[11] <= '9') {
                    // the key's blanks before the name's columns: a byte there is no name's
                    if (l[2] != ' ') throw Unusable{"name not in its columns"};
                    it.rec.name = l.substr(3, 6);
                    rest = l.substr(10);
                } else {
                    it.rec.name = core::str_token(rest, ' ');
                }
                pcx5_fields(rest, it.pos, it.when, it.rec.alt);
                it.rec.comment = vb::trim(vb::left(rest, 40));
                // the proximity run into the comment (the blanks between them lost)
                static const std::regex prox_in("[^ ][0-9]*\\.[0-9]+[eE][+-][0-9]+$");
                if (std::regex_search(it.rec.comment, prox_in)) left_over();
                std::string after = vb::mid(rest, 41);
                std::string prox = core::str_token(after, ' ');
                // the field of 52 columns without a blank and a lone number after the comment's
                // 40: a longer comment copied over the proximity; the waypoint is kept with its
                // comment cut to 40 and no proximity
                const bool copied_over = rest.size() == 52 && !(rest[40] == ' ' && is_number(prox) && blank(after));
                if (copied_over) {
                    prox.clear();
                    after.clear();
                } else if (rest.size() > 40 && rest[40] != ' ') {
                    // the comment's 40 columns end before a blank (the proximity's): a comment
                    // that runs on past them stands a column off (a blank more before it)
                    throw Unusable{"comment not in its columns"};
                }
                it.rec.prox = i16(number_value(prox, "proximity") / 100.0, "proximity");
                // after the proximity at most the symbol number of later versions of the format
                const std::string symbol = core::str_token(after, ' ');
                if (!blank(after) || (!symbol.empty() && !is_number(symbol))) left_over();
                // what the file's other waypoint lines hold after the name: the comment padded to
                // its 40 columns, the proximity whole (the exponent form the writers give it,
                // "0.00000e+00" or "0.000000e+00": its mantissa's decimals are of free width, its
                // exponent's two digits are not), and the symbol number (of free width: there or
                // not); a comment copied over the proximity fills the field whole
                tail.parts(li, {rest.size() >= 40 ? size_t(40) : 0, copied_over || exponent_form(prox) ? size_t(1) : 0,
                                symbol.empty() ? size_t(0) : 1});
                it.in_route = named;
                d.items.push_back(std::move(it));
                keys = keys || named;
            });
        } else if (key == "R") {
            d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            const std::string name = core::str_token(rest, ' ');
            // a route line holds its name alone: a position after it is the next line run in
            if (pcx5_record_in(rest)) head_holds_record(d, number);
            d.items.push_back(wp_item(WpStep::RouteStart, number, end, name.empty() ? std::string("_") : name));
            named = true;
            keys = false;
        } else if (keys) {
            d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            d.items.push_back(wp_item(WpStep::RouteStart, number, end));
            named = keys = false;
        }
    }
    d.items.push_back(wp_item(WpStep::RouteEnd, int(lines.size()), (long long)bytes.size()));
    foreign_lines_end(d, any_known, std::move(unknown));
    return d;
}

TrackDecoded pcx5_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    bool after_point = false, any_known = false;
    std::vector<LineDiag> unknown;
    for (size_t li = 0; li < lines.size(); ++li) {
        std::string rest = lines[li].text;
        const std::string key = core::str_token(rest, ' ');
        if (pcx5_key(key)) any_known = true;
        else if (!empty_line(lines[li].text)) unknown.push_back({int(li) + 1, "unknown record"});
        if ((key == "H" || key == "I") && pcx5_record_in(rest)) head_holds_record(d, int(li) + 1);
        TrackStep it = track_item(int(li) + 1, lines[li].end);
        if (key == "M") {
            const std::string t = vb::trim(lines[li].text);
            it.kind = TrackStep::Datum;
            it.extra = t.size() > 2 ? t.substr(2) : std::string();
            d.items.push_back(it);
            continue;
        }
        if (key == "U") {
            const int s = pcx5_system(rest);
            if (s >= 0) {
                it.kind = TrackStep::Format;
                it.number = s;
                d.items.push_back(it);
            } else {
                pcx5_system_unknown(d, int(li) + 1);
            }
            continue;
        }
        if (key != "T") {
            after_point = false;
            continue;
        }
        take_line(d, int(li) + 1, [&] {
            pcx5_fields(rest, it.pos, it.when, it.alt);
            if (!blank(rest)) left_over();   // the altitude is a point line's last field
            it.pause = !after_point;
            d.items.push_back(it);
        });
        after_point = true;
    }
    foreign_lines_end(d, any_known, std::move(unknown));
    return d;
}

// ---- Atlas GIS (BNA) -----------------------------------------------------------------------------

namespace {

// The fields of a BNA header: quoted texts (a comma inside quotes belongs to the text) and, last,
// the unquoted count, separated by commas.
std::vector<std::string> bna_fields(std::string_view h)
{
    std::vector<std::string> f;
    size_t i = 0;
    while (i <= h.size()) {
        while (i < h.size() && h[i] == ' ') ++i;
        std::string v;
        if (i < h.size() && h[i] == '"') {
            const size_t q = h.find('"', i + 1);
            v = std::string(h.substr(i + 1, q == std::string_view::npos ? std::string_view::npos : q - i - 1));
            i = q == std::string_view::npos ? h.size() : q + 1;
            const size_t c = h.find(',', i);
            i = c == std::string_view::npos ? h.size() + 1 : c + 1;
        } else {
            const size_t c = h.find(',', i);
            v = std::string(h.substr(i, c == std::string_view::npos ? std::string_view::npos : c - i));
            i = c == std::string_view::npos ? h.size() + 1 : c + 1;
        }
        f.push_back(std::move(v));
    }
    return f;
}

// The line layout of a record: a header, then as many point lines as its count says.
//
//   header:      "name" , "comment" , count      (the texts in quotes, the count a whole number:
//                                               1 a point, -n a line of n points, n > 2 a polygon,
//                                               2 an ellipse)
//   point line:  [zone ,] east , north          (the texts of the position format in use)
//
// A header that does not fit (a comma lost or replaced between its fields, a quote missing, more
// or fewer fields) is damaged; its count is still its last field when that is a whole number, so
// that its point lines stay its own. bna_head returns the count text (empty when none is found)
// and sets `fits` when the header is laid out as it should be.
std::string bna_head(std::string_view h, bool& fits, std::vector<std::string>* texts = nullptr)
{
    fits = false;
    std::vector<std::string> got;
    size_t i = 0;
    auto blanks = [&] {
        while (i < h.size() && (h[i] == ' ' || h[i] == '\t')) ++i;
    };
    bool shape = true;
    for (int k = 0; k < 2 && shape; ++k) {
        blanks();
        if (i >= h.size() || h[i] != '"') {
            shape = false;
            break;
        }
        const size_t q = h.find('"', i + 1);
        if (q == std::string_view::npos) {
            shape = false;
            break;
        }
        got.emplace_back(h.substr(i + 1, q - i - 1));
        i = q + 1;
        blanks();
        if (i >= h.size() || h[i] != ',') shape = false;
        else ++i;
    }
    const size_t comma = h.rfind(',');
    const std::string count = vb::trim(std::string(comma == std::string_view::npos ? h : h.substr(comma + 1)));
    const bool whole = is_number(count) && count.find_first_of(".eE") == std::string::npos;
    if (shape && i <= h.size() && h.substr(i).find(',') == std::string_view::npos && whole) {
        fits = true;
        if (texts) *texts = std::move(got);
    }
    return whole ? count : std::string();
}

// A point line holds two fields, or three with a zone: more is a header or another point line
// run into it (a lost line break). Two point lines run together may also look like a zone and two
// coordinates ("8.35,47.68.45,47.7"): a coordinate with two decimal points is two numbers in one.
void bna_point_check(std::string_view line)
{
    if (field_count(line, ',') > 3) left_over();
    core::Tokens t(line, ',');
    // an empty field is a comma put in a number's place (",51.21000,-33.85833")
    for (core::Tokens all = t; !all.empty();)
        if (blank(all.next())) throw Unusable{"a field of the point line empty (a comma in a number?)"};
    if (field_count(line, ',') == 3) t.next();
    while (!t.empty()) {
        const std::string_view f = t.next();
        if (std::count(f.begin(), f.end(), '.') > 1) left_over();
    }
}

// A point line's tail part (LastLineCheck): its last coordinate's decimals, of free width (1
// when a point has at least one digit after it, 0 for a point alone; none in a whole number,
// a grid's metres), and the minute or second sign a degree text closes with.
std::vector<size_t> bna_decimals(std::string_view line)
{
    const std::string_view t = vb::trim_view(line);
    const std::string_view north = t.substr(t.rfind(',') + 1);
    const size_t point = north.rfind('.');
    if (point == std::string_view::npos) return {0, 0};
    const bool digits = point + 1 < north.size() && north[point + 1] >= '0' && north[point + 1] <= '9';
    const bool sign = !north.empty() && (north.back() == '\'' || north.back() == '"');
    return {digits ? size_t(1) : 0, sign ? size_t(1) : 0};
}

// A header holds the name, the comment and the count: more is a point line run into it. The
// texts are quoted, so a comma inside one is no field of its own.
bool bna_header_left_over(std::string_view line) { return bna_fields(line).size() > 3; }

// The index past the next `n` lines from `li` that are not empty (a record's point lines).
size_t bna_skip_points(const std::vector<TextLine>& lines, size_t li, int n)
{
    for (; li < lines.size() && n > 0; ++li)
        if (!empty_line(lines[li].text)) --n;
    return li;
}

}   // namespace

WpDecoded bna_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    LastLineCheck tail(lines);
    std::string zone;
    size_t li = 0;
    // the position texts of the next point line; false at the end of the file
    auto next_point = [&](PosTexts& p) {
        while (li < lines.size() && empty_line(lines[li].text)) ++li;   // a line of blanks or tabs is no point
        if (li >= lines.size()) return false;
        std::string t = lines[li++].text;
        if (core::token_count(t, ',') > 2) zone = core::str_token(t, ',');
        std::string east = core::str_token(t, ',');
        p = {zone, east, t};
        return true;
    };
    while (li < lines.size()) {
        const std::string head = lines[li++].text;
        const int head_line = int(li);
        if (empty_line(head)) continue;   // a line of blanks or tabs is no record
        bool fits = false;
        std::vector<std::string> f;
        const std::string count = bna_head(head, fits, &f);
        if (!fits) {
            // a damaged header: its record is not read (its texts may be moved), its point lines
            // are passed over as its count says (none found: the next line is taken as a header)
            d.bad.push_back({head_line, bna_header_left_over(head) ? "fields left over (two lines run together?)"
                                                                   : "header does not fit its layout"});
            if (!count.empty()) li = bna_skip_points(lines, li, int(std::min(std::fabs(num_or_nan(count)), 1e6)));
            continue;
        }
        f.push_back(count);
        const double kind = num_or_nan(count);
        if (kind == 2) {   // an ellipse: its centre and its radii, no point or line of this list
            d.bad.push_back({head_line, "ellipse record (not read)"});
            li = bna_skip_points(lines, li, 2);
            continue;
        }
        if (kind == 1) {
            WpStep it = point_item(head_line + 1, 0);
            it.rec.name = f[0];
            it.rec.comment = f[1];
            if (!next_point(it.pos)) {
                d.bad.push_back({head_line, "record without its point line"});
                break;
            }
            it.end = lines[li - 1].end;
            take_line(d, int(li), [&] {
                bna_point_check(lines[li - 1].text);
                tail.parts(li - 1, bna_decimals(lines[li - 1].text));
                coord(it.pos.east, "first coordinate");
                coord(it.pos.north, "second coordinate");
                d.items.push_back(it);
            });
        } else {
            d.items.push_back(wp_item(WpStep::RouteStart, head_line, lines[li - 1].end, f[1]));
            // a polygon (a count of 3 or more) is a closed line of its points
            double n = kind > 2 ? kind : -kind;
            // a count of 0 announces no point: the file may end there, or the next header follow
            // (a point line has no quotes)
            if (kind == 0 && is_number(f[2])) {
                size_t next = li;
                while (next < lines.size() && empty_line(lines[next].text)) ++next;
                if (next >= lines.size() || vb::trim(lines[next].text).rfind('"', 0) == 0) {
                    d.items.push_back(wp_item(WpStep::RouteEnd, head_line, lines[li - 1].end, {}, 1));
                    continue;
                }
            }
            do {
                WpStep it = wp_item(WpStep::RoutePos, int(li) + 1, 0);
                if (!next_point(it.pos)) {
                    // the file ends before the record's point lines
                    d.bad.push_back({head_line, "record without its point lines"});
                    break;
                }
                it.end = lines[li - 1].end;
                take_line(d, int(li), [&] {
                    bna_point_check(lines[li - 1].text);
                    tail.parts(li - 1, bna_decimals(lines[li - 1].text));
                    coord(it.pos.east, "first coordinate");
                    coord(it.pos.north, "second coordinate");
                    d.items.push_back(it);
                });
                n -= 1;
            } while (n > 0);
            // counted as a route even when none of its points could be read
            d.items.push_back(wp_item(WpStep::RouteEnd, int(li), lines[li - 1].end, {}, 1));
        }
    }
    return d;
}

TrackDecoded bna_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    LastLineCheck tail(lines);
    std::string zone;
    double left = 0;
    int head_line = 0;   // the header of the section being read
    size_t li = 0;
    while (li < lines.size()) {
        std::string line = lines[li++].text;
        if (empty_line(line)) continue;   // a line of blanks or tabs is no header and no point
        TrackStep it;
        it.pause = left <= 0;
        if (it.pause) {
            head_line = int(li);
            // a header: its count, then the point line; a header that does not fit its layout (a
            // comma lost or replaced, a control byte in place of one) is damaged, told, and its
            // count is still its last field, so that its points stay its own
            bool fits = false;
            const std::string count = bna_head(line, fits);
            if (count.empty()) {
                d.bad.push_back({int(li), bna_header_left_over(line) ? "fields left over (two lines run together?)"
                                                                     : "count does not fit"});
                left = 0;
                continue;
            }
            if (!fits || control_byte_in(line)) d.bad.push_back({int(li), "header does not fit its layout"});
            left = -num_or_nan(count);
            if (left == -2) {   // an ellipse: its centre and its radii, no section of the track
                d.bad.push_back({int(li), "ellipse record (not read)"});
                li = bna_skip_points(lines, li, 2);
                left = 0;
                continue;
            }
            if (left < -2) left = -left;   // a polygon: a closed section of its points
            while (li < lines.size() && empty_line(lines[li].text)) ++li;
            // a count of 0 announces no point: the file may end there, or the next header follow
            // (a point line has no quotes)
            const bool none_announced = left == 0 && is_number(count);
            if (li >= lines.size()) {
                if (!none_announced) d.bad.push_back({head_line, "record without its point line"});
                left = 0;
                break;
            }
            if (none_announced && vb::trim(lines[li].text).rfind('"', 0) == 0) continue;
            line = lines[li++].text;
        }
        left -= 1;
        it.line = int(li);
        it.end = lines[li - 1].end;
        const std::string whole_line = line;
        if (core::token_count(line, ',') > 2) zone = core::str_token(line, ',');
        std::string east = core::str_token(line, ',');
        take_line(d, int(li), [&] {
            bna_point_check(whole_line);
            tail.parts(li - 1, bna_decimals(whole_line));
            coord(east, "first coordinate");
            coord(line, "second coordinate");
            it.pos = {zone, east, line};
            d.items.push_back(it);
        });
    }
    // a section whose header announces more points than the file holds: the file was cut (a
    // count of 0 announces nothing)
    if (left >= 1) d.bad.push_back({head_line, "record without its point lines"});
    return d;
}

// ---- Fugawi ----------------------------------------------------------------------------------------

// The line layout, fields separated by ",", one record a line, no head:
//
//   waypoint:  name , comment , latitude , longitude , date [, time]
//   track:     latitude , longitude , altitude , date , time
//
// The coordinates are signed decimal degrees; the altitude is a number (written as -10000000,
// not read) or nothing; the date and the time are checked where the job reads them with the
// user's date forms (fugawi.cpp): a date that names none, a time that is none, is damage. A line
// that ends before its date field, or a track line before its time field, was cut short.

WpDecoded fugawi_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    record_lines(d, text_lines(bytes), 0, [&](std::string& rest, int line, long long end) {
        WpStep it = point_item(line, end);
        if (field_count(rest, ',') < 5) throw Unusable{"fields missing (the line cut short?)"};
        it.rec.name = core::str_token(rest, ',');
        it.rec.comment = core::str_token(rest, ',');
        it.pos = deg_pair(rest);
        std::string date = core::str_token(rest, ',');
        it.when = date + "\t" + core::str_token(rest, ',');
        // the date is the last field: a latitude and a longitude after it are another waypoint's
        if (deg_pair_in(rest)) left_over();
        d.items.push_back(std::move(it));
    });
    return d;
}

TrackDecoded fugawi_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    d.gap_rule = true;
    const std::vector<TextLine> lines = text_lines(bytes);
    LastLineCheck tail(lines);
    record_lines(d, lines, 0, [&](std::string& rest, int line, long long end) {
        TrackStep it = track_item(line, end);
        // the five fields, the time last
        const size_t fields = field_count(rest, ',');
        if (fields < 5) throw Unusable{"fields missing (the line cut short?)"};
        if (fields > 5) left_over();
        it.pos = deg_pair(rest);
        // the altitude field is not read, but it is a number or nothing: a control byte or
        // another text in its place would run the date into it and the time into the date
        const std::string alt = core::str_token(rest, ',');
        if (!blank(number_text(alt, "altitude")) && !is_number(alt)) throw Unusable{"altitude is no number"};
        std::string date = vb::trim(core::str_token(rest, ','));
        // the time, the line's last field: its hour is of free width ("0:00:10" after
        // "23:59:30"), what follows it ("hhmmss" whole, ":mm:ss" after the hour) is as wide as
        // in the file's other times
        const std::string time = vb::trim(rest);
        const size_t colon = time.find(':');
        tail.parts(size_t(line) - 1, {time.size() - (colon == std::string::npos ? 0 : colon)});
        it.when = date + "\t" + core::str_token(rest, ',');
        d.items.push_back(std::move(it));
    });
    return d;
}

// ---- Garlink ---------------------------------------------------------------------------------------
//
// The line layouts, after a head line holding "Lat/Lon". A waypoint line: the name in columns 1-6,
// a blank, the latitude "ddd째mm.mmm'N" (or S), a blank, the longitude "ddd째mm.mmm'E" (or W), a
// blank, then "yy.mm.dd hh:nn " (or nothing) and the comment to the end of the line. A track line:
// latitude, a blank, longitude, a blank, "yy.mm.dd hh:nn:ss" and a blank (columns 1-44). The
// shapes below are those fields; every field is taken from its columns only when its shape stands
// there.

namespace {

// The receiver time of the date "yy.mm.dd" at the start of `f` (a two-digit year of the receiver's
// time) at `seconds` of the day: a date off the calendar (month 13, 30 February) is damage, not
// the day it would roll over to.
int32_t garlink_time(const std::string& f, int seconds)
{
    const auto part = [&](size_t at) { return int(field::whole(vb::mid(f, long(at), 2), 0, 99).value_or(0)); };
    return receiver_date(core::receiver_year(part(1)), part(4), part(7), seconds);
}


// How many characters of `text` from `at` have the `shape` of a field as the writer lays it out:
// "d" a digit, "n" the hemisphere letter N or S, "e" E or W, any other character itself.
size_t garlink_reach(std::string_view text, size_t at, std::string_view shape)
{
    size_t i = 0;
    for (; i < shape.size() && at + i < text.size(); ++i) {
        const char c = text[at + i], want = shape[i];
        if (want == 'd'   ? !(c >= '0' && c <= '9')
            : want == 'n' ? !(c == 'N' || c == 'S')
            : want == 'e' ? !(c == 'E' || c == 'W')
                          : c != want)
            break;
    }
    return i;
}
// Whether `text` from `at` has the whole `shape`.
bool garlink_shape(std::string_view text, size_t at, std::string_view shape)
{
    return garlink_reach(text, at, shape) == shape.size();
}
const char* const kGarlinkLat =
    "ddd\xB0"
    "dd.ddd'n";
const char* const kGarlinkLon =
    "ddd\xB0"
    "dd.ddd'e";

// A waypoint line as the writer lays it out: a name of 6 characters, a blank, then the latitude
// "ddd컈m.mmm'N" (or S) from column 8.
bool garlink_columns(const std::string& l) { return l.size() >= 20 && l[6] == ' ' && garlink_shape(l, 7, kGarlinkLat); }

// A coordinate token of a waypoint line: degrees, "�", minutes, "'" and the hemisphere letter
// (`letters`) last. Without its letter (a column shifted, a byte lost) the coordinate would read
// in the other hemisphere.
void garlink_coord(const std::string& t, const char* letters, const char* what)
{
    static const std::regex shape("[0-9]{1,3}\xB0[0-9]{1,2}(\\.[0-9]*)?'[A-Z]");
    if (!std::regex_match(t, shape) || std::strchr(letters, t.back()) == nullptr)
        throw Unusable{std::string(what) + " without its hemisphere"};
}

// Whether a text holds a latitude and longitude as a Garlink line lays them out
// ("047\xB012.345'N 008\xB012.345'E"): the rest of a line that holds it is another record run
// into it (a lost line break).
bool garlink_pos_in(const std::string& text)
{
    static const std::regex pos("[0-9]{3}\xB0[0-9]{2}\\.[0-9]+'[NS] +[0-9]{3}\xB0[0-9]{2}\\.[0-9]+'[EW]");
    return std::regex_search(text, pos);
}

}   // namespace

WpDecoded garlink_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    d.datum = lines.empty() ? std::string() : lines[0].text;
    if (!lines.empty() && garlink_pos_in(lines[0].text)) head_holds_record(d, 1);
    LastLineCheck tail(lines);
    record_lines(d, lines, 1, [&](std::string& rest, int line, long long end) {
        WpStep it = point_item(line, end);
        // a line laid out in the written columns (name in 1-6, the latitude from column 8) keeps
        // a name with a blank whole; other lines name the waypoint by their first word
        if (garlink_columns(rest)) {
            it.rec.name = rest.substr(0, 6);
            rest.erase(0, 7);
        } else {
            it.rec.name = core::str_token(rest, ' ');
        }
        const std::string lat = core::str_token(rest, ' ');
        const std::string lon = core::str_token(rest, ' ');
        garlink_coord(lat, "NS", "latitude");
        garlink_coord(lon, "EW", "longitude");
        // the date "yy.mm.dd" and the time "hh:nn" in their columns right after the longitude's
        // blank (the comment is taken from its column): a byte more or less before them shifts
        // the date and the comment
        if (!rest.empty() &&
            !(garlink_shape(rest, 0, "dd.dd.dd") &&
              (rest.size() == 8 || (garlink_shape(rest, 8, " dd:dd") && (rest.size() == 14 || rest[14] == ' ')))))
            throw Unusable{"date not in its columns"};
        // the day at 00:00:01; the day the receiver's time starts (1989-12-31) is the date
        // written for no time, and reads as none
        const int32_t t = rest.empty() ? 0 : garlink_time(rest, 1);
        it.rec.time = t == 1 ? 0 : t;
        it.rec.comment = free_text(vb::mid(rest, 16));
        if (garlink_pos_in(it.rec.comment)) left_over();   // the comment is free text, not a record
        // the date and time with the blank after them, as far as the line has them (the blanks
        // at its end included), as the file's other waypoint lines have them
        const std::string& raw = lines[size_t(line) - 1].text;
        const size_t kept = raw.find_last_not_of(' ') + 1;   // the taking of fields trims the end
        tail.parts(size_t(line) - 1, {garlink_reach(raw, kept - rest.size(), "dd.dd.dd dd:dd ")});
        it.pos = {"", lon, lat};
        d.items.push_back(std::move(it));
    });
    return d;
}

TrackDecoded garlink_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    d.first_pause = false;
    d.gap_rule = true;
    const std::vector<TextLine> lines = text_lines(bytes);
    d.datum = lines.empty() ? std::string() : lines[0].text;
    if (!lines.empty() && garlink_pos_in(lines[0].text)) head_holds_record(d, 1);
    d.title = "Garlink import";
    record_lines(d, lines, 1, [&](std::string& l, int line, long long end) {
        TrackStep it = track_item(line, end);
        // the fixed columns hold the hemisphere letters, the blanks between the fields, the date
        // and the time of day: a byte more or less before them would take a field from the wrong
        // columns (a longitude without its "W" is read as east, 00:00:30 as 00:00:03)
        if (!garlink_shape(l, 0, std::string(kGarlinkLat) + " " + kGarlinkLon + " dd.dd.dd dd:dd:dd") ||
            (l.size() > 43 && l[43] != ' '))
            throw Unusable{"fields not in their columns"};
        it.time = garlink_time(vb::mid(l, 27, 8), time_of_day(vb::mid(l, 36, 8)));
        it.pos = {"", vb::mid(l, 14, 12), vb::mid(l, 1, 12)};
        if (garlink_pos_in(vb::mid(l, 44))) left_over();   // a point after the time of day
        coord(it.pos.north, "latitude");
        coord(it.pos.east, "longitude");
        d.items.push_back(std::move(it));
    });
    return d;
}

// ---- Gardown ---------------------------------------------------------------------------------------
//
// The line layouts: the record type in columns 1-3 ("D  ", "W  ", "R  ", "WR ", "E  ", "T  "), the
// fields after it parted by blanks (a run of blanks is one separator). A waypoint line: the name
// (6 columns), the latitude "N47 12.3450" (hemisphere letter and degrees, minutes with at most
// four decimals), the longitude "E008 12.3450", the date "Mmm dd hh:mm:ss yyyy" (after four
// blanks), a blank and the comment (the blank written before an empty comment too). A track line:
// latitude, longitude and date as in the waypoint line. A route: "R  " with its number and its
// name (16 columns), a "WR " line per point with the point's name, "E  " with the number.

namespace {

// Puts `s` into `t` from position `at` (1-based), at most `len` characters, the length kept.
void put(std::string& t, size_t at, size_t len, const std::string& s)
{
    t.replace(at - 1, std::min({len, s.size()}), s.substr(0, std::min(len, s.size())));
}

// Latitude, longitude and time of a "W  " or "T  " line whose name (if any) was taken off.
void gardown_fields(std::string& rest, PosTexts& pos, std::string& when)
{
    // the minutes as written, "12.3450", four decimals at most: a digit more is one taken from
    // the blanks before the date (the date's words still read), and would move the point
    const auto minutes = [](const std::string& m) {
        const size_t point = m.find('.');
        if (point != std::string::npos && m.size() - point - 1 > 4) throw Unusable{"minutes wider than their field"};
        // decimal minutes, no other mark ("3'.7410" would read as minutes and seconds)
        if (m.empty() || m[0] == '-' || m[0] == '+' || !field::number(m)) throw Unusable{"minutes are no number"};
        return m;
    };
    std::string lat = core::str_token(rest, ' ');
    lat += "\xB0" + minutes(core::str_token(rest, ' '));
    std::string lon = core::str_token(rest, ' ');
    lon += "\xB0" + minutes(core::str_token(rest, ' '));
    // the degrees begin with their hemisphere letter: without it the coordinate would be read in
    // the other hemisphere
    const auto lettered = [](const std::string& t, std::string_view letters) {
        return letters.find(t[0]) != std::string_view::npos;
    };
    if (!lettered(lat, "NSns")) throw Unusable{"latitude without its hemisphere"};
    if (!lettered(lon, "EWew")) throw Unusable{"longitude without its hemisphere"};
    coord(lat, "latitude");
    coord(lon, "longitude");
    // the date's parts, each its own word (a run of blanks is one separator, as between the
    // other fields: a blank more or fewer before the month moves nothing)
    const std::string month = vb::ucase(core::str_token(rest, ' '));
    const std::string day = core::str_token(rest, ' ');
    const std::string clock = core::str_token(rest, ' ');
    const std::string year = core::str_token(rest, ' ');
    // the parts are cut to their places in the date text: a control byte past a part's place
    // would pass without a word
    if (control_byte_in(month + day + clock + year)) throw Unusable{"date holds a control byte"};
    // each part as the layout has it, and a day the month has: a part lost, cut or run into its
    // neighbour would give another date, or none, without a word
    static const std::regex day_shape("[0-9]{1,2}"), clock_shape("[0-9]{1,2}:[0-9]{2}:[0-9]{2}"),
        year_shape("[0-9]{4}");
    const int mo = month_word(month);
    if (mo == 0 || !std::regex_match(day, day_shape) || !std::regex_match(clock, clock_shape) ||
        !std::regex_match(year, year_shape))
        throw Unusable{"date not month, day, time and year"};
    // the year whole, within the receiver's time (the date keeps its last two digits: 2099
    // would read as 1999, 1950 as 2050)
    receiver_date(std::stoi(year), mo, std::stoi(day), time_of_day(clock));
    std::string t = "dd-MMM-yy hh:mm:ss";
    put(t, 4, 3, month);
    put(t, 1, 2, day);
    put(t, 11, 8, clock);
    put(t, 8, 2, vb::right(year, 2));
    when = t;
    pos = {"", lon, lat};
}

// Whether a text holds a latitude and longitude as a Gardown line lays them out
// ("N47 12.3450 E008 12.3450"): the rest of a line that holds it is another record run into it.
bool gardown_pos_in(const std::string& text)
{
    static const std::regex pos("[NS][0-9]{2} +[0-9]{2}\\.[0-9]+ +[EW][0-9]{3} +[0-9]{2}\\.[0-9]+");
    return std::regex_search(text, pos);
}

// Whether a waypoint's comment holds a route line run into it ("R  " and the route number).
bool gardown_route_in(const std::string& text)
{
    static const std::regex route("R  [0-9]+ ");
    return std::regex_search(text, route);
}

// The record types of a Gardown file.
bool gardown_type(const std::string& t)
{
    return t == "D  " || t == "W  " || t == "R  " || t == "WR " || t == "E  " || t == "T  ";
}

}   // namespace

WpDecoded gardown_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    bool named = false, any_known = false;
    std::vector<LineDiag> unknown;
    RouteCut open_route;      // the route since its "R  " line, until its "E  " line
    int nameless_route = 0;   // the line of a route line without its name, while no line follows
    LastLineCheck tail(lines);
    for (size_t li = 0; li < lines.size(); ++li) {
        const int number = int(li) + 1;
        const long long end = lines[li].end;
        const std::string type = vb::left(lines[li].text, 3);
        std::string rest = vb::mid(lines[li].text, 4);
        if (gardown_type(type)) any_known = true;
        else if (!empty_line(lines[li].text)) unknown.push_back({number, "unknown record"});
        if (!empty_line(lines[li].text)) nameless_route = 0;
        if (named && (type == "W  " || type == "WR ")) ++open_route.points;
        if (type == "D  ") {
            // the datum's name, and no record after it
            if (gardown_pos_in(rest)) head_holds_record(d, number);
            d.items.push_back(wp_item(WpStep::Datum, number, end, rest));
        } else if (type == "R  ") {
            // a route line before the end line of the route before it: that end line was lost; the
            // route before keeps its points, the line is told
            if (named) {
                d.bad.push_back({number, "route line before the end of the route before it"});
                d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            }
            // the route's number, a blank, then its name: a line that lacks the number, or whose
            // number runs into the name, is told and its route still taken with the name it holds
            const std::string whole = rest;
            const std::string route_number = core::str_token(rest, ' ');
            const size_t digits = route_number.find_first_not_of("0123456789");
            if (route_number.empty()) {
                d.bad.push_back({number, "route line without its number"});
            } else if (digits != std::string::npos) {
                d.bad.push_back(
                    {number, digits == 0 ? "route line without its number" : "route number run into the name"});
                rest = whole.substr(whole.find_first_not_of(' ') + digits);
            }
            // the name as written fills 16 columns: a record's type after them is a point line
            // run into the route line (the route is still taken, the line told)
            if (rest.size() > 16 && gardown_type(rest.substr(16, 3))) {
                d.bad.push_back({number, "fields left over (two lines run together?)"});
                rest.resize(16);
            }
            // a route without a name is kept under "_", as the other readers keep one
            named = true;
            if (blank(rest)) {
                rest = "_";
                nameless_route = number;
            }
            d.items.push_back(wp_item(WpStep::RouteStart, number, end, rest));
            open_route = RouteCut{vb::trim(rest), 0};
        } else if (type == "E  ") {
            // the route's number is the line's one field: more is the next line run into it (the
            // route still ends here)
            core::str_token(rest, ' ');
            if (!blank(rest)) d.bad.push_back({number, "fields left over (two lines run together?)"});
            d.items.push_back(wp_item(WpStep::RouteEnd, number, end));
            d.items.push_back(wp_item(WpStep::RouteStart, number, end));
            named = false;
        } else if (type == "W  ") {
            take_line(d, number, [&] {
                WpStep it = point_item(number, end);
                // a line laid out in the written columns (the name in 4-9, the latitude from
                // column 11) keeps a name with a blank whole; others name it by their first word
                if (rest.size() > 9 && rest[6] == ' ' && (rest[7] == 'N' || rest[7] == 'S') && rest[8] >= '0' &&
                    rest[8] <= '9') {
                    it.rec.name = rest.substr(0, 6);
                    rest.erase(0, 7);
                } else {
                    it.rec.name = core::str_token(rest, ' ');
                }
                gardown_fields(rest, it.pos, it.when);
                // the comment is free text, not a record
                if (gardown_pos_in(rest) || gardown_route_in(rest)) left_over();
                // the blank after the date, before the comment (the writer puts it there when the
                // comment is empty too), as the file's other waypoint lines have it
                const std::string& raw = lines[li].text;
                tail.parts(li, {!rest.empty() || raw.find_last_not_of(' ') + 1 < raw.size() ? size_t(1) : 0});
                it.rec.comment = vb::trim(rest);
                it.in_route = named;
                d.items.push_back(std::move(it));
            });
        } else if (type == "WR ") {
            // the written columns keep a name with a blank whole
            const bool columns = rest.size() <= 6 || rest[6] == ' ';
            const std::string name = core::pad_right((columns ? rest : core::str_token(rest, ' ')).substr(0, 6), 6);
            // the name is the line's one field: more is another line run into it
            if (!blank(columns ? vb::mid(rest, 7) : rest)) {
                d.bad.push_back({number, "fields left over (two lines run together?)"});
                continue;
            }
            if (named) d.items.push_back(wp_item(WpStep::RouteKey, number, end, name));
        }
    }
    // every route ends with its "E  " line: a file that ends before it was cut short after the
    // route's points, which are kept
    if (named) {
        d.items.push_back(wp_item(WpStep::RouteEnd, int(lines.size()), (long long)bytes.size(), {}, 1));
        // a route line that ends the file before its name was cut short within it
        if (nameless_route) {
            if (d.bad.empty() || d.bad.back().line != nameless_route)
                d.bad.push_back({nameless_route, "route line cut short"});
        } else {
            d.cut_route = open_route;
        }
    }
    foreign_lines_end(d, any_known, std::move(unknown));
    return d;
}

TrackDecoded gardown_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    d.first_pause = false;
    d.gap_rule = true;
    const std::vector<TextLine> lines = text_lines(bytes);
    bool any_known = false;
    std::vector<LineDiag> unknown;
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string type = vb::left(lines[li].text, 3);
        std::string rest = vb::mid(lines[li].text, 4);
        if (gardown_type(type)) any_known = true;
        else if (!empty_line(lines[li].text)) unknown.push_back({int(li) + 1, "unknown record"});
        TrackStep it = track_item(int(li) + 1, lines[li].end);
        if (type == "D  ") {
            if (gardown_pos_in(rest)) head_holds_record(d, int(li) + 1);
            it.kind = TrackStep::Datum;
            it.extra = rest;
            d.items.push_back(it);
            continue;
        }
        if (type != "T  ") continue;
        take_line(d, int(li) + 1, [&] {
            gardown_fields(rest, it.pos, it.when);
            if (gardown_pos_in(rest)) left_over();   // another point after the year
            d.items.push_back(it);
        });
    }
    foreign_lines_end(d, any_known, std::move(unknown));
    return d;
}

// ---- StreetAtlas -----------------------------------------------------------------------------------

void streetatlas_name_comment(std::string_view text, std::string& name, std::string& comment)
{
    comment = vb::ucase(vb::trim(std::string(text)));
    name = vb::left(comment, 6);
}

std::string streetatlas_key(std::string_view text)
{
    std::string name, comment;
    streetatlas_name_comment(text, name, comment);
    name.resize(6, ' ');
    if (!comment.empty() && comment[0] == '@') name += comment.substr(0, 4);
    return name;
}

// The line layout, fields separated by ",", one record a line, no head:
//
//   latitude , longitude , text (the rest of the line, commas included; a track point's may be empty)
//
// The coordinates are signed decimal degrees. The text follows the longitude's comma, so a line
// without that comma was cut short; a text that begins with a comma is the separator doubled, and
// one that holds a latitude and a longitude as a line begins is another record run into the line
// (streetatlas_text_read_as_damage, which the writers heed too).
//
// The text is free: a file cut inside a last line's text shows it only where the file's other
// texts are quoted and the last one lost its closing quote (streetatlas_closing_quote); a text
// cut after some of its characters otherwise reads as a shorter text.
namespace {

// A line's tail part (LastLineCheck): the closing quote of a quoted text.
size_t streetatlas_closing_quote(const std::string& text)
{
    const std::string t = vb::trim(text);
    return t.size() >= 2 && t.front() == '"' && t.back() == '"' ? 1 : 0;
}

PosTexts streetatlas_fields(std::string& rest)
{
    if (field_count(rest, ',') < 3) throw Unusable{"no text field (the line cut short?)"};
    PosTexts pos = deg_pair(rest);
    if (streetatlas_text_read_as_damage(rest)) left_over();
    return pos;
}

}   // namespace

WpDecoded streetatlas_wp_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    LastLineCheck tail(lines);
    record_lines(d, lines, 0, [&](std::string& rest, int line, long long end) {
        WpStep it = point_item(line, end);
        it.pos = streetatlas_fields(rest);
        tail.parts(size_t(line) - 1, {streetatlas_closing_quote(rest)});
        // as written, the text holds at least the blank between name and comment: a line that
        // ends right after the longitude's comma was cut short
        if (rest.empty()) throw Unusable{"no text (the line cut short?)"};
        std::string name, comment;
        streetatlas_name_comment(free_text(rest), name, comment);
        it.rec.comment = std::move(comment);
        it.rec.name = std::move(name);
        d.items.push_back(std::move(it));
    });
    return d;
}

bool streetatlas_text_read_as_damage(std::string_view text)
{
    // a text that begins with a number and a comma holds a coordinate's digits moved into it by a
    // comma inside a number ("4,.12345,8.54321,BRUNNE": 4 and .12345 read as the place;
    // "47.1,8,54321,BRUNNE": 8 as the longitude)
    const size_t comma = text.find(',');
    const bool number_first = comma != std::string_view::npos && is_number(text.substr(0, comma));
    return (!text.empty() && text[0] == ',') || number_first || deg_pair_in(text);
}

TrackDecoded streetatlas_track_decode(std::string_view bytes)
{
    TrackDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    LastLineCheck tail(lines);
    record_lines(d, lines, 0, [&](std::string& rest, int line, long long end) {
        TrackStep it = track_item(line, end);
        it.pos = streetatlas_fields(rest);
        tail.parts(size_t(line) - 1, {streetatlas_closing_quote(rest)});
        it.text = vb::trim(rest);
        d.items.push_back(std::move(it));
    });
    return d;
}

// ---- CORPSCON --------------------------------------------------------------------------------------

namespace {

// The ".geo" line: the name (padded to 20 columns), ",", the latitude, ",", the longitude. Each
// coordinate is three parts parted by blanks: the degrees (north and west; a minus sign before
// them for south and east), the minutes and the seconds (both under 60, which the position
// reading checks). A part too many or too few (a blank lost or doubled inside a part, two parts
// run together) is no coordinate. The ".utm" line: the name, ",", the easting, ",", the northing.
//
// The sign stands before the degrees alone ("-008 27 00.0"), or before each part that is not 0
// ("-008 -27 -00.0", the form that signs every part; a degree of 0 there may have lost its sign,
// "000 -27 -00.0", and the minutes keep it). Signs that disagree ("008 -27 00.0", "-008 -07 00.0")
// name no place.
//
// "45 30 15.5" -> "N45째30'15.5", "-008 -27 -00.0" with "WE" -> "E008째27'00.0".
std::string dms_text(std::string parts, const char* letters, const char* what)
{
    std::string p[3];
    bool minus[3] = {false, false, false}, nonzero[3] = {false, false, false};
    for (int k = 0; k < 3; ++k) {
        p[k] = core::str_token(parts, ' ');
        minus[k] = !p[k].empty() && p[k][0] == '-';
        if (minus[k]) p[k].erase(0, 1);
        if (p[k].empty()) throw Unusable{std::string(what) + " not degrees, minutes and seconds"};
        nonzero[k] = p[k].find_first_of("123456789") != std::string::npos;
    }
    if (!blank(parts)) throw Unusable{std::string(what) + " not degrees, minutes and seconds"};
    const bool neg = minus[0] || minus[1] || minus[2];
    const bool degrees_alone = !minus[1] && !minus[2];
    // (the form that signs every part signs a minute or second of 0 too: "-008 -07 00.0" is one
    // sign lost, not a place)
    const bool every_part = (minus[0] || !nonzero[0]) && minus[1] && minus[2];
    if (neg && !degrees_alone && !every_part) throw Unusable{std::string(what) + " with signs that disagree"};
    return letters[neg ? 1 : 0] + p[0] + "\xB0" + p[1] + "'" + p[2];
}

// The whole metres of an easting or northing: the text up to its first ".", given with seven
// digits. The grid reading takes a number of fewer digits as the leading digits of one of seven
// (a northing of 100 m would read as 1000 km); a field holds the metres themselves.
std::string whole(const std::string& t)
{
    std::string m = t.substr(0, t.find('.'));
    if (!m.empty() && m.size() < 7 && m.find_first_not_of("0123456789") == std::string::npos)
        m.insert(0, 7 - m.size(), '0');
    return m;
}

// Whether a text ends in a waypoint line's two coordinate fields as the writer writes them
// (",45 30 15.5,008 12 30.0" or ", 466726, 5260345"): a comment line that does holds a waypoint.
bool corpscon_record_in(const std::string& text)
{
    static const std::regex geo(",[ ]*-?[0-9]{1,3} [0-9]{1,2} [0-9.]+[ ]*,[ ]*-?[0-9]{1,3} [0-9]{1,2} [0-9.]+[ ]*$");
    static const std::regex utm(",[ ]*[0-9]+(\\.[0-9]*)?[ ]*,[ ]*[0-9]+(\\.[0-9]*)?[ ]*$");
    return std::regex_search(text, geo) || std::regex_search(text, utm);
}

// A head line's words in upper case, single blanks between them.
std::string corpscon_words(const std::string& t)
{
    std::string r;
    const std::string u = vb::ucase(vb::trim(t));
    for (core::Tokens w(u, ' '); !w.empty();) {
        const std::string_view word = w.next();
        if (word.empty()) continue;
        if (!r.empty()) r += ' ';
        r += word;
    }
    return r;
}

}   // namespace

WpDecoded corpscon_decode(std::string_view bytes)
{
    WpDecoded d;
    const std::vector<TextLine> lines = text_lines(bytes);
    std::string zone;
    bool south = false, started = false, zone_unclear = false;
    // Whether a waypoint line's first and second comma have a blank right after them (as the
    // ".utm" writer lays out its lines), and in how many of the file's waypoint lines they do.
    const auto blank_after = [](const std::string& l, int comma) {
        size_t at = std::string::npos;
        for (int c = 0; c <= comma; ++c) {
            at = l.find(',', at + 1);
            if (at == std::string::npos) return false;
        }
        return at + 1 < l.size() && l[at + 1] == ' ';
    };
    int waypoint_lines = 0, blanks_after[2] = {0, 0};
    for (const TextLine& t : lines) {
        if ((!t.text.empty() && t.text[0] == ';') || empty_line(t.text)) continue;
        ++waypoint_lines;
        for (int c = 0; c < 2; ++c) blanks_after[c] += blank_after(t.text, c);
    }
    LastLineCheck tail(lines);
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string& l = lines[li].text;
        if (!l.empty() && l[0] == ';') {
            // a comment line, unless a waypoint's line ran into it
            const bool record_in = corpscon_record_in(l);
            if (record_in) head_holds_record(d, int(li) + 1);
            // The head lines as this program writes them, each starting with ";": a lost line
            // break runs the next head line (or the first waypoint's line) into one of them. The
            // zone and the hemisphere are still taken from their own part of the line, so that the
            // later waypoints are not read in another zone or hemisphere.
            for (core::Tokens parts(std::string_view(l).substr(1), ';'); !parts.empty();) {
                const std::string part(parts.next());
                const int at = vb::instr(part, "UTM Zone");
                if (at > 0) {
                    zone = vb::trim(core::token_n(vb::mid(part, at + 11), ',', 1));
                    // a waypoint's name run into the zone ("32WPA"): the zone is its digits
                    if (record_in) zone = zone.substr(0, zone.find_first_not_of("0123456789"));
                    // an all-digit name run into it ("32001"): the zone is the number a zone can
                    // be (1 to 60) at its start, the line damaged
                    const size_t digits = std::min(zone.find_first_not_of("0123456789"), zone.size());
                    const double first_two = digits >= 2 ? vb::val(zone.substr(0, 2)) : 0;
                    if (digits > 2) {
                        // a zone of one digit is as possible as one of two (the "5" of "5001"
                        // as well as "50"): the name's field as written (6 characters and 14
                        // blanks up to the comma) tells which; without it the zone is unclear
                        size_t len = 1;
                        if (first_two >= 10 && first_two <= 60) {
                            const size_t field = vb::mid(part, at + 11).find(',');
                            const size_t by_columns = field == std::string::npos ? 0 : field - 20;
                            if (field != std::string::npos && field > 20 && by_columns <= 2) len = by_columns;
                            else zone_unclear = true;
                        } else if (first_two >= 1 && first_two <= 60) {
                            len = 2;
                        }
                        zone = zone.substr(0, len);
                        if (!record_in) head_holds_record(d, int(li) + 1);
                    }
                }
                // the hemisphere line this program adds to the head of a file of southern points
                // (that line itself: other comments may name hemispheres as they like), with a
                // waypoint's line perhaps run into it
                const std::string words = corpscon_words(part);
                auto says = [&](const std::string& w) {
                    return words == w || (record_in && words.rfind(w, 0) == 0);
                };
                if (says("HEMISPHERE = SOUTH")) south = true;
                else if (says("HEMISPHERE = NORTH")) south = false;
            }
            continue;
        }
        if (empty_line(l)) continue;   // a line of blanks or tabs is no waypoint
        if (!started) {
            started = true;
            d.items.push_back(wp_item(WpStep::Format, int(li) + 1, lines[li].end, {}, zone.empty() ? 2 : 3));
            // a zone without band letter: northern unless the head says southern (the band
            // letters N and M stand for the hemispheres; no more is read from them)
            if (!zone.empty() && zone.find_first_not_of("0123456789 ") == std::string::npos)
                zone = vb::trim(zone) + (south ? "M" : "N");
        }
        take_line(d, int(li) + 1, [&] {
            // in a zone the head does not tell for sure, no waypoint has a place
            if (zone_unclear && !zone.empty()) throw Unusable{"zone unclear"};
            std::string rest = l;
            const std::string name = core::str_token(rest, ',');
            const std::string raw_first = vb::trim(core::str_token(rest, ','));
            const std::string first = "0" + raw_first;
            const std::string second = vb::trim(core::str_token(rest, ','));
            // a waypoint line has three fields: more are the next line run into this one (the
            // seconds of its longitude may have taken the next name's digits)
            if (!blank(rest)) left_over();
            // an empty field after them is a field the layout does not have
            if (std::count(l.begin(), l.end(), ',') > 2) throw Unusable{"more fields than a waypoint line has"};
            // a comma that the file's other waypoint lines all follow with a blank: another byte
            // there is that blank replaced (a digit would join the number after it)
            for (int c = 0; c < 2; ++c)
                if (!blank_after(l, c) && waypoint_lines > 1 && blanks_after[c] == waypoint_lines - 1)
                    throw Unusable{"no blank after a comma"};
            WpStep it = point_item(int(li) + 1, lines[li].end);
            it.rec.name = vb::left(name, 6);
            it.rec.comment = name;
            coord(raw_first, "first coordinate");
            coord(second, "second coordinate");
            // only a part of a coordinate is read (the whole metres, the three parts of degrees,
            // minutes and seconds): a control byte elsewhere in it would pass without a word
            number_text(raw_first, "first coordinate");
            number_text(second, "second coordinate");
            if (zone.empty()) {
                // latitudes count north and longitudes west; a minus sign turns them south and east
                it.pos = {"", dms_text(second, "WE", "longitude"), dms_text(raw_first, "NS", "latitude")};
                // the longitude's parts as the file's other waypoint lines have them: the
                // degrees (of free width: there or not), the minutes as wide, the seconds' whole
                // part as wide and their decimals of free width (none, or a point with a digit
                // after it; a point alone is a cut)
                std::vector<size_t> widths;
                for (core::Tokens part(second, ' '); !part.empty();) {
                    const std::string_view p = part.next();
                    const size_t point = p.find('.');
                    if (widths.empty()) widths.push_back(p.empty() ? 0 : 1);
                    else if (widths.size() == 2 && point != std::string_view::npos)
                        widths.push_back(point + (point + 1 < p.size() ? 1 : 0));
                    else if (widths.size() == 2) widths.push_back(p.size() + 1);
                    else widths.push_back(p.size());
                }
                tail.parts(li, widths);
            } else {
                it.pos = {zone, whole(first), whole(second)};
            }
            d.items.push_back(std::move(it));
        });
    }
    return d;
}

}   // namespace formats
