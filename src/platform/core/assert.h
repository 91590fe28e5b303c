#pragma once

// Checks of documented engine contracts ("one per type", "not from a trigger callback", ...). They are on in the
// sanitizer build, where the tests run, and cost nothing in the game build: a broken contract there is a bug to
// find in testing, not a condition the game handles.

#if defined(PLATFORM_ASSERTS)
namespace platform::detail
{
/// Reports a broken contract with its place and aborts. Never returns.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
} // namespace platform::detail

/// Aborts with `message` when `condition` is false (sanitizer build only; the condition is not evaluated otherwise).
#define PLATFORM_ASSERT(condition, message)                                                                            \
    ((condition) ? static_cast<void>(0) : ::platform::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define PLATFORM_ASSERT(condition, message) static_cast<void>(0)
#endif
