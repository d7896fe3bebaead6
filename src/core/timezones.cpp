#include "core/timezones.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>
#include <set>
#include <tuple>

namespace core {

namespace {

// Rounds halves to even without the overflow check (an absurd offset must not throw).
double round_even(double x) { return std::nearbyint(x); }

// The faults already told, by zone text, year and message: the dates are computed anew whenever
// the year changes (a list whose times alternate between two years), the message comes once.
std::set<std::tuple<std::string, int, int>> told;

void tell_once(int text, const std::string& arg, const std::string& arg2 = {})
{
    if (!told.emplace(dst_state.zone, dst_state.year, text).second) return;
    platform::msgbox(arg2.empty() ? lang_text(text, arg) : lang_text(text, arg, arg2), platform::vbCritical);
}

// The leading number of a zone text; a number beyond the range of numbers is NaN here.
double zone_hours(const std::string& zone)
{
    std::string z = zone;
    try {
        return vb::val(str_token(z, ' '));
    } catch (const vb::Error&) {
        return std::nan("");
    }
}

// The Sunday a rule names in `year`; false (and the message) for a rule without a valid month.
bool rule_date(const std::string& rule, int year, double& date)
{
    std::string r = vb::trim(rule);
    double m = 0;
    try {
        m = vb::val(vb::mid(r, 2));
    } catch (const vb::Error&) {
        m = 0;   // beyond the range of numbers: no month
    }
    double month = std::fabs(m) < 1e6 ? round_even(m) : 0;
    if (r.empty() || month < 1 || month > 12) {
        tell_once(1830, rule);
        return false;
    }
    char letter = vb::ucase(vb::left(r, 1))[0];
    double first = vb::date_serial(year, int(month), 1);
    int w = vb::weekday(first);
    switch (letter) {
    case 'L': {
        double last = vb::date_serial(year, int(month) + 1, 0);
        date = last - vb::weekday(last) + 1;
        break;
    }
    case 'T': date = w == 1 ? first + 14 : first + 22 - w; break;
    case 'S': date = w == 1 ? first + 7 : first + 15 - w; break;
    default: date = w == 1 ? first : first + 8 - w; break;
    }
    return true;
}

void compute(double date)
{
    DstState& s = dst_state;
    s.valid = true;
    s.zone = zone_list;
    s.year = vb::year(date);
    s.mode = 0;
    std::string z = zone_list;
    const double hours = zone_hours(z);
    str_token(z, ' ');
    // An offset no zone has ("+1e39" would be an infinite float and every time text an
    // overflow) counts as UTC, without summer time.
    if (!zone_offset_ok(zone_list)) {
        s.hours = 0;
        tell_once(9601, zone_list, "+0");
        return;
    }
    s.hours = float(hours);
    std::string start_rule = str_token(z, ' ');
    if (vb::trim(start_rule).empty()) return;
    double start, end;
    if (!rule_date(start_rule, s.year, start)) return;
    std::string end_rule = str_token(z, ' ');
    if (!rule_date(end_rule, s.year, end)) return;
    s.mode = start < end ? 1 : -1;
    double shift = round_even(double(s.hours - 2.0f)) / 24.0;
    s.start = start - shift;
    s.end = end - shift;
}

// Compared in whole seconds, so that an instant computed on another path compares alike.
long long seconds_of(double date) { return std::llround(date * 86400.0); }

bool in_summer(double date)
{
    const DstState& s = dst_state;
    long long d = seconds_of(date), start = seconds_of(s.start), end = seconds_of(s.end);
    if (s.mode == 1) return start <= d && d < end;
    if (s.mode == -1) return d >= start || d < end;
    return false;
}

std::string day_month(double date)
{
    int y, mo, d, h, mi, sec;
    vb::date_split(date, y, mo, d, h, mi, sec);
    return vb::format(d, "00") + "." + vb::format(mo, "00") + ".";
}

void describe(double date, bool summer)
{
    const DstState& s = dst_state;
    std::string h = zone_hours_text(s.hours);
    std::string m;
    if (s.mode != 0) {
        m = lang_text(1840, h);
        if (!summer) m = lang_text(1850, m);
        m += crlf + lang_text(1860, zone_hours_text(s.hours + 1.0f));
        if (summer) m = lang_text(1850, m);
        double shift = round_even(double(s.hours - 2.0f)) / 24.0;
        m += crlf + crlf + lang_text(1870, vb::str(s.year), day_month(s.start + shift), day_month(s.end + shift));
    } else {
        m = lang_text(1880, h);
    }
    platform::msgbox(m, platform::vbExclamation, lang_text(1890));
}

}   // namespace

bool zone_offset_ok(const std::string& zone)
{
    const double h = zone_hours(zone);
    return h >= zone_hours_min && h <= zone_hours_max;
}

std::string zone_hours_text(float hours)
{
    std::string t = vb::cstr_single(hours);
    return hours >= 0 ? "+" + t : t;
}

double summer_time(double date, int msg_flag)
{
    if (!dst_state.valid || zone_list != dst_state.zone || vb::year(date) != dst_state.year) compute(date);
    bool summer = in_summer(date);
    float offset = (dst_state.hours + (summer ? 1.0f : 0.0f)) / 24.0f;
    if (msg_flag != 0) describe(date, summer);
    return double(offset);
}

void timezones_reset()
{
    zone_text.clear();
    zone_list.clear();
    dst_state = DstState{};
    told.clear();
}

}   // namespace core
