// The walk of the inverse transform. Following the links one at a time makes
// every step wait for the load of the step before, so a long block is cut into
// segments that start at fixed positions of the array and are walked several
// at a time: the loads of different segments overlap. Each segment ends where
// it reaches the start of another; its bytes go to chunks of the byte area,
// and once the segments are known to chain into one cycle through every
// position, the chunks are copied, in block order, over the dead position
// array. Anything else (a block whose links form several cycles) is walked
// again in one piece, exactly as a single walk of `length` steps would go, so
// a damaged block gives the same bytes either way.
#include <cstddef>
#include <cstring>

#include "codec/stream/block_decoder.h"

namespace norix::codec {

namespace {

constexpr int kLanes = 8;                       // segments walked at a time
constexpr int kSegments = 32;                   // segments of a long block
constexpr std::uint32_t kChunkBytes = 256;      // byte area chunks, aligned to their size
constexpr std::uint32_t kLaneWalkMinimum = 16384;  // shorter blocks take one walk

// A piece: a chunk of the byte area (12 bits), the bytes it holds (9 bits) and
// its segment (6 bits).
constexpr int kPieceLengthShift = 12;
constexpr int kPieceSegmentShift = 21;
static_assert(format::kMaxBlockSize * format::kBlockSizeUnit / kChunkBytes + 1 + kSegments < (1u << 12));
static_assert(kSegments <= 64 && kChunkBytes < 512 && kLanes <= kSegments);

std::uint32_t ChunkCount(std::uint32_t length) { return (length + kChunkBytes - 1) / kChunkBytes + kSegments; }

// Links: WideLinks or NarrowLinks (block_links.h).
template <class Links>
struct WalkArea {
    Links links;               // `length` linked positions
    std::uint8_t* bytes;       // where the block's bytes go: the start of the links' area
    std::uint32_t* pieces;     // ChunkCount(length) pieces, in the order they are filled
    std::uint8_t* chunks;      // the byte area: ChunkCount(length) chunks
};

// Copies `count` bytes in 16-byte steps, rounded up: the source chunk and the
// destination have room for the excess, which the next piece overwrites. A
// byte loop here would become a call to the C runtime.
void CopyRoundedUp(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) {
    struct Sixteen {
        std::uint64_t low, high;
    };
    for (std::uint32_t done = 0; done < count; done += 16) {
        Sixteen bytes;
        std::memcpy(&bytes, source + done, 16);
        std::memcpy(destination + done, &bytes, 16);
    }
}

struct Lane {
    std::uint32_t link;  // next entry to read
    std::uint8_t* out;   // next byte of the lane's chunk
    int segment;
};

// Steps every one of the N lanes in turn until one of them fills its chunk
// (returns its index, *full set) or reaches a segment start (its link is left
// on that start).
template <int N, class Links>
int RunLanes(const Links links, Lane* lanes, bool* full) {
    std::uint32_t link[N];
    std::uint8_t* out[N];
    for (int lane = 0; lane < N; ++lane) {
        link[lane] = lanes[lane].link;
        out[lane] = lanes[lane].out;
    }
    int stopped = -1;
    while (stopped < 0) {
        for (int lane = 0; lane < N; ++lane) {
            const std::uint32_t entry = links.Load(link[lane]);
            if (Links::Marked(entry)) {
                stopped = lane;
                *full = false;
                break;
            }
            *out[lane]++ = links.ByteOf(entry, link[lane]);
            link[lane] = Links::Next(entry);
            if ((reinterpret_cast<std::uintptr_t>(out[lane]) & (kChunkBytes - 1)) == 0) {
                stopped = lane;
                *full = true;
                break;
            }
        }
    }
    for (int lane = 0; lane < N; ++lane) {
        lanes[lane].link = link[lane];
        lanes[lane].out = out[lane];
    }
    return stopped;
}

template <class Links>
int RunSomeLanes(int active, const Links& links, Lane* lanes, bool* full) {
    static_assert(kLanes == 8);
    switch (active) {
    case 8: return RunLanes<8>(links, lanes, full);
    case 7: return RunLanes<7>(links, lanes, full);
    case 6: return RunLanes<6>(links, lanes, full);
    case 5: return RunLanes<5>(links, lanes, full);
    case 4: return RunLanes<4>(links, lanes, full);
    case 3: return RunLanes<3>(links, lanes, full);
    case 2: return RunLanes<2>(links, lanes, full);
    default: return RunLanes<1>(links, lanes, full);
    }
}

// The segments' pieces copied over the dead links in block order: from the
// first segment along the chain back to it. False when the segments do not
// chain into one cycle through all `length` positions.
template <class Links>
bool LayOutSegments(const WalkArea<Links>& area, std::uint32_t length, int count, const int* following,
                    const std::uint32_t* segmentLength, std::uint32_t pieceCount) {
    int order[kSegments];
    std::uint32_t total = 0;
    int segment = 0;
    for (int place = 0; place < count; ++place) {
        if (segment < 0 || (place > 0 && segment == 0)) return false;
        order[place] = segment;
        total += segmentLength[segment];
        segment = following[segment];
    }
    if (segment != 0 || total != length) return false;

    std::uint8_t* bytes = area.bytes;
    for (int place = 0; place < count; ++place) {
        for (std::uint32_t piece = 0; piece < pieceCount; ++piece) {
            const std::uint32_t entry = area.pieces[piece];
            if (static_cast<int>(entry >> kPieceSegmentShift) != order[place]) continue;
            const std::uint32_t size = (entry >> kPieceLengthShift) & 511;
            CopyRoundedUp(bytes, area.chunks + std::size_t{entry & 4095} * kChunkBytes, size);
            bytes += size;
        }
    }
    return true;
}

// The walk in segments; false when they do not chain into one cycle through
// all `length` positions (the segment starts are then left marked).
template <class Links>
bool WalkInLanes(WalkArea<Links>& area, std::uint32_t length, std::uint32_t first) {
    std::uint32_t starts[kSegments];
    int count = 0;
    starts[count++] = first;
    for (int segment = 1; segment < kSegments; ++segment) {
        const auto start = static_cast<std::uint32_t>(std::uint64_t{length} * segment / kSegments);
        if (start != first) starts[count++] = start;
    }
    for (int segment = 0; segment < count; ++segment) area.links.Mark(starts[segment]);

    int following[kSegments];
    std::uint32_t segmentLength[kSegments] = {};
    std::uint32_t pieceCount = 0;
    std::uint32_t chunksUsed = 0;

    const auto chunkOf = [&](const std::uint8_t* last) {
        return static_cast<std::uint32_t>(last - area.chunks) / kChunkBytes;
    };
    const auto record = [&](const Lane& lane, std::uint32_t bytes) {
        if (bytes == 0) return;
        area.pieces[pieceCount++] = chunkOf(lane.out - 1) | bytes << kPieceLengthShift |
                                    static_cast<std::uint32_t>(lane.segment) << kPieceSegmentShift;
        segmentLength[lane.segment] += bytes;
    };
    // A segment's first entry carries the mark that stops the others, so the
    // lane takes it before running.
    const auto launch = [&](Lane& lane, int segment) {
        lane.segment = segment;
        lane.out = area.chunks + std::size_t{chunksUsed++} * kChunkBytes;
        const std::uint32_t entry = area.links.Load(starts[segment]);
        *lane.out++ = area.links.ByteOf(entry, starts[segment]);
        lane.link = Links::Next(entry);
    };

    Lane lanes[kLanes];
    int active = 0;
    int launched = 0;
    while (active < kLanes && launched < count) launch(lanes[active++], launched++);
    while (active > 0) {
        bool full = false;
        const int index = RunSomeLanes(active, area.links, lanes, &full);
        Lane& lane = lanes[index];
        if (full) {
            record(lane, kChunkBytes);
            lane.out = area.chunks + std::size_t{chunksUsed++} * kChunkBytes;
            continue;
        }
        record(lane, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(lane.out) & (kChunkBytes - 1)));
        following[lane.segment] = -1;
        for (int segment = 0; segment < count; ++segment)
            if (starts[segment] == lane.link) following[lane.segment] = segment;
        if (launched < count) {
            launch(lane, launched++);
        } else {
            lane = lanes[--active];
        }
    }

