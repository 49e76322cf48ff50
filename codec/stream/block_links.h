// How a block's positions are kept once linked for the inverse transform.
// The positions stand in the sorted order of the block's bytes; each is
// linked to the position of the byte that follows it in the block and knows
// its own byte, which the walk emits. Two layouts share one interface, so that
// the linking and the walk are written once for both:
//  - WideLinks, a word per position: the link and the byte come with one
//    load. The one-stream decoder keeps it: it is the fastest to walk.
//  - NarrowLinks, 2.5 bytes per position, for blocks of up to
//    kNarrowLinkCapacity positions: the low 16 bits of the link, a nibble
//    with its upper 3 bits, and no byte: positions are sorted by byte, so a
//    position's byte is the value whose range of positions holds it, found
//    from a table of every 16th position's byte. A decoder of single blocks,
//    one per thread, keeps it: it takes 37 % less memory.
// Both have a mark bit for the walk's segment starts, which Next ignores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace norix::codec {

enum class LinkLayout : std::uint8_t { Wide, Narrow };

constexpr std::uint32_t kNarrowLinkCapacity = 1u << 19;

struct WideLinks {
    static constexpr std::uint32_t kMark = 0x80000000u;

    std::uint32_t* words;

    std::uint32_t Load(std::uint32_t position) const { return words[position]; }
    static bool Marked(std::uint32_t entry) { return (entry & kMark) != 0; }
    static std::uint32_t Next(std::uint32_t entry) { return (entry >> 8) & 0x7FFFFFu; }
    static std::uint8_t ByteOf(std::uint32_t entry, std::uint32_t) { return static_cast<std::uint8_t>(entry); }

    // Before the first Link of a block.
    void Clear(std::uint32_t) {}
    void Link(std::uint32_t position, std::uint32_t to, std::uint8_t byte) { words[position] = to << 8 | byte; }
    void Mark(std::uint32_t position) { words[position] |= kMark; }

    static std::size_t Words(std::uint32_t capacity) { return capacity; }
};

struct NarrowLinks {
    static constexpr int kGroupShift = 4;          // a byte recorded for every 16th position
    static constexpr std::uint32_t kMark = 8u << 16;

    std::uint16_t* low;                // the link's low 16 bits, per position
    std::uint8_t* high;                // a nibble per position: link bits 16..18, then the mark
    std::uint8_t* groupBytes;          // the byte of every 16th position
    const std::uint32_t* byteStarts;   // 257: each value's first position, then the block's length

    NarrowLinks(std::uint32_t* area, std::uint32_t capacity, const std::uint32_t* starts)
        : low(reinterpret_cast<std::uint16_t*>(area)),
          high(reinterpret_cast<std::uint8_t*>(area) + 2 * std::size_t{capacity}),
          groupBytes(high + HighBytes(capacity)),
          byteStarts(starts) {}

    std::uint32_t Load(std::uint32_t position) const {
        const std::uint32_t nibble = (high[position >> 1] >> ((position & 1) * 4)) & 15u;
        return low[position] | nibble << 16;
    }
    static bool Marked(std::uint32_t entry) { return (entry & kMark) != 0; }
    static std::uint32_t Next(std::uint32_t entry) { return entry & (kNarrowLinkCapacity - 1); }
    // The last value whose first position is at most `position`: the group's
    // byte, or a later one when the group holds a change of value.
    std::uint8_t ByteOf(std::uint32_t, std::uint32_t position) const {
        unsigned value = groupBytes[position >> kGroupShift];
        while (position >= byteStarts[value + 1]) ++value;
        return static_cast<std::uint8_t>(value);
    }

    // Clears the nibbles of `length` positions and records the group bytes
    // from byteStarts, which must be those of the block about to be linked.
    void Clear(std::uint32_t length) {
        std::memset(high, 0, (std::size_t{length} + 1) / 2);
        unsigned value = 0;
        for (std::uint32_t group = 0; (group << kGroupShift) < length; ++group) {
            while ((group << kGroupShift) >= byteStarts[value + 1]) ++value;
            groupBytes[group] = static_cast<std::uint8_t>(value);
        }
    }
    void Link(std::uint32_t position, std::uint32_t to, std::uint8_t) {
        low[position] = static_cast<std::uint16_t>(to);
        high[position >> 1] |= static_cast<std::uint8_t>((to >> 16) << ((position & 1) * 4));
    }
    void Mark(std::uint32_t position) {
        high[position >> 1] |= static_cast<std::uint8_t>((kMark >> 16) << ((position & 1) * 4));
    }

    static std::size_t HighBytes(std::uint32_t capacity) { return (std::size_t{capacity} + 1) / 2; }
    static std::size_t Words(std::uint32_t capacity) {
        const std::size_t bytes = 2 * std::size_t{capacity} + HighBytes(capacity) + (capacity >> kGroupShift) + 1;
        return (bytes + 3) / 4;
    }
};

}  // namespace norix::codec
