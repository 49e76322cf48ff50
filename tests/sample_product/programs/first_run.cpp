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

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string MainExecutableName(const std::string& folder) {
    char main[MAX_PATH] = {};
    ::GetPrivateProfileStringA("brimset", "main", "", main, MAX_PATH, (folder + "default.inf").c_str());
    return main;
}

std::string DesktopFolder() {
    char path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path))) return "";
    return path;
}

void WriteLink(const std::string& target, const std::string& workingDir, const std::string& linkPath) {
    IShellLinkA* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link))))
        return;
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingDir.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t widePath[MAX_PATH] = {};
        ::MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH);
        file->Save(widePath, TRUE);
        file->Release();
    }
    link->Release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    norix::testing::LogStart();
    const std::string folder = FolderOf(norix::testing::OwnPath());
    const std::string main = MainExecutableName(folder);
    const std::string desktop = DesktopFolder();
    if (main.size() <= 4 || desktop.empty()) return 0;
    const std::string brand = main.substr(0, main.size() - 4);
    ::CoInitialize(nullptr);
    WriteLink(folder + main, folder, desktop + "\\" + brand + ".lnk");
    ::CoUninitialize();
    return 0;
}
