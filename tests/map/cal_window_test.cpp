// Calibrating a scanned map on the map panel: the frame's rows per position format, the key
// filter of the coordinate fields, point 2 fixed to point 1, the automatic preview, the popups
// on the picture, OK / cancel and opening another map while calibrating; and a map calibrated
// on two corners of a north-up UTM picture that places a third point where GeoConvert puts it.
#include "support/c_numbers.h"
#include "map_util.h"

#include "app/shell.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/save.h"
#include "core/settings.h"
#include "geo/textpos.h"
#include "map/render/drawing.h"
#include "map/render/calfile.h"
#include "map/render/transform.h"
#include "map/window/cal_popups.h"
#include "map/window/mouse.h"
#include "map/window/popups.h"
#include "map/window/cal_state.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "support/fake_clock.h"
#include "support/need_tool.h"
#include "support/scripted.h"
#include "support/user_locale.h"

#include <QLocale>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <functional>
#include <memory>

namespace {

using maptest::pos;
using platform::from_q;
using platform::to_q;

class CalWindow : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        clock = std::make_unique<test::FakeClock>();
        map::drawing_reset();
        map::cal_reset();
        app::zeich_state = 0;
        core::profil_akt = "Standard";
        map::map_window_install();
        map::zeich::instance().resize(600, 424);
        map::zeich_st::instance();
        f = map::CalFrame::get();
        ASSERT_NE(f, nullptr);
        core::hooks.selfil_show = [this](int caption, const std::string& job) {
            EXPECT_EQ(caption, 6360);
            EXPECT_EQ(job, "K_O");
            core::selfil_name = chosen;
            return core::SelfilChoice{};
        };
    }
    void TearDown() override
    {
        core::hooks.selfil_show = nullptr;
        maptest::map_window_uninstall();
        map::hook_panel_put = nullptr;
        map::hook_cal_preview = nullptr;
        app::hooks.hook_cal_end = nullptr;
        map::mouse_hooks.cal_popup = nullptr;
        map::hook_cal_pan_click = nullptr;
        map::panel_command_hooks.cal_changed = nullptr;
        map::panel_command_hooks.karte_oeffnen = nullptr;
        app::cal_mode = false;
        map::cal_reset();
        core::selfil_name.clear();
        clock.reset();
        MapTest::TearDown();
    }
    // A picture of w x h pixels in the program folder (1 bit per pixel keeps it small).
    std::string picture(const std::string& name, int w, int h)
    {
        QImage img(w, h, QImage::Format_Mono);
        img.fill(1);
        const std::string path = dir->file(name).string();
        EXPECT_TRUE(img.save(QString::fromStdString(path), "BMP"));
        return path;
    }
    // The file dialog chooses `path`; the frame opens on it.
    void open_on(const std::string& path)
    {
        chosen = path;
        map::karte_kalibrieren_Click();
        ASSERT_TRUE(map::cal_mode);
    }
    static void type(QLineEdit* e, const std::string& keys)
    {
        e->setFocus();
        for (char c : keys) {
            const QString t = to_q(std::string(1, c));
            QKeyEvent press(QEvent::KeyPress, c == ' ' ? int(Qt::Key_Space) : int(t.at(0).toUpper().unicode()),
                            Qt::NoModifier, t);
            QApplication::sendEvent(e, &press);
        }
    }
    static void fields(QLineEdit* zone, QLineEdit* lon, QLineEdit* lat, const std::string& z, const std::string& e,
                       const std::string& n)
    {
        zone->setText(to_q(z));
        lon->setText(to_q(e));
        lat->setText(to_q(n));
    }
    std::string label(const QLabel* l) const { return from_q(l->text()); }
    // Chooses item k of a combo box as a user does: opens its list and clicks the item.
    static void choose(QComboBox* c, int k)
    {
        c->showPopup();
        QAbstractItemView* v = c->view();
        ASSERT_TRUE(v->isVisible());
        const QPoint at = v->visualRect(c->model()->index(k, c->modelColumn())).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, v->viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &e);
        }
        EXPECT_FALSE(v->isVisible());
    }
    // Two waypoints; NORD has a comment in capitals and small letters.
    static void two_waypoints()
    {
        core::wayp.resize(2);
        core::wayp[0].set_name("NORD");
        core::wayp[0].set_pos(pos(49.7, 9.1));
        core::wayp[0].set_comment("Turm");
        core::wayp[1].set_name("SUED");
        core::wayp[1].set_pos(pos(49.6, 9.0));
        core::wayp_anz = 1;
    }

    std::unique_ptr<test::FakeClock> clock;
    map::CalFrame* f = nullptr;
    std::string chosen;
};

TEST_F(CalWindow, RowsAndZoneFieldFollowThePositionFormat)
{
    const std::string pic = picture("rows.bmp", 200, 150);
    struct Case {
        int format;
        bool lat_first, zone;
        int upper_caption, lower_caption;
    };
    const Case cases[] = {{0, true, false, 940, 930},    {1, true, false, 940, 930},     {2, true, false, 940, 930},
                          {3, false, true, 2300, 2320},  {4, false, true, 2300, 2320},   {5, false, false, 2300, 2320},
                          {6, false, false, 2300, 2320}, {7, false, true, 2300, 2320},   {8, false, true, 2300, 2320},
                          {9, false, true, 2300, 2320},  {10, false, false, 2300, 2320}, {1, true, false, 940, 930}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        use(c.format);
        test::Scripted s;
        open_on(pic);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(f->row_of(f->lat[i]) < f->row_of(f->lon[i]), c.lat_first);
            EXPECT_EQ(!f->zone[i]->isHidden(), c.zone);
        }
        EXPECT_EQ(!f->T_zone->isHidden(), c.zone);
        QLabel* upper = c.lat_first ? f->T_lat : f->T_lon;
        QLabel* lower = c.lat_first ? f->T_lon : f->T_lat;
        EXPECT_EQ(from_q(upper->text()), core::lang_text(c.upper_caption));
        EXPECT_EQ(from_q(lower->text()), core::lang_text(c.lower_caption));
        EXPECT_LT(f->row_of(upper), f->row_of(lower));
        // Tab: zone, upper, lower field of point 1, then point 2.
        QLineEdit* first = c.lat_first ? f->lat[0] : f->lon[0];
        QLineEdit* second = c.lat_first ? f->lon[0] : f->lat[0];
        EXPECT_EQ(f->zone[0]->nextInFocusChain(), first);
        EXPECT_EQ(first->nextInFocusChain(), second);
        map::cal_ok_Click(2);
        EXPECT_FALSE(map::cal_mode);
    }
}

