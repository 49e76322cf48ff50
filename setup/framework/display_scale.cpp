/*
 * Reads the screen's vertical DPI on first use and keeps it, so lengths are scaled by one
 * unchanging factor: at 144 DPI, 10 design pixels become 10 * 144 / 96 = 15.
 */
#include "setup/framework/display_scale.h"

#include <windows.h>

namespace norix::setup::framework {
namespace {

constexpr int kDesignDpi = 96;

int ReadDisplayDpi() {
    HDC screen = ::GetDC(nullptr);
    if (!screen) return kDesignDpi;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int DisplayDpi() {
    static const int dpi = ReadDisplayDpi();
    return dpi;
}

int ScaleToDisplay(int designPixels) { return ::MulDiv(designPixels, DisplayDpi(), kDesignDpi); }

}  // namespace norix::setup::framework
