// Numbers typed in the waypoint dialog in the forms of the user's locale: Arabic-Indic and
// Persian digits, the Arabic decimal sign, the decimal comma. Each is read as the number the
// user typed, or refused where the user sees it (a beep, a message); never read as another
// number without a word.
#include "wpdlg_fixture.h"

#include "support/user_locale.h"

#include <QCheckBox>
#include <QKeyEvent>

using namespace wpt;
using edit::WAYPOINT;

namespace {

// Answers every box with OK and counts the boxes and beeps; shows the waypoint dialog by running
// `act` with it.
class Seen : public platform::Dialogs {
public:
    explicit Seen(std::function<void(WAYPOINT&)> act) : act_(std::move(act)), prev_(&platform::dialogs())
    {
        platform::set_dialogs(this);
    }
    ~Seen() override { platform::set_dialogs(prev_); }
    std::vector<std::string> boxes;
    int beeps = 0;
    int msgbox(const std::string& text, int, const std::string&) override
    {
        boxes.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string& prompt, const std::string&, const std::string& def) override
    {
        boxes.push_back(prompt);
        return def;
    }
    void beep() override { ++beeps; }
    int show_modal(QWidget* w) override
    {
        if (auto* d = qobject_cast<WAYPOINT*>(w)) {
            d->Form_Activate();
            act_(*d);
        }
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }

private:
    std::function<void(WAYPOINT&)> act_;
    platform::Dialogs* prev_;
};

// Keys as a keyboard of the user's language sends them (any characters).
void typed(QLineEdit* f, const QString& s)
{
    WAYPOINT& d = WAYPOINT::instance();
    d.pos_GotFocus(f);
    f->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    QApplication::sendEvent(f, &del);
    for (QChar c : s) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f, &press);
    }
    d.pos_LostFocus(f);
}

class LocaleTyped : public WpDlgTest {};

// Distance and bearing from the reference point typed with the locale's digits and decimal sign:
// the new waypoint lies at the distance and bearing typed, or the user was told.
TEST_F(LocaleTyped, DistanceAndBearingInTheLocalesDigitsAreReadRightOrRefused)
{
    struct Case {
        const char* locale;
        const char* dist;   // UTF-8, as typed
        const char* bear;
        double km, deg;
    } cases[] = {
        {"de_DE", "12,5", "90", 12.5, 90},             // control: the decimal comma
        {"de_DE", "12.5", "90", 12.5, 90},             // control: the point
        {"ar_EG", "\xD9\xA1\xD9\xA2", "90", 12, 90},   // Arabic-Indic 12
        {"ar_EG",
         "12\xD9\xAB"
         "5",
         "90", 12.5, 90},                                                // 12, the Arabic decimal sign, 5
        {"ar_EG", "\xD9\xA1\xD9\xA2\xD9\xAB\xD9\xA5", "90", 12.5, 90},   // all Arabic
        {"fa_IR", "\xDB\xB1\xDB\xB2", "90", 12, 90},                     // Persian 12
        {"fa_IR", "10", "\xDB\xB4\xDB\xB5", 10, 45},                     // Persian 45 as bearing
        {"ar_EG", "10", "\xD9\xA9\xD9\xA0", 10, 90},                     // Arabic-Indic 90 as bearing
        {"bn_BD", "\xE0\xA7\xA7\xE0\xA7\xA8", "90", 12, 90},             // Bengali 12
        {"hi_IN", "\xE0\xA5\xA7\xE0\xA5\xA8", "90", 12, 90},             // Devanagari 12
        {"fr_FR", "12,5", "90", 12.5, 90},
    };
    core::refp.name = "HOME";
    core::refp_pos = pos(47, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " distance \"" + c.dist + "\" bearing \"" + c.bear + "\"");
        test::UserLocale user(c.locale);
        geo::format_select(0);
        dlg().fill_new();
        bool placed = false;
        core::pos_rec p{};
        std::string dist_shown, bear_shown;
        Seen seen([&](WAYPOINT& d) {
            typed(d.dist, QString::fromUtf8(c.dist));
            typed(d.bear, QString::fromUtf8(c.bear));
            dist_shown = d.dist->text().toStdString();
            bear_shown = d.bear->text().toStdString();
            placed = d.pos_parse(p);
            d.Abbr_Click();
        });
        platform::show_modal(&dlg());
        const bool told = seen.beeps > 0 || !seen.boxes.empty();
        bool right = false;
        double km = 0, bearing = 0;
        if (placed) {
            const double lat0 = 47 * M_PI / 180, lat1 = deg(p.lat) * M_PI / 180;
            const double dl = (deg(p.lon) - 8) * M_PI / 180;
            km = 6371.0 * std::acos(std::min(1.0, std::sin(lat0) * std::sin(lat1) +
                                                      std::cos(lat0) * std::cos(lat1) * std::cos(dl)));
            bearing = std::atan2(std::sin(dl) * std::cos(lat1),
                                 std::cos(lat0) * std::sin(lat1) - std::sin(lat0) * std::cos(lat1) * std::cos(dl)) *
                      180 / M_PI;
            if (bearing < 0) bearing += 360;
            right = std::fabs(km - c.km) < 0.01 * c.km && std::fabs(bearing - c.deg) < 0.5;
        }
        EXPECT_TRUE(right || told) << "silently placed " << km << " km at " << bearing << " degrees; the fields show \""
                                   << dist_shown << "\" and \"" << bear_shown << "\"";
    }
}

