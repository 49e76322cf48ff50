#include "setup/startup/single_copy.h"

#include <windows.h>

namespace norix::setup {

const wchar_t kSingleCopyMutexName[] = L"Global\\NORIXInstall.PhoneSetupTemp";

SingleCopy::SingleCopy() : mutex_(::CreateMutexW(nullptr, FALSE, kSingleCopyMutexName)) {
    const DWORD error = ::GetLastError();
    // A copy of another user holds a mutex this user may not open.
    if (error == ERROR_ALREADY_EXISTS || (!mutex_ && error == ERROR_ACCESS_DENIED)) onlyCopy_ = false;
}

}  // namespace norix::setup
