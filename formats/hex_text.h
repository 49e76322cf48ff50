// "0x" and a value in upper-case hex digits, as the formats' messages name
// bytes and codes. By hand rather than with printf, which would bring the C
// library's whole formatter into the setup that links these units.
#pragma once

#include <cstdint>
#include <string>

namespace norix::formats {

// At least `digits` digits, more where the value needs them: HexText(0x4C, 2) is "0x4C".
inline std::string HexText(std::uint32_t value, std::size_t digits) {
    const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0 || text.size() < digits);
    return "0x" + text;
}

}  // namespace norix::formats