TEST_F(CalWindow, KeysBecomeUnitMarksAndHemispheres)
{
    struct Case {
        int format;
        bool lat;
        std::string keys, text;
        int beeps;
    };
    const Case cases[] = {
        {1, true, "48 12,5 ",
         "48\xB0"
         "12.5'",
         0},
        {0, true, "8,5,", "8.5\xB0", 0},
        {0, true, "8,5,,", "8.5\xB0\xB0", 0},
        {2, true, "48 12 30,5 ",
         "48\xB0"
         "12'30.5\"",
         0},
        {1, true, "n 48", "N 48", 0},     // a blank as the second character stays
        {1, true, " 4", " 4", 0},         // and as the first
        {1, true, "12n 4", "12N 4", 0},   // a blank after a letter stays
        {3, true, "5,5.5 ", "5.5.5.", 0},
        {3, false, "12 ", "12.", 0},
        {1, false, "o8", "E8", 0},
        {1, true, "o8", "8", 1},    // east is no latitude
        {1, false, "s8", "8", 1},   // south is no longitude
        {1, true, "s8", "S8", 0},
        {1, false, "w", "W", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        geo::posform_sel = c.format;
        QLineEdit* e = c.lat ? f->lat[0] : f->lon[0];
        e->clear();
        test::Scripted s;
        type(e, c.keys);
        EXPECT_EQ(from_q(e->text()), c.text);
        // The refusals of the filter itself (reading a half-typed text may beep as well).
        int refusals = 0;
        std::string field;
        for (char k : c.keys) {
            bool refused = false;
            const char out = map::cal_key_filter(c.format, c.lat, field, field, k, refused);
            refusals += refused;
            if (out) field += out;
        }
        EXPECT_EQ(field, c.text);
        EXPECT_EQ(refusals, c.beeps);
        EXPECT_GE(s.beeps, c.beeps);
    }
}

TEST_F(CalWindow, FixedPointTwoFollowsPointOne)
{
    // Degree format: point 2 keeps its distance and bearing from point 1.
    use(0);
    map::cal_changed = -1;
    fields(f->zone[0], f->lon[0], f->lat[0], "", "9.00000", "49.60000");
    fields(f->zone[1], f->lon[1], f->lat[1], "", "9.10000", "49.70000");
    f->fest->setChecked(true);
    EXPECT_FALSE(f->lat[1]->isEnabled());
    EXPECT_FALSE(f->wayp[1]->isEnabled());
    f->lat[0]->setText("49.61000");
    const core::pos_rec p2 = map::cal_pos_work[1];
    // 0.01 degree north moves point 2 by 0.01 degree north (within a metre on the sphere).
    EXPECT_LT(maptest::metres(p2, pos(49.71, 9.1)), 3.0);   // the fields hold 1.1 m steps
    core::pos_rec shown;
    geo::grid_text_to_pos(from_q(f->zone[1]->text()), from_q(f->lon[1]->text()), from_q(f->lat[1]->text()), shown);
    EXPECT_LT(maptest::metres(shown, p2), 1.5);
    EXPECT_EQ(from_q(f->wayp[1]->currentText()), core::lang_text(6370));

    // UTM in metres: point 2 moves by the same east and north difference.
    f->fest->setChecked(false);
    use(3);
    map::view_mid = pos(49.66, 9.02);
    fields(f->zone[0], f->lon[0], f->lat[0], "32U", "0500000", "5500000");
    fields(f->zone[1], f->lon[1], f->lat[1], "32U", "0504000", "5503000");
    f->fest->setChecked(true);
    EXPECT_FLOAT_EQ(map::fest_d1, 4.0f);
    EXPECT_FLOAT_EQ(map::fest_d2, 3.0f);
    f->lon[0]->setText("0500100");
    EXPECT_EQ(from_q(f->zone[1]->text()), "32U");
    EXPECT_EQ(from_q(f->lon[1]->text()), "0504100");
    EXPECT_EQ(from_q(f->lat[1]->text()), "5503000");
}

TEST_F(CalWindow, ABurstOfChangesGivesOnePreviewAnIntervalAfterTheLast)
{
    int previews = 0;
    map::hook_cal_preview = [&] { ++previews; };
    map::cal_state = 3;
    map::cal_changed = 0;
    map::zeich_st::instance().zeigen_pend->setChecked(true);
    const double t0 = clock->t;
    for (const char* v : {"49.1", "49.12", "49.123"}) {
        f->lat[0]->setText(v);
        clock->t += 0.4;
    }
    EXPECT_EQ(map::cal_changed, 1);
    EXPECT_EQ(from_q(f->cal_ok[1]->text()), core::lang_text(5190));
    EXPECT_TRUE(f->cal_ok[1]->isDefault());
    clock->t = t0 + 1.2;   // 0.4 s after the last change
    map::zeich::instance().blink_Timer();
    EXPECT_EQ(previews, 0);
    clock->t = t0 + 1.8;
    map::zeich::instance().blink_Timer();
    EXPECT_EQ(previews, 1);
    clock->t = t0 + 2.8;
    map::zeich::instance().blink_Timer();
    EXPECT_EQ(previews, 1);

    // While the frame is being filled nothing counts as a change.
    map::cal_changed = -1;
    f->cal_ok[1]->setText("x");
    f->lat[0]->setText("50");
    EXPECT_EQ(map::cal_changed, -1);
    EXPECT_FALSE(map::preview_pending);
    EXPECT_EQ(from_q(f->cal_ok[1]->text()), "x");
}

TEST_F(CalWindow, PixelTextsAndTheStretchBar)
{
    EXPECT_EQ(map::num_text_1(12.0f), "12");
    EXPECT_EQ(map::num_text_1(12.5f), "12.5");
    EXPECT_EQ(map::num_text_1(-0.04f), "-0");   // "-0.0" loses its zero decimal like any other
    map::cal_changed = 0;
    f->dehn_w->setValue(15);
    EXPECT_EQ(from_q(f->dehn_t->text()), "+1.5%");
    f->dehn_w->setValue(-5);
    EXPECT_EQ(from_q(f->dehn_t->text()), "-0.5%");
    // From 8 to 12 in single steps the bar rests once, at 10.
    f->dehn_w->setValue(8);
    const double t0 = clock->t;
    for (int v = 9; v <= 12; ++v) f->dehn_w->setValue(v);
    EXPECT_NEAR(clock->t - t0, 0.5, 0.06);
    f->dehn_w->setValue(0);
    EXPECT_EQ(from_q(f->dehn_t->text()), core::lang_text(5630));
    // with the decimal separator of the user's number settings
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f->dehn_w->setValue(15);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(from_q(f->dehn_t->text()), "+1,5%");
}

// Lines "pixel x, pixel y, east, north | latitude, longitude" of the GeoConvert fixture.
struct Known {
    double px, py;
    std::string east, north;
    core::pos_rec p;
};
std::vector<Known> utm_corners()
{
    std::vector<Known> r;
    for (const maptest::Row& row : maptest::table("cal_utm_corners.txt")) {
        char e[16], n[16];
        test::c_snprintf(e, sizeof e, "%07.0f", row.in[2]);
        test::c_snprintf(n, sizeof n, "%07.0f", row.in[3]);
        r.push_back({row.in[0], row.in[1], e, n, pos(row.out[0], row.out[1])});
    }
    return r;
}

std::vector<std::string> lines_of(const std::string& bytes)
{
    std::vector<std::string> r;
    size_t at = 0;
    for (size_t nl; (nl = bytes.find("\r\n", at)) != std::string::npos; at = nl + 2)
        r.push_back(bytes.substr(at, nl - at));
    return r;
}

// The stretch bar on the keyboard: Tab reaches it, and the keys move it as the mouse does (one
// step, one page, the ends), the stretch shown following as for the same value set by the mouse.
TEST_F(CalWindow, TheStretchBarTakesTheKeyboard)
{
    QScrollBar* bar = f->dehn_w;
    EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
    const int page = bar->pageStep();
    const struct {
        Qt::Key key;
        int want;
    } keys[] = {{Qt::Key_Right, 1},       {Qt::Key_Left, -1},     {Qt::Key_Down, 1},     {Qt::Key_Up, -1},
                {Qt::Key_PageDown, page}, {Qt::Key_PageUp, -page}, {Qt::Key_End, 200}, {Qt::Key_Home, -200}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        bar->setValue(0);
        QTest::keyClick(bar, k.key);
        EXPECT_EQ(bar->value(), k.want);
        const std::string by_key = label(f->dehn_t);
        bar->setValue(0);
        bar->setValue(k.want);
        EXPECT_EQ(by_key, label(f->dehn_t));
        EXPECT_NE(by_key, core::lang_text(5630));   // a stretch, not "none"
    }
    bar->setValue(0);
}

TEST_F(CalWindow, OkWritesTheFileAndTheMapPlacesAThirdPointWhereGeoConvertDoes)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    ASSERT_EQ(k.size(), 3u);
    const std::string pic = picture("blatt.bmp", 2000, 1500);
    {
        test::Scripted s;
        open_on(pic);
    }
    // Without a calibration file the points stand in the picture's corners.
    EXPECT_EQ(label(f->x[0]), "0 / 2000");
    EXPECT_EQ(label(f->y[0]), "0 / 1500");
    EXPECT_EQ(label(f->x[1]), "2000 / 2000");
    EXPECT_EQ(label(f->y[1]), "1500 / 1500");
    EXPECT_FALSE(f->cal_ok[0]->isEnabled());
    EXPECT_TRUE(f->isVisibleTo(&map::zeich_st::instance()));
    QLabel* status = map::zeich_st::instance().aktion;
    EXPECT_EQ(from_q(status->text()), core::lang_text(4920));   // the hint to click the points
    for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
    EXPECT_EQ(map::cal_changed, 1);
    f->scanres->setCurrentIndex(3);   // 150 dpi
    EXPECT_EQ(map::scan_dpi, 150);
    f->dehn_w->setValue(15);
    f->karte_titel->setText("Blatt Nord");
    {
        test::Scripted s;
        map::cal_ok_Click(0);
    }
    EXPECT_FALSE(map::cal_mode);
    EXPECT_TRUE(map::zeich_st::instance().zeich_cal->isHidden());
    for (const auto& l : map::borderline) EXPECT_FALSE(l.visible);
    EXPECT_NE(from_q(status->text()), core::lang_text(4920));   // the hint goes with the calibration
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::cal_file_last, dir->file("blatt.cal").string());

    // The file, line by line as its layout table gives it.
    const std::vector<std::string> lines = lines_of(dir->read("blatt.cal"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Roamkit cal");
    EXPECT_EQ(lines[1], "201");
    EXPECT_EQ(lines[2], "Blatt Nord");
    EXPECT_EQ(lines[3], "2000 1500");
    const std::string name6(6, ' ');   // typed by hand: no source waypoint
    for (size_t i = 0; i < 2; ++i) {
        std::istringstream is(lines[4 + i]);
        std::string px, py;
        long lat = 0, lon = 0;
        is >> px >> py >> lat >> lon;
        EXPECT_EQ(px, i == 0 ? "0.0" : "2000.0");
        EXPECT_EQ(py, i == 0 ? "0.0" : "1500.0");
        EXPECT_LT(maptest::metres(core::pos_rec{int32_t(lat), int32_t(lon)}, k[i].p), 0.5);
        EXPECT_EQ(lines[4 + i].substr(lines[4 + i].size() - 6), name6);
    }
    EXPECT_EQ(lines[6], "1.5");
    EXPECT_EQ(lines[7], "150");
    EXPECT_EQ(lines[8], " 0   0   0   0  ");
    EXPECT_EQ(core::ini_get("Standard", "Scan"), "1.5 150");

    // The third known point lands within one scan pixel of its place on the picture.
    float xa, ya, xb, yb, x3, y3;
    map::wgs_to_xy(map::karte[0].corner1, xa, ya, 0);
    map::wgs_to_xy(map::karte[0].corner2, xb, yb, 0);
    map::wgs_to_xy(k[2].p, x3, y3, 0);
    const double pix_x = (double(xb) - xa) / 2000, pix_y = (double(yb) - ya) / 1500;
    ASSERT_GT(std::fabs(pix_x), 0);
    EXPECT_LT(std::fabs(x3 - (xa + pix_x * k[2].px)), std::fabs(pix_x));
    EXPECT_LT(std::fabs(y3 - (ya + pix_y * k[2].py)), std::fabs(pix_y));

    // Opened again, the map's own file fills the frame without a question.
    {
        test::Scripted sc;
        open_on(pic);
    }
    EXPECT_EQ(label(f->x[1]), "2000/2000");
    EXPECT_EQ(label(f->y[1]), "1500/1500");
    EXPECT_EQ(from_q(f->zone[0]->text()), "32U");
    EXPECT_EQ(from_q(f->lon[0]->text()), k[0].east);
    EXPECT_EQ(from_q(f->lat[1]->text()), k[1].north);
    EXPECT_EQ(f->dehn_w->value(), 15);
    EXPECT_EQ(f->scanres->currentIndex(), 3);
    EXPECT_EQ(map::cal_changed, 0);
}

TEST_F(CalWindow, StretchOutsideTheBarIsLimitedToIt)
{
    use(3);
    const std::string pic = picture("weit.bmp", 400, 300);
    dir->write("weit.cal",
               "Roamkit cal\r\n201\r\nT\r\n400 300\r\n0.0 0.0 592000000 107000000 A     \r\n"
               "400.0 300.0 592100000 107100000 B     \r\n35.0\r\n120\r\n 0   0   0   0  \r\n");
    {
        test::Scripted s;
        open_on(pic);
    }
    EXPECT_EQ(f->dehn_w->value(), 200);
    EXPECT_EQ(from_q(f->dehn_t->text()), "+20.0%");
    EXPECT_EQ(f->scanres->currentIndex(), 0);   // 120 dpi is none of the list
    map::cal_ok_Click(2);

    // The profile's defaults for a map without calibration, also far outside the bar.
    const std::string pic2 = picture("neu.bmp", 400, 300);
    struct Case {
        std::string scan;
        int bar, item;
    } cases[] = {{"5 150", 50, 3}, {"-50 300", -200, 5}, {"1e300 75", 200, 1}, {"x", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        core::ini_put("Standard", "Scan", c.scan);
        map::cal_file_last.clear();   // no other map to start from
        test::Scripted s;
        open_on(pic2);
        EXPECT_EQ(f->dehn_w->value(), c.bar);
        EXPECT_EQ(f->scanres->currentIndex(), c.item);
        map::cal_ok_Click(2);
    }
}

// A German user (a decimal comma in the C library's locale) opens a calibration with a stretch of
// 1.5 % and points on half pixels: the frame shows them as stored, and OK without a change
// writes the file byte for byte as it was and the profile's "Scan" as it was.
TEST_F(CalWindow, AGermanUserReopensAndConfirmsACalibrationUnchanged)
{
    use(3);
    const std::string pic = picture("halb.bmp", 400, 300);
    // laid out by hand from the file's layout: title, size, two points, stretch, dpi, edges
    const std::string cal = "Roamkit cal\r\n201\r\nHalb\r\n400 300\r\n12.5 20.5 592000000 107000000       \r\n"
                            "387.5 280.5 592100000 107100000       \r\n1.5\r\n150\r\n 0   0   0   0  \r\n";
    for (const std::string stretch : {"1.5", "-2.3"}) {
        SCOPED_TRACE(stretch);
        std::string bytes = cal;
        bytes.replace(bytes.find("\r\n1.5\r\n") + 2, 3, stretch);
        dir->write("halb.cal", bytes);
        core::ini_put("Standard", "Scan", stretch + " 150");
        map::cal_file_last.clear();
        ROAMKIT_GERMAN_LOCALE(german);
        {
            test::Scripted s;
            open_on(pic);
        }
        EXPECT_EQ(f->dehn_w->value(), stretch == "1.5" ? 15 : -23);
        EXPECT_FLOAT_EQ(map::map_stretch, stretch == "1.5" ? 1.5f : -2.3f);
        EXPECT_EQ(label(f->x[0]), "12.5/400");
        EXPECT_EQ(label(f->y[0]), "20.5/300");
        EXPECT_EQ(label(f->x[1]), "387.5/400");
        EXPECT_EQ(label(f->y[1]), "280.5/300");
        EXPECT_EQ(f->scanres->currentIndex(), 3);
        ASSERT_TRUE(f->cal_ok[0]->isEnabled());
        {
            test::Scripted s;
            QTest::mouseClick(f->cal_ok[0], Qt::LeftButton);
        }
        EXPECT_FALSE(map::cal_mode);
        EXPECT_EQ(dir->read("halb.cal"), bytes);
        EXPECT_EQ(core::ini_get("Standard", "Scan"), stretch + " 150");
    }
}

// The same user as the program has it at start-up: Qt's numbers follow the German locale too (a
// comma in the stretch text); a user whose decimal sign the program's texts cannot hold (Arabic,
// Persian) reads the point. In every position format that can show the map's place, with the
// grid in metres and in kilometres, OK without a change leaves the file and "Scan" as they were.
TEST_F(CalWindow, AGermanUserConfirmsUnchangedInEveryPositionFormat)
{
    const std::string pic = picture("halb.bmp", 400, 300);
    // laid out by hand from the file's layout: title, size, two points, stretch, dpi, edges
    const std::string bytes =
        "Roamkit cal\r\n201\r\nHalb\r\n400 300\r\n12.5 20.5 592000000 107000000       \r\n"
        "387.5 280.5 592100000 107100000       \r\n-2.3\r\n150\r\n 0   0   0   0  \r\n";
    const std::pair<const char*, const char*> users[] = {{"de_DE", "-2,3%"}, {"ar_EG", "-2.3%"}, {"fa_IR", "-2.3%"}};
    for (const auto& [locale, stretch] : users) {
        // each user starts with the stretch bar at rest, as the program does
        f->dehn_w->setValue(0);
        for (const bool km : {false, true})
            for (int fmt = 0; fmt <= 7; ++fmt) {   // 8 to 10 are grids far from this map
                SCOPED_TRACE(std::string(locale) + " " + std::to_string(fmt) + (km ? " km" : " m"));
                use(fmt);
                core::grid_km = km;
                dir->write("halb.cal", bytes);
                core::ini_put("Standard", "Scan", "-2.3 150");
                map::cal_file_last.clear();
                ROAMKIT_GERMAN_LOCALE(german);
                {
                    test::UserLocale user(locale);
                    {
                        test::Scripted s;
                        open_on(pic);
                    }
                    EXPECT_EQ(label(f->x[0]), "12.5/400");
                    EXPECT_EQ(from_q(f->dehn_t->text()), stretch);
                    if (f->cal_ok[0]->isEnabled()) {
                        test::Scripted s;
                        QTest::mouseClick(f->cal_ok[0], Qt::LeftButton);
                    } else {
                        ADD_FAILURE() << "OK is greyed";
                        map::cal_ok_Click(2);
                    }
                }
                EXPECT_FALSE(map::cal_mode);
                EXPECT_EQ(dir->read("halb.cal"), bytes);
                EXPECT_EQ(core::ini_get("Standard", "Scan"), "-2.3 150");
            }
    }
    core::grid_km = false;
}

TEST_F(CalWindow, PopupsRefuseWithoutAPictureExtent)
{
    use(3);
    map::cal_mode = true;
    map::cal_state = 3;
    map::karte[0].corner1 = pos(49.65, 9.0);
    map::karte[0].corner2 = pos(49.68, 9.05);
    map::maus_x = 50, map::maus_y = 50;
    map::karte[0].edge = {7, 0, 0, 0};
    struct Case {
        const char* what;
        std::string x0, y0;
        int32_t scale;
        int beeps;   // centring needs only the sizes
    } cases[] = {{"no picture size", "0/0", "0/0", 50000, 5}, {"nothing drawn yet", "10/200", "10/150", 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map::zeich_scale = c.scale;
        map::draw_w = 200, map::draw_h = 140, map::sheet_scroll_x = 180, map::sheet_scroll_y = 120;
        for (size_t i = 0; i < 2; ++i) {
            f->x[i]->setText(to_q(c.x0));
            f->y[i]->setText(to_q(c.y0));
        }
        test::Scripted s;
        map::calp_Click(0);
        map::calp_Click(1);
        map::bord_Click(0);
        map::bord_Click(5);
        map::cal_pan_Click(0);
        EXPECT_EQ(s.beeps, c.beeps);
        EXPECT_EQ(label(f->x[0]), c.x0);
        EXPECT_EQ(label(f->y[1]), c.y0);
        EXPECT_EQ(map::karte[0].edge[0], 7);
        EXPECT_EQ(map::karte[0].edge[1], 0);
    }
}

TEST_F(CalWindow, PointsAndEdgesAtThePress)
{
    use(3);
    view(49.64, 8.99, 49.69, 9.06);
    map::karte[0].corner1 = pos(49.65, 9.0);
    map::karte[0].corner2 = pos(49.68, 9.05);
    float xa, ya, xb, yb;
    map::wgs_to_xy(map::karte[0].corner1, xa, ya, -1);
    map::wgs_to_xy(map::karte[0].corner2, xb, yb, -1);
    const auto at = [&](double px, double py) {
        map::maus_x = float(xa + (xb - xa) * px / 2000);
        map::maus_y = float(ya + (yb - ya) * py / 1500);
    };
    f->x[0]->setText("100/2000"), f->y[0]->setText("100/1500");
    f->x[1]->setText("1900/2000"), f->y[1]->setText("1400/1500");
    f->fest->setChecked(true);
    map::cal_changed = 0;
    at(300, 200);
    map::calp_Click(0);   // point 1 moves by (200, 100); point 2 goes along
    EXPECT_EQ(label(f->x[0]), "300/2000");
    EXPECT_EQ(label(f->y[0]), "200/1500");
    EXPECT_EQ(label(f->x[1]), "2100/2000");
    EXPECT_EQ(label(f->y[1]), "1500/1500");
    EXPECT_EQ(map::cal_changed, 1);
    f->fest->setChecked(false);
    at(1000, 700);
    map::calp_Click(1);
    EXPECT_EQ(label(f->x[0]), "300/2000");
    EXPECT_EQ(label(f->x[1]), "1000/2000");

    // Left and top at the upper left corner, then the bottom cleared.
    map::karte[0].edge = {0, 50, 0, 0};
    at(100, 1400);
    ASSERT_TRUE(map::cal_popup_prepare(map::maus_x, map::maus_y));
    const auto shown = [](int k) { return map::cal_popup().bord[size_t(k)]->isVisible(); };
    for (int k = 0; k < 13; ++k) EXPECT_EQ(shown(k), k == 2 || k == 3 || k == 6) << k;
    map::bord_Click(6);
    EXPECT_NEAR(map::karte[0].edge[2], 100, 0.5);
    EXPECT_NEAR(map::karte[0].edge[3], 1400, 0.5);
    map::bord_Click(9);
    EXPECT_EQ(map::karte[0].edge[1], 0);
    EXPECT_GT(map::karte[0].edge[2], 0);
    // Outside the picture: only clearing is offered.
    at(-50, 700);
    map::cal_popup_prepare(map::maus_x, map::maus_y);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(shown(k), k == 10 || k == 12) << k;
    map::bord_Click(12);
    for (double e : map::karte[0].edge) EXPECT_EQ(e, 0);
}

TEST_F(CalWindow, OpeningAnotherMapKeepsAChangedCalibrationOnCancel)
{
    use(3);
    const std::string a = picture("a.bmp", 400, 300), b = picture("b.bmp", 400, 300);
    {
        test::Scripted s;
        open_on(a);
    }
    fields(f->zone[0], f->lon[0], f->lat[0], "32U", "0500000", "5500000");
    map::borderline[0].visible = true;
    // The file dialog cancelled: nothing asked, nothing changed.
    chosen.clear();
    {
        test::Scripted s;
        EXPECT_FALSE(map::karte_oeffnen_Click());
    }
    EXPECT_TRUE(map::cal_mode);
    // Another map chosen, the question answered with Cancel: the calibration stays.
    chosen = b;
    {
        test::Scripted s;
        s.box_text(7200, platform::vbCancel);
        EXPECT_FALSE(map::karte_oeffnen_Click());
    }
    EXPECT_TRUE(map::cal_mode);
    EXPECT_EQ(map::karte_dir, a);
    EXPECT_EQ(from_q(f->lon[0]->text()), "0500000");
    EXPECT_FALSE(map::zeich_st::instance().zeich_cal->isHidden());
    // Cancel of the frame answered with Cancel leaves everything as it was.
    {
        test::Scripted s;
        s.box_text(7200, platform::vbCancel);
        map::cal_ok_Click(2);
    }
    EXPECT_TRUE(map::cal_mode);
    EXPECT_EQ(map::cal_changed, 1);
    // OK: calibration left, the edge lines hidden, the new map current.
    {
        test::Scripted s;
        s.box_text(7200, platform::vbOK);
        EXPECT_TRUE(map::karte_oeffnen_Click());
    }
    EXPECT_FALSE(map::cal_mode);
    EXPECT_TRUE(map::zeich_st::instance().zeich_cal->isHidden());
    for (const auto& l : map::borderline) EXPECT_FALSE(l.visible);
    EXPECT_EQ(map::karte_dir, b);
    EXPECT_EQ(map::cal_file, dir->file("b.cal").string());
    EXPECT_EQ(map::cal_state, 0);
}

TEST_F(CalWindow, TheStoredWaypointIsChosenAgainOnlyWhereItStill)
{
    use(0);
    const std::string pic = picture("wp.bmp", 400, 300);
    core::wayp.resize(2);
    core::wayp[0].set_name("NORD");
    core::wayp[0].set_pos(pos(49.7, 9.1));
    core::wayp[0].set_comment("Turm");
    core::wayp[1].set_name("SUED");
    core::wayp[1].set_pos(pos(49.6, 9.0));
    core::wayp_anz = 1;
    const core::pos_rec n = core::wayp[0].pos(), s = core::wayp[1].pos();
    dir->write("wp.cal", "Roamkit cal\r\n201\r\nT\r\n400 300\r\n0.0 0.0 " + std::to_string(s.lat) + " " +
                             std::to_string(s.lon + 1) + " SUED  \r\n400.0 300.0 " + std::to_string(n.lat) + " " +
                             std::to_string(n.lon) + " NORD  \r\n0.0\r\n0\r\n");
    {
        test::Scripted sc;
        open_on(pic);
    }
    EXPECT_EQ(from_q(f->wayp[0]->currentText()), "<SUED>");   // moved since
    EXPECT_EQ(f->wayp[1]->currentIndex(), 0);
    EXPECT_EQ(from_q(f->wayp[1]->currentText()), "NORD  ");
    EXPECT_EQ(from_q(f->kom[1]->text()), "turm");   // selecting it shows its comment
    EXPECT_EQ(map::cal_changed, 0);                 // and copied nothing
    // Choosing a waypoint copies its position and comment.
    map::zeich_st::instance().show();
    choose(f->wayp[0], 0);
    EXPECT_EQ(map::cal_pos_work[0].lat, n.lat);
    EXPECT_EQ(from_q(f->kom[0]->text()), "turm");
    EXPECT_EQ(from_q(f->wayp[0]->currentText()), "NORD  ");
    EXPECT_EQ(map::cal_changed, 1);
    // Editing the field afterwards names it as typed by hand.
    f->lat[0]->setText("49.5");
    EXPECT_EQ(from_q(f->wayp[0]->currentText()), core::lang_text(6370));
    EXPECT_EQ(from_q(f->kom[0]->text()), "");
}

TEST_F(CalWindow, ChoosingTheSameWaypointAgainCopiesItAgain)
{
    use(0);
    two_waypoints();
    const core::pos_rec n = core::wayp[0].pos();
    const std::string pic = picture("again.bmp", 400, 300);
    {
        test::Scripted sc;
        open_on(pic);
    }
    map::zeich_st::instance().show();
    choose(f->wayp[0], 0);
    const std::string lat_copied = from_q(f->lat[0]->text());
    // The latitude edited by hand, then NORD chosen once more from the same list.
    f->lat[0]->selectAll();
    type(f->lat[0], "49.5");
    EXPECT_EQ(from_q(f->wayp[0]->currentText()), core::lang_text(6370));
    EXPECT_NE(map::cal_pos_work[0].lat, n.lat);
    choose(f->wayp[0], 0);
    EXPECT_EQ(from_q(f->lat[0]->text()), lat_copied);
    EXPECT_EQ(map::cal_pos_work[0].lat, n.lat);
    EXPECT_EQ(map::cal_pos_work[0].lon, n.lon);
    EXPECT_EQ(from_q(f->wayp[0]->currentText()), "NORD  ");
    EXPECT_EQ(from_q(f->kom[0]->text()), "turm");
    // The saved calibration names the waypoint together with its position.
    {
        test::Scripted sc;
        map::cal_ok_Click(0);
    }
    EXPECT_EQ(map::cal_pkt[0].wp_name, "NORD  ");
    EXPECT_EQ(map::cal_pkt[0].pos.lat, n.lat);
    EXPECT_EQ(map::cal_pkt[0].pos.lon, n.lon);
    const std::string cal = dir->read("again.cal");
    EXPECT_NE(cal.find(" " + std::to_string(n.lat) + " " + std::to_string(n.lon) + " NORD  \r\n"), std::string::npos)
        << cal;
}

TEST_F(CalWindow, TypingIntoAWaypointListChangesNothing)
{
    use(0);
    two_waypoints();
    const std::string pic = picture("typed.bmp", 400, 300);
    {
        test::Scripted sc;
        open_on(pic);
    }
    map::zeich_st::instance().show();
    type(f->lat[0], "N49.6");
    QComboBox* c = f->wayp[0];
    const QString before = c->currentText();
    EXPECT_EQ(from_q(before), core::lang_text(6370));
    c->setFocus();
    for (const char* keys : {"ABC", "x"}) {
        for (const char* k = keys; *k; ++k) {
            QKeyEvent press(QEvent::KeyPress, int(QChar(*k).toUpper().unicode()), Qt::NoModifier, QString(QChar(*k)));
            QApplication::sendEvent(c, &press);
            QApplication::sendEvent(c->lineEdit(), &press);
        }
    }
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(c->lineEdit(), &back);
    EXPECT_EQ(c->currentText(), before);
    EXPECT_EQ(c->currentIndex(), -1);
    // The file OK writes names no typed waypoint.
    {
        test::Scripted sc;
        map::cal_ok_Click(0);
    }
    EXPECT_EQ(map::cal_pkt[0].wp_name, "      ");   // typed by hand: no source waypoint
    const std::string cal = dir->read("typed.cal");
    EXPECT_EQ(cal.find("ABC"), std::string::npos) << cal;
}

TEST_F(CalWindow, OpeningWithEditTrackOnShowsTheCalibrationFrameAloneAndClearsTheBestMapBox)
{
    use(0);
    map::zeich_st& p = map::zeich_st::instance();
    p.show();
    // The track on, Edit Track opened, and "best map from this folder" ticked.
    map::track_resize(2);
    for (int i = 0; i <= 2; ++i) map::track_pts[size_t(i)].pos = pos(49.6 + 0.01 * i, 9.0);
    map::panel.zeigen_t = 1;
    map::m_edit_Click(0);
    ASSERT_TRUE(map::edit_mode);
    ASSERT_FALSE(p.zeich_pu->isHidden());
    map::check_set(p.zeigen_k_best, 1);
    ASSERT_EQ(core::map_opts.zeigen_k_best, 1);
    const std::string pic = picture("edit.bmp", 400, 300);
    {
        test::Scripted sc;
        open_on(pic);
    }
    EXPECT_FALSE(map::edit_mode);
    EXPECT_FALSE(p.zeich_cal->isHidden());
    EXPECT_TRUE(p.Rahmen1->isHidden());
    EXPECT_TRUE(p.zeich_pu->isHidden());
    // A click on a control of the calibration frame lands on that control.
    p.adjustSize();
    for (QWidget* w :
         {static_cast<QWidget*>(f->lat[0]), static_cast<QWidget*>(f->fest), static_cast<QWidget*>(f->cal_ok[1])}) {
        const QPoint at = w->mapTo(&p, w->rect().center());
        QWidget* hit = p.childAt(at);
        ASSERT_NE(hit, nullptr) << w->objectName().toStdString();
        EXPECT_TRUE(hit == w || w->isAncestorOf(hit))
            << w->objectName().toStdString() << " under " << hit->objectName().toStdString();
    }
    // The best-map box is clear and is stored so.
    EXPECT_EQ(map::check_value(p.zeigen_k_best), 0);
    core::map_settings_write();
    EXPECT_EQ(core::map_opts.zeigen_k_best, 0);
    // Leaving the calibration gives the place back to the selection frame.
    map::cal_ok_Click(2);
    EXPECT_FALSE(p.Rahmen1->isHidden());
    EXPECT_TRUE(p.zeich_cal->isHidden());
}

}   // namespace

TEST_F(CalWindow, AnotherMapStartsFromTheLastCalibrationAndOkWritesItsOwnFile)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    const std::string a = picture("a.bmp", 2000, 1500), b = picture("b.bmp", 2000, 1500);
    {
        test::Scripted s;
        open_on(a);
        for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
        map::cal_ok_Click(0);
    }
    const std::string a_cal = dir->read("a.cal");
    {
        test::Scripted s;
        s.box_text(6340, platform::vbYes);
        open_on(b);
        EXPECT_TRUE(s.shown.at(0).find("a") != std::string::npos);
    }
    EXPECT_TRUE(f->fest->isChecked());
    EXPECT_FALSE(f->lon[1]->isEnabled());
    EXPECT_EQ(from_q(f->lon[0]->text()), k[0].east);
    EXPECT_EQ(map::cal_file, dir->file("b.cal").string());
    // Point 1's true place, 1 km further east: point 2 follows.
    f->lon[0]->setText("0501000");
    EXPECT_EQ(from_q(f->lon[1]->text()), "0505000");
    EXPECT_EQ(from_q(f->lat[1]->text()), k[1].north);
    {
        test::Scripted s;
        map::cal_ok_Click(0);
    }
    EXPECT_EQ(dir->read("a.cal"), a_cal);
    const std::vector<std::string> lines = lines_of(dir->read("b.cal"));
    ASSERT_EQ(lines.size(), 9u);
    core::pos_rec p2;
    geo::grid_text_to_pos("32U", "0505000", k[1].north, p2);
    std::istringstream is(lines[5]);
    std::string px, py;
    long lat = 0, lon = 0;
    is >> px >> py >> lat >> lon;
    EXPECT_EQ(lat, p2.lat);
    EXPECT_EQ(lon, p2.lon);
}

TEST_F(CalWindow, TheTitlePlaceholderIsSelectedOnFocus)
{
    struct Case {
        std::string text, selected;
        int cursor;
    } cases[] = {{"<neue Liste> Blatt 3", "<neue Liste>", -1}, {"<offen", "", 0}, {"Blatt <3>", "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f->karte_titel->setText(to_q(c.text));
        f->karte_titel->setCursorPosition(3);
        f->karte_titel->deselect();
        f->karte_titel->GotFocus();
        EXPECT_EQ(from_q(f->karte_titel->selectedText()), c.selected);
        if (c.cursor >= 0) {
            EXPECT_EQ(f->karte_titel->cursorPosition(), c.cursor);
        }
    }
}

TEST_F(CalWindow, PreviewMovesAFarViewOntoPointOne)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    const std::string pic = picture("fern.bmp", 2000, 1500);
    {
        test::Scripted s;
        open_on(pic);
    }
    for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
    // A view far away (zoom by mouse keeps its corners): the preview puts its corner on point 1.
    map::panel_scale_mode_set(2);
    map::view_lat0 = maptest::semi(40), map::view_lon0 = maptest::semi(2);
    map::view_lat1 = maptest::semi(40.02), map::view_lon1 = maptest::semi(2.03);
    const int64_t h = int64_t(map::view_lat1) - map::view_lat0;
    test::Scripted s;
    map::cal_ok_Click(1);
    EXPECT_TRUE(map::cal_mode);
    EXPECT_EQ(map::cal_changed, 2);
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(from_q(f->cal_ok[1]->text()), core::lang_text(5610));
    EXPECT_TRUE(f->cal_ok[0]->isDefault());
    EXPECT_LE(map::view_lat0, map::cal_pkt[0].pos.lat);
    EXPECT_GE(map::view_lat1, map::cal_pkt[0].pos.lat);
    EXPECT_LE(map::view_lon0, map::cal_pkt[0].pos.lon);
    EXPECT_GE(map::view_lon1, map::cal_pkt[0].pos.lon);
    EXPECT_NEAR(double(int64_t(map::view_lat1) - map::view_lat0), double(h), double(h) * 0.5);
    // Cancel after the preview, confirmed: the stored calibration is read again, nothing written.
    f->lat[0]->setText(to_q(k[0].north));
    s.box_text(7200, platform::vbOK);
    map::cal_ok_Click(2);
    EXPECT_FALSE(map::cal_mode);
    EXPECT_FALSE(std::filesystem::exists(dir->file("fern.cal")));
}

TEST_F(CalWindow, EveryWayOutHidesTheFrameAndTheEdgeLines)
{
    use(3);
    const std::string pic = picture("aus.bmp", 400, 300);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"cancel", [] { map::cal_ok_Click(2); }},
        {"panel closed", [] { map::zeich_st::instance().schliess_Click(); }},   // nothing changed: no question
        {"position format changed", [] { app::hooks.hook_cal_end(); }},
    };
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        map::zeich_st::instance().show();
        {
            test::Scripted s;
            open_on(pic);
        }
        EXPECT_TRUE(app::cal_mode);
        for (auto& l : map::borderline) l.visible = true;
        leave();
        EXPECT_FALSE(map::cal_mode);
        EXPECT_FALSE(app::cal_mode);
        EXPECT_TRUE(map::zeich_st::instance().zeich_cal->isHidden());
        EXPECT_FALSE(map::zeich_st::instance().Rahmen1->isHidden());
        EXPECT_NE(platform::from_q(map::zeich_st::instance().aktion->text()), core::lang_text(4920));
        for (const auto& l : map::borderline) EXPECT_FALSE(l.visible);
        // The blink timer leaves them hidden.
        map::zeich::instance().blink_Timer();
        for (const auto& l : map::borderline) EXPECT_FALSE(l.visible);
    }
}

