// Every Chinese text lives here as GBK bytes, whatever encoding an editor
// or compiler assumes for source files; the comment shows each text.
#include "setup/common/builtin_texts.h"

namespace norix::setup::builtin_texts {

// 错误提示
const char kErrorCaptionChinese[] = "\xb4\xed\xce\xf3\xcc\xe1\xca\xbe";
// 对不起，创建临时目录失败!
const char kFolderMessageChinese[] =
    "\xb6\xd4\xb2\xbb\xc6\xf0\xa3\xac\xb4\xb4\xbd\xa8\xc1\xd9\xca\xb1\xc4\xbf\xc2\xbc\xca\xa7\xb0\xdc!";
// 读取安装信息失败!
const char kOpenMessageChinese[] = "\xb6\xc1\xc8\xa1\xb0\xb2\xd7\xb0\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc!";
// 非法的安装程序!
const char kMarkerMessageChinese[] = "\xb7\xc7\xb7\xa8\xb5\xc4\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2!";
// 对不起，解压临时文件失败!
const char kCopyMessageChinese[] =
    "\xb6\xd4\xb2\xbb\xc6\xf0\xa3\xac\xbd\xe2\xd1\xb9\xc1\xd9\xca\xb1\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc!";
// 另一个安装程序正在运行，请等它结束后再运行本程序!
const char kAnotherCopyMessageChinese[] =
    "\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xd5\xfd\xd4\xda\xd4\xcb\xd0\xd0\xa3\xac"
    "\xc7\xeb\xb5\xc8\xcb\xfc\xbd\xe1\xca\xf8\xba\xf3\xd4\xd9\xd4\xcb\xd0\xd0\xb1\xbe\xb3\xcc\xd0\xf2!";
// 磁盘空间不足！安装需要 %1，所选磁盘上只有 %2 可用。
const char kNoSpaceMessageChinese[] =
    "\xb4\xc5\xc5\xcc\xbf\xd5\xbc\xe4\xb2\xbb\xd7\xe3\xa3\xa1\xb0\xb2\xd7\xb0\xd0\xe8\xd2\xaa %1\xa3\xac\xcb\xf9\xd1\xa1\xb4\xc5\xc5\xcc\xc9\xcf\xd6\xbb\xd3\xd0 %2 \xbf\xc9\xd3\xc3\xa1\xa3";

// 上次安装替换的文件未能恢复：%1\r\n%2\r\n请关闭正在使用该文件的程序，然后重新运行安装程序。
const char kRestoreFailedMessageChinese[] =
    "\xc9\xcf\xb4\xce\xb0\xb2\xd7\xb0\xcc\xe6\xbb\xbb\xb5\xc4\xce\xc4\xbc\xfe\xce\xb4\xc4\xdc\xbb\xd6\xb8\xb4\xa3\xba%1\r\n%2\r\n"
    "\xc7\xeb\xb9\xd8\xb1\xd5\xd5\xfd\xd4\xda\xca\xb9\xd3\xc3\xb8\xc3\xce\xc4\xbc\xfe\xb5\xc4\xb3\xcc\xd0\xf2\xa3\xac\xc8\xbb\xba\xf3\xd6\xd8\xd0\xc2\xd4\xcb\xd0\xd0\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xa1\xa3";

// 用法: NORIXInstall.exe [/S] [/LOG=日志文件] [/D=安装文件夹]
//
// /S            静默安装: 不显示任何窗口和提示, 一律按默认回答; 结果见退出码
// /LOG=日志文件  把安装过程记录到该文件 (UTF-8)
// /D=安装文件夹  安装到该文件夹; 须放在最后, 不加引号, 可含空格
// /?            显示本说明
// (the columns are separated by a tab, the lines by CR LF)
const char kUsageChinese[] =
    "\xd3\xc3\xb7\xa8: NORIXInstall.exe [/S] [/LOG=\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe] "
    "[/D=\xb0\xb2\xd7\xb0\xce\xc4\xbc\xfe\xbc\xd0]\r\n\r\n"
    "/S\t\xbe\xb2\xc4\xac\xb0\xb2\xd7\xb0: \xb2\xbb\xcf\xd4\xca\xbe\xc8\xce\xba\xce\xb4\xb0\xbf\xda"
    "\xba\xcd\xcc\xe1\xca\xbe, \xd2\xbb\xc2\xc9\xb0\xb4\xc4\xac\xc8\xcf\xbb\xd8\xb4\xf0; "
    "\xbd\xe1\xb9\xfb\xbc\xfb\xcd\xcb\xb3\xf6\xc2\xeb\r\n"
    "/LOG=\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe\t\xb0\xd1\xb0\xb2\xd7\xb0\xb9\xfd\xb3\xcc\xbc\xc7\xc2\xbc"
    "\xb5\xbd\xb8\xc3\xce\xc4\xbc\xfe (UTF-8)\r\n"
    "/D=\xb0\xb2\xd7\xb0\xce\xc4\xbc\xfe\xbc\xd0\t\xb0\xb2\xd7\xb0\xb5\xbd\xb8\xc3\xce\xc4\xbc\xfe\xbc\xd0; "
    "\xd0\xeb\xb7\xc5\xd4\xda\xd7\xee\xba\xf3, \xb2\xbb\xbc\xd3\xd2\xfd\xba\xc5, "
    "\xbf\xc9\xba\xac\xbf\xd5\xb8\xf1\r\n"
    "/?\t\xcf\xd4\xca\xbe\xb1\xbe\xcb\xb5\xc3\xf7";
// 无法识别的参数: %1
const char kUnknownSwitchChinese[] = "\xce\xde\xb7\xa8\xca\xb6\xb1\xf0\xb5\xc4\xb2\xce\xca\xfd: %1";

const char kErrorCaptionEnglish[] = "Error";
const char kFolderMessageEnglish[] = "Couldn't create temporary folder!";
const char kOpenMessageEnglish[] = "An error ocurred while reading install information!";
const char kMarkerMessageEnglish[] = "Illegal setup program!";
const char kCopyMessageEnglish[] = "Decompress failure!";
const char kAnotherCopyMessageEnglish[] =
    "Another copy of the setup is already running. Please wait until it has finished, then try again.";
const char kNoSpaceMessageEnglish[] =
    "There is not enough free space on the drive: the install needs %1, and only %2 are free.";

const char kRestoreFailedMessageEnglish[] =
    "A file that an earlier installation replaced could not be put back: %1\r\n%2\r\n"
    "Close the program that uses it, then run the setup again.";

const char kUsageEnglish[] =
    "Usage: NORIXInstall.exe [/S] [/LOG=file] [/D=folder]\r\n\r\n"
    "/S\tinstall without any window or message, every question answered with its default; "
    "the exit code tells the outcome\r\n"
    "/LOG=file\twrite what the setup does into the file (UTF-8)\r\n"
    "/D=folder\tinstall into the folder; last on the line and unquoted, it may hold blanks\r\n"
    "/?\tshow this text";
const char kUnknownSwitchEnglish[] = "Unknown argument: %1";

// 宋体
const char kDialogFontName[] = "\xcb\xce\xcc\xe5";

// C:\网络电话\  (the folder's name means "network telephone")
const char kInitialInstallFolder[] = "C:\\\xcd\xf8\xc2\xe7\xb5\xe7\xbb\xb0\\";

bool IsChineseLocale(unsigned long localeId) {
    return localeId == 0x0804 || localeId == 0x0C04 || localeId == 0x0404 || localeId == 0x1004;
}

}  // namespace norix::setup::builtin_texts
