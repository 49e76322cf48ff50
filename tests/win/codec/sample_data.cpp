/*
 * Builds test data from generators with fixed seeds and no state kept between calls, so a given
 * size yields the same bytes on every run.
 */
#include "sample_data.h"

#include <cstdint>
#include <string>

namespace norix::testing {

Bytes TextLike(std::size_t size) {
    static const std::string words[] = {"install ", "folder ", "NORIX ", "stream ", "block ",
                                        "the ", "of ", "setup\r\n", "archive ", "0x4E "};
    Bytes out;
    std::uint32_t state = 12345;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        // Takes the upper half of the state, since the low bits of such a generator repeat
        // quickly. The first state is 3554416254, its upper half 54236, so word 6, "of ", comes
        // first.
        const std::string& word = words[(state >> 16) % 10];
        out.insert(out.end(), word.begin(), word.end());
    }
    // The last word may have run past `size`.
    out.resize(size);
    return out;
}

Bytes Incompressible(std::size_t size) {
    Bytes out(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (auto& b : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<unsigned char>(state >> 24);
    }
    return out;
}

}  // namespace norix::testing
