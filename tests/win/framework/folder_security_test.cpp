/*
 * Checks the framework's private folders on two levels: the access list put into a descriptor in
 * memory, and real folders created, read back and judged on disk. The folders are made in the
 * fixture's scratch folder, and the helpers that read access lists give entries and owners as SID
 * strings. IsTrusted turns those into a yes or no where exact entries cannot be expected. The
 * later tests open paths through FolderEntry and compare its verdicts with what is left on disk
 * afterwards. Tests that need links or foreign owners skip when the host cannot be reached.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "access_lists.h"
#include "framework_fixture.h"
#include "host_files.h"
#include "setup/framework/folder_security.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;
using FolderSecurityTest = FrameworkTest;

// Compares the exact SID text, so a group that the user belongs to does not count, only the user's
// own SID or one of the two constants.
bool IsTrusted(const std::string& sid) {
    return sid == kAdministratorsSid || sid == kSystemSid || sid == RunningUserSid();
}

TEST_F(FolderSecurityTest, PrivateDescriptorIsAProtectedListOfAdministratorsSystemAndTheUser) {
    LocalMemory descriptor = PrivateFolderDescriptor();
    ASSERT_TRUE(descriptor);
    const AccessList list = AccessListOf(descriptor.Get());
    ASSERT_TRUE(list.read);
    EXPECT_TRUE(list.isProtected);
    EXPECT_EQ(list.owner, "") << "the owner is left to the system";
    // Both flags are needed for the entries to pass on to files (object) and to subfolders
    // (container) made inside the folder.
    const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    const std::vector<AccessEntry> expected = {
        {kAdministratorsSid, ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, inherited},
        {kSystemSid, ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, inherited},
        {RunningUserSid(), ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, inherited},
    };
    // Comparing vectors also fixes the order and the number of entries, so an extra or reordered
    // entry fails here.
    EXPECT_EQ(list.entries, expected);
}

// Wine keeps no access list of its own: it maps the one it is given onto the
// host's mode bits and builds the read-back from them (owner, SYSTEM, the
// owner's entry, and Everyone when others may read or write); the protected
// flag is not kept. What it does show: nobody but the trusted three.
TEST_F(FolderSecurityTest, PrivateFolderReadsBackWithOnlyTrustedEntries) {
    // The plain folder is the control: if this system showed trusted entries for any folder, the
    // check on the private one below would prove nothing.
    const std::wstring plain = Path(L"plain");
    ASSERT_TRUE(::CreateDirectoryW(plain.c_str(), nullptr));
    const AccessList plainList = ReadAccessList(plain);
    ASSERT_TRUE(plainList.read);
    bool plainHasOthers = false;
    for (const AccessEntry& entry : plainList.entries) plainHasOthers |= !IsTrusted(entry.sid);
    EXPECT_TRUE(plainHasOthers) << "a folder made with default security lets others in";

    const std::wstring folder = Path(L"private");
    ASSERT_TRUE(CreatePrivateFolder(folder));
    const AccessList list = ReadAccessList(folder);
    ASSERT_TRUE(list.read);
    EXPECT_TRUE(IsTrusted(list.owner)) << list.owner;
    // A missing or an empty list would give the loop below nothing to fail on, so both are ruled
    // out first.
    ASSERT_TRUE(list.hasList);
    EXPECT_FALSE(list.entries.empty());
    for (const AccessEntry& entry : list.entries) EXPECT_TRUE(IsTrusted(entry.sid)) << entry.sid;
    EXPECT_FALSE(CreatePrivateFolder(folder)) << "an existing folder is not made again";
}

TEST_F(FolderSecurityTest, EntriesAreJudgedAsThemselves) {
    const std::wstring file = Path(L"file");
    WriteBytes(file, "in the way");
    const std::wstring open = Path(L"open");
    ASSERT_TRUE(CreatePrivateFolder(open));
    // Swaps the private list for one entry that allows (A) Everyone (WD) full access (FA), passed
    // on to files and folders (OICI). The folder stays plain and empty, so IsPrivate is the one
    // verdict that changes.
    ASSERT_TRUE(SetAccessList(open, L"D:(A;OICI;FA;;;WD)"));
    const std::wstring full = Path(L"full");
    ASSERT_TRUE(CreatePrivateFolder(full));
    WriteBytes(full + L"\\inside.txt", "inside");
    const struct {
        const char* what;
        std::wstring path;
        bool exists, plain, isPrivate, removable;
    } cases[] = {
        {"nothing", Path(L"missing"), false, false, false, false},
        {"a file", file, true, false, false, false},
        {"a folder everybody may write to", open + L"\\", true, true, false, true},
        {"a private folder with a file", full + L"\\", true, true, true, false},
        {"a private folder", Path(L"private\\"), true, true, true, true},
    };
    // The table above holds path strings only, so this folder may be made after it, but it must
    // exist before the loop reaches the last case.
    ASSERT_TRUE(CreatePrivateFolder(Path(L"private")));
    for (const auto& c : cases) {
        // Without LookAndRemove the removal must be refused even for the empty folders. The
        // temporary entry ends with this statement, before the next one opens the same path.
        EXPECT_FALSE(FolderEntry(c.path).RemoveIfEmpty()) << c.what << ": removed without being asked to";
        FolderEntry entry(c.path, FolderEntry::Access::LookAndRemove);
        EXPECT_EQ(entry.Exists(), c.exists) << c.what;
        EXPECT_EQ(entry.IsPlainFolder(), c.plain) << c.what;
        EXPECT_EQ(entry.IsPrivate(), c.isPrivate) << c.what;
        EXPECT_EQ(entry.RemoveIfEmpty(), c.removable) << c.what;
        // The path must be gone exactly when removal succeeded: "a private folder" gives true &&
        // !true, so nothing may be left, while the folder with a file gives true && !false and
        // must remain.
        EXPECT_EQ(IsFolder(c.path) || IsFile(c.path), c.exists && !c.removable) << c.what;
    }
    EXPECT_EQ(ReadBytes(file), "in the way");
    EXPECT_EQ(ReadBytes(full + L"\\inside.txt"), "inside");
}

TEST_F(FolderSecurityTest, LinkIsNoPlainFolderAndItsTargetIsNeverRemoved) {
    if (!HostReachable()) GTEST_SKIP() << "host links are made through Wine";
    const std::wstring target = Path(L"target");
    ASSERT_TRUE(CreatePrivateFolder(target));
    const std::wstring link = Path(L"link");
    ASSERT_TRUE(MakeHostLink(link, target));
    {
        // The target is an empty private folder, so an entry that followed the link would answer
        // true to all four questions. The trailing backslash must not lead it there either.
        FolderEntry entry(link + L"\\", FolderEntry::Access::LookAndRemove);
        EXPECT_TRUE(entry.Exists());
        EXPECT_FALSE(entry.IsPlainFolder());
        EXPECT_FALSE(entry.IsPrivate());
        EXPECT_FALSE(entry.RemoveIfEmpty());
    }
    EXPECT_TRUE(IsFolder(target)) << "the empty folder behind the link was removed";
    EXPECT_TRUE(RemoveHostLink(link));
}

TEST_F(FolderSecurityTest, FolderOfAnotherUserIsNotPrivate) {
    if (!HostReachable()) GTEST_SKIP() << "host owners are changed through Wine";
    const std::wstring folder = Path(L"foreign");
    ASSERT_TRUE(CreatePrivateFolder(folder));
    if (!GiveToAnotherHostUser(folder)) GTEST_SKIP() << "the host does not let this user give folders away";
    // Makes sure the change of owner is visible here, since otherwise the IsPrivate check below
    // would test an ordinary private folder.
    EXPECT_FALSE(IsTrusted(ReadAccessList(folder).owner));
    FolderEntry entry(folder, FolderEntry::Access::LookAndRemove);
    EXPECT_TRUE(entry.IsPlainFolder());
    EXPECT_FALSE(entry.IsPrivate());
    // Privacy and removal are judged apart: a foreign owner makes the folder not private, yet it
    // is plain and empty and can be removed.
    EXPECT_TRUE(entry.RemoveIfEmpty());
}

}  // namespace
}  // namespace norix::testing
