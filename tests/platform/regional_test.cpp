// Numbers, dates and times in the user's regional forms, as program text (Windows-1252 bytes):
// under every locale Qt knows, each text is held whole by the code page, carries no "?", and
// reads back as the value it was made from.
#include "platform/cp1252.h"
#include "platform/regional.h"
#include "support/user_locale.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QDate kDates[] = {QDate(2018, 6, 30), QDate(1999, 12, 31), QDate(2001, 3, 5), QDate(2057, 1, 9)};
const QTime kTimes[] = {QTime(0, 0, 0), QTime(9, 5, 7), QTime(14, 5, 59), QTime(23, 59, 0)};

// Every locale Qt knows, the three named first.
std::vector<QLocale> all_locales()
{
    std::vector<QLocale> r = {QLocale("ar_EG"), QLocale("fa_IR"), QLocale("de_DE")};
    for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        r.push_back(l);
    return r;
}

// A text the code page holds whole: no "?" stands in for a character it lacks.
::testing::AssertionResult held(const std::string& text)
{
    if (text.find('?') == std::string::npos && platform::in_1252(platform::to_q(text)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text << '"';
}

// The same date, also when a two-digit year read it back into another century.
bool same_date(const QDate& a, const QDate& b)
{
    return a.isValid() && a.month() == b.month() && a.day() == b.day() && (a.year() - b.year()) % 100 == 0;
}

TEST(Regional, DatesAndTimesOfEveryLocaleAreHeldAndReadBack)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const QLocale& l : all_locales()) {
        SCOPED_TRACE(l.name().toStdString());
        // the short date with the month and day names in the locale's own language and in the
        // program's (German); the long one, whose letters some locales write outside the code
        // page, in the program's (Qt does not read every locale's own long names back)
        const std::pair<QString, QLocale> forms[] = {{l.dateFormat(QLocale::ShortFormat), l},
                                                     {l.dateFormat(QLocale::ShortFormat), german},
                                                     {l.dateFormat(QLocale::LongFormat), german}};
        for (const auto& [pattern, names] : forms)
            for (const QDate& d : kDates) {
                const std::string text = platform::regional_text(d, names, pattern);
                EXPECT_TRUE(held(text)) << pattern.toStdString();
                const QDate back = platform::regional_date(platform::to_q(text), names, pattern);
                EXPECT_TRUE(same_date(back, d)) << text << " read as " << back.toString().toStdString();
            }
        // the short time, and the same with seconds after the minutes (the general date's)
        const QString time = l.timeFormat(QLocale::ShortFormat);
        QString with_seconds = time;
        with_seconds.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
        for (const QString& pattern : {time, with_seconds})
            for (const QTime& t : kTimes) {
                const std::string text = platform::regional_text(t, l, pattern);
                EXPECT_TRUE(held(text)) << pattern.toStdString();
                const QTime back = platform::regional_time(platform::to_q(text), l, pattern);
                const bool secs = pattern.contains(QLatin1Char('s'));
                EXPECT_TRUE(back.isValid() && back.hour() == t.hour() && back.minute() == t.minute() &&
                            (!secs || back.second() == t.second()))
                    << text << " read as " << back.toString().toStdString();
            }
    }
}

// The ASCII forms of the locales with digits, signs and marks of their own.
TEST(Regional, TheAsciiFormKeepsTheLocalesOrder)
{
    struct Case {
        const char* locale;
        const char *date, *time;
    } cases[] = {
        {"ar_EG", "30/6/2018", "2:05 PM"},   // Arabic-Indic digits, right-to-left marks, the AM/PM word
        {"fa_IR", "2018/6/30", "14:05"},     // Persian digits
        {"de_DE", "30.06.18", "14:05"},      // the locale's own form, held by the code page
    };
    for (const auto& c : cases) {
        const QLocale l(QString::fromLatin1(c.locale));
        EXPECT_EQ(platform::regional_text(QDate(2018, 6, 30), l, l.dateFormat(QLocale::ShortFormat)), c.date);
        EXPECT_EQ(platform::regional_text(QTime(14, 5), l, l.timeFormat(QLocale::ShortFormat)), c.time);
    }
}

TEST(Regional, DecimalSeparatorOfEveryLocaleIsHeldAndReadBack)
{
    const std::string number = "-1234.5";
    for (const QLocale& l : all_locales()) {
        QLocale::setDefault(l);
        const std::string text = platform::decimal_regional(number);
        EXPECT_TRUE(held(text)) << l.name().toStdString();
        // the same digits and sign, the point alone replaced by one character that is no digit
        std::string back = text;
        if (back.size() == number.size() && back[5] != '.' && !(back[5] >= '0' && back[5] <= '9')) back[5] = '.';
        EXPECT_EQ(back, number) << l.name().toStdString() << ": " << text;
    }
    QLocale::setDefault(QLocale::c());
    const std::pair<const char*, const char*> seps[] = {{"ar_EG", "-1234.5"},
                                                        {"fa_IR", "-1234.5"},
                                                        {"de_DE", "-1234,5"}};
    for (const auto& [locale, want] : seps) {
        test::UserLocale user(locale);
        EXPECT_EQ(platform::decimal_regional(number), want) << locale;
    }
}

}   // namespace
