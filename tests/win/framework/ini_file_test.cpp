/*
 * Checks reading and writing of INI files against exact bytes on disk. Each test writes a file in
 * the scratch folder, works on it through IniFile, and compares either the string returned or the
 * whole file afterwards. Together they fix three rules: lookups fall back to a default, a write
 * leaves the rest of the file alone, and text keeps the encoding the file came in, which is GBK
 * unless a mark at the start says otherwise.
 */
#include <gtest/gtest.h>

#include "framework_fixture.h"
#include "setup/framework/exception.h"
#include "setup/framework/ini_file.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using IniFileTest = FrameworkTest;

TEST_F(IniFileTest, ReadsByTheProfileRules) {
    WriteBytes(Path(L"a.ini"), "[brimset]\r\nmain =  NORIX.exe  \r\nquoted=\"a b\"\r\nsingle='c'\r\nempty=\r\n");
    framework::IniFile ini(Path(L"a.ini"));
    // Names match whatever their case, blanks around a value go, and one pair of either quote is
    // taken off. A key that is present but empty gives the empty string; the fallback is for a
    // missing key, section or file.
    const struct { const char *section, *key; const wchar_t* value; } cases[] = {
        {"brimset", "main", L"NORIX.exe"},
        {"BRIMSET", "MAIN", L"NORIX.exe"},
        {"brimset", "quoted", L"a b"},
        {"brimset", "single", L"c"},
        {"brimset", "empty", L""},
        {"brimset", "absent", L"fallback"},
        {"absent", "main", L"fallback"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, L"fallback"), c.value) << c.key;
    EXPECT_EQ(framework::IniFile(Path(L"missing.ini")).ReadString("brimset", "main", L"fallback"), L"fallback");
}

TEST_F(IniFileTest, LongValuesAreCutTo2047Bytes) {
    // 3000 characters are well past the limit; the value is cut short and no error is raised.
    WriteBytes(Path(L"long.ini"), "[s]\r\nk=" + std::string(3000, 'v') + "\r\n");
    EXPECT_EQ(framework::IniFile(Path(L"long.ini")).ReadString("s", "k", L""), std::wstring(2047, L'v'));
}

// 网络电话 (GBK, UTF-8 and UTF-16) and Программы, whatever the system's code page.
const wchar_t kChinese[] = L"\u7f51\u7edc\u7535\u8bdd";
const wchar_t kCyrillic[] = L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b";

// Writes the byte order mark and then each unit with its low byte first, so U+7F51 becomes 51 7F.
std::string Utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(IniFileTest, ReadsTheFilesOwnEncoding) {
    const struct { const char* encoding; std::string bytes; } cases[] = {
        {"GBK", "[brimset]\r\nmain=" + ToGbk(kChinese) + ".exe\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[brimset]\r\nmain=" + ToUtf8(kChinese) + ".exe\r\n"},
        {"UTF-16 with its mark", Utf16File(std::wstring(L"[brimset]\r\nmain=") + kChinese + L".exe\r\n")},
    };
    for (const auto& c : cases) {
        // The cases share one file name, so a reader that kept the previous case's text or
        // encoding would fail here.
        WriteBytes(Path(L"e.ini"), c.bytes);
        EXPECT_EQ(framework::IniFile(Path(L"e.ini")).ReadString("brimset", "main", L""),
                  std::wstring(kChinese) + L".exe")
            << c.encoding;
    }
}

TEST_F(IniFileTest, WriteChangesTheValueAndKeepsEveryOtherByte) {
    // The address line holds bytes above ASCII and belongs to a key that is not written, so it
    // shows whether untouched lines come through unchanged.
    const std::string before = "; product profile\r\n[brimset]\r\n  main = NORIX.exe\r\naddress=video \xcd\xf8\r\n\r\n"
                               "[skin]\r\nname=x\r\n";
    WriteBytes(Path(L"w.ini"), before);
    framework::IniFile ini(Path(L"w.ini"));
    ini.WriteString("brimset", "main", std::wstring(kChinese) + L".exe");
    std::string expected = before;
    // "main = NORIX.exe" is 4 + 3 + 9 = 16 characters. The two blanks before the key lie outside
    // that range and stay, while those around the equals sign go.
    expected.replace(expected.find("main = NORIX.exe"), 16, "main=" + ToGbk(kChinese) + ".exe");
    EXPECT_EQ(ReadBytes(Path(L"w.ini")), expected);
}

TEST_F(IniFileTest, WriteAddsAMissingKeyOrSection) {
    WriteBytes(Path(L"w.ini"), "[brimset]\r\nother=1\r\n\r\n[skin]\r\nname=x");
    framework::IniFile ini(Path(L"w.ini"));
    // The new key goes straight after the section's last entry, before the blank line that parts
    // it from the next section.
    ini.WriteString("brimset", "main", L"Foo.exe");
    // The file ends without a line break after "name=x", so one has to be added first, or the new
    // key would run into that value.
    ini.WriteString("skin", "color", L"red");
    ini.WriteString("new", "key", L"v");
    EXPECT_EQ(ReadBytes(Path(L"w.ini")),
              "[brimset]\r\nother=1\r\nmain=Foo.exe\r\n\r\n[skin]\r\nname=x\r\ncolor=red\r\n[new]\r\nkey=v\r\n");
}

TEST_F(IniFileTest, WriteKeepsTheFilesOwnEncoding) {
    const std::wstring value = std::wstring(kCyrillic) + L".exe";
    // The Cyrillic value has a form in all three encodings, so the bytes expected differ by the
    // file's encoding alone. Marks must survive the write.
    const struct { const char* encoding; std::string before, after; } cases[] = {
        {"GBK", "[brimset]\r\nmain=NORIX.exe\r\n", "[brimset]\r\nmain=" + ToGbk(value) + "\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[brimset]\r\nmain=NORIX.exe\r\n",
         "\xEF\xBB\xBF[brimset]\r\nmain=" + ToUtf8(value) + "\r\n"},
        {"UTF-16 with its mark", Utf16File(L"[brimset]\r\nmain=NORIX.exe\r\n"),
         Utf16File(L"[brimset]\r\nmain=" + value + L"\r\n")},
    };
    for (const auto& c : cases) {
        WriteBytes(Path(L"w.ini"), c.before);
        framework::IniFile(Path(L"w.ini")).WriteString("brimset", "main", value);
        EXPECT_EQ(ReadBytes(Path(L"w.ini")), c.after) << c.encoding;
    }
}

TEST_F(IniFileTest, WriteRefusesWhatTheFileCannotHold) {
    WriteBytes(Path(L"w.ini"), "[brimset]\r\nmain=NORIX.exe\r\n");
    framework::IniFile ini(Path(L"w.ini"));
    EXPECT_THROW(ini.WriteString("brimset", "main", L"\uac00.exe"), framework::Exception);  // Korean: no GBK form
    // The refusal must come before the file is touched: a half-written file or a replacement
    // character would show here.
    EXPECT_EQ(ReadBytes(Path(L"w.ini")), "[brimset]\r\nmain=NORIX.exe\r\n");
}

TEST_F(IniFileTest, WriteIntoAMissingFolderRaises) {
    // Creating the object raises nothing even though the folder is missing; the error comes with
    // the write.
    framework::IniFile ini(Path(L"no-such-folder\\x.ini"));
    EXPECT_THROW(ini.WriteString("s", "k", L"v"), framework::Exception);
}

}  // namespace
}  // namespace norix::testing
