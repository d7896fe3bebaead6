// The receiver properties command and dialog.
#include "link/garmin_prop.h"
#include "link_fixture.h"
#include "platform/cp1252.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using rlink::Garmin_prop;
using test::LinkTest;

namespace {

// Counts calls to the settings-write, sort-combo-fill and waypoint-sort hooks, so each test can
// check which follow-up work the dialog's OK button starts and which it leaves alone.
class PropTest : public LinkTest {
protected:
    int writes = 0, fills = 0, sorts = 0;
    void SetUp() override
    {
        LinkTest::SetUp();
        rlink::hooks.settings_write = [this] { ++writes; };
        rlink::hooks.sort_combo_fill = [this] { ++fills; };
        core::hooks.wayp_sort = [this] { ++sorts; };
    }
    void TearDown() override
    {
        // Sending the posted DeferredDelete events destroys any widget queued with deleteLater
        // before the base fixture tears the link down, so no dialog outlives its test.
        Garmin_prop::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LinkTest::TearDown();
    }
    // Runs the properties command; returns the dialog's message and whether it was a warning.
    std::pair<std::string, bool> ident(test::Scripted& ui)
    {
        std::pair<std::string, bool> out;
        // The modal hook runs while the dialog is shown modally. It reads the message text, and
        // takes its autoFillBackground as the warning flag, then accepts so the command can
        // return. If no dialog is shown modally, out stays empty and false.
        ui.modal("Garmin_prop", [&](QWidget* w) {
            auto* d = static_cast<Garmin_prop*>(w);
            out = {platform::from_q(d->msg->text()), d->msg->autoFillBackground()};
            return platform::ModalAccepted;
        });
        // Queries the simulated receiver and shows the dialog; the hook above captures what it
        // displays.
        rlink::gar_ident_Click();
        return out;
    }
    // Opens the dialog the way the properties view does without identifying: empty text, no
    // warning, then the activation step that loads the current settings into the controls.
    Garmin_prop& shown()
    {
        auto& d = Garmin_prop::instance();
        d.fill("", false);
        d.Form_Activate();
        return d;
    }
};

}   // namespace

TEST_F(PropTest, ShowsTheReceiverAndWhereItsTableCameFrom)
{
    sim->set_product(77, 361, "GPS 12 Software Version 3.61");
    {
        test::Scripted ui;
        auto [text, warn] = ident(ui);
        // The letter after the ID is "G" while the receiver sends a protocol array and becomes "L"
        // below once it does not.
        EXPECT_EQ(text, core::lang_text(1140, "GPS 12 Software Version 3.61", 3) + "\r\nID 77G");
        EXPECT_FALSE(warn);
    }
    // Unloading between runs makes the next ident build a fresh dialog instead of reusing the
    // filled one.
    Garmin_prop::unload();
    sim->set_protocol_array(false);
    test::Scripted ui;
    EXPECT_EQ(ident(ui).first, core::lang_text(1140, "GPS 12 Software Version 3.61", 3) + "\r\nID 77L");
}

TEST_F(PropTest, WarnsWhenNoReceiverOrNoUsableProtocol)
{
    {
        // A012 alone is not usable, so box 1550 comes up and text 1150 is appended after ". ".
        sim->set_protocols({"P000", "L001", "A012"});
        test::Scripted ui;
        ui.box_text(1550);
        auto [text, warn] = ident(ui);
        EXPECT_EQ(text,
                  core::lang_text(1140, "GPS SIM Software Version 3.61", 3) + "\r\nID 77G. " + core::lang_text(1150));
        EXPECT_TRUE(warn);
    }
    Garmin_prop::unload();
    {
        sim->set_silent(true);
        test::Scripted ui;
        auto [text, warn] = ident(ui);
        EXPECT_EQ(text, core::lang_text(1120, core::lang_text(1110), 3));
        EXPECT_TRUE(warn);
    }
    Garmin_prop::unload();
    {
        // its protocol array came damaged every time: not identified, and not called silent
        sim->set_silent(false);
        sim->set_array_damaged(true);
        rlink::gar_retry = true;
        test::Scripted ui;
        auto [text, warn] = ident(ui);
        EXPECT_EQ(text, core::lang_text(1120, core::lang_text(9112, "GPS SIM Software Version 3.61"), 3));
        EXPECT_TRUE(warn);
    }
    Garmin_prop::unload();
    // With port 0 nothing is sent; the message is text 1110 and text 1130 on two lines.
    rlink::gar_port = 0;
    test::Scripted ui;
    EXPECT_EQ(ident(ui).first, core::lang_text(1110) + "\r\n" + core::lang_text(1130));
}

