#include "setup/shell/brand_shortcuts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "link_probe.h"
#include "setup/framework/handles.h"
#include "shortcut_fixture.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

std::wstring TargetOf(const std::wstring& link) {
    auto fields = ReadLink(link);
    return fields ? fields->target : L"<unreadable>";
}

// ---- AnyShortcutExists ----

struct BrandFolder {
    const wchar_t* name;
    std::wstring ShellFolders::*folder;
};

class AnyShortcutExistsTest : public ShortcutTest,
                              public ::testing::WithParamInterface<BrandFolder> {};

TEST_P(AnyShortcutExistsTest, FindsABrandLinkInThatFolderAlone) {
    EXPECT_FALSE(AnyShortcutExists(place_.brandName));
    PlaceOldLink(folders_.*GetParam().folder);
    EXPECT_TRUE(AnyShortcutExists(place_.brandName));
}

TEST_P(AnyShortcutExistsTest, AFolderNamedLikeTheLinkDoesNotCount) {
    ASSERT_TRUE(::CreateDirectoryW(BrandLink(folders_.*GetParam().folder).c_str(), nullptr));
    EXPECT_FALSE(AnyShortcutExists(place_.brandName));
}

INSTANTIATE_TEST_SUITE_P(Folders, AnyShortcutExistsTest,
                         ::testing::Values(BrandFolder{L"UserStartup", &ShellFolders::userStartup},
                                           BrandFolder{L"CommonStartup",
                                                       &ShellFolders::commonStartup},
                                           BrandFolder{L"UserDesktop", &ShellFolders::userDesktop},
                                           BrandFolder{L"CommonDesktop",
                                                       &ShellFolders::commonDesktop}),
                         [](const auto& info) { return ToUtf8(info.param.name); });

// ---- RefreshShortcuts ----

using RefreshShortcutsTest = ShortcutTest;

TEST_F(RefreshShortcutsTest, NoBrandLinkAnywhereCreatesOnlyTheProgramGroup) {
    ASSERT_TRUE(RefreshShortcuts(place_));

    ASSERT_TRUE(IsFolder(GroupFolder()));
    const struct {
        const wchar_t* link;
        const wchar_t* target;
        const wchar_t* description;
    } groupLinks[] = {
        {L"NxShellTest.lnk", L"C:\\norix-shell-test\\install dir\\NXSHELLTEST.EXE", L"NxShellTest av phone"},
        {L"Uninstall NxShellTest.lnk", L"C:\\norix-shell-test\\install dir\\Uninstall.exe", L"Uninstall NxShellTest"},
    };
    for (const auto& expected : groupLinks) {
        SCOPED_TRACE(expected.link);
        auto fields = ReadLink(GroupFolder() + L"\\" + expected.link);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->target, expected.target);
        EXPECT_EQ(fields->arguments, L"");
        EXPECT_EQ(fields->workingDir, L"C:\\norix-shell-test\\install dir\\");
        EXPECT_EQ(fields->description, expected.description);
    }

    for (const std::wstring* folder : {&folders_.userStartup, &folders_.commonStartup,
                                      &folders_.userDesktop, &folders_.commonDesktop}) {
        EXPECT_FALSE(IsFile(BrandLink(*folder))) << *folder;
    }
}

TEST_F(RefreshShortcutsTest, OfUserAndCommonCopiesOnlyTheUserOneIsRewritten) {
    for (const std::wstring* folder : {&folders_.userStartup, &folders_.commonStartup,
                                      &folders_.userDesktop, &folders_.commonDesktop}) {
        PlaceOldLink(*folder);
    }
    ASSERT_TRUE(RefreshShortcuts(place_));

    for (const std::wstring* folder : {&folders_.userStartup, &folders_.userDesktop}) {
        auto fields = ReadLink(BrandLink(*folder));
        ASSERT_TRUE(fields) << *folder;
        EXPECT_EQ(fields->target, ProductTarget());
        EXPECT_EQ(fields->workingDir, place_.installDir);
        EXPECT_EQ(fields->description, L"NxShellTest av phone");
    }
    EXPECT_EQ(TargetOf(BrandLink(folders_.commonStartup)), kOldTarget);
    EXPECT_EQ(TargetOf(BrandLink(folders_.commonDesktop)), kOldTarget);
}

