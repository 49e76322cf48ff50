#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "formats/archive_stream.h"
#include "setup/framework/handles.h"
#include "setup/install/compress.h"
#include "test_files.h"
#include "tests/support/hostile_names.h"
#include "tests/support/record_archive.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using Bytes = std::vector<unsigned char>;

std::string LibraryPath() { return ProgramFolder() + "norixcpr.dll"; }

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void FileTimes(const std::string& path, std::uint64_t& created, std::uint64_t& written) {
    framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME c{}, a{}, w{};
    ASSERT_TRUE(file && ::GetFileTime(file.Get(), &c, &a, &w)) << path;
    created = std::uint64_t{c.dwLowDateTime} | std::uint64_t{c.dwHighDateTime} << 32;
    written = std::uint64_t{w.dwLowDateTime} | std::uint64_t{w.dwHighDateTime} << 32;
}

// Wine keeps files on a Unix file system that records no settable creation
// time, so the creation half of the check runs only where the system keeps it.
bool CreationTimesPersist(const std::string& folder) {
    const std::string probe = folder + "creation-probe";
    bool kept = false;
    {
        framework::FileHandle file(::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const FILETIME creation{static_cast<DWORD>(kRecordCreationTime), static_cast<DWORD>(kRecordCreationTime >> 32)};
        kept = file && ::SetFileTime(file.Get(), &creation, nullptr, nullptr);
    }
    std::uint64_t created = 0, written = 0;
    FileTimes(probe, created, written);
    ::DeleteFileA(probe.c_str());
    return kept && created == kRecordCreationTime;
}

void ExpectStoredTimes(const std::string& path, bool checkCreation) {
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
        destination_ = root_ / "out\\";
        ASSERT_TRUE(::CreateDirectoryA(destination_.c_str(), nullptr));
    }

    // Compresses the plain record bytes into root\archive.nzip.
    std::string WriteArchive(const Bytes& plain) {
        const Bytes compressed = norix::formats::CompressArchive(plain);
        const std::string path = root_ / "archive.nzip";
        WriteBytes(path, std::string(compressed.begin(), compressed.end()));
        return path;
    }

    std::vector<std::string> OutputNames() const { return NamesIn(destination_); }

    ScratchFolder root_;
    std::string destination_;
    CCompress compressor_{LibraryPath()};
};

TEST_F(Extractor, LoadsTheLibrary) { EXPECT_TRUE(compressor_.IsLoaded()) << LibraryPath(); }

