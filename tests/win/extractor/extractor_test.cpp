#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "formats/archive_stream.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_encoding.h"
#include "setup/install/install_session.h"
#include "setup/install/library_binding.h"
#include "test_files.h"
#include "tests/support/hostile_names.h"
#include "tests/support/record_archive.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using Bytes = std::vector<unsigned char>;
using norix::setup::DecodeRoute;
using norix::setup::ExtractFailure;
using norix::setup::WorkerStop;

std::wstring LibraryPath() { return ProgramFolder() + L"norixcpr.dll"; }

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void FileTimes(const std::wstring& path, std::uint64_t& created, std::uint64_t& written) {
    framework::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME c{}, a{}, w{};
    ASSERT_TRUE(file && ::GetFileTime(file.Get(), &c, &a, &w)) << path;
    created = std::uint64_t{c.dwLowDateTime} | std::uint64_t{c.dwHighDateTime} << 32;
    written = std::uint64_t{w.dwLowDateTime} | std::uint64_t{w.dwHighDateTime} << 32;
}

// Wine keeps files on a Unix file system that records no settable creation
// time, so the creation half of the check runs only where the system keeps it.
bool CreationTimesPersist(const std::wstring& folder) {
    const std::wstring probe = folder + L"creation-probe";
    bool kept = false;
    {
        framework::FileHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const FILETIME creation{static_cast<DWORD>(kRecordCreationTime), static_cast<DWORD>(kRecordCreationTime >> 32)};
        kept = file && ::SetFileTime(file.Get(), &creation, nullptr, nullptr);
    }
    std::uint64_t created = 0, written = 0;
    FileTimes(probe, created, written);
    ::DeleteFileW(probe.c_str());
    return kept && created == kRecordCreationTime;
}

void ExpectStoredTimes(const std::wstring& path, bool checkCreation) {
    std::uint64_t created = 0, written = 0;
    FileTimes(path, created, written);
    if (checkCreation) {
        EXPECT_EQ(created, kRecordCreationTime) << path;
    }
    EXPECT_EQ(written, kRecordWriteTime) << path;
}

// Each test works in a folder of its own on drive C:, removed afterwards with everything in it.
class Extractor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsFolder(root_.Path())) << root_.Path();
        destination_ = root_ / L"out\\";
        ASSERT_TRUE(::CreateDirectoryW(destination_.c_str(), nullptr));
    }

    // Compresses the plain record bytes into root\archive.nzip.
    std::wstring WriteArchive(const Bytes& plain, const std::wstring& name = L"archive.nzip") {
        const Bytes compressed = norix::formats::CompressArchive(plain);
        const std::wstring path = root_ / name;
        WriteBytes(path, std::string(compressed.begin(), compressed.end()));
        return path;
    }

    std::vector<std::wstring> OutputNames() const { return NamesIn(destination_); }

    ScratchFolder root_;
    std::wstring destination_;
    LibraryBinding library_{LibraryPath()};
};

TEST_F(Extractor, LoadsTheLibrary) { EXPECT_TRUE(library_.IsLoaded()) << LibraryPath(); }

TEST_F(Extractor, WritesEveryRecordWithItsTimesAndLargeDataInPieces) {
    Bytes plain;
    std::string large(409600 * 2 + 7, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 409600);
    AppendRecord(plain, "0x0804.ini", "[Messages]\r\n1=x\r\n");
    AppendRecord(plain, "large.bin", large);
    AppendRecord(plain, "empty.txt", "");
    ASSERT_TRUE(library_.ExtractArchive(WriteArchive(plain), destination_));

    EXPECT_EQ(ReadBytes(destination_ + L"0x0804.ini"), "[Messages]\r\n1=x\r\n");
    EXPECT_EQ(ReadBytes(destination_ + L"large.bin"), large);
    EXPECT_EQ(ReadBytes(destination_ + L"empty.txt"), "");
    const bool checkCreation = CreationTimesPersist(root_.Path());
    for (const wchar_t* name : {L"0x0804.ini", L"large.bin", L"empty.txt"}) ExpectStoredTimes(destination_ + name, checkCreation);
    EXPECT_FALSE(Exists(destination_ + L".ntmp"));
}

