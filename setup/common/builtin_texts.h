// Texts that the program carries itself, as GBK bytes like every stored text
// (decoded with framework::FromGbk where they are used): the start-up
// messages shown before any language file exists (or, for a second copy of
// the setup, without ever reading one), the command line's usage, the dialog font's name and
// the install path dialog's initial folder. Plain C++ so that a native test
// can hold every text against iconv's conversion of its written form.
#pragma once

namespace norix::setup::builtin_texts {

// Caption and texts of the start-up messages, Chinese.
extern const char kErrorCaptionChinese[];
extern const char kFolderMessageChinese[];
extern const char kOpenMessageChinese[];
extern const char kMarkerMessageChinese[];
extern const char kCopyMessageChinese[];
extern const char kAnotherCopyMessageChinese[];
// %1: the space the install needs, %2: the free space of the drive.
extern const char kNoSpaceMessageChinese[];
// %1: a file an earlier install replaced and could not put back, %2: why.
extern const char kRestoreFailedMessageChinese[];
// The command line's switches; %1: an argument the setup does not take.
extern const char kUsageChinese[];
extern const char kUnknownSwitchChinese[];

// The same in English.
extern const char kErrorCaptionEnglish[];
extern const char kFolderMessageEnglish[];
extern const char kOpenMessageEnglish[];
extern const char kMarkerMessageEnglish[];
extern const char kCopyMessageEnglish[];
extern const char kAnotherCopyMessageEnglish[];
extern const char kNoSpaceMessageEnglish[];
extern const char kRestoreFailedMessageEnglish[];
extern const char kUsageEnglish[];
extern const char kUnknownSwitchEnglish[];

// The font of the setup's dialogs and labels.
extern const char kDialogFontName[];

// What the install path dialog's edit box shows at first.
extern const char kInitialInstallFolder[];

// The texts in pairs are shown in Chinese for the locales 2052, 3076, 1028
// and 4100, and in English otherwise.
bool IsChineseLocale(unsigned long localeId);

}  // namespace norix::setup::builtin_texts
