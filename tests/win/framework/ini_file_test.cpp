#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "framework_fixture.h"
#include "setup/framework/exception.h"
#include "setup/framework/ini_file.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using IniFileTest = FrameworkTest;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(IniFileTest, ReadsByTheProfileRules) {
    std::ofstream(Path("a.ini"), std::ios::binary)
        << "[brimset]\r\nmain =  NORIX.exe  \r\nquoted=\"a b\"\r\nsingle='c'\r\nempty=\r\n";
    framework::IniFile ini(Path("a.ini"));
    const struct { const char *section, *key, *value; } cases[] = {
        {"brimset", "main", "NORIX.exe"},
        {"BRIMSET", "MAIN", "NORIX.exe"},
        {"brimset", "quoted", "a b"},
        {"brimset", "single", "c"},
        {"brimset", "empty", ""},
        {"brimset", "absent", "fallback"},
        {"absent", "main", "fallback"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "fallback"), c.value) << c.key;
    EXPECT_EQ(framework::IniFile(Path("missing.ini")).ReadString("brimset", "main", "fallback"), "fallback");
}

TEST_F(IniFileTest, LongValuesAreCutTo2047Bytes) {
    std::ofstream(Path("long.ini"), std::ios::binary) << "[s]\r\nk=" << std::string(3000, 'v') << "\r\n";
    EXPECT_EQ(framework::IniFile(Path("long.ini")).ReadString("s", "k", ""), std::string(2047, 'v'));
}

TEST_F(IniFileTest, WriteReplacesAddsOrAppends) {
    std::ofstream(Path("w.ini"), std::ios::binary) << "[brimset]\r\nmain=NORIX.exe\r\nother=1\r\n[skin]\r\nname=x\r\n";
    framework::IniFile ini(Path("w.ini"));
    ini.WriteString("brimset", "main", "Foo.exe");
    ini.WriteString("skin", "color", "red");
    ini.WriteString("new", "key", "v");
    EXPECT_EQ(ini.ReadString("brimset", "main", ""), "Foo.exe");
    EXPECT_EQ(ini.ReadString("brimset", "other", ""), "1");
    EXPECT_EQ(ini.ReadString("skin", "color", ""), "red");
    EXPECT_EQ(ini.ReadString("new", "key", ""), "v");
    std::string text = Read(Path("w.ini"));
    EXPECT_LT(text.find("color=red"), text.find("[new]"));
}

TEST_F(IniFileTest, WriteIntoAMissingFolderRaises) {
    framework::IniFile ini(Path("no-such-folder\\x.ini"));
    EXPECT_THROW(ini.WriteString("s", "k", "v"), framework::Exception);
}

}  // namespace
}  // namespace norix::testing
