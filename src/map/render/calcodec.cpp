#include "map/render/calcodec.h"

#include "platform/vb.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace map {

namespace {

constexpr int32_t lat_limit = 1073741824;   // 90 degrees in semicircles

struct Fault {
    int error;
    long at;
};

[[noreturn]] void fail(int error, long at) { throw Fault{error, at}; }

// The leading decimal number of a text: blanks before it, an optional sign, digits with "." as
// the decimal point and an optional exponent; it stops at the first character that cannot
// continue the number. No number reads 0.
double lead_num(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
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
    const std::string num(s.substr(start, end - start));
    const double v = std::strtod(num.c_str(), nullptr);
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

// Blank-separated fields: leading and trailing blanks and runs of blanks are ignored.
struct Fields {
    std::string_view s;
    size_t pos = 0;
    std::string_view next()
    {
        while (pos < s.size() && s[pos] == ' ') ++pos;
        const size_t b = pos;
        while (pos < s.size() && s[pos] != ' ') ++pos;
        return s.substr(b, pos - b);
    }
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

// Values the fit and the drawing cannot use: refused, wherever they come from.
void check_values(const CalFile& f, long at_size, long at_pts, long pts_step, long at_stretch, long at_edges)
{
    if (f.pic_w <= 0 || f.pic_h <= 0) fail(0, at_size);
    for (size_t i = 0; i < 2; ++i) {
        const CalPoint& p = f.pts[i];
        if (!std::isfinite(p.px) || !std::isfinite(p.py) || p.lat > lat_limit || p.lat < -lat_limit)
            fail(0, at_pts + long(i) * pts_step);
    }
    if (!std::isfinite(f.stretch) || f.stretch <= -100) fail(0, at_stretch);
    for (double e : f.edge)
        if (!std::isfinite(e)) fail(0, at_edges);
}

void decode_text(std::string_view bytes, CalFile& f)
{
    Lines in{bytes};
    if (in.next() != "Roamkit cal") {
        f.status = CalStatus::NotCal;
        return;
    }
    if (lead_num(in.next()) > cal_version) {
        f.status = CalStatus::TooNew;
        return;
    }
    f.title = std::string(in.next());
    {
        const long at = in.number + 1;
        Fields fl{in.next()};
        f.pic_w = to_long(lead_num(fl.next()), at);
        f.pic_h = to_long(lead_num(fl.s.substr(fl.pos)), at);
    }
    for (CalPoint& p : f.pts) {
        const long at = in.number + 1;
        Fields fl{in.next()};
        p.px = lead_num(fl.next());
        p.py = lead_num(fl.next());
        p.lat = to_long(lead_num(fl.next()), at);
        p.lon = to_long(lead_num(fl.next()), at);
        size_t rest = fl.pos;
        if (rest < fl.s.size()) ++rest;   // the blank after the fourth field
        p.wp_name = name6(fl.s.substr(std::min(rest, fl.s.size())));
    }
    // The line is read before its number is taken: the order in which a call's arguments are
    // worked out is open, and the fault would name the line before.
    const std::string_view stretch_line = in.next();
    f.stretch = to_single(lead_num(stretch_line), in.number);
    const std::string_view dpi_line = in.next();
    f.dpi = to_int(lead_num(dpi_line), in.number);
    const long at_edges = in.number + 1;
    if (in.more()) {
        Fields fl{in.next()};
        for (double& e : f.edge) e = lead_num(fl.next());
    }
    check_values(f, 4, 5, 1, 7, at_edges);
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
    check_values(f, 16, 24, 22, 0, 0);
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
