// Checks of a window's layout against its design: a failure names the
// control and the measure that differs.
#pragma once

#include <windows.h>

#include "setup/framework/control.h"

namespace test_files {

// The control's bounds (relative to its parent's client area) are `expected`.
void ExpectBounds(const framework::Control& control, const framework::Bounds& expected);

// The window's client area is `width` by `height` pixels.
void ExpectClientSize(HWND window, int width, int height);

}  // namespace test_files
