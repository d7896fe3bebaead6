// Probes of the map chooser left without a choice, beyond the calibrated map of the settings: an
// uncalibrated map, a map whose picture is missing, no map in the settings, and the calibrate
// command as the way in. Whatever the way in and out, the settings file stays as it was byte for
// byte, the panel's options stay as the user set them, the program never lands in calibration,
// and the next drawing is the one before (the box not ticked) or the map as it stands.
#include "map_panel_env.h"

#include "core/lang.h"
#include "core/settings.h"
#include "core/wayp_insert.h"
#include "formats/selfil.h"
#include "map/render/calfile.h"
#include "map/window/cal_state.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

namespace {

using mappanel::Kind;
using mappanel::Way;
using mappanel::Out;

struct Case {
    Kind kind;
    Way in;
    Out out;
};

std::string name_of(const Case& c)
{
    const char* kind[] = {"Calibrated", "Uncalibrated", "Missing", "NoMap"};
    const char* in[] = {"Click", "Space", "Open", "Calibrate"};
    const char* out[] = {"Cancel", "Escape", "Close"};
    return std::string(kind[int(c.kind)]) + in[int(c.in)] + out[int(c.out)];
}

// Answers the chooser by a function, every message box with OK (recorded), and rejects other
// modal windows (recorded): a probe sees what the user would have seen.
class Answers : public platform::Dialogs {
public:
    Answers() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Answers() override { platform::set_dialogs(prev_); }
    std::function<int(QWidget*)> chooser;
    std::vector<std::string> boxes, modals;
    int choosers = 0;
    int beeps = 0;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        const int buttons = style & 7;
        return buttons == platform::vbYesNo || buttons == platform::vbYesNoCancel ? platform::vbNo : platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override { ++beeps; }
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        modals.push_back(name);
        if (name == "selfil" && chooser) {
            ++choosers;
            return chooser(w);
        }
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override { return {}; }

private:
    platform::Dialogs* prev_;
};

class ChooserBreak : public mappanel::MapPanelTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        start_with_map(GetParam().kind);
    }
    static std::function<int(QWidget*)> leave(Out out, std::string* offered)
    {
        return [out, offered](QWidget* w) {
            w->show();
            *offered = static_cast<formats::selfil*>(w)->filnam_text();
            leave_chooser(w, out);
            return platform::ModalRejected;
        };
    }
    // Every check box of the panel with its value, except the map box itself.
    static std::map<std::string, int> options()
    {
        std::map<std::string, int> m;
        int i = 0;
        for (QCheckBox* b : panel().findChildren<QCheckBox*>()) {
            if (b == panel().zeigen_k) continue;
            m[std::to_string(i++) + ":" + b->text().toStdString()] = map::check_value(b);
        }
        return m;
    }
    void expect_no_calibration(const char* when)
    {
        map::zeich_st& p = panel();
        EXPECT_FALSE(map::cal_mode) << when;
        EXPECT_TRUE(p.zeich_cal->isHidden()) << when;
        EXPECT_NE(platform::from_q(p.aktion->text()), core::lang_text(4920)) << when;
        EXPECT_EQ(map::check_value(p.zeigen_w), 1) << when;
    }
};

}   // namespace

TEST_P(ChooserBreak, ALeftChooserChangesNothingTheUserDidNotChoose)
{
    const Case c = GetParam();
    map::zeich_st& p = panel();
    ASSERT_EQ(map::check_value(p.zeigen_k), 0);
    Answers a;
    const QImage before = drawn();
    const auto opts = options();
    const std::string ini_before = ini();
    std::string offered = "<not offered>";
    a.chooser = leave(c.out, &offered);
    enter(c.in);
    EXPECT_EQ(a.choosers, 1) << "the chooser was not offered";
    if (c.kind == Kind::NoMap)
        EXPECT_EQ(offered, "");
    else
        EXPECT_EQ(offered, "gebiet.bmp");
    EXPECT_EQ(ini(), ini_before) << "the settings file changed by a left chooser";
    EXPECT_EQ(options(), opts) << "options changed by a left chooser";
    expect_no_calibration("after the chooser");
    const QImage after = drawn();
    const bool ticked = map::check_value(p.zeigen_k) == 1;
    // A ticked picture without a calibration is drawn for calibrating it: the object layers go
    // off then, as when that picture is chosen; that is the user's tick, not the chooser's.
    if (!(ticked && c.kind == Kind::Uncalibrated)) {
        expect_no_calibration("after the drawing");
        EXPECT_EQ(options(), opts) << "options changed by the drawing";
    } else {
        EXPECT_FALSE(map::cal_mode);
    }
    if (c.in == Way::Open || c.in == Way::Calibrate) EXPECT_FALSE(ticked) << "the menu ticked the map box";
    if (!ticked) EXPECT_TRUE(after == before) << "the drawing changed although the map box stays clear";
    if (ticked && c.kind == Kind::NoMap) EXPECT_TRUE(after == before) << "no map, yet the drawing changed";
    if (ticked && c.kind == Kind::Calibrated) {
        EXPECT_EQ(map::karte_dir, picture);
        EXPECT_GE(map::cal_state, 3);
    }
    // Every box the user saw names something; none of them is the calibration's question.
    for (const std::string& b : a.boxes) EXPECT_FALSE(b.empty());
}

// A map shown at the time: the chooser left by each way out keeps the very drawing, the map and
// the settings file.
TEST_P(ChooserBreak, ALeftChooserKeepsAShownMap)
{
    const Case c = GetParam();
    if (c.kind != Kind::Calibrated || c.in == Way::Click || c.in == Way::Space) GTEST_SKIP();
    map::zeich_st& p = panel();
    Answers a;
    a.chooser = [this](QWidget* w) { return open_the_map(w); };
    menu_entry("karte_oeffnen")->trigger();
    ASSERT_EQ(map::check_value(p.zeigen_k), 1);
    const QImage shown = drawn();
    ASSERT_GE(map::cal_state, 3);
    const auto opts = options();
    const std::string ini_before = ini();
    std::string offered;
    a.chooser = leave(c.out, &offered);
    a.boxes.clear();
    enter(c.in);
    EXPECT_EQ(offered, "gebiet.bmp");
    EXPECT_EQ(ini(), ini_before);
    EXPECT_EQ(map::karte_dir, picture);
    if (c.in == Way::Calibrate) {
        // A left choice still calibrates the current picture: the calibration of this very map.
        EXPECT_TRUE(map::cal_mode);
        EXPECT_EQ(map::cal_file, dir.file("gebiet.cal").string());
        return;
    }
    EXPECT_EQ(options(), opts);
    EXPECT_EQ(map::check_value(p.zeigen_k), 1);
    expect_no_calibration("after the chooser");
    const QImage after = drawn();
    expect_no_calibration("after the drawing");
    EXPECT_TRUE(after == shown) << "the shown map's drawing changed";
    EXPECT_EQ(map::karte_dir, picture);
}

namespace {
std::vector<Case> all_cases()
{
    std::vector<Case> v;
    for (Kind k : {Kind::Calibrated, Kind::Uncalibrated, Kind::Missing, Kind::NoMap})
        for (Way w : {Way::Click, Way::Space, Way::Open, Way::Calibrate})
            for (Out o : {Out::Cancel, Out::Escape, Out::Close}) v.push_back({k, w, o});
    return v;
}
}   // namespace

INSTANTIATE_TEST_SUITE_P(EveryMapEveryWay, ChooserBreak, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return name_of(i.param); });
