#include "formats/archive_name.h"
#include "formats/installed_name.h"

#include <gtest/gtest.h>

#include "tests/support/hostile_names.h"

namespace norix::testing {
namespace {

using namespace norix::formats;

struct NameCase {
    const char* name;
    bool safe;
};

class ArchiveNameRule : public ::testing::TestWithParam<NameCase> {};

TEST_P(ArchiveNameRule, SafeOnlyWhenItStaysBelowTheFolder) {
    EXPECT_EQ(IsSafeArchiveName(GetParam().name), GetParam().safe) << '"' << GetParam().name << '"';
}

TEST(ArchiveNameRule, RefusesEveryEscapingName) {
    for (const char* name : kEscapingRecordNames) EXPECT_FALSE(IsSafeArchiveName(name)) << '"' << name << '"';
    for (const char* name : kEscapingDirMemberNames) EXPECT_FALSE(IsSafeDirArchiveName(name)) << '"' << name << '"';
}

TEST(ArchiveNameRuleZeroByte, NameThatAZeroByteWouldCutToParentIsRefused) {
    EXPECT_FALSE(IsSafeArchiveName(std::string_view("..\0x", 4)));
    EXPECT_FALSE(IsSafeArchiveName(std::string_view("a\0", 3)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveNameRule,
    ::testing::Values(NameCase{"0x0804.ini", true}, NameCase{"bin\\NORIX.exe", true}, NameCase{"a/b.txt", true},
                      NameCase{"..a", true}, NameCase{"a..", true}, NameCase{"a\\...\\b", true},
                      NameCase{"\xD6\xD0\xCE\xC4.txt", true},  // GBK "中文"
                      NameCase{"", false}, NameCase{"\\Windows\\x.dll", false}, NameCase{"/etc/passwd", false},
                      NameCase{"C:\\x.dll", false}, NameCase{"c:x.dll", false}, NameCase{"..", false},
                      NameCase{"..\\x", false}, NameCase{"a\\..\\..\\x", false}, NameCase{"a/../x", false},
                      NameCase{"a\\..", false}, NameCase{"a\\../x", false}));

TEST(DirArchiveNameRule, ExpandsOnlyIntoASubFolder) {
    EXPECT_TRUE(IsSafeDirArchiveName("bin.dir"));
    EXPECT_TRUE(IsSafeDirArchiveName("update\\locale.DIR"));
    EXPECT_FALSE(IsSafeDirArchiveName("...dir"));   // would expand into ".."
    EXPECT_FALSE(IsSafeDirArchiveName("a\\...dir"));
    EXPECT_FALSE(IsSafeDirArchiveName(".dir"));     // would expand into the folder itself
    EXPECT_FALSE(IsSafeDirArchiveName("a/.dir"));
    EXPECT_FALSE(IsSafeDirArchiveName("..dir"));    // "."
}


struct CaseKeyPair {
    const char* a;
    const char* b;
    bool same;
};

class NameCaseKeyTable : public ::testing::TestWithParam<CaseKeyPair> {};

// Windows compares names by their characters, so only the letters of GBK
// fold; a trail byte that happens to be an ASCII letter is part of a character.
TEST_P(NameCaseKeyTable, FoldsLettersOfGbkNotTrailBytes) {
    const CaseKeyPair& pair = GetParam();
    EXPECT_EQ(NameCaseKey(pair.a) == NameCaseKey(pair.b), pair.same) << pair.a << " / " << pair.b;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NameCaseKeyTable,
    ::testing::Values(CaseKeyPair{"Readme.TXT", "README.txt", true}, CaseKeyPair{"a", "b", false},
                      CaseKeyPair{"\xA3\xE1.txt", "\xA3\xC1.txt", true},   // full-width a / A
                      CaseKeyPair{"\xA6\xC1", "\xA6\xA1", true},           // Greek alpha
                      CaseKeyPair{"\xA7\xD7", "\xA7\xA7", true},           // Cyrillic yo
                      CaseKeyPair{"\xA2\xA1", "\xA2\xF1", true},           // Roman numeral one
                      CaseKeyPair{"\x81\x61", "\x81\x41", false}));        // two distinct characters, trails 'a' and 'A'


struct InstalledCase {
    const char* name;
    bool isFolder;
    bool installs;
};

class InstalledNameTable : public ::testing::TestWithParam<InstalledCase> {};

// GBK is read character by character: a trail byte that looks like '|' is part
// of its character, one that is '\' splits the name, and a broken character is refused.
TEST_P(InstalledNameTable, GbkCharactersAreReadWhole) {
    EXPECT_EQ(InstalledNameProblem(GetParam().name, GetParam().isFolder).empty(), GetParam().installs)
        << GetParam().name << ": " << InstalledNameProblem(GetParam().name, GetParam().isFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstalledNameTable,
    ::testing::Values(InstalledCase{"\x81\x7C.txt", false, true},       // a character whose trail byte is '|'
                      InstalledCase{"\xBB\x5C.txt", false, false},      // its trail byte is '\'
                      InstalledCase{"\x81/x", false, false},            // '/' is no trail byte
                      InstalledCase{"x\x81", true, false},              // a lead byte at the end
                      InstalledCase{"bin", true, true}, InstalledCase{"bin.dir", false, false},
                      InstalledCase{"bin.dir", true, true}, InstalledCase{"..", true, false}));

}  // namespace
}  // namespace norix::testing
