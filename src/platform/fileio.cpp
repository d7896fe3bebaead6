#include "platform/fileio.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The temporary names of a save of the file `name` in folder `dir`: "." name "." N ".tmp" with N
// of 1-9 digits. Where that could pass the folder's longest name, the name is cut (at a character's
// start) and a hash of the whole name follows it: "." cut "." H "-" N ".tmp", H 16 hex digits. The
// "-" keeps this form apart from the first one of any other name; the hash from the long form of
// another name with the same beginning. Returns the part before N.
std::string temp_head(const std::filesystem::path& dir, const std::string& name)
{
    long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = 255;
    const size_t plain_rest = 1 + 9 + 4;   // "." N ".tmp"
    if (1 + name.size() + plain_rest <= size_t(most)) return "." + name + ".";
    uint64_t h = 14695981039346656037ULL;   // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    const size_t long_rest = 1 + 16 + 1 + 9 + 4;   // "." H "-" N ".tmp"
    size_t keep = size_t(most) > 1 + long_rest ? size_t(most) - 1 - long_rest : 0;
    keep = std::min(keep, name.size());
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + "." + hex + "-";
}
std::string temp_name(const std::string& head, unsigned long long number)
{
    return head + std::to_string(number % 1000000000ULL) + ".tmp";
}
bool is_temp_name(const std::string& file, const std::string& head)
{
    const std::string tail = ".tmp";
    if (file.size() <= head.size() + tail.size() || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string number = file.substr(head.size(), file.size() - head.size() - tail.size());
    return number.size() <= 9 && number.find_first_not_of("0123456789") == std::string::npos;
}

// A save holds its temporary file locked until it ends; one that no save holds was left by a save
// that was ended in the middle (the program killed). Those of `real` (regular files under its
// temporary names, beside it, owned by this user or by `owner`, the owner a save gives them) go
// when the next save of `real` starts. A file the lock cannot be tried on stays.
void stale_temps_remove(const std::filesystem::path& real, const std::string& head, uid_t owner)
{
    const std::filesystem::path dir = real.parent_path().empty() ? std::filesystem::path(".") : real.parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path p = it->path();
        if (!is_temp_name(p.filename().string(), head)) continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && (held.st_uid == ::getuid() || held.st_uid == owner) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(p.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlink(p.c_str());
        ::close(fd);
    }
}

}   // namespace

std::optional<std::string> read_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The known size read in one piece straight into the string (a large read goes from the
    // file to the string without the stream's buffer); whatever the file holds beyond it (it
    // grew meanwhile) in blocks after it. A string stream would copy the whole text each time
    // it grew, and once more at the end.
    std::string text;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0 && size < (uint64_t(1) << 40)) {
        text.resize(size_t(size));
        in.read(text.data(), std::streamsize(size));
        text.resize(size_t(in.gcount()));
        if (in.bad()) return std::nullopt;
        if (!in) return text;   // the end came at or before the known size
    }
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, size_t(in.gcount()));
    if (in.bad()) return std::nullopt;
    return text;
}

std::filesystem::path link_end(const std::filesystem::path& file)
{
    std::filesystem::path p = file;
    std::error_code ec;
    // a bound, as the system's own, for links that lead round in a circle
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec)); ++hops) {
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

bool file_read_only(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;   // not there: nothing to protect
    if (!S_ISREG(st.st_mode)) return false;             // the write fails on its own
    return (st.st_mode & S_IWUSR) == 0 || ::access(file.c_str(), W_OK) != 0;
}

AtomicFile::AtomicFile(std::filesystem::path target, const std::filesystem::path& like) : target_(std::move(target))
{
    static std::mt19937_64 rng{std::random_device{}()};
    real_ = link_end(target_);
    if (file_read_only(real_)) {
        fail_ = Fail::ReadOnly;
        return;
    }
    struct stat old {};
    const std::filesystem::path& model = like.empty() ? real_ : like;
    // the file replaced, or the one given to take after
    const bool replaces = ::stat(model.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    auto dir = real_.parent_path();
    const std::string head = temp_head(dir.empty() ? std::filesystem::path(".") : dir, real_.filename().string());
    stale_temps_remove(real_, head, replaces ? old.st_uid : ::getuid());
    for (int i = 0; i < 20 && !f_; ++i) {
        temp_ = dir / temp_name(head, rng());
        f_ = std::fopen(temp_.c_str(), "wbx");
    }
    ok_ = f_ != nullptr;
    // held until the save ends: a temporary file no save holds is one to remove
    if (ok_) (void)::flock(fileno(f_), LOCK_EX | LOCK_NB);
    if (!ok_) {
        temp_.clear();
        fail_ = Fail::Other;
        return;
    }
    if (replaces) {
        // owner and group first: changing them may clear the set-id bits the mode then restores
        const int fd = fileno(f_);
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, uid_t(-1), old.st_gid);
        (void)!::fchmod(fd, old.st_mode & 07777);
    }
}

AtomicFile::~AtomicFile() { abort(); }

bool AtomicFile::write(const std::string& bytes)
{
    if (!ok_) return false;
    if (fail_write_after && written_ + (long long)bytes.size() > *fail_write_after) {
        ok_ = false;
        fail_ = Fail::Other;
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) {
        ok_ = false;
        fail_ = Fail::Other;
    }
    written_ += (long long)bytes.size();
    return ok_;
}

bool AtomicFile::commit()
{
    if (!ok_ || !f_) {
        abort();
        return false;
    }
    bool good = std::fflush(f_) == 0 && ::fsync(fileno(f_)) == 0;
    good = std::fclose(f_) == 0 && good;
    f_ = nullptr;
    if (good) {
        std::error_code ec;
        std::filesystem::rename(temp_, real_, ec);
        good = !ec;
    }
    if (!good) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        if (fail_ == Fail::None) fail_ = Fail::Other;
    }
    ok_ = false;
    temp_.clear();
    return good;
}

void AtomicFile::abort()
{
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
    }
    ok_ = false;
}

bool write_file_atomic(const std::filesystem::path& file, const std::string& bytes)
{
    AtomicFile f(file);
    if (!f.write(bytes)) return false;
    return f.commit();
}

}   // namespace platform
