// print_probe: the program's list printout of a waypoint file, for checks from outside.
//   print_probe --wp FILE --what waypoints|routes|both [--marked] [--mark N,M,...] [--routes N,M,...]
//               --format N [--datum NAME] --page A4|A5|B5|Letter --orientation portrait|landscape
//               [--margins MM] [--font-sizes LIST] --out FILE.pdf
// The waypoint file is read by the program's own reader, the format chosen by the file's extension
// as the file dialog lists them, into the main list (file order). The printout is the print
// command's: the chooser answered with --what (--marked: only the marked waypoints, --mark: the
// list lines to mark, 1-based; --routes: only these routes, numbered as the printout numbers them),
// the printer choice answered with the PDF target, and the job run in its job window. The page is
// the sheet as a printer driver would give it: ISO A4, A5, B5 or US Letter, a landscape sheet
// being one of the swapped size, with --margins mm on every side (default 10). The list printout
// asks for portrait paper, so a landscape sheet (and a sheet narrower than 150 mm) brings its
// page-size question, which the probe answers Yes. --font-sizes sets the drawing's font size
// table (16 numbers, as the profile key "Font_size" holds them); the list's own font is fixed.
// Position format N and datum NAME are the main window's choices.
// A bad argument or an unreadable file: a message on standard error and exit status 2. A message
// with the critical icon while printing, or no PDF at the end: exit status 1.
#include "../support/c_numbers.h"
#include "app/form1.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/datum_file.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "formats/format_table.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "probe_profile.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "print/install.h"
#include "print/selprinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPageLayout>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Choice {
    bool waypoints = false, routes = false, marked = false, some_routes = false;
    std::set<int> route_numbers;   // 1-based
};

// Boxes go to standard error; the page-size question is answered Yes (OK), other questions No.
// A critical box other than that question marks the run failed.
class ProbeDialogs : public platform::Dialogs {
public:
    std::string pdf_out;
    Choice choice;
    int critical = 0;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        std::cerr << "print_probe: " << platform::to_q(text).toStdString() << "\n";
        if (text == core::lang_text(4890)) return platform::vbOK;
        if ((style & 0x70) == platform::vbCritical) ++critical;
        if ((style & 7) == platform::vbYesNo || (style & 7) == platform::vbYesNoCancel) return platform::vbNo;
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (dynamic_cast<app::Op*>(w)) return app::Op::run_shown(w);
        if (auto* s = dynamic_cast<edit::selwp*>(w)) {
            s->ausw_w->setChecked(choice.waypoints);
            s->ausw_wm->setChecked(choice.waypoints && choice.marked);
            s->ausw_r->setChecked(choice.routes);
            s->ausw_rm->setChecked(choice.routes && choice.some_routes);
            for (int i = 0; i < s->Routen_m->count(); ++i)
                s->Routen_m->item(i)->setSelected(choice.route_numbers.count(i + 1) > 0);
            s->hide();
            return platform::ModalAccepted;
        }
        if (auto* d = dynamic_cast<print::Selprinter*>(w)) {
            for (int i = 0; i < d->psel->count(); ++i)
                if (platform::from_q(d->psel->item(i)->text()) == platform::pdf_target_name()) d->set_list_index(i);
            d->OKButton_Click();
            return platform::ModalAccepted;
        }
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { std::exit(code ? code : 1); }
    platform::FileAnswer file_dialog(const platform::FileRequest& r) override
    {
        platform::FileAnswer a;
        if (r.save && !pdf_out.empty()) a.files.push_back(pdf_out);
        return a;
    }
};

// No printer of the system is ever reached: the PDF target is the only one.
class NoPrinters : public platform::PrintSystem {
public:
    std::vector<std::string> printers() override { return {}; }
    std::string default_printer() override { return {}; }
    QPageLayout page_of(const std::string&) override { throw std::runtime_error("no such printer"); }
    bool submit(const std::string&, const std::filesystem::path&) override { return false; }
    bool properties(const std::string&, QPageLayout&, QWidget*) override { return false; }
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "print_probe: " << message << "\n";
    std::exit(2);
}

