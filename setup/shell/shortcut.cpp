#include "setup/shell/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "setup/common/install_log.h"
#include "setup/framework/handles.h"

namespace norix::setup {

bool CreateShortcut(const std::wstring& target, const std::wstring& arguments,
                    const std::wstring& workingDir, const std::wstring& linkPath,
                    const std::wstring& description, bool* saved) {
    if (saved != nullptr) *saved = false;
    // Declared in this order so that the file interface is released before
    // the link, and both before the library is uninitialised.
    framework::ComApartment apartment;
    framework::ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IShellLinkW, link.PutVoid()))) {
        return false;
    }
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    link->SetDescription(description.c_str());
    link->SetWorkingDirectory(workingDir.c_str());

    framework::ComPtr<IPersistFile> file;
    if (FAILED(link.As(IID_IPersistFile, file))) return false;
    const bool written = !linkPath.empty() && SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
    if (saved != nullptr) *saved = written;
    LogLine({written ? L"link: " : L"failed: link ", linkPath, L" -> ", target});
    return true;
}

}  // namespace norix::setup
