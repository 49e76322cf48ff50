// bin\First.exe of the sample product: the product's first-run program. Like a
// real product it puts the brand's desktop shortcut in place, here pointing at
// the executable inside bin; the setup waits for such a shortcut and then points
// it at the installed main executable. The brand comes from the default.inf
// beside this program, which the setup has rewritten to name the brand.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "start_log.h"

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

std::wstring MainExecutableName(const std::wstring& folder) {
    wchar_t main[MAX_PATH] = {};
    ::GetPrivateProfileStringW(L"brimset", L"main", L"", main, MAX_PATH, (folder + L"default.inf").c_str());
    return main;
}

std::wstring DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path))) return L"";
    return path;
}

void WriteLink(const std::wstring& target, const std::wstring& workingDir, const std::wstring& linkPath) {
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return;
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingDir.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        file->Save(linkPath.c_str(), TRUE);
        file->Release();
    }
    link->Release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    norix::testing::LogStart();
    const std::wstring folder = FolderOf(norix::testing::OwnPath());
    const std::wstring main = MainExecutableName(folder);
    const std::wstring desktop = DesktopFolder();
    if (main.size() <= 4 || desktop.empty()) return 0;
    const std::wstring brand = main.substr(0, main.size() - 4);
    ::CoInitialize(nullptr);
    WriteLink(folder + main, folder, desktop + L"\\" + brand + L".lnk");
    ::CoUninitialize();
    return 0;
}