// A left press while calibrating opens the calibration menu through the dialog seam.
TEST_F(CalWindow, TheCalibrationPopupOpensThroughTheDialogSeam)
{
    use(3);
    test::Scripted s;
    open_on(picture("seam.bmp", 2000, 1500));
    ASSERT_TRUE(map::mouse_hooks.cal_popup);
    int shown = 0;
    s.modal("m_calp", [&shown](QWidget*) {
        ++shown;
        return int(platform::ModalRejected);
    });
    map::mouse_hooks.cal_popup();
    EXPECT_EQ(shown, 1);
}

TEST_F(CalWindow, TheGeneralPopupCentresTheViewOnACalibrationPoint)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    test::Scripted s;
    open_on(picture("mitte.bmp", 2000, 1500));
    for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
    map::cal_ok_Click(1);   // previewed: the map is placed by its two points
    ASSERT_TRUE(map::mouse_hooks.cal_popup);
    ASSERT_TRUE(map::hook_cal_pan_click);
    core::pos_rec span;
    map::view_span(span);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        map::hook_cal_pan_click(i);
        EXPECT_EQ(map::panel_scale_mode(), 2);
        const core::pos_rec mid{int32_t((int64_t(map::view_lat0) + map::view_lat1) / 2),
                                int32_t((int64_t(map::view_lon0) + map::view_lon1) / 2)};
        EXPECT_LT(maptest::metres(mid, k[size_t(i)].p), 5.0);
    }
}

