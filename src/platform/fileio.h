// Whole-file reading and atomic writing. A write goes to a temporary file in the target's folder
// and is renamed over the target only when complete, so a failed write leaves the old file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class SaveFail;

// The whole of a regular file. Opened without waiting and taken only when it is a regular file: a
// pipe, a device or a socket (or a link to one) is no file to read and never holds the program up.
// `why`, when given, tells why nothing was read: NotRegular, Folder, or the system's reason.
std::optional<std::string> read_file(const std::filesystem::path& file, SaveFail* why = nullptr);
// `why`, when given, tells why a write that returned false failed.
bool write_file_atomic(const std::filesystem::path& file, const std::string& bytes, SaveFail* why = nullptr);

// The file a path leads to after its symbolic links (the path itself when it is none; a link to
// a file that does not exist yet leads to that file).
std::filesystem::path link_end(const std::filesystem::path& file);
// True for an existing file that a save must not replace: its owner has no write permission, or
// the user may not write it.
bool file_read_only(const std::filesystem::path& file);

// Why a file cannot be written, or replaced by a save.
enum class SaveFail {
    None,
    ReadOnly,         // the file is read-only (its owner has no write permission, or the user may not write it)
    NotRegular,       // a pipe, a device or a socket (or a link to one): never replaced, never waited on
    Folder,           // a folder
    DanglingLink,     // a link that leads to no file
    FolderReadOnly,   // the folder does not let the program make a file in it
    NoSpace,          // the file system is full (or the user's quota)
    NameTooLong,      // the name is longer than the folder allows
    Backup,           // the backup copy of the old file could not be put in place
    Other
};

// What keeps a save from replacing `file`, told before anything is written: a name too long, a
// target that is no regular file (a folder, a pipe, a device, a socket, a link to one of them or
// to nothing), a read-only file (FolderReadOnly where the file system is mounted read-only). Looked at with lstat/stat only: nothing is opened, so a pipe or
// a device never makes the save wait. SaveFail::None for a file that may be written or made.
SaveFail save_target_check(const std::filesystem::path& file);

// A file being written: bytes are collected in a temporary file beside the target and the target
// is replaced by commit(). Destroying it without commit() removes the temporary file.
// A target that is a symbolic link is written through the link: the file it leads to is
// replaced and the link stays. A backup put in place by the commit of the file it keeps is the
// exception: it takes its own name, and a link standing there is replaced, not the file it leads to. The new file keeps the permission bits, owner and group of the
// file it replaces (as far as the system lets the user set them). A file that is read-only is not
// written at all: one whose owner has no write permission (the read-only mark the save keeps,
// whoever runs the program, root included), or one the user may not write; nor is a file that
// save_target_check refuses.
// commit() keeps one order, so that at every instant the previous version is whole on the disk,
// in the file or in its backup: the temporary file written whole and flushed to the disk, then the
// backup prepared for the target (backup_prepare) put in place and flushed with its folder, then
// the rename over the target, flushed with its folder.
class AtomicFile {
public:
    using Fail = SaveFail;
    // `like`: the file whose permission bits, owner and group the new file takes instead of those
    // of the file it replaces (a backup copy takes those of the file it keeps).
    explicit AtomicFile(std::filesystem::path target, const std::filesystem::path& like = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    bool ok() const { return ok_; }   // false after any failed step
    bool write(const std::string& bytes);
    bool commit();   // flush, sync, the backup put in place, rename over the target
    void abort();
    // The path given, and the file written (the end of its links).
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& written() const { return real_; }
    // Why the write failed, and the file that failed: the target, or its backup copy
    // (SaveFail::Backup: backup_failure() then tells why the backup could not be put in place).
    Fail failure() const { return fail_; }
    Fail backup_failure() const { return backup_fail_; }
    const std::filesystem::path& backup_path() const { return backup_path_; }

private:
    bool commit_onto(const std::filesystem::path& dest);
    void failed(Fail f);
    void failed_errno(int e);
    std::filesystem::path target_, real_, temp_, backup_path_;
    Fail fail_ = Fail::None, backup_fail_ = Fail::None;
    int fd_ = -1;
    bool ok_ = false, synced_ = false;
    long long written_ = 0;
};

// The reason a system error number stands for in a save (a read-only file system or a folder the
// user may not write, no space left, a name too long), else SaveFail::Other.
SaveFail save_fail_of(int error);

// The backup copy of `file`, written whole before the save of `file` starts: put in place by the
// commit of the AtomicFile that replaces `file`, after the new content is whole on the disk and
// before the rename over `file`. A backup that cannot be put in place stops that commit: the old
// file stays. One backup waits at a time; a new one replaces the one waiting.
void backup_prepare(const std::filesystem::path& file, std::unique_ptr<AtomicFile> backup);
// The backup still waiting (its save failed, was cancelled or did not reach the commit) is dropped
// with its temporary file; the old backup stays as it was.
void backup_drop();

// Test seam: when set, a write fails once the file being written would exceed this many bytes.
inline std::optional<long long> fail_write_after;

// Test seam: the file layer's system calls that make or change files (the opens, writes, flushes,
// renames, removals, owner and mode changes of the saves) counted from 1 while it is set; the call
// numbered `at` fails with `error` as errno. With `kill` that call and every later one fail and
// change nothing, the removal of temporary files included: the files stay as a kill of the
// program at that call leaves them (a process that forks to be killed for real could hang in a
// toolkit's threads, which a child does not have). `count` is the number of calls seen so far.
struct FileFault {
    long at = 0;
    int error = 5;   // EIO
    bool kill = false;
    long count = 0;
};
inline std::optional<FileFault> file_fault;

}   // namespace platform
