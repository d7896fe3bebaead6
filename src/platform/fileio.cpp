#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Each system call of the file layer asks here first: true when the test seam makes it fail
// (errno set); after a kill every call fails, so that nothing on disk changes any more.
bool faulted()
{
    if (!file_fault) return false;
    FileFault& f = *file_fault;
    ++f.count;
    if (f.count != f.at && !(f.kill && f.count > f.at)) return false;
    errno = f.error;
    return true;
}

int sys_open(const char* path, int flags, mode_t mode = 0)
{
    if (faulted()) return -1;
    return ::open(path, flags, mode);
}

int sys_unlink(const char* path)
{
    if (faulted()) return -1;
    return ::unlink(path);
}

// The folder of `file` flushed to the disk, so that a rename in it stays after a crash.
bool folder_sync(const std::filesystem::path& file)
{
    const std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int fd = sys_open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const int e = faulted() ? errno : (::fsync(fd) == 0 ? 0 : errno);
    ::close(fd);
    // a file system that cannot flush a folder (EINVAL) keeps its renames as they come
    if (e != 0 && e != EINVAL) {
        errno = e;
        return false;
    }
    return true;
}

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

// The mark a save gives its temporary file: the number in its name is made from the file's own
// identity (its device and inode) and the head of its name. A file under a temporary file's name
// whose number is not the mark of that very file (a user's own ".tour.wp.5.tmp", a copy of a
// temporary file) was not made by a save and is never removed. The file's bytes carry no mark:
// they are the saved file's.
unsigned long long temp_mark(const std::string& head, const struct stat& st)
{
    uint64_t h = 14695981039346656037ULL;   // FNV-1a
    const auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ULL;
    };
    const uint64_t dev = uint64_t(st.st_dev), ino = uint64_t(st.st_ino);
    mix(head.data(), head.size());
    mix(&dev, sizeof dev);
    mix(&ino, sizeof ino);
    return h % 1000000000ULL;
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

// A new temporary file for a save in `dir`, named with its mark; its descriptor, or -1 with errno
// set. The file is made without a name (O_TMPFILE) and linked under its marked name, so a save
// killed before that leaves nothing; where the file system cannot make a file without a name, it
// is made under a passing name and renamed to its marked one.
int temp_create(const std::filesystem::path& dir, const std::string& head, std::filesystem::path& temp)
{
    static std::mt19937_64 rng{std::random_device{}()};
    const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : dir;
    int fd = sys_open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    std::filesystem::path passing;
    for (int i = 0; i < 20 && fd < 0; ++i) {
        passing = dir / temp_name(head, rng());
        fd = sys_open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return -1;
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        if (!unnamed) ::unlink(passing.c_str());
        errno = e;
        return -1;
    }
    temp = dir / temp_name(head, temp_mark(head, st));
    int placed;
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        placed = faulted() ? -1 : ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW);
    } else {
        // (renameat2 with RENAME_NOREPLACE leaves a file of that name alone)
        placed = faulted() ? -1 : ::renameat2(AT_FDCWD, passing.c_str(), AT_FDCWD, temp.c_str(), RENAME_NOREPLACE);
    }
    if (placed != 0) {
        const int e = errno;
        ::close(fd);
        if (!unnamed) ::unlink(passing.c_str());
        temp.clear();
        errno = e;
        return -1;
    }
    return fd;
}

// A save holds its temporary file locked until it ends; one that no save holds was left by a save
// that was ended in the middle (the program killed). Those of `real` (regular files under its
// temporary names with their mark, beside it, owned by this user or by `owner`, the owner a save
// gives them) go when the next save of `real` starts. A file the lock cannot be tried on stays.
void stale_temps_remove(const std::filesystem::path& real, const std::string& head, uid_t owner)
{
    const std::filesystem::path dir = real.parent_path().empty() ? std::filesystem::path(".") : real.parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path p = it->path();
        if (!is_temp_name(p.filename().string(), head)) continue;
        const int fd = sys_open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && (held.st_uid == ::getuid() || held.st_uid == owner) &&
            p.filename().string() == temp_name(head, temp_mark(head, held)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(p.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            (void)sys_unlink(p.c_str());
        ::close(fd);
    }
}

}   // namespace

std::optional<std::string> read_file(const std::filesystem::path& file, SaveFail* why)
{
    SaveFail none;
    SaveFail& fail = why ? *why : none;
    fail = SaveFail::None;
    // Opened without waiting (a pipe opens at once) and taken only when it is a regular file: a
    // pipe, a device or a socket under a file's name is no file to read, and never holds the
    // program up.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail = save_fail_of(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail = S_ISDIR(st.st_mode) ? SaveFail::Folder : SaveFail::NotRegular;
        ::close(fd);
        return std::nullopt;
    }
    // The known size read in one piece straight into the string; whatever the file holds beyond
    // it (it grew meanwhile) in blocks after it.
    std::string text;
    size_t have = 0;
    if (st.st_size > 0 && uint64_t(st.st_size) < (uint64_t(1) << 40)) text.resize(size_t(st.st_size));
    for (;;) {
        if (have == text.size()) text.resize(have + 65536);
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail = SaveFail::Other;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        have += size_t(n);
    }
    ::close(fd);
    text.resize(have);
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

SaveFail save_fail_of(int error)
{
    switch (error) {
    case EROFS:
    case EACCES:
    case EPERM: return SaveFail::FolderReadOnly;
    case ENOSPC:
    case EDQUOT: return SaveFail::NoSpace;
    case ENAMETOOLONG: return SaveFail::NameTooLong;
    default: return SaveFail::Other;
    }
}

