// The decoder of one block, from the field after its signature to its last
// byte of output: it owns just a block's state (the header fields, the
// Huffman tables, the move-to-front list, the position array) and knows
// nothing of the stream around it. The stream decoder (decoder.h) reads the
// stream header and the marks between blocks and runs one of these for each
// block; the parallel decoder runs one per thread on blocks found on their own.
//
// Parsing keeps the position of every loop in the decoder, so a call that
// runs out of input may stop at any input byte and the next call resumes
// exactly there; the output may likewise stop at any byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/stream/bit_reader.h"
#include "codec/stream/block_links.h"
#include "codec/stream/codec_allocator.h"
#include "codec/stream/format_constants.h"
#include "codec/stream/huffman_decode.h"
#include "codec/stream/output_progress.h"

namespace norix::codec {

// How a block decoder keeps its memory, fixed when it takes it.
struct BlockMemoryPlan {
    int blockSize = 0;            // 1 to 9: blocks of up to 100000 × blockSize positions
    // Narrow links (block_links.h) where the block size allows: a decoder
    // per thread keeps less. A decoder walks wide links a little faster.
    bool narrowLinks = false;
    // The byte area is lent for each block (LendByteArea) instead of being
    // part of the decoder's memory: a decoder of single blocks lends the
    // start of the block's output area, which the output overwrites only
    // once the walk is done, and so keeps no area of its own between blocks.
    bool lentByteArea = false;
};

enum class BlockParse {
    NeedInput,  // all input taken; the next call resumes at the same field
    Ready,      // the block's positions are linked and its output can start
    Failed,     // Failure() holds the code
};

class BlockDecoder {
public:
    // Takes the position array (and the byte area unless it is lent).
    // CodecOk or CodecMemError; Release frees what was taken, either way.
    int Allocate(const CodecAllocator& allocator, const BlockMemoryPlan& plan);
    void Release(const CodecAllocator& allocator);

    // For a plan with a lent byte area: the area (BlockByteAreaSize bytes)
    // that the next block decodes into; null takes it back.
    void LendByteArea(void* area);

    // Starts a block at the field after its signature.
    void Start();

    // Reads the block's fields and symbols from the bit buffer, topped up
    // from `input`, and links its positions.
    BlockParse Parse(BitBuffer& buffer, InputWindow input);

    // After Ready: puts the block's bytes out into [out, end), from where the
    // last call stopped, and moves `out` past them. Failed sets Failure().
    EmitOutcome Emit(unsigned char*& out, unsigned char* end);

    int Failure() const { return failure_; }
    std::uint32_t StoredCrc() const { return storedCrc_; }
    // The CRC of the bytes emitted so far, finished.
    std::uint32_t EmittedCrc() const { return ~output_.blockCrc; }

    // Once the output has started: the block's bytes as the walk laid them
    // out, before the first run-length stage is undone.
    const std::uint8_t* WalkedBytes() const { return reinterpret_cast<const std::uint8_t*>(positions_); }
    std::uint32_t Length() const { return symbols_.length; }
    bool Randomised() const { return randomised_; }

private:
    enum class Phase : std::uint8_t {
        BlockCrc,
        RandomisedFlag,
        OriginPointer,
        RangeMap,
        ByteMaps,          // fieldIndex_: next of the 16 ranges
        TableCount,
        SelectorCount,
        Selectors,         // fieldIndex_: selectors read; selectorOnes_: 1-bits of the current one
        CodeLengthStart,   // tableIndex_
        CodeLengths,       // tableIndex_, symbolIndex_, currentLength_, lengthStepPending_
        Symbols,
        Linked,
    };
    enum class Field { Done, NeedInput, Failed };

    // Position reached in the symbols of the block.
    struct SymbolProgress {
        std::uint32_t length = 0;    // positions filled, a zero run's digits so far included
        int runDigits = 0;           // digits of the current zero run so far
        int selectorsUsed = 0;
        int groupLeft = 0;           // symbols left in the current group
        int table = 0;               // table of the current group
    };