    return LayOutSegments(area, length, count, following, segmentLength, pieceCount);
}

// One walk of `length` steps from `first`, marks ignored.
template <class Links>
void WalkInOneGo(const WalkArea<Links>& area, std::uint32_t length, std::uint32_t first) {
    std::uint32_t link = first;
    for (std::uint32_t taken = 0; taken < length; ++taken) {
        const std::uint32_t entry = area.links.Load(link);
        area.chunks[taken] = area.links.ByteOf(entry, link);
        link = Links::Next(entry);
    }
    CopyRoundedUp(area.bytes, area.chunks, length);
}

template <class Links>
void WalkFrom(WalkArea<Links> area, std::uint32_t length, std::uint32_t first) {
    if (length >= kLaneWalkMinimum && WalkInLanes(area, length, first)) return;
    WalkInOneGo(area, length, first);
}

}  // namespace

std::uint32_t BlockLinkWords(std::uint32_t maxLength, LinkLayout layout) {
    const std::size_t links =
        layout == LinkLayout::Narrow ? NarrowLinks::Words(maxLength) : WideLinks::Words(maxLength);
    return static_cast<std::uint32_t>(links) + ChunkCount(maxLength);
}

std::size_t BlockByteAreaSize(std::uint32_t maxLength) {
    // The walk's chunks of a full block, at least kSegments more than its
    // bytes take, and one more of room to align them.
    static_assert(kSegments * kChunkBytes >= kBlockBytesSlack);
    return (std::size_t{ChunkCount(maxLength)} + 1) * kChunkBytes;
}

std::uint8_t* AlignByteArea(void* area) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(area);
    return reinterpret_cast<std::uint8_t*>((address + kChunkBytes - 1) & ~std::uintptr_t{kChunkBytes - 1});
}

void BlockDecoder::Walk() {
    auto* const bytes = reinterpret_cast<std::uint8_t*>(positions_);
    if (layout_ == LinkLayout::Narrow) {
        const NarrowLinks links(positions_, maxBlockLength_, byteStarts_);
        WalkFrom(WalkArea<NarrowLinks>{links, bytes, positions_ + NarrowLinks::Words(maxBlockLength_), byteArea_},
                 symbols_.length, output_.link);
    } else {
        WalkFrom(WalkArea<WideLinks>{WideLinks{positions_}, bytes, positions_ + WideLinks::Words(maxBlockLength_),
                                     byteArea_},
                 symbols_.length, output_.link);
    }
}

}  // namespace norix::codec
