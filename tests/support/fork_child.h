// A child process for a test that runs part of the program where it may be killed or may wait for
// good (a save killed at a system call, a save onto a pipe under a watchdog).
#pragma once

#include <sys/types.h>

namespace test {

// fork(), with the toolkit's worker threads ended first. A child has only the thread that forked;
// a thread the toolkit's global thread pool keeps idle (left there by whatever drew, scaled or
// converted a large image before, in this test or an earlier one) is gone in the child, yet the
// child's pool still counts it and hands it the child's next image work, and the child waits for
// that work for good (a job window painted during the save is enough). With the threads ended,
// the child's pool starts its own. The fork waits, too, until the ended threads have left the
// process: one still leaving can hold a lock of the allocator's that the child would wait on.
pid_t fork_child();

}   // namespace test
