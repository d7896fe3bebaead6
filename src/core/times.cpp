/*
 * Formats and parses the program's times: signed 32-bit seconds counted from time_base, which
 * day_value turns into day serials. The values 0 and kNoTime mean no time, and a negative value
 * means a date alone. A remainder of 0 or 1 within a day marks a date without a clock time; other
 * values get summer_time added before display. Output uses the user's short patterns, with month
 * and day names in the program's language. date_parse reads a receiver's text with a dashed
 * day-month-year field and an hours:minutes field, then converts it through receiver_year and
 * receiver_time_of.
 */
#include "core/times.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/numparse.h"
#include "core/timezones.h"
#include "core/tokenizer.h"
#include "platform/regional.h"
#include "platform/vb.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdlib>

namespace core {

namespace {

// Each entry takes four characters, so a match starts at a position p with p % 4 == 1; "MAJ" is
// found at p = 65, and (64 / 4) % 12 + 1 gives month 5.
const char* kMonths =
    "JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC,JAN,FEB,MAR,APR,MAJ,JUN,JUL,AUG,SEP,OKT,NOV,DEC,"
    "GEN,FEB,MAR,APR,MAG,GIU,LUG,AGO,SET,OTT,NOV,DIC,JAN,FEB,MAR,APR,MAJ,JUN,JUL,AUG,SEP,OKT,NOV,DEC,"
    "JAN,FEV,MAR,ABR,MAI,JUN,JUL,AGO,SET,OUT,NOV,DEZ,JAN,FEB,MAR,APR,MAI,JUN,JUL,AUG,SEP,OKT,NOV,DES,"
    "JAN,FEB,MAR,APR,MAI,JUN,JUL,AUG,SEP,OKT,NOV,DEZ,ENE,FEB,MAR,ABR,MAY,JUN,JUL,AGO,SEP,OCT,NOV,DEC,"
    "JAN,FEV,MAR,AVR,MAI,JUN,JUL,AOU,SEP,OCT,NOV,DEC";
// Three characters a month, English only, used to rebuild a text for date_parse.
const char* kMonthsEn = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

constexpr int32_t kNoTime = 2147483647;

struct Civil {
    QDate date;
    QTime time;
    bool has_time;
};

// has_time is false exactly at midnight, so such a value shows as a date without a clock.
Civil civil(double d)
{
    int y, mo, dd, h, mi, s;
    vb::date_split(d, y, mo, dd, h, mi, s);
    return {QDate(y, mo, dd), QTime(h, mi, s), h != 0 || mi != 0 || s != 0};
}

// The locale's short time pattern without seconds, or with seconds after the minutes.
QString time_pattern(bool seconds)
{
    QString p = QLocale().timeFormat(QLocale::ShortFormat);
    // Drops the seconds together with the separator before them: "HH:mm:ss" becomes "HH:mm", and
    // with seconds ":ss" is put back after the last 'm'.
    static const QRegularExpression sec(QStringLiteral("[^hHmaApPt ]*s+"));
    p.remove(sec);
    if (seconds) {
        qsizetype m = p.lastIndexOf(QLatin1Char('m'));
        if (m >= 0) p.insert(m + 1, QStringLiteral(":ss"));
    }
    return p.trimmed();
}

// Dates keep the user's patterns but name months and days in the program's language (German for
// language 0, English for 1), whatever the system's language.
QLocale names_locale()
{
    if (lang_akt == 0) return QLocale(QLocale::German, QLocale::Germany);
    if (lang_akt == 1) return QLocale(QLocale::English, QLocale::UnitedKingdom);
    // Any other language uses the system locale's names.
    return QLocale();
}

std::string date_text(const QDate& d)
{
    return platform::regional_text(d, names_locale(), QLocale().dateFormat(QLocale::ShortFormat));
}

std::string clock_text(const QTime& t, bool seconds)
{
    return platform::regional_text(t, QLocale(), time_pattern(seconds));
}

// For example, t = 86400 gives time_base + 1.
double day_value(int32_t t) { return time_base + double(t) / 86400.0; }

}   // namespace

std::string date_short(double date) { return date_text(civil(date).date); }

QDate date_short_parse(const QString& text)
{
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    QDate d = platform::regional_date(text, names_locale(), pattern);
    // Trying the program-language names first and then the system locale accepts month names in
    // either language.
    if (!d.isValid()) d = QLocale().toDate(text, QLocale::ShortFormat);
    // a pattern with a two-digit year: the parser puts it in the 1900s
    if (d.isValid() && pattern.contains(QLatin1String("yy")) && !pattern.contains(QLatin1String("yyyy")) &&
        d.year() >= 1900 && d.year() <= 1999)
        d = d.addYears(receiver_year(d.year() - 1900) - d.year());
    return d;
}

std::string time_short(double date) { return clock_text(civil(date).time, false); }

std::string date_general(double date)
{
    Civil c = civil(date);
    const std::string time = clock_text(c.time, true);
    // A value under one day in size is a clock time alone, without a date.
    if (std::fabs(date) < 1.0) return time;
    const std::string day = date_text(c.date);
    return c.has_time ? day + " " + time : day;
}

std::string time_text(int32_t t)
{
    if (t == 0 || t == kNoTime) return lang_text(1590);
    // For a negative t the date is time_base plus -t seconds, with no summer-time shift; t = -3 *
    // 86400 gives time_base + 3.
    if (t < 0) return date_short(time_base - double(t) / 86400.0);
    int r = t % 86400;
    // A remainder of 0 or 1 within a day marks a date alone, so 86401 prints only the date.
    if (r == 0 || r == 1) return date_short(day_value(t));
    double d = day_value(t);
    d += summer_time(d, 0);
    return date_short(d) + " " + time_short(d);
}

std::string time_text_general(int32_t t)
{
    if (t == 0 || t == kNoTime) return lang_text(1590);
    if (t < 0) return date_short(time_base - double(t) / 86400.0);
    double d = day_value(t);
    d += summer_time(d, 0);
    return date_general(d);
}

std::string time_kind_text(int32_t t)
{
    if (t == 0) return {};
    // The 64-bit negation keeps -t from overflowing for the lowest int32 value.
    if (t < 0) return lang_text(1600) + " (" + std::to_string((-int64_t(t)) % 86400) + ")";
    int r = t % 86400;
    return lang_text(r == 0 ? 1610 : r == 1 ? 1620 : 1630);
}

double time_to_date(int32_t t)
{
    double d = day_value(t);
    return d + summer_time(d, 0);
}

std::string dur_text(int32_t seconds)
{
    // The rest uses the absolute value in 64 bits; 90061 s gives days 1, hours 1, minutes 1, and
    // 3661 s gives "1:01" padded to eight characters.
    int32_t days = seconds / 86400;   // truncated toward zero
    int64_t rest = std::llabs(int64_t(seconds)) % 86400;
    int h = int(rest / 3600), m = int(rest / 60 % 60);
    if (days != 0) return pad_left(double(days), 2) + "d" + vb::format(h, "00") + ":" + vb::format(m, "00");
    return pad_left(std::to_string(h) + ":" + vb::format(m, "00"), 8);
}

int32_t date_parse(std::string_view text)
{
    // Positions are 1-based and 0 when missing. At least two characters must precede the colon and
    // the first dash, and the gap to the second dash leaves room for a three-letter month.
    long c = vb::instr(text, ":");
    long d1 = vb::instr(text, "-");
    if (c < 3 || d1 < 3) return 0;
    long d2 = vb::instr(d1 + 1, text, "-");
    if (d2 < d1 + 4) return 0;
    // The day is the two characters before the first dash, and the month the three characters
    // after it.
    double day = vb::val(vb::mid(text, d1 - 2, 2));
    if (day < 1 || day > 31) return 0;
    long p = vb::instr(kMonths, vb::ucase(vb::mid(text, d1 + 1, 3)));
    if (p == 0 || p % 4 != 1) return 0;
    int month = int((p - 1) / 4) % 12 + 1;
    // The year is the two digits after the second dash, from 0 to 99; receiver_year expands it.
    std::string ys = vb::mid(text, d2 + 1, 2);
    if (!is_numeric(ys)) return 0;
    double y = vb::val(ys);
    if (y < 0 || y > 99) return 0;
    const int year = receiver_year(int(std::nearbyint(y)));
    double hour = vb::val(vb::mid(text, c - 2, 2));
    if (hour < 0 || hour > 23) return 0;
    double minute = vb::val(vb::mid(text, c + 1, 2));
    if (minute < 0 || minute > 59) return 0;
    double sec = 10;
    // Seconds are optional after a second colon; a non-numeric or out-of-range value reads as 0.
    if (vb::mid(text, c + 3, 1) == ":") {
        std::string ss = vb::mid(text, c + 4, 2);
        sec = is_numeric(ss) ? vb::val(ss) : 0;
        if (sec < 0 || sec > 59) sec = 0;
    }
    double date = vb::date_serial(year, month, 1) + std::nearbyint(day) - 1;
    double tod = (std::nearbyint(hour) * 3600 + std::nearbyint(minute) * 60 + std::nearbyint(sec)) / 86400.0;
    // The seconds past time_base are rounded before receiver_time_of converts them.
    return receiver_time_of(std::nearbyint((date + tod - time_base) * 86400.0));
}

int32_t date_parse_en(std::string_view text)
{
    std::string ms = vb::left(text, 2);
    // A non-numeric month raises a type mismatch instead of returning 0.
    if (!is_numeric(ms)) vb::raise(vb::errTypeMismatch);
    double month = std::nearbyint(vb::val(ms));
    if (month < 1 || month > 12) return 0;
    // The text is rebuilt for date_parse: the day from characters 4 and 5, the month name from
    // kMonthsEn, and the rest from character 9 on; month 3 takes "MAR".
    std::string t = vb::mid(text, 4, 2) + "-" + vb::mid(kMonthsEn, long(month - 1) * 3 + 1, 3) + "-" + vb::mid(text, 9);
    return date_parse(t);
}

}   // namespace core
