// The printer set-up and its dialog: the printer list with the PDF target, the page check, the
// black-and-white choice, the guarded printer settings; and the font size dialog.
#include "print/print_fixture.h"

#include "core/map_settings.h"
#include "core/track.h"
#include "platform/vb.h"
#include "print/selfont.h"

#include <QLabel>
#include <QScrollBar>

namespace test {
namespace {

using print::Selprinter;

Selprinter& shown_dialog()
{
    Selprinter& d = Selprinter::instance();
    d.Form_Activate();
    return d;
}

TEST_F(PrintTest, PrinterListHoldsSystemPrintersAndPdfTarget)
{
    printers.names = {"Office Laser", "Plotter"};
    printers.default_name = "Plotter";
    Selprinter& d = shown_dialog();
    ASSERT_EQ(d.psel->count(), 3);
    EXPECT_EQ(d.psel->item(0)->text().toStdString(), "Office Laser");
    EXPECT_EQ(d.psel->item(2)->text().toStdString(), platform::pdf_target_name());
    EXPECT_EQ(d.printer_index, 1);
    EXPECT_EQ(d.list_index(), 1);
    // No system printer: the PDF target is the current one.
    print::print_reset();
    printers.names.clear();
    printers.default_name.clear();
    Selprinter& e = shown_dialog();
    ASSERT_EQ(e.psel->count(), 1);
    EXPECT_EQ(e.list_index(), 0);
}

TEST_F(PrintTest, PageCheck)
{
    struct Case {
        double w, h;      // page size in mm (margins 5 mm)
        bool landscape;   // asked for
        bool asks;        // text 4890 comes
    };
    const Case cases[] = {
        {210, 297, false, false},   // A4 portrait
        {210, 297, true, false},    // turned to landscape
        {159, 297, false, true},    // 149 mm printable
        {210, 159, false, true},    // 149 mm printable and wider than high
        {160, 297, false, false},   // 150 mm printable
    };
    for (const Case& c : cases) {
        for (int answer : {platform::vbOK, platform::vbCancel}) {
            print::print_reset();
            printers.page = QPageLayout(QPageSize(QSizeF(c.w, c.h), QPageSize::Millimeter), QPageLayout::Portrait,
                                        QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
            platform::printer_select("Office Laser");
            Scripted s;
            if (c.asks) s.box_text(4890, answer);
            const bool ok = print::printer_setup(c.landscape, false);
            EXPECT_EQ(ok, !c.asks || answer == platform::vbOK) << c.w << "x" << c.h;
            if (c.asks) {
                ASSERT_EQ(s.styles.size(), 1u);
                EXPECT_EQ(s.styles[0], platform::vbOKCancel | platform::vbCritical | platform::vbDefaultButton2);
            }
        }
    }
}

// A failure inside the set-up stops printing.
TEST_F(PrintTest, FailureInsideSetupReturnsFalse)
{
    printers.default_name = "Office Laser";
    printers.page_fails = true;
    Scripted s;
    s.box("printer not reachable");
    EXPECT_FALSE(print::printer_setup(false, false));
}

TEST_F(PrintTest, CancelKeepsPrinterAndOkSelectsOnlyOnChange)
{
    printers.names = {"Office Laser", "Plotter"};
    printers.default_name = "Office Laser";
    {
        Scripted s;
        s.modal("Selprinter", [](QWidget* w) {
            auto* d = static_cast<Selprinter*>(w);
            d->set_list_index(1);
            d->CancelButton_Click();
            return 0;
        });
        EXPECT_FALSE(print::printer_setup(false, true));
        EXPECT_EQ(platform::printer_device(), "Office Laser");
    }
    {
        Scripted s;
        expect_choice(s, "Plotter");
        EXPECT_TRUE(print::printer_setup(false, true));
        EXPECT_EQ(platform::printer_device(), "Plotter");
    }
}

TEST_F(PrintTest, BlackAndWhiteIsStoredOnlyWhenChanged)
{
    core::profil_akt = "Test";
    core::print_col = true;
    Selprinter& d = shown_dialog();
    EXPECT_FALSE(d.sw->isChecked());
    d.sw->setChecked(true);
    d.sw->setChecked(false);
    d.OKButton_Click();
    EXPECT_TRUE(core::print_col);
    EXPECT_EQ(core::ini_get("Test", "Flags"), "");
    shown_dialog().sw->setChecked(true);
    Selprinter::instance().OKButton_Click();
    EXPECT_FALSE(core::print_col);
    EXPECT_NE(core::ini_get("Test", "Flags"), "");
}

TEST_F(PrintTest, PrinterSettingsGuard)
{
    printers.names = {"Lab=1]\nB"};
    const std::string key = print::printer_prop_key("Lab=1]\nB");
    EXPECT_EQ(key, "Printer_prop Lab_1__B");
    Selprinter& d = shown_dialog();
    d.set_list_index(0);
    // Nothing unsaved: the settings open; the marker reads "ok" afterwards.
    d.prop_Click();
    EXPECT_EQ(printers.properties_shown, 1);
    EXPECT_EQ(core::ini_get("Main", key), "ok");
    // A marker left at "crash" asks first; No ends the command.
    core::ini_put("Main", key, std::string("crash"));
    {
        Scripted s;
        s.box_text(3834, platform::vbNo);
        d.prop_Click();
    }
    EXPECT_EQ(printers.properties_shown, 1);
    // Unsaved waypoints and track, marker not "ok": Yes gives up the printer choice.
    core::wayp_changed = true;
    core::track_changed = true;
    {
        Scripted s;
        s.box_text(3834, platform::vbYes);
        s.box(core::lang_text(3835, core::lang_text(3836)), platform::vbYes, true);
        d.prop_Click();
    }
    EXPECT_EQ(printers.properties_shown, 1);
    EXPECT_EQ(d.list_index(), -1);
    // The PDF target's page set-up is the program's own: no marker, no questions.
    d.Form_Activate();
    d.set_list_index(1);
    d.prop_Click();
    EXPECT_EQ(printers.properties_shown, 2);
    EXPECT_EQ(core::ini_get("Main", print::printer_prop_key(platform::pdf_target_name())), "");
    core::track_changed = false;
}

// ---- font sizes ----

TEST_F(PrintTest, FontDialogClampsStandardAndStores)
{
    core::profil_akt = "Test";
    core::font_sizes = {30, 8, 2, 8, 6, 5, 6, 6, 6, 6, 12, 12, 9, 0, 1, 3};   // outside the bars' ranges
    print::selfont& f = print::selfont::instance();
    EXPECT_EQ(f.ausw[0]->value(), 20);
    EXPECT_EQ(f.num[0]->text().toStdString(), "20");
    EXPECT_EQ(f.ausw[2]->value(), 4);
    EXPECT_EQ(f.ausw[12]->value(), 8);
    EXPECT_EQ(f.ausw[13]->value(), 1);
    // Standard, then cancel: nothing changes.
    f.Befehl1_Click();
    EXPECT_EQ(f.num[15]->text().toStdString(), "3");
    f.Abbr_Click();
    EXPECT_EQ(core::font_sizes[0], 30);
    EXPECT_EQ(core::ini_get("Test", "Font_size"), "");
    // Standard, then OK: the default set is stored.
    print::selfont& g = print::selfont::instance();
    g.Befehl1_Click();
    g.OK_Click();
    EXPECT_EQ(vb::trim(core::font_sizes_pack()), core::font_sizes_default);
    EXPECT_EQ(vb::trim(core::ini_get("Test", "Font_size")), core::font_sizes_default);
}

}   // namespace
}   // namespace test
