// For tests that need a helper program or an outside tool. Such a test skips itself when the tool
// is missing, so that a bare `ctest` in a partial build still runs the rest; `./test` sets
// ROAMKIT_REQUIRE_TOOLS=1, and there a missing tool fails the test: a full run must not pass by
// leaving its cross-checks out.
#pragma once

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace test {

inline bool tools_required()
{
    const char* v = std::getenv("ROAMKIT_REQUIRE_TOOLS");
    return v && *v && std::strcmp(v, "0") != 0;
}

}   // namespace test

// Ends the test unless `present`: a failure under ROAMKIT_REQUIRE_TOOLS, a skip otherwise.
#define ROAMKIT_NEED_TOOL(present, what)                                           \
    do {                                                                           \
        if (!(present)) {                                                          \
            if (::test::tools_required()) GTEST_FAIL() << (what) << " is missing"; \
            else GTEST_SKIP() << (what) << " is missing";                          \
        }                                                                          \
    } while (0)
