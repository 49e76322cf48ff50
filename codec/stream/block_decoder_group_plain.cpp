// The plain twin of the group loop: the list's front in two words.
#include "codec/stream/block_decoder_group.h"

namespace norix::codec::symbols {

SymbolStep WholeGroupPlain(const HuffmanDecodeTable& table, int endOfBlock, GroupBits& group, SymbolOutput& output,
                           std::uint8_t* list, int& left) {
    return WholeGroupWith<FrontList>(table, endOfBlock, group, output, list, left);
}

}  // namespace norix::codec::symbols
