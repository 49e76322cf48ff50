/*
 * Picks one flag bit out of a compressed stream for the encoder tests.
 */
#include "tests/codec/encoder/encoder_test_helpers.h"

namespace norix::testing {

// Header (4), signature (6) and block CRC (4) come first. A stream without blocks has only 14
// bytes, so at() throws.
bool FirstBlockRandomised(const Bytes& stream) { return (stream.at(14) & 0x80) != 0; }

}  // namespace norix::testing
