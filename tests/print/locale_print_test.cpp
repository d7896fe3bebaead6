// The printed list under the regional settings of users all over the world: every distance,
// speed and time of the printout is readable in the PDF (no "?", the locale's decimal sign where
// the program's texts hold it, else the point; Western digits).
#include "support/user_locale.h"
#include "print/print_fixture.h"

#include "geo/sphere.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QLocale>
#include <algorithm>

namespace test {
namespace {

TEST_F(PrintTest, PrintedNumbersAreReadableUnderEveryLocale)
{
    const char* const locales[] = {"ar_EG", "fa_IR", "ar_SA",  "ps_AF", "my_MM", "hi_IN", "mr_IN", "bn_BD",
                                   "th_TH", "zh_CN", "ja_JP",  "ko_KR", "uk_UA", "de_CH", "fr_FR", "tr_TR",
                                   "ne_NP", "dz_BT", "ckb_IQ", "fi_FI", "sv_SE", "de_DE"};
    choose(true, false, true, false);
    core::refp.name = "HOME  ";
    wp("ALPHA ", "", 47.0, 8.0, 1234.56f, 5);
    wp("BRAVO ", "", 47.1, 8.0, 3.5f, 270);
    route("Ridge", "ALPHA $BRAVO $", "$5$");
    for (const char* name : locales) {
        SCOPED_TRACE(name);
        test::UserLocale user(name);
        // the locale's decimal sign where Windows-1252 holds it, else the point
        const QString dp = QLocale(QString::fromLatin1(name)).decimalPoint();
        const char sep = dp.size() == 1 && platform::in_1252(dp) ? platform::from_q(dp)[0] : '.';
        const auto regional = [sep](std::string t) {
            std::replace(t.begin(), t.end(), '.', sep);
            return t;
        };
        print_pdf();
        const std::string t = pdf_text(pdf);
        EXPECT_EQ(t.find('?'), std::string::npos) << t;
        auto line_with = [&](const std::string& key) {
            for (const std::string& l : text_lines(t))
                if (l.find(key) != std::string::npos) return l;
            return std::string();
        };
        EXPECT_NE(line_with("ALPHA").find(regional("1234.6 km")), std::string::npos) << t;
        EXPECT_NE(line_with("BRAVO").find(regional("3.5 km")), std::string::npos) << t;
        EXPECT_TRUE(has_seq(t, {regional("5.0"), "km/h"})) << t;
        float d = 0;
        int16_t b = 0;
        geo::dist_dir_int(core::wayp[1].pos(), core::wayp[0].pos(), d, b);
        EXPECT_TRUE(has_seq(t, {regional(vb::format(d, "0.0")), "km"})) << t;
        // no digit of another script anywhere (pdftotext writes UTF-8: any byte above 0x7F that is
        // not the degree sign's or an umlaut's)
        const QString all = QString::fromUtf8(t.c_str());
        for (QChar c : all)
            EXPECT_FALSE(c.isDigit() && (c < QChar('0') || c > QChar('9')))
                << "digit U+" << std::hex << int(c.unicode());
    }
}

}   // namespace
}   // namespace test