// The drawing probe, from the files alone: the map calibrated here and three waypoints at the
// GeoConvert positions of the two corners and the third point.
TEST_F(CalWindow, TheDrawingProbePutsTheThirdPointOnItsPixel)
{
    const std::filesystem::path probe_exe = std::filesystem::path(ROAMKIT_BUILD_DIR) / "map_probe";
    ROAMKIT_NEED_TOOL(std::filesystem::exists(probe_exe), "the probe map_probe");
    use(3);
    const std::vector<Known> k = utm_corners();
    {
        test::Scripted s;
        open_on(picture("probe.bmp", 2000, 1500));
        for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
        map::cal_ok_Click(0);
    }
    std::string wpt = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    const char* names[] = {"ECKE1", "ECKE2", "DRITT"};
    for (size_t i = 0; i < 3; ++i) {
        char line[200];
        test::c_snprintf(line, sizeof line, "%zu,%s,%.9f,%.9f,,0,1,3,0,65535,%s,0,0,0,-777,6,0,17\r\n", i + 1, names[i],
                      maptest::deg(k[i].p.lat), maptest::deg(k[i].p.lon), names[i]);
        wpt += line;
    }
    dir->write("probe.wpt", wpt);
    const std::string cmd = "env -u ROAMKIT_HOME QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " --wp " +
                            dir->file("probe.wpt").string() + " --map " + dir->file("probe.cal").string() +
                            " --format 3 --scale 25000 --center \"49.666 9.028\" --out " +
                            dir->file("probe.png").string() + " --positions 2>/dev/null";
    std::string out;
    int status = -1;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        const int st = ::pclose(p);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    ASSERT_EQ(status, 0) << out;
    std::map<std::string, std::pair<double, double>> at;
    std::istringstream is(out);
    for (std::string kind, id; is >> kind >> id;) is >> at[id].first >> at[id].second;
    ASSERT_TRUE(at.count("ECKE1") && at.count("ECKE2") && at.count("DRITT")) << out;
    // Drawn in the UTM grid of --format 3: the corners lie 504000 - 500000 m east and
    // 5503000 - 5500000 m north of each other (cal_utm_corners.txt), 160 by 120 mm at 1 : 25 000
    // (a drawing in degrees puts them 159.8 by 120.1 mm apart).
    EXPECT_NEAR(at["ECKE2"].first - at["ECKE1"].first, 4000.0 / 25, 0.01);
    EXPECT_NEAR(at["ECKE1"].second - at["ECKE2"].second, 3000.0 / 25, 0.01);
    const double pix_x = (at["ECKE2"].first - at["ECKE1"].first) / 2000;
    const double pix_y = (at["ECKE2"].second - at["ECKE1"].second) / 1500;
    ASSERT_GT(std::fabs(pix_x), 0.01);
    EXPECT_LT(std::fabs(at["DRITT"].first - (at["ECKE1"].first + pix_x * k[2].px)), std::fabs(pix_x));
    EXPECT_LT(std::fabs(at["DRITT"].second - (at["ECKE1"].second + pix_y * k[2].py)), std::fabs(pix_y));
}

