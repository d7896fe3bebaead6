// The font of the lists whose columns line up: fixed in fact, also where the system's fixed font is
// a proportional one (under he_IL, ja_JP and zh_CN the system names a font covering their script,
// whose letters advance each their own width, so the columns drift from row to row).
#include "platform/fixed_font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>

namespace {

// Whether ten narrow letters measure as ten wide ones, ten digits and ten blanks.
bool columns_line_up(const QFont& f)
{
    const QFontMetricsF m(f);
    const qreal w = m.horizontalAdvance(QStringLiteral("WWWWWWWWWW"));
    return w > 0 && m.horizontalAdvance(QStringLiteral("iiiiiiiiii")) == w &&
           m.horizontalAdvance(QStringLiteral("0123456789")) == w && m.horizontalAdvance(QStringLiteral("          ")) == w;
}

TEST(FixedFont, AProportionalCandidateIsPassedOver)
{
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPointSize(11);
    ASSERT_FALSE(columns_line_up(proportional)) << QFontInfo(proportional).family().toStdString();
    EXPECT_FALSE(platform::fixed_in_fact(proportional));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSize(11);
    for (const auto& candidates : {std::vector<QFont>{proportional, mono}, std::vector<QFont>{proportional}}) {
        const QFont f = platform::fixed_font_from(candidates);
        EXPECT_TRUE(columns_line_up(f)) << QFontInfo(f).family().toStdString();
        EXPECT_EQ(f.pointSize(), 11);   // the size asked for, also for a family the system gives
    }
}

TEST(FixedFont, TheListsFontLinesUpItsColumns)
{
    const QFont f = platform::fixed_font();
    EXPECT_TRUE(columns_line_up(f)) << QFontInfo(f).family().toStdString();
    EXPECT_TRUE(columns_line_up(platform::fixed_font_from({QFont(QStringLiteral("Monospace"))})));
}

// Under the locales whose fixed font is proportional (fontconfig's "monospace" is DejaVu Sans under
// he_IL and Droid Sans Fallback under ja_JP and zh_CN: fc-match monospace): the lists' font, chosen
// in a program started under each (the font database reads the language at its start), lines up.
TEST(FixedFont, UnderLocalesWhoseFixedFontIsProportionalTheListsFontLinesUp)
{
    for (const char* locale : {"he_IL.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8"}) {
        // the probe runs alone, not as a shard of a whole run
        const std::string cmd = std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE LANG=") + locale + " LC_ALL=" + locale +
                                " QT_QPA_PLATFORM=offscreen /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=FixedFont.TheListsFontLinesUpItsColumns >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << locale;
    }
}

}   // namespace
