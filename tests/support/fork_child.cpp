#include "support/fork_child.h"

#include <QThreadPool>
#include <unistd.h>

namespace test {

pid_t fork_child()
{
    // waits for the pool's work and ends and removes every thread it holds
    QThreadPool::globalInstance()->waitForDone();
    return ::fork();
}

}   // namespace test
