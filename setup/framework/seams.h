// The two calls into the system that tests replace: message boxes would block
// an unattended run, and the locale decides which texts the setup shows.
#pragma once

#include <windows.h>

namespace norix::setup::framework {

using MessageBoxFunction = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
using SystemLocaleFunction = LCID(WINAPI*)();

extern MessageBoxFunction ShowMessageBox;       // MessageBoxW unless a test swaps it
extern SystemLocaleFunction SystemDefaultLocale;  // GetSystemDefaultLCID unless a test swaps it

}  // namespace norix::setup::framework
