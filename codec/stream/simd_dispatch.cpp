#include "codec/stream/simd_dispatch.h"

#include <atomic>
#include <cstdlib>

#if NORIX_HAVE_SSE2_TWINS
#include <cpuid.h>
#endif

namespace norix::codec {
namespace {

bool ProcessorHasSse2() {
#if NORIX_HAVE_SSE2_TWINS
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & bit_SSE2) != 0;
#else
    return false;
#endif
}

bool PlainForcedByEnvironment() {
    const char* value = std::getenv("NORIX_CODEC_PLAIN");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

std::atomic<bool> plainForced{false};

}  // namespace

bool UseSse2() {
    // Asked once per process: the processor does not change under us.
    static const bool available = ProcessorHasSse2() && !PlainForcedByEnvironment();
    return available && !plainForced.load(std::memory_order_relaxed);
}

void ForcePlainPaths(bool force) { plainForced.store(force, std::memory_order_relaxed); }

}  // namespace norix::codec
