// Texts shaped by the user's regional settings (the decimal separator, the date and time forms)
// become program text, Windows-1252 bytes, here and nowhere else. A text the code page cannot
// hold whole (the locale's own digits, a decimal sign or an AM/PM word of another script, the
// direction marks of a date pattern) falls back to its ASCII form: "." as the decimal point; the
// locale's pattern without direction marks, then with Western digits and "AM"/"PM" (the C
// locale), and last year-month-day and 24-hour time when the pattern's own letters cannot be held.
// So no window, printout or file ever gets a "?" for a character it cannot hold, and each text
// reads back as the value it was made from.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <string>

namespace platform {

// A number text with "." as its decimal point (vb::format) in the user's regional form: the point
// becomes the decimal separator of the default locale (the one of the date texts) when that is
// one character the code page holds.
std::string decimal_regional(std::string number_text);

// A date or a time of day in `pattern` as `locale` writes it (the month and day names are the
// locale's), or its ASCII form.
std::string regional_text(const QDate& date, const QLocale& locale, const QString& pattern);
std::string regional_text(const QTime& time, const QLocale& locale, const QString& pattern);
// A text that regional_text made from the same locale and pattern, read back; invalid when it is
// none of its forms.
QDate regional_date(const QString& text, const QLocale& locale, const QString& pattern);
QTime regional_time(const QString& text, const QLocale& locale, const QString& pattern);

}   // namespace platform
