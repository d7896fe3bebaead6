#include "map/render/calcodec.h"

#include "geo/possible.h"
#include "platform/decimal.h"
#include "platform/vb.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace map {

namespace {

struct Fault {
    int error;
    long at;
};

[[noreturn]] void fail(int error, long at) { throw Fault{error, at}; }

// The length of the decimal number at the start of s: an optional sign, digits with "." as
// the decimal point (at least one digit) and an optional exponent; 0 when s starts with none.
size_t num_len(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t ed = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++ed;
        if (ed > 0) end = j;
    }
    return end;
}

// The leading decimal number of a text after its blanks; it stops at the first character that
// cannot continue the number. No number reads 0.
double lead_num(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.remove_prefix(i);
    const size_t len = num_len(s);
    if (len == 0) return 0;
    const double v = vb::decimal_value(s.substr(0, len));
    return v == 0 ? 0.0 : v;   // no negative zero
}

// A number into a 32-bit or 16-bit integer (halves to even) or a 32-bit float, with the
// overflow error of the runtime.
int32_t to_long(double v, long at)
{
    try {
        return vb::clng(v);
    } catch (const vb::Error&) {
        fail(vb::errOverflow, at);
    }
}
int16_t to_int(double v, long at)
{
    try {
        return vb::cint(v);
    } catch (const vb::Error&) {
        fail(vb::errOverflow, at);
    }
}
float to_single(double v, long at)
{
    if (std::isnan(v) || std::fabs(v) > FLT_MAX) fail(vb::errOverflow, at);
    return float(v);
}

// The number of a whole field: the field is a number (num_len) and nothing else. A number
// beyond a double reads as an infinity, which the range checks refuse.
bool field_num(std::string_view f, double& v)
{
    if (f.empty() || num_len(f) != f.size()) return false;
    v = lead_num(f);
    return true;
}

// One line of the text form, split into its blank-separated fields (leading and trailing blanks
// and runs of blanks ignored). Every field of the file is read through here: a line with fewer
// or more fields than it holds, or a field that is no number, is refused naming its line, so
// that a line of another layout (a third calibration point where the stretch belongs) is never
// taken for the value of its place.
class Line {
public:
    Line(std::string_view s, long at) : s_(s), at_(at)
    {
        size_t pos = 0;
        for (;;) {
            while (pos < s.size() && s[pos] == ' ') ++pos;
            if (pos == s.size()) break;
            const size_t b = pos;
            while (pos < s.size() && s[pos] != ' ') ++pos;
            fields_.push_back({b, pos});
        }
    }
    long at() const { return at_; }
    size_t count() const { return fields_.size(); }
    // The line holds exactly n fields (at least `lo` and at most `hi` for the range form).
    void fields(size_t lo, size_t hi) const
    {
        if (count() < lo || count() > hi) fail(0, at_);
    }
    void fields(size_t n) const { fields(n, n); }
    double num(size_t k) const
    {
        double v = 0;
        if (k >= count() || !field_num(field(k), v)) fail(0, at_);
        return v;
    }
    // The text after field k and the one blank that ends it.
    std::string_view rest_after(size_t k) const
    {
        size_t b = fields_.at(k).second;
        if (b < s_.size()) ++b;
        return s_.substr(b);
    }

private:
    std::string_view field(size_t k) const { return s_.substr(fields_[k].first, fields_[k].second - fields_[k].first); }
    std::string_view s_;
    long at_;
    std::vector<std::pair<size_t, size_t>> fields_;
};

// Text lines, each ending at a CR or a CR LF (or at the end of the file).
struct Lines {
    std::string_view s;
    size_t pos = 0;
    long number = 0;
    bool more() const { return pos < s.size(); }
    std::string_view next()
    {
        ++number;
        if (!more()) fail(vb::errInputPastEnd, number);
        const size_t cr = s.find('\r', pos);
        const size_t end = cr == std::string_view::npos ? s.size() : cr;
        std::string_view line = s.substr(pos, end - pos);
        pos = end;
        if (pos < s.size()) {
            ++pos;
            if (pos < s.size() && s[pos] == '\n') ++pos;
        }
        return line;
    }
};

std::string name6(std::string_view s)
{
    std::string r(s.substr(0, 6));
    r.resize(6, ' ');
    return r;
}

// The next line of the file as fields, numbered from 1. The line is read before its number is
// taken: the order in which a call's arguments are worked out is open, and the fault would name
// the line before.
Line next_line(Lines& in)
{
    const std::string_view s = in.next();
    return Line(s, in.number);
}

bool point_usable(const CalPoint& p)
{
    return std::isfinite(p.px) && std::isfinite(p.py) && geo::semi_possible(p.lat, p.lon);
}

