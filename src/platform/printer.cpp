/*
 * Keeps one current printer and its page in file-scope state, chosen lazily: the first query takes
 * the system's default printer, or the PDF target when there is none. Every query and submission
 * goes through print_system(), which returns an installed replacement or else a built-in
 * implementation that reads Qt's printer list and runs `lp`. PrintDoc draws through a QPainter
 * into a temporary PDF, converting millimetres to device pixels. EndDoc then either submits that
 * file to the printer or moves it to a file the user picks. While a PdfSeries object lives, the
 * documents of one run are numbered after a single chosen name.
 */
#include "platform/printer.h"

#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QString>
#include <atomic>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

QPageLayout a4_layout()
{
    // The printable area is 210-20 by 297-20, so 190 by 277 mm.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// The system's printers through Qt's printer list; documents go to CUPS with `lp`.
class SystemPrint : public PrintSystem {
public:
    std::vector<std::string> printers() override
    {
        std::vector<std::string> v;
        for (const QString& n : QPrinterInfo::availablePrinterNames()) v.push_back(from_q(n));
        return v;
    }
    std::string default_printer() override { return from_q(QPrinterInfo::defaultPrinterName()); }
    QPageLayout page_of(const std::string& device) override
    {
        QPrinter p(QPrinterInfo::printerInfo(to_q(device)), QPrinter::HighResolution);
        QPageLayout l = p.pageLayout();
        l.setUnits(QPageLayout::Millimeter);
        // A layout the driver leaves invalid falls back to A4, so the current page is always
        // usable for paintRect.
        return l.isValid() ? l : a4_layout();
    }
    bool submit(const std::string& device, const std::filesystem::path& pdf) override
    {
        QProcess lp;
        lp.start("lp", {"-d", to_q(device), QString::fromStdString(pdf.string())});
        // False on a timeout after 60 s, a crash or any non-zero exit code of `lp`.
        return lp.waitForFinished(60000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    }
};

// Null means the built-in SystemPrint is used.
PrintSystem* installed = nullptr;
CurrentPrinter current;

}   // namespace

bool PrintSystem::properties(const std::string& device, QPageLayout& page, QWidget* owner)
{
    QPrinter p(QPrinter::HighResolution);
    // The PDF target is no real printer name, so the dialog gets a PDF printer rather than a
    // device called "PDF".
    if (device == pdf_target_name()) p.setOutputFormat(QPrinter::PdfFormat);
    else p.setPrinterName(to_q(device));
    p.setPageLayout(page);
    QPageSetupDialog d(&p, owner);
    // On cancel `page` is left exactly as it was passed in.
    if (d.exec() != QDialog::Accepted) return false;
    page = p.pageLayout();
    // Callers read paintRect in millimetres, so the unit is set back whatever the dialog used.
    page.setUnits(QPageLayout::Millimeter);
    return true;
}

PrintSystem& print_system()
{
    static SystemPrint sys;
    return installed ? *installed : sys;
}
void set_print_system(PrintSystem* s) { installed = s; }

std::string pdf_target_name() { return "PDF"; }

CurrentPrinter& current_printer() { return current; }

void printer_select(const std::string& device)
{
    current.device = device;
    current.page = device == pdf_target_name() ? a4_layout() : print_system().page_of(device);
    current.page.setUnits(QPageLayout::Millimeter);
}

const std::string& printer_device()
{
    // Lazy choice: with no default printer this selects "PDF" and its A4 page.
    if (current.device.empty()) {
        const std::string d = print_system().default_printer();
        printer_select(d.empty() ? pdf_target_name() : d);
    }
    return current.device;
}

bool printer_is_pdf() { return printer_device() == pdf_target_name(); }

void printer_set_landscape(bool landscape)
{
    // Called only for its side effect, so that current.page is valid before it is changed.
    printer_device();
    current.page.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}
bool printer_landscape()
{
    printer_device();
    return current.page.orientation() == QPageLayout::Landscape;
}

double printable_width()
{
    printer_device();
    return current.page.paintRect(QPageLayout::Millimeter).width();
}
double printable_height()
{
    printer_device();
    return current.page.paintRect(QPageLayout::Millimeter).height();
}

namespace {
struct Series {
    bool active = false;
    bool cancelled = false;
    std::filesystem::path base;   // the chosen file without ".pdf"; empty until asked
    int written = 0;
};
Series series;
std::filesystem::path pdf_folder;
}   // namespace

void printer_reset()
{
    current = CurrentPrinter{};
    series = Series{};
    pdf_folder.clear();
}

// Only `active` is set; the base name, cancel flag and counter start empty, and the destructor
// ends the series.
PdfSeries::PdfSeries() { series = Series{true}; }
PdfSeries::~PdfSeries() { series = Series{}; }
// A cancel flag only counts while a series is active.
bool pdf_series_cancelled() { return series.active && series.cancelled; }
const std::filesystem::path& pdf_folder_last() { return pdf_folder; }

// ---- the document --------------------------------------------------------------------------------

PrintDoc::PrintDoc(bool grey) : grey_(grey)
{
    // Ensures current.page is chosen before start() copies it into the writer.
    printer_device();
    static std::atomic<int> serial{0};
    tmp_ = std::filesystem::temp_directory_path() /
           ("roamkit-print-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".pdf");
    start();
}

PrintDoc::~PrintDoc()
{
    if (open()) KillDoc();
}

void PrintDoc::start()
{
    // A PDF printer rather than a plain PDF writer: only it can put the page down in grey.
    writer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    writer_->setOutputFormat(QPrinter::PdfFormat);
    writer_->setOutputFileName(QString::fromStdString(tmp_.string()));
    writer_->setResolution(600);
    writer_->setPageLayout(current.page);
    writer_->setCreator("Roamkit");
    writer_->setColorMode(grey_ ? QPrinter::GrayScale : QPrinter::Color);
    painter_ = std::make_unique<QPainter>();
    // The writer and temporary file are removed before throwing, because the destructor does not
    // run for a constructor that throws.
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        writer_.reset();
        std::error_code ec;
        std::filesystem::remove(tmp_, ec);
        throw std::runtime_error(numbered_text_or(9466, "The print document cannot be opened."));
    }
    // At 600 dpi this is 600 / 25.4, about 23.62 pixels per millimetre.
    dev_per_mm_ = writer_->resolution() / 25.4;
    const QRectF r = current.page.paintRect(QPageLayout::Millimeter);
    scale_w_ = r.width();
    scale_h_ = r.height();
    font_ = QFont("Arial");
    font_.setPointSizeF(10);
    font_changed();
}

void PrintDoc::font_changed()
{
    painter_->setFont(font_);
    // Metrics are taken on the writer's device so widths match what is drawn; a height of 236
    // pixels gives a line of about 10 mm.
    metrics_ = std::make_unique<QFontMetricsF>(font_, writer_.get());
    line_h_ = metrics_->height() / dev_per_mm_;
    ascent_ = metrics_->ascent() / dev_per_mm_;
}

void PrintDoc::set_font_name(const std::string& name)
{
    font_.setFamily(to_q(name));
    font_changed();
}
void PrintDoc::set_font_size(double points)
{
    font_.setPointSizeF(points);
    font_changed();
}
void PrintDoc::set_underline(bool on)
{
    font_.setUnderline(on);
    font_changed();
}

double PrintDoc::TextWidth(const std::string& s) { return metrics_->horizontalAdvance(to_q(s)) / dev_per_mm_; }
// Every text gets the same full line height, whatever its characters.
double PrintDoc::TextHeight(const std::string&) { return line_h_; }

void PrintDoc::print(const std::string& s, bool end_line)
{
    const QString q = to_q(s);
    if (!q.isEmpty()) {
        // In device pixels, whatever scale a drawing on the same page has set.
        painter_->save();
        painter_->resetTransform();
        painter_->setPen(color_);
        painter_->setFont(font_);
        // The baseline goes one ascent below CurrentY, so CurrentY marks the top of the line.
        painter_->drawText(QPointF(CurrentX * dev_per_mm_, (CurrentY + ascent_) * dev_per_mm_), q);
        painter_->restore();
    }
    if (end_line) {
        CurrentX = 0;
        CurrentY += line_h_;
    } else {
        // An empty text leaves X where it was.
        CurrentX += metrics_->horizontalAdvance(q) / dev_per_mm_;
    }
}

void PrintDoc::NewPage()
{
    writer_->newPage();
    ++page_;
    CurrentX = 0;
    CurrentY = 0;
}

void PrintDoc::KillDoc()
{
    // The painter may already be gone, so killing an ended document only removes the file again,
    // ignoring errors.
    if (painter_) painter_->end();
    painter_.reset();
    metrics_.reset();
    writer_.reset();
    std::error_code ec;
    std::filesystem::remove(tmp_, ec);
}

bool PrintDoc::EndDoc(const std::string& pdf_caption)
{
    // A document already ended or killed gives false and sends nothing.
    const bool ok = painter_ && painter_->end();
    painter_.reset();
    metrics_.reset();
    writer_.reset();
    bool sent = false;
    // The temporary file goes on every way out, also when handing it on fails with an error.
    struct Remove {
        const std::filesystem::path& p;
        ~Remove()
        {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    } remove_tmp{tmp_};
    if (ok) {
        if (printer_is_pdf()) {
            std::filesystem::path to;
            // The dialog opens outside a series, or for the first document of a series; once a
            // base name is known, or the user has cancelled, it is not shown again.
            if (!series.active || (series.base.empty() && !series.cancelled)) {
                FileRequest r;
                r.title = pdf_caption;
                r.filter = "PDF|*.pdf";
                r.save = true;
                // The trailing slash makes the dialog start inside the remembered folder.
                if (!pdf_folder.empty()) r.file_name = pdf_folder.string() + "/";
                const FileAnswer a = file_dialog(r);
                if (!a.files.empty()) {
                    to = a.files.front();
                    pdf_folder = to.parent_path();
                } else if (series.active) {
                    series.cancelled = true;   // no file for this sheet nor for the later ones
                }
                if (series.active && !to.empty()) {
                    std::filesystem::path base = to;
                    // A chosen "maps.PDF" gives the base "maps" and files maps-1.pdf, maps-2.pdf;
                    // a name without ".pdf" is kept whole.
                    if (vb::ucase(base.extension().string()) == ".PDF") base.replace_extension();
                    series.base = base;
                }
            }
            if (series.active && !series.base.empty())
                to = series.base.string() + "-" + std::to_string(++series.written) + ".pdf";
            if (!to.empty()) {
                std::error_code ec;
                std::filesystem::rename(tmp_, to, ec);
                if (ec) {   // another file system: copied beside the target first, then renamed
                    ec.clear();
                    const std::filesystem::path part = to.string() + ".part";
                    // An old ".part" left behind is overwritten rather than blocking the copy.
                    std::filesystem::copy_file(tmp_, part, std::filesystem::copy_options::overwrite_existing, ec);
                    if (!ec) std::filesystem::rename(part, to, ec);
                    if (ec) {
                        std::error_code ignore;
                        std::filesystem::remove(part, ignore);
                    }
                }
                // After a successful rename the temporary file is gone, and its removal on return
                // fails silently.
                sent = !ec;
            }
        } else {
            // The file still exists here; the Remove guard deletes it only when EndDoc returns.
            sent = print_system().submit(current.device, tmp_);
        }
    }
    return sent;
}

}   // namespace platform
