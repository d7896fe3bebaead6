// Numbers, dates and times under the regional settings of users all over the world: what the
// program shows (the list's and the dialog's date and time texts, durations) and what its file
// writers put on disk stays readable (held by Windows-1252 whole, no "?" for a digit, sign or mark
// of another script) and reads back as the value it was made from. The writers whose layout is
// fixed write the same bytes under every locale as under the C one.
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "geo/state.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/track_points.h"
#include "support/user_locale.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// The user's locales: digits of their own (Arabic-Indic, Persian, Bengali, Burmese, Devanagari,
// Tibetan), decimal signs and direction marks (Arabic, Persian, Pashto), AM/PM words (Korean,
// Arabic), blanks and apostrophes as group separators (French, Swiss), dotless i (Turkish), and
// German as the control.
const char* const kLocales[] = {"ar_EG", "fa_IR", "ar_SA", "ps_AF",  "my_MM", "hi_IN", "mr_IN", "bn_BD",
                                "th_TH", "zh_CN", "ja_JP", "ko_KR",  "uk_UA", "de_CH", "fr_FR", "tr_TR",
                                "ne_NP", "as_IN", "dz_BT", "ckb_IQ", "ur_PK", "fi_FI", "sv_SE", "de_DE"};

// The user's locale as the program has it when started under LANG=<name>.UTF-8: Qt's default
// locale, and the C library's where the machine has it.
class User {
public:
    explicit User(const char* name) : qt_(name)
    {
        const char* now = std::setlocale(LC_ALL, nullptr);
        kept_ = now ? now : "C";
        std::setlocale(LC_ALL, (std::string(name) + ".UTF-8").c_str());
    }
    ~User() { std::setlocale(LC_ALL, kept_.c_str()); }

private:
    test::UserLocale qt_;
    std::string kept_;
};

// Held whole by the code page: no "?" stands in for a character it lacks.
::testing::AssertionResult held(const std::string& text)
{
    if (text.find('?') == std::string::npos && platform::in_1252(platform::to_q(text)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not held: \"" << platform::w1252_to_utf8(text) << '"';
}

// Receiver times (seconds after 1989-12-31 00:00 UTC, python3 datetime).
struct When {
    int32_t t;
    int y, mo, d, h, mi, s;
};
const When kWhen[] = {
    {447431400, 2004, 3, 5, 14, 30, 0},      // afternoon, single-digit day and month
    {915148799, 2018, 12, 30, 23, 59, 59},   // the last second of a long date
    {312109507, 1999, 11, 21, 9, 5, 7},      // morning, the last century
    {347241601, 2001, 1, 1, 0, 0, 1},        // the day of the transfer (no time of day)
};

// The hour and minute as the user reads them: 24-hour or 12-hour with AM/PM, Western digits.
bool shows_clock(const std::string& text, int h, int mi, int s, bool with_seconds)
{
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string tail = two(mi) + (with_seconds ? ":" + two(s) : "");
    for (const std::string& hour : {two(h), std::to_string(h)})
        if (text.find(hour + ":" + tail) != std::string::npos || text.find(hour + "." + tail) != std::string::npos)
            return true;
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    const bool pm_word = text.find(h < 12 ? "AM" : "PM") != std::string::npos;
    for (const std::string& hour : {two(h12), std::to_string(h12)})
        if (pm_word &&
            (text.find(hour + ":" + tail) != std::string::npos || text.find(hour + "." + tail) != std::string::npos))
            return true;
    return false;
}

// Answers every box as a user who reads it would (OK, or No to a Yes/No question), the input
// boxes with the answer given for their title, and runs the job window; keeps what was shown.
class Answers : public platform::Dialogs {
public:
    explicit Answers(std::string input = "") : input_(std::move(input)), prev_(&platform::dialogs())
    {
        platform::set_dialogs(this);
    }
    ~Answers() override { platform::set_dialogs(prev_); }
    std::vector<std::string> shown;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        shown.push_back(text);
        return (style & 7) == platform::vbYesNo || (style & 7) == platform::vbYesNoCancel ? platform::vbNo
                                                                                          : platform::vbOK;
    }
    std::string inputbox(const std::string& prompt, const std::string&, const std::string& def) override
    {
        shown.push_back("input: " + prompt);
        return input_.empty() ? def : input_;
    }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op") return app::Op::run_shown(w);
        shown.push_back(std::string("window: ") + w->metaObject()->className());
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }

private:
    std::string input_;
    platform::Dialogs* prev_;
};

