// The one switch between the plain code paths and their SSE2, SSSE3 and
// PCLMULQDQ twins. Each fast path lives in its own *_sse2.cpp, *_ssse3.cpp or
// *_pclmul.cpp file beside its plain twin; the callers ask here which one to
// run. The choice follows the processor the code runs on, not the compiler's
// assumptions, so the 32-bit build gets the fast paths on every processor
// that has them and still runs on those without them.
#pragma once

namespace norix::codec {

// True when the SSE2 twins may run: the processor has SSE2 and the plain
// paths are not forced.
bool UseSse2();

// True when the SSSE3 twins may run: the processor has SSE2 and SSSE3 and
// the plain paths are not forced.
bool UseSsse3();

// True when the carry-less multiply twins may run: the processor has SSE2,
// SSSE3 and PCLMULQDQ and the plain paths are not forced.
bool UsePclmul();

// Forces the plain paths (true) or goes back to the processor's choice. For
// tests; the environment variable NORIX_CODEC_PLAIN=1 forces them too, for a
// whole run of a program.
void ForcePlainPaths(bool force);

}  // namespace norix::codec

// Marks a function compiled for processors with SSE2 (or SSSE3, or
// PCLMULQDQ), whatever the target of the build. Only the twins use them.
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#define NORIX_HAVE_SSE2_TWINS 1
#define NORIX_TARGET_SSE2 __attribute__((target("sse2")))
#define NORIX_TARGET_SSSE3 __attribute__((target("sse2,ssse3")))
#define NORIX_TARGET_PCLMUL __attribute__((target("sse2,ssse3,pclmul")))
#else
#define NORIX_HAVE_SSE2_TWINS 0
#define NORIX_TARGET_SSE2
#define NORIX_TARGET_SSSE3
#define NORIX_TARGET_PCLMUL
#endif
