// The C library's locale of a German user for the length of a scope, as the program has it when
// it starts under LANG=de_DE.UTF-8 (Qt sets it from the environment): a decimal comma for
// strtod and printf. A test that must hold for such a user puts it around the user's steps, so
// that it holds whatever locale the test program itself runs under. The locale is installed by
// ./test (tools/deps.sh); without it the test fails under ROAMKIT_REQUIRE_TOOLS, else skips.
#pragma once

#include "support/need_tool.h"

#include <QLocale>
#include <QString>

#include <clocale>
#include <string>

namespace test {

class GermanLocale {
public:
    GermanLocale()
    {
        const char* now = std::setlocale(LC_ALL, nullptr);
        kept_ = now ? now : "C";
        ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, kept_.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    // The locale is set and reads "1,5" as one and a half.
    bool active() const { return ok_ && *std::localeconv()->decimal_point == ','; }

private:
    std::string kept_;
    bool ok_ = false;
};

// The user's regional settings as Qt gives them to the program (the decimal separator, the date
// and time forms, the digits) for the length of a scope: Qt's default locale, which Qt takes from
// LANG and LC_* itself, with no system locale generated. The test programs run with the C one.
class UserLocale {
public:
    explicit UserLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~UserLocale() { QLocale::setDefault(QLocale::c()); }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;
};

}   // namespace test

// Declares `guard` and ends the test when the German locale cannot be set.
#define ROAMKIT_GERMAN_LOCALE(guard) \
    ::test::GermanLocale guard;      \
    ROAMKIT_NEED_TOOL(guard.active(), "the locale de_DE.UTF-8 (package locales, locale-gen)")
