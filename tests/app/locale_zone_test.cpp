// The list's and the home time zone typed into the menu's input box ("UTC +-") in the forms of the
// user's locale: Arabic-Indic and Persian digits, the Arabic decimal sign. The offset typed is
// taken, or the user is told it is not one; never another offset without a word.
#include "app/entries.h"
#include "core/lang.h"
#include "core/settings.h"
#include "mainwin_support.h"
#include "platform/cp1252.h"
#include "support/user_locale.h"

#include <QMenu>

using namespace mainwin;
using app::Form1;

namespace {

class LocaleZone : public MainWinTest {
protected:
    Form1* f = nullptr;
    void SetUp() override
    {
        MainWinTest::SetUp();
        f = &start_settled();
    }
};

TEST_F(LocaleZone, ZonesTypedInTheLocalesDigitsAreTakenRightOrRefused)
{
    struct Case {
        const char* locale;
        const char* typed;   // UTF-8, as typed into the box
        const char* zone;    // the zone the program should keep
    } cases[] = {
        {"de_DE", "+5,5", "+5.5"},      // control
        {"ar_EG", "+\xD9\xA2", "+2"},   // Arabic-Indic 2
        {"ar_EG",
         "+5\xD9\xAB"
         "5",
         "+5.5"},                                         // the Arabic decimal sign
        {"fa_IR", "+\xDB\xB3\xD9\xAB\xDB\xB5", "+3.5"},   // Persian 3.5
        {"ar_EG", "-\xD9\xA3", "-3"},
    };
    for (const Case& c : cases) {
        for (bool list : {true, false}) {
            SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + "\"" + (list ? " list zone" : " home zone"));
            test::UserLocale user(c.locale);
            core::zone_list = "+0";
            core::zone_text = "+0";
            test::Scripted s;
            s.input_typed("", c.typed);
            std::string& zone = list ? core::zone_list : core::zone_text;
            // told: the box that the typed text is no zone (text 9601), the zone kept
            s.box("");   // what follows the answer: the zone's description or the refusal
            if (list) f->Zeit_LZ_Click(5);
            else f->Zeit_Z_Click(5);
            const bool refused = !s.shown.empty() && test::matches_text(9601, s.shown.back());
            const QMenu* caption = list ? f->Zeit_LS : f->Zeit_S;
            EXPECT_TRUE(zone == c.zone || (refused && zone == "+0"))
                << "taken as \"" << platform::w1252_to_utf8(zone) << "\"; the menu shows \""
                << caption->title().toStdString() << "\"; the box said \"" << platform::w1252_to_utf8(s.shown.back())
                << "\"";
        }
    }
}

}   // namespace
