// What the encoder tests look at in a stream.
#pragma once

#include "tests/support/codec_roundtrip.h"

namespace norix::testing {

// The randomised flag of the first block of a stream (bit 112).
bool FirstBlockRandomised(const Bytes& stream);

}  // namespace norix::testing
