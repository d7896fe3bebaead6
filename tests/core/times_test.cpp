// Receiver times. Expected receiver times were counted with Python's datetime from 1989-12-31.
#include "core/globals.h"
#include "core/times.h"
#include "core_env.h"
#include "core/lang.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <climits>
#include <vector>

using namespace core;

namespace {

class Times : public test::CoreEnv {};

constexpr int32_t kDay = 352684800;   // 2001-03-05 00:00:00 UTC

TEST_F(Times, TimeTextsInTheListZone)
{
    zone_list = "+1 L3 L10";
    struct Case {
        int32_t t;
        const char* text;
        const char* general;
        const char* kind;
    };
    const std::vector<Case> cases = {
        {0, "keine Zeit", "keine Zeit", ""},
        {INT32_MAX, "keine Zeit", "keine Zeit", "Datum und Uhrzeit"},
        // whole days and the day of reception: the date only, not shifted
        {kDay, "05.03.01", "05.03.01 01:00:00", "Datum"},
        {kDay + 1, "05.03.01", "05.03.01 01:00:01", "Empfangsdatum"},
        {kDay + 2, "05.03.01 01:00", "05.03.01 01:00:02", "Datum und Uhrzeit"},
        {kDay - 1800, "05.03.01 00:30", "05.03.01 00:30:00", "Datum und Uhrzeit"},   // across midnight
        {362923200, "01.07.01 14:00", "01.07.01 14:00:00", "Datum und Uhrzeit"},     // summer time
        // mean of 5 waypoints whose latest time lies on 2001-03-05
        {-(kDay + 5), "05.03.01", "05.03.01", "Mittelwert (5)"},
        {INT32_MIN, "18.01.58", "18.01.58", "Mittelwert (11648)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(time_text(c.t), c.text);
        EXPECT_EQ(time_text_general(c.t), c.general);
        EXPECT_EQ(time_kind_text(c.t), c.kind);
    }
    EXPECT_DOUBLE_EQ(time_to_date(kDay + 2), vb::date_serial(2001, 3, 5) + (2.0 / 86400 + double(1.0f / 24.0f)));
    zone_list = "+0";
    EXPECT_EQ(time_text_general(kDay), "05.03.01");
    EXPECT_EQ(time_text_general(kDay + 45010), "05.03.01 12:30:10");
}

TEST_F(Times, LocaleFormats)
{
    zone_list = "+0";
    struct Case {
        QLocale locale;
        const char* text;
        const char* general;
    };
    const std::vector<Case> cases = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/01 12:30 PM", "3/5/01 12:30:10 PM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/03/2001 12:30", "05/03/2001 12:30:10"},
        // the system's pattern names the month: in the program's language (German here)
        {QLocale::c(), "5 M\xE4rz 2001 12:30", "5 M\xE4rz 2001 12:30:10"},
        // digits, direction marks and AM/PM words the program's text cannot hold: the ASCII form
        // of the locale's pattern ("d/M/yyyy h:mm AP", "yyyy/M/d H:mm")
        {QLocale("ar_EG"), "5/3/2001 12:30 PM", "5/3/2001 12:30:10 PM"},
        {QLocale("fa_IR"), "2001/3/5 12:30", "2001/3/5 12:30:10"},
        {QLocale("ar_MA"), "5/3/2001 12:30", "5/3/2001 12:30:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QLocale::setDefault(c.locale);
        EXPECT_EQ(time_text(kDay + 45010), c.text);
        EXPECT_EQ(time_text_general(kDay + 45010), c.general);
        // the short date reads back as the date it was made from (the Fugawi reader's way)
        EXPECT_EQ(date_short_parse(platform::to_q(date_short(vb::date_serial(2001, 3, 5)))), QDate(2001, 3, 5));
    }
    // The same system locale with the English program language.
    core::lang_akt = 1;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(time_text(kDay + 45010), "5 Mar 2001 12:30");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(time_text(kDay + 45010), "05.03.01 12:30");
    core::lang_akt = 0;
}

// Message boxes on the desktop: their buttons in the program's language whatever the system's.
TEST_F(Times, MessageBoxButtonsFollowTheProgramsLanguage)
{
    QLocale::setDefault(QLocale::c());
    (void)core::lang_text(1);   // the language file is loaded and gives the platform its texts
    struct Case {
        int lang, style;
        std::vector<std::string> buttons;
    } cases[] = {
        {0, platform::vbYesNoCancel, {"&Ja", "&Nein", "Abbrechen"}},
        {0, platform::vbOKCancel, {"OK", "Abbrechen"}},
        {0, platform::vbAbortRetryIgnore, {"&Abbrechen", "&Wiederholen", "&Ignorieren"}},
        {1, platform::vbYesNo, {"&Yes", "&No"}},
    };
    for (const auto& c : cases) {
        core::lang_akt = c.lang;
        core::lang_reset();
        (void)core::lang_text(1);
        std::vector<int> results;
        auto box = platform::msgbox_build("?", c.style, "", &results);
        std::vector<std::string> texts;
        for (int r : results)
            for (auto* b : box->buttons())
                if (b->property("vb_result").toInt() == r) texts.push_back(platform::from_q(b->text()));
        EXPECT_EQ(texts, c.buttons) << c.style;
    }
    core::lang_akt = 0;
    core::lang_reset();
}

TEST_F(Times, Durations)
{
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {0, "    0:00"},     {59, "    0:00"},    {3700, "    1:01"},  {36000, "   10:00"},
        {86399, "   23:59"}, {86400, " 1d00:00"}, {90000, " 1d01:00"}, {99 * 86400 + 86399, "99d23:59"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(dur_text(s), text) << s;
}

TEST_F(Times, DateParse)
{
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"05-MAR-01 12:30", 352729810},   // no seconds: 10 seconds
        {"05-mar-01 12:30:45", 352729845},
        {"05-MAJ-99 00:00:00", 294796800},
        {"05-MAR-70 12:30", 0},   // 58 to 79 are no year
        {"05-XYZ-01 12:30", 0},
        {"05-MAR-01 24:00", 0},
        {"05-MAR-01 12:60", 0},
        {"31-APR-01 10:00", 357645610},      // runs on into May
        {"05-MAR-01 12:30:99", 352729800},   // bad seconds: 0, the date stays
        {"05-MAR-01 12:30:xy", 352729800},
        {"WP 05-MAR-01 12:30", 352729810},   // inside a comment
        {"05-GEN-01 12:30", 347632210},      // Italian January
        {"05-DES-01 12:30", 376489810},      // Norwegian December
        {"05-AOU-01 12:30", 365949010},      // French August
        {"05-R,A-01 12:30", 0},              // a match that is not a month slot
        {"5-MAR-01 12:30", 0},
        {"00-MAR-01 12:30", 0},
        {"32-MAR-01 12:30", 0},
        {"05-MAR-x1 12:30", 0},
        {"05-MAR01 12:30", 0},
        {"01-JUN-85 00:00", 0},    // before the base: no time (a negative one marks a mean waypoint)
        {"31-DEC-89 00:00", 10},   // 10 seconds after the base
        {"30-DEC-89 23:59", 0},
        {"31-DEC-57 23:59", 2146003150},
        {"01-JAN-58 00:00", 2146003210},   // the receiver's time reaches into 2058
        {"19-JAN-58 03:15", 0},            // past 2^31 - 1 seconds
        {"", 0},
        {"12:30", 0},
    };
    for (const auto& [text, t] : cases) EXPECT_EQ(date_parse(text), t) << text;
}

// A short date with a two-digit year is a day of the receiver's time (1989-12-31 into 2058):
// 89-99 are 1989-1999, the others 2000-2088.
TEST_F(Times, ShortDatesWithTwoDigitYearsAreDaysOfTheReceiversTime)
{
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"31.12.89", QDate(1989, 12, 31)}, {"01.01.99", QDate(1999, 1, 1)}, {"01.01.00", QDate(2000, 1, 1)},
        {"01.01.29", QDate(2029, 1, 1)},   {"01.01.30", QDate(2030, 1, 1)}, {"01.06.35", QDate(2035, 6, 1)},
        {"31.12.57", QDate(2057, 12, 31)}, {"18.01.58", QDate(2058, 1, 18)}, {"31.12.88", QDate(2088, 12, 31)},
    };
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));   // "dd.MM.yy"
    for (const auto& c : cases) EXPECT_EQ(date_short_parse(QString::fromLatin1(c.text)), c.date) << c.text;
    QLocale::setDefault(kept);
}

TEST_F(Times, DateParseEnglish)
{
    EXPECT_EQ(date_parse_en("03/05/2001 12:30:45"), 352729845);
    EXPECT_EQ(date_parse_en("12/05/2001 12:30"), 376489810);
    EXPECT_EQ(date_parse_en("13/05/2001 12:30:45"), 0);
    EXPECT_EQ(date_parse_en("00/05/2001 12:30:45"), 0);
    try {
        date_parse_en("xx/05/2001 12:30:45");
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::errTypeMismatch);
    }
}

}   // namespace
