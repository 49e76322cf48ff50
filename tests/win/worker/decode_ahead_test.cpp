// The worker decodes directory archives ahead of itself, in the workspace,
// while it writes the records of the archive before. None of that may show:
// each case runs once with the workspace apart from the install folder (the
// decoding ahead at work) and once with the workspace inside it (where
// nothing is decoded ahead, so that its files never meet the listing), and
// both runs must show the same updates in the same order, end with the same
// results and leave the same files with the same times.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "setup/common/program_state.h"
#include "setup/install/compress.h"
#include "setup/install/install_worker.h"
#include "tests/support/sample_data.h"
#include "tests/win/support/setup_names.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using Names = std::vector<std::string>;

// Every file below `folder` with its bytes and both stored times, and every
// folder, in a fixed order; `skip` (a name directly in `folder`) left out.
// A profile that the expansion rewrites has the time of its rewriting, which
// no two runs share: its bytes are compared, not its times.
void Snapshot(const std::string& folder, const std::string& relative, const std::string& skip,
              std::vector<std::string>& out) {
    for (const std::string& name : NamesIn(folder)) {
        if (relative.empty() && name == skip) continue;
        const std::string path = folder + name;
        if (IsFolder(path)) {
            out.push_back("folder " + relative + name);
            Snapshot(path + "\\", relative + name + "\\", skip, out);
            continue;
        }
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
        if (name == "default.inf" && !relative.empty()) data = WIN32_FILE_ATTRIBUTE_DATA{};
        out.push_back("file " + relative + name + " created " + std::to_string(data.ftCreationTime.dwLowDateTime) +
                      "/" + std::to_string(data.ftCreationTime.dwHighDateTime) + " written " +
                      std::to_string(data.ftLastWriteTime.dwLowDateTime) + "/" +
                      std::to_string(data.ftLastWriteTime.dwHighDateTime) + " bytes " + ReadBytes(path));
    }
}

// What a run leaves for the user and the close handler to see.
struct Outcome {
    std::vector<std::string> events;
    std::vector<std::string> files;
    bool succeeded = false;
    std::string failureText;
    std::string updaterPath;
};

std::string Damaged(std::string archive) {
    // Past the stream's header, inside the first block's data: the block's check fails.
    archive[archive.size() / 2] = static_cast<char>(archive[archive.size() / 2] ^ 0x5A);
    return archive;
}

// An archive whose last record's data run past its end.
std::string CutShort(const std::vector<Member>& members, std::size_t missingBytes) {
    std::vector<unsigned char> plain;
    for (const Member& member : members) {
        norix::formats::WriteArchiveRecord(
            [&plain](const unsigned char* bytes, std::size_t size) { plain.insert(plain.end(), bytes, bytes + size); },
            {member.name, 130000000000000000ull, 131000000000000000ull, static_cast<std::uint32_t>(member.data.size())},
            reinterpret_cast<const unsigned char*>(member.data.data()));
    }
    plain.resize(plain.size() - missingBytes);
    const std::vector<unsigned char> compressed = norix::formats::CompressArchive(plain);
    return std::string(compressed.begin(), compressed.end());
}

// Many small files, so that writing them takes a while.
std::vector<Member> ManyFiles(const std::string& prefix, int count) {
    std::vector<Member> members;
    for (int i = 0; i < count; ++i) {
        members.push_back({prefix + std::to_string(i) + ".txt", "file " + std::to_string(i) + " of " + prefix});
    }
    return members;
}

