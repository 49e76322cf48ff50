#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "access_lists.h"
#include "formats/pe_image.h"
#include "host_files.h"
#include "setup/common/builtin_texts.h"
#include "setup/common/clear_folder.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/install/install_session.h"
#include "setup/install/library_binding.h"
#include "setup/startup/payload_workspace.h"
#include "setup/startup/startup_sequence.h"
#include "startup_fixture.h"
#include "tests/support/record_archive.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

const wchar_t* const kMemberNames[4] = {L"NORIXSetup.nzip", L"Language.nzip", L"norixcpr.dll", L"default.ini"};

std::string Pattern(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

framework::FileHandle OpenForReading(const std::wstring& path) {
    return framework::FileHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsTrusted(const std::string& sid) {
    return sid == kAdministratorsSid || sid == kSystemSid || sid == RunningUserSid();
}

std::string SmallExe() { return ReadBytes(ProgramFolder() + L"payload_host.exe"); }

// The language archive as the packer makes it: the shipped files as records.
std::string LanguageArchive() {
    std::vector<ArchiveMember> files;
    for (const char* name : {"0x0804.ini", "0x0404.ini", "0x0809.ini"}) {
        files.push_back({name, ReadBytes(LanguageFolder() + FromUtf8(name))});
    }
    return ArchiveText(files);
}

std::array<std::string, 4> ShippedMembers() {
    return {"any product archive", LanguageArchive(), ReadBytes(ProgramFolder() + L"norixcpr.dll"),
            "[brimset]\r\nmain=NORIX.exe\r\n"};
}

using PayloadTest = StartupTest;

TEST_F(PayloadTest, WorkedExampleFindsEachMemberAtItsPlace) {
    // E = 1,000 with L0 = 100, L1 = 20, L2 = 30, L3 = 27, each piece put at
    // the offsets the layout gives for it.
    std::string file(1000, 'I');
    struct Placement { size_t data; size_t length; size_t field; };
    const Placement places[4] = {{891, 100, 991}, {867, 20, 887}, {833, 30, 863}, {802, 27, 829}};
    std::string members[4];
    for (int i = 0; i < 4; ++i) {
        members[i] = Pattern(places[i].length, static_cast<char>('a' + i));
        file.replace(places[i].data, places[i].length, members[i]);
        file.replace(places[i].field, 4, LengthField(static_cast<std::uint32_t>(places[i].length)));
    }
    file.replace(995, 5, "norix");
    std::wstring setupPath = Scratch(L"setup.exe");
    WriteBytes(setupPath, file);
    ASSERT_TRUE(::CreateDirectoryW(Session().workspaceDir.c_str(), nullptr));

    framework::FileHandle setupFile = OpenForReading(setupPath);
    for (int i = 0; i < 4; ++i) ExtractPayloadMember(setupFile, i, kMemberNames[i]);

    EXPECT_TRUE(setupFile.Valid());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ReadBytes(Session().workspaceDir + kMemberNames[i]), members[i]) << "member " << i;
        EXPECT_EQ(Session().payloadMemberLengths[i], places[i].length);
    }
}

TEST_F(PayloadTest, MembersAroundTheChunkSizeArriveWhole) {
    ASSERT_TRUE(::CreateDirectoryW(Session().workspaceDir.c_str(), nullptr));
    for (size_t size : {size_t{1}, size_t{409600}, size_t{409601}, size_t{3 * 409600 + 5}}) {
        std::string member = Pattern(size, 'x');
        std::wstring setupPath = Scratch(L"setup.exe");
        WriteBytes(setupPath, SmallExe() + member + LengthField(static_cast<std::uint32_t>(size)) + "norix");
        framework::FileHandle setupFile = OpenForReading(setupPath);
        ExtractPayloadMember(setupFile, 0, L"NORIXSetup.nzip");
        EXPECT_EQ(ReadBytes(Session().workspaceDir + L"NORIXSetup.nzip"), member) << size;
    }
}

