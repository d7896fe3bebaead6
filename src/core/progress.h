// The job window as the subsystems below the shell see it. Long operations run as jobs: each
// subsystem registers its job procedures here by code, runs a job by code, and while a job runs
// it writes its status line, its result label ("OK" after a complete write), the report lines
// of the progress window and draws bars or the receiver's pie on the drawing area. The job
// window of the shell (app::Op with the progress window app::Op2) implements JobWindow and is
// installed when the program starts (app/op.cpp); without it running a job gives "" and the
// other calls do nothing.
#pragma once

#include <QColor>
#include <functional>
#include <map>
#include <string>

class QImage;

namespace core {

// A job procedure; `options` are the letters after the code for the jobs that take them, else "".
using JobFn = std::function<void(const std::string& options)>;

// The registered job procedures by their three-letter code (the shell's job table says which
// codes exist and what follows each job).
std::map<std::string, JobFn>& job_procedures();

// The drawing area of the job window and the geometry of its progress pie.
struct JobCanvas {
    QImage* image = nullptr;
    float pie_x = 0, pie_y = 0, pie_r = 0;
    QColor fill, line;   // colour of bars and pie, colour of the pie's outline
};

class JobWindow {
public:
    virtual ~JobWindow() = default;
    // Runs job `code` (with its option letters) in the job window, with the progress window
    // shown unless `show_progress` is false; returns the result label afterwards.
    virtual std::string run(const std::string& code, bool show_progress) = 0;
    virtual void status(const std::string& text) = 0;   // the job window's status line
    // The status line with a part that gives way: when `text` is wider than the line, the `len`
    // characters from `at` (a receiver's name) are cut at their end, marked "...", until the
    // line holds the text; the rest of it shows whole.
    virtual void status_shortened(const std::string& text, size_t at, size_t len)
    {
        (void)at;
        (void)len;
        status(text);
    }
    virtual std::string status_text() = 0;
    virtual void set_result(const std::string& text) = 0;   // the result label
    virtual void report(const std::string& text) = 0;       // first line of the progress window
    virtual std::string report_text() = 0;
    virtual void report2(const std::string& text) = 0;   // its second line
    virtual std::string report2_text() = 0;
    virtual void report_lines(int lines) = 0;            // one or two lines high
    virtual void cls() = 0;                              // clears the drawing area
    virtual void bar(double share) = 0;                  // cls, then a bar `share` of the width
    virtual JobCanvas canvas() = 0;
    virtual void refresh() = 0;                   // shows what was drawn
    virtual void set_visible(bool visible) = 0;   // hides the window for a question
};

// The installed job window, or one that does nothing.
JobWindow& job_window();
void job_window_install(JobWindow* w);

// Registers a job procedure (a later registration replaces it); the shell refuses codes it
// does not know (app::job_register).
void job_register(const std::string& code, JobFn fn);
// Runs a job through the job window (see JobWindow::run).
inline std::string job_run(const std::string& code, bool show_progress = true)
{
    return job_window().run(code, show_progress);
}

}   // namespace core
