// Fonts by name, height and character set, as form designs give them.
#pragma once

#include <windows.h>

#include <string>

namespace norix::setup::framework {

struct FontSpec {
    std::string name;           // ANSI bytes, e.g. the GBK name of the Chinese dialog font
    int height = -11;           // negative: character height in pixels, as in a design
    BYTE charset = DEFAULT_CHARSET;
};

// A font for `spec`, created once and kept until the process ends, so that
// every control showing it may hold the handle without owning it.
HFONT AcquireFont(const FontSpec& spec);

}  // namespace norix::setup::framework
