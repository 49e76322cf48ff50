// The decoder's internal header: everything one decoding stream remembers
// between DecoderStep calls, and the stages DecoderStep runs (header parsing,
// symbol decoding, the inverse transform and the output of a block). Every
// loop of the parser keeps its position in the state, so a call may stop at
// any input or output byte and the next call resumes exactly there.
#pragma once

#include <cstdint>

#include "codec/stream/bit_reader.h"
#include "codec/stream/block_links.h"
#include "codec/stream/byte_order.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/crc.h"
#include "codec/stream/format_constants.h"
#include "codec/stream/huffman_decode.h"
#include "codec/stream/output_progress.h"
#include "codec/stream/randomisation.h"
#include "codec/stream/stream_state.h"

namespace norix::codec {

enum class DecoderPhase : std::uint8_t {
    StreamSignature,   // fieldIndex: signature bytes matched so far
    BlockSizeDigit,
    BlockSignature,    // fieldIndex: signature bytes matched so far
    EndOfStreamMarker, // fieldIndex: marker bytes matched so far (from 1)
    CombinedCrc,
    BlockCrc,
    RandomisedFlag,
    OriginPointer,
    RangeMap,
    ByteMaps,          // fieldIndex: next of the 16 ranges
    TableCount,
    SelectorCount,
    Selectors,         // fieldIndex: selectors read; selectorOnes: 1-bits of the current one
    CodeLengthStart,   // tableIndex
    CodeLengths,       // tableIndex, symbolIndex, currentLength, lengthStepPending
    Symbols,
    Output,
    Idle,
};

// Position reached in the symbols of the block being parsed.
struct SymbolProgress {
    std::uint32_t length = 0;        // positions filled, a zero run's digits so far included
    int runDigits = 0;               // digits of the current zero run so far
    int selectorsUsed = 0;
    int groupLeft = 0;               // symbols left in the current group
    int table = 0;                   // table of the current group
};

struct DecoderState {
    StreamStateHead head;
    DecoderPhase phase = DecoderPhase::StreamSignature;
    int failure = CodecOk;           // first error reported; repeated on every later call

    BitBuffer bitBuffer;

    // Loop positions of the header fields.
    int fieldIndex = 0;
    int selectorOnes = 0;
    int tableIndex = 0;
    int symbolIndex = 0;
    int currentLength = 0;
    bool lengthStepPending = false;

    int blockSize = 0;               // b: units of 100000 positions
    std::uint32_t maxBlockLength = 0; // positions a block holds at most: 100000 × b
    std::uint32_t blockNumber = 0;

    std::uint32_t storedBlockCrc = 0;
    std::uint32_t storedCombinedCrc = 0;
    std::uint32_t combinedCrc = 0;

    bool randomised = false;
    std::uint32_t originPointer = 0;

    std::uint16_t rangeMap = 0;
    bool byteUsed[256] = {};
    std::uint8_t symbolToByte[256] = {};
    int usedBytes = 0;               // u
    int alphabetSize = 0;            // u + 2

    // The move-to-front list at offset kListPadding: the shift moves 16
    // bytes at a time, two at once for the first 32 entries, and may read and
    // write up to 31 bytes before the list.
    static constexpr int kListPadding = 32;
    std::uint8_t moveToFrontArea[kListPadding + 256] = {};
    std::uint8_t* MoveToFrontList() { return moveToFrontArea + kListPadding; }

    int tableCount = 0;
    int selectorCount = 0;
    // Move-to-front positions as read, then the tables they name.
    std::uint8_t selectors[format::kMaxSelectors] = {};

    std::uint8_t codeLengths[format::kMaxTables][format::kMaxAlphabetSize] = {};
    HuffmanDecodeTable tables[format::kMaxTables] = {};

    std::uint32_t byteCounts[256] = {};
    SymbolProgress symbols;
    OutputProgress output;

    // BlockLinkWords(100000 × b, layout) words, allocated through the
    // stream's hooks. They first hold the positions linked for the inverse
    // transform (block_links.h), then the walk's record of its pieces; once
    // walked, they start with the block's bytes in order.
    std::uint32_t* positions = nullptr;
    LinkLayout layout = LinkLayout::Wide;
    // Narrow links when the block size allows (set before the block
    // memory is allocated): a decoder of single blocks, one per thread, keeps less.
    bool wantsNarrowLinks = false;
    // The first position of each byte value in the sorted order, then the
    // block's length: narrow links find a position's byte from them.
    std::uint32_t byteStarts[257] = {};
    // The block's byte area, aligned by AlignByteArea: while symbols are decoded
    // it holds the byte of each position, and the walk then gathers pieces of
    // the block in it. Part of the positions' allocation, unless the caller
    // lends one for each block (borrowsByteArea, set before the block
    // memory is allocated): a decoder of single blocks lends the start of
    // the block's output area, which the output overwrites only once the
    // walk is done, and so keeps no area of its own between blocks.
    std::uint8_t* byteArea = nullptr;
    bool borrowsByteArea = false;
};

// The stages, one unit each: decoder_parse.cpp, decoder_symbols.cpp and
// decoder_output.cpp (the inverse transform and the output).

enum class ParseOutcome {
    NeedInput,   // all input taken; the parser resumes at the same field
    BlockReady,  // a block's positions are linked and its output can start
    StreamEnd,   // end-of-stream marker and combined CRC read
    Failed,      // state.failure holds the code
};

// What the block size digit sets up: the block size, the link layout and
// the positions' memory, taken through the stream's hooks (with the byte
// area unless it is borrowed). CodecOk or CodecMemError.
int AllocateBlockMemory(DecoderState& state, CodecStream& stream, int blockSize);

// Runs the parser from its current phase (anything but Output and Idle).
ParseOutcome ParseStream(DecoderState& state, CodecStream& stream);

// Phase Symbols: decodes symbols into the byte area up to the end-of-block
// symbol; BlockReady then means the positions are filled. Fails with
// CodecParamError when a borrowing decoder was lent no byte area.
ParseOutcome DecodeBlockSymbols(DecoderState& state, CodecStream& stream);

// Links the filled positions for the inverse transform and resets the output
// progress. CodecOk or CodecDataError.
int PrepareBlockOutput(DecoderState& state);

// Words the positions of a block of up to `maxLength` positions take in
// `layout`, with the walk's record of its pieces. decoder_walk.cpp.
std::uint32_t BlockLinkWords(std::uint32_t maxLength, LinkLayout layout);

// Bytes of an area that holds the byte area of such a block once aligned: the
// decoded bytes with room for kBlockBytesSlack more, and the walk's pieces.
std::size_t BlockByteAreaSize(std::uint32_t maxLength);
constexpr std::uint32_t kBlockBytesSlack = 16;

// The byte area's start inside an area of BlockByteAreaSize.
std::uint8_t* AlignByteArea(void* area);

// Walks the block's `symbols.length` linked positions from `first`,
// gathering the bytes in the byte area, and leaves the block's bytes, in order, at
// the start of `positions` (the links are then gone).
void WalkInverseTransform(DecoderState& state, std::uint32_t first);

// Emits the bytes of a linked block, walking it first if not yet done.
EmitOutcome EmitBlock(DecoderState& state, CodecStream& stream);

}  // namespace norix::codec
