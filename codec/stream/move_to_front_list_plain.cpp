// The move-to-front list one entry at a time (MoveEntryToFront).
#include "codec/stream/move_to_front_list.h"

namespace norix::codec::mtf {
namespace {

class PlainList {
public:
    explicit PlainList(int count) {
        // With count 3 the list starts 0, 1, 2, 0xFF and so on; the filler lies behind the real
        // entries, so a search for a held symbol ends before it.
        for (int k = 0; k < 256; ++k) list_[k] = static_cast<unsigned char>(k < count ? k : 0xFF);
    }

    unsigned char Front() const { return list_[0]; }

    // The search has no end check, so x must be in the list.
    int MoveToFront(unsigned char x) { return MoveEntryToFront(list_, x); }

private:
    unsigned char list_[256];
};

}  // namespace

MoveToFrontOutput EncodePlain(const unsigned char* block, const std::uint32_t* position,
                              std::uint32_t length, const bool* used, unsigned char* symbols,
                              std::uint32_t* frequency) {
    return EncodeWith<PlainList>(block, position, length, used, symbols, frequency);
}

}  // namespace norix::codec::mtf
