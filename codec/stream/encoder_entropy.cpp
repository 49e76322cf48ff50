// The entropy stage: move-to-front coding (its loop in move_to_front_list.h,
// run over the plain list or its SSE2 twin), Huffman code lengths and the
// choice of the tables.
#include "codec/stream/encoder_entropy.h"

#include "codec/stream/move_to_front_list.h"
#include "codec/stream/simd_dispatch.h"

namespace norix::codec {
namespace {

// Code lengths: the tree is built with a binary min-heap over node weights
// whose low byte holds the node's depth, so that among equal frequencies the
// shallower node is merged first and the tree stays flat.
constexpr int kMaxNodes = 2 * format::kMaxAlphabetSize;

std::uint32_t DepthOf(std::uint32_t weight) { return weight & 0xFFu; }
std::uint32_t FrequencyPart(std::uint32_t weight) { return weight & 0xFFFFFF00u; }

std::uint32_t MergedWeight(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t da = DepthOf(a), db = DepthOf(b);
    return (FrequencyPart(a) + FrequencyPart(b)) | (1 + (da > db ? da : db));
}

// Each heap entry carries its node's weight beside the node number, so the
// sifts compare without looking the weight up; only weights are compared.
class NodeHeap {
public:
    NodeHeap() {
        heap_[0] = 0;  // sentinel: weight 0, below every real node
    }

    int Size() const { return size_; }

    void Insert(int node, std::uint32_t weight) {
        const std::uint64_t entry = Entry(node, weight);
        int z = ++size_;
        while (weight < WeightOf(heap_[z >> 1])) {
            heap_[z] = heap_[z >> 1];
            z >>= 1;
        }
        heap_[z] = entry;
    }

    int TakeTop() {
        const int top = NodeOf(heap_[1]);
        const std::uint64_t moving = heap_[size_--];
        const std::uint32_t movingWeight = WeightOf(moving);
        int z = 1;
        for (;;) {
            int y = z << 1;
            if (y > size_) break;
            if (y < size_ && WeightOf(heap_[y + 1]) < WeightOf(heap_[y])) ++y;
            if (movingWeight < WeightOf(heap_[y])) break;
            heap_[z] = heap_[y];
            z = y;
        }
        heap_[z] = moving;
        return top;
    }

private:
    static std::uint64_t Entry(int node, std::uint32_t weight) {
        return std::uint64_t{weight} << 32 | static_cast<std::uint32_t>(node);
    }
    static std::uint32_t WeightOf(std::uint64_t entry) { return static_cast<std::uint32_t>(entry >> 32); }
    static int NodeOf(std::uint64_t entry) { return static_cast<int>(entry & 0xFFFFFFFFu); }

