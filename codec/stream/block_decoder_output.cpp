// The inverse block-sorting transform and the output of a block. The
// transform links each position to the position that holds the byte that
// follows it in the original block, in one of the layouts of block_links.h;
// the walk along those links (block_decoder_walk.cpp) lays the block's bytes
// out in order, and the output undoes randomisation and expands the first
// run-length stage, all in locals so that the loop stays tight.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "codec/stream/block_decoder.h"
#include "bytes/byte_order.h"
#include "codec/stream/codec_stream.h"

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

// Bytes looked at once for a stretch with no run of four equal bytes.
constexpr std::uint32_t kPlainStretch = 6;

// Bytes at the start of a stretch that can be copied at once, and how many
// equal bytes end them (1 to 3); none when fewer than three.
struct PlainStretch {
    unsigned bytes;
    unsigned trailing;
};

// For the kPlainStretch bytes at `p` (with the three before them readable):
// the bytes before the first place where four equal bytes in a row may end.
// Byte k of the XOR of the two loads is zero where p[k - 3] equals p[k - 2];
// three such pairs in a row make a run of four ending at p[k].
inline PlainStretch PlainStretchAt(const std::uint8_t* p) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t differ = LoadLittleEndian64(p - 3) ^ LoadLittleEndian64(p - 2);
    // 0x80 in every byte where the two loads agree.
    const std::uint64_t equal = ~(((differ & kLow7) + kLow7) | differ | kLow7);
    const std::uint64_t runEnds = equal & (equal >> 8) & (equal >> 16) & 0x0000808080808080ull;
    // With `bytes` copied, p[bytes - 2] equals p[bytes - 1] where byte
    // bytes + 1 of `equal` is set, and p[bytes - 3] equals p[bytes - 2]
    // where byte bytes is.
    const auto trailing = [equal](unsigned bytes) {
        const unsigned lastPair = static_cast<unsigned>(equal >> (8 * bytes + 15)) & 1;
        const unsigned pairBefore = static_cast<unsigned>(equal >> (8 * bytes + 7)) & 1;
        return 1 + lastPair + (lastPair & pairBefore);
    };
    if (runEnds == 0) return {kPlainStretch, trailing(kPlainStretch)};
    if ((runEnds & 0x808080u) != 0) return {0, 0};
    const unsigned bytes = (runEnds & 0x80000000u) != 0 ? 3 : (runEnds & 0x8000000000ull) != 0 ? 4 : 5;
    return {bytes, trailing(bytes)};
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

// The output stage over a block's walked bytes, its position in locals so
// that the loops stay tight.
template <bool kRandomised>
class Expansion {
public:
    Expansion(const std::uint8_t* bytes, std::uint32_t length, const OutputProgress& progress, unsigned char* out,
              unsigned char* end)
        : bytes_(bytes), length_(length), out_(out), end_(end), taken_(progress.taken),
          pending_(progress.pendingCopies), runByte_(progress.runByte), runCount_(progress.runCount),
          mask_(progress.mask) {}

    EmitOutcome Run() {
        for (;;) {
            if (pending_ == 0) PutRoomy();
            if (pending_ != 0) {
                const std::uint32_t copies = std::min<std::uint32_t>(pending_, static_cast<std::uint32_t>(end_ - out_));
                FillRun(out_, copies, runByte_);
                out_ += copies;
                pending_ -= copies;
                if (pending_ != 0) return EmitOutcome::NeedSpace;
            }
            if (taken_ == length_) {
                // Four equal bytes must be followed by their count byte.
                return runCount_ == format::kRunLengthThreshold ? EmitOutcome::Failed : EmitOutcome::BlockDone;
            }
            // A count byte after four equal bytes may be 0 and write nothing, so
            // it is taken even when the output is full: a block that ends there
            // then finishes at exactly its size.
            if (out_ == end_ && runCount_ != format::kRunLengthThreshold) return EmitOutcome::NeedSpace;

            const std::uint8_t value = TakeByte();
            if (TakeRunLengthByte(value, runByte_, runCount_)) {
                pending_ = value;
                continue;
            }
            *out_++ = value;
        }
    }

    unsigned char* Out() const { return out_; }

    void Save(OutputProgress& progress) const {
        progress.taken = taken_;
        progress.pendingCopies = pending_;
        progress.runByte = runByte_;
        progress.runCount = runCount_;
        progress.mask = mask_;
    }

private:
    // The next byte of the block, randomisation undone.
    std::uint8_t TakeByte() {
        std::uint8_t value = bytes_[taken_];
        if (kRandomised) value ^= mask_.Next();
        ++taken_;
        return value;
    }

    // While the space left holds any run the next byte can start (four bytes
    // and a count of up to 255), the bytes go out without the checks of the
    // careful loop in Run.
    void PutRoomy() {
        unsigned char* const roomy = end_ - std::min<std::ptrdiff_t>(end_ - out_, kLongestRun);
        while (out_ < roomy && taken_ != length_) {
            if (!kRandomised) {
                PutPlainStretches(roomy);
                if (out_ >= roomy || taken_ == length_) break;
            }
            const std::uint8_t value = TakeByte();
            if (TakeRunLengthByte(value, runByte_, runCount_)) {
                FillRun(out_, value, runByte_);
                out_ += value;
                continue;
            }
            *out_++ = value;
        }
    }

