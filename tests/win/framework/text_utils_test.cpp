#include <gtest/gtest.h>

#include "setup/framework/text_utils.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;

TEST(TextUtils, TrimRemovesBlanksAndControlCharactersOnly) {
    const struct { std::string in, out; } cases[] = {
        {"  D:\\Apps  ", "D:\\Apps"},
        {"\t\r\n x \x01\x1f", "x"},
        {"   ", ""},
        {"", ""},
        {" a b ", "a b"},
        {"\xcd\xf8 \xa1\xa1", "\xcd\xf8 \xa1\xa1"},  // GBK bytes, the full-width blank among them, stay
        {std::string("\0a\0", 3), "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in;
}

TEST(TextUtils, CaseFoldingTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperCase("Foo.exe-z_\xe0\xe9\xcd\xf8"), "FOO.EXE-Z_\xe0\xe9\xcd\xf8");
    EXPECT_EQ(LowerCase("DEFAULT.INF@[\xc0\xc9"), "default.inf@[\xc0\xc9");
}

TEST(TextUtils, ReplaceAllIgnoresCaseAndTakesEveryOccurrence) {
    const struct { const char *text, *pattern, *by, *out; } cases[] = {
        {"NORIX Installation", "NORIX", "Foo", "Foo Installation"},
        {"run norix, Norix and NORIX", "NORIX", "Foo", "run Foo, Foo and Foo"},
        {"Directory \"dirname\" is missing", "DirName", "C:\\A\\", "Directory \"C:\\A\\\" is missing"},
        {"code:001.", "001", "-1", "code:-1."},
        {"aaa", "aa", "b", "ba"},
        {"NORIXNORIX", "NORIX", "NORIX-NORIX", "NORIX-NORIXNORIX-NORIX"},
        {"nothing here", "NORIX", "Foo", "nothing here"},
        {"unchanged", "", "x", "unchanged"},
        {"one\\R\\ntwo", "\\r\\n", "\r\n", "one\r\ntwo"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.pattern, c.by), c.out) << c.text;
}

TEST(TextUtils, ExtensionIsFromTheLastDotOfTheLastName) {
    const struct { const char *path, *ext; } cases[] = {
        {"C:\\A\\bin.dir", ".dir"},
        {"C:\\A\\NORIX.exe.sha", ".sha"},
        {"C:\\A.B\\file", ""},
        {"C:\\A\\file.", "."},
        {"C:file.txt", ".txt"},
        {"C:.x\\", ""},
        {".hidden", ".hidden"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
}

}  // namespace
}  // namespace norix::testing
