// Checks of a window's layout against its design: a failure names the
// control and the measure that differs.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "setup/framework/control.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

// The control's bounds (relative to its parent's client area) are `expected`.
void ExpectBounds(const framework::Control& control, const framework::Bounds& expected);

struct DesignedBounds {
    const framework::Control* control;
    framework::Bounds bounds;
};
// Every control of a window's design has its designed bounds.
void ExpectLayout(std::initializer_list<DesignedBounds> layout);

// The window's client area is `width` by `height` pixels.
void ExpectClientSize(HWND window, int width, int height);

}  // namespace norix::testing
