/*
 * Writes install records as UTF-16 text, parses them back and checks what both directions refuse.
 * SampleRecord fills the structure for the round trip, the cuts and the writer's refusals, while
 * RecordOf builds the bytes from bare lines and so checks the reader and writer against a second
 * construction of the format. A record opens with a byte order mark and a version line and closes
 * with an end line carrying a hash of the bytes before it. Errors name a problem and a line
 * counted from 1, with 0 where no single line is to blame.
 */
#include "formats/install_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/content_hash.h"

namespace norix::formats {
namespace {

using Bytes = std::vector<unsigned char>;

// Puts the mark FF FE in front and then the low byte of each unit before the high one. Callers
// that append to existing bytes have to skip the mark.
Bytes Utf16Bytes(const std::u16string& text) {
    Bytes bytes{0xFF, 0xFE};
    for (const char16_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    return bytes;
}

// Gives sixteen upper-case digits with leading zeros by taking four bits at a time from the top:
// 0xABC becomes 0000000000000ABC. The reader refuses a hash of fifteen digits.
std::u16string HexOf(std::uint64_t value) {
    std::u16string text;
    for (int shift = 60; shift >= 0; shift -= 4) text += u"0123456789ABCDEF"[(value >> shift) & 0xF];
    return text;
}

// The lines between the first and the end as a record's bytes, the end line's
// hash computed here, so that a case shows only what it is about.
Bytes RecordOf(const std::u16string& items) {
    Bytes bytes = Utf16Bytes(u"NORIX install record\t1\n" + items);
    ContentHash hash;
    // The hash covers the byte order mark, the first line and the items, but not the end line that
    // carries it.
    hash.Add(bytes.data(), bytes.size());
    const Bytes end = Utf16Bytes(u"end\t" + HexOf(hash.Value()) + u"\n");
    // Skips the two mark bytes that Utf16Bytes put in front, since the mark belongs only at the
    // start of a record.
    bytes.insert(bytes.end(), end.begin() + 2, end.end());
    return bytes;
}

RecordError Parse(const Bytes& bytes, InstallRecord& record) { return ParseInstallRecord(bytes.data(), bytes.size(), record); }

// What one install of the sample product placed, with the texts that try the
// escapes: a long Chinese path, '%' and a TAB in registry data.
InstallRecord SampleRecord() {
    InstallRecord record;
    record.brand = u"NORIX";
    record.version = u"2.4.1";
    record.createdInstallFolder = true;
    record.folders = {u"bin", u"bin\\皮肤"};
    // With its folders this path has 7 + 300 + 4 = 311 characters, more than the classic Windows
    // limit of 260.
    const std::u16string deep = u"bin\\皮肤\\" + std::u16string(300, u'长') + u".txt";
    // The third file holds the largest 64-bit number in its size, time and hash, and the second
    // has zeros and a '%' in its name.
    record.files = {{u"NORIX.exe", 123456, 133500000000000000ull, 0x0123456789ABCDEFull},
                    {u"100%.txt", 0, 1, 0}, {deep, ~0ull, ~0ull, ~0ull}};
    record.keys = {{RegistryRoot::ClassesRoot, RegistryView::Bits64, u"NXKfile"},
                   {RegistryRoot::LocalMachine, RegistryView::Bits32,
                    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NORIX"}};
    // The empty name in the first entry is the key's default value. A Dword keeps its data in the
    // number and leaves the text empty; the other types do the reverse.
    record.values = {
        {record.keys[0], u"", RegistryValueType::String, u"\"C:\\网络电话\\NORIX.exe\" \"%1\"", 0},
        {record.keys[1], u"DisplayName", RegistryValueType::String, u"Demo\tPhone", 0},
        {record.keys[1], u"EstimatedSize", RegistryValueType::Dword, u"", 4294967295u},
        {record.keys[1], u"UninstallString", RegistryValueType::ExpandString, u"%ProgramFiles%\\x", 0},
    };
    record.links = {u"C:\\Users\\Public\\Desktop\\NORIX.lnk"};
    record.programGroups = {u"\\\\server\\share\\Programs\\网络电话"};
    record.updater = RecordedFile{u"C:\\Windows\\selfhood.exe", 4096, 5, 6};
    return record;
}

// Adding no bytes leaves the starting value of the hash, which is the first case. The others are
// known results of the 64-bit FNV-1a function.
TEST(ContentHash, IsFnv1a64) {
    const struct {
        const char* bytes;
        std::uint64_t hash;
    } cases[] = {{"", 0xCBF29CE484222325ull}, {"a", 0xAF63DC4C8601EC8Cull}, {"foobar", 0x85944171F73967E8ull}};
    for (const auto& c : cases) {
        ContentHash hash;
        hash.Add(reinterpret_cast<const unsigned char*>(c.bytes), std::char_traits<char>::length(c.bytes));
        EXPECT_EQ(hash.Value(), c.hash) << c.bytes;
    }
}

TEST(InstallRecord, ReadsBackWhatWasWritten) {
    const InstallRecord sample = SampleRecord();
    Bytes bytes;
    ASSERT_EQ(WriteInstallRecord(sample, bytes).problem, RecordProblem::None);
    InstallRecord read;
    const RecordError error = Parse(bytes, read);
    ASSERT_EQ(error.problem, RecordProblem::None) << RecordErrorText(error);
    EXPECT_EQ(read.brand, u"NORIX");
    // The version is optional, so the comparison also fails when the reader leaves it unset.
    EXPECT_EQ(read.version, std::optional<std::u16string>(u"2.4.1"));
    EXPECT_TRUE(read.createdInstallFolder);
    EXPECT_EQ(read.folders, sample.folders);
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_EQ(read.files[2].path, sample.files[2].path);
    EXPECT_EQ(read.files[2].size, ~0ull);
    EXPECT_EQ(read.files[0].hash, 0x0123456789ABCDEFull);
    EXPECT_EQ(read.files[0].lastWriteTime, 133500000000000000ull);
    ASSERT_EQ(read.values.size(), 4u);
    EXPECT_EQ(read.values[0].text, sample.values[0].text);
    EXPECT_EQ(read.values[1].text, u"Demo\tPhone");
    EXPECT_EQ(read.values[2].number, 4294967295u);
    EXPECT_EQ(read.values[3].type, RegistryValueType::ExpandString);
    EXPECT_EQ(read.keys[1].view, RegistryView::Bits32);
    EXPECT_EQ(read.programGroups, sample.programGroups);
    ASSERT_TRUE(read.updater);
    EXPECT_EQ(read.updater->path, u"C:\\Windows\\selfhood.exe");
    Bytes again;
    WriteInstallRecord(read, again);
    // Writing the parsed record again also covers the fields not compared above: one lost or
    // altered in reading would change these bytes.
    EXPECT_EQ(again, bytes);
}

// The lines as the header draws them, byte for byte.
TEST(InstallRecord, WritesTheDrawnLines) {
    // Version, folders, keys, links and updater stay unset and must leave no line behind. The
    // value's empty name still keeps its place between two tabs, its default type is written as
    // sz, and the '%' of "%1" becomes %25.
    InstallRecord record;
    record.brand = u"NORIX";
    record.files = {{u"bin\\a.txt", 5, 7, 0xABCull}};
    RecordedValue command;
    command.key = {RegistryRoot::ClassesRoot, RegistryView::Bits64, u"NXKfile\\shell\\open\\command"};
    command.text = u"\"C:\\网络电话\\NORIX.exe\" \"%1\"";
    record.values = {command};
    Bytes bytes;
    WriteInstallRecord(record, bytes);
    EXPECT_EQ(bytes, RecordOf(u"brand\tNORIX\n"
                              u"file\t5\t7\t0000000000000ABC\tbin\\a.txt\n"
                              u"value\tHKCR\t64\tNXKfile\\shell\\open\\command\t\tsz\t\"C:\\网络电话\\NORIX.exe\" \"%251\"\n"));
}

TEST(InstallRecord, RefusesBadLines) {
    const struct {
        const char16_t* items;
        RecordProblem problem;
        std::size_t line;
    } cases[] = {
        {u"brand\tNORIX\nfolder\tbin\n", RecordProblem::None, 0},
        {u"folder\tbin\n", RecordProblem::NoBrand, 0},
        {u"brand\tNORIX\nbrand\tX\n", RecordProblem::Repeated, 3},
        {u"brand\tNORIX\nupdater\t1\t1\t0000000000000001\tC:\\W\\s.exe\nupdater\t1\t1\t0000000000000001\tC:\\W\\s.exe\n",
         RecordProblem::Repeated, 4},
        {u"brand\tNORIX\nfolders\tbin\n", RecordProblem::UnknownLine, 3},
        {u"brand\tNORIX\nfolder\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfolder\tbin\textra\n", RecordProblem::BadFields, 3},
        {u"brand\t\n", RecordProblem::BadFields, 2},
        {u"brand\tNORIX\nfile\t-1\t0\t0000000000000000\ta\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfile\t18446744073709551616\t0\t0000000000000000\ta\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfile\t1\t0\t000000000000000\ta\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfile\t1\t0\t000000000000000G\ta\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfolder\tbin%41\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfolder\tbin%2\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfolder\tb\rin\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nfolder\tbin%0D\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nfolder\tbin\\..\\..\\Windows\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nfolder\t\\Windows\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nfolder\tC:\\Windows\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nfolder\tbin\\\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nfolder\tbin/x\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nfile\t1\t0\t0000000000000000\ta:stream\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nlink\tDesktop\\NORIX.lnk\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nlink\t\\\\?\\C:\\x.lnk\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nlink\t\\\\.\\C:\\x.lnk\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\ngroup\t\\\\server\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nupdater\t1\t1\t0000000000000001\tselfhood.exe\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nkey\tHKLM\t64\t\\Software\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nkey\tHKLM\t64\tSoftware\\\\x\n", RecordProblem::BadPath, 3},
        {u"brand\tNORIX\nkey\tHKEY_LOCAL_MACHINE\t64\tSoftware\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nkey\tHKLM\t16\tSoftware\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nvalue\tHKLM\t64\tSoftware\tn\tbinary\t00\n", RecordProblem::BadFields, 3},
        {u"brand\tNORIX\nvalue\tHKLM\t64\tSoftware\tn\tdword\t4294967296\n", RecordProblem::BadFields, 3},
    };
    for (const auto& c : cases) {
        // RecordOf supplies a matching hash, so an error can come only from the items. The first
        // case is well formed and shows that the frame around them parses.
        InstallRecord record;
        const RecordError error = Parse(RecordOf(c.items), record);
        // Copying the units into a std::string narrows them, which suits the purely ASCII texts of
        // this table.
        EXPECT_EQ(error.problem, c.problem) << std::string(c.items, c.items + std::char_traits<char16_t>::length(c.items))
                                            << RecordErrorText(error);
        EXPECT_EQ(error.line, c.line) << RecordErrorText(error);
    }
}

TEST(InstallRecord, RefusesWhatIsNoWholeRecordOfThisVersion) {
    Bytes written;
    WriteInstallRecord(SampleRecord(), written);
    Bytes noMark(written.begin() + 2, written.end());
    // The version has to be judged from the first line, before the end line's hash counts, because
    // a later format may differ in all that follows.
    Bytes newer = Utf16Bytes(u"NORIX install record\t2\nbrand\tNORIX\nend\t0000000000000000\n");
    Bytes other = Utf16Bytes(u"NORIX install journal\t1\n");
    Bytes appended = written;
    // Adds the line "x" in UTF-16. The end line is then no longer the last, which is reported as
    // Truncated although nothing is missing.
    appended.insert(appended.end(), {'x', 0, '\n', 0});
    const struct {
        const char* what;
        Bytes bytes;
        RecordProblem problem;
    } cases[] = {
        {"no byte order mark", noMark, RecordProblem::NotARecord},
        {"a newer version", newer, RecordProblem::NewerVersion},
        {"another first line", other, RecordProblem::NotARecord},
        {"an empty file", {}, RecordProblem::NotARecord},
        {"a line behind the end", appended, RecordProblem::Truncated},
    };
    for (const auto& c : cases) {
        InstallRecord record;
        EXPECT_EQ(Parse(c.bytes, record).problem, c.problem) << c.what;
    }
}

// A record cut anywhere, or with any one byte changed, is refused whole.
TEST(InstallRecord, RefusesEveryCutAndEveryChangedByte) {
    Bytes written;
    WriteInstallRecord(SampleRecord(), written);
    InstallRecord record;
    // Odd sizes split a UTF-16 unit in two. Very short cuts do not even hold the first line, so
    // NotARecord is accepted beside Truncated.
    for (std::size_t size = 0; size < written.size(); ++size) {
        const RecordError error = ParseInstallRecord(written.data(), size, record);
        ASSERT_TRUE(error.problem == RecordProblem::Truncated || error.problem == RecordProblem::NotARecord)
            << "cut at " << size << ": " << RecordErrorText(error);
    }
    for (std::size_t at = 0; at < written.size(); ++at) {
        Bytes changed = written;
        // Flipping one bit makes the byte differ for certain. In the hashed part FNV-1a always
        // notices a single changed byte, as each of its steps can be undone. In the end line a
        // hash digit turns into a non-digit: '0' becomes a space and 'A' becomes 'Q'.
        changed[at] ^= 0x10;
        ASSERT_NE(Parse(changed, record).problem, RecordProblem::None) << "byte " << at;
    }
}

TEST(InstallRecord, WriterRefusesWhatTheReaderWould) {
    // The expected lines follow the order of writing: first line, brand, version and the created
    // folder take 1 to 4, folders 5 and 6, files 7 to 9, keys 10 and 11, values 12 to 15, and the
    // link 16. A third folder therefore fails at 7. The overlong path also fails at 7, but as
    // BadFields, since its length breaks the field and not the rules for paths.
    const struct {
        const char* what;
        void (*spoil)(InstallRecord&);
        RecordProblem problem;
        std::size_t line;
    } cases[] = {
        {"no brand", [](InstallRecord& r) { r.brand.clear(); }, RecordProblem::NoBrand, 0},
        {"a folder that climbs out", [](InstallRecord& r) { r.folders.push_back(u"..\\x"); }, RecordProblem::BadPath, 7},
        {"a relative link", [](InstallRecord& r) { r.links[0] = u"NORIX.lnk"; }, RecordProblem::BadPath, 16},
        {"an empty key", [](InstallRecord& r) { r.keys[1].path.clear(); }, RecordProblem::BadPath, 11},
        {"a path past the longest field", [](InstallRecord& r) { r.files[0].path.assign(32768, u'a'); },
         RecordProblem::BadFields, 7},
    };
    for (const auto& c : cases) {
        InstallRecord record = SampleRecord();
        c.spoil(record);
        // Starts with one byte in it, so that the check for emptiness proves the writer clears the
        // output when it fails.
        Bytes bytes{1};
        const RecordError error = WriteInstallRecord(record, bytes);
        EXPECT_EQ(error.problem, c.problem) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

}  // namespace
}  // namespace norix::formats