struct Case {
    const char* what;
    std::vector<Member> product;
    bool foreignBrand;  // the profile names Foo.exe: the brand's files are renamed
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::vector<Case> Cases() {
    const std::string nested = DirArchive({{"deep.txt", "deep"}, {"Inner.dir", DirArchive({{"x.txt", "x"}})}});
    return {
        {"the shipped product", ShippedProduct(), false},
        {"the shipped product under another brand", ShippedProduct(), true},
        // Record order (bytewise) differs from the listing's (letters folded),
        // and archives nest three deep.
        {"folders whose listing order is not the records' order",
         {{"Zeta.dir", DirArchive(ManyFiles("z", 40))},
          {"_under.dir", DirArchive({{"u.txt", "u"}})},
          {"alpha.dir", DirArchive({{"a.txt", "a"}, {"Nested.dir", nested}, {"b.dir", ""}})},
          {"Beta.dir", DirArchive(ManyFiles("b", 40))},
          {"readme.txt", "read me"}},
         false},
        {"a damaged second archive while the first is written",
         {{"a.dir", DirArchive(ManyFiles("a", 300))}, {"b.dir", Damaged(DirArchive(ManyFiles("b", 300)))}},
         false},
        {"a second archive whose records are cut short",
         {{"a.dir", DirArchive(ManyFiles("a", 300))},
          {"b.dir", CutShort(ManyFiles("b", 20), 3)},
          {"c.dir", DirArchive({{"c.txt", "c"}})}},
         false},
        {"a nested archive that is no archive",
         {{"a.dir", DirArchive({{"bad.dir", "this is no archive"}, {"ok.txt", "ok"}})}, {"c.dir", DirArchive({})}},
         false},
        // The later record replaces the earlier file; its bytes must be the ones expanded.
        {"two members of one name",
         {{"twice.dir", DirArchive({{"first.txt", "1"}})}, {"TWICE.dir", DirArchive({{"second.txt", "2"}})}},
         false},
    };
}

class DecodeAhead : public WorkerTest, public ::testing::WithParamInterface<Case> {
protected:
    // Installs the case's product with the workspace at `workspace` and
    // gives what the run left, the install folder emptied again afterwards.
    Outcome Install(const std::string& workspace) {
        RemoveTree(install_);
        EXPECT_TRUE(::CreateDirectoryA(install_.c_str(), nullptr));
        workspace_ = workspace;
        WorkspaceDir = workspace;
        PrepareWorkspace();
        WriteProductArchive(GetParam().product);
        if (GetParam().foreignBrand) {
            BrandName = "Foo";
            MainExeName = "FOO.EXE";
        }
        InstallSucceeded = false;
        FailureText.clear();
        UpdaterPath.clear();
        view_.Clear();
        ::DeleteFileA(WindowsUpdaterPath().c_str());
        RunWorker();

        Outcome outcome;
        outcome.events = view_.Events();
        Snapshot(install_, "", "ws", outcome.files);
        outcome.succeeded = InstallSucceeded;
        outcome.failureText = FailureText;
        outcome.updaterPath = UpdaterPath;
        // Nothing of the decoding ahead stays behind.
        EXPECT_EQ(NamesIn(workspace), (Names{"0x0809.ini", "NORIXSetup.nzip"}));
        TheCompressor.reset();
        return outcome;
    }
};

TEST_P(DecodeAhead, ShowsAndLeavesWhatTheWorkerShowsAndLeavesWithoutIt) {
    const Outcome ahead = Install(root_ / "ws\\");
    const Outcome alone = Install(install_ + "ws\\");

    EXPECT_EQ(ahead.events, alone.events);
    EXPECT_EQ(ahead.files, alone.files);
    EXPECT_EQ(ahead.succeeded, alone.succeeded);
    EXPECT_EQ(ahead.failureText, alone.failureText);
    EXPECT_EQ(ahead.updaterPath, alone.updaterPath);
    for (const std::string& file : ahead.files) {
        EXPECT_EQ(file.find(".ntmp"), std::string::npos) << file;
    }
    // Not a case that proves nothing: every product installs something.
    EXPECT_FALSE(ahead.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Products, DecodeAhead, ::testing::ValuesIn(Cases()));

std::uint64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// The size of the largest decoded file in the workspace, the moment it reaches at least `size`.
DWORD WaitForDecodedAhead(const std::string& workspace, std::uint64_t size, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        for (const std::string& name : NamesIn(workspace)) {
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".ntmp") == 0 && SizeOf(workspace + name) >= size) {
                return ::GetTickCount();
            }
        }
        if (::GetTickCount() - start >= timeoutMs) return 0;
        ::Sleep(5);
    }
}

