/*
 * Runs the printer choice dialog and the set-up check used before printing. Each time the dialog
 * is activated, its list is rebuilt from the print system's printers plus the PDF target, with the
 * current device preselected; the check box shows the inverse of core::print_col. The properties
 * button edits a page for the highlighted device and keeps it in prop_device/prop_page, and OK
 * applies it only when that device is then the current printer. printer_setup optionally shows the
 * dialog, then sets the orientation and checks the printable area.
 */
#include "print/selprinter.h"

#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "core/track.h"
#include "platform/cp1252.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "print/centre.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace print {

namespace {

// The page the printer's own settings gave for a printer not yet made the current one.
std::string prop_device;
// Meaningful only while prop_device is non-empty; unload, activation, OK and Cancel all clear the
// device so a pending page is never applied later.
QPageLayout prop_page;

}   // namespace

void Selprinter::unload()
{
    delete inst_;
    inst_ = nullptr;
    prop_device.clear();
}

Selprinter::Selprinter()
{
    setObjectName("Selprinter");
    setModal(true);
    setProperty("Tag", "3800");
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setProperty("Tag", "3830");
    psel = new QListWidget(this);
    psel->setObjectName("psel");
    psel->setSelectionMode(QAbstractItemView::SingleSelection);
    sw = new QCheckBox(this);
    sw->setObjectName("sw");
    sw->setProperty("Tag", "3810");
    prop = new QPushButton(this);
    prop->setObjectName("prop");
    prop->setProperty("Tag", "3820");
    prop->setDefault(true);
    OKButton = new QPushButton(this);
    OKButton->setObjectName("OKButton");
    OKButton->setProperty("Tag", "30");
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setProperty("Tag", "2350");

    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(psel);
    v->addWidget(sw);
    auto* h = new QHBoxLayout();
    h->addWidget(prop);
    h->addStretch();
    h->addWidget(OKButton);
    h->addWidget(CancelButton);
    v->addLayout(h);
    resize(420, 300);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(prop, &QPushButton::clicked, this, [this] { prop_Click(); });
}

void Selprinter::Form_Load()
{
    core::form_texts_set(this);
    centre(this);
}

int Selprinter::list_index() const
{
    // Returns -1 both with no current row and with a current row that is not selected.
    return psel->currentItem() && psel->currentItem()->isSelected() ? psel->currentRow() : -1;
}
void Selprinter::set_list_index(int i)
{
    if (i < 0) {
        psel->clearSelection();
        psel->setCurrentRow(-1);
    } else {
        psel->setCurrentRow(i);
        psel->item(i)->setSelected(true);
    }
}

void Selprinter::Form_Activate()
{
    // When a device name appears twice in the list, the last match becomes both printer_index and
    // the selected row.
    psel->clear();
    prop_device.clear();
    std::vector<std::string> names = platform::print_system().printers();
    names.push_back(platform::pdf_target_name());
    const std::string& cur = platform::printer_device();
    printer_index = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        psel->addItem(platform::to_q(names[i]));
        if (names[i] == cur) {
            printer_index = int(i);
            set_list_index(int(i));
        }
    }
    sw->setChecked(!core::print_col);
}

void Selprinter::OKButton_Click()
{
    const int i = list_index();
    // The printer is switched only for a different selected row. A pending page is then applied
    // only if its device is now current: properties edited for one printer and OK pressed on
    // another drop that page.
    if (i != printer_index && i >= 0) platform::printer_select(platform::from_q(psel->item(i)->text()));
    if (!prop_device.empty() && prop_device == platform::current_printer().device) {
        platform::current_printer().page = prop_page;
    }
    prop_device.clear();
    // The box means "not print_col", so equal values signal a change; only then are the settings
    // written.
    if (sw->isChecked() == core::print_col) {
        core::print_col = !sw->isChecked();
        core::settings_write();
    }
    hide();
}

void Selprinter::CancelButton_Click()
{
    // Clearing the selection is what makes printer_setup read list_index() as -1 and report a
    // cancel.
    set_list_index(-1);
    prop_device.clear();
    hide();
}

