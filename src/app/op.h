// The job runner: every long operation (files, printing, the list sort, receiver transfers, the
// port search, a route from the track) runs as a job in the modal job window `op`. The caller
// writes the job code (three letters, then option letters) into the window's label `akt`, shows
// the progress window without waiting and then the job window modally; the job window starts the
// job once it is shown, yields to events while the job runs (so its cancel button works), hides
// itself when the job is over, and the caller reads what the job left.
//
// The jobs belong to their subsystems, which register them here under their codes:
//   "W_O" read a waypoint/route file      "W_C" write one (options)     "T_O" read a track file
//   "T_C" write the track (options)       "DRU" print                   "SOR" sort the list
//   "W_L" receive waypoints               "W_S" send waypoints, then routes
//   "R_L" receive routes                  "T_L" receive the track       "T_S" send the track
//   "COM" search the serial port          "T_R" route from the marked track section (options)
#pragma once

#include "core/progress.h"
#include "platform/single.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

// A job procedure; `options` are the letters after the code for the jobs that take them, else "".
using JobFn = core::JobFn;

// Registers the procedure of one of the codes above (a later registration replaces it); a code
// that is not one of them is refused with std::invalid_argument.
void job_register(const std::string& code, JobFn fn);
void jobs_clear();

// Starts a job: `code` (with its option letters) into `akt`, the progress window
// shown without waiting unless `show_progress` is false (the list sort and the port search), the
// job window shown modally. Returns `akt` afterwards: "OK" after a completed file write.
std::string job_run(const std::string& code, bool show_progress = true);

// True while a job procedure runs.
bool job_running();

class Op : public QDialog, public platform::SingleInstance<Op> {
    Q_OBJECT
    friend class platform::SingleInstance<Op>;
public:
    QLabel* akt = nullptr;          // the job mailbox (hidden)
    QLineEdit* anz = nullptr;       // status line of the running job
    QPushButton* Dummy = nullptr;   // takes the keyboard focus during a job
    QPushButton* Abbr = nullptr;    // cancel

    // Progress pie geometry (pixels of the drawing area), set when the window is loaded.
    float pie_x = 0, pie_y = 0, pie_r = 0;

    std::string akt_text() const;
    void set_akt(const std::string& s);
    std::string anz_text() const;
    // The status line. With `at` and `len`, that part of `s` (a receiver's name) is shortened
    // at its end when the whole text is wider than the field; anz_room() is the field's width
    // for text.
    void set_anz(const std::string& s, size_t at = std::string::npos, size_t len = 0);
    int anz_room() const;

    // The drawing area: the window's background. Jobs draw on canvas() and call refresh().
    QImage& canvas() { return canvas_; }
    void cls();                     // clears the drawing area
    void draw_bar(double width);    // filled bar from the top left corner, progress_h high
    void refresh();                 // shows what was drawn
    QColor fill_color{0, 0, 128};   // colour of the bar and the pie

    void Form_Activate();   // reads the job code, runs the job, hides the window
    void Abbr_Click();
    void reject() override;   // Escape: like the cancel button while a job runs

    // Shows the window, runs its activation and returns when the job is over: the modal show of
    // the job window. The modal loop is the job itself, which yields to events as it goes.
    int exec() override;
    // The same for a widget handed to a scripted modal responder in tests.
    static int run_shown(QWidget* w);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    Op();
    void place(const std::string& job);
    void lay_out();   // the window's size and its controls' places, for its font
    QImage canvas_;
    // the status line as last set, laid out again when the field's font changes
    std::string anz_line_;
    size_t anz_at_ = std::string::npos, anz_len_ = 0;
};

}   // namespace app
