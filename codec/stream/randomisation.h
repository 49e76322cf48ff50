// The format's randomisation generator: a mask of 0 or 1 for each byte of a
// randomised block, driven by a fixed table of 512 countdown values.
#pragma once

#include <array>
#include <cstdint>

namespace norix::codec {

extern const std::array<std::uint16_t, 512> kRandomisationTable;

class RandomisationMask {
public:
    void Reset() { countdown_ = 0; position_ = 0; }

    // Mask for the next byte: 1 when the countdown has just reached 1.
    unsigned char Next() {
        if (countdown_ == 0) {
            countdown_ = kRandomisationTable[position_];
            position_ = (position_ + 1) & 511;
        }
        --countdown_;
        return countdown_ == 1 ? 1 : 0;
    }

private:
    std::int32_t countdown_ = 0;
    std::int32_t position_ = 0;
};

}  // namespace norix::codec
