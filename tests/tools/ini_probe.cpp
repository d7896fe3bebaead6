// Writes keys into a settings file one write at a time, as the program writes its settings, so that
// a test can run two programs on one file at once:
//     ini_probe FILE SECTION PREFIX COUNT
// writes the keys PREFIX0 .. PREFIX<COUNT-1> of SECTION with the values v0 .. v<COUNT-1>. A write
// that gave up is tried again until it is done: a write waits a fixed real time for the other
// program's write to end, which a busy machine may exceed, and what the test judges is only that no
// write is lost. (A write that never succeeds keeps the probe running until the test runner ends
// it.) The exit code is 0 once every key is written.
#include "platform/profile.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) return 100;
    const std::filesystem::path file = argv[1];
    const std::string section = argv[2], prefix = argv[3];
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i)
        while (!platform::profile_write(file, section, prefix + std::to_string(i), "v" + std::to_string(i))) {}
    return 0;
}