TEST_F(RefreshShortcutsTest, ACommonCopyAloneIsRewritten) {
    PlaceOldLink(folders_.commonStartup);
    PlaceOldLink(folders_.commonDesktop);
    ASSERT_TRUE(RefreshShortcuts(place_));
    EXPECT_EQ(TargetOf(BrandLink(folders_.commonStartup)), ProductTarget());
    EXPECT_EQ(TargetOf(BrandLink(folders_.commonDesktop)), ProductTarget());
    EXPECT_FALSE(IsFile(BrandLink(folders_.userStartup)));
    EXPECT_FALSE(IsFile(BrandLink(folders_.userDesktop)));
}

TEST_F(RefreshShortcutsTest, AnExistingGroupIsUsedAndItsLinksOverwritten) {
    ASSERT_TRUE(::CreateDirectoryW(GroupFolder().c_str(), nullptr));
    PlaceOldLink(GroupFolder());
    ASSERT_TRUE(RefreshShortcuts(place_));
    EXPECT_EQ(TargetOf(GroupFolder() + L"\\NxShellTest.lnk"), ProductTarget());
    EXPECT_EQ(TargetOf(GroupFolder() + L"\\Uninstall NxShellTest.lnk"),
              place_.installDir + L"Uninstall.exe");
}

TEST_F(RefreshShortcutsTest, AStartupLinkThatCannotBeSavedStopsNoOtherLink) {
    PlaceOldLink(folders_.userStartup);
    PlaceOldLink(folders_.userDesktop);
    {
        // Held open without sharing, the startup link cannot be saved.
        framework::FileHandle lock(::CreateFileW(BrandLink(folders_.userStartup).c_str(),
                                                 GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_FALSE(RefreshShortcuts(place_)) << "the link that was not written is reported";
    }
    EXPECT_EQ(TargetOf(BrandLink(folders_.userStartup)), kOldTarget);
    EXPECT_EQ(TargetOf(BrandLink(folders_.userDesktop)), ProductTarget());
    EXPECT_EQ(TargetOf(GroupFolder() + L"\\NxShellTest.lnk"), ProductTarget());
    EXPECT_EQ(TargetOf(GroupFolder() + L"\\Uninstall NxShellTest.lnk"), place_.installDir + L"Uninstall.exe");
}

TEST_F(RefreshShortcutsTest, AFolderNamedLikeTheLinkIsLeftAlone) {
    ASSERT_TRUE(::CreateDirectoryW(BrandLink(folders_.userStartup).c_str(), nullptr));
    PlaceOldLink(folders_.commonStartup);
    ASSERT_TRUE(RefreshShortcuts(place_));
    EXPECT_TRUE(IsFolder(BrandLink(folders_.userStartup)));
    EXPECT_EQ(TargetOf(BrandLink(folders_.commonStartup)), ProductTarget());
}

TEST_F(RefreshShortcutsTest, AGroupNameThatIsAFileSkipsTheGroupLinks) {
    HANDLE file = ::CreateFileW(GroupFolder().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    PlaceOldLink(folders_.userDesktop);

    EXPECT_TRUE(RefreshShortcuts(place_));
    EXPECT_TRUE(IsFile(GroupFolder()));
    EXPECT_EQ(TargetOf(BrandLink(folders_.userDesktop)), ProductTarget());
}

TEST_F(RefreshShortcutsTest, UnresolvedFoldersGiveNoLinksInTheDriveRoot) {
    // A brand link where a path built on an empty folder would point: the
    // root of the current drive, here C:.
    ASSERT_TRUE(::SetCurrentDirectoryW(scratch_.c_str()));
    const std::wstring rootLink = std::wstring(L"C:\\") + kBrand + L".lnk";
    PlaceOldLink(L"");
    ASSERT_TRUE(IsFile(rootLink));
    PlaceOldLink(folders_.userDesktop);
    ShellFolders unresolved = folders_;
    unresolved.userStartup.clear();
    unresolved.commonStartup.clear();
    unresolved.userPrograms.clear();

    EXPECT_TRUE(RefreshShortcutsIn(unresolved, place_));

    EXPECT_EQ(TargetOf(rootLink), kOldTarget);
    EXPECT_FALSE(IsFolder(std::wstring(L"C:\\") + kBrand));
    EXPECT_FALSE(IsFolder(GroupFolder()));
    EXPECT_EQ(TargetOf(BrandLink(folders_.userDesktop)), ProductTarget());
}

}  // namespace
}  // namespace norix::testing
