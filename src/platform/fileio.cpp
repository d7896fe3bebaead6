#include "platform/fileio.h"

#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
    for (int i = 0; i < 20 && !f_; ++i) {
        temp_ = dir / ("." + real_.filename().string() + "." + std::to_string(rng() % 1000000000ULL) + ".tmp");
        f_ = std::fopen(temp_.c_str(), "wbx");
    }
    ok_ = f_ != nullptr;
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
