// What norixpack packs, the setup can install: names that Windows or the
// setup would refuse, change or open as a device are refused at pack time, and
// the names it does pack read back through the setup's own record reader and
// name rule unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "formats/installed_name.h"
#include "tests/support/gbk_text.h"
#include "tests/support/norixpack_runner.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// One file or folder that cannot be packed, with a piece of the message that tells why.
struct BadEntry {
    const char* path;    // UTF-8, relative to the packed folder; a trailing '/' makes a folder
    const char* reason;  // part of the message
};

// Each entry is tried with both commands that pack a folder, archive and setup.
class RefusedName : public ::testing::TestWithParam<BadEntry> {};

TEST_P(RefusedName, ArchiveAndSetupNameTheFileAndWriteNothing) {
    const BadEntry& bad = GetParam();
    ScratchFolder scratch;
    fs::create_directories(scratch / "src" / "bin");
    WriteFileString(scratch / "src" / "readme.txt", "fine");
    WriteFileString(scratch / "src" / "bin" / "First.exe", "fine");
    // Stands beside the full-width small a of the table, so that letter case is compared beyond
    // ASCII. The letter-case entries need a file system that keeps such names apart, as otherwise
    // both would be one file.
    WriteFileString(scratch / "src" / "bin" / "\xEF\xBC\xA1.txt", "fine");  // full-width A
    std::string relative = bad.path;
    // For "sub./" the slash is removed and a folder "sub." is made; without a slash the entry
    // becomes a file.
    const bool folder = relative.back() == '/';
    if (folder) {
        relative.pop_back();
        fs::create_directories(scratch / "src" / relative);
    } else {
        WriteFileString(scratch / "src" / relative, "x");
    }
    // Only the last part of the path is looked for in the message: "bin/ab:c.txt" gives
    // "ab:c.txt".
    const std::string shownName = fs::path(relative).filename().string();

    const RunResult archived = RunNorixpack({"archive", (scratch / "src").string(), (scratch / "out.nzip").string()});
    EXPECT_EQ(archived.exitCode, 1) << bad.path;
    EXPECT_NE(archived.errorOutput.find(shownName), std::string::npos) << archived.errorOutput;
    EXPECT_NE(archived.errorOutput.find(bad.reason), std::string::npos) << archived.errorOutput;
    // A single line break means one line of error, even though the folder holds good files as
    // well.
    EXPECT_EQ(std::count(archived.errorOutput.begin(), archived.errorOutput.end(), '\n'), 1) << archived.errorOutput;

    WriteFileString(scratch / "stub.exe", "MZ");
    WriteFileString(scratch / "lib.dll", "MZ");
    WriteFileString(scratch / "default.ini", "[brimset]\r\nmain=NORIX.exe\r\n");
    // The same folder serves as languages and as product. The stub and the library are just two
    // bytes long, so the exit code alone would not show what was refused; the name in the message
    // does.
    const RunResult packed = RunNorixpack({"setup", "--stub", (scratch / "stub.exe").string(), "--library",
                                           (scratch / "lib.dll").string(), "--profile",
                                           (scratch / "default.ini").string(), "--languages",
                                           (scratch / "src").string(), "--product", (scratch / "src").string(), "-o",
                                           (scratch / "setup.exe").string()});
    EXPECT_EQ(packed.exitCode, 1);
    EXPECT_NE(packed.errorOutput.find(shownName), std::string::npos) << packed.errorOutput;

    // Neither a finished output nor a file with "partial" in its path may remain beside the
    // inputs.
    for (const auto& entry : fs::directory_iterator(scratch.Path()))
        EXPECT_TRUE(entry.path().extension() != ".nzip" && entry.path().filename() != "setup.exe" &&
                    entry.path().string().find("partial") == std::string::npos)
            << "left behind: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedName,
    ::testing::Values(BadEntry{"a:b", "setup refuses"}, BadEntry{"bin/ab:c.txt", "':'"},
                      BadEntry{"plugins.dir", "\".dir\""}, BadEntry{"bin/Skin.DIR", "\".dir\""},
                      BadEntry{"README.TXT", "letter case"}, BadEntry{"BIN", "letter case"},
                      BadEntry{"bin/first.EXE", "letter case"},
                      BadEntry{"bin/\xEF\xBD\x81.txt", "letter case"},  // full-width a beside the fixture's A
                      BadEntry{"notes.", "a dot"}, BadEntry{"notes ", "a blank"}, BadEntry{"sub./", "a dot"},
                      BadEntry{"CON", "device"}, BadEntry{"nul.txt", "device"}, BadEntry{"bin/Com7.log", "device"},
                      BadEntry{"LPT1/", "device"}, BadEntry{"aux .ini", "device"},
                      BadEntry{"a<b", "'<'"}, BadEntry{"a>b", "'>'"}, BadEntry{"say\"hi\"", "'\"'"},
                      BadEntry{"a|b", "'|'"}, BadEntry{"why?", "'?'"}, BadEntry{"all*", "'*'"},
                      BadEntry{"tab\there", "control character 0x09"}, BadEntry{"back\\slash", "folder separator"},
                      BadEntry{".ntmp", "temporary"}, BadEntry{"bin/.NTMP", "temporary"},
                      BadEntry{"\xE7\xB1\xA0.txt", "0x5C"},  // 籠: GBK BB 5C
                      // Korean and an emoji have no GBK form.
                      BadEntry{"\xED\x95\x9C\xEA\xB5\xAD.txt", "GBK code page"},
                      BadEntry{"bin/\xF0\x9F\x98\x80", "GBK code page"}));

