#include "platform/filelock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kLockStepMs = 10;

}   // namespace

void FileLock::release()
{
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool FileLock::take(const std::filesystem::path& lock, int wait_ms)
{
    release();
    path_ = lock;
    bool link_removed = false;
    for (int waited = 0;;) {
        // A link under the lock's name is not followed: the lock's mark would be written into
        // whatever file it leads to. The program never makes one there, so the link itself (not
        // the file it leads to) is removed and the lock made in its place.
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EINTR) continue;
            struct stat link {};
            if (errno == ELOOP && !link_removed && ::lstat(lock.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
                ::unlink(lock.c_str()) == 0) {
                link_removed = true;
                continue;
            }
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            const int e = S_ISREG(held.st_mode) || held.st_mode == 0 ? errno : EINVAL;
            ::close(fd);
            errno = e;
            return false;
        }
        // Waits on this file while its holder runs (the steps are counted, no clock is read).
        int r;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
               waited < wait_ms) {
            if (errno == EWOULDBLOCK) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kLockStepMs));
                waited += kLockStepMs;
            }
        }
        if (r != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        // The holder before may have removed the file while this taker waited on it.
        if (::lstat(lock.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            fd_ = fd;
            mark();
            return true;
        }
        ::close(fd);
    }
}

// "<process ID>\n<program>\n<host>\n", for the eye and for older versions; a file that cannot
// take it is held all the same.
void FileLock::mark()
{
    std::string who = std::to_string(::getpid()) + "\n";
    std::error_code ec;
    who += std::filesystem::read_symlink("/proc/self/exe", ec).filename().string() + "\n";
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    who += std::string(host) + "\n";
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, who.data(), who.size(), 0);
}

}   // namespace platform
