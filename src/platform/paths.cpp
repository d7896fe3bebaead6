/*
 * Finds the program folder, looks up files in it without regard to case, keeps the command line,
 * and counts entries whose names are not UTF-8. program_dir is checked in this order: the folder
 * set by set_program_dir, then a non-empty ROAMKIT_HOME, then the folder of /proc/self/exe, then
 * the working folder. g_dir and g_cmd hold these settings for the process.
 */
#include "platform/paths.h"

#include "platform/vb.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {
std::optional<std::filesystem::path> g_dir;
std::string g_cmd;
}   // namespace

std::filesystem::path program_dir()
{
    if (g_dir) return *g_dir;
    if (const char* h = std::getenv("ROAMKIT_HOME"); h && *h) return std::filesystem::path(h);
    char buf[4096];
    // readlink does not end the string with a zero, so one byte is kept free and buf[n] ends it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        return std::filesystem::path(buf).parent_path();
    }
    return std::filesystem::current_path();
}

void set_program_dir(const std::filesystem::path& dir) { g_dir = dir; }

std::optional<std::filesystem::path> find_file_ci(const std::filesystem::path& dir, const std::string& name)
{
    std::error_code ec;
    auto exact = dir / name;
    // The exact spelling is tried first. The scan then returns the first case-blind match in
    // directory order, or nothing when the folder cannot be read.
    if (std::filesystem::exists(exact, ec)) return exact;
    std::string want = vb::ucase(name);
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (vb::ucase(e.path().filename().string()) == want) return e.path();
    }
    return std::nullopt;
}

std::filesystem::path program_file(const std::string& name)
{
    auto d = program_dir();
    if (auto f = find_file_ci(d, name)) return *f;
    return d / name;
}

const std::string& command_line() { return g_cmd; }
void set_command_line(const std::string& s) { g_cmd = s; }

int names_not_utf8(const std::filesystem::path& dir)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    int n = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        // A new decoder for each name, so an error in one name does not carry over to the next.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(QByteArrayView(name.data(), qsizetype(name.size()))));
        if (!utf8.hasError()) continue;
        // files only: a folder is no file to open
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            // Where the entry type is unknown it is read with fstatat, which follows links, so a
            // link to a folder counts as a folder. A stat that fails counts the entry as a file.
            folder = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (!folder) ++n;
    }
    ::closedir(d);
    return n;
}

}   // namespace platform