// Reads an archive as the setup does, record by record with its name rule, and
// lists every installed path with each folder's members below it.
void ReadAsTheSetupDoes(const Bytes& compressed, const std::string& prefix, std::vector<std::string>& installed) {
    // A folder's data is itself a compressed archive, so each level of the recursion decompresses
    // its own.
    const Bytes records = norix::formats::DecompressArchive(compressed);
    norix::formats::MemoryRecordSource source(records.data(), records.size());
    norix::formats::ArchiveRecordHeader header;
    norix::formats::RecordStatus status;
    while ((status = norix::formats::ReadArchiveRecordHeader(source, 259, header)) == norix::formats::RecordStatus::Ok) {
        Bytes data(header.dataLength);
        // Reading the data also moves the source on to the next header. A failed ASSERT leaves
        // only this level of the recursion.
        ASSERT_TRUE(source.Read(data.data(), data.size()));
        const bool folder = norix::formats::IsDirArchiveName(header.name);
        // Cuts off the four characters of ".dir": "sub.dir.d.dir" becomes "sub.dir.d".
        const std::string name = folder ? header.name.substr(0, header.name.size() - 4) : header.name;
        // An empty text means the rule has no objection. It is asked about the name as installed,
        // without the suffix, and told whether it is a folder.
        EXPECT_EQ(norix::formats::InstalledNameProblem(name, folder), "") << prefix + name;
        installed.push_back(prefix + name + (folder ? "\\" : ""));
        // The prefix grows by one folder per level, so a member is listed as folder, backslash,
        // name.
        if (folder) ReadAsTheSetupDoes(data, prefix + name + "\\", installed);
    }
    // The loop also stops at a damaged or overlong header; only End shows that every record was
    // read.
    EXPECT_EQ(status, norix::formats::RecordStatus::End) << norix::formats::RecordStatusText(status);
}

TEST(AwkwardNames, PackedNamesReadBackThroughTheSetupsReaderAndRuleUnchanged) {
    ScratchFolder scratch;
    const fs::path src = scratch / "src";
    // Each is legal for Windows and the setup, though close to something that is not.
    const std::vector<std::string> folders = {"sub.dir.d", ".hidden", "com10", "CONsole", "\xE8\xB5\x84 \xE6\x96\x99"};
    // Near misses of the refused names: "x.dir.txt" has .dir but not at its end, "lpt0" and "nul_"
    // are not device names, and "ntmp" and ".ntmp.old" only resemble the temporary name.
    const std::vector<std::string> files = {
        " leading blank.txt", "a..b", "..dots", "x.dir.txt", "dir", "lpt0", "nul_", "icon.con.txt~",
        "semi;colon,comma=plus+[brackets]{braces}^~`!@#$%&'()", "\xE4\xB8\xAD\xE6\x96\x87.txt",
        "\xEF\xBC\xA1\xEF\xBC\xA2.txt", "ntmp", ".ntmp.old", "\xE4\xBA\x85.txt"};
    fs::create_directories(src);
    for (const std::string& folder : folders) {
        fs::create_directories(src / folder);
        // Each folder gets one member, so the recursion has something to read and the folder's
        // name is checked as a prefix too.
        WriteFileString(src / folder / ("in " + folder), folder);
    }
    for (const std::string& file : files) WriteFileString(src / file, file);

    const RunResult archived = RunNorixpack({"archive", src.string(), (scratch / "p.nzip").string()});
    ASSERT_EQ(archived.exitCode, 0) << archived.errorOutput;
    std::vector<std::string> expected;
    for (const std::string& folder : folders) {
        // The reader yields GBK names with backslashes, so the expected paths are converted to the
        // same form.
        expected.push_back(ToGbk(folder) + "\\");
        expected.push_back(ToGbk(folder) + "\\" + ToGbk("in " + folder));
    }
    for (const std::string& file : files) expected.push_back(ToGbk(file));
    const std::string compressed = ReadFileString(scratch / "p.nzip");
    std::vector<std::string> installed;
    ReadAsTheSetupDoes(Bytes(compressed.begin(), compressed.end()), "", installed);
    // The archive has its own order of records, so both lists are sorted and only the set of names
    // counts.
    std::sort(expected.begin(), expected.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, expected);
}

}  // namespace
}  // namespace norix::testing
