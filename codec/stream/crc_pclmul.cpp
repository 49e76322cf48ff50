// The CRC sixteen bytes at a time with carry-less multiplies. The bytes so
// far, read as one polynomial, keep their CRC when their high part is
// replaced by something equal to it modulo the CRC's polynomial: so a 128-bit
// remainder A takes the next 16 bytes B as A(x) x^128 + B(x), with A's two
// halves multiplied by x^192 and x^128 reduced modulo the polynomial, which
// fit in 32 bits. What is left is 16 bytes with the CRC of everything. Compiled
// for PCLMULQDQ whatever the build's target; run only where UsePclmul() says so.
#include "codec/stream/crc.h"
#include "codec/stream/simd_dispatch.h"

#if NORIX_HAVE_SSE2_TWINS
#include <wmmintrin.h>
#include <tmmintrin.h>

namespace norix::codec {
namespace {

// x^n modulo the CRC's polynomial.
constexpr std::uint64_t PowerOfXModPolynomial(int n) {
    std::uint64_t remainder = 1;
    for (int i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder & (std::uint64_t{1} << 32)) remainder ^= (std::uint64_t{1} << 32) | kCrcPolynomial;
    }
    return remainder;
}

constexpr std::uint64_t kXPower192 = PowerOfXModPolynomial(192);
constexpr std::uint64_t kXPower128 = PowerOfXModPolynomial(128);

// 16 bytes as one number, the first byte highest.
NORIX_TARGET_PCLMUL __m128i Reversed(__m128i bytes) {
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

NORIX_TARGET_PCLMUL __m128i LoadReversed(const unsigned char* bytes) {
    return Reversed(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

}  // namespace

NORIX_TARGET_PCLMUL void CrcFoldPclmul(std::uint32_t crc, const unsigned char* bytes, std::size_t count,
                                       unsigned char* folded) {
    const __m128i powers = _mm_set_epi64x(static_cast<long long>(kXPower192), static_cast<long long>(kXPower128));
    // The CRC so far goes onto the first four bytes.
    __m128i remainder = _mm_xor_si128(LoadReversed(bytes), _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(crc)), 12));
    for (std::size_t at = 16; at < count; at += 16) {
        const __m128i high = _mm_clmulepi64_si128(remainder, powers, 0x11);
        const __m128i low = _mm_clmulepi64_si128(remainder, powers, 0x00);
        remainder = _mm_xor_si128(_mm_xor_si128(high, low), LoadReversed(bytes + at));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), Reversed(remainder));
}

}  // namespace norix::codec

#else

namespace norix::codec {

// No PCLMULQDQ on this processor family: UsePclmul() is always false here.
void CrcFoldPclmul(std::uint32_t, const unsigned char*, std::size_t, unsigned char*) {}

}  // namespace norix::codec

#endif
