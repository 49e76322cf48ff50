#include "setup/shell/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "setup/framework/handles.h"

namespace norix::setup {

namespace {

// IPersistFile takes the file name in UTF-16; our paths are in the ANSI code
// page. Zero-terminated, empty when there is nothing to convert. (A vector, not
// a std::wstring: the runtime's wide string would add 35 KB to the stub.)
std::vector<wchar_t> WideFromAnsi(const std::string& text) {
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::vector<wchar_t> wide(static_cast<size_t>(length) + 1, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

}  // namespace

bool CreateShortcut(const std::string& target, const std::string& arguments,
                    const std::string& workingDir, const std::string& linkPath,
                    const std::string& description, bool* saved) {
    if (saved != nullptr) *saved = false;
    // Declared in this order so that the file interface is released before
    // the link, and both before the library is uninitialised.
    framework::ComApartment apartment;
    framework::ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IShellLinkA, link.PutVoid()))) {
        return false;
    }
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    link->SetDescription(description.c_str());
    link->SetWorkingDirectory(workingDir.c_str());

    framework::ComPtr<IPersistFile> file;
    if (FAILED(link.As(IID_IPersistFile, file))) return false;
    const std::vector<wchar_t> widePath = WideFromAnsi(linkPath);
    const bool written = !widePath.empty() && SUCCEEDED(file->Save(widePath.data(), TRUE));
    if (saved != nullptr) *saved = written;
    return true;
}

}  // namespace norix::setup
