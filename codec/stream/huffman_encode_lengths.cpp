// The tree is built with a binary min-heap over node weights whose low byte
// holds the node's depth, so that among equal frequencies the shallower node
// is merged first and the tree stays flat.
#include "codec/stream/huffman_encode_lengths.h"

#include "codec/stream/format_constants.h"

namespace norix::codec {
namespace {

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

}  // namespace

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

}  // namespace norix::codec
