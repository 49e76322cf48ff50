#include "link_probe.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

std::optional<LinkFields> ReadLink(const std::wstring& linkPath) {
    framework::ComApartment apartment;
    framework::ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IShellLinkW, link.PutVoid()))) {
        return std::nullopt;
    }
    framework::ComPtr<IPersistFile> file;
    if (FAILED(link.As(IID_IPersistFile, file))) return std::nullopt;
    if (FAILED(file->Load(linkPath.c_str(), STGM_READ))) return std::nullopt;

    LinkFields fields;
    wchar_t text[1024] = {};
    link->GetPath(text, 1024, nullptr, SLGP_RAWPATH);
    fields.target = text;
    // The item list is what the shell follows; Wine keeps the raw path in the
    // link only in the ANSI code page.
    framework::ItemIdList target;
    wchar_t resolved[MAX_PATH] = {};
    if (SUCCEEDED(link->GetIDList(target.Put())) && target && ::SHGetPathFromIDListW(target.Get(), resolved)) {
        fields.target = resolved;
    }
    text[0] = L'\0';
    link->GetArguments(text, 1024);
    fields.arguments = text;
    text[0] = L'\0';
    link->GetWorkingDirectory(text, 1024);
    fields.workingDir = text;
    text[0] = L'\0';
    link->GetDescription(text, 1024);
    fields.description = text;
    return fields;
}

}  // namespace norix::testing
