/*
 * Picks between two instantiations of one coding loop by the processor check made at run time;
 * both lists give the same indices, so symbols and frequencies do not depend on the choice.
 */
#include "codec/stream/move_to_front_encode.h"

#include "codec/stream/move_to_front_encode_loop.h"
#include "codec/stream/simd_dispatch.h"

namespace norix::codec {

MoveToFrontOutput MoveToFrontEncode(const unsigned char* block, const std::uint32_t* position,
                                    std::uint32_t length, const bool* used,
                                    unsigned char* symbols, std::uint32_t* frequency) {
    return UseSse2() ? mtf::EncodeSse2(block, position, length, used, symbols, frequency)
                     : mtf::EncodePlain(block, position, length, used, symbols, frequency);
}

}  // namespace norix::codec
