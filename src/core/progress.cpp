/*
 * Holds the job procedures by code and one pointer to the shell's job window. job_window falls
 * back to a window that ignores every call and returns empty texts, so jobs can report before a
 * window is installed or when none is.
 */
#include "core/progress.h"

namespace core {

namespace {

// Every override ignores its arguments: run gives "" and canvas gives a JobCanvas with a null
// image.
class NoJobWindow final : public JobWindow {
public:
    std::string run(const std::string&, bool) override { return {}; }
    void status(const std::string&) override {}
    std::string status_text() override { return {}; }
    void set_result(const std::string&) override {}
    void report(const std::string&) override {}
    std::string report_text() override { return {}; }
    void report2(const std::string&) override {}
    std::string report2_text() override { return {}; }
    void report_lines(int) override {}
    void cls() override {}
    void bar(double) override {}
    JobCanvas canvas() override { return {}; }
    void refresh() override {}
    void set_visible(bool) override {}
};

JobWindow* g_window = nullptr;   // constant-initialised: installable during static start-up

}   // namespace

std::map<std::string, JobFn>& job_procedures()
{
    // A function-local static is built on first use, so registrations made during static start-up
    // find the map ready.
    static std::map<std::string, JobFn> t;
    return t;
}

JobWindow& job_window()
{
    static NoJobWindow none;
    return g_window ? *g_window : none;
}

void job_window_install(JobWindow* w) { g_window = w; }

void job_register(const std::string& code, JobFn fn) { job_procedures()[code] = std::move(fn); }

}   // namespace core
