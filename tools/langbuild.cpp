// Build-time language-file builder: roamkit.txt -> roamkit.res with the program's own encoder.
#include "core/lang.h"
#include "platform/fileio.h"

#include <cstdio>

// Exit codes: 2 for a wrong argument count, 1 for any read, encode or write failure, and 0 when
// the output file was written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: langbuild roamkit.txt roamkit.res\n");
        return 2;
    }
    // An empty result means the input could not be read, and nothing is written.
    auto txt = platform::read_file(argv[1]);
    if (!txt) {
        std::fprintf(stderr, "langbuild: cannot read %s\n", argv[1]);
        return 1;
    }
    // The exception handler catches errors thrown by the encoder or the writer and reports them
    // with exit code 1.
    try {
        if (!platform::write_file_atomic(argv[2], core::lang_encode(*txt))) {
            std::fprintf(stderr, "langbuild: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "langbuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