TEST_F(PropTest, FillingShowsTheSettingsAndChangesNone)
{
    rlink::gar_symb = 2;
    rlink::gar_prox = true;
    rlink::gar_alt = false;
    rlink::alt_zeig = true;
    rlink::max_prox = 0;
    rlink::max_track = 3000;
    auto& d = shown();
    EXPECT_TRUE(d.symb[2]->isChecked());
    EXPECT_TRUE(d.prox->isChecked());
    EXPECT_FALSE(d.mprox->isHidden());
    EXPECT_EQ(d.mtrack->text(), "3000");
    // gar_alt is false here, so filling clears alt_zeig even though it was set true above.
    EXPECT_FALSE(rlink::alt_zeig);   // follows the altitude transfer
    EXPECT_TRUE(d.Label6->isHidden());
    EXPECT_TRUE(rlink::gar_prox);
    EXPECT_EQ(rlink::gar_symb, 2);
    // Filling marks nothing as changed, so OK right after opening has no changes to act on.
    EXPECT_FALSE(d.option_changed || d.symb_changed || d.mprox_changed);
}

TEST_F(PropTest, ProximityNeedsAMemorySize)
{
    auto& d = shown();
    // A memory size of 0 makes the proximity check take no effect: gar_prox stays false and the
    // field stays hidden.
    d.mprox->setText("0");
    d.prox->setChecked(true);
    EXPECT_FALSE(rlink::gar_prox);
    EXPECT_TRUE(d.mprox->isHidden());
    d.prox->setChecked(false);
    d.mprox->setText("9");
    d.prox->setChecked(true);
    EXPECT_TRUE(rlink::gar_prox);
    EXPECT_FALSE(d.mprox->isHidden());
    EXPECT_FALSE(d.Label5->isHidden());
    d.mprox->setText("0");   // the field's own change follows too
    EXPECT_FALSE(rlink::gar_prox);
    EXPECT_EQ(rlink::max_prox, 0);
}

TEST_F(PropTest, AltitudeCarriesTheDisplayAlongAndWarns)
{
    auto& d = shown();
    // Turning altitude on also checks the display box; turning it off clears the display, and the
    // note in Label6 shows only when the display is on without altitudes.
    d.alt->setChecked(true);
    EXPECT_TRUE(rlink::gar_alt);
    EXPECT_TRUE(d.alt_zeig->isChecked());
    EXPECT_TRUE(rlink::alt_zeig);
    d.alt->setChecked(false);
    EXPECT_FALSE(rlink::alt_zeig);
    EXPECT_TRUE(d.Label6->isHidden());
    d.alt_zeig->setChecked(true);
    EXPECT_TRUE(rlink::alt_zeig);
    EXPECT_FALSE(d.Label6->isHidden());
}

TEST_F(PropTest, MemoryFieldsConvertTheirText)
{
    auto& d = shown();
    struct Case {
        QLineEdit* field;
        int* global;
        const char* text;
        int want;
    } cases[] = {
        {d.mwp, &rlink::max_wp, "1000", 1000},       {d.mwp, &rlink::max_wp, "abc", 1000},
        {d.mwp, &rlink::max_wp, "12x", 1000},        {d.mwp, &rlink::max_wp, "99999", 1000},
        {d.mrou, &rlink::max_rou, "50", 50},         {d.mrou, &rlink::max_rou, "", 50},
        {d.mtrack, &rlink::max_track, "2500", 2500}, {d.mtrack, &rlink::max_track, "abc", 0},
        {d.mtrack, &rlink::max_track, "12x", 12},    {d.mwp_rou, &rlink::max_wp_rou, "2.5", 2},
        {d.mwp_rou, &rlink::max_wp_rou, "99999", 2},
    };
    // Each case depends on the value left by the one before it. For example, mwp keeps 1000 for
    // "abc", "12x" and "99999", while mtrack takes leading digits: "abc" gives 0 and "12x" gives
    // 12. mwp_rou turns "2.5" into 2, then keeps 2 for "99999".
    for (const auto& c : cases) {
        c.field->setText(c.text);
        EXPECT_EQ(*c.global, c.want) << c.text;
    }
}

