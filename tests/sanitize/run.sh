#!/usr/bin/env bash
# Builds the program and its tests once more with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (the program's code at -O1 with assertions, the test code as in build/, through
# ccache, without the benchmarks, which ctest does not run)
# and runs the tests there. Every finding ends the test program with an error, so one report fails
# the run. lsan.supp holds the only suppressions: leaks inside Qt's and fontconfig's own code.
# SANITIZE_JOBS sets the parallelism of ctest (default: the number of cores).
set -u
cd "$(dirname "$0")/../.."
. tools/deps.sh
roamkit_deps
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# intercept_tls_get_addr=0: the leak checker does not follow the dynamic TLS blocks that glibc hands
# out (modules loaded at run time, such as Qt's plugins). With glibc 2.36 it records a false block
# for one of them (start 0x1380) and its scan of that block ends the check with "Tracer caught
# signal 11" after a test program that loads it has passed; what those blocks hold is
# still reached through the heap.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
# Set here too: the build lists the test cases by running the test programs.
roamkit_build build-asan -DROAMKIT_SANITIZE=ON -DROAMKIT_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
cd build-asan && ctest -j "${SANITIZE_JOBS:-$(nproc)}" --output-on-failure --timeout 600