SaveFail save_target_check(const std::filesystem::path& file)
{
    const std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = 255;
    if (file.filename().native().size() > size_t(most)) return SaveFail::NameTooLong;
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0) return errno == ENAMETOOLONG ? SaveFail::NameTooLong : SaveFail::None;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return S_ISLNK(named.st_mode) ? SaveFail::DanglingLink : SaveFail::Other;
    if (S_ISDIR(st.st_mode)) return SaveFail::Folder;
    if (!S_ISREG(st.st_mode)) return SaveFail::NotRegular;
    if (file_read_only(file)) {
        // a file on a file system mounted read-only is not marked read-only itself: the reason
        // is where it lies, as for a new file made there
        const bool fs_read_only = (st.st_mode & S_IWUSR) != 0 && ::access(file.c_str(), W_OK) != 0 && errno == EROFS;
        return fs_read_only ? SaveFail::FolderReadOnly : SaveFail::ReadOnly;
    }
    return SaveFail::None;
}

namespace {

// The backup waiting for the commit of the file it keeps (`backup_of`, the end of its links).
std::unique_ptr<AtomicFile> waiting_backup;
std::filesystem::path backup_of;

}   // namespace

void backup_prepare(const std::filesystem::path& file, std::unique_ptr<AtomicFile> backup)
{
    waiting_backup = std::move(backup);
    backup_of = link_end(file);
}

void backup_drop()
{
    waiting_backup.reset();
    backup_of.clear();
}

void AtomicFile::failed(Fail f)
{
    ok_ = false;
    if (fail_ == Fail::None) fail_ = f;
}

void AtomicFile::failed_errno(int e) { failed(save_fail_of(e)); }

AtomicFile::AtomicFile(std::filesystem::path target, const std::filesystem::path& like) : target_(std::move(target))
{
    real_ = link_end(target_);
    if (const Fail f = save_target_check(target_); f != Fail::None) {
        fail_ = f;
        return;
    }
    struct stat old {};
    const std::filesystem::path& model = like.empty() ? real_ : like;
    // the file replaced, or the one given to take after
    const bool replaces = ::stat(model.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    auto dir = real_.parent_path();
    const std::string head = temp_head(dir.empty() ? std::filesystem::path(".") : dir, real_.filename().string());
    stale_temps_remove(real_, head, replaces ? old.st_uid : ::getuid());
    fd_ = temp_create(dir, head, temp_);
    if (fd_ < 0) {
        temp_.clear();
        failed_errno(errno);
        return;
    }
    ok_ = true;
    // held until the save ends: a temporary file no save holds is one to remove
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    if (replaces) {
        // owner and group first: changing them may clear the set-id bits the mode then restores
        const bool owned = !faulted() && ::fchown(fd_, old.st_uid, old.st_gid) == 0;
        if (!owned && !faulted()) (void)!::fchown(fd_, uid_t(-1), old.st_gid);
        if (!faulted()) (void)!::fchmod(fd_, old.st_mode & 07777);
    }
}

AtomicFile::~AtomicFile() { abort(); }

bool AtomicFile::write(const std::string& bytes)
{
    if (!ok_) return false;
    if (fail_write_after && written_ + (long long)bytes.size() > *fail_write_after) {
        failed(Fail::Other);
        return false;
    }
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = faulted() ? -1 : ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_errno(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += size_t(n);
    }
    written_ += (long long)bytes.size();
    return ok_;
}

bool AtomicFile::commit() { return commit_onto(real_); }

bool AtomicFile::commit_onto(const std::filesystem::path& dest)
{
    if (!ok_ || fd_ < 0) {
        abort();
        return false;
    }
    // 1. the new content whole on the disk
    int error = 0;
    if (faulted() || ::fsync(fd_) != 0) error = errno;
    if (faulted()) {
        if (!error) error = errno;
        ::close(fd_);
    } else if (::close(fd_) != 0 && !error) {
        error = errno;
    }
    fd_ = -1;
    if (error) {
        failed_errno(error);
        abort();
        return false;
    }
    // 2. the backup of the old file in place before the old file goes
    if (waiting_backup && backup_of == real_) {
        std::unique_ptr<AtomicFile> b = std::move(waiting_backup);
        backup_of.clear();
        backup_path_ = b->target();
        // The backup takes its own name: a link standing there is replaced itself, and the file it
        // led to (a user's file elsewhere, or this very target) stays as it was, as when the old
        // backup is deleted and the old file takes its name.
        const bool placed = b->commit_onto(b->target_);
        if (!placed || !b->synced_) {
            backup_fail_ = placed ? save_fail_of(errno) : b->failure();
            failed(Fail::Backup);
            abort();
            return false;
        }
    }
    // 3. the new file in place of the old one, and the folder flushed with it
    if (faulted() || ::rename(temp_.c_str(), dest.c_str()) != 0) {
        failed_errno(errno);
        abort();
        return false;
    }
    temp_.clear();
    ok_ = false;
    // the file is in place; where its folder could not be flushed only a crash of the system
    // could still take the rename back (a backup is then not counted as in place)
    synced_ = folder_sync(dest);
    return true;
}

void AtomicFile::abort()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        (void)sys_unlink(temp_.c_str());
        temp_.clear();
    }
    ok_ = false;
}

bool write_file_atomic(const std::filesystem::path& file, const std::string& bytes, SaveFail* why)
{
    AtomicFile f(file);
    const bool ok = f.write(bytes) && f.commit();
    if (why) *why = ok ? SaveFail::None : f.failure();
    return ok;
}

}   // namespace platform
