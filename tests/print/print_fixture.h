// Common ground of the printing tests: the file-format tests' program folder, tables, plain list
// window and fake clock, the job "DRU" registered, a print system with one office printer that
// never reaches a real printer, and helpers that print to a PDF file in the test's folder and read
// it back with poppler's pdftotext and pdfinfo.
#pragma once

#include "support/c_numbers.h"
#include "support/outside_tool.h"
#include "formats/formats_fixture.h"

#include "edit/choosers.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "platform/printer.h"
#include "print/install.h"
#include "print/selprinter.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPageLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

namespace test {

// The installed printers as a test sets them; documents "sent" to a printer are kept as files.
class FakePrint : public platform::PrintSystem {
public:
    std::vector<std::string> names{"Office Laser"};
    std::string default_name;
    QPageLayout page{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter};
    bool page_fails = false;
    std::filesystem::path out_dir;
    std::vector<std::filesystem::path> submitted;
    int properties_shown = 0;

    std::vector<std::string> printers() override { return names; }
    std::string default_printer() override { return default_name; }
    QPageLayout page_of(const std::string&) override
    {
        if (page_fails) throw std::runtime_error("printer not reachable");
        return page;
    }
    bool submit(const std::string&, const std::filesystem::path& pdf) override
    {
        const auto to = out_dir / ("submitted" + std::to_string(submitted.size()) + ".pdf");
        std::filesystem::copy_file(pdf, to);
        submitted.push_back(to);
        return true;
    }
    bool properties(const std::string&, QPageLayout&, QWidget*) override
    {
        ++properties_shown;
        return true;
    }
};

// Runs an outside tool's command line (in the C locale) and returns what it wrote on its standard
// output.
inline std::string run_tool(const std::string& cmd) { return tool_run(cmd).out; }

// pdftotext -layout of a page range (0: all pages), UTF-8.
inline std::string pdf_text(const std::filesystem::path& pdf, int first = 0, int last = 0)
{
    std::string range = first ? " -f " + std::to_string(first) + " -l " + std::to_string(last ? last : first) : "";
    return run_tool("pdftotext -layout" + range + " '" + pdf.string() + "' -");
}
inline int pdf_pages(const std::filesystem::path& pdf)
{
    std::smatch m;
    const std::string info = run_tool("pdfinfo '" + pdf.string() + "'");
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}
inline std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The words of a PDF with their boxes in points (pdftotext -bbox) and their page (from 1), in
// reading order.
struct PdfWord {
    std::string text;
    double x0, y0, x1, y1;
    int page = 0;
};
inline std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf)
{
    std::vector<PdfWord> v;
    const std::string out = run_tool("pdftotext -bbox '" + pdf.string() + "' -");
    const std::regex word(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    int page = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it) {
        if (!(*it)[1].matched) {
            ++page;
            continue;
        }
        v.push_back(
            {(*it)[5], test::c_stod((*it)[1]), test::c_stod((*it)[2]), test::c_stod((*it)[3]), test::c_stod((*it)[4]), page});
    }
    return v;
}
// Faults of a printout's layout, one text each: a word that lies outside the printable area
// (the page size from pdfinfo, `margin_mm` on every side), and two neighbouring words of one line
// that overlap or come closer than `min_gap` points (a blank of the list font is about 3 pt, so
// words closer than that belong to columns that touch).
inline std::vector<std::string> layout_faults(const std::filesystem::path& pdf, double margin_mm, double min_gap = 2)
{
    std::vector<std::string> faults;
    std::smatch m;
    const std::string info = run_tool("pdfinfo '" + pdf.string() + "'");
    if (!std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) return {"no page size"};
    const double w = test::c_stod(m[1]), h = test::c_stod(m[2]), margin = margin_mm / 25.4 * 72, tol = 0.5;
    std::vector<PdfWord> words = pdf_words(pdf);
    for (const PdfWord& x : words)
        if (x.x0 < margin - tol || x.x1 > w - margin + tol || x.y0 < margin - tol || x.y1 > h - margin + tol)
            faults.push_back("outside: \"" + x.text + "\" on page " + std::to_string(x.page) + " at x " +
                             std::to_string(x.x0) + ".." + std::to_string(x.x1));
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return a.page != b.page ? a.page < b.page : a.x0 < b.x0;
    });
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
            const PdfWord &a = words[i], &b = words[j];
            if (std::abs(a.y0 - b.y0) >= 1) continue;
            if (b.x0 - a.x1 < min_gap)
                faults.push_back("too close: \"" + a.text + "\" and \"" + b.text + "\" on page " + std::to_string(a.page));
            break;   // the next word of the same line
        }
    return faults;
}
// The words on the line of the first word equal to `key` (same top within a point).
inline std::vector<PdfWord> pdf_line(const std::vector<PdfWord>& words, const std::string& key)
{
    std::vector<PdfWord> line;
    for (const PdfWord& w : words)
        if (w.text == key) {
            for (const PdfWord& o : words)
                if (std::abs(o.y0 - w.y0) < 1) line.push_back(o);
            break;
        }
    return line;
}
// Right end of the first word `text` on that line, -1 when none.
inline double right_end(const std::vector<PdfWord>& words, const std::string& key, const std::string& text)
{
    for (const PdfWord& w : pdf_line(words, key))
        if (w.text == text) return w.x1;
    return -1;
}
// Pdftotext joins the words of a line with single blanks when the gaps are narrow: a text that
// holds `parts` in this order with any blanks between them.
inline bool has_seq(const std::string& text, const std::vector<std::string>& parts)
{
    std::string pattern;
    for (const std::string& p : parts) {
        if (!pattern.empty()) pattern += "\\s+";
        for (char c : p) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
            pattern += c;
        }
    }
    return std::regex_search(text, std::regex(pattern));
}

