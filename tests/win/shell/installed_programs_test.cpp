// The product's entry in the installed programs, read back as the package
// managers that deploy setups read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "setup/shell/installed_programs.h"

namespace norix::testing {
namespace {

using namespace norix::setup;

std::optional<std::wstring> ReadMachineText(const std::wstring& key, const wchar_t* name) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

TEST(InstalledProgramsEntry, QuietUninstallOnlyWithAQuietSwitchAndTheIconByItsIndex) {
    const ProductPlace place{L"C:\\Entry Test\\", L"NORIXEntryTest", L"NORIX.EXE"};
    const std::wstring key = InstalledProgramsKey(place.brandName);
    const struct {
        const wchar_t* quietSwitch;
        std::optional<std::wstring> quietUninstall;
    } cases[] = {
        {L"/S", L"\"C:\\Entry Test\\Uninstall.exe\" /S"},
        {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
        const InstalledProgramsEntry entry{L"NORIX", L"2.4.1", L"NORIX Example Co.", c.quietSwitch};
        ASSERT_TRUE(WriteInstalledProgramsEntry(place, entry, 2048));
        EXPECT_EQ(ReadMachineText(key, L"DisplayIcon"), std::wstring(L"C:\\Entry Test\\NORIX.EXE,0"));
        EXPECT_EQ(ReadMachineText(key, L"UninstallString"), std::wstring(L"\"C:\\Entry Test\\Uninstall.exe\""));
        EXPECT_EQ(ReadMachineText(key, L"QuietUninstallString"), c.quietUninstall);
    }
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}

}  // namespace
}  // namespace norix::testing
