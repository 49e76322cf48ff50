// The constants of the stream format, in one place for the encoder and decoder.
#pragma once

#include <cstdint>

namespace norix::codec::format {

// Stream header: "NXQ" then the block size digit '1'..'9'.
constexpr unsigned char kStreamSignature[3] = {0x4E, 0x58, 0x51};
constexpr unsigned char kBlockSizeDigitBase = 0x30;
constexpr int kMinBlockSize = 1;
constexpr int kMaxBlockSize = 9;
constexpr std::uint32_t kBlockSizeUnit = 100000;  // bytes per block size step

// 48-bit block signature "NXQDVU" and end-of-stream marker.
constexpr unsigned char kBlockSignature[6] = {0x4E, 0x58, 0x51, 0x44, 0x56, 0x55};
constexpr unsigned char kEndOfStreamMarker[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};

// Block fields.
constexpr int kOriginPointerBits = 24;
constexpr int kTableCountBits = 3;
constexpr int kSelectorCountBits = 15;
constexpr int kStartLengthBits = 5;

// Entropy coding.
constexpr int kRunA = 0;
constexpr int kRunB = 1;
constexpr int kMaxAlphabetSize = 258;   // 256 byte values + RUNA/RUNB - 1 + end of block
constexpr int kMinTables = 2;
constexpr int kMaxTables = 6;
constexpr int kGroupSize = 50;          // symbols per selector
constexpr int kMaxSelectors = 18002;
constexpr int kMaxCodeLength = 20;
constexpr int kHuffmanIterations = 4;

// First run-length stage: four equal bytes, then a count of 0..251 more.
constexpr int kRunLengthThreshold = 4;
constexpr int kMaxRunLength = 255;

// Encoder block fill limit: a block holds at most n - 19 bytes before it is closed.
constexpr std::uint32_t kFillMargin = 19;
// Bytes copied after the block so that comparisons can run past its end.
constexpr std::uint32_t kOvershoot = 20;

// Work budget of the block sort (the default is in codec_stream.h).
constexpr int kMaxWorkFactor = 250;

}  // namespace norix::codec::format
