#include "setup/shell/file_type.h"

#include <gtest/gtest.h>

#include "registry_probe.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

const std::wstring kProgram = L"C:\\Program Files\\Nx Test\\selfhood.exe";

// The default value as stored, terminating zero included, or "<none>".
std::wstring DefaultOf(const std::wstring& key) {
    auto value = ReadValue(key);
    if (!value) return L"<none>";
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ)) << key;
    return value->text;
}

std::wstring Stored(const std::wstring& text) { return text + L'\0'; }

class FileTypeTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        for (const wchar_t* key : {L".NXT", L"NXTfile", L".nxt", L"nxtfile", L"file"}) {
            DeleteTree(key);
        }
    }
};

struct RegisterCase {
    const wchar_t* name;
    const wchar_t* extension;
    const wchar_t* progId;
    int iconIndex;
    const wchar_t* iconSuffix;
};

class RegisterLayoutTest : public FileTypeTest,
                           public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterLayoutTest, WritesTheThreeDefaultValues) {
    const RegisterCase& c = GetParam();
    ASSERT_TRUE(RegisterFileType(c.extension, kProgram, true, c.iconIndex));
    const std::wstring progId = c.progId;
    EXPECT_EQ(DefaultOf(c.extension), Stored(progId));
    EXPECT_EQ(DefaultOf(progId + L"\\shell\\open\\command"),
              Stored(L"\"C:\\Program Files\\Nx Test\\selfhood.exe\" \"%1\""));
    EXPECT_EQ(DefaultOf(progId + L"\\DefaultIcon"), Stored(kProgram + c.iconSuffix));
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterLayoutTest,
                         ::testing::Values(RegisterCase{L"Icon0", L".NXT", L"NXTfile", 0, L",0"},
                                           RegisterCase{L"Icon3", L".NXT", L"NXTfile", 3, L",3"},
                                           RegisterCase{L"NegativeIcon", L".NXT", L"NXTfile", -12,
                                                        L",-12"},
                                           RegisterCase{L"LowerCase", L".nxt", L"nxtfile", 0, L",0"}),
                         [](const auto& info) { return ToUtf8(info.param.name); });

TEST_F(FileTypeTest, UnicodeProgramPathIsStoredAsItIs) {
    const std::wstring program = L"C:\\\u7f51\u7edc\u7535\u8bdd\\\u041f\u0430\u043f\u043a\u0430\\selfhood.exe";
    ASSERT_TRUE(RegisterFileType(L".NXT", program, true, 0));
    EXPECT_EQ(DefaultOf(L"NXTfile\\shell\\open\\command"), Stored(L"\"" + program + L"\" \"%1\""));
    EXPECT_EQ(DefaultOf(L"NXTfile\\DefaultIcon"), Stored(program + L",0"));
}

TEST_F(FileTypeTest, RegisterOverAnotherProgramKeepsEverythingButTheDefaults) {
    WriteText(L".NXT", L"", L"Other.Document");
    WriteText(L".NXT", L"Content Type", L"application/x-other");
    WriteText(L".NXT\\OpenWithProgids", L"Other.Document", L"");
    WriteText(L"NXTfile", L"", L"Other document");
    WriteText(L"NXTfile\\shell\\open\\command", L"", L"other.exe %1");
    WriteText(L"NXTfile\\shell\\edit\\command", L"", L"other.exe /edit %1");
    WriteText(L"NXTfile\\DefaultIcon", L"", L"other.exe,5");

    ASSERT_TRUE(RegisterFileType(L".NXT", kProgram, true, 0));

    EXPECT_EQ(DefaultOf(L".NXT"), Stored(L"NXTfile"));
    EXPECT_EQ(DefaultOf(L"NXTfile\\shell\\open\\command"), Stored(OpenCommandFor(kProgram)));
    EXPECT_EQ(DefaultOf(L"NXTfile\\DefaultIcon"), Stored(kProgram + L",0"));
    EXPECT_EQ(ReadValue(L".NXT", L"Content Type")->text, Stored(L"application/x-other"));
    EXPECT_TRUE(ReadValue(L".NXT\\OpenWithProgids", L"Other.Document"));
    EXPECT_EQ(DefaultOf(L"NXTfile"), Stored(L"Other document"));
    EXPECT_EQ(DefaultOf(L"NXTfile\\shell\\edit\\command"), Stored(L"other.exe /edit %1"));
}

TEST_F(FileTypeTest, EmptyExtensionIsRefusedAndWritesNothing) {
    EXPECT_FALSE(RegisterFileType(L"", kProgram, true, 0));
    EXPECT_FALSE(KeyExists(L"file"));
    EXPECT_FALSE(RegisterFileType(L"", kProgram, false, 0));
}

TEST_F(FileTypeTest, RemovalOfCompleteLayoutLeavesProgIdAndShellOpen) {
    ASSERT_TRUE(RegisterFileType(L".NXT", kProgram, true, 0));
    WriteText(L".NXT\\OpenWithProgids", L"NXTfile", L"");

    EXPECT_TRUE(RegisterFileType(L".NXT", kProgram, false, 0));

    EXPECT_FALSE(KeyExists(L".NXT"));
    EXPECT_FALSE(KeyExists(L"NXTfile\\shell\\open\\command"));
    EXPECT_FALSE(KeyExists(L"NXTfile\\DefaultIcon"));
    EXPECT_TRUE(KeyExists(L"NXTfile\\shell\\open"));
}

TEST_F(FileTypeTest, RemovalWithoutExtensionKeyTouchesNothing) {
    ASSERT_TRUE(RegisterFileType(L".NXT", kProgram, true, 0));
    DeleteTree(L".NXT");

    EXPECT_FALSE(RegisterFileType(L".NXT", kProgram, false, 0));

    EXPECT_EQ(DefaultOf(L"NXTfile\\shell\\open\\command"), Stored(OpenCommandFor(kProgram)));
    EXPECT_EQ(DefaultOf(L"NXTfile\\DefaultIcon"), Stored(kProgram + L",0"));
}

TEST_F(FileTypeTest, RemovalWithoutCommandKeyDropsExtensionAndKeepsIcon) {
    ASSERT_TRUE(RegisterFileType(L".NXT", kProgram, true, 0));
    DeleteTree(L"NXTfile\\shell\\open\\command");

    EXPECT_FALSE(RegisterFileType(L".NXT", kProgram, false, 0));

    EXPECT_FALSE(KeyExists(L".NXT"));
    EXPECT_TRUE(KeyExists(L"NXTfile\\DefaultIcon"));
}

}  // namespace
}  // namespace norix::testing
