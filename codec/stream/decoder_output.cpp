// The inverse block-sorting transform and the output of a block. The
// transform links each position to the position that holds the byte that
// follows it in the original block, in one of the layouts of block_links.h;
// the walk along those links (decoder_walk.cpp) lays the block's bytes out in
// order, and the output undoes randomisation, expands the first run-length
// stage and keeps the block CRC, all in locals so that the loop stays tight.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "codec/stream/crc.h"
#include "codec/stream/decoder.h"

namespace norix::codec {

namespace {

// Writes `count` copies of `value` in word-sized stores; a byte loop would
// become a memset call for every run.
inline void FillRun(unsigned char* out, std::uint32_t count, std::uint8_t value) {
    const std::uint64_t word = 0x0101010101010101ull * value;
    while (count >= 8) {
        std::memcpy(out, &word, 8);
        out += 8;
        count -= 8;
    }
    if (count >= 4) {
        std::memcpy(out, &word, 4);
        out += 4;
        count -= 4;
    }
    while (count > 0) {
        *out++ = value;
        --count;
    }
}

// Bytes copied at once where no run of four equal bytes ends among them.
constexpr std::uint32_t kPlainStretch = 6;

// For the kPlainStretch bytes at `p` (with the three before them readable):
// 0 when four equal bytes in a row may end among them, else how many equal
// bytes end the stretch (1 to 3). Byte j of the XOR of the two loads is zero
// where p[j - 3] equals p[j - 2]; three such pairs in a row make a run of four.
inline unsigned PlainStretchAt(const std::uint8_t* p) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t differ = LoadLittleEndian64(p - 3) ^ LoadLittleEndian64(p - 2);
    // 0x80 in every byte where the two loads agree.
    const std::uint64_t equal = ~(((differ & kLow7) + kLow7) | differ | kLow7);
    const std::uint64_t runEnds = equal & (equal >> 8) & (equal >> 16) & 0x0000808080808080ull;
    if (runEnds != 0) return 0;
    if ((equal >> 63) == 0) return 1;               // p[4] != p[5]
    return ((equal >> 55) & 1) != 0 ? 3 : 2;        // p[3] == p[4] too?
}

// One byte of the block through the first run-length stage: true when it is
// the count that follows four equal bytes (its value is then the number of
// further copies of runByte), false when it is a byte of the output, counted
// into the run it continues or starts.
inline bool TakeRunLengthByte(std::uint8_t value, std::uint8_t& runByte, int& runCount) {
    if (runCount == format::kRunLengthThreshold) {
        runCount = 0;
        return true;
    }
    runCount = (runCount != 0 && value == runByte) ? runCount + 1 : 1;
    runByte = value;
    return false;
}

// The most bytes one byte of the block can add to the output: a count byte
// of 255 after four equal bytes.
constexpr std::ptrdiff_t kLongestRun = 255 + 1;

template <bool kRandomised>
EmitOutcome ExpandBytes(const std::uint8_t* bytes, std::uint32_t length, OutputProgress& progress,
                        unsigned char*& nextOut, unsigned char* const end) {
    unsigned char* out = nextOut;
    std::uint32_t taken = progress.taken;
    std::uint32_t pending = progress.pendingCopies;
    std::uint8_t runByte = progress.runByte;
    int runCount = progress.runCount;
    RandomisationMask mask = progress.mask;

    // The next byte of the block, randomisation undone.
    const auto takeByte = [&]() {
        std::uint8_t value = bytes[taken];
        if (kRandomised) value ^= mask.Next();
        ++taken;
        return value;
    };

    EmitOutcome outcome = EmitOutcome::NeedSpace;
    for (;;) {
        // While the space left holds any run the next byte can start (four
        // bytes and a count of up to 255), the bytes go out without the
        // checks of the careful loop below.
        if (pending == 0) {
            unsigned char* const roomy = end - std::min<std::ptrdiff_t>(end - out, kLongestRun);
            while (out < roomy && taken != length) {
                if (!kRandomised) {
                    while (runCount != format::kRunLengthThreshold && taken >= 3 && length - taken >= kPlainStretch &&
                           out < roomy) {
                        const unsigned trailing = PlainStretchAt(bytes + taken);
                        if (trailing == 0) break;
                        std::memcpy(out, bytes + taken, 4);
                        std::memcpy(out + 4, bytes + taken + 4, kPlainStretch - 4);
                        out += kPlainStretch;
                        taken += kPlainStretch;
                        runByte = bytes[taken - 1];
                        runCount = static_cast<int>(trailing);
                    }
                    if (out >= roomy || taken == length) break;
                }
                const std::uint8_t value = takeByte();
                if (TakeRunLengthByte(value, runByte, runCount)) {
                    FillRun(out, value, runByte);
                    out += value;
                    continue;
                }
                *out++ = value;
            }
        }
        if (pending != 0) {
            const std::uint32_t copies = std::min<std::uint32_t>(pending, static_cast<std::uint32_t>(end - out));
            FillRun(out, copies, runByte);
            out += copies;
            pending -= copies;
            if (pending != 0) break;
        }
        if (taken == length) {
            if (runCount == format::kRunLengthThreshold) {
                // Four equal bytes must be followed by their count byte.
                outcome = EmitOutcome::Failed;
            } else {
                outcome = EmitOutcome::BlockDone;
            }
            break;
        }
        // A count byte after four equal bytes may be 0 and write nothing, so
        // it is taken even when the output is full: a block that ends there
        // then finishes at exactly its size.
        if (out == end && runCount != format::kRunLengthThreshold) break;

        const std::uint8_t value = takeByte();
        if (TakeRunLengthByte(value, runByte, runCount)) {
            pending = value;
            continue;
        }
        *out++ = value;
    }

    nextOut = out;
    progress.taken = taken;
    progress.pendingCopies = pending;
    progress.runByte = runByte;
    progress.runCount = runCount;
    progress.mask = mask;
    return outcome;
}

// The linking runs in kLinkLanes lanes, one per part of the block, so that a
// run of equal bytes, common in these blocks, does not make every step wait
// for the previous step's count of the same byte. Each lane starts each byte
// value after the places the parts before it take.
constexpr int kLinkLanes = 4;
constexpr std::uint32_t kLaneLinkMinimum = 4096;  // shorter blocks take one lane

// Counts of the bytes of [begin, end), added to `counts`; four tables, so that
// equal bytes in a row do not wait for one another either.
void CountBytes(const std::uint8_t* begin, const std::uint8_t* end, std::uint32_t* counts) {
    std::uint32_t partial[4][256] = {};
    const std::uint8_t* p = begin;
    for (; end - p >= 4; p += 4) {
        ++partial[0][p[0]];
        ++partial[1][p[1]];
        ++partial[2][p[2]];
        ++partial[3][p[3]];
    }
    for (; p < end; ++p) ++partial[0][*p];
    for (int value = 0; value < 256; ++value)
        counts[value] += partial[0][value] + partial[1][value] + partial[2][value] + partial[3][value];
}

template <class Links>
void LinkPositions(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* start, Links links) {
    links.PrepareBlock(length);
    std::uint32_t i = 0;
    if (length >= kLaneLinkMinimum) {
        const std::uint32_t part = length / kLinkLanes;
        std::uint32_t laneStart[kLinkLanes][256];
        std::copy(start, start + 256, laneStart[0]);
        for (int lane = 1; lane < kLinkLanes; ++lane) {
            std::copy(laneStart[lane - 1], laneStart[lane - 1] + 256, laneStart[lane]);
            CountBytes(bytes + (lane - 1) * part, bytes + lane * part, laneStart[lane]);
        }
        for (; i < part; ++i) {
            for (int lane = 0; lane < kLinkLanes; ++lane) {
                const std::uint32_t at = i + lane * part;
                const std::uint8_t value = bytes[at];
                links.Link(laneStart[lane][value]++, at, value);
            }
        }
        // The last lane's tail, beyond kLinkLanes equal parts.
        std::copy(laneStart[kLinkLanes - 1], laneStart[kLinkLanes - 1] + 256, start);
        i = kLinkLanes * part;
    }
    for (; i < length; ++i) {
        const std::uint8_t value = bytes[i];
        links.Link(start[value]++, i, value);
    }
}

}  // namespace

