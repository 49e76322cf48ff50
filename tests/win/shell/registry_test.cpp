#include "setup/framework/registry.h"

#include <gtest/gtest.h>

#include "registry_probe.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

const std::string kBase = "NorixShellTest.Registry";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteTree(kBase); }
    void TearDown() override { DeleteTree(kBase); }
};

TEST_F(RegistryTest, CreatesMissingKeyAndWritesDefaultWithTerminatingZero) {
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKey(kBase + "\\shell\\open\\command", true));
    ASSERT_TRUE(registry.WriteString("", "\"C:\\a b\\x.exe\" \"%1\""));
    registry.CloseKey();
    EXPECT_EQ(registry.CurrentKey(), nullptr);

    auto value = ReadValue(kBase + "\\shell\\open\\command");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->bytes, std::string("\"C:\\a b\\x.exe\" \"%1\"") + '\0');
}

TEST_F(RegistryTest, OpenWithoutCreateFailsOnMissingKeyAndCreatesNothing) {
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(registry.OpenKey(kBase, false));
    EXPECT_FALSE(registry.WriteString("", "x"));
    EXPECT_FALSE(KeyExists(kBase));
}

TEST_F(RegistryTest, OpensExistingKeyAndOverwritesOnlyTheNamedValue) {
    WriteText(kBase, "", "old");
    WriteText(kBase, "Other", "kept");
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKey(kBase, false));
    ASSERT_TRUE(registry.WriteString("", "new"));
    EXPECT_EQ(ReadValue(kBase)->bytes, std::string("new", 4));
    EXPECT_EQ(ReadValue(kBase, "Other")->bytes, std::string("kept", 5));
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeysFirst) {
    WriteText(kBase + "\\a\\b\\c", "", "leaf");
    WriteText(kBase + "\\a\\d", "v", "x");
    WriteText(kBase + "\\e", "", "y");
    WriteText(kBase + "Sibling", "", "stays");

    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    EXPECT_TRUE(registry.DeleteKey(kBase));
    EXPECT_FALSE(KeyExists(kBase));
    EXPECT_TRUE(KeyExists(kBase + "Sibling"));
    DeleteTree(kBase + "Sibling");
}

TEST_F(RegistryTest, DeleteKeyFailsOnMissingKey) {
    framework::TRegistry registry(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(registry.DeleteKey(kBase));
}

}  // namespace
}  // namespace norix::testing