TEST_F(PropTest, OkWritesTheSettingsAndRefreshesWhatDependsOnThem)
{
    {
        auto& d = shown();
        // Changing only a memory size writes the settings once, without a message, combo refill or
        // waypoint sort, and OK unloads the dialog.
        test::Scripted ui;   // a memory size alone: no message
        d.mwp->setText("700");
        d.Command1->click();
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(fills, 0);
        EXPECT_EQ(sorts, 0);
        EXPECT_FALSE(Garmin_prop::loaded());
    }
    // Flushing deferred deletes lets the next shown() create a new instance.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        auto& d = shown();
        test::Scripted ui;
        ui.box_text(1510);
        // A symbol change takes effect at once; on OK it raises exclamation box 1510 and triggers
        // one refill and one sort.
        d.symb[1]->setChecked(true);
        EXPECT_EQ(rlink::gar_symb, 1);
        d.Command1->click();
        EXPECT_EQ(ui.styles.at(0), platform::vbExclamation);
        EXPECT_EQ(writes, 2);
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(sorts, 1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto& d = shown();
    d.mwp->setText("800");
    // Rejecting keeps the edited value in memory but writes nothing, so the count stays at 2.
    d.reject();   // closed by the window frame: kept in memory, not written
    EXPECT_EQ(rlink::max_wp, 800);
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(Garmin_prop::loaded());
}

TEST_F(PropTest, DialogCarriesItsNumberedTexts)
{
    auto& d = shown();
    // from_q yields code page 1252 text, so the German title is converted before comparing.
    EXPECT_EQ(platform::from_q(d.windowTitle()), platform::utf8_to_1252("Ihr Garmin-Empfänger: Eigenschaften"));
    EXPECT_EQ(platform::from_q(d.symb[1]->text()), "mit 16 Waypoint-Symbolen (Datei SYMBOL_2.INI)");
    EXPECT_EQ(platform::from_q(d.Label1->text()), "Trackpunkte");
}

// Shown with a long warning, the dialog keeps every control in place when the user changes the
// options that show or hide the altitude note and the proximity field.
TEST_F(PropTest, ControlsStayInPlaceWhateverIsShownOrHidden)
{
    rlink::gar_prox = true;
    rlink::gar_alt = true;
    core::max_prox = 10;
    auto& d = Garmin_prop::instance();
    std::string text;
    // Twelve copies of text 1150 make a warning long enough to wrap over several lines.
    for (int i = 0; i < 12; ++i) text += core::lang_text(1150) + " ";
    d.fill(text, true);
    d.show();
    QCoreApplication::processEvents();
    // Records the dialog's geometry plus each control's position relative to the dialog and its
    // size; any shift after toggling options fails the comparison.
    auto places = [&] {
        std::vector<QRect> r{d.geometry()};
        const QWidget* controls[] = {d.msg, d.Frame1, d.Frame2, d.alt_zeig, d.Command1, d.mtrack};
        for (const QWidget* w : controls) r.push_back(QRect(w->mapTo(&d, QPoint(0, 0)), w->size()));
        return r;
    };
    const auto before = places();
    // A label height at least its heightForWidth means the wrapped warning is not cut off.
    EXPECT_GE(d.msg->height(), d.msg->heightForWidth(d.msg->width()));   // the whole text fits
    d.alt->click();                                                      // altitude off, and its display with it
    d.alt_zeig->click();   // display on without altitudes: the note appears
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.Label6->isVisible());
    EXPECT_EQ(places(), before);
    d.prox->click();   // proximity off: its field goes
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.mprox->isVisible());
    EXPECT_EQ(places(), before);
    d.hide();
}
