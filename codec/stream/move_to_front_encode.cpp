#include "codec/stream/move_to_front_encode.h"

#include "codec/stream/format_constants.h"

namespace norix::codec {
namespace {

class SymbolSink {
public:
    SymbolSink(unsigned char* symbols, std::uint32_t* frequency)
        : symbols_(symbols), frequency_(frequency) {}

    void Emit(std::uint16_t symbol) {
        std::memcpy(symbols_ + 2 * static_cast<std::size_t>(count_), &symbol, sizeof symbol);
        ++count_;
        ++frequency_[symbol];
    }

    // A run of z front bytes: the digits of z in bijective base 2, least
    // significant first (RUNA = 1, RUNB = 2).
    void EmitZeroRun(std::uint32_t z) {
        std::uint32_t r = z - 1;
        for (;;) {
            Emit((r & 1) ? format::kRunB : format::kRunA);
            if (r < 2) break;
            r = (r - 2) / 2;
        }
    }

    std::uint32_t Count() const { return count_; }

private:
    unsigned char* symbols_;
    std::uint32_t* frequency_;
    std::uint32_t count_ = 0;
};

}  // namespace

MoveToFrontOutput MoveToFrontEncode(const unsigned char* block, const std::uint32_t* position,
                                    std::uint32_t length, const bool* used,
                                    unsigned char* symbols, std::uint32_t* frequency) {
    unsigned char byteToSymbol[256];
    int usedCount = 0;
    for (int v = 0; v < 256; ++v)
        if (used[v]) byteToSymbol[v] = static_cast<unsigned char>(usedCount++);
    const int endOfBlock = usedCount + 1;
    for (int s = 0; s <= endOfBlock; ++s) frequency[s] = 0;

    unsigned char list[256];
    for (int k = 0; k < usedCount; ++k) list[k] = static_cast<unsigned char>(k);

    SymbolSink sink(symbols, frequency);
    std::uint32_t zeros = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t p = position[i];
        const unsigned char x = byteToSymbol[block[p == 0 ? length - 1 : p - 1]];
        if (list[0] == x) {
            ++zeros;
            continue;
        }
        if (zeros > 0) {
            sink.EmitZeroRun(zeros);
            zeros = 0;
        }
        int j = 1;
        if (list[1] == x) {
            list[1] = list[0];  // the most common case, without a search
        } else {
            const auto* found =
                static_cast<const unsigned char*>(std::memchr(list + 2, x, usedCount - 2));
            j = static_cast<int>(found - list);
            std::memmove(list + 1, list, static_cast<std::size_t>(j));
        }
        list[0] = x;
        sink.Emit(static_cast<std::uint16_t>(j + 1));
    }
    if (zeros > 0) sink.EmitZeroRun(zeros);
    sink.Emit(static_cast<std::uint16_t>(endOfBlock));
    return {usedCount + 2, sink.Count()};
}

}  // namespace norix::codec
