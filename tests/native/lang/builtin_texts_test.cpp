// The GBK byte escapes of the program's built-in texts must be what iconv
// makes of the texts written in their comments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "setup/common/builtin_texts.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

std::string ToGbk(const std::string& utf8) {
    char path[] = "/tmp/builtin-texts-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    ssize_t written = write(fd, utf8.data(), utf8.size());
    close(fd);
    if (written != static_cast<ssize_t>(utf8.size())) return "write failed";
    std::string command = std::string("iconv -f UTF-8 -t GBK ") + path;
    std::string gbk;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) gbk.append(buffer, got);
        if (pclose(pipe) != 0) gbk = "iconv failed";
    }
    unlink(path);
    return gbk;
}

TEST(BuiltinTexts, EscapesAreTheGbkOfTheirTexts) {
    using namespace builtin_texts;
    const struct {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {kErrorCaptionChinese, u8"错误提示"},
        {kFolderMessageChinese, u8"对不起，创建临时目录失败!"},
        {kOpenMessageChinese, u8"读取安装信息失败!"},
        {kMarkerMessageChinese, u8"非法的安装程序!"},
        {kCopyMessageChinese, u8"对不起，解压临时文件失败!"},
        {kDialogFontName, u8"宋体"},
        {kInitialInstallFolder, u8"C:\\网络电话\\"},
        {kErrorCaptionEnglish, u8"Error"},
        {kFolderMessageEnglish, u8"Couldn't create temporary folder!"},
        {kOpenMessageEnglish, u8"An error ocurred while reading install information!"},
        {kMarkerMessageEnglish, u8"Illegal setup program!"},
        {kCopyMessageEnglish, u8"Decompress failure!"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.bytes), ToGbk(c.utf8)) << c.utf8;
}

}  // namespace
}  // namespace norix::testing