    std::uint64_t heap_[format::kMaxAlphabetSize + 2];
    int size_ = 0;
};

// Lengths of the initial tables: cheap inside a table's symbol range,
// expensive outside it, so the first grouping splits by symbol range.
constexpr unsigned char kInitialInside = 0;
constexpr unsigned char kInitialOutside = 15;

// Splits the alphabet into tableCount ranges of about equal frequency.
void SetInitialTables(std::uint32_t symbolCount, int alphabetSize,
                      const std::uint32_t* symbolFrequency, HuffmanTables& tables) {
    const int tableCount = tables.tableCount;
    std::memset(tables.length, kInitialOutside, sizeof tables.length);
    int parts = tableCount;
    std::uint32_t remaining = symbolCount;
    int gs = 0;
    while (parts > 0) {
        const std::uint32_t target = remaining / static_cast<std::uint32_t>(parts);
        int ge = gs - 1;
        std::uint32_t sum = 0;
        while (sum < target && ge < alphabetSize - 1) {
            ++ge;
            sum += symbolFrequency[ge];
        }
        if (ge > gs && parts != tableCount && parts != 1 && (tableCount - parts) % 2 == 1) {
            sum -= symbolFrequency[ge];
            --ge;
        }
        unsigned char* length = tables.length[parts - 1];
        for (int v = 0; v < alphabetSize; ++v)
            length[v] = (v >= gs && v <= ge) ? kInitialInside : kInitialOutside;
        --parts;
        gs = ge + 1;
        remaining -= sum;
    }
}

// The lengths of all tables for one symbol, as 16-bit lanes: tables 0-3 in
// the first word, 4-5 in the second. A group's cost per table is at most
// 50 x 20, so the lanes never carry into each other.
struct PackedLengths {
    std::uint64_t low[format::kMaxAlphabetSize];
    std::uint64_t high[format::kMaxAlphabetSize];
};

void PackLengths(const HuffmanTables& tables, int alphabetSize, PackedLengths& packed) {
    for (int v = 0; v < alphabetSize; ++v) {
        std::uint64_t lanes[format::kMaxTables] = {};
        for (int t = 0; t < tables.tableCount; ++t) lanes[t] = tables.length[t][v];
        packed.low[v] = lanes[0] | lanes[1] << 16 | lanes[2] << 32 | lanes[3] << 48;
        packed.high[v] = lanes[4] | lanes[5] << 16;
    }
}

// Assigns each group the table that codes it in the fewest bits (the lowest
// table number on ties) and counts the group's symbols for that table.
void SelectTables(const unsigned char* symbols, std::uint32_t symbolCount, int alphabetSize,
                  HuffmanTables& tables) {
    static_assert(format::kMaxTables <= 6, "costs are packed into six 16-bit lanes");
    PackedLengths packed;
    PackLengths(tables, alphabetSize, packed);
    std::memset(tables.frequency, 0, sizeof tables.frequency);

    std::uint32_t selectors = 0;
    for (std::uint32_t gs = 0; gs < symbolCount; gs += format::kGroupSize) {
        std::uint32_t ge = gs + format::kGroupSize - 1;
        if (ge >= symbolCount) ge = symbolCount - 1;
        std::uint64_t low = 0, high = 0;
        for (std::uint32_t i = gs; i <= ge; ++i) {
            const std::uint16_t s = LoadSymbol(symbols, i);
            low += packed.low[s];
            high += packed.high[s];
        }
        std::uint32_t cost[format::kMaxTables] = {
            static_cast<std::uint32_t>(low & 0xFFFF),  static_cast<std::uint32_t>(low >> 16 & 0xFFFF),
            static_cast<std::uint32_t>(low >> 32 & 0xFFFF), static_cast<std::uint32_t>(low >> 48),
            static_cast<std::uint32_t>(high & 0xFFFF), static_cast<std::uint32_t>(high >> 16 & 0xFFFF)};
        int best = 0;
        for (int t = 1; t < tables.tableCount; ++t)
            if (cost[t] < cost[best]) best = t;
        tables.selector[selectors++] = static_cast<unsigned char>(best);
        std::uint32_t* frequency = tables.frequency[best];
        for (std::uint32_t i = gs; i <= ge; ++i) ++frequency[LoadSymbol(symbols, i)];
    }
    tables.selectorCount = selectors;
}

void EncodeSelectorsMoveToFront(HuffmanTables& tables) {
    unsigned char list[format::kMaxTables];
    for (int t = 0; t < tables.tableCount; ++t) list[t] = static_cast<unsigned char>(t);
    for (std::uint32_t g = 0; g < tables.selectorCount; ++g) {
        tables.selectorMtf[g] = static_cast<unsigned char>(mtf::MoveEntryToFront(list, tables.selector[g]));
    }
}

}  // namespace

MoveToFrontOutput MoveToFrontEncode(const unsigned char* block, const std::uint32_t* position,
                                    std::uint32_t length, const bool* used,
                                    unsigned char* symbols, std::uint32_t* frequency) {
    return UseSse2() ? mtf::EncodeSse2(block, position, length, used, symbols, frequency)
                     : mtf::EncodePlain(block, position, length, used, symbols, frequency);
}

void BuildCodeLengths(unsigned char* lengths, const std::uint32_t* frequency, int alphabetSize,
                      int maxLength) {
    // Nodes 1 .. alphabetSize are the leaves; parents follow. Node 0 is the
    // heap sentinel.
    std::uint32_t weight[kMaxNodes];
    int parent[kMaxNodes];
    for (int i = 0; i < alphabetSize; ++i)
        weight[i + 1] = (frequency[i] == 0 ? 1u : frequency[i]) << 8;

    for (;;) {
        NodeHeap heap;
        int nodes = alphabetSize;
        for (int i = 1; i <= alphabetSize; ++i) {
            parent[i] = -1;
            heap.Insert(i, weight[i]);
        }
        while (heap.Size() > 1) {
            const int n1 = heap.TakeTop();
            const int n2 = heap.TakeTop();
            ++nodes;
            parent[n1] = parent[n2] = nodes;
            weight[nodes] = MergedWeight(weight[n1], weight[n2]);
            parent[nodes] = -1;
            heap.Insert(nodes, weight[nodes]);
        }

        // A parent is always created after its children, so one sweep from
        // the root down gives every node its number of ancestors.
        int depth[kMaxNodes];
        depth[nodes] = 0;
        for (int k = nodes - 1; k >= 1; --k) depth[k] = depth[parent[k]] + 1;
        bool tooLong = false;
        for (int i = 1; i <= alphabetSize; ++i) {
            lengths[i - 1] = static_cast<unsigned char>(depth[i]);
            if (depth[i] > maxLength) tooLong = true;
        }
        if (!tooLong) return;

        // Flatten the distribution; the end-of-block symbol (the last leaf)
        // keeps its weight.
        for (int i = 1; i < alphabetSize; ++i) weight[i] = (1 + (weight[i] >> 8) / 2) << 8;
    }
}

int TableCountFor(std::uint32_t symbolCount) {
    if (symbolCount < 200) return 2;
    if (symbolCount < 600) return 3;
    if (symbolCount < 1200) return 4;
    if (symbolCount < 2400) return 5;
    return 6;
}

void AssignCanonicalCodes(const unsigned char* length, int alphabetSize, std::uint32_t* code) {
    int minLength = 32, maxLength = 0;
    for (int v = 0; v < alphabetSize; ++v) {
        if (length[v] > maxLength) maxLength = length[v];
        if (length[v] < minLength) minLength = length[v];
    }
    std::uint32_t next = 0;
    for (int n = minLength; n <= maxLength; ++n) {
        for (int v = 0; v < alphabetSize; ++v)
            if (length[v] == n) code[v] = next++;
        next <<= 1;
    }
}

void ChooseTables(const unsigned char* symbols, std::uint32_t symbolCount, int alphabetSize,
                  const std::uint32_t* symbolFrequency, HuffmanTables& tables) {
    tables.tableCount = TableCountFor(symbolCount);
    SetInitialTables(symbolCount, alphabetSize, symbolFrequency, tables);
    for (int iteration = 0; iteration < format::kHuffmanIterations; ++iteration) {
        SelectTables(symbols, symbolCount, alphabetSize, tables);
        for (int t = 0; t < tables.tableCount; ++t)
            BuildCodeLengths(tables.length[t], tables.frequency[t], alphabetSize,
                             format::kMaxCodeLength);
    }
    EncodeSelectorsMoveToFront(tables);
    for (int t = 0; t < tables.tableCount; ++t)
        AssignCanonicalCodes(tables.length[t], alphabetSize, tables.code[t]);
}

}  // namespace norix::codec