class LocaleBreak : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        formats::posform_choose(0);
        formats::datum_choose(geo::datum_wgs);
        core::zone_list = "+0";
    }
    void TearDown() override
    {
        core::lang_akt = 0;
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    // Runs a job on `file` with the format word, every box answered (input boxes with `input`);
    // the job's result, and the boxes shown into `shown`.
    std::string job(const std::string& code, const std::string& word, const std::string& file,
                    const std::string& input = "", std::vector<std::string>* shown = nullptr)
    {
        core::selfil_name = path(file);
        (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = word;
        Answers a(input);
        const std::string r = run_job(code);
        if (shown) *shown = a.shown;
        return r;
    }
    void dated_list()
    {
        reset_tables();
        int k = 0;
        for (const When& w : kWhen) add_wp("WP" + std::to_string(k++), "C", {semi(47.5 + k), semi(8.25 - k)}, w.t);
    }
    void dated_track()
    {
        core::track_reset();
        bool first = true;
        for (const When& w : kWhen) {
            test::track_add(semi(47.5), semi(8.25), w.t, first, 1, "", 100);
            first = false;
        }
    }
};

// The date and time texts of the list, the dialog and the printouts, and durations, under each
// locale and in both program languages: held, the date part reads back as the day, the time
// part names the hour and minute (and seconds in the general form) in Western digits.
TEST_F(LocaleBreak, ShownDatesAndTimesAreHeldAndReadBack)
{
    for (int lang : {0, 1}) {
        core::lang_akt = lang;
        for (const char* name : kLocales) {
            SCOPED_TRACE(std::string(name) + " language " + std::to_string(lang));
            User user(name);
            for (const When& w : kWhen) {
                SCOPED_TRACE(w.t);
                const double day = vb::date_serial(w.y, w.mo, w.d);
                const std::string date = core::date_short(day);
                EXPECT_TRUE(held(date));
                const QDate back = core::date_short_parse(platform::to_q(date));
                EXPECT_EQ(back, QDate(w.y, w.mo, w.d)) << date;

                const std::string list = core::time_text(w.t);
                EXPECT_TRUE(held(list));
                EXPECT_EQ(list.rfind(date, 0), 0u) << list << " / " << date;
                const std::string general = core::time_text_general(w.t);
                EXPECT_TRUE(held(general));
                if (w.t % 86400 > 1) {
                    EXPECT_TRUE(shows_clock(list, w.h, w.mi, w.s, false)) << list;
                    EXPECT_TRUE(shows_clock(general, w.h, w.mi, w.s, true)) << general;
                    const std::string clock = core::time_short(day + vb::time_serial(w.h, w.mi, w.s));
                    EXPECT_TRUE(held(clock));
                    EXPECT_TRUE(shows_clock(clock, w.h, w.mi, w.s, false)) << clock;
                }
            }
            for (const auto& [secs, want] : std::vector<std::pair<int32_t, std::string>>{{90000, " 1d01:00"},
                                                                                         {3700, "    1:01"},
                                                                                         {86399, "   23:59"}})
                EXPECT_EQ(core::dur_text(secs), want);
        }
    }
}

// The Fugawi text in the short date style: the user's short date, held by the file, reads back
// under the same locale as the day it was written for (waypoints) and as the same second (track
// points); written again it is the same bytes.
TEST_F(LocaleBreak, FugawiShortDateStyleReadsBackUnderEveryLocale)
{
    for (const char* name : kLocales) {
        SCOPED_TRACE(name);
        User user(name);
        dated_list();
        ASSERT_EQ(job("W_CW", "Fugawi", "f.txt", "2"), "OK");
        const std::string text = dir().read("f.txt");
        EXPECT_TRUE(held(text));
        reset_tables();
        job("W_O", "Fugawi", "f.txt");
        ASSERT_EQ(core::wayp_anz + 1, int(std::size(kWhen))) << text;
        for (size_t k = 0; k < std::size(kWhen); ++k)
            EXPECT_EQ(core::wayp[int(k)].time, kWhen[k].t - kWhen[k].t % 86400) << platform::w1252_to_utf8(text);
        ASSERT_EQ(job("W_CW", "Fugawi", "f.txt", "2"), "OK");
        EXPECT_EQ(dir().read("f.txt"), text);

        dated_track();
        ASSERT_EQ(job("T_C", "Fugawi", "t.txt", "2"), "OK");
        const std::string track = dir().read("t.txt");
        EXPECT_TRUE(held(track));
        core::track_reset();
        job("T_O", "Fugawi", "t.txt");
        ASSERT_EQ(core::track_anz + 1, int(std::size(kWhen))) << track;
        for (size_t k = 0; k < std::size(kWhen); ++k)
            EXPECT_EQ(core::track_pts[k].time, kWhen[k].t) << platform::w1252_to_utf8(track);
    }
}

// What a writer wrote, and what the file read back as (times and the boxes shown).
struct Written {
    std::string wp_file, track_file;
    std::vector<int32_t> wp_times, track_times;
    std::vector<std::string> shown;
    bool operator==(const Written&) const = default;
};

void PrintTo(const Written& w, std::ostream* os)
{
    *os << "waypoints:\n"
        << platform::w1252_to_utf8(w.wp_file) << "track:\n"
        << platform::w1252_to_utf8(w.track_file) << "times:";
    for (int32_t t : w.wp_times) *os << ' ' << t;
    *os << " /";
    for (int32_t t : w.track_times) *os << ' ' << t;
    *os << "\nboxes:";
    for (const std::string& b : w.shown) *os << "\n  " << platform::w1252_to_utf8(b);
}

// The writers whose layout is fixed (dates in their own form, numbers with the point) write the
// same bytes under every locale as under the C one, and what they wrote reads back under the
// locale as under the C one, with the same boxes.
TEST_F(LocaleBreak, FixedLayoutWritersAreTheSameUnderEveryLocale)
{
    struct Writer {
        const char *word, *wp_file, *track_file;
        const char* answer;   // to the input box the writer asks, if any
        const char* job;      // the waypoint write job: with the routes where the format holds them
    } writers[] = {
        {"Roamkit", "l.txt", "lt.txt", "", "W_CWR"}, {"Waypoint+", "p.txt", "pt.txt", "", "W_CWR"},
        {"PCX5", "x.wpt", "x.trk", "2.08", "W_CW"},  {"OziExplorer", "o.wpt", "o.plt", "", "W_CWR"},
        {"Gardown", "g.gd", "gt.gd", "", "W_CWR"},   {"Garlink", "k.swp", "k.twp", "", "W_CW"},
        {"Fugawi", "f.txt", "ft.txt", "3", "W_CW"},  {"Atlas", "a.bna", "at.bna", "", "W_CWR"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.word);
        auto write_and_read = [&] {
            Written r;
            std::vector<std::string> seen;
            dated_list();
            if (std::string(w.job) == "W_CWR") add_route("Tour", "WP0   $WP1   $");
            EXPECT_EQ(job(w.job, w.word, w.wp_file, w.answer, &seen), "OK") << ::testing::PrintToString(seen);
            r.shown.insert(r.shown.end(), seen.begin(), seen.end());
            r.wp_file = dir().read(w.wp_file);
            dated_track();
            EXPECT_EQ(job("T_C", w.word, w.track_file, w.answer, &seen), "OK");
            r.shown.insert(r.shown.end(), seen.begin(), seen.end());
            r.track_file = dir().read(w.track_file);
            reset_tables();
            job("W_O", w.word, w.wp_file, "", &seen);
            r.shown.insert(r.shown.end(), seen.begin(), seen.end());
            for (int i = 0; i <= core::wayp_anz; ++i) r.wp_times.push_back(core::wayp[i].time);
            core::track_reset();
            job("T_O", w.word, w.track_file, "", &seen);
            r.shown.insert(r.shown.end(), seen.begin(), seen.end());
            for (int i = 0; i <= core::track_anz; ++i) r.track_times.push_back(core::track_pts[size_t(i)].time);
            return r;
        };
        const Written ref = write_and_read();   // under the C locale
        EXPECT_EQ(ref.wp_times.size(), std::size(kWhen)) << platform::w1252_to_utf8(ref.wp_file);
        for (const char* name : kLocales) {
            SCOPED_TRACE(name);
            User user(name);
            EXPECT_EQ(write_and_read(), ref);
        }
    }
}

// Dates from 2030 on (receiver times reach 2058) in the Fugawi short date style under locales
// whose short date has a two-digit year: the file reads back as the day written, or the writer
// keeps the century.
TEST_F(LocaleBreak, FugawiShortDatesFrom2030ReadBack)
{
    const int32_t days[] = {1262390400, 1433246400, 2145916800};   // 2030-01-01, 2035-06-01 12:00, 2057-12-31
    for (const char* name : {"de_DE", "uk_UA", "de_CH", "my_MM", "hi_IN", "ko_KR", "th_TH", "fr_FR"}) {
        SCOPED_TRACE(name);
        User user(name);
        reset_tables();
        for (size_t k = 0; k < std::size(days); ++k)
            add_wp("D" + std::to_string(k), "", {semi(47.5 + double(k)), semi(8.25)}, days[k]);
        ASSERT_EQ(job("W_CW", "Fugawi", "f.txt", "2"), "OK");
        const std::string text = dir().read("f.txt");
        reset_tables();
        job("W_O", "Fugawi", "f.txt");
        ASSERT_EQ(core::wayp_anz + 1, int(std::size(days))) << text;
        for (size_t k = 0; k < std::size(days); ++k)
            EXPECT_EQ(core::wayp[int(k)].time, days[k] - days[k] % 86400) << platform::w1252_to_utf8(text);
    }
}

}   // namespace
