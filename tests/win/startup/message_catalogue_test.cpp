#include <gtest/gtest.h>

#include "setup/common/builtin_texts.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/file_utils.h"
#include "setup/install/install_session.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

class MessageCatalogueTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        ASSERT_TRUE(framework::CreateDir(Session().workspaceDir));
    }

    void WriteLanguage(const std::wstring& tag, const std::string& messages) {
        WriteBytes(Session().workspaceDir + tag + L".ini", "[Messages]\r\n" + messages + "\r\n[Windows]\r\n");
    }

    void WriteThreeLanguages() {
        WriteLanguage(L"0x0804", "1=simplified\r\n");
        WriteLanguage(L"0x0404", "1=traditional\r\n");
        WriteLanguage(L"0x0809", "1=english\r\n");
    }
};

TEST_F(MessageCatalogueTest, LocaleChoosesTheLanguageFile) {
    WriteThreeLanguages();
    const struct {
        LCID locale;
        const wchar_t* tag;
        const wchar_t* text;
    } cases[] = {
        {2052, L"0x0804", L"simplified"}, {4100, L"0x0804", L"simplified"}, {1028, L"0x0404", L"traditional"},
        {3076, L"0x0404", L"traditional"}, {2057, L"0x0809", L"english"},   {1033, L"0x0409", L"english"},
        {5124, L"0x1404", L"english"},     {0x10804, L"0x10804", L"english"},
    };
    for (const auto& c : cases) {
        ForgetMessageCatalogue();
        SetSystemLocale(c.locale);
        EXPECT_EQ(GetMessageText(Messages, 1), c.text) << c.locale;
        EXPECT_EQ(LanguageTag, c.tag) << c.locale;
    }
}

TEST_F(MessageCatalogueTest, TextsAsTheProfileReaderGivesThem) {
    WriteLanguage(L"0x0809",
                  "1=one\\r\\ntwo\r\n"
                  "2=one\\R\\Ntwo\\r\\nthree\r\n"
                  "3=\r\n"
                  "4=  padded  \r\n"
                  "5=\"quoted\"\r\n");
    const struct {
        int table;
        int number;
        const wchar_t* text;
    } cases[] = {
        {Messages, 1, L"one\r\ntwo"},
        {Messages, 2, L"one\r\ntwo\r\nthree"},
        {Messages, 3, L""},
        {Messages, 4, L"padded"},
        {Messages, 5, L"quoted"},
        {Messages, 99, L"error"},
        {Windows, 1, L"error"},
        {3, 1, L"error"},
        {0, 1, L"error"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMessageText(c.table, c.number), c.text) << c.table << "/" << c.number;
}

TEST_F(MessageCatalogueTest, NoLanguageFileAtAllGivesError) {
    SetSystemLocale(2052);
    EXPECT_EQ(GetMessageText(Messages, 1), L"error");
}

TEST_F(MessageCatalogueTest, LookupsAfterTheWorkspaceIsGoneGiveError) {
    WriteThreeLanguages();
    ASSERT_EQ(GetMessageText(Messages, 1), L"english");
    RemoveTree(Session().workspaceDir);
    EXPECT_EQ(GetMessageText(Messages, 1), L"error");
}

TEST_F(MessageCatalogueTest, ShippedFilesReadBackAsGbk) {
    for (const wchar_t* tag : {L"0x0804", L"0x0404", L"0x0809"}) {
        std::wstring name = std::wstring(tag) + L".ini";
        const std::wstring copy = Session().workspaceDir + name;
        ASSERT_TRUE(::CopyFileW((LanguageFolder() + name).c_str(), copy.c_str(), FALSE)) << name;
    }
    const struct {
        LCID locale;
        int number;
        const char* text;  // GBK, as the files store it
    } cases[] = {
        {2052, 2, builtin_texts::kErrorCaptionChinese},
        // 获取品牌名称失败！
        {2052, 1, "\xbb\xf1\xc8\xa1\xc6\xb7\xc5\xc6\xc3\xfb\xb3\xc6\xca\xa7\xb0\xdc\xa3\xa1"},
        // NORIX安装程序
        {2052, 21, "NORIX\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2"},
        // 錯誤提示
        {1028, 2, "\xe5\x65\xd5\x60\xcc\xe1\xca\xbe"},
        // 獲取品牌名稱失敗！ (the line ends in blanks in the file)
        {1028, 1, "\xab\x40\xc8\xa1\xc6\xb7\xc5\xc6\xc3\xfb\xb7\x51\xca\xa7\x94\xa1\xa3\xa1"},
        {1033, 2, "Error"},
        {1033, 11, "An error ocurred when copying files, error code:001."},
        // The full-width comma of GBK.
        {1033, 22, "Couldn't find path of av phone program\xa3\xac" "do you want to choose it manually?"},
        {1033, 26, "Directory \"DirName\" does not exists, create it?"},
    };
    for (const auto& c : cases) {
        ForgetMessageCatalogue();
        SetSystemLocale(c.locale);
        EXPECT_EQ(GetMessageText(Messages, c.number), FromGbk(c.text)) << c.locale << "/" << c.number;
    }
    for (LCID locale : {2052, 1028, 1033}) {
        ForgetMessageCatalogue();
        SetSystemLocale(locale);
        for (int number = 1; number <= 27; ++number) {
            std::wstring text = GetMessageText(Messages, number);
            EXPECT_NE(text, L"error") << locale << "/" << number;
            EXPECT_FALSE(text.empty()) << locale << "/" << number;
        }
    }
}

TEST_F(MessageCatalogueTest, ShippedFilesHaveCrLfLinesAndEndWithTheEmptyWindowsSection) {
    for (const wchar_t* name : {L"0x0804.ini", L"0x0404.ini", L"0x0809.ini"}) {
        std::string bytes = ReadBytes(LanguageFolder() + name);
        ASSERT_GE(bytes.size(), 16u) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 15), "\r\n\r\n[Windows]\r\n") << name;
        for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
            ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << name << " at " << at;
        }
    }
    std::string traditional = ReadBytes(LanguageFolder() + L"0x0404.ini");
    EXPECT_EQ(traditional.rfind("[Messages]  \r\n", 0), 0u);
}

}  // namespace
}  // namespace norix::testing
