#include "setup/shell/shortcut.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "link_probe.h"
#include "setup/common/program_state.h"
#include "shortcut_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

TEST_F(ShortcutTest, WritesTargetArgumentsWorkingFolderAndDescription) {
    const std::string link = scratch_ + "\\link with blanks.lnk";
    ASSERT_TRUE(CreateShortcut(ProductTarget(), "-x", "C:\\norix-shell-test\\install dir\\", link,
                               "NxShellTest av phone"));
    auto fields = ReadLink(link);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, "C:\\norix-shell-test\\install dir\\NXSHELLTEST.EXE");
    EXPECT_EQ(fields->arguments, "-x");
    EXPECT_EQ(fields->workingDir, "C:\\norix-shell-test\\install dir\\");
    EXPECT_EQ(fields->description, "NxShellTest av phone");
}

TEST_F(ShortcutTest, OverwritesAnExistingLinkInPlace) {
    PlaceOldLink(scratch_);
    ASSERT_TRUE(CreateShortcut(ProductTarget(), "", InstallDir, BrandLink(scratch_), "new"));
    auto fields = ReadLink(BrandLink(scratch_));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, ProductTarget());
    EXPECT_EQ(fields->arguments, "");
    EXPECT_EQ(fields->description, "new");
    ::DeleteFileA(BrandLink(scratch_).c_str());
}

TEST_F(ShortcutTest, TellsASavedLinkFromOneThatCouldNotBeSaved) {
    struct Case {
        const char* what;
        std::string link;
        bool saved;
    };
    const Case cases[] = {{"a folder that exists", scratch_ + "\\x.lnk", true},
                          {"a missing folder", scratch_ + "\\missing folder\\x.lnk", false}};
    for (const Case& c : cases) {
        bool saved = !c.saved;
        EXPECT_TRUE(CreateShortcut(ProductTarget(), "", InstallDir, c.link, "x", &saved)) << c.what;
        EXPECT_EQ(saved, c.saved) << c.what;
        EXPECT_EQ(IsFile(c.link), c.saved) << c.what;
        ::DeleteFileA(c.link.c_str());
    }
}

}  // namespace
}  // namespace norix::testing
