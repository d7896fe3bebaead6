// Outside tools that tests run for reference values and pictures (ImageMagick, pdftotext,
// pdfinfo, pdftoppm): every command of the line runs under the C locale, whatever locale the test
// program runs under. Their number texts follow the locale, and ImageMagick misreads its own
// "gradient:" and "xc:" and crashes on "plasma:" under a Turkish one. The program's own probes
// (tests/tools) are no outside tools: they run in the test's locale, as the program would.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace test {

struct ToolRun {
    int status = -1;   // the exit status, -1 when the command did not end normally
    std::string out;   // what it wrote on its standard output
};

// A command line as it stands, in the test program's locale (the program's own probes).
inline ToolRun command_run(const std::string& cmd)
{
    ToolRun r;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

// An outside tool's command line, every command of it in the C locale.
inline ToolRun tool_run(const std::string& cmd) { return command_run("export LC_ALL=C; " + cmd); }

}   // namespace test
