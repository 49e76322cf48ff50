#include "codec/parallel/block_start_scan.h"

#include <array>

#include "codec/stream/bit_reader.h"

namespace norix::codec {
namespace {

// A mark starting at bit offset r (0-7) of a byte covers whole bytes from the
// next byte on (r = 0: from that byte): those two bytes' values are known in
// advance. The table flags, for every 16-bit value, which of the sixteen
// (pattern, r) pairs it can begin; only those places are checked bit by bit.
struct Probe {
    std::uint64_t pattern;
    MarkKind kind;
    int offset;  // r
};

struct ProbeTable {
    std::array<Probe, 16> probes{};
    std::array<std::uint16_t, 65536> flags{};

    ProbeTable() {
        const std::uint64_t patterns[2] = {kBlockSignaturePattern, kEndOfStreamPattern};
        int n = 0;
        // Offsets 1-7 start in the byte before the probed one, offset 0 in it:
        // probing them in this order appends the marks in bit order.
        for (int r : {1, 2, 3, 4, 5, 6, 7, 0}) {
            for (int p = 0; p < 2; ++p) {
                const int shift = r == 0 ? 32 : 24 + r;
                const auto key = static_cast<std::uint16_t>(patterns[p] >> shift);
                probes[n] = {patterns[p], p == 0 ? MarkKind::Block : MarkKind::StreamEnd, r};
                flags[key] = static_cast<std::uint16_t>(flags[key] | (1u << n));
                ++n;
            }
        }
    }
};

const ProbeTable& Table() {
    static const ProbeTable table;
    return table;
}

}  // namespace

std::size_t ScanBlockMarks(const unsigned char* bytes, std::size_t count, std::size_t from, std::uint64_t base,
                           std::uint64_t minBit, std::vector<BlockMark>& marks) {
    const ProbeTable& table = Table();
    std::size_t i = from;
    // Offsets 1-7 read up to bytes[i + 5], offset 0 up to bytes[i + 5] as well.
    for (; i + 6 <= count; ++i) {
        const std::uint16_t flags = table.flags[static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1])];
        if (flags == 0) continue;
        for (int n = 0; n < 16; ++n) {
            if ((flags & (1u << n)) == 0) continue;
            const Probe& probe = table.probes[n];
            if (probe.offset != 0 && i == 0) continue;
            const std::uint64_t local = probe.offset == 0 ? 8 * std::uint64_t{i} : 8 * std::uint64_t{i - 1} + probe.offset;
            if (local + kMarkBits > 8 * std::uint64_t{count}) continue;
            if (PeekBits(bytes, local, kMarkBits) != probe.pattern) continue;
            const std::uint64_t bit = local + 8 * base;
            if (bit >= minBit) marks.push_back({bit, probe.kind});
        }
    }
    return i;
}

}  // namespace norix::codec