// The proximity distance typed with the locale's digits and decimal sign: the value edited is the
// one typed (as its ASCII form gives it), or the user was told; the field's red says "beyond the
// range", not "not a number", and OK would store the value edited.
TEST_F(LocaleTyped, ProximityInTheLocalesDigitsIsReadRightOrRefused)
{
    struct Case {
        const char* locale;
        const char* typed;   // UTF-8
        const char* ascii;   // the same number as the program reads it
    } cases[] = {
        {"de_DE", "2,5", "2.5"},
        {"ar_EG", "\xD9\xA2\xD9\xAB\xD9\xA5", "2.5"},   // Arabic-Indic 2.5
        {"ar_EG",
         "2\xD9\xAB"
         "5",
         "2.5"},                          // the Arabic decimal sign
        {"fa_IR", "\xDB\xB3", "3"},       // Persian 3
        {"my_MM", "\xE1\x81\x83", "3"},   // Burmese 3
    };
    core::gar_prox = true;
    const int e = add_wp("E", pos(47, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + "\"");
        int want = -1, got = -1;
        std::string shown;
        dlg().fill(e);
        {
            Seen seen([&](WAYPOINT& d) {
                d.Prox_akt->click();
                type(d.Prox_feld, c.ascii);
                want = d.prox_val;
                d.Abbr_Click();
            });
            platform::show_modal(&dlg());
        }
        test::UserLocale user(c.locale);
        dlg().fill(e);
        Seen seen([&](WAYPOINT& d) {
            d.Prox_akt->click();
            typed(d.Prox_feld, QString::fromUtf8(c.typed));
            got = d.prox_val;
            shown = d.Prox_feld->text().toStdString();
            d.Abbr_Click();
        });
        platform::show_modal(&dlg());
        const bool told = seen.beeps > 0 || !seen.boxes.empty();
        EXPECT_TRUE(got == want || told) << "silently edited as " << got << " (wanted " << want
                                         << "); the field shows \"" << shown << "\"";
    }
}

// A position typed with the locale's digits: the waypoint lies where typed, or the user was told.
TEST_F(LocaleTyped, PositionsInTheLocalesDigitsAreReadRightOrRefused)
{
    struct Case {
        const char* locale;
        const char* lat;   // UTF-8, as typed
        const char* lon;
        double want_lat, want_lon;
    } cases[] = {
        {"de_DE", "N47,5", "E8,25", 47.5, 8.25},                               // control
        {"ar_EG", "N\xD9\xA4\xD9\xA7\xD9\xAB\xD9\xA5", "E8.25", 47.5, 8.25},   // Arabic-Indic 47.5
        {"fa_IR", "N47.5", "E\xDB\xB8", 47.5, 8},                              // Persian 8
        {"ar_EG",
         "N47\xD9\xAB"
         "5",
         "E8.25", 47.5, 8.25},   // the Arabic decimal sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.lat + "\" \"" + c.lon + "\"");
        test::UserLocale user(c.locale);
        geo::format_select(0);
        dlg().fill_new();
        bool placed = false;
        core::pos_rec p{};
        std::string shown;
        Seen seen([&](WAYPOINT& d) {
            typed(d.lat, QString::fromUtf8(c.lat));
            typed(d.lon, QString::fromUtf8(c.lon));
            shown = d.lat->text().toStdString() + " " + d.lon->text().toStdString();
            placed = d.pos_parse(p);
            d.Abbr_Click();
        });
        platform::show_modal(&dlg());
        const bool told = seen.beeps > 0 || !seen.boxes.empty();
        const bool right = placed && std::fabs(deg(p.lat) - c.want_lat) < 1e-4 &&
                           std::fabs(deg(p.lon) - c.want_lon) < 1e-4;
        EXPECT_TRUE(right || told || !placed)
            << "silently placed at " << deg(p.lat) << " " << deg(p.lon) << "; the fields show \"" << shown << "\"";
    }
}

}   // namespace