TEST_F(PayloadTest, UnusableLengthFieldClosesTheSetupFileAndRaisesError) {
    ASSERT_TRUE(::CreateDirectoryW(Session().workspaceDir.c_str(), nullptr));
    struct Case { const char* what; std::string tail; };
    const Case cases[] = {
        {"length 0", LengthField(0) + "norix"},
        {"longer than the bytes in front", "abc" + LengthField(4) + "norix"},
        {"near 4 GiB", "abc" + LengthField(0xFFFFFFFFu) + "norix"},
        {"no room for the length field", "ab" "norix"},
    };
    for (const Case& c : cases) {
        std::wstring setupPath = Scratch(L"setup.exe");
        WriteBytes(setupPath, c.tail);
        framework::FileHandle setupFile = OpenForReading(setupPath);
        try {
            ExtractPayloadMember(setupFile, 0, L"NORIXSetup.nzip");
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const framework::Exception& failure) {
            EXPECT_EQ(failure.Message(), "error") << c.what;
        }
        EXPECT_FALSE(setupFile.Valid()) << c.what;
    }
}

// A setup file from a small program and a payload; `members` as given.
std::wstring MakeSetupFile(const std::wstring& path, const std::array<std::string, 4>& members) {
    WriteBytes(path, SmallExe() + PayloadOf(members));
    return path;
}

std::vector<std::wstring> WorkspaceFiles() {
    std::vector<std::wstring> present;
    for (const wchar_t* name : kMemberNames) {
        if (framework::FileExists(Session().workspaceDir + name)) present.push_back(name);
    }
    return present;
}

void ExpectOnlyBox(const wchar_t* text) {
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].text, text);
    EXPECT_EQ(RecordedBoxes()[0].caption, L"Error");
    EXPECT_EQ(RecordedBoxes()[0].type, static_cast<UINT>(MB_OK));
}

TEST_F(PayloadTest, FileWithoutMarkerShowsOnlyTheMarkerMessage) {
    std::wstring setupPath = Scratch(L"plain.exe");
    WriteBytes(setupPath, SmallExe());
    EXPECT_FALSE(PrepareWorkspaceFrom(setupPath));
    ExpectOnlyBox(L"Illegal setup program!");
    EXPECT_TRUE(WorkspaceFiles().empty());
}

TEST_F(PayloadTest, MissingSetupFileShowsTheOpenMessage) {
    EXPECT_FALSE(PrepareWorkspaceFrom(Scratch(L"absent.exe")));
    ExpectOnlyBox(L"An error ocurred while reading install information!");
}

TEST_F(PayloadTest, ZeroLengthMemberShowsCopyMessageAndKeepsTheMembersBefore) {
    std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), {"product", "language", "", "[brimset]"});
    EXPECT_FALSE(PrepareWorkspaceFrom(setupPath));
    ExpectOnlyBox(L"Decompress failure!");
    EXPECT_EQ(WorkspaceFiles(), (std::vector<std::wstring>{L"NORIXSetup.nzip", L"Language.nzip"}));
    EXPECT_EQ(Session().library, nullptr);
}

TEST_F(PayloadTest, OversizedLengthEndsInTheCopyMessage) {
    std::string payload = "tiny" + LengthField(0x7FFFFFF0u) + "product" + LengthField(7) + "norix";
    std::wstring setupPath = Scratch(L"setup.exe");
    WriteBytes(setupPath, SmallExe() + payload);
    EXPECT_FALSE(PrepareWorkspaceFrom(setupPath));
    ExpectOnlyBox(L"Decompress failure!");
    EXPECT_EQ(WorkspaceFiles(), (std::vector<std::wstring>{L"NORIXSetup.nzip"}));
}

TEST_F(PayloadTest, WorkspaceThatCannotBeCreatedShowsTheFolderMessageAndEnds) {
    Session().UseWorkspace(Scratch(L"missing\\deeper\\"));
    std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), {"product", "language", "library", "profile"});
    EXPECT_FALSE(PrepareWorkspaceFrom(setupPath));
    ExpectOnlyBox(L"Couldn't create temporary folder!");
}

