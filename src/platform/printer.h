// Printers: the system's printers (CUPS through Qt's printer list) and a PDF file target that is
// always offered, the current printer with its page, and the print document, a page output in
// millimetres from the top left corner of the printable area with a current position, as the
// printing code needs it.
//
// A document is always drawn into a temporary PDF file. Only when it is ended complete does it go
// on: to the printer (submitted to the print system) or, for the PDF target, moved to the file the
// user names. A document that is killed, or that fails, leaves nothing behind.
//
// Everything that reaches the real print system goes through one seam (PrintSystem), so tests
// replace it and never touch a real printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;
class QFontMetricsF;

namespace platform {

// The seam to the print system.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Device names of the installed printers, in the system's order (without the PDF target).
    virtual std::vector<std::string> printers() = 0;
    // The system's default printer; empty when none.
    virtual std::string default_printer() = 0;
    // The page of a printer as its driver gives it (size, orientation, margins).
    virtual QPageLayout page_of(const std::string& device) = 0;
    // Hands a complete PDF document to the printer; false when the print system refuses.
    virtual bool submit(const std::string& device, const std::filesystem::path& pdf) = 0;
    // The printer's own settings: the page set-up for that printer, owned by `owner`. May change
    // the page; false when the user cancelled.
    virtual bool properties(const std::string& device, QPageLayout& page, QWidget* owner);
};

PrintSystem& print_system();
void set_print_system(PrintSystem* s);   // nullptr restores the system's

// The device name under which the PDF file target appears in the printer list (Windows-1252).
std::string pdf_target_name();

// The current printer: its device name and its page. Orientation and unit are set by the printer
// set-up before every print run.
struct CurrentPrinter {
    std::string device;   // empty: not chosen yet (the default printer or the PDF target)
    QPageLayout page;     // valid once a device is chosen
};
CurrentPrinter& current_printer();
// Makes the named device the current printer (its page from the print system, or A4 for the PDF
// target).
void printer_select(const std::string& device);
// The current device, choosing the default printer (else the PDF target) when none is chosen.
const std::string& printer_device();
bool printer_is_pdf();
void printer_set_landscape(bool landscape);
bool printer_landscape();
// Width and height of the printable area of the current printer, millimetres.
double printable_width();
double printable_height();
// Back to no chosen printer, no PDF series and no remembered PDF folder (tests).
void printer_reset();

// A series of documents for the PDF target (the map's every-sheet print): the file name is asked
// once, when the first document of the series is ended, and the documents are written beside
// each other as NAME-1.pdf, NAME-2.pdf, ... (each its own document). A cancelled file choice
// ends the series: later documents go nowhere and `pdf_series_cancelled` says so, so that the
// run stops. Outside a series every PDF document asks for its own file.
class PdfSeries {
public:
    PdfSeries();
    ~PdfSeries();
    PdfSeries(const PdfSeries&) = delete;
    PdfSeries& operator=(const PdfSeries&) = delete;
};
bool pdf_series_cancelled();
// The folder the last PDF file was saved in (the PDF file dialog starts there); empty at first.
const std::filesystem::path& pdf_folder_last();

// One print document on the current printer, in millimetres of the printable area: the current
// position, the font, the text colour, printing a text (ending the line or keeping the position),
// new page, end (the document goes to the printer) and kill (the document is discarded).
class PrintDoc {
public:
    // `grey`: every colour, pictures included, is put on the page as its grey value (black-and-white
    // printing).
    explicit PrintDoc(bool grey = false);
    ~PrintDoc();   // a document neither ended nor killed is killed
    PrintDoc(const PrintDoc&) = delete;
    PrintDoc& operator=(const PrintDoc&) = delete;

    double ScaleWidth() const { return scale_w_; }
    double ScaleHeight() const { return scale_h_; }
    double CurrentX = 0;
    double CurrentY = 0;
    int Page() const { return page_; }

    void set_font_name(const std::string& name);
    void set_font_size(double points);
    void set_underline(bool on);
    void set_fore_color(QColor c) { color_ = c; }

    double TextWidth(const std::string& s);
    double TextHeight(const std::string& s = "W");
    // Prints at the current position; `end_line` moves to the start of the next line (X = 0),
    // otherwise the position stays right after the text.
    void print(const std::string& s, bool end_line = true);
    void NewPage();
    // Finishes the document and hands it on: submitted to the printer, or for the PDF target
    // moved to the file the user chooses in a save dialog with the caption `pdf_caption` (asked
    // now; no file chosen discards it). False when it went nowhere.
    bool EndDoc(const std::string& pdf_caption);
    void KillDoc();
    bool open() const { return painter_ != nullptr; }
    // The page's own painter (origin at the printable area's top left) and its device pixels
    // per millimetre, for figures drawn in millimetres; nullptr once ended or killed.
    QPainter* painter() { return painter_.get(); }
    double dots_per_mm() const { return dev_per_mm_; }

private:
    void start();
    void font_changed();
    std::filesystem::path tmp_;
    std::unique_ptr<QPrinter> writer_;
    bool grey_ = false;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QFontMetricsF> metrics_;
    QFont font_;
    QColor color_{Qt::black};
    double dev_per_mm_ = 1;
    double scale_w_ = 0, scale_h_ = 0;
    double line_h_ = 0, ascent_ = 0;
    int page_ = 1;
};

}   // namespace platform