namespace {

// A track of three points shown, Edit Track open (the panel shown, the map drawn).
void edit_track_on(map::zeich_st& p)
{
    p.show();
    map::track_resize(2);
    for (int i = 0; i <= 2; ++i) map::track_pts[size_t(i)].pos = pos(49.6 + 0.01 * i, 9.0 + 0.01 * i);
    map::check_set(p.zeigen_t, 1);
    map::check_set(p.zeigen_diag, 1);
    p.OK_Click(0);
    map::m_edit_Click(0);
    ASSERT_TRUE(map::edit_mode);
}

// Pixels of a widget as the user sees it that stand out from its background (the caption).
int caption_pixels(QWidget* w)
{
    const QImage g = w->grab().toImage();
    const int back = qGray(w->palette().color(w->backgroundRole()).rgb());
    int n = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if (std::abs(qGray(g.pixel(x, y)) - back) > 40) ++n;
    return n;
}

}   // namespace

// The first left press into the map window while another window is active opens the point
// menu: the map window comes to the front first, and the menu opens over it.
TEST_F(CalWindow, TheFirstPressIntoTheInactiveMapWindowOpensThePointMenu)
{
    use(3);
    map::zeich_st& p = map::zeich_st::instance();
    p.show();
    {
        test::Scripted sc;
        open_on(picture("first.bmp", 2000, 1500));
    }
    map::zeich& w = map::zeich::instance();
    ASSERT_TRUE(w.isVisible());
    p.activateWindow();
    for (int i = 0; i < 10 && !p.isActiveWindow(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(p.isActiveWindow());
    ASSERT_FALSE(w.isActiveWindow());
    test::Scripted s;
    std::vector<bool> active_when_shown;
    s.modal("m_calp", [&](QWidget*) {
        active_when_shown.push_back(w.isActiveWindow());
        return int(platform::ModalRejected);
    });
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, w.mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    for (int i = 0; i < 20 && active_when_shown.empty(); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(active_when_shown.size(), 1u);
    EXPECT_TRUE(active_when_shown[0]);
    EXPECT_EQ(map::maus_x, -1.0f);   // the release of that press ended no gesture
}

// A new map's title box is empty until a title is typed (no placeholder of a new list in it or
// in the panel's label): OK writes an empty title line, and the drawing puts no title over the
// sheet; a typed title is both.
TEST_F(CalWindow, TheUntitledPlaceholderIsNeitherWrittenNorDrawn)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    const std::string pic = picture("titel.bmp", 2000, 1500);
    map::zeich_st& p = map::zeich_st::instance();
    p.show();
    const auto top_ink = [] {
        const QImage& img = map::zeich::instance().store();
        const int rows = int(4 * map::scale_ratio_y);   // the title's line lies within the top 4 mm
        int n = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < 200) ++n;
            }
        return n;
    };
    for (const std::string& typed : {std::string(), std::string("Nordblatt")}) {
        SCOPED_TRACE(typed);
        {
            test::Scripted sc;
            open_on(pic);
        }
        EXPECT_EQ(from_q(f->karte_titel->text()), "");
        EXPECT_EQ(from_q(p.karte_titel2->text()), "titel.bmp");
        for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
        if (!typed.empty()) f->karte_titel->setText(to_q(typed));
        {
            test::Scripted s;
            map::cal_ok_Click(0);
        }
        const std::vector<std::string> lines = lines_of(dir->read("titel.cal"));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], typed);
        {
            test::Scripted s;
            p.OK_Click(0);
        }
        if (typed.empty()) EXPECT_EQ(top_ink(), 0);
        else EXPECT_GT(top_ink(), 0);
        // Read again, the empty line leaves the title empty and the label the map's name alone.
        map::cal_state = 0;
        map::cal_read("", 0);
        EXPECT_EQ(map::karte_titel, typed);
        EXPECT_EQ(from_q(p.karte_titel2->text()), typed.empty() ? "titel" : "titel\r\n" + typed);
        std::filesystem::remove(dir->file("titel.cal"));
    }
}

