#include "setup/shell/shortcut.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "link_probe.h"
#include "shortcut_fixture.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

TEST_F(ShortcutTest, WritesTargetArgumentsWorkingFolderAndDescription) {
    const std::wstring link = scratch_ + L"\\link with blanks.lnk";
    ASSERT_TRUE(CreateShortcut(ProductTarget(), L"-x", L"C:\\norix-shell-test\\install dir\\", link,
                               L"NxShellTest av phone"));
    auto fields = ReadLink(link);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, L"C:\\norix-shell-test\\install dir\\NXSHELLTEST.EXE");
    EXPECT_EQ(fields->arguments, L"-x");
    EXPECT_EQ(fields->workingDir, L"C:\\norix-shell-test\\install dir\\");
    EXPECT_EQ(fields->description, L"NxShellTest av phone");
}

// Paths and texts outside every single code page (Chinese and Cyrillic together) come back as written.
TEST_F(ShortcutTest, KeepsUnicodePathsAndTexts) {
    const std::wstring folder = L"C:\\\u7f51\u7edc \u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b\\";
    const std::wstring link = scratch_ + L"\\\u7f51\u7edc\u7535\u8bdd.lnk";
    // The installed program is there when its links are written.
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    WriteBytes(folder + L"\u7f51\u7edc.exe", "program");
    ASSERT_TRUE(CreateShortcut(folder + L"\u7f51\u7edc.exe", L"", folder, link, L"\u7f51\u7edc av phone"));
    auto fields = ReadLink(link);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, folder + L"\u7f51\u7edc.exe");
    EXPECT_EQ(fields->workingDir, folder);
    EXPECT_EQ(fields->description, L"\u7f51\u7edc av phone");
    ::DeleteFileW(link.c_str());
    RemoveTree(folder);
}

TEST_F(ShortcutTest, OverwritesAnExistingLinkInPlace) {
    PlaceOldLink(scratch_);
    ASSERT_TRUE(CreateShortcut(ProductTarget(), L"", place_.installDir, BrandLink(scratch_), L"new"));
    auto fields = ReadLink(BrandLink(scratch_));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, ProductTarget());
    EXPECT_EQ(fields->arguments, L"");
    EXPECT_EQ(fields->description, L"new");
    ::DeleteFileW(BrandLink(scratch_).c_str());
}

TEST_F(ShortcutTest, TellsASavedLinkFromOneThatCouldNotBeSaved) {
    struct Case {
        const wchar_t* what;
        std::wstring link;
        bool saved;
    };
    const Case cases[] = {{L"a folder that exists", scratch_ + L"\\x.lnk", true},
                          {L"a missing folder", scratch_ + L"\\missing folder\\x.lnk", false}};
    for (const Case& c : cases) {
        bool saved = !c.saved;
        EXPECT_TRUE(CreateShortcut(ProductTarget(), L"", place_.installDir, c.link, L"x", &saved)) << c.what;
        EXPECT_EQ(saved, c.saved) << c.what;
        EXPECT_EQ(IsFile(c.link), c.saved) << c.what;
        ::DeleteFileW(c.link.c_str());
    }
}

}  // namespace
}  // namespace norix::testing
