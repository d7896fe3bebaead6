// Whole-file reading and atomic writing. A write goes to a temporary file in the target's folder
// and is renamed over the target only when complete, so a failed write leaves the old file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> read_file(const std::filesystem::path& file);
bool write_file_atomic(const std::filesystem::path& file, const std::string& bytes);

// A file being written: bytes are collected in a temporary file beside the target and the target
// is replaced by commit(). Destroying it without commit() removes the temporary file.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    bool ok() const { return ok_; }   // false after any failed step
    bool write(const std::string& bytes);
    bool commit();   // flush, sync, rename over the target
    void abort();
    const std::filesystem::path& target() const { return target_; }
private:
    std::filesystem::path target_, temp_;
    std::FILE* f_ = nullptr;
    bool ok_ = false;
    long long written_ = 0;
};

// Test seam: when set, a write fails once the file being written would exceed this many bytes.
inline std::optional<long long> fail_write_after;

}   // namespace platform
