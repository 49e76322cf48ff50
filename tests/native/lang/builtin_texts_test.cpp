// The GBK byte escapes of the program's built-in texts must be what iconv
// makes of the texts written in their comments.
#include <gtest/gtest.h>

#include <string>

#include "setup/common/builtin_texts.h"
#include "tests/support/gbk_text.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// The expected bytes are made at run time by ToGbk from the UTF-8 text of each row, so an escape
// mistyped in the header shows up as a mismatch here. A built-in text is covered only if it has a
// row in this table.
TEST(BuiltinTexts, EscapesAreTheGbkOfTheirTexts) {
    using namespace builtin_texts;
    // The English rows pass through the same conversion. ASCII is the same in GBK and UTF-8, so
    // line breaks, tabs and the placeholders %1 and %2 must match byte for byte too.
    const struct {
        const char* bytes;
        // A u8 literal converts to const char* only up to C++17; from C++20 its type is char8_t
        // and this table would not compile.
        const char* utf8;
    } cases[] = {
        {kErrorCaptionChinese, u8"错误提示"},
        {kFolderMessageChinese, u8"对不起，创建临时目录失败!"},
        {kOpenMessageChinese, u8"读取安装信息失败!"},
        {kMarkerMessageChinese, u8"非法的安装程序!"},
        {kCopyMessageChinese, u8"对不起，解压临时文件失败!"},
        {kAnotherCopyMessageChinese, u8"另一个安装程序正在运行，请等它结束后再运行本程序!"},
        {kNoSpaceMessageChinese, u8"磁盘空间不足！安装需要 %1，所选磁盘上只有 %2 可用。"},
        {kRestoreFailedMessageChinese,
         u8"上次安装替换的文件未能恢复：%1\r\n%2\r\n请关闭正在使用该文件的程序，然后重新运行安装程序。"},
        {kUsageChinese,
         u8"用法: NORIXInstall.exe [/S] [/LOG=日志文件] [/D=安装文件夹]\r\n\r\n"
         u8"/S\t静默安装: 不显示任何窗口和提示, 一律按默认回答; 结果见退出码\r\n"
         u8"/LOG=日志文件\t把安装过程记录到该文件 (UTF-8)\r\n"
         u8"/D=安装文件夹\t安装到该文件夹; 须放在最后, 不加引号, 可含空格\r\n"
         u8"/?\t显示本说明"},
        {kUnknownSwitchChinese, u8"无法识别的参数: %1"},
        {kDialogFontName, u8"宋体"},
        {kInitialInstallFolder, u8"C:\\网络电话\\"},
        {kErrorCaptionEnglish, u8"Error"},
        {kFolderMessageEnglish, u8"Couldn't create temporary folder!"},
        {kOpenMessageEnglish, u8"An error ocurred while reading install information!"},
        {kMarkerMessageEnglish, u8"Illegal setup program!"},
        {kCopyMessageEnglish, u8"Decompress failure!"},
        {kAnotherCopyMessageEnglish,
         u8"Another copy of the setup is already running. Please wait until it has finished, then try again."},
        {kNoSpaceMessageEnglish, u8"There is not enough free space on the drive: the install needs %1, and only %2 are free."},
        {kRestoreFailedMessageEnglish,
         u8"A file that an earlier installation replaced could not be put back: %1\r\n%2\r\n"
         u8"Close the program that uses it, then run the setup again."},
    };
    // The std::string makes this a comparison of contents, not of pointers, and it ends at the
    // first NUL. EXPECT lets the remaining rows run after a mismatch, and the UTF-8 text tells
    // which row failed.
    for (const auto& c : cases) EXPECT_EQ(std::string(c.bytes), ToGbk(c.utf8)) << c.utf8;
}

}  // namespace
}  // namespace norix::testing
