#pragma once

namespace alloc_counter
{

/// Calls of the global operator new (every form) this process has made. Only a binary that links
/// tests/support/alloc_counter.cpp counts; it replaces the global allocation functions.
long Count();

/// Allocations made since the scope began: `alloc_counter::Scope s; work(); EXPECT_EQ(s.Count(), 0);`.
class Scope
{
public:
    Scope() : _start(alloc_counter::Count()) {}
    long Count() const { return alloc_counter::Count() - _start; }

private:
    long _start;
};

} // namespace alloc_counter
