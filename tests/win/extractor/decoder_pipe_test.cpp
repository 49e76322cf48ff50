// The two ways the library's output reaches the records: its pipe, and a
// temporary file where the library does not take the pipe. Only the library
// of the setup's own process may write into the pipe.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "formats/archive_stream.h"
#include "setup/framework/handles.h"
#include "setup/install/archive_extractor.h"
#include "test_files.h"
#include "tests/support/record_archive.h"

namespace norix::testing {
namespace {

using norix::setup::DecodeRoute;
using norix::setup::ExtractArchiveWith;
using norix::setup::ExtractFailure;
using norix::setup::WorkerStop;
namespace framework = norix::setup::framework;

// The library's own UnCompressFile, for the stand-ins below to hand on to.
UnCompressFileFunction LibraryDecode() {
    static framework::LoadedLibrary library(::LoadLibraryW((ProgramFolder() + L"norixcpr.dll").c_str()));
    return reinterpret_cast<UnCompressFileFunction>(
        reinterpret_cast<void*>(::GetProcAddress(library.Get(), "UnCompressFile")));
}

bool IsPipe(const char* path) { return std::string(path).rfind("\\\\.\\pipe\\", 0) == 0; }

// A library that does not take the pipe: it fails on it, and decodes into files.
bool FileOnlyDecode(const char* source, const char* destination) {
    return !IsPipe(destination) && LibraryDecode()(source, destination);
}

// What a process of its own writes into the pipe when it gets there first.
std::wstring ForeignRecordsPath;

// A library that lets another process connect to the pipe first and waits
// for it, then answers as if it had decoded; into files it decodes.
bool ForeignClientFirst(const char* source, const char* destination) {
    if (!IsPipe(destination)) return LibraryDecode()(source, destination);
    std::wstring pipe(destination, destination + std::string(destination).size());
    std::wstring commandLine = L"\"" + ProgramFolder() + L"pipe_client.exe\" " + pipe + L" \"" + ForeignRecordsPath + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    ::WaitForSingleObject(process.hProcess, 30000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

class DecoderPipe : public ::testing::Test {
protected:
    void SetUp() override {
        destination_ = root_ / L"out\\";
        ASSERT_TRUE(::CreateDirectoryW(destination_.c_str(), nullptr));
        const std::vector<unsigned char> archive = norix::formats::CompressArchive(
            [] {
                std::vector<unsigned char> plain;
                AppendRecord(plain, "a.txt", "the product's a");
                AppendRecord(plain, "b.txt", std::string(300000, 'b'));
                return plain;
            }());
        archive_ = root_ / L"product.nzip";
        WriteBytes(archive_, std::string(archive.begin(), archive.end()));
    }

    void ExpectTheProductAlone() {
        EXPECT_EQ(NamesIn(destination_), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
        EXPECT_EQ(ReadBytes(destination_ + L"a.txt"), "the product's a");
        EXPECT_TRUE(ReadBytes(destination_ + L"b.txt") == std::string(300000, 'b'));
    }

    ScratchFolder root_;
    std::wstring destination_;
    std::wstring archive_;
};

TEST_F(DecoderPipe, BothRoutesWriteTheSameRecordsAndLeaveNoTemporaryFile) {
    for (const DecodeRoute route : {DecodeRoute::Streamed, DecodeRoute::ThroughFile}) {
        SCOPED_TRACE(route == DecodeRoute::Streamed ? "streamed" : "through a file");
        RemoveTree(destination_);
        ASSERT_TRUE(::CreateDirectoryW(destination_.c_str(), nullptr));
        ExtractFailure failure;
        EXPECT_TRUE(ExtractArchiveWith(LibraryDecode(), archive_, destination_, WorkerStop::Ignored, route, failure));
        ExpectTheProductAlone();
    }
}

TEST_F(DecoderPipe, LibraryThatDoesNotTakeThePipeDecodesThroughAFile) {
    ExtractFailure failure;
    EXPECT_TRUE(ExtractArchiveWith(&FileOnlyDecode, archive_, destination_, WorkerStop::Ignored, DecodeRoute::Streamed,
                                   failure));
    ExpectTheProductAlone();
}

// A process that reaches the pipe before the library is refused: nothing it
// wrote becomes a file, and the archive is decoded through a file instead.
TEST_F(DecoderPipe, ForeignClientIsRefusedAndNothingItWroteBecomesAFile) {
    std::vector<unsigned char> planted;
    AppendRecord(planted, "planted.txt", "not the product's");
    ForeignRecordsPath = root_ / L"planted.records";
    WriteBytes(ForeignRecordsPath, std::string(planted.begin(), planted.end()));
    ExtractFailure failure;
    EXPECT_TRUE(ExtractArchiveWith(&ForeignClientFirst, archive_, destination_, WorkerStop::Ignored,
                                   DecodeRoute::Streamed, failure));
    ExpectTheProductAlone();
}

}  // namespace
}  // namespace norix::testing