// A title pasted with a line break stays on one line: the file keeps its nine lines and reads
// back as written.
TEST_F(CalWindow, APastedLineBreakInTheTitleBecomesABlank)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    const std::string pic = picture("zeile.bmp", 2000, 1500);
    {
        test::Scripted s;
        open_on(pic);
    }
    for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
    QGuiApplication::clipboard()->setText(QStringLiteral("Blatt\r\nNord\nAlt"));
    f->karte_titel->paste();
    EXPECT_EQ(from_q(f->karte_titel->text()), "Blatt Nord Alt");
    {
        test::Scripted s;
        map::cal_ok_Click(0);
    }
    const std::vector<std::string> lines = lines_of(dir->read("zeile.cal"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "Blatt Nord Alt");
    EXPECT_EQ(lines[3], "2000 1500");
    map::cal_state = 0;
    {
        test::Scripted s;   // no box: the file is good
        map::cal_read("", 0);
    }
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::karte_titel, "Blatt Nord Alt");
}

// Closing the panel during a calibration asks as the frame's cancel does; Cancel keeps panel and
// calibration, OK drops the previewed points, and the next drawing shows the stored calibration.
TEST_F(CalWindow, ClosingThePanelDuringACalibrationAsksAsCancelDoes)
{
    use(3);
    const std::vector<Known> k = utm_corners();
    const std::string pic = picture("zu.bmp", 2000, 1500);
    map::zeich_st& p = map::zeich_st::instance();
    p.show();
    {
        test::Scripted s;
        open_on(pic);
    }
    for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "32U", k[i].east, k[i].north);
    {
        test::Scripted s;
        map::cal_ok_Click(0);
    }
    const std::string stored = dir->read("zu.cal");
    const std::array<map::cal_pkt_rec, 2> kept = map::cal_pkt;
    {
        test::Scripted s;
        open_on(pic);
    }
    // Point 1 moved 1 km east and previewed: the map is drawn with it, nothing is written.
    f->lon[0]->setText(QStringLiteral("%1").arg(std::stol(k[0].east) + 1000, 7, 10, QLatin1Char('0')));
    {
        test::Scripted s;
        map::cal_ok_Click(1);
    }
    ASSERT_EQ(map::cal_changed, 2);
    ASSERT_NE(map::cal_pkt[0].pos, kept[0].pos);
    {
        test::Scripted s;
        s.box_text(7200, platform::vbCancel);
        p.schliess_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(map::cal_mode);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.zeich_cal->isHidden());
    EXPECT_EQ(map::cal_changed, 2);
    {
        test::Scripted s;
        s.box_text(7200, platform::vbOK);
        p.schliess_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(map::cal_mode);
    EXPECT_FALSE(app::cal_mode);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(map::cal_state, 0);
    EXPECT_EQ(dir->read("zu.cal"), stored);
    // Shown and drawn again: the stored points, not the previewed ones.
    p.show();
    {
        test::Scripted s;
        p.OK_Click(0);
    }
    EXPECT_EQ(map::cal_state, 3);
    EXPECT_EQ(map::cal_pkt[0].pos, kept[0].pos);
    EXPECT_EQ(map::cal_pkt[1].pos, kept[1].pos);
}

