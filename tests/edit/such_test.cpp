// The search dialog: which lines a search marks, the key filter of the search text and the
// rule that one of name and comment is always searched.
#include "wpdlg_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace wpt;
using edit::such;

namespace {

class Such : public WpDlgTest {
protected:
    // Runs one search with the given options; returns the marked items in list order.
    std::vector<int> search(const std::string& text, bool at_start, bool names, bool comments, bool add,
                            const std::string& result_box)
    {
        test::Scripted s;
        s.modal("such", [&](QWidget* w) {
            auto& d = *static_cast<such*>(w);
            d.Form_Activate();
            d.stext->setText(platform::to_q(text));
            d.Anf[at_start ? 0 : 1]->setChecked(true);
            d.nam[0]->setChecked(names);
            d.nam[1]->setChecked(comments);
            d.mark->setChecked(add);
            d.OK->click();
            EXPECT_FALSE(d.isVisible());
            EXPECT_TRUE(d.OK->isVisibleTo(&d));
            return platform::ModalAccepted;
        });
        s.box(result_box, platform::vbOK, true);
        platform::show_modal(&such::instance());
        EXPECT_FALSE(core::wp_select_busy);
        std::vector<int> r;
        for (int l = 0; l < core::wayp_box.count(); ++l)
            if (core::wayp_box.selected(l)) r.push_back(core::wayp_box.item_data(l));
        std::sort(r.begin(), r.end());
        return r;
    }
    void SetUp() override
    {
        WpDlgTest::SetUp();
        add_wp("ABC", pos(47, 8), "NOTHING", true);     // 0
        add_wp("XAB", pos(47, 8.1), "AB IN COMMENT");   // 1
        add_wp("ABD", pos(47, 8.2), "lower ab");        // 2
        add_wp("ZZZ", pos(47, 8.3), "zab", true);       // 3
    }
};

}   // namespace

TEST_F(Such, SearchesMarkTheHits)
{
    using V = std::vector<int>;
    // At the beginning of names, new marking: only the two names beginning with AB.
    EXPECT_EQ(search("AB", true, true, false, false, "Suche nach \"AB\": 2 Treffer."), (V{0, 2}));
    EXPECT_EQ(core::wayp_akt, 2);
    // Anywhere in names and comments, the lower-case comment "zab" as well.
    EXPECT_EQ(search("AB", false, true, true, false, "Suche nach \"AB\": 4 Treffer."), (V{0, 1, 2, 3}));
    // Comments only, at the beginning.
    EXPECT_EQ(search("AB", true, false, true, false, "Suche nach \"AB\": 1 Treffer."), (V{1}));
    // Added to the existing marking.
    core::wayp_box.set_selected(3, true);
    EXPECT_EQ(search("XA", true, true, false, true, "Suche nach \"XA\": 1 Treffer."), (V{1, 3}));
    // Nothing found: the current waypoint stays.
    core::wayp_akt = 3;
    EXPECT_EQ(search("QQ", true, true, true, false, "Suche nach \"QQ\": 0 Treffer."), V{});
    EXPECT_EQ(core::wayp_akt, 3);
}

// The English count of hits: one hit in the singular.
TEST_F(Such, OneHitReadsInTheSingular)
{
    using V = std::vector<int>;
    const int lang = core::lang_akt;
    core::lang_akt = 1;
    EXPECT_EQ(search("AB", true, false, true, false, "Search for \"AB\": 1 hit."), (V{1}));
    EXPECT_EQ(search("AB", true, true, false, false, "Search for \"AB\": 2 hits."), (V{0, 2}));
    core::lang_akt = lang;
}

TEST_F(Such, SearchTextKeysAndOptions)
{
    such& d = such::instance();
    EXPECT_EQ(d.stext_KeyPress("a"), "A");
    EXPECT_EQ(d.stext_KeyPress("@"), "@");
    EXPECT_EQ(d.stext_KeyPress("\xFC"), "UE");
    d.nam[0]->setChecked(true);
    d.nam[1]->setChecked(false);
    d.nam[0]->click();   // unticking the only one ticks the other
    EXPECT_FALSE(d.nam[0]->isChecked());
    EXPECT_TRUE(d.nam[1]->isChecked());
    // An empty text does nothing; cancel sets the stop flag.
    d.stext->setText("  ");
    test::Scripted s;
    d.OK_Click();
    EXPECT_TRUE(d.OK->isVisibleTo(&d));
    d.Abbr_Click();
    EXPECT_TRUE(d.stop);
}

// Comments as other programs write them, in mixed case and with umlauts, are found by the search
// text as the box spells it when typed: "münster" becomes MUENSTER, "straße" STRASSE.
TEST_F(Such, MixedCaseCommentsAreFoundByTheTypedText)
{
    add_wp("BASEL", pos(47.55, 7.59), "Basel M\xFCnster");   // 4
    add_wp("MUENST", pos(51.96, 7.63), "M\xDCNSTER Dom");    // 5
    add_wp("HAUPT", pos(47.5, 8.5),
           "Hauptstra\xDF"
           "e 5");                                          // 6
    add_wp("MUNSTR", pos(47.6, 7.3), "Munster (Elsass)");   // 7: no umlaut, no hit
    const auto typed = [](const std::string& keys) {
        return [keys](QWidget* w) {
            auto& d = *static_cast<such*>(w);
            d.Form_Activate();
            d.stext->clear();
            for (char c : keys) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, platform::to_q(std::string(1, c)));
                QCoreApplication::sendEvent(d.stext, &press);
            }
            d.Anf[1]->setChecked(true);
            d.nam[0]->setChecked(false);
            d.nam[1]->setChecked(true);
            d.mark->setChecked(false);
            d.OK->click();
            return platform::ModalAccepted;
        };
    };
    const struct {
        const char *keys, *spelt, *result;
        std::vector<int> hits;
    } cases[] = {
        {"m\xFCnster", "MUENSTER", "Suche nach \"MUENSTER\": 2 Treffer.", {4, 5}},
        {"stra\xDF"
         "e",
         "STRASSE",
         "Suche nach \"STRASSE\": 1 Treffer.",
         {6}},
        {"basel", "BASEL", "Suche nach \"BASEL\": 1 Treffer.", {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::Scripted s;
        s.modal("such", typed(c.keys));
        s.box(c.result, platform::vbOK, true);
        platform::show_modal(&such::instance());
        EXPECT_TRUE(s.done());
        std::vector<int> r;
        for (int l = 0; l < core::wayp_box.count(); ++l)
            if (core::wayp_box.selected(l)) r.push_back(core::wayp_box.item_data(l));
        std::sort(r.begin(), r.end());
        EXPECT_EQ(r, c.hits);
        // the box keeps the text as it spelt it
        EXPECT_EQ(platform::from_q(such::instance().stext->text()), c.spelt);
    }
}
