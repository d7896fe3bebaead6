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

// The file a path leads to after its symbolic links (the path itself when it is none; a link to
// a file that does not exist yet leads to that file).
std::filesystem::path link_end(const std::filesystem::path& file);
// True for an existing file that a save must not replace: its owner has no write permission, or
// the user may not write it.
bool file_read_only(const std::filesystem::path& file);

// A file being written: bytes are collected in a temporary file beside the target and the target
// is replaced by commit(). Destroying it without commit() removes the temporary file.
// A target that is a symbolic link is written through the link: the file it leads to is
// replaced and the link stays. The new file keeps the permission bits, owner and group of the
// file it replaces (as far as the system lets the user set them). A file that is read-only is not
// written at all: one whose owner has no write permission (the read-only mark the save keeps,
// whoever runs the program, root included), or one the user may not write.
class AtomicFile {
public:
    enum class Fail { None, ReadOnly, Other };
    // `like`: the file whose permission bits, owner and group the new file takes instead of those
    // of the file it replaces (a backup copy takes those of the file it keeps).
    explicit AtomicFile(std::filesystem::path target, const std::filesystem::path& like = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    bool ok() const { return ok_; }   // false after any failed step
    bool write(const std::string& bytes);
    bool commit();   // flush, sync, rename over the target
    void abort();
    // The path given, and the file written (the end of its links).
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& written() const { return real_; }
    // Why the write failed: the target is read-only, or anything else.
    Fail failure() const { return fail_; }
private:
    std::filesystem::path target_, real_, temp_;
    Fail fail_ = Fail::None;
    std::FILE* f_ = nullptr;
    bool ok_ = false;
    long long written_ = 0;
};

// Test seam: when set, a write fails once the file being written would exceed this many bytes.
inline std::optional<long long> fail_write_after;

}   // namespace platform
