// Texts in the GBK code page, as the language files, profiles and archive
// names store them, converted by the host's iconv (native tests only).
#pragma once

#include <string>

namespace norix::testing {

// The GBK bytes of a UTF-8 text; throws std::runtime_error when a character
// has no GBK form.
std::string ToGbk(const std::string& utf8);

}  // namespace norix::testing
