#include "platform/regional.h"

#include "platform/cp1252.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

// The marks that set the direction of the text around them: left-to-right and right-to-left
// mark, the Arabic letter mark, the embeddings, overrides and isolates.
bool direction_mark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString without_marks(QString pattern)
{
    pattern.removeIf(direction_mark);
    return pattern;
}

// The forms of a date or time text, the first one the code page holds is taken: the locale's
// own, without direction marks, in the C locale (Western digits, "AM"/"PM"), in ISO form.
std::array<std::pair<QLocale, QString>, 4> forms(const QLocale& locale, const QString& pattern, const QString& iso)
{
    const QString plain = without_marks(pattern);
    return {{{locale, pattern}, {locale, plain}, {QLocale::c(), plain}, {QLocale::c(), iso}}};
}

QString iso_time(const QString& pattern)
{
    return pattern.contains(QLatin1Char('s')) ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
}

template <class T>
std::string held_text(const T& value, const std::array<std::pair<QLocale, QString>, 4>& candidates)
{
    QString text;
    for (const auto& [locale, pattern] : candidates) {
        text = locale.toString(value, pattern);
        if (in_1252(text)) break;
    }
    return from_q(text);
}

}   // namespace

std::string decimal_regional(std::string number_text)
{
    const QString sep = QLocale().decimalPoint();
    if (sep.size() == 1 && sep != QLatin1String(".") && in_1252(sep))
        std::replace(number_text.begin(), number_text.end(), '.', from_q(sep)[0]);
    return number_text;
}

std::string regional_text(const QDate& date, const QLocale& locale, const QString& pattern)
{
    return held_text(date, forms(locale, pattern, QStringLiteral("yyyy-MM-dd")));
}

std::string regional_text(const QTime& time, const QLocale& locale, const QString& pattern)
{
    return held_text(time, forms(locale, pattern, iso_time(pattern)));
}

QDate regional_date(const QString& text, const QLocale& locale, const QString& pattern)
{
    for (const auto& [l, p] : forms(locale, pattern, QStringLiteral("yyyy-MM-dd")))
        if (QDate d = l.toDate(text, p); d.isValid()) return d;
    return {};
}

QTime regional_time(const QString& text, const QLocale& locale, const QString& pattern)
{
    for (const auto& [l, p] : forms(locale, pattern, iso_time(pattern)))
        if (QTime t = l.toTime(text, p); t.isValid()) return t;
    return {};
}

}   // namespace platform
