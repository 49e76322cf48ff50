/*
 * Runs norixpack's archive, extract and list commands in scratch folders and checks their exit
 * codes, messages and what they leave on disk. MakeSampleTree builds the tree that the round-trip,
 * member order, repeatability and listing tests pack, with file times set by SetModified and read
 * back by Modified. The tests of refused names and failed extraction build their archives in
 * memory with ArchiveOf instead, which lets them hold names and damage that packing a folder would
 * not give. Each test has its own ScratchFolder, so none depends on files of another or on the
 * order they run in.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "tests/support/hostile_names.h"
#include "tests/support/norixpack_runner.h"
#include "tests/support/sample_data.h"
#include "setup_fixture.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;

// ASSERT in a helper returns from the helper only, so the calling test goes on after a failure
// here.
void SetModified(const fs::path& path, std::time_t seconds) {
    // The first element is the access time and the second the modification time; both get whole
    // seconds.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// EXPECT is used because ASSERT needs a function returning void. If stat fails, the zeroed struct
// makes the result 0.
std::time_t Modified(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mtime;
}

// UTF-8 on disk; every name converts to GBK.
void MakeSampleTree(const fs::path& root) {
    fs::create_directories(root / "bin" / "plugins");
    fs::create_directories(root / "资料");
    // A folder without members must survive packing as well, though no file path would mention it.
    fs::create_directories(root / "empty");
    WriteFileString(root / "readme.txt", "top level\n");
    WriteFileString(root / "zero.dat", "");
    // The explicit length keeps the bytes after the NUL: 2 for MZ, 1 for the NUL, 1 for 0x90 and 7
    // for the blank and "binary" make 11. Without it the string would end after MZ.
    WriteFileString(root / "bin" / "NORIX.exe", std::string("MZ\0\x90 binary", 11));
    WriteFileString(root / "bin" / "plugins" / "audio.dll", std::string(100000, 'a') + "tail");
    WriteFileString(root / "资料" / "中文说明.txt", "说明\n");
    std::time_t stamp = 981173106;  // 2001-02-03 04:05:06 UTC
    // Times are set after all files are written, since creating an entry changes the modification
    // time of its folder. Each entry gets a stamp one hour after the one before, the first
    // 981173106 + 3600 = 981176706, so a time restored to the wrong entry is noticed. The
    // iteration order is unspecified, so which entry gets which stamp is not fixed.
    for (const auto& entry : fs::recursive_directory_iterator(root)) SetModified(entry.path(), stamp += 3600);
    SetModified(root, stamp);
}

TEST(NorixpackArchive, ExtractReproducesNestedFoldersChineseNamesAndTimes) {
    ScratchFolder scratch;
    MakeSampleTree(scratch / "src");
    const RunResult archived = RunNorixpack({"archive", (scratch / "src").string(), (scratch / "p.nzip").string()});
    ASSERT_EQ(archived.exitCode, 0) << archived.errorOutput;
    const RunResult extracted = RunNorixpack({"extract", (scratch / "p.nzip").string(), (scratch / "out").string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.errorOutput;

    std::vector<fs::path> sourceEntries, copiedEntries;
    for (const auto& entry : fs::recursive_directory_iterator(scratch / "src"))
        sourceEntries.push_back(fs::relative(entry.path(), scratch / "src"));
    for (const auto& entry : fs::recursive_directory_iterator(scratch / "out"))
        copiedEntries.push_back(fs::relative(entry.path(), scratch / "out"));
    // The two iterations may deliver entries in different orders, so both lists are sorted before
    // they are compared.
    std::sort(sourceEntries.begin(), sourceEntries.end());
    std::sort(copiedEntries.begin(), copiedEntries.end());
    EXPECT_EQ(copiedEntries, sourceEntries);
    // Going through the source's entries is enough, as the lists were just compared. Times are
    // checked for folders too, so extraction has to set a folder's time after filling it.
    for (const fs::path& relative : sourceEntries) {
        const fs::path source = scratch / "src" / relative, copy = scratch / "out" / relative;
        EXPECT_EQ(fs::is_directory(copy), fs::is_directory(source)) << relative;
        if (!fs::is_directory(source)) {
            EXPECT_EQ(ReadFileString(copy), ReadFileString(source)) << relative;
        }
        EXPECT_EQ(Modified(copy), Modified(source)) << relative;
    }
}

TEST(NorixpackArchive, StoresGbkNamesSortedWithFoldersAsDirMembers) {
    ScratchFolder scratch;
    MakeSampleTree(scratch / "src");
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "src").string(), (scratch / "p.nzip").string()}).exitCode, 0);
    const std::string compressed = ReadFileString(scratch / "p.nzip");
    const Bytes records = norix::formats::DecompressArchive(Bytes(compressed.begin(), compressed.end()));
    norix::formats::MemoryRecordSource source(records.data(), records.size());
    std::vector<std::string> names;
    norix::formats::ArchiveRecordHeader header;
    // The loop ends at any status but Ok, a damaged header included; the comparison of names
    // afterwards catches a list that stopped early. 259 is the longest name accepted.
    while (norix::formats::ReadArchiveRecordHeader(source, 259, header) == norix::formats::RecordStatus::Ok) {
        names.push_back(header.name);
        // The data has to be read past, because the next header starts right behind it. Only the
        // top level is visited: what lies below bin stays inside the data of bin.dir.
        Bytes skipped(header.dataLength);
        ASSERT_TRUE(source.Read(skipped.data(), skipped.size()));
    }
    // "资料" in GBK is D7 CA C1 CF: above every ASCII name.
    const std::vector<std::string> expected = {"bin.dir", "empty.dir", "readme.txt", "zero.dat",
                                               "\xD7\xCA\xC1\xCF.dir"};
    EXPECT_EQ(names, expected);
}

TEST(NorixpackArchive, SameFolderGivesTheSameBytes) {
    ScratchFolder scratch;
    MakeSampleTree(scratch / "src");
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "src").string(), (scratch / "1.nzip").string()}).exitCode, 0);
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "src").string(), (scratch / "2.nzip").string()}).exitCode, 0);
    // Without this check two empty results would count as equal.
    EXPECT_FALSE(ReadFileString(scratch / "1.nzip").empty());
    EXPECT_EQ(ReadFileString(scratch / "1.nzip"), ReadFileString(scratch / "2.nzip"));
}

TEST(NorixpackArchive, NameWithoutGbkFormIsAnErrorNamingTheFile) {
    ScratchFolder scratch;
    fs::create_directories(scratch / "src" / "sub");
    // F0 9F 98 80 is the UTF-8 form of an emoji, which GBK cannot express. The file sits in a
    // sub-folder, so the error has to come up from a nested archive.
    WriteFileString(scratch / "src" / "sub" / "smile\xF0\x9F\x98\x80.txt", "x");
    const RunResult result = RunNorixpack({"archive", (scratch / "src").string(), (scratch / "p.nzip").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errorOutput.find("smile\xF0\x9F\x98\x80.txt"), std::string::npos) << result.errorOutput;
    EXPECT_NE(result.errorOutput.find("GBK"), std::string::npos) << result.errorOutput;
    EXPECT_TRUE(fs::directory_iterator(scratch.Path())->path().filename() == "src");
    EXPECT_FALSE(fs::exists(scratch / "p.nzip"));
}

TEST(NorixpackArchive, TimesBefore1980AreClampedWithAWarning) {
    ScratchFolder scratch;
    fs::create_directories(scratch / "src");
    WriteFileString(scratch / "src" / "old.txt", "old");
    SetModified(scratch / "src" / "old.txt", 0);  // 1970
    const RunResult result = RunNorixpack({"archive", (scratch / "src").string(), (scratch / "p.nzip").string()});
    // A time out of range is not a failure: the archive is still made, and the warning names the
    // file.
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_NE(result.errorOutput.find("warning"), std::string::npos);
    EXPECT_NE(result.errorOutput.find("old.txt"), std::string::npos);
    ASSERT_EQ(RunNorixpack({"extract", (scratch / "p.nzip").string(), (scratch / "out").string()}).exitCode, 0);
    // 1980 begins at 315532800 in UTC; one day of 86400 seconds more gives 315619200.
    EXPECT_EQ(Modified(scratch / "out" / "old.txt"), 315619200);  // 1980-01-02 00:00:00 UTC
}

// The parameter is the record name exactly as it is put into the archive.
class HostileRecordName : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileRecordName, IsRefusedAndNothingIsWrittenOutsideTheFolder) {
    ScratchFolder scratch;
    const Bytes archive = ArchiveOf({{GetParam(), "payload"}});
    WriteFileString(scratch / "bad.nzip", std::string(archive.begin(), archive.end()));
    // The destination lies two levels down, so a name that climbs one or two folders up still
    // lands inside the scratch folder, where the recursive listing below finds it.
    fs::create_directories(scratch / "a" / "b");
    const RunResult result = RunNorixpack({"extract", (scratch / "bad.nzip").string(), (scratch / "a" / "b").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.errorOutput.empty());
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path())) entries.push_back(entry.path());
    EXPECT_EQ(entries.size(), 3u) << "only bad.nzip, a and a/b may exist";
}

// The same test runs over both lists; the prefix in the test name tells which list a failing name
// came from.
INSTANTIATE_TEST_SUITE_P(Records, HostileRecordName, ::testing::ValuesIn(kEscapingRecordNames));
INSTANTIATE_TEST_SUITE_P(DirMembers, HostileRecordName, ::testing::ValuesIn(kEscapingDirMemberNames));

// A failure part way leaves the destination as it was: absent, or the empty
// folder it was; the error names the file as it was to be called.
TEST(NorixpackExtract, FailurePartWayLeavesNothingBehind) {
    ScratchFolder scratch;
    // Half of the compressed bytes are removed, so the stream breaks off before its end.
    Bytes cut = ArchiveOf({{"a.txt", std::string(5000, 'z')}});
    cut.resize(cut.size() / 2);
    WriteFileString(scratch / "cut.nzip", AsString(cut));
    // The 300000 bytes of a.bin pass the 64 KB limit while small.txt stays below it, and a.bin
    // sits in a nested archive, so the failure happens one folder down.
    const Bytes big = ArchiveOf({{"small.txt", "fits"},
                                 {"sub.dir", AsString(ArchiveOf({{"a.bin", AsString(BinaryLike(300000, 7))}}))}});
    WriteFileString(scratch / "big.nzip", AsString(big));
    // Files may grow to 64 KB; a write beyond fails (EFBIG) as on a full disk.
    const std::string fullAt64K = "ulimit -f 128; trap '' XFSZ; ";
    const struct {
        const char* what;
        const char* archive;
        bool destinationExists;
        // Shell commands for the run, empty where no limit applies. 128 blocks of 512 bytes are
        // 65536 bytes. XFSZ has to be ignored because its default action ends the process, and
        // then the write would not return an error to report.
        std::string limit;
        std::string reported;
    } cases[] = {
        {"damaged archive, new folder", "cut.nzip", false, "", "cut.nzip"},
        {"damaged archive, empty folder", "cut.nzip", true, "", "cut.nzip"},
        {"disk full in a sub-folder, new folder", "big.nzip", false, fullAt64K,
         "cannot write '" + (scratch / "out" / "sub" / "a.bin").string() + "'"},
        {"disk full in a sub-folder, empty folder", "big.nzip", true, fullAt64K, "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.destinationExists) fs::create_directory(scratch / "out");
        // Taken after the destination may have been created, so an empty folder that was there
        // before has to be there afterwards too.
        const auto before = EntriesBelow(scratch.Path());
        const RunResult result =
            RunNorixpack({"extract", (scratch / c.archive).string(), (scratch / "out").string()}, c.limit);
        EXPECT_EQ(result.exitCode, 1);
        // One line break means the failure is reported in exactly one line.
        EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 1) << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(c.reported), std::string::npos) << result.errorOutput;
        EXPECT_EQ(EntriesBelow(scratch.Path()), before);
        // The next case decides for itself whether the folder exists. Removing a path that is
        // absent is not an error.
        fs::remove_all(scratch / "out");
    }
}

TEST(NorixpackExtract, IntoAnEmptyFolderWorksAndAFolderWithFilesIsRefused) {
    ScratchFolder scratch;
    WriteFileString(scratch / "p.nzip", AsString(ArchiveOf({{"a.txt", "new"}})));
    fs::create_directory(scratch / "empty");
    const RunResult intoEmpty = RunNorixpack({"extract", (scratch / "p.nzip").string(), (scratch / "empty").string()});
    EXPECT_EQ(intoEmpty.exitCode, 0) << intoEmpty.errorOutput;
    EXPECT_EQ(ReadFileString(scratch / "empty" / "a.txt"), "new");

    fs::create_directory(scratch / "full");
    WriteFileString(scratch / "full" / "kept.txt", "old");
    const RunResult intoFull = RunNorixpack({"extract", (scratch / "p.nzip").string(), (scratch / "full").string()});
    EXPECT_EQ(intoFull.exitCode, 1);
    EXPECT_EQ(intoFull.errorOutput, "norixpack: '" + (scratch / "full").string() + "' is not empty; give a new or empty folder\n");
    // Besides the message, the folder must hold its old file and nothing of the archive.
    EXPECT_EQ(EntriesBelow(scratch / "full"), std::vector<fs::path>{scratch / "full" / "kept.txt"});
}

TEST(NorixpackList, ShowsDirMemberContentsIndented) {
    ScratchFolder scratch;
    MakeSampleTree(scratch / "src");
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "src").string(), (scratch / "p.nzip").string()}).exitCode, 0);
    RunResult listed = RunNorixpack({"list", (scratch / "p.nzip").string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.errorOutput;
    listed.output.insert(0, "\n");  // every line, the first too, starts after a line break
    // The line break before and the blank after the name pin down both the indentation and the
    // whole name. Each level adds two blanks: none for bin.dir, two for plugins.dir, four for
    // audio.dll. Names are stored in GBK but listed in UTF-8.
    EXPECT_NE(listed.output.find("\nbin.dir "), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\n  plugins.dir "), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\n    audio.dll "), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\n  中文说明.txt "), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace norix::testing
