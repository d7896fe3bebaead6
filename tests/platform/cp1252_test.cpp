#include "platform/cp1252.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTripsAndTheHighRangeIsNotLatin1)
{
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(platform::from_q(platform::to_q(all)), all);
    // 0x80 is the euro sign, 0x9F the capital Y with diaeresis, 0xB0 the degree sign
    EXPECT_EQ(platform::to_q("\x80").at(0).unicode(), 0x20AC);
    EXPECT_EQ(platform::to_q("\x9f").at(0).unicode(), 0x0178);
    EXPECT_EQ(platform::to_q("\xb0").at(0).unicode(), 0x00B0);
    EXPECT_EQ(platform::utf8_to_1252("Gau\xc3\x9f-Kr\xc3\xbcger \xe2\x82\xac"), "Gau\xdf-Kr\xfcger \x80");
    EXPECT_EQ(platform::from_q(QString::fromUtf8("\xe4\xb8\xad")), "?");
}

// Digits typed in another script become the ASCII digits of the program's texts, the Arabic
// decimal separator the decimal sign the program shows under the user's locale; characters no
// number is written with stay "?". The first code point of each script's run of ten digits is
// taken from the Unicode code charts.
TEST(Cp1252, DigitsOfEveryScriptAndTheArabicDecimalSignAreHeld)
{
    const char32_t zeros[] = {
        0x0660,    // Arabic-Indic
        0x06F0,    // Extended Arabic-Indic (Persian, Urdu)
        0x07C0,    // NKo
        0x0966,    // Devanagari
        0x09E6,    // Bengali
        0x0A66,    // Gurmukhi
        0x0AE6,    // Gujarati
        0x0B66,    // Oriya
        0x0BE6,    // Tamil
        0x0C66,    // Telugu
        0x0CE6,    // Kannada
        0x0D66,    // Malayalam
        0x0E50,    // Thai
        0x0ED0,    // Lao
        0x0F20,    // Tibetan
        0x1040,    // Myanmar
        0x17E0,    // Khmer
        0x1810,    // Mongolian
        0xFF10,    // fullwidth
        0x1D7CE,   // mathematical bold (beyond the 16-bit range)
    };
    for (char32_t zero : zeros) {
        for (int i = 0; i < 10; ++i) {
            const char32_t u = zero + char32_t(i);
            SCOPED_TRACE(std::to_string(uint32_t(u)));
            EXPECT_EQ(platform::from_q("a" + QString::fromUcs4(&u, 1) + "b"), "a" + std::to_string(i) + "b");
        }
    }
    struct {
        const char* locale;
        std::string sign;
    } signs[] = {{"ar_EG", "."}, {"fa_IR", "."}, {"de_DE", ","}, {"en_US", "."}, {"fr_FR", ","}};
    for (const auto& s : signs) {
        SCOPED_TRACE(s.locale);
        const QLocale kept;
        QLocale::setDefault(QLocale(QString::fromLatin1(s.locale)));
        EXPECT_EQ(platform::from_q(QString::fromUtf8("12\xd9\xab" "5")), "12" + s.sign + "5");
        // the Arabic thousands separator and comma, superscript two (a byte of its own)
        EXPECT_EQ(platform::from_q(QString::fromUtf8("1\xd9\xac" "0\xd8\x8c" "0\xc2\xb2")), "1?0?0\xb2");
        QLocale::setDefault(kept);
    }
}
