/*
 * Pins down the framework's text helpers with tables of input and expected output. The cases lean
 * on the edges: empty strings, embedded nulls, characters outside ASCII, and number limits.
 */
#include <gtest/gtest.h>

#include "setup/framework/text_utils.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;

TEST(TextUtils, TrimRemovesBlanksAndControlCharactersOnly) {
    // The row with nulls passes its length, since a plain literal would end at the first null and
    // test an empty string.
    const struct { std::wstring in, out; } cases[] = {
        {L"  D:\\Apps  ", L"D:\\Apps"},
        {L"\t\r\n x \x01\x1f", L"x"},
        {L"   ", L""},
        {L"", L""},
        {L" a b ", L"a b"},
        {L"\u7f51 \u3000", L"\u7f51 \u3000"},  // Chinese, and the full-width blank, stay
        {L"\u00a0\u0416\u00a0", L"\u00a0\u0416\u00a0"},  // so do a no-break space and Cyrillic
        {std::wstring(L"\0a\0", 3), L"a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in;
}

TEST(TextUtils, CaseFoldingTouchesAsciiLettersOnly) {
    // The accented, Cyrillic and full-width letters do have capitals but must stay. The "@" and
    // "[" in the next line sit right beside A and Z in ASCII and catch a range that is one too
    // wide.
    EXPECT_EQ(UpperCase(L"Foo.exe-z_\u00e0\u00e9\u7f51\u0436\uff41"), L"FOO.EXE-Z_\u00e0\u00e9\u7f51\u0436\uff41");
    EXPECT_EQ(LowerCase(L"DEFAULT.INF@[\u00c0\u00c9\u0416\uff21"), L"default.inf@[\u00c0\u00c9\u0416\uff21");
}

TEST(TextUtils, ReplaceAllIgnoresCaseAndTakesEveryOccurrence) {
    // Matching runs from the left without overlap: "aaa" has "aa" replaced once and keeps its last
    // letter, giving "ba". Inserted text is not searched again, or replacing NORIX by NORIX-NORIX
    // would never end. An empty pattern changes nothing.
    const struct { const wchar_t *text, *pattern, *by, *out; } cases[] = {
        {L"NORIX Installation", L"NORIX", L"Foo", L"Foo Installation"},
        {L"run norix, Norix and NORIX", L"NORIX", L"Foo", L"run Foo, Foo and Foo"},
        {L"Directory \"dirname\" is missing", L"DirName", L"C:\\A\\", L"Directory \"C:\\A\\\" is missing"},
        {L"code:001.", L"001", L"-1", L"code:-1."},
        {L"aaa", L"aa", L"b", L"ba"},
        {L"NORIXNORIX", L"NORIX", L"NORIX-NORIX", L"NORIX-NORIXNORIX-NORIX"},
        {L"nothing here", L"NORIX", L"Foo", L"nothing here"},
        {L"unchanged", L"", L"x", L"unchanged"},
        {L"one\\R\\ntwo", L"\\r\\n", L"\r\n", L"one\r\ntwo"},
        {L"\u5b89\u88c5 NORIX \u5b8c\u6210", L"norix", L"\u7f51\u7edc", L"\u5b89\u88c5 \u7f51\u7edc \u5b8c\u6210"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.pattern, c.by), c.out) << c.text;
}

TEST(TextUtils, ExtensionIsFromTheLastDotOfTheLastName) {
    // A backslash or a drive colon ends the search for the dot, so "C:\A.B\file" has no extension.
    // A dot at the very end counts as one by itself, and so does a leading dot.
    const struct { const wchar_t *path, *ext; } cases[] = {
        {L"C:\\A\\bin.dir", L".dir"},
        {L"C:\\A\\NORIX.exe.sha", L".sha"},
        {L"C:\\A.B\\file", L""},
        {L"C:\\A\\file.", L"."},
        {L"C:file.txt", L".txt"},
        {L"C:.x\\", L""},
        {L".hidden", L".hidden"},
        {L"C:\\\u7f51.\u7edc\\\u7535\u8bdd", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
}

TEST(TextUtils, DecimalText) {
    // The smallest value is written as a subtraction because its digits without the sign do not
    // fit a long long. It also catches code that negates the number first, as it has no positive
    // counterpart.
    const struct { long long value; const wchar_t* text; } cases[] = {
        {0, L"0"}, {7, L"7"}, {112, L"112"}, {-1, L"-1"}, {4294967295LL, L"4294967295"},
        {-9223372036854775807LL - 1, L"-9223372036854775808"}};
    for (const auto& c : cases) EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace norix::testing