TEST_F(Extractor, WritesEveryRecordWithItsTimesAndLargeDataInPieces) {
    Bytes plain;
    std::string large(409600 * 2 + 7, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 409600);
    AppendRecord(plain, "0x0804.ini", "[Messages]\r\n1=x\r\n");
    AppendRecord(plain, "large.bin", large);
    AppendRecord(plain, "empty.txt", "");
    ASSERT_TRUE(compressor_.ExtractArchive(WriteArchive(plain), destination_));

    EXPECT_EQ(ReadBytes(destination_ + "0x0804.ini"), "[Messages]\r\n1=x\r\n");
    EXPECT_EQ(ReadBytes(destination_ + "large.bin"), large);
    EXPECT_EQ(ReadBytes(destination_ + "empty.txt"), "");
    const bool checkCreation = CreationTimesPersist(root_.Path());
    for (const char* name : {"0x0804.ini", "large.bin", "empty.txt"}) ExpectStoredTimes(destination_ + name, checkCreation);
    EXPECT_FALSE(Exists(destination_ + ".ntmp"));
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
    ASSERT_TRUE(compressor_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(OutputNames().size(), contents.size());
    for (int i = 0; i < 3000; ++i) EXPECT_EQ(ReadBytes(destination_ + "f" + std::to_string(i) + ".txt"), contents[i]) << i;
}

TEST_F(Extractor, EmptyArchiveWritesNothing) {
    ASSERT_TRUE(compressor_.ExtractArchive(WriteArchive({}), destination_));
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(Extractor, OneToThreeStrayBytesAreIgnored) {
    for (std::size_t stray = 1; stray <= 3; ++stray) {
        Bytes plain;
        AppendRecord(plain, "a.txt", "abc");
        plain.insert(plain.end(), stray, 0x5A);
        EXPECT_TRUE(compressor_.ExtractArchive(WriteArchive(plain), destination_)) << stray;
        EXPECT_EQ(ReadBytes(destination_ + "a.txt"), "abc");
        EXPECT_EQ(OutputNames().size(), 1u) << stray;
    }
}

TEST_F(Extractor, ExistingFileIsReplacedAndTakesTheStoredTimes) {
    WriteBytes(destination_ + "a.txt", "an older and longer content");
    Bytes plain;
    AppendRecord(plain, "a.txt", "new");
    ASSERT_TRUE(compressor_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(ReadBytes(destination_ + "a.txt"), "new");
    ExpectStoredTimes(destination_ + "a.txt", CreationTimesPersist(root_.Path()));
}

TEST_F(Extractor, RecordRunningPastTheEndFailsKeepingEarlierOutputs) {
    Bytes plain;
    AppendRecord(plain, "first.txt", "kept");
    AppendRecord(plain, "second.txt", std::string(100, 's'));
    plain.resize(plain.size() - 90);
    EXPECT_FALSE(compressor_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(ReadBytes(destination_ + "first.txt"), "kept");
    EXPECT_FALSE(Exists(destination_ + "second.txt"));
    EXPECT_FALSE(Exists(destination_ + ".ntmp"));
}

TEST_F(Extractor, DamagedRecordLeavesAnExistingFileOfItsNameAlone) {
    WriteBytes(destination_ + "second.txt", "the user's file");
    Bytes plain;
    AppendRecord(plain, "second.txt", std::string(100, 's'));
    plain.resize(plain.size() - 1);
    EXPECT_FALSE(compressor_.ExtractArchive(WriteArchive(plain), destination_));
    EXPECT_EQ(ReadBytes(destination_ + "second.txt"), "the user's file");
}

TEST_F(Extractor, DestinationOf255CharactersIsRefused) {
    Bytes plain;
    AppendRecord(plain, "a.txt", "abc");
    const std::string archive = WriteArchive(plain);
    std::string destination = destination_;
    destination.resize(254, 'd');
    destination += "\\";
    ASSERT_EQ(destination.size(), 255u);
    EXPECT_FALSE(compressor_.ExtractArchive(archive, destination));
}

TEST_F(Extractor, MissingArchiveFailsWithoutATemporaryFile) {
    EXPECT_FALSE(compressor_.ExtractArchive(root_ / "missing.nzip", destination_));
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(Extractor, CorruptArchiveFailsWithoutATemporaryFile) {
    WriteBytes(root_ / "corrupt.nzip", "this is no compressed stream at all");
    EXPECT_FALSE(compressor_.ExtractArchive(root_ / "corrupt.nzip", destination_));
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(Extractor, UnsafeNamesAreRefusedAndNothingLandsOutside) {
    for (const std::string name : kEscapingRecordNames) {
        Bytes plain;
        AppendRecord(plain, name, "evil");
        EXPECT_FALSE(compressor_.ExtractArchive(WriteArchive(plain), destination_)) << '"' << name << '"';
        EXPECT_TRUE(OutputNames().empty()) << '"' << name << '"';
        EXPECT_FALSE(Exists(root_ / "evil.txt")) << '"' << name << '"';
        EXPECT_FALSE(Exists("C:\\evil.txt")) << '"' << name << '"';
    }
}

TEST_F(Extractor, NoAllocationFailureLeavesTheTemporaryFileOrAPartialOutput) {
    // The second record takes three pieces, so failures fall between pieces too.
    const std::vector<std::pair<std::string, std::string>> records = {
        {"first.txt", "kept"}, {"large.bin", std::string(409600 * 2 + 7, 'L')}, {"last.txt", "last"}};
    Bytes plain;
    for (const auto& record : records) AppendRecord(plain, record.first, record.second);
    const std::string archive = WriteArchive(plain);

    long failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
        RemoveTree(destination_);
        ASSERT_TRUE(::CreateDirectoryA(destination_.c_str(), nullptr));
        bool extracted = false;
        FailAfter(allowed);
        try {
            extracted = compressor_.ExtractArchive(archive, destination_);
        } catch (const std::bad_alloc&) {
        }
        const bool failed = Disarm();

        EXPECT_FALSE(Exists(destination_ + ".ntmp"));
        // Every output there is whole: earlier records stay, the one at hand goes.
        for (const auto& record : records) {
            const std::string path = destination_ + record.first;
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

TEST(CCompressLoading, LibraryWithoutTheExportsLeavesAnEmptyObject) {
    CCompress missing("C:\\no\\such\\norixcpr.dll");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.ExtractArchive("C:\\a.nzip", "C:\\"));
    CCompress wrong("kernel32.dll");
    EXPECT_FALSE(wrong.IsLoaded());
    EXPECT_FALSE(wrong.ExtractArchive("C:\\a.nzip", "C:\\"));
}

TEST(CCompressLoading, OnlyAFullPathIsLoaded) {
    // norixcpr.dll lies beside this program, where a search by name would find it.
    const std::string folder = LibraryPath().substr(0, LibraryPath().rfind('\\') + 1);
    ASSERT_TRUE(::SetCurrentDirectoryA(folder.c_str()));
    const struct { std::string path; bool loads; } cases[] = {
        {"norixcpr.dll", false},
        {".\\norixcpr.dll", false},
        {LibraryPath(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(CCompress(c.path).IsLoaded(), c.loads) << c.path;
}

}  // namespace
}  // namespace norix::testing