class PrintTest : public FormatsTest {
protected:
    FakePrint printers;
    std::filesystem::path pdf;

    void SetUp() override
    {
        FormatsTest::SetUp();
        core::datum_file_read();
        geo::datum_select_start();
        printers.out_dir = dir().path();
        platform::set_print_system(&printers);
        print::print_reset();
        print::print_install();
        edit::choosers_reset();
        core::print_col = true;
        lw.posform = {"Grad", "Grad Min", "Grad Min Sek", "UTM"};
        lw.posform_i = 0;
        lw.datum = {"WGS 84"};
        lw.datum_i = 0;
        lw.sort = {"Name"};
        lw.sort_i = 0;
        lw.titel = "Alpine tour";
        pdf = dir().file("out.pdf");
        choose(true, false, true, false);
    }
    void TearDown() override
    {
        print::print_reset();
        edit::choosers_reset();
        platform::set_print_system(nullptr);
        geo::geo_reset();
        FormatsTest::TearDown();
    }

    // What the chooser says: waypoints (only marked), routes (only chosen).
    static void choose(bool w, bool wm, bool r, bool rm)
    {
        edit::selwp& s = edit::selwp::instance();
        s.ausw_w->setChecked(w);
        s.ausw_wm->setChecked(wm);
        s.ausw_r->setChecked(r);
        s.ausw_rm->setChecked(rm);
    }

    // The printer choice picks `device` (the PDF target when empty) and confirms.
    static void expect_choice(Scripted& s, const std::string& device = "")
    {
        s.modal("Selprinter", [device](QWidget* w) {
            auto& d = *static_cast<print::Selprinter*>(w);
            const std::string want = device.empty() ? platform::pdf_target_name() : device;
            for (int i = 0; i < d.psel->count(); ++i)
                if (d.psel->item(i)->text().toStdString() == want) d.set_list_index(i);
            d.OKButton_Click();
            return platform::ModalAccepted;
        });
    }
    // The PDF file is asked for when the document is complete.
    void expect_pdf_file(Scripted& s)
    {
        s.file([this](const platform::FileRequest& r) {
            EXPECT_TRUE(r.save);
            EXPECT_EQ(r.title, core::lang_text(3837));
            platform::FileAnswer a;
            a.files = {pdf.string()};
            return a;
        });
    }
    // The whole print command into the PDF file; returns the final message.
    std::string print_pdf()
    {
        Scripted s;
        expect_job(s);
        expect_choice(s);
        expect_pdf_file(s);
        run_job("DRU");
        return app::Op2::instance().anz_text();
    }

    // Temporary print documents of this process left in the temporary folder.
    static int leftovers()
    {
        int n = 0;
        const std::string prefix = "roamkit-print-" + std::to_string(::getpid()) + "-";
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
        return n;
    }

    // A waypoint at (lat, lon) degrees with its distance and bearing from the reference point.
    int wp(const std::string& name, const std::string& comment, double lat, double lon, float dist = 0,
           int16_t bear = 0, int16_t alt = -32768)
    {
        core::pos_rec p;
        p.lat = int32_t(std::lround(lat / 180.0 * 2147483648.0));
        p.lon = int32_t(std::lround(lon / 180.0 * 2147483648.0));
        const int i = add_wp(name, comment, p, 0, 0, 0, 0, alt);
        core::wayp[i].dist = dist;
        core::wayp[i].bear = bear;
        return i;
    }
    static int route(const std::string& name, const std::string& keys, const std::string& speeds = "",
                     const std::string& corrs = "", const std::string& instrs = "", int colour = 2)
    {
        core::rou_rec r;
        r.name = name;
        r.keys = keys;
        r.colour = int16_t(colour);
        r.speeds = speeds;
        r.corrections = corrs;
        r.instructions = instrs;
        core::rou.resize(size_t(core::rou_anz + 2));
        core::rou[size_t(++core::rou_anz)] = r;
        return core::rou_anz;
    }
};

}   // namespace test
