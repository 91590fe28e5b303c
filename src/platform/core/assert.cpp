/*
 * Prints the broken contract to stderr and flushes before aborting, because abort is not required
 * to flush streams.
 */
#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

#if defined(PLATFORM_ASSERTS)
namespace platform::detail
{

void AssertFailed(const char* condition, const char* message, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace platform::detail
#endif
