#include "formats/gbk_text.h"

namespace norix::formats {

std::string GbkTextProblem(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return "a zero byte at offset " + std::to_string(i);
        if (c < 0x80) continue;
        if (c == 0x80 || c == 0xFF) return "the byte at offset " + std::to_string(i) + " starts no GBK character";
        if (i + 1 >= text.size()) return "the text ends inside a GBK character";
        const unsigned char trail = static_cast<unsigned char>(text[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return "the byte at offset " + std::to_string(i - 1) + " starts no GBK character";
    }
    return {};
}

}  // namespace norix::formats