// The extractor reads the archive a 409,600-byte buffer at a time: with
// records of every small size, headers, names and data fall across the
// buffer's edges at every offset.
TEST_F(Extractor, SmallRecordsAcrossTheReadBufferEdges) {
    Bytes plain;
    std::vector<std::string> contents;
    for (int i = 0; i < 3000; ++i) {
        contents.push_back(std::string(static_cast<std::size_t>(100 + i % 97), static_cast<char>('a' + i % 26)));
        AppendRecord(plain, "f" + std::to_string(i) + ".txt", contents.back());
    }
    ASSERT_GT(plain.size(), 409600u);
    ASSERT_TRUE(library_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(OutputNames().size(), contents.size());
    for (int i = 0; i < 3000; ++i) EXPECT_EQ(ReadBytes(destination_ + L"f" + std::to_wstring(i) + L".txt"), contents[i]) << i;
}

TEST_F(Extractor, EmptyArchiveWritesNothing) {
    ASSERT_TRUE(library_.ExtractArchive(WriteArchive({}), destination_));
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(Extractor, OneToThreeStrayBytesAreIgnored) {
    for (std::size_t stray = 1; stray <= 3; ++stray) {
        Bytes plain;
        AppendRecord(plain, "a.txt", "abc");
        plain.insert(plain.end(), stray, 0x5A);
        EXPECT_TRUE(library_.ExtractArchive(WriteArchive(plain), destination_)) << stray;
        EXPECT_EQ(ReadBytes(destination_ + L"a.txt"), "abc");
        EXPECT_EQ(OutputNames().size(), 1u) << stray;
    }
}

TEST_F(Extractor, ExistingFileIsReplacedAndTakesTheStoredTimes) {
    WriteBytes(destination_ + L"a.txt", "an older and longer content");
    Bytes plain;
    AppendRecord(plain, "a.txt", "new");
    ASSERT_TRUE(library_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(ReadBytes(destination_ + L"a.txt"), "new");
    ExpectStoredTimes(destination_ + L"a.txt", CreationTimesPersist(root_.Path()));
}

TEST_F(Extractor, RecordRunningPastTheEndFailsKeepingEarlierOutputs) {
    Bytes plain;
    AppendRecord(plain, "first.txt", "kept");
    AppendRecord(plain, "second.txt", std::string(100, 's'));
    plain.resize(plain.size() - 90);
    EXPECT_FALSE(library_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(ReadBytes(destination_ + L"first.txt"), "kept");
    EXPECT_FALSE(Exists(destination_ + L"second.txt"));
    EXPECT_FALSE(Exists(destination_ + L".ntmp"));
}

TEST_F(Extractor, DamagedRecordLeavesAnExistingFileOfItsNameAlone) {
    WriteBytes(destination_ + L"second.txt", "the user's file");
    Bytes plain;
    AppendRecord(plain, "second.txt", std::string(100, 's'));
    plain.resize(plain.size() - 1);
    EXPECT_FALSE(library_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(ReadBytes(destination_ + L"second.txt"), "the user's file");
}

// Past MAX_PATH the folder and its files take the long forms; the library,
// which knows none, decodes from and into the setup's own short paths.
TEST_F(Extractor, DestinationPastMaxPathTakesItsRecords) {
    Bytes plain;
    AppendRecord(plain, "a.txt", "abc");
    const std::wstring archive = WriteArchive(plain);
    std::wstring destination = destination_;
    while (destination.size() < 300) {
        destination += L"a-long-folder-name\\";
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + destination).c_str(), nullptr));
    }
    for (const DecodeRoute route : {DecodeRoute::Streamed, DecodeRoute::ThroughFile}) {
        ::DeleteFileW((L"\\\\?\\" + destination + L"a.txt").c_str());
        ExtractFailure failure;
        EXPECT_TRUE(library_.ExtractArchive(archive, destination, WorkerStop::Ignored, &failure, route));
        EXPECT_EQ(ReadBytes(destination + L"a.txt"), "abc");
    }
}

TEST_F(Extractor, MissingArchiveFailsWithoutATemporaryFile) {
    EXPECT_FALSE(library_.ExtractArchive(root_ / L"missing.nzip", destination_));
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(Extractor, CorruptArchiveFailsWithoutATemporaryFile) {
    WriteBytes(root_ / L"corrupt.nzip", "this is no compressed stream at all");
    EXPECT_FALSE(library_.ExtractArchive(root_ / L"corrupt.nzip", destination_));
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(Extractor, UnsafeNamesAreRefusedAndNothingLandsOutside) {
    for (const std::string name : kEscapingRecordNames) {
        Bytes plain;
        AppendRecord(plain, name, "evil");
        EXPECT_FALSE(library_.ExtractArchive(WriteArchive(plain), destination_)) << '"' << name << '"';
        EXPECT_TRUE(OutputNames().empty()) << '"' << name << '"';
        EXPECT_FALSE(Exists(root_ / L"evil.txt")) << '"' << name << '"';
        EXPECT_FALSE(Exists(L"C:\\evil.txt")) << '"' << name << '"';
    }
}

// Names are GBK in the archive and land under their real characters, in a
// folder of any name: one that the system's code page cannot hold (Korean is
// in neither GBK nor the Western code pages) is reached through a copy of the
// archive and a temporary file in the workspace, which go again.
TEST_F(Extractor, NamesAreDecodedIntoAnyFolderWhateverTheCodePage) {
    const std::wstring workspace = root_ / L"workspace\\";
    ASSERT_TRUE(::CreateDirectoryW(workspace.c_str(), nullptr));
    const std::wstring savedWorkspace = Session().workspaceDir;
    Session().workspaceDir = workspace;
    const std::wstring names[] = {
        L"\u7f51\u7edc\u7535\u8bdd.txt",                      // 网络电话.txt
        L"\uff2e\uff2f\uff32\uff29\uff38.ini",                // full-width ＮＯＲＩＸ
        L"caf\u00e9 \u0416\u0443\u0440\u043d\u0430\u043b.txt",  // accented and Cyrillic
        L"\u4e57.txt",                                         // 乗: GBK 81 5C
    };
    Bytes plain;
    for (const std::wstring& name : names) AppendRecord(plain, ToGbk(name), ToUtf8(name));
    struct Case { std::string what; std::wstring archive, destination; };
    std::vector<Case> cases = {{"plain folder", WriteArchive(plain), destination_}};
    // Under Wine a name must also fit the host's file names, which are in the
    // Unix locale's charset: on a GBK host no name lies outside the code page.
    for (const std::wstring folder : {L"\ud55c\uad6d\uc5b4", L"\u7f51\u7edc", L"\u041f\u0430\u043f\u043a\u0430"}) {
        std::string ansi;
        if (framework::EncodeAnsiExactly(folder, ansi) || !::CreateDirectoryW((root_ / folder).c_str(), nullptr)) continue;
        cases.push_back({"folder outside the code page", WriteArchive(plain, folder + L"\\archive.nzip"),
                         root_ / folder + L"\\"});
        break;
    }
    for (const auto& c : cases) {
        ASSERT_TRUE(library_.ExtractArchive(c.archive, c.destination)) << c.what;
        std::vector<std::wstring> expected(std::begin(names), std::end(names));
        if (c.destination != destination_) expected.push_back(L"archive.nzip");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(c.destination), expected) << c.what;
        for (const std::wstring& name : names) EXPECT_EQ(ReadBytes(c.destination + name), ToUtf8(name)) << c.what;
        EXPECT_TRUE(NamesIn(workspace).empty()) << c.what << ": the workspace keeps nothing";
    }
    Session().workspaceDir = savedWorkspace;
}

// A name that is no GBK text stops the extraction before anything is made of it.
TEST_F(Extractor, NameThatIsNoGbkIsRefused) {
    Bytes plain;
    AppendRecord(plain, "first.txt", "kept");
    AppendRecord(plain, "bad\x81.txt", "never");  // a lead byte without its trail byte
    EXPECT_FALSE(library_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(OutputNames(), std::vector<std::wstring>{L"first.txt"});
}

TEST_F(Extractor, NoAllocationFailureLeavesTheTemporaryFileOrAPartialOutput) {
    // The second record takes three pieces, so failures fall between pieces too.
    const std::vector<std::pair<std::string, std::string>> records = {
        {"first.txt", "kept"}, {"large.bin", std::string(409600 * 2 + 7, 'L')}, {"last.txt", "last"}};
    Bytes plain;
    for (const auto& record : records) AppendRecord(plain, record.first, record.second);
    const std::wstring archive = WriteArchive(plain);

    long failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
        RemoveTree(destination_);
        ASSERT_TRUE(::CreateDirectoryW(destination_.c_str(), nullptr));
        bool extracted = false;
        FailAfter(allowed);
        try {
            extracted = library_.ExtractArchive(archive, destination_);
        } catch (const std::bad_alloc&) {
        }
        const bool failed = Disarm();

        EXPECT_FALSE(Exists(destination_ + L".ntmp"));
        // Every output there is whole: earlier records stay, the one at hand goes.
        for (const auto& record : records) {
            const std::wstring path = destination_ + FromUtf8(record.first);
            if (Exists(path)) {
                EXPECT_EQ(ReadBytes(path), record.second) << record.first;
            }
        }
        if (!failed) {
            EXPECT_TRUE(extracted);
            EXPECT_EQ(OutputNames().size(), records.size());
            break;
        }
        EXPECT_FALSE(extracted);
        ++failures;
    }
    EXPECT_GE(failures, 10) << "too few ways out were tried";
}

TEST(LibraryBindingLoading, LibraryWithoutTheExportsLeavesAnEmptyObject) {
    LibraryBinding missing(L"C:\\no\\such\\norixcpr.dll");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.ExtractArchive(L"C:\\a.nzip", L"C:\\"));
    LibraryBinding wrong(L"kernel32.dll");
    EXPECT_FALSE(wrong.IsLoaded());
    EXPECT_FALSE(wrong.ExtractArchive(L"C:\\a.nzip", L"C:\\"));
}

TEST(LibraryBindingLoading, OnlyAFullPathIsLoaded) {
    // norixcpr.dll lies beside this program, where a search by name would find it.
    const std::wstring folder = LibraryPath().substr(0, LibraryPath().rfind(L'\\') + 1);
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
    const struct { std::wstring path; bool loads; } cases[] = {
        {L"norixcpr.dll", false},
        {L".\\norixcpr.dll", false},
        {LibraryPath(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(LibraryBinding(c.path).IsLoaded(), c.loads) << c.path;
}

}  // namespace
}  // namespace norix::testing