std::string printer_prop_key(const std::string& device)
{
    std::string k = "Printer_prop " + device;
    for (char& c : k)
        if (c == '=' || c == '[' || c == ']' || c == '\r' || c == '\n') c = '_';
    return k;
}

void Selprinter::prop_Click()
{
    try {
        const int i = list_index();
        if (i < 0) return;
        const std::string device = platform::from_q(psel->item(i)->text());
        // The PDF target's page set-up is the program's own; the guard is for the print system's
        // printer options, which run outside this program's code.
        const bool guarded = device != platform::pdf_target_name();
        const std::string key = printer_prop_key(device);
        if (guarded) {
            const std::string v = core::ini_get("Main", key);
            // The marker is set to "crash" before the options open and to "ok" afterwards, so a
            // key still reading "crash" means an earlier attempt never returned; the question then
            // defaults to No.
            if (v == "crash" &&
                platform::msgbox(core::lang_text(3834), platform::vbYesNo | platform::vbCritical |
                                                            platform::vbDefaultButton2) != platform::vbYes)
                return;
            const bool wc = core::wayp_changed, tc = core::track_changed;
            if ((wc || tc) && v != "ok") {
                // The message names what is unsaved: 3836 for both, 4170 for waypoints only, 3730
                // for track only. Yes cancels the whole dialog.
                const int what = wc && tc ? 3836 : wc ? 4170 : 3730;
                if (platform::msgbox(core::lang_text(3835, core::lang_text(what)),
                                     platform::vbYesNo | platform::vbCritical) == platform::vbYes) {
                    CancelButton_Click();
                    return;
                }
            }
            core::ini_put("Main", key, std::string("crash"));
        }
        // The page comes from a pending edit for this device, then from the current printer, and
        // otherwise an invalid layout that triggers the lookup below.
        QPageLayout page = prop_device == device                          ? prop_page
                           : device == platform::current_printer().device ? platform::current_printer().page
                                                                          : QPageLayout();
        if (!page.isValid()) {
            // Selecting the device only to read its default page, then restoring the whole
            // current-printer record, keeps the current printer unchanged until OK.
            const platform::CurrentPrinter keep = platform::current_printer();
            platform::printer_select(device);
            page = platform::current_printer().page;
            platform::current_printer() = keep;
        }
        if (platform::print_system().properties(device, page, this)) {
            prop_device = device;
            prop_page = page;
        }
        // An exception skips this step, so the marker stays "crash" for the next attempt.
        if (guarded) core::ini_put("Main", key, std::string("ok"));
    } catch (const std::exception& e) {
        platform::msgbox(e.what(), platform::vbCritical);
    }
}

bool printer_setup(bool landscape, bool choose)
{
    try {
        bool ok = true;
        if (choose) {
            Selprinter& d = Selprinter::instance();
            d.Form_Activate();
            platform::show_modal(&d);
            // The result is true only if a row is still selected: OK keeps the selection and
            // Cancel clears it.
            ok = d.list_index() > -1;
        }
        platform::printer_set_landscape(landscape);
        const double w = platform::printable_width(), h = platform::printable_height();
        (void)core::lang_text(landscape ? 4870 : 4880);
        // The area must match the orientation, with height below width for landscape, and both
        // sides must be at least 150. For example, landscape with w=280 and h=190 passes, while
        // w=190 and h=280 asks with text 4890. The default is Cancel, and anything other than OK
        // returns false.
        if (landscape != (h < w) || w < 150 || h < 150) {
            if (platform::msgbox(core::lang_text(4890), platform::vbOKCancel | platform::vbCritical |
                                                            platform::vbDefaultButton2) != platform::vbOK)
                ok = false;
        }
        return ok;
    } catch (const std::exception& e) {
        // Whatever failed, nothing is printed on a printer that may not be set up.
        platform::msgbox(e.what(), platform::vbCritical);
        return false;
    }
}

}   // namespace print
