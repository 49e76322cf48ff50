/*
 * Looks for the main program by name in a snapshot of the processes, and for the updater by trying
 * to create its named mutex. Both names are built from the session's product, which must be filled
 * in first.
 */
#include "setup/ui/product_running.h"

#include <windows.h>
#include <tlhelp32.h>

#include "setup/framework/handles.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_session.h"

namespace norix::setup {

std::wstring UpdaterMutexName() { return Session().product.brandName + L"Update20070927CreatedByKestov"; }

bool IsProductRunning() {
    framework::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const std::wstring wanted = framework::UpperCase(Session().product.mainExeName);
    // A setup saved under the brand's executable name is not the product.
    const DWORD ownProcess = ::GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == 0 || entry.th32ProcessID == ownProcess) continue;
        // The kernel's pseudo-process is never the product, whatever the brand is called.
        const std::wstring name = entry.szExeFile;
        if (name == L"System") continue;
        if (framework::UpperCase(name) == wanted) return true;
    }
    return false;
}

bool IsUpdaterRunning() {
    const std::wstring name = UpdaterMutexName();
    HANDLE created = ::CreateMutexW(nullptr, FALSE, name.c_str());
    // Read before any other call can overwrite it: CreateMutexW also returns a handle when the
    // mutex already exists, and only this code tells the two cases apart.
    const DWORD error = ::GetLastError();
    framework::KernelHandle mutex(created);
    return error == ERROR_ALREADY_EXISTS;
}

}  // namespace norix::setup