// Each line is checked for what it holds, in the order of the file, so the first line that
// is wrong is the one named.
void decode_text(std::string_view bytes, CalFile& f)
{
    Lines in{bytes};
    if (in.next() != "Roamkit cal") {
        f.status = CalStatus::NotCal;
        return;
    }
    {
        // the version: one number, or nothing (read as the current version)
        const Line l = next_line(in);
        l.fields(0, 1);
        if (l.count() == 1 && l.num(0) > cal_version) {
            f.status = CalStatus::TooNew;
            return;
        }
    }
    f.title = std::string(in.next());
    {
        const Line l = next_line(in);   // width and height
        l.fields(2);
        f.pic_w = to_long(l.num(0), l.at());
        f.pic_h = to_long(l.num(1), l.at());
        if (f.pic_w <= 0 || f.pic_h <= 0) fail(0, l.at());
    }
    for (CalPoint& p : f.pts) {
        // px, py, latitude, longitude; the rest of the line after the fourth field's blank is
        // the waypoint name (it may hold blanks or be missing)
        const Line l = next_line(in);
        l.fields(4, std::string_view::npos);
        p.px = l.num(0);
        p.py = l.num(1);
        p.lat = to_long(l.num(2), l.at());
        p.lon = to_long(l.num(3), l.at());
        p.wp_name = name6(l.rest_after(3));
        if (!point_usable(p)) fail(0, l.at());
    }
    {
        const Line l = next_line(in);
        l.fields(1);
        f.stretch = to_single(l.num(0), l.at());
        if (f.stretch <= -100) fail(0, l.at());
    }
    {
        const Line l = next_line(in);
        l.fields(1);
        f.dpi = to_int(l.num(0), l.at());
    }
    if (in.more()) {
        // the four edges; a missing one is 0 (not set)
        const Line l = next_line(in);
        l.fields(0, 4);
        for (size_t k = 0; k < l.count(); ++k) {
            f.edge[k] = l.num(k);
            if (!std::isfinite(f.edge[k])) fail(0, l.at());
        }
    }
    // Nothing follows the edges but empty lines.
    while (in.more()) {
        const Line l = next_line(in);
        if (l.count() != 0) fail(cal_fault_extra_line, l.at());
    }
    f.status = CalStatus::Ok;
}

int32_t le32(std::string_view b, size_t at)
{
    if (at + 4 > b.size()) fail(vb::errInputPastEnd, long(at));
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
    return int32_t(v);
}
int16_t le16(std::string_view b, size_t at)
{
    if (at + 2 > b.size()) fail(vb::errInputPastEnd, long(at));
    return int16_t(uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)));
}

void decode_binary(std::string_view b, CalFile& f)
{
    f.binary = true;
    if (le16(b, 14) > cal_version) {
        f.status = CalStatus::TooNew;
        return;
    }
    f.pic_w = le32(b, 16);
    f.pic_h = le32(b, 20);
    for (size_t i = 0; i < 2; ++i) {
        const size_t at = 24 + 22 * i;
        CalPoint& p = f.pts[i];
        p.px = le32(b, at);
        p.py = le32(b, at + 4);
        p.lat = le32(b, at + 8);
        p.lon = le32(b, at + 12);
        if (at + 22 > b.size()) fail(vb::errInputPastEnd, long(at + 16));
        p.wp_name = std::string(b.substr(at + 16, 6));
    }
    f.dpi = le16(b, 68);
    const int16_t n = le16(b, 70);
    if (n < 0) fail(0, 70);
    if (72 + size_t(n) > b.size()) fail(vb::errInputPastEnd, 72);
    f.title = std::string(b.substr(72, size_t(n)));
    // the values the fit and the drawing cannot use (the binary form has no stretch or edges)
    if (f.pic_w <= 0 || f.pic_h <= 0) fail(0, 16);
    for (size_t i = 0; i < 2; ++i)
        if (!point_usable(f.pts[i])) fail(0, long(24 + 22 * i));
    f.status = CalStatus::Ok;
}

}   // namespace

CalFile cal_decode(std::string_view bytes)
{
    CalFile f;
    try {
        if (bytes.substr(0, 14) == "Roamkit mapcal") decode_binary(bytes, f);
        else decode_text(bytes, f);
    } catch (const Fault& x) {
        CalFile d;
        d.binary = f.binary;
        d.status = CalStatus::Damaged;
        d.fault_error = x.error;
        d.fault_at = x.at;
        return d;
    }
    return f;
}

std::string cal_title_line(std::string_view title)
{
    std::string out;
    out.reserve(title.size());
    for (size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        if (c == '\r' && i + 1 < title.size() && title[i + 1] == '\n') ++i;
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

std::string cal_encode(const CalFile& f)
{
    const std::string nl = "\r\n";
    std::string out = "Roamkit cal" + nl + std::to_string(cal_version) + nl + cal_title_line(f.title) + nl;
    out += std::to_string(f.pic_w) + " " + std::to_string(f.pic_h) + nl;
    for (const CalPoint& p : f.pts)
        out += vb::format(p.px, "0.0") + " " + vb::format(p.py, "0.0") + " " + std::to_string(p.lat) + " " +
               std::to_string(p.lon) + " " + name6(p.wp_name) + nl;
    out += vb::format(double(f.stretch), "0.0") + nl + std::to_string(f.dpi) + nl;
    for (double e : f.edge) out += vb::str(e) + "  ";
    return out + nl;
}

}   // namespace map
