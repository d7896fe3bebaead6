// Entry point of every test program: the program's application object (with its guard of the
// event loop) on the offscreen platform, then GoogleTest.
#include "platform/application.h"
#include "platform/vecstate.h"
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::Application app(argc, argv);
    platform::vector_state_clear();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
