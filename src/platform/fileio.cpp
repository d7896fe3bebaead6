#include "platform/fileio.h"

#include <fstream>
#include <random>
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

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target))
{
    static std::mt19937_64 rng{std::random_device{}()};
    auto dir = target_.parent_path();
    for (int i = 0; i < 20 && !f_; ++i) {
        temp_ = dir / ("." + target_.filename().string() + "." + std::to_string(rng() % 1000000000ULL) + ".tmp");
        f_ = std::fopen(temp_.c_str(), "wbx");
    }
    ok_ = f_ != nullptr;
}

AtomicFile::~AtomicFile() { abort(); }

bool AtomicFile::write(const std::string& bytes)
{
    if (!ok_) return false;
    if (fail_write_after && written_ + (long long)bytes.size() > *fail_write_after) {
        ok_ = false;
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) ok_ = false;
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
        std::filesystem::rename(temp_, target_, ec);
        good = !ec;
    }
    if (!good) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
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