    // The header fields, one unit (block_decoder_header.cpp), a group of
    // phases each.
    Field ParseStart(BitReader& reader);
    Field ParseByteMaps(BitReader& reader);
    Field ParseSelectors(BitReader& reader);
    Field ParseCodeLengths(BitReader& reader);
    Field Fail(int code);
    void CollectUsedBytes();
    void UndoSelectorMoveToFront();
    void StartSymbols();

    // The symbols (block_decoder_symbols.cpp): decoded into the byte area up
    // to the end-of-block symbol.
    BlockParse DecodeSymbols(BitBuffer& buffer, InputWindow input);

    // The inverse transform (block_decoder_output.cpp, block_decoder_walk.cpp):
    // links the filled positions, CodecOk or CodecDataError; walks them,
    // leaving the block's bytes, in order, at the start of the positions.
    int LinkPositions();
    void Walk();

    Phase phase_ = Phase::BlockCrc;
    int failure_ = 0;

    // Loop positions of the header fields.
    int fieldIndex_ = 0;
    int selectorOnes_ = 0;
    int tableIndex_ = 0;
    int symbolIndex_ = 0;
    int currentLength_ = 0;
    bool lengthStepPending_ = false;

    std::uint32_t maxBlockLength_ = 0;  // positions a block holds at most: 100000 × b

    std::uint32_t storedCrc_ = 0;
    bool randomised_ = false;
    std::uint32_t originPointer_ = 0;

    std::uint16_t rangeMap_ = 0;
    bool byteUsed_[256] = {};
    std::uint8_t symbolToByte_[256] = {};
    int usedBytes_ = 0;                 // u
    int alphabetSize_ = 0;              // u + 2

    // The move-to-front list at offset kListPadding: the shift moves 16
    // bytes at a time, two at once for the first 32 entries, and may read and
    // write up to 31 bytes before the list.
    static constexpr int kListPadding = 32;
    std::uint8_t moveToFrontArea_[kListPadding + 256] = {};
    std::uint8_t* MoveToFrontList() { return moveToFrontArea_ + kListPadding; }

    int tableCount_ = 0;
    int selectorCount_ = 0;
    // Move-to-front positions as read, then the tables they name.
    std::uint8_t selectors_[format::kMaxSelectors] = {};

    std::uint8_t codeLengths_[format::kMaxTables][format::kMaxAlphabetSize] = {};
    HuffmanDecodeTable tables_[format::kMaxTables] = {};

    SymbolProgress symbols_;
    OutputProgress output_;

    // BlockLinkWords(100000 × b, layout) words. They first hold the positions
    // linked for the inverse transform (block_links.h), then the walk's
    // record of its pieces; once walked, they start with the block's bytes
    // in order.
    std::uint32_t* positions_ = nullptr;
    LinkLayout layout_ = LinkLayout::Wide;
    // The first position of each byte value in the sorted order, then the
    // block's length: narrow links find a position's byte from them.
    std::uint32_t byteStarts_[257] = {};
    // The block's byte area, aligned by AlignByteArea: while symbols are
    // decoded it holds the byte of each position, and the walk then gathers
    // pieces of the block in it. Part of the positions' allocation unless
    // the plan lends it.
    std::uint8_t* byteArea_ = nullptr;
    bool lentByteArea_ = false;
};

// Words the positions of a block of up to `maxLength` positions take in
// `layout`, with the walk's record of its pieces. block_decoder_walk.cpp.
std::uint32_t BlockLinkWords(std::uint32_t maxLength, LinkLayout layout);

// Bytes of an area that holds the byte area of such a block once aligned: the
// decoded bytes with room for kBlockBytesSlack more, and the walk's pieces.
std::size_t BlockByteAreaSize(std::uint32_t maxLength);
constexpr std::uint32_t kBlockBytesSlack = 16;

// The byte area's start inside an area of BlockByteAreaSize.
std::uint8_t* AlignByteArea(void* area);

}  // namespace norix::codec
