// How a block's positions are kept once linked for the inverse transform.
// The positions stand in the sorted order of the block's bytes; each is
// linked to the position of the byte that follows it in the block and knows
// its own byte, which the walk emits. Two layouts share one interface, so that
// the linking and the walk are written once for both:
//  - WideLinks, a word per position: the link and the byte come with one
//    load. The one-stream decoder keeps it: it is the fastest to walk.
//  - NarrowLinks, 2.5 bytes per position, for blocks of up to
//    kNarrowLinkMaxLength positions: the low 16 bits of the link, a nibble
//    with its upper 3 bits, and no byte: positions are sorted by byte, so a
//    position's byte is the value whose range of positions holds it, found
//    through a table per 16 positions. A decoder of single blocks,
//    one per thread, keeps it: with its byte tables it takes about a third
//    less memory.
// Both have a mark bit for the walk's segment starts, which Next ignores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace norix::codec {

enum class LinkLayout : std::uint8_t { Wide, Narrow };

constexpr std::uint32_t kNarrowLinkMaxLength = 1u << 19;

struct WideLinks {
    static constexpr std::uint32_t kMark = 0x80000000u;

    std::uint32_t* words;

    std::uint32_t Load(std::uint32_t position) const { return words[position]; }
    static bool Marked(std::uint32_t entry) { return (entry & kMark) != 0; }
    static std::uint32_t Next(std::uint32_t entry) { return (entry >> 8) & 0x7FFFFFu; }
    static std::uint8_t ByteOf(std::uint32_t entry, std::uint32_t) { return static_cast<std::uint8_t>(entry); }

    // Before the first Link of a block: nothing to set up.
    void PrepareBlock(std::uint32_t) {}
    void Link(std::uint32_t position, std::uint32_t to, std::uint8_t byte) { words[position] = to << 8 | byte; }
    void Mark(std::uint32_t position) { words[position] |= kMark; }

    static std::size_t Words(std::uint32_t maxLength) { return maxLength; }
};

struct NarrowLinks {
    static constexpr int kGroupShift = 4;
    static constexpr std::uint32_t kGroupSize = 1u << kGroupShift;
    static constexpr std::uint32_t kMark = 8u << 16;
    // A position's byte comes from two small tables, with no branch (a miss
    // would cost every lane of the walk): its group of 16 positions names a
    // row of 16 bytes. Groups of one value share that value's row (rows 0 to
    // 255); a group where the value changes has a row of its own, and there
    // are at most 255 changes.
    static constexpr std::uint32_t kRows = 256 + 255;

    std::uint16_t* low;                // the link's low 16 bits, per position
    std::uint8_t* high;                // a nibble per position: link bits 16..18, then the mark
    std::uint16_t* groupRows;          // per group
    std::uint8_t* rows;                // kRows × kGroupSize bytes
    const std::uint32_t* byteStarts;   // 257: each value's first position, then the block's length

    NarrowLinks(std::uint32_t* area, std::uint32_t maxLength, const std::uint32_t* starts)
        : low(reinterpret_cast<std::uint16_t*>(area)),
          high(reinterpret_cast<std::uint8_t*>(area) + 2 * std::size_t{maxLength}),
          groupRows(reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(area) + GroupRowsOffset(maxLength))),
          rows(reinterpret_cast<std::uint8_t*>(area) + RowsOffset(maxLength)),
          byteStarts(starts) {}

    std::uint32_t Load(std::uint32_t position) const {
        const std::uint32_t nibble = (high[position >> 1] >> ((position & 1) * 4)) & 15u;
        return low[position] | nibble << 16;
    }
    static bool Marked(std::uint32_t entry) { return (entry & kMark) != 0; }
    static std::uint32_t Next(std::uint32_t entry) { return entry & (kNarrowLinkMaxLength - 1); }
    std::uint8_t ByteOf(std::uint32_t, std::uint32_t position) const {
        return rows[std::size_t{groupRows[position >> kGroupShift]} << kGroupShift | (position & (kGroupSize - 1))];
    }

    // Before the first Link of a block: clears the nibbles of `length`
    // positions and builds the byte tables from byteStarts, which must be
    // those of the block about to be linked.
    void PrepareBlock(std::uint32_t length) {
        std::memset(high, 0, HighBytes(length));
        for (unsigned value = 0; value < 256; ++value) std::memset(rows + value * kGroupSize, static_cast<int>(value), kGroupSize);
        std::uint16_t nextRow = 256;
        unsigned value = 0;  // the byte of the group's first position
        for (std::uint32_t first = 0; first < length; first += kGroupSize) {
            while (first >= byteStarts[value + 1]) ++value;
            const std::uint32_t last = std::min(first + kGroupSize, length) - 1;
            if (last < byteStarts[value + 1]) {
                groupRows[first >> kGroupShift] = static_cast<std::uint16_t>(value);
                continue;
            }
            std::uint8_t* row = rows + std::size_t{nextRow} * kGroupSize;
            groupRows[first >> kGroupShift] = nextRow++;
            unsigned inGroup = value;
            for (std::uint32_t k = 0; k < kGroupSize; ++k) {
                while (inGroup < 255 && first + k >= byteStarts[inGroup + 1]) ++inGroup;
                row[k] = static_cast<std::uint8_t>(inGroup);
            }
        }
    }
    void Link(std::uint32_t position, std::uint32_t to, std::uint8_t) {
        low[position] = static_cast<std::uint16_t>(to);
        high[position >> 1] |= static_cast<std::uint8_t>((to >> 16) << ((position & 1) * 4));
    }
    void Mark(std::uint32_t position) {
        high[position >> 1] |= static_cast<std::uint8_t>((kMark >> 16) << ((position & 1) * 4));
    }

    static std::size_t HighBytes(std::uint32_t count) { return (std::size_t{count} + 1) / 2; }
    static std::size_t GroupRowsOffset(std::uint32_t maxLength) {
        return (2 * std::size_t{maxLength} + HighBytes(maxLength) + 1) & ~std::size_t{1};
    }
    static std::size_t RowsOffset(std::uint32_t maxLength) {
        return GroupRowsOffset(maxLength) + 2 * (std::size_t{maxLength >> kGroupShift} + 1);
    }
    static std::size_t Words(std::uint32_t maxLength) { return (RowsOffset(maxLength) + kRows * kGroupSize + 3) / 4; }
};

}  // namespace norix::codec
