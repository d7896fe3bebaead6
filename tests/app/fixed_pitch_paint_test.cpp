// The main list's columns line up as painted, under every user locale: rows whose names and
// comments are made of narrow letters (I, i, l) and of wide ones (W, M) end their distance column at
// the same pixel. The font is chosen by the locale's language when the program starts (fontconfig
// reads LANG and LC_*), so each locale is a program of its own: the test runs its own program again
// under the locale, on the probe below alone.
#include "app/wayplist.h"
#include "core/lang.h"
#include "mainwin_support.h"
#include "support/outside_tool.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <sstream>
#include <string>

using namespace mainwin;

namespace {

class FixedPitchPaint : public MainWinTest {};

// The rightmost painted (dark) pixel of each row of the list, in viewport coordinates.
std::vector<int> right_ink(app::WaypListView* v, int rows)
{
    const QImage img = v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = img.width() / double(std::max(1, v->viewport()->width()));
    std::vector<int> out;
    for (int r = 0; r < rows; ++r) {
        const QRect rect = v->visualRect(v->model()->index(r, 0));
        int right = -1;
        for (int y = int(rect.top() * scale); y < int((rect.bottom() + 1) * scale) && y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) right = std::max(right, x);
        out.push_back(right);
    }
    return out;
}

// Run only by the test below, in a program of its own under the locale it names.
TEST_F(FixedPitchPaint, DISABLED_ProbeUnderTheLocale)
{
    app::Form1& f = start_settled();
    core::list_sort_text = core::lang_text(1650);   // name, comment, km
    const std::pair<const char*, const char*> rows[] = {
        {"IIIIII", "iiiiiiiiiiiiiiiiii"},
        {"WWWWWW", "MMMMMMMMMMMMMMMMMM"},
        {"LIL1I1", "l\xE4l\xFCl\xF6lilili.,;:'!"},
        {"MWMWMW", "W\xC4W\xD6W\xDCWMWMWMWMWMWM"},
    };
    for (const auto& [name, comment] : rows) {
        const int i = add_wp(name, comment, deg(47.5, 11.25));
        core::wayp[size_t(i)].dist = 12.34f;
        core::wayp[size_t(i)].bear = 7;
    }
    sort_now();
    f.resize(900, 500);
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(core::wayp_box.count(), 4);
    std::ostringstream said;
    said << "font " << f.wayp->font().family().toStdString() << ", lines:";
    for (const std::string& l : lines()) said << "\n  [" << l << "]";
    const std::vector<int> right = right_ink(f.wayp, 4);
    said << "\nrightmost ink per row:";
    for (const int x : right) said << " " << x;
    for (const int x : right) EXPECT_EQ(x, right[0]) << said.str();
    EXPECT_GT(right[0], 0) << said.str();
}

TEST(FixedPitchPaintLocales, TheDistanceColumnEndsAtOnePixelUnderEveryLocale)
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
            std::string("env -u LANGUAGE -u FC_LANG -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE "
                        "LC_ALL=") +
            loc + " LANG=" + loc + " QT_QPA_PLATFORM=offscreen '" + self +
            "' --gtest_also_run_disabled_tests --gtest_filter=FixedPitchPaint.DISABLED_ProbeUnderTheLocale 2>&1");
        EXPECT_TRUE(r.status == 0 && r.out.find("[  PASSED  ] 1 test") != std::string::npos) << r.out;
    }
}

}   // namespace
