// Message boxes, input boxes, beeps, modal showing and the other desktop services the program
// asks for. Everything goes through one seam (Dialogs) so that tests can answer it.
#pragma once

#include "platform/clock.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMargins;
class QMessageBox;
class QRect;
class QString;
class QSize;
class QWidget;

namespace platform {

// Message box styles and answers as numbers: styles add up (vbYesNo | vbDefaultButton2), answers compare.
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The system's file dialog: what the program asks for and what the user chose.
struct FileRequest {
    std::string title;   // Windows-1252
    // Pairs of description and patterns, all separated by "|": "Waypoints *.wp|*.wp|Text|*.txt"
    std::string filter;      // Windows-1252
    int filter_index = 1;    // the pair shown first, from 1
    std::string file_name;   // proposed path (native); may be a folder and a pattern
    bool save = false;       // a save dialog (a new name may be typed)
    bool multi = false;      // several files may be chosen
};
struct FileAnswer {
    std::vector<std::string> files;   // full native paths; empty when the user cancelled
    int filter_index = 1;             // the pair chosen last, from 1
};

// The texts of the standard buttons and labels of the platform's own dialogs (message boxes,
// input boxes, the file dialog), in the program's language whatever the system's language. The
// program fills `std_text` (Windows-1252); unset or empty, Qt's own texts stay.
enum class StdText { ok, cancel, yes, no, abort, retry, ignore, open, save, look_in, file_name, file_type };
inline std::function<std::string(StdText)> std_text;
// The message box that msgbox shows on the desktop: text, icon, buttons in the program's language
// and the default button. `results` receives the answer of each button in button order.
std::unique_ptr<QMessageBox> msgbox_build(const std::string& text, int style, const std::string& title,
                                          std::vector<int>* results = nullptr);
// Qt's text for a standard text when the program gave none ("" when it has none either).
std::string std_text_or(StdText t, const std::string& qt_text);
// What the platform itself tells the user (the serial port's and the printer's failures) is a
// numbered text of the program too: the program fills `numbered_text` (Windows-1252, its "#"
// placeholders standing) once its language file is loaded. numbered_text_or gives that text, or
// `fallback` while there is none, with each "#" in turn replaced by the next of `args`.
inline std::function<std::string(int number)> numbered_text;
std::string numbered_text_or(int number, const std::string& fallback, const std::vector<std::string>& args = {});

// An input box's answer: the text in Windows-1252, and whether it is the text as typed. A
// character typed that has no Windows-1252 byte stands as "?" in `text`, and `exact` is false.
struct InputAnswer {
    std::string text;
    bool exact = true;
    bool cancelled = false;   // the box was left with Cancel, Escape or its close button (text empty)
};
// The answer for a text typed into an input box (composed characters taken as one where
// Windows-1252 has the one).
InputAnswer input_answer(const QString& typed);

// Modal results of show_modal.
enum : int { ModalAccepted = 1, ModalRejected = 0 };

// The seam: the real desktop, or a scripted responder in tests.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int msgbox(const std::string& text, int style, const std::string& title) = 0;
    virtual std::string inputbox(const std::string& prompt, const std::string& title, const std::string& def) = 0;
    // The same, telling whether the answer is the text as typed (for a caller that must refuse a
    // text it cannot keep); by default the answer of inputbox, taken as typed.
    virtual InputAnswer inputbox_typed(const std::string& prompt, const std::string& title, const std::string& def)
    {
        return {inputbox(prompt, title, def), true};
    }
    virtual void beep() = 0;
    // Shows a window modally and returns when it is closed (a popup menu: at the cursor, until
    // an entry is chosen or the menu is dismissed).
    virtual int show_modal(QWidget* w) = 0;
    // The program ends at once: no exit questions, no settings written.
    [[noreturn]] virtual void end_program(int code) = 0;
    // The system's file dialog; by default the desktop's.
    virtual FileAnswer file_dialog(const FileRequest& r);
};

Dialogs& dialogs();
void set_dialogs(Dialogs* d);   // nullptr restores the desktop

// Text arguments are Windows-1252 bytes.
int msgbox(const std::string& text, int style = vbOKOnly, const std::string& title = "");
// How many message boxes msgbox has shown so far: a step that must tell something when nothing
// else did compares it before and after.
unsigned long msgbox_count();
std::string inputbox(const std::string& prompt, const std::string& title = "", const std::string& def = "");
InputAnswer inputbox_typed(const std::string& prompt, const std::string& title = "", const std::string& def = "");
void beep();
int show_modal(QWidget* w);
[[noreturn]] void end_program(int code = 0);
FileAnswer file_dialog(const FileRequest& r);

// "<error text> in <procedure>" in a critical box.
void report_error(const std::exception& e, const std::string& procedure);
// "<error text> <procedure>" (the save commands' form, without " in ").
void report_error_plain(const std::exception& e, const std::string& procedure);
// Runs `f`; a run-time failure is reported with the procedure's name (report_error).
template <class F>
void guarded(const char* procedure, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        report_error(e, procedure);
    }
}

// Yields to the event queue (pending events are handled, then the call returns).
void do_events();

// Wait cursor over the whole program while a WaitCursor lives.
void set_wait_cursor(bool on);
class WaitCursor {
public:
    WaitCursor() { set_wait_cursor(true); }
    ~WaitCursor() { set_wait_cursor(false); }
};

// The screen in twips and pixels; twips <-> pixels at the screen's logical dpi.
int screen_width_twips();
int screen_height_twips();
double twips_per_pixel_x();
double twips_per_pixel_y();
int twips_to_px_x(double tw);
int twips_to_px_y(double tw);
double px_to_twips_x(int px);
double px_to_twips_y(int px);

// Moves a window to `left`, `top` (twips), pulled back so that it lies wholly on the screen and
// never at a negative left or top.
void place_on_screen(QWidget& w, double left, double top);

// The place of a top-level window whose inside is `inner` and whose frame (title bar and
// borders) adds `frame` around it, so that the whole frame lies inside `area`: a window too
// large for the area shrinks (to no less than `min`), then it moves in. Returns the inside.
QRect fit_on_screen(const QRect& inner, const QMargins& frame, const QRect& area, const QSize& min);
// The frame a top-level window has or will have: its own once the window system has framed it,
// before that the largest frame seen on another window (none seen: no frame).
QMargins frame_margins(const QWidget& w);
// Moves and if need be shrinks a top-level window so that its frame lies wholly inside the
// available area of its screen (the screen under its centre).
void keep_on_screen(QWidget& w);
// From now on every top-level window and message box is kept on the screen when it is shown,
// when it grows, when the program moves it and when the window system places it after it was
// shown (popup menus and tooltips place themselves; where the user drags a window later stays).
// Installed once; later calls do nothing. Run by the program's install code.
void windows_on_screen_install();
// Takes that away again, so that windows go where they are put (the tests' reset after each test;
// the program keeps it to its end).
void windows_on_screen_uninstall();

// The application title used when a message box is given none.
inline std::string app_title = "Roamkit";

}   // namespace platform
