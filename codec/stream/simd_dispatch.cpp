/*
 * Combines a feature set fixed at the first query with a flag that may change at any time. The
 * environment variable counts only in that first query, while ForcePlainPaths takes effect on
 * later ones. Lifting the flag cannot bring back features the variable has ruled out.
 */
#include "codec/stream/simd_dispatch.h"

#include <atomic>
#include <cstdlib>

#if NORIX_HAVE_SSE2_TWINS
#include <cpuid.h>
#endif

namespace norix::codec {
namespace {

struct ProcessorFeatures {
    bool sse2 = false;
    bool ssse3 = false;
    bool pclmul = false;
};

ProcessorFeatures FeaturesOfProcessor() {
    ProcessorFeatures features;
#if NORIX_HAVE_SSE2_TWINS
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A zero return means the processor does not offer leaf 1, so every feature stays false.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.sse2 = (edx & bit_SSE2) != 0;
    features.ssse3 = features.sse2 && (ecx & bit_SSSE3) != 0;
    // Each feature requires the one before, as the twins' target attributes enable them together.
    features.pclmul = features.ssse3 && (ecx & bit_PCLMUL) != 0;
#endif
    return features;
}

bool PlainForcedByEnvironment() {
    const char* value = std::getenv("NORIX_CODEC_PLAIN");
    // Unset, empty or beginning with 0 leaves the choice to the processor.
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

std::atomic<bool> plainForced{false};

// Asked once per process: the processor does not change under us.
ProcessorFeatures AvailableFeatures() {
    static const ProcessorFeatures available =
        PlainForcedByEnvironment() ? ProcessorFeatures{} : FeaturesOfProcessor();
    return available;
}

}  // namespace

bool UseSse2() { return AvailableFeatures().sse2 && !plainForced.load(std::memory_order_relaxed); }

bool UseSsse3() { return AvailableFeatures().ssse3 && !plainForced.load(std::memory_order_relaxed); }

bool UsePclmul() { return AvailableFeatures().pclmul && !plainForced.load(std::memory_order_relaxed); }

void ForcePlainPaths(bool force) { plainForced.store(force, std::memory_order_relaxed); }

}  // namespace norix::codec
