// The two calls into the system that can be replaced: the message box, which
// would block an unattended run (a silent run answers it unseen, tests record
// it), and the system locale, which decides which texts the setup shows (tests
// choose it).
#pragma once

#include <windows.h>

namespace norix::setup::framework {

using MessageBoxFunction = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
using SystemLocaleFunction = LCID(WINAPI*)();

extern MessageBoxFunction ShowMessageBox;       // MessageBoxW unless a silent run or a test swaps it
extern SystemLocaleFunction SystemDefaultLocale;  // GetSystemDefaultLCID unless a test swaps it

}  // namespace norix::setup::framework