// While calibrating, the blink timer shows point 1 (red) and point 2 (blue) in turn, each at
// its place on the picture.
TEST_F(CalWindow, TheBlinkTimerShowsBothPointsInTurn)
{
    use(3);
    const std::string pic = picture("blink.bmp", 400, 300);
    {
        test::Scripted s;
        open_on(pic);
    }
    map::mark_mode = 0;
    std::map<int, std::pair<float, float>> seen;   // colour -> place of the frame
    for (int tick = 0; tick < 4; ++tick) {
        map::zeich::instance().blink_Timer();
        ASSERT_TRUE(map::marker.k[0].visible);
        seen[map::marker.k[0].colour] = {map::marker.k[0].x, map::marker.k[0].y};
    }
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen.count(0xFF));       // point 1, red
    ASSERT_TRUE(seen.count(0xFF0000));   // point 2, blue
    // Point 1 at the picture's lower left corner, point 2 at its upper right one.
    EXPECT_LT(seen[0xFF].first, seen[0xFF0000].first);
    EXPECT_GT(seen[0xFF].second, seen[0xFF0000].second);
}

// A point typed by hand has no source waypoint: its name in the file is blank, not the first
// six letters of the list's "(von Hand)". A point from a waypoint keeps the waypoint's name,
// and one whose waypoint has gone keeps the name it had.
TEST_F(CalWindow, TheSourceWaypointNameIsAWaypointsOrNone)
{
    EXPECT_EQ(map::source_name(core::lang_text(6370), "NORD  "), "      ");
    EXPECT_EQ(map::source_name("", "NORD  "), "      ");
    EXPECT_EQ(map::source_name("SUED  ", "NORD  "), "SUED  ");
    EXPECT_EQ(map::source_name("SUED", "      "), "SUED  ");
    EXPECT_EQ(map::source_name("<NORD>", "NORD  "), "NORD  ");
    use(0);
    two_waypoints();
    const std::string pic = picture("quelle.bmp", 400, 300);
    {
        test::Scripted s;
        open_on(pic);
    }
    map::zeich_st::instance().show();
    choose(f->wayp[0], 0);                                         // NORD
    fields(f->zone[1], f->lon[1], f->lat[1], "", "9.3", "49.9");   // typed by hand
    {
        test::Scripted s;
        map::cal_ok_Click(0);
    }
    const std::vector<std::string> lines = lines_of(dir->read("quelle.cal"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[4].substr(lines[4].size() - 7), " NORD  ");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 7), "       ");
}

