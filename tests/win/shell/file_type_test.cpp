#include "setup/shell/file_type.h"

#include <gtest/gtest.h>

#include "registry_probe.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

const std::string kProgram = "C:\\Program Files\\Nx Test\\selfhood.exe";

// The default value as stored, terminating zero included, or "<none>".
std::string DefaultOf(const std::string& key) {
    auto value = ReadValue(key);
    if (!value) return "<none>";
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ)) << key;
    return value->bytes;
}

std::string Stored(const std::string& text) { return text + '\0'; }

class FileTypeTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        for (const char* key : {".NXT", "NXTfile", ".nxt", "nxtfile", "file"}) {
            DeleteTree(key);
        }
    }
};

struct RegisterCase {
    const char* name;
    const char* extension;
    const char* progId;
    int iconIndex;
    const char* iconSuffix;
};

class RegisterLayoutTest : public FileTypeTest,
                           public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterLayoutTest, WritesTheThreeDefaultValues) {
    const RegisterCase& c = GetParam();
    ASSERT_TRUE(RegisterFileType(c.extension, kProgram, true, c.iconIndex));
    const std::string progId = c.progId;
    EXPECT_EQ(DefaultOf(c.extension), Stored(progId));
    EXPECT_EQ(DefaultOf(progId + "\\shell\\open\\command"),
              Stored("\"C:\\Program Files\\Nx Test\\selfhood.exe\" \"%1\""));
    EXPECT_EQ(DefaultOf(progId + "\\DefaultIcon"), Stored(kProgram + c.iconSuffix));
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterLayoutTest,
                         ::testing::Values(RegisterCase{"Icon0", ".NXT", "NXTfile", 0, ",0"},
                                           RegisterCase{"Icon3", ".NXT", "NXTfile", 3, ",3"},
                                           RegisterCase{"NegativeIcon", ".NXT", "NXTfile", -12,
                                                        ",-12"},
                                           RegisterCase{"LowerCase", ".nxt", "nxtfile", 0, ",0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTypeTest, RegisterOverAnotherProgramKeepsEverythingButTheDefaults) {
    WriteText(".NXT", "", "Other.Document");
    WriteText(".NXT", "Content Type", "application/x-other");
    WriteText(".NXT\\OpenWithProgids", "Other.Document", "");
    WriteText("NXTfile", "", "Other document");
    WriteText("NXTfile\\shell\\open\\command", "", "other.exe %1");
    WriteText("NXTfile\\shell\\edit\\command", "", "other.exe /edit %1");
    WriteText("NXTfile\\DefaultIcon", "", "other.exe,5");

    ASSERT_TRUE(RegisterFileType(".NXT", kProgram, true, 0));

    EXPECT_EQ(DefaultOf(".NXT"), Stored("NXTfile"));
    EXPECT_EQ(DefaultOf("NXTfile\\shell\\open\\command"), Stored(OpenCommandFor(kProgram)));
    EXPECT_EQ(DefaultOf("NXTfile\\DefaultIcon"), Stored(kProgram + ",0"));
    EXPECT_EQ(ReadValue(".NXT", "Content Type")->bytes, Stored("application/x-other"));
    EXPECT_TRUE(ReadValue(".NXT\\OpenWithProgids", "Other.Document"));
    EXPECT_EQ(DefaultOf("NXTfile"), Stored("Other document"));
    EXPECT_EQ(DefaultOf("NXTfile\\shell\\edit\\command"), Stored("other.exe /edit %1"));
}

TEST_F(FileTypeTest, EmptyExtensionIsRefusedAndWritesNothing) {
    EXPECT_FALSE(RegisterFileType("", kProgram, true, 0));
    EXPECT_FALSE(KeyExists("file"));
    EXPECT_FALSE(RegisterFileType("", kProgram, false, 0));
}

TEST_F(FileTypeTest, RemovalOfCompleteLayoutLeavesProgIdAndShellOpen) {
    ASSERT_TRUE(RegisterFileType(".NXT", kProgram, true, 0));
    WriteText(".NXT\\OpenWithProgids", "NXTfile", "");

    EXPECT_TRUE(RegisterFileType(".NXT", kProgram, false, 0));

    EXPECT_FALSE(KeyExists(".NXT"));
    EXPECT_FALSE(KeyExists("NXTfile\\shell\\open\\command"));
    EXPECT_FALSE(KeyExists("NXTfile\\DefaultIcon"));
    EXPECT_TRUE(KeyExists("NXTfile\\shell\\open"));
}

TEST_F(FileTypeTest, RemovalWithoutExtensionKeyTouchesNothing) {
    ASSERT_TRUE(RegisterFileType(".NXT", kProgram, true, 0));
    DeleteTree(".NXT");

    EXPECT_FALSE(RegisterFileType(".NXT", kProgram, false, 0));

    EXPECT_EQ(DefaultOf("NXTfile\\shell\\open\\command"), Stored(OpenCommandFor(kProgram)));
    EXPECT_EQ(DefaultOf("NXTfile\\DefaultIcon"), Stored(kProgram + ",0"));
}

TEST_F(FileTypeTest, RemovalWithoutCommandKeyDropsExtensionAndKeepsIcon) {
    ASSERT_TRUE(RegisterFileType(".NXT", kProgram, true, 0));
    DeleteTree("NXTfile\\shell\\open\\command");

    EXPECT_FALSE(RegisterFileType(".NXT", kProgram, false, 0));

    EXPECT_FALSE(KeyExists(".NXT"));
    EXPECT_TRUE(KeyExists("NXTfile\\DefaultIcon"));
}

}  // namespace
}  // namespace norix::testing