int PrepareBlockOutput(DecoderState& state) {
    const std::uint32_t length = state.symbols.length;
    if (state.originPointer >= length) return CodecDataError;

    // The counts sum to `length`, so every start stays inside the block.
    std::uint32_t start[256];
    std::uint32_t sum = 0;
    for (int value = 0; value < 256; ++value) {
        start[value] = sum;
        state.byteStarts[value] = sum;
        sum += state.byteCounts[value];
    }
    state.byteStarts[256] = sum;
    // Each position is linked to from the place its byte takes in the sorted
    // order. Wide links keep the byte at that place too, so that a walk from
    // the origin pointer reads the byte it emits and the next link in one
    // load; narrow links find it from byteStarts.
    if (state.layout == LinkLayout::Narrow) {
        const NarrowLinks links(state.positions, state.maxBlockLength, state.byteStarts);
        LinkPositions(state.byteArea, length, start, links);
    } else {
        LinkPositions(state.byteArea, length, start, WideLinks{state.positions});
    }

    OutputProgress& output = state.output;
    output = OutputProgress{};
    output.link = state.originPointer;
    output.mask.Reset();
    return CodecOk;
}

EmitOutcome ExpandWalkedBytes(const std::uint8_t* bytes, std::uint32_t length, bool randomised,
                              OutputProgress& progress, unsigned char*& out, unsigned char* end) {
    return randomised ? ExpandBytes<true>(bytes, length, progress, out, end)
                      : ExpandBytes<false>(bytes, length, progress, out, end);
}

EmitOutcome EmitBlock(DecoderState& state, CodecStream& stream) {
    OutputProgress& progress = state.output;
    if (!progress.walked) {
        WalkInverseTransform(state, progress.link);
        progress.walked = true;
    }
    unsigned char* out = stream.nextOut;
    const EmitOutcome outcome = ExpandWalkedBytes(reinterpret_cast<const std::uint8_t*>(state.positions),
                                                  state.symbols.length, state.randomised, progress, out,
                                                  stream.nextOut + stream.availOut);
    if (outcome == EmitOutcome::Failed) state.failure = CodecDataError;
    // Every byte this call emitted belongs to the block, in order: the CRC
    // takes them in one sweep, several bytes per step.
    const auto produced = static_cast<std::uint32_t>(out - stream.nextOut);
    progress.blockCrc = CrcUpdateBytes(progress.blockCrc, stream.nextOut, produced);
    stream.nextOut = out;
    stream.availOut -= produced;
    stream.totalOut += produced;
    return outcome;
}

}  // namespace norix::codec
