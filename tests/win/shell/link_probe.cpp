#include "link_probe.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

std::optional<LinkFields> ReadLink(const std::string& linkPath) {
    framework::ComApartment apartment;
    framework::ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IShellLinkA, link.PutVoid()))) {
        return std::nullopt;
    }
    framework::ComPtr<IPersistFile> file;
    if (FAILED(link.As(IID_IPersistFile, file))) return std::nullopt;
    wchar_t widePath[MAX_PATH] = {};
    if (!::MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH)) {
        return std::nullopt;
    }
    if (FAILED(file->Load(widePath, STGM_READ))) return std::nullopt;

    LinkFields fields;
    char text[1024] = {};
    link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
    fields.target = text;
    text[0] = '\0';
    link->GetArguments(text, sizeof text);
    fields.arguments = text;
    text[0] = '\0';
    link->GetWorkingDirectory(text, sizeof text);
    fields.workingDir = text;
    text[0] = '\0';
    link->GetDescription(text, sizeof text);
    fields.description = text;
    return fields;
}

}  // namespace norix::testing
