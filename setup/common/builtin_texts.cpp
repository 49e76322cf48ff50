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

const char kErrorCaptionEnglish[] = "Error";
const char kFolderMessageEnglish[] = "Couldn't create temporary folder!";
const char kOpenMessageEnglish[] = "An error ocurred while reading install information!";
const char kMarkerMessageEnglish[] = "Illegal setup program!";
const char kCopyMessageEnglish[] = "Decompress failure!";
const char kAnotherCopyMessageEnglish[] =
    "Another copy of the setup is already running. Please wait until it has finished, then try again.";
const char kNoSpaceMessageEnglish[] =
    "There is not enough free space on the drive: the install needs %1, and only %2 are free.";

// 宋体
const char kDialogFontName[] = "\xcb\xce\xcc\xe5";

// C:\网络电话\  (the folder's name means "network telephone")
const char kInitialInstallFolder[] = "C:\\\xcd\xf8\xc2\xe7\xb5\xe7\xbb\xb0\\";

bool IsChineseLocale(unsigned long localeId) {
    return localeId == 0x0804 || localeId == 0x0C04 || localeId == 0x0404 || localeId == 0x1004;
}

}  // namespace norix::setup::builtin_texts