    // Stretches of up to kPlainStretch bytes copied at once while no run of
    // four ends among them.
    void PutPlainStretches(unsigned char* const roomy) {
        while (runCount_ != format::kRunLengthThreshold && taken_ >= 3 && length_ - taken_ >= kPlainStretch &&
               out_ < roomy) {
            const PlainStretch stretch = PlainStretchAt(bytes_ + taken_);
            if (stretch.bytes == 0) break;
            std::memcpy(out_, bytes_ + taken_, 4);
            std::memcpy(out_ + 4, bytes_ + taken_ + 4, kPlainStretch - 4);
            out_ += stretch.bytes;
            taken_ += stretch.bytes;
            runByte_ = bytes_[taken_ - 1];
            runCount_ = static_cast<int>(stretch.trailing);
        }
    }

    const std::uint8_t* const bytes_;
    const std::uint32_t length_;
    unsigned char* out_;
    unsigned char* const end_;
    std::uint32_t taken_;
    std::uint32_t pending_;
    std::uint8_t runByte_;
    int runCount_;
    RandomisationMask mask_;
};

template <bool kRandomised>
EmitOutcome ExpandBytes(const std::uint8_t* bytes, std::uint32_t length, OutputProgress& progress,
                        unsigned char*& out, unsigned char* const end) {
    Expansion<kRandomised> expansion(bytes, length, progress, out, end);
    const EmitOutcome outcome = expansion.Run();
    out = expansion.Out();
    expansion.Save(progress);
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

// The block's bytes in `lanes` parts, the last taking the rest of `length`.
struct LaneParts {
    int lanes;
    std::uint32_t part;
    std::uint32_t starts[kLinkLanes][256];  // each lane's next place for each value
};

// Counts each part's bytes and sets `byteStarts` (each value's first place in
// the sorted order, then `length`) and each lane's starts from them.
void CountParts(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* byteStarts, LaneParts& parts) {
    parts.lanes = length >= kLaneLinkMinimum ? kLinkLanes : 1;
    parts.part = length / static_cast<std::uint32_t>(parts.lanes);
    std::uint32_t counts[kLinkLanes][256] = {};
    for (int lane = 0; lane < parts.lanes; ++lane) {
        const std::uint8_t* end = lane + 1 == parts.lanes ? bytes + length : bytes + (lane + 1) * parts.part;
        CountBytes(bytes + lane * parts.part, end, counts[lane]);
    }
    std::uint32_t sum = 0;
    for (int value = 0; value < 256; ++value) {
        byteStarts[value] = sum;
        for (int lane = 0; lane < parts.lanes; ++lane) {
            parts.starts[lane][value] = sum;
            sum += counts[lane][value];
        }
    }
    byteStarts[256] = sum;
}

template <class Links>
void LinkInOrder(const std::uint8_t* bytes, std::uint32_t length, LaneParts& parts, Links links) {
    links.PrepareBlock(length);
    std::uint32_t i = 0;
    if (parts.lanes == kLinkLanes) {
        const std::uint32_t part = parts.part;
        for (; i < part; ++i) {
            for (int lane = 0; lane < kLinkLanes; ++lane) {
                const std::uint32_t at = i + lane * part;
                const std::uint8_t value = bytes[at];
                links.Link(parts.starts[lane][value]++, at, value);
            }
        }
        i = kLinkLanes * part;
    }
    // The last lane's tail, beyond its equal part, or the one lane's block.
    std::uint32_t* const start = parts.starts[parts.lanes - 1];
    for (; i < length; ++i) {
        const std::uint8_t value = bytes[i];
        links.Link(start[value]++, i, value);
    }
}

}  // namespace

int BlockDecoder::LinkPositions() {
    const std::uint32_t length = symbols_.length;
    if (originPointer_ >= length) return CodecDataError;

    // The counts sum to `length`, so every start stays inside the block.
    LaneParts parts;
    CountParts(byteArea_, length, byteStarts_, parts);
    // Each position is linked to from the place its byte takes in the sorted
    // order. Wide links keep the byte at that place too, so that a walk from
    // the origin pointer reads the byte it emits and the next link in one
    // load; narrow links find it from byteStarts.
    if (layout_ == LinkLayout::Narrow) {
        LinkInOrder(byteArea_, length, parts, NarrowLinks(positions_, maxBlockLength_, byteStarts_));
    } else {
        LinkInOrder(byteArea_, length, parts, WideLinks{positions_});
    }

    output_ = OutputProgress{};
    output_.link = originPointer_;
    output_.mask.Reset();
    return CodecOk;
}

EmitOutcome ExpandWalkedBytes(const std::uint8_t* bytes, std::uint32_t length, bool randomised,
                              OutputProgress& progress, unsigned char*& out, unsigned char* end) {
    return randomised ? ExpandBytes<true>(bytes, length, progress, out, end)
                      : ExpandBytes<false>(bytes, length, progress, out, end);
}

}  // namespace norix::codec