std::string AsString(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Appends a record's header alone, for data of `dataLength` bytes that the caller adds itself.
void AppendRecordHeader(std::vector<unsigned char>& plain, const char* name, std::uint32_t dataLength) {
    norix::formats::WriteArchiveRecord(
        [&plain](const unsigned char* bytes, std::size_t size) { plain.insert(plain.end(), bytes, bytes + size); },
        {name, 130000000000000000ull, 131000000000000000ull, 0}, nullptr);
    for (int i = 0; i < 4; ++i) plain[plain.size() - 4 + i] = static_cast<unsigned char>(dataLength >> (8 * i));
}

using DecodeAheadStop = WorkerTest;

TEST_F(DecodeAheadStop, EndsTheWorkerPromptlyAndLeavesNothingOfItsOwn) {
    // A directory archive that decodes for seconds: one stream with the
    // record's header and a first stretch of its data, then further streams
    // of the same stretch, which the library reads one after another.
    const std::uint32_t kStretch = 1 << 20;
    const std::uint32_t kStretches = 256;
    const Bytes stretch = TextLike(kStretch, 777);
    std::vector<unsigned char> first;
    AppendRecordHeader(first, "big.bin", kStretch * kStretches);
    first.insert(first.end(), stretch.begin(), stretch.end());
    const std::string head = AsString(norix::formats::CompressArchive(first));
    const std::string more = AsString(norix::formats::CompressArchive(stretch));
    std::string member = head;
    for (std::uint32_t i = 1; i < kStretches; ++i) member += more;

    // The product archive holds the member and a file, in the same way: the
    // member's record header and its bytes as separately compressed pieces.
    std::vector<unsigned char> top;
    AppendRecordHeader(top, "readme.txt", 4);
    top.insert(top.end(), {'r', 'e', 'a', 'd'});
    AppendRecordHeader(top, "slow.dir", static_cast<std::uint32_t>(member.size()));
    top.insert(top.end(), head.begin(), head.end());
    const std::string headPiece = AsString(norix::formats::CompressArchive(top));
    const std::string morePiece =
        AsString(norix::formats::CompressArchive(std::vector<unsigned char>(more.begin(), more.end())));
    std::string product = headPiece;
    for (std::uint32_t i = 1; i < kStretches; ++i) product += morePiece;
    WriteBytes(workspace_ + "NORIXSetup.nzip", product);

    StartInstallWorker(view_);
    // The decode's pace ahead of the worker, from the file it writes.
    const std::uint64_t kMiB = 1 << 20;
    const DWORD firstAt = WaitForDecodedAhead(workspace_, 4 * kMiB, 120000);
    ASSERT_NE(firstAt, 0u) << "nothing was decoded ahead";
    const DWORD secondAt = WaitForDecodedAhead(workspace_, 12 * kMiB, 60000);
    ASSERT_NE(secondAt, 0u);
    const double bytesPerMs = static_cast<double>(8 * kMiB) / std::max<DWORD>(secondAt - firstAt, 1);
    const double remainingMs = static_cast<double>(std::uint64_t{kStretch} * kStretches - 12 * kMiB) / bytesPerMs;

    const std::size_t eventsAtStop = view_.Events().size();
    const DWORD askedAt = ::GetTickCount();
    StopInstallWorker();
    const DWORD stopMs = ::GetTickCount() - askedAt;

    EXPECT_EQ(::WaitForSingleObject(InstallThread, 0), WAIT_OBJECT_0) << "the worker must have ended";
    EXPECT_LT(stopMs, remainingMs / 4) << "the stop took " << stopMs << " ms; the decode had "
                                        << static_cast<long>(remainingMs) << " ms to go";
    std::printf("stop took %lu ms; the decode had %ld ms to go\n", stopMs, static_cast<long>(remainingMs));
    EXPECT_EQ(view_.Events().size(), eventsAtStop);
    EXPECT_EQ(FailureText, "");
    EXPECT_FALSE(InstallSucceeded);
    // The decoding ahead worked on a copy: the member is whole, and no file of it stays.
    EXPECT_TRUE(ReadBytes(install_ + "slow.dir") == member) << "the member was changed";
    EXPECT_EQ(NamesIn(workspace_), (Names{"0x0809.ini", "NORIXSetup.nzip"}));
    EXPECT_FALSE(IsFile(install_ + ".ntmp"));
    EXPECT_FALSE(IsFile(install_ + "slow\\.ntmp"));
}

}  // namespace
}  // namespace norix::testing
