#include "support/fork_child.h"

#include <QThreadPool>

#include <chrono>
#include <dirent.h>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

// The threads of this process, as the kernel lists them.
int threads_now()
{
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n;
}

}   // namespace

pid_t fork_child()
{
    // waits for the pool's work and ends and removes every thread it holds
    QThreadPool::globalInstance()->waitForDone();
    // A thread the pool has joined may still be on its way out in the C library or the sanitizer
    // runtime, holding one of their locks; a child forked then inherits the lock held and waits for
    // it for good at its first allocation. Such threads are gone within milliseconds: fork once
    // this thread is the only one (or after 2 s, for a test that keeps a thread of its own).
    for (int tries = 0; threads_now() > 1 && tries < 2000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ::fork();
}

}   // namespace test
