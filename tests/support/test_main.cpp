#include <gtest/gtest.h>

// Leak checks must pass with or without a display. With one set (a developer's desktop), SDL reaches the session
// bus and libdbus keeps a buffer to the end of the process: a third-party leak, suppressed by its library's name so
// that our own stay caught. Read by LeakSanitizer at start-up; unused in builds without it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
