// The main list and its heading (and the route editor's list of legs) line up their columns in a fixed-pitch font under every user
// locale: every character a line shows has the same advance. The font the system names "fixed" is
// chosen by the locale's language when the program starts (fontconfig reads LANG and LC_*), so
// each locale is a program of its own: this test runs its own program again under the locale, on
// the probe below alone.
#include "app/wayplist.h"
#include "edit/routen.h"
#include "mainwin_support.h"
#include "support/need_tool.h"
#include "support/outside_tool.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QString>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

using namespace mainwin;

namespace {

class FixedPitch : public MainWinTest {};

// Every character a line of the main list or its heading shows: the printable ASCII characters
// and the Latin letters and signs of the program's texts (the degree sign of the bearing, umlauts
// of names and comments).
QString shown_characters()
{
    QString s;
    for (char16_t c = 0x20; c < 0x7F; ++c) s += QChar(c);
    s += QString::fromUtf8("°äöüÄÖÜßéèàç");
    return s;
}

// The widths of the characters in the font, as "family: width1 width2 ..." for the message, and
// whether they are all the same.
bool one_advance(const QFont& font, std::string& said)
{
    const QFontMetricsF m(font);
    std::set<double> widths;
    std::ostringstream s;
    const QString chars = shown_characters();
    for (const QChar c : chars) widths.insert(m.horizontalAdvance(c));
    s << QFontInfo(font).family().toStdString() << (QFontInfo(font).fixedPitch() ? " (fixed pitch)" : " (proportional)")
      << ", advances";
    for (const double w : widths) s << " " << w;
    s << "; 'i' " << m.horizontalAdvance(QChar('i')) << ", 'W' " << m.horizontalAdvance(QChar('W')) << ", '1' "
      << m.horizontalAdvance(QChar('1'));
    said = s.str();
    return widths.size() == 1;
}

// Run only by the test below, in a program of its own under the locale it names.
TEST_F(FixedPitch, DISABLED_ProbeUnderTheLocale)
{
    app::Form1& f = app::Form1::instance();
    std::string said;
    EXPECT_TRUE(one_advance(f.wayp->font(), said)) << "the list: " << said;
    EXPECT_TRUE(one_advance(f.head->font(), said)) << "the heading: " << said;
    EXPECT_EQ(f.wayp->font().family(), f.head->font().family());
    // the route editor's list of legs and its heading
    {
        edit::Routen& r = edit::Routen::instance();
        EXPECT_TRUE(one_advance(r.W_Liste->font(), said)) << "the route editor's list: " << said;
        EXPECT_TRUE(one_advance(r.head->font(), said)) << "the route editor's heading: " << said;
    }
    edit::Routen::unload();
}

TEST(FixedPitchLocales, TheMainListsColumnsLineUpUnderEveryLocale)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const char* loc : {"de_DE.UTF-8", "he_IL.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8", "en_GB.UTF-8"}) {
        SCOPED_TRACE(loc);
        const char* kept = std::setlocale(LC_ALL, nullptr);
        const std::string was = kept ? kept : "C";
        const bool have = std::setlocale(LC_ALL, loc) != nullptr;
        std::setlocale(LC_ALL, was.c_str());
        if (!have) {
            ADD_FAILURE() << "the locale " << loc << " is missing (tools/deps.sh: roamkit_locale)";
            continue;
        }
        const test::ToolRun r = test::command_run(
            std::string("env -u LANGUAGE -u FC_LANG -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE LC_ALL=") + loc + " LANG=" + loc +
            " QT_QPA_PLATFORM=offscreen '" + self +
            "' --gtest_also_run_disabled_tests --gtest_filter=FixedPitch.DISABLED_ProbeUnderTheLocale 2>&1");
        EXPECT_TRUE(r.status == 0 && r.out.find("[  PASSED  ] 1 test") != std::string::npos) << r.out;
    }
}

}   // namespace