// Calibrating a new picture unticks "Tracks" and so greys the "Diagramm" box; its caption stays
// readable on the panel's background.
TEST_F(CalWindow, TheGreyedDiagramBoxKeepsItsCaptionAfterCalibrating)
{
    use(0);
    map::zeich_st& p = map::zeich_st::instance();
    edit_track_on(p);
    const int before = caption_pixels(p.zeigen_diag);
    ASSERT_GT(before, 20);
    {
        test::Scripted sc;
        open_on(picture("diag.bmp", 400, 300));
    }
    for (size_t i = 0; i < 2; ++i) fields(f->zone[i], f->lon[i], f->lat[i], "", i ? "9.1" : "9.0", i ? "49.7" : "49.6");
    {
        test::Scripted s;
        map::cal_ok_Click(0);
    }
    ASSERT_FALSE(p.Rahmen1->isHidden());
    EXPECT_EQ(map::check_value(p.zeigen_t), 0);
    EXPECT_FALSE(p.zeigen_diag->isEnabled());
    EXPECT_EQ(from_q(p.zeigen_diag->text()), core::lang_text(6470));
    EXPECT_GT(caption_pixels(p.zeigen_diag), before / 2);
}

// A gesture of Edit Track under way (a selection frame, or a line from a track point) when the
// calibration opens is taken off the picture.
TEST_F(CalWindow, ASelectionFrameUnderWayLeavesThePictureWhenCalibrationOpens)
{
    use(0);
    map::zeich_st& p = map::zeich_st::instance();
    edit_track_on(p);
    app::zeich_state = 2;
    const float x0 = map::draw_w * 0.2f, y0 = map::draw_h * 0.2f;
    map::Form_MouseDown(1, 0, x0, y0);
    map::Form_MouseMove(1, 0, x0 + 30, y0 + 20);
    ASSERT_TRUE(map::rubber_rect.visible || map::rubber_line.visible);   // a frame, or a line from a point
    {
        test::Scripted sc;
        open_on(picture("frame.bmp", 400, 300));
    }
    EXPECT_FALSE(map::rubber_rect.visible);
    EXPECT_FALSE(map::rubber_line.visible);
    EXPECT_EQ(map::maus_x, -1.0f);
    // Its release, should it come late, marks nothing.
    float x = x0 + 30, y = y0 + 20;
    map::Form_MouseUp(1, 0, x, y);
    EXPECT_FALSE(map::rubber_rect.visible);
    EXPECT_FALSE(map::rubber_line.visible);
}
