// nxprobe: reports what an installation left in a Wine prefix, as seen from
// inside it, for the end-to-end tests and the demo. Each argument is one query:
//   lcid              the system default locale identifier, in decimal
//   folder:CSIDL      the path of a shell folder (CSIDL number)
//   link:PATH         a shell link's target, arguments, working folder, description
//   hkcr:KEY          the default value of HKEY_CLASSES_ROOT\KEY, or "(missing)"
//   open:DOCUMENT     opens a document the way the shell does ("open" verb)
//   shown:TEXT        TEXT (with \xNN escapes) as a window of this locale gives it
//                     back: through UTF-16 and back in the ANSI code page, escaped
// Prints one "name=value" line per fact; exits 1 at the first query it cannot answer.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool ShowFolder(int csidl) {
    char path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return false;
    std::printf("folder=%s\n", path);
    return true;
}

bool ShowLink(const std::string& linkPath) {
    IShellLinkA* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link))))
        return false;
    bool shown = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t widePath[MAX_PATH] = {};
        ::MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH);
        if (SUCCEEDED(file->Load(widePath, STGM_READ))) {
            char target[MAX_PATH] = {}, arguments[MAX_PATH] = {}, workingDir[MAX_PATH] = {},
                 description[MAX_PATH] = {};
            // Raw path: the target as stored, not resolved against the disk.
            link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
            link->GetArguments(arguments, MAX_PATH);
            link->GetWorkingDirectory(workingDir, MAX_PATH);
            link->GetDescription(description, MAX_PATH);
            std::printf("target=%s\nargs=%s\nworkdir=%s\ndescription=%s\n", target, arguments, workingDir,
                        description);
            shown = true;
        }
        file->Release();
    }
    link->Release();
    return shown;
}

bool ShowClassKey(const std::string& key) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        std::printf("value=(missing)\n");
        return true;
    }
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    const LONG result = ::RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(handle);
    if (result != ERROR_SUCCESS) std::printf("value=(no default value)\n");
    else std::printf("value=%s\ntype=%s\n", value, type == REG_SZ ? "REG_SZ" : "other");
    return true;
}

bool OpenDocument(const std::string& document) {
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    std::printf("opened=%s\n", result > 32 ? "yes" : "no");
    return result > 32;
}

std::string Unescape(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bytes += static_cast<char>(std::strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Window texts are kept in UTF-16: bytes that the ANSI code page cannot map
// come back changed, as they do from a real window of the setup.
bool ShowAsWindowText(const std::string& escaped) {
    const std::string bytes = Unescape(escaped);
    std::wstring wide(bytes.size() + 1, L'\0');
    const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                 &wide[0], static_cast<int>(wide.size()));
    std::string back(wideLength * 4 + 1, '\0');
    const int backLength = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &back[0],
                                                 static_cast<int>(back.size()), nullptr, nullptr);
    std::printf("shown=");
    for (int i = 0; i < backLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(back[i]);
        if (c >= 0x20 && c < 0x7F && c != '|' && c != '\\') std::printf("%c", c);
        else std::printf("\\x%02x", c);
    }
    std::printf("\n");
    return true;
}

bool Query(const std::string& query) {
    const size_t colon = query.find(':');
    const std::string verb = query.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : query.substr(colon + 1);
    if (verb == "lcid") return std::printf("lcid=%lu\n", ::GetSystemDefaultLCID()) > 0;
    if (verb == "folder") return ShowFolder(std::atoi(argument.c_str()));
    if (verb == "link") return ShowLink(argument);
    if (verb == "hkcr") return ShowClassKey(argument);
    if (verb == "open") return OpenDocument(argument);
    if (verb == "shown") return ShowAsWindowText(argument);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ::CoInitialize(nullptr);
    int status = 0;
    for (int i = 1; i < argc && status == 0; ++i) {
        if (!Query(argv[i])) {
            std::fprintf(stderr, "nxprobe: cannot answer \"%s\"\n", argv[i]);
            status = 1;
        }
        std::fflush(stdout);
    }
    ::CoUninitialize();
    return status;
}
