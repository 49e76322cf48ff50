// What nxmeasure.dll and the driver agree on: the message that asks a control
// to be measured, and the window properties that carry the answer back. Window
// properties are readable from every process, unlike the font handle itself.
#pragma once

#include <windows.h>

#include <cstdint>

namespace norix::testing::measure {

// Registered (RegisterWindowMessageW) and sent to the control; the hook on the
// control's thread sees it before the control does.
constexpr wchar_t kMessageName[] = L"NorixDriverMeasureText";
// The text's extent, the client area's size and, as the width of a size, the
// number of the text's characters that the font has no glyph for; each as
// PackSize gives it.
constexpr wchar_t kTextProperty[] = L"NorixDriverTextExtent";
constexpr wchar_t kClientProperty[] = L"NorixDriverClientSize";
constexpr wchar_t kMissingGlyphsProperty[] = L"NorixDriverMissingGlyphs";

// A size as a property value: never null, so that a missing answer shows.
inline HANDLE PackSize(SIZE size) {
    const std::uintptr_t packed = (static_cast<std::uintptr_t>(size.cx) & 0x7FFF) |
                                  ((static_cast<std::uintptr_t>(size.cy) & 0x7FFF) << 15) | (1u << 30);
    return reinterpret_cast<HANDLE>(packed);
}
inline SIZE UnpackSize(HANDLE value) {
    const std::uintptr_t packed = reinterpret_cast<std::uintptr_t>(value);
    return SIZE{static_cast<LONG>(packed & 0x7FFF), static_cast<LONG>((packed >> 15) & 0x7FFF)};
}

}  // namespace norix::testing::measure
