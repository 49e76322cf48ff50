#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long AllocationsLeft = -1;  // -1: never fail
thread_local bool Failed = false;

}  // namespace

namespace norix::testing {

void FailAfter(long allowed) {
    Failed = false;
    AllocationsLeft = allowed;
}

bool Disarm() {
    AllocationsLeft = -1;
    return Failed;
}

}  // namespace norix::testing

// Replaces the global allocation functions of the whole test program; the
// array and non-throwing forms of the runtime come here as well.
void* operator new(std::size_t size) {
    if (AllocationsLeft == 0) {
        AllocationsLeft = -1;
        Failed = true;
        throw std::bad_alloc();
    }
    if (AllocationsLeft > 0) --AllocationsLeft;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