TEST_F(PayloadTest, BuiltInMessagesFollowTheSystemLocale) {
    std::wstring setupPath = Scratch(L"plain.exe");
    WriteBytes(setupPath, SmallExe());
    const struct { LCID locale; bool chinese; } cases[] = {
        {2052, true}, {3076, true}, {1028, true}, {4100, true}, {1033, false}, {2057, false}, {5124, false}};
    for (const auto& c : cases) {
        RecordedBoxes().clear();
        SetSystemLocale(c.locale);
        EXPECT_FALSE(PrepareWorkspaceFrom(setupPath));
        ASSERT_EQ(RecordedBoxes().size(), 1u);
        EXPECT_EQ(RecordedBoxes()[0].text,
                  FromGbk(c.chinese ? builtin_texts::kMarkerMessageChinese : builtin_texts::kMarkerMessageEnglish))
            << c.locale;
        EXPECT_EQ(RecordedBoxes()[0].caption,
                  FromGbk(c.chinese ? builtin_texts::kErrorCaptionChinese : builtin_texts::kErrorCaptionEnglish))
            << c.locale;
    }
}

TEST_F(PayloadTest, ShippedPayloadFillsTheWorkspaceAndLoadsTheLibrary) {
    std::array<std::string, 4> members = ShippedMembers();
    std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), members);

    ASSERT_TRUE(PrepareWorkspaceFrom(setupPath));

    EXPECT_TRUE(RecordedBoxes().empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadBytes(Session().workspaceDir + kMemberNames[i]), members[i]) << i;
    for (const wchar_t* name : {L"0x0804.ini", L"0x0404.ini", L"0x0809.ini"}) {
        EXPECT_EQ(ReadBytes(Session().workspaceDir + name), ReadBytes(LanguageFolder() + name)) << name;
    }
    ASSERT_NE(Session().library, nullptr);
    EXPECT_TRUE(Session().library->IsLoaded());
    EXPECT_EQ(GetMessageText(Messages, MessageId::SetupCaption), L"NORIX Installation");
}

TEST_F(PayloadTest, NewWorkspaceLetsOnlyAdministratorsSystemAndTheUserIn) {
    ASSERT_TRUE(PrepareWorkspaceFrom(MakeSetupFile(Scratch(L"setup.exe"), ShippedMembers())));
    // Windows passes the list on to the files inside; Wine keeps no lists and
    // shows its own for each file, so only the folder's is read back.
    const AccessList list = ReadAccessList(Session().workspaceDir);
    ASSERT_TRUE(list.read);
    EXPECT_TRUE(IsTrusted(list.owner)) << list.owner;
    ASSERT_TRUE(list.hasList);
    for (const auto& entry : list.entries) EXPECT_TRUE(IsTrusted(entry.sid)) << entry.sid;
}

// What may lie at the workspace's path before the setup starts, planted by
// another user; `replaced`: the setup removes it and makes its own.
struct PlantedWorkspace {
    const char* what;
    std::function<bool()> plant;
    bool replaced;
};

// The session's release of the workspace, at the end of a scope as the
// setup's own run has it.
struct WorkspaceReleasedAtEnd {
    ~WorkspaceReleasedAtEnd() { Session().ReleaseWorkspace(); }
};

bool MakeFolderEverybodyMayWrite(const std::wstring& folder) {
    return ::CreateDirectoryW(folder.c_str(), nullptr) && SetAccessList(folder, L"D:(A;OICI;FA;;;WD)");
}

void ExpectPlantedWorkspaceHandled(const PlantedWorkspace& planted, const std::wstring& setupPath) {
    SCOPED_TRACE(planted.what);
    RecordedBoxes().clear();
    bool prepared = false;
    {
        const WorkspaceReleasedAtEnd guard;
        prepared = PrepareWorkspaceFrom(setupPath);
    }
    if (planted.replaced) {
        EXPECT_TRUE(prepared);
        EXPECT_TRUE(RecordedBoxes().empty());
        EXPECT_FALSE(framework::DirectoryExists(Session().workspaceDir)) << "the guard removes the replacement";
    } else {
        EXPECT_FALSE(prepared);
        ExpectOnlyBox(L"Couldn't create temporary folder!");
    }
    EXPECT_EQ(Session().library, nullptr);
}

