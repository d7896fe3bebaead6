#include "core/lang.h"
#include "core_env.h"
#include "platform/vb.h"
#include "support/scripted.h"

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

using namespace core;

namespace {

class Zones : public test::CoreEnv {};

double at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return vb::date_serial(y, mo, d) + vb::time_serial(h, mi, s);
}

// The offset in force in whole seconds.
long offset_s(double date) { return std::lround(summer_time(date) * 86400.0); }

TEST_F(Zones, SummerTimeRulesSwitchAtTheirHour)
{
    struct Case {
        const char* zone;
        double date;
        long hours_x2;   // offset in half hours
    };
    const std::vector<Case> cases = {
        {"+1 L3 L10", at(2001, 3, 25, 0, 59, 59), 2},
        {"+1 L3 L10", at(2001, 3, 25, 1, 0), 4},
        {"+1 L3 L10", at(2001, 10, 28, 0, 59, 59), 4},
        {"+1 L3 L10", at(2001, 10, 28, 1, 0), 2},
        // the first Sunday of April 2001 is the 1st itself
        {"-5 F4 L10", at(2001, 4, 1, 6, 59, 59), -10},
        {"-5 F4 L10", at(2001, 4, 1, 7, 0), -8},
        {"-5 F4 L10", at(2001, 10, 28, 7, 0), -10},
        // southern zone: summer time over the turn of the year
        {"+10 L10 L3", at(2001, 1, 15, 12, 0), 22},
        {"+10 L10 L3", at(2001, 3, 24, 15, 59, 59), 22},
        {"+10 L10 L3", at(2001, 3, 24, 16, 0), 20},
        {"+10 L10 L3", at(2001, 6, 15, 12, 0), 20},
        {"+10 L10 L3", at(2001, 10, 27, 16, 0), 22},
        {"+0", at(2001, 7, 1, 12, 0), 0},
        {"", at(2001, 7, 1, 12, 0), 0},
        {"Berlin", at(2001, 7, 1, 12, 0), 0},
        {"+5.5", at(2001, 7, 1, 12, 0), 11},
        {"+1 l3 l10", at(2001, 7, 1, 12, 0), 4},
        {"+1 L3 L3", at(2001, 1, 1, 0, 0), 4},   // equal dates: summer time all year
        {"+1 L3 L3", at(2001, 7, 1, 0, 0), 4},
        // third and second Sundays: 2001-04-01 is a Sunday, 2001-05-01 a Tuesday
        {"+0 T4 L10", at(2001, 4, 15, 1, 59, 59), 0},
        {"+0 T4 L10", at(2001, 4, 15, 2, 0), 2},
        {"+0 S5 L10", at(2001, 5, 13, 1, 59, 59), 0},
        {"+0 S5 L10", at(2001, 5, 13, 2, 0), 2},
        {"+0 T5 L10", at(2001, 5, 20, 2, 0), 2},
        {"+0 T5 L10", at(2001, 5, 20, 1, 59, 59), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + vb::cstr(c.date));
        zone_list = c.zone;
        EXPECT_EQ(offset_s(c.date), c.hours_x2 * 1800);
    }
    zone_list = "+1 L3 L10";
    EXPECT_EQ(summer_time(at(2001, 3, 25, 1, 0)), double(2.0f / 24.0f));   // a 32-bit float
}

TEST_F(Zones, NewYearRecomputesTheDates)
{
    zone_list = "+1 L3 L10";
    EXPECT_EQ(offset_s(at(2001, 3, 25, 1, 0)), 7200);
    EXPECT_EQ(dst_state.year, 2001);
    // 2002: the last Sunday of March is the 31st
    EXPECT_EQ(offset_s(at(2002, 3, 25, 1, 0)), 3600);
    EXPECT_EQ(offset_s(at(2002, 3, 31, 1, 0)), 7200);
    EXPECT_EQ(dst_state.year, 2002);
}

