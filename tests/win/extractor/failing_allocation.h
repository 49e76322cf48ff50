// The test program's own operator new, which fails on purpose: once armed on
// a thread, it lets that thread allocate a given number of times and then
// throws std::bad_alloc once. Other threads and unarmed times are untouched.
#pragma once

namespace norix::testing {

// The calling thread's next `allowed` allocations succeed; the one after fails.
void FailAfter(long allowed);
// Disarms the calling thread; true when the planned failure happened.
bool Disarm();

}  // namespace norix::testing