TEST_F(PayloadTest, PlantedWorkspaceIsReplacedOrRefusedAndNeverUsed) {
    const std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), ShippedMembers());
    const std::wstring folder = Session().workspaceDir.substr(0, Session().workspaceDir.size() - 1);
    const std::wstring plantedLibrary = Session().workspaceDir + L"norixcpr.dll";
    const PlantedWorkspace cases[] = {
        {"a file in the way", [&] { WriteBytes(folder, "planted"); return true; }, false},
        {"a folder everybody may write to, with a library in it",
         [&] {
             if (!MakeFolderEverybodyMayWrite(folder)) return false;
             WriteBytes(plantedLibrary, "planted");
             return true;
         },
         false},
        {"an empty folder everybody may write to", [&] { return MakeFolderEverybodyMayWrite(folder); }, true},
    };
    for (const PlantedWorkspace& planted : cases) {
        ASSERT_TRUE(planted.plant()) << planted.what;
        ExpectPlantedWorkspaceHandled(planted, setupPath);
        if (!planted.replaced) {
            // Neither copied into nor cleaned up: what was planted is as it was.
            const std::wstring kept = framework::DirectoryExists(folder) ? plantedLibrary : folder;
            EXPECT_EQ(ReadBytes(kept), "planted") << planted.what;
        }
        ::DeleteFileW(folder.c_str());
        RemoveTree(Session().workspaceDir);
    }
}

TEST_F(PayloadTest, PlantedLinkOrForeignFolderIsReplacedOrRefusedAndNeverUsed) {
    if (!HostReachable()) GTEST_SKIP() << "host links and owners are made through Wine";
    const std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), ShippedMembers());
    const std::wstring folder = Session().workspaceDir.substr(0, Session().workspaceDir.size() - 1);
    const std::wstring elsewhere = Scratch(L"elsewhere");
    ASSERT_TRUE(::CreateDirectoryW(elsewhere.c_str(), nullptr));
    WriteBytes(elsewhere + L"\\kept.txt", "planted");
    bool foreignOwners = true;
    const auto foreignFolder = [&](bool withFile) {
        if (!::CreateDirectoryW(folder.c_str(), nullptr)) return false;
        if (withFile) WriteBytes(Session().workspaceDir + L"kept.txt", "planted");
        foreignOwners = GiveToAnotherHostUser(folder);
        return true;
    };
    const PlantedWorkspace cases[] = {
        {"a link to a folder elsewhere", [&] { return MakeHostLink(folder, elsewhere); }, false},
        {"a folder of another user, with a file", [&] { return foreignFolder(true); }, false},
        {"an empty folder of another user", [&] { return foreignFolder(false); }, true},
    };
    for (const PlantedWorkspace& planted : cases) {
        ASSERT_TRUE(planted.plant()) << planted.what;
        if (!foreignOwners) GTEST_SKIP() << "the host does not let this user give folders away";
        ExpectPlantedWorkspaceHandled(planted, setupPath);
        if (!planted.replaced) {
            EXPECT_EQ(ReadBytes(Session().workspaceDir + L"kept.txt"), "planted") << planted.what;
        }
        RemoveTree(Session().workspaceDir);  // a link goes itself
    }
    EXPECT_EQ(ReadBytes(elsewhere + L"\\kept.txt"), "planted");
    EXPECT_FALSE(framework::FileExists(elsewhere + L"\\norixcpr.dll"));
}

TEST_F(PayloadTest, DamagedLanguageArchiveUnloadsTheLibrary) {
    std::array<std::string, 4> members = ShippedMembers();
    members[1] = "NXQ1 but no archive";
    std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), members);

    EXPECT_FALSE(PrepareWorkspaceFrom(setupPath));

    ExpectOnlyBox(L"Decompress failure!");
    EXPECT_EQ(Session().library, nullptr);
    ClearFolder(Session().workspaceDir);
    EXPECT_FALSE(framework::DirectoryExists(Session().workspaceDir)) << "the library's file could not be deleted";
}

