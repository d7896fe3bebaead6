// A lock between running programs: an flock on a lock file. The lock is the flock alone, not the
// file: the system drops the flock when its holder ends, however it ends (a kill -9 included), so
// a lock file a killed program left behind (empty, or naming a process that has ended, or one
// whose process ID a later process got) is held by no one and is taken at once. The holder removes
// the file while it still holds it; a taker that waited on the removed file finds the name gone or
// leading to another file and opens the name again, so two takers never hold one name at once.
// The holder writes its process ID, program and host into the file as the toolkit's lock files
// do, and the toolkit's lock takes the same flock, so that an older version of the program and
// this one each see the other's lock.
#pragma once

#include <filesystem>

namespace platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // The lock taken, waiting at most `wait_ms` for a running holder (0: not at all); false with
    // errno (EWOULDBLOCK: still held when the wait ended) when it could not be.
    bool take(const std::filesystem::path& lock, int wait_ms);
    bool held() const { return fd_ >= 0; }
    // The file removed and the lock given up (nothing when none is held).
    void release();

private:
    void mark();
    std::filesystem::path path_;
    int fd_ = -1;
};

}   // namespace platform