int usage(const std::string& why)
{
    std::cerr << "print_probe: " << why << "\n"
              << "usage: print_probe --wp FILE --what waypoints|routes|both [--marked] [--mark N,M,...]"
                 " [--routes N,M,...] --format N [--datum NAME] --page A4|A5|B5|Letter"
                 " --orientation portrait|landscape [--margins MM] [--font-sizes LIST] --out FILE.pdf\n";
    return 2;
}

std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A whole decimal number in [lo, hi], nothing else in the text.
bool whole(const std::string& t, long lo, long hi, long& v)
{
    if (t.empty() || t.size() > 9) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(t[i])) || (i == 0 && t[i] == '-' && t.size() > 1))) return false;
    v = std::stol(t);
    return v >= lo && v <= hi;
}

// "N,M,..." of whole numbers in [lo, hi].
bool number_list(const std::string& t, long lo, long hi, std::set<int>& out)
{
    std::istringstream in(t);
    std::string part;
    bool any = false;
    while (std::getline(in, part, ',')) {
        long v = 0;
        if (!whole(part, lo, hi, v)) return false;
        out.insert(int(v));
        any = true;
    }
    return any && t.back() != ',';
}

// The format word of the first entry of the file dialog's list for reading waypoints whose
// patterns hold the file's extension.
std::string format_by_extension(const std::string& path)
{
    const std::string ext = lower(std::filesystem::path(path).extension().string());
    if (ext.empty()) return {};
    for (const formats::FileFormat& f : formats::file_formats()) {
        const char* entry = formats::format_entry(f, "W_O");
        if (!entry) continue;
        const std::string e = lower(entry);
        for (size_t s = e.find("*."); s != std::string::npos; s = e.find("*.", s + 1)) {
            const size_t end = e.find(';', s);
            if (e.substr(s + 1, end == std::string::npos ? std::string::npos : end - s - 1) == ext) return f.word;
        }
    }
    return {};
}

}   // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ProbeDialogs dialogs;
    platform::set_dialogs(&dialogs);
    NoPrinters no_printers;
    platform::set_print_system(&no_printers);

    std::string wp_file, what, datum_name, page_name, orientation, out, font_sizes;
    std::set<int> marks;
    long format = -1;
    double margins = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--wp" && more) wp_file = argv[++i];
        else if (a == "--what" && more) what = argv[++i];
        else if (a == "--marked") dialogs.choice.marked = true;
        else if (a == "--mark" && more) {
            if (!number_list(argv[++i], 1, 32767, marks)) return usage("bad --mark list");
        } else if (a == "--routes" && more) {
            if (!number_list(argv[++i], 1, 32767, dialogs.choice.route_numbers)) return usage("bad --routes list");
            dialogs.choice.some_routes = true;
        } else if (a == "--format" && more) {
            if (!whole(argv[++i], 0, 999, format)) return usage("bad --format");
        } else if (a == "--datum" && more) datum_name = argv[++i];
        else if (a == "--page" && more) page_name = argv[++i];
        else if (a == "--orientation" && more) orientation = argv[++i];
        else if (a == "--margins" && more) {
            char* end = nullptr;
            const std::string m = argv[++i];
            margins = test::c_strtod(m.c_str(), &end);
            if (m.empty() || *end || !(margins >= 0 && margins <= 50)) return usage("bad --margins");
        } else if (a == "--font-sizes" && more) font_sizes = argv[++i];
        else if (a == "--out" && more) out = argv[++i];
        else return usage("unknown or incomplete argument \"" + a + "\"");
    }
    if (wp_file.empty()) return usage("no --wp");
    if (what == "waypoints" || what == "both") dialogs.choice.waypoints = true;
    if (what == "routes" || what == "both") dialogs.choice.routes = true;
    if (!dialogs.choice.waypoints && !dialogs.choice.routes) return usage("bad --what");
    if (format < 0) return usage("no --format");
    QPageSize::PageSizeId size_id;
    if (page_name == "A4") size_id = QPageSize::A4;
    else if (page_name == "A5") size_id = QPageSize::A5;
    else if (page_name == "B5") size_id = QPageSize::B5;
    else if (page_name == "Letter") size_id = QPageSize::Letter;
    else return usage("bad --page");
    if (orientation != "portrait" && orientation != "landscape") return usage("bad --orientation");
    if (lower(std::filesystem::path(out).extension().string()) != ".pdf") return usage("--out must name a .pdf file");
    std::array<int, 16> sizes = core::font_sizes;
    if (!font_sizes.empty()) {
        std::string t = font_sizes;
        for (char& c : t)
            if (c == ',') c = ' ';
        std::istringstream in(t);
        std::string part;
        size_t n = 0;
        while (in >> part) {
            long v = 0;
            if (n >= sizes.size() || !whole(part, 1, 99, v)) return usage("bad --font-sizes");
            sizes[n++] = int(v);
        }
        if (n != sizes.size()) return usage("--font-sizes needs 16 numbers");
    }

    // The sheet: its printable area must leave room for a line.
    const QSizeF paper = QPageSize(size_id).size(QPageSize::Millimeter);
    if (2 * margins > std::min(paper.width(), paper.height()) - 20) return usage("margins too wide for the page");
    const QPageSize sheet = orientation == "portrait"
                                ? QPageSize(size_id)
                                : QPageSize(paper.transposed(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);

    // Paths given relative to where the probe was called from, before it changes to the
    // program's folder for its data files; the settings go to a file of this run only.
    wp_file = std::filesystem::absolute(wp_file).string();
    out = std::filesystem::absolute(out).string();
    std::error_code ec;
    std::filesystem::current_path(platform::program_dir(), ec);
    static const ProbeProfile profile("print_probe");

    core::datum_file_read();
    geo::datum_select_start();
    if (format >= geo::format_count()) fail("no format " + std::to_string(format));
    core::font_sizes = sizes;

    // The main window's lists: position formats and datums as it offers them.
    formats::ListState list;
    list.posform = geo::posform_texts();
    for (const auto& d : geo::datum) list.datum.push_back(d.name);
    formats::set_list_window(&list);
    app::form1_hooks_install();
    formats::formats_register();
    print::print_install();

    // The waypoint file into the main list.
    if (!std::filesystem::is_regular_file(wp_file)) fail("cannot read \"" + wp_file + "\"");
    const std::string word = format_by_extension(wp_file);
    if (word.empty()) fail("no waypoint format reads \"" + wp_file + "\"");
    core::selfil_name = wp_file;
    core::wp_fmt = word;
    const int before = dialogs.critical;
    app::job_run("W_O");
    if (dialogs.critical != before || core::wayp_anz < 0) fail("cannot read \"" + wp_file + "\"");
    for (int m : marks) {
        if (m > core::wayp_box.count()) fail("no list line " + std::to_string(m) + " to mark");
        core::wayp_box.set_selected(m - 1, true);
    }

    // Position format and datum as chosen, after whatever the file's header chose.
    geo::format_select(int(format));
    if (!datum_name.empty()) {
        int found = -1;
        for (size_t i = 0; i < geo::datum.size(); ++i)
            if (geo::datum[i].name == datum_name) found = int(i);
        if (found < 0) fail("no datum \"" + datum_name + "\"");
        geo::datum_sel = found;
    }
    list.posform_i = int(format);
    list.datum_i = geo::datum_sel;
    core::refp_dist_update();

    // The PDF target with the sheet, then the print command: the chooser, the job.
    platform::printer_select(platform::pdf_target_name());
    platform::current_printer().page =
        QPageLayout(sheet, QPageLayout::Portrait, QMarginsF(margins, margins, margins, margins), QPageLayout::Millimeter);
    dialogs.pdf_out = out;
    std::filesystem::remove(out, ec);
    edit::selwp_show(970);
    app::job_run("DRU");
    if (dialogs.critical != before) return 1;
    if (!std::filesystem::is_regular_file(out)) {
        std::cerr << "print_probe: no printout: "
                  << platform::to_q(app::Op2::instance().anz_text()).toStdString() << "\n";
        return 1;
    }
    return 0;
}