// The built-in zones against the time-zone database, for the years of the fixture.
TEST_F(Zones, PresetsAgreeWithZdump)
{
    const std::map<std::string, std::string> preset = {
        {"Europe/Berlin", zone_presets[1]},
        {"Europe/London", zone_presets[2]},
        {"America/New_York", zone_presets[3]},
        {"Australia/Sydney", zone_presets[4]},
    };
    const std::map<std::string, int> month = {{"Jan", 1}, {"Feb", 2},  {"Mar", 3},  {"Apr", 4},
                                              {"May", 5}, {"Jun", 6},  {"Jul", 7},  {"Aug", 8},
                                              {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
    struct Row {
        std::string zone;
        int y, mo, d, h, mi, s;
        long gmtoff;
    };
    std::vector<Row> rows;
    std::istringstream in(test::read_fixture("zdump_presets_2024_2027.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream l(line);
        Row r;
        std::string wday, mon, hms, ut, gmt;
        l >> r.zone >> wday >> mon >> r.d >> hms >> r.y >> ut;
        r.mo = month.at(mon);
        std::sscanf(hms.c_str(), "%d:%d:%d", &r.h, &r.mi, &r.s);
        gmt = line.substr(line.find("gmtoff=") + 7);
        r.gmtoff = std::stol(gmt);
        rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 64u);
    int checked = 0;
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        const Row& before = rows[i];
        const Row& after = rows[i + 1];
        ASSERT_EQ(before.zone, after.zone);
        SCOPED_TRACE(after.zone + " " + std::to_string(after.y) + "-" + std::to_string(after.mo) + "-" +
                     std::to_string(after.d));
        zone_list = preset.at(after.zone);
        bool ending = after.gmtoff < before.gmtoff;
        // Summer time switches at 02:00 local standard time. London switches at 01:00 standard
        // time and New York ends at 01:00 standard time: there the switch comes one hour later.
        int lag = (after.zone == "Europe/London" || (after.zone == "America/New_York" && ending)) ? 3600 : 0;
        double t = at(after.y, after.mo, after.d, after.h, after.mi, after.s);
        EXPECT_EQ(offset_s(t - 1.0 / 86400), before.gmtoff);
        EXPECT_EQ(offset_s(t + lag / 86400.0 - 1.0 / 86400), before.gmtoff);
        EXPECT_EQ(offset_s(t + lag / 86400.0), after.gmtoff);
        ++checked;
    }
    EXPECT_EQ(checked, 32);
    // mid-season checks
    zone_list = zone_presets[3];
    EXPECT_EQ(offset_s(at(2026, 7, 1, 12, 0)), -4 * 3600);
    EXPECT_EQ(offset_s(at(2026, 12, 1, 12, 0)), -5 * 3600);
    zone_list = zone_presets[4];
    EXPECT_EQ(offset_s(at(2026, 1, 1, 12, 0)), 11 * 3600);
    EXPECT_EQ(offset_s(at(2026, 7, 1, 12, 0)), 10 * 3600);
    zone_list = zone_presets[0];
    EXPECT_EQ(offset_s(at(2026, 7, 1, 12, 0)), 0);
}

TEST_F(Zones, BadRulesAreReportedOncePerZoneAndYear)
{
    test::Scripted s;
    s.box(lang_text(1830, "L13"), platform::vbOK, true);
    zone_list = "+1 L13 L10";
    EXPECT_EQ(offset_s(at(2001, 7, 1, 12, 0)), 3600);
    EXPECT_EQ(offset_s(at(2001, 1, 1, 12, 0)), 3600);   // same zone and year: no second message
    EXPECT_EQ(dst_state.mode, 0);

    s.box(lang_text(1830, ""), platform::vbOK, true);   // no end rule
    zone_list = "+1 L3";
    EXPECT_EQ(offset_s(at(2001, 7, 1, 12, 0)), 3600);

    s.box(lang_text(1830, "F99999999999"), platform::vbOK, true);
    zone_list = "+1 L3 F99999999999";
    EXPECT_EQ(offset_s(at(2001, 7, 1, 12, 0)), 3600);

    s.box(lang_text(1830, "L13"), platform::vbOK, true);   // a new year computes again
    zone_list = "+1 L13 L10";
    EXPECT_EQ(offset_s(at(2002, 7, 1, 12, 0)), 3600);
    EXPECT_EQ(s.styles, (std::vector<int>{platform::vbCritical, platform::vbCritical, platform::vbCritical,
                                          platform::vbCritical}));
}

// A list whose times alternate between two years computes the dates anew at every change of
// year; the message of a bad rule came each time (100 boxes for 100 waypoints). Once per zone and
// year now.
TEST_F(Zones, ABadRuleIsToldOncePerZoneAndYearWhateverTheOrderOfTheDates)
{
    test::Scripted s;
    s.box(lang_text(1830, "L13"), platform::vbOK, true).box(lang_text(1830, "L13"), platform::vbOK, true);
    zone_list = "+1 L3 L13";
    for (int i = 0; i < 100; ++i) EXPECT_EQ(offset_s(at(2001 + i % 2, 7, 1, 12, 0)), 3600);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(s.shown.size(), 2u);
}

// An offset beyond the float range ("+1e39") became an infinite offset, and every time text an
// "Overflow" (sorting by age emptied the list). Offsets outside -12 to +14 hours are no zone's:
// such a zone counts as UTC and is told once per zone and year.
TEST_F(Zones, OffsetsNoZoneHasCountAsUtcAndAreToldOnce)
{
    struct Case {
        const char* zone;
        bool ok;
    } cases[] = {{"+1e39", false}, {"1e400 L3 L10", false}, {"+15", false}, {"-12.5", false}, {"+14.5 L3 L10", false},
                 {"-12", true},    {"+14", true},           {"+5.5", true}, {"", true},       {"Berlin", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(zone_offset_ok(c.zone), c.ok);
        if (c.ok) continue;
        test::Scripted s;
        s.box(lang_text(9601, c.zone, "+0"), platform::vbOK, true);
        zone_list = c.zone;
        EXPECT_EQ(offset_s(at(2001, 7, 1, 12, 0)), 0);
        EXPECT_EQ(offset_s(at(2001, 1, 1, 12, 0)), 0);
        EXPECT_EQ(dst_state.mode, 0);
        EXPECT_TRUE(s.done());
    }
}

TEST_F(Zones, DescriptionOfTheZone)
{
    test::Scripted s;
    const std::string crlf = "\r\n";
    // summer: the second line is marked
    s.box("Normalzeit: UTC +1" + crlf + "Sommerzeit: UTC +2   <== jetzt" + crlf + crlf +
              "Sommerzeit 2001: vom 25.03. bis 28.10.",
          platform::vbOK, true);
    // winter: the first line is marked
    s.box("Normalzeit: UTC -5   <== jetzt" + crlf + "Sommerzeit: UTC -4" + crlf + crlf +
              "Sommerzeit 2001: vom 01.04. bis 28.10.",
          platform::vbOK, true);
    s.box("Zeitzone UTC +5.5, keine Sommerzeit", platform::vbOK, true);
    s.box("Zeitzone UTC +0, keine Sommerzeit", platform::vbOK, true);
    zone_list = "+1 L3 L10";
    summer_time(at(2001, 7, 1, 12, 0), -1);
    zone_list = "-5 F4 L10";
    summer_time(at(2001, 12, 1, 12, 0), -1);
    zone_list = "+5.5";
    summer_time(at(2001, 12, 1, 12, 0), -1);
    zone_list = "+0";
    summer_time(at(2001, 12, 1, 12, 0), -1);
    EXPECT_EQ(s.styles, (std::vector<int>(4, platform::vbExclamation)));
}

}   // namespace
