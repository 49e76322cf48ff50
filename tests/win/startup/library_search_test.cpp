#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "setup/framework/handles.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// The probe's exit code: 1 when the planted library was loaded, plus 2 when a system library was.
DWORD RunProbe(const std::string& argument) {
    std::wstring line = L"\"" + ProgramFolder() + L"library_search_probe.exe\" " + FromUtf8(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return 0xFFFFFFFF;
    }
    framework::KernelHandle thread(process.hThread);
    framework::KernelHandle program(process.hProcess);
    DWORD code = 0xFFFFFFFF;
    if (::WaitForSingleObject(program.Get(), 30000) != WAIT_OBJECT_0 || !::GetExitCodeProcess(program.Get(), &code)) {
        return 0xFFFFFFFF;
    }
    return code;
}

TEST(LibrarySearch, StartUpRestrictionKeepsAPlantedLibraryOut) {
    // nxplanted.dll lies beside the probe, as a planted library lies beside a
    // setup saved in a download folder.
    const struct { const char* argument; DWORD found; } cases[] = {
        {"", 3},            // without the restriction the planted library is found
        {"restricted", 2},  // with it only the system's libraries are
    };
    for (const auto& c : cases) EXPECT_EQ(RunProbe(c.argument), c.found) << '"' << c.argument << '"';
}

}  // namespace
}  // namespace norix::testing