TEST_F(PayloadTest, LeftoverWorkspaceIsUsedAndTheGuardEmptiesIt) {
    ASSERT_TRUE(::CreateDirectoryW(Session().workspaceDir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((Session().workspaceDir + L"sub").c_str(), nullptr));
    WriteBytes(Session().workspaceDir + L"sub\\kept.txt", "kept");
    WriteBytes(Session().workspaceDir + L"old.txt", "from an earlier run");
    WriteBytes(Session().workspaceDir + L"default.ini", "[brimset]\r\nmain=Stale.exe\r\n");
    std::array<std::string, 4> members = ShippedMembers();
    std::wstring setupPath = MakeSetupFile(Scratch(L"setup.exe"), members);
    {
        const WorkspaceReleasedAtEnd guard;
        ASSERT_TRUE(PrepareWorkspaceFrom(setupPath));
        EXPECT_EQ(ReadBytes(Session().workspaceDir + L"default.ini"), members[3]);
        EXPECT_TRUE(framework::FileExists(Session().workspaceDir + L"old.txt"));
    }
    EXPECT_EQ(Session().library, nullptr);
    EXPECT_FALSE(framework::FileExists(Session().workspaceDir + L"old.txt"));
    EXPECT_FALSE(framework::FileExists(Session().workspaceDir + L"norixcpr.dll"));
    EXPECT_FALSE(framework::FileExists(Session().workspaceDir + L"0x0809.ini"));
    EXPECT_TRUE(framework::FileExists(Session().workspaceDir + L"sub\\kept.txt"));
    EXPECT_TRUE(framework::DirectoryExists(Session().workspaceDir));
}

// A signed setup: the signing tool appends its certificate table behind the
// payload, 8-byte aligned, and points the header's security directory at it.
struct SignedCase {
    const char* what;
    std::size_t padding;       // zero bytes between the marker and the table
    std::int64_t offsetShift;  // added to the table's offset in the directory
    std::int64_t sizeShift;    // added to the table's size in the directory
    std::size_t cut;           // bytes cut off the end of the signed file
    const char* message;       // the only box shown, or null for a good setup
};

class SignedPayloadTest : public StartupTest, public ::testing::WithParamInterface<SignedCase> {};

void PutUint32(std::string& file, std::uint64_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

TEST_P(SignedPayloadTest, TableAtTheEndIsPassedOverAnyOtherIsNoSignature) {
    const SignedCase& c = GetParam();
    std::array<std::string, 4> members = ShippedMembers();
    std::string file = SmallExe() + PayloadOf(members) + std::string(c.padding, '\0');
    const std::uint32_t tableAt = static_cast<std::uint32_t>(file.size());
    const std::uint32_t tableSize = 48;
    file += std::string(tableSize, '\x30');
    norix::formats::PeImage image;
    ASSERT_TRUE(norix::formats::ReadPeImage(file.size(), norix::formats::ReaderOver(file), image));
    ASSERT_NE(image.securityDirectoryOffset, 0u);
    PutUint32(file, image.securityDirectoryOffset, static_cast<std::uint32_t>(tableAt + c.offsetShift));
    PutUint32(file, image.securityDirectoryOffset + 4, static_cast<std::uint32_t>(tableSize + c.sizeShift));
    file.resize(file.size() - c.cut);
    const std::wstring setupPath = Scratch(L"signed.exe");
    WriteBytes(setupPath, file);

    const bool prepared = PrepareWorkspaceFrom(setupPath);
    if (c.message == nullptr) {
        ASSERT_TRUE(prepared) << c.what;
        EXPECT_TRUE(RecordedBoxes().empty()) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ReadBytes(Session().workspaceDir + kMemberNames[i]), members[i]) << c.what << i;
        }
        return;
    }
    EXPECT_FALSE(prepared) << c.what;
    ASSERT_EQ(RecordedBoxes().size(), 1u) << c.what;
    EXPECT_EQ(RecordedBoxes()[0].text, FromUtf8(c.message)) << c.what;
    EXPECT_TRUE(WorkspaceFiles().empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignedPayloadTest,
    ::testing::Values(SignedCase{"table right behind the marker", 0, 0, 0, 0, nullptr},
                      SignedCase{"table aligned by zero bytes", 5, 0, 0, 0, nullptr},
                      SignedCase{"directory points past the end", 0, 16, 0, 0, "Illegal setup program!"},
                      SignedCase{"table overlaps the trailer", 0, -4, 4, 0, "Illegal setup program!"},
                      SignedCase{"signed file cut short", 0, 0, 0, 10, "Illegal setup program!"}));

}  // namespace
}  // namespace norix::testing
