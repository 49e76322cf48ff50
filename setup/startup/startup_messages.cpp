#include "setup/startup/startup_messages.h"

#include <windows.h>

#include "setup/common/builtin_texts.h"
#include "setup/common/install_log.h"
#include "setup/framework/seams.h"
#include "setup/framework/system_error.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

namespace {

bool ChineseLocale() { return builtin_texts::IsChineseLocale(framework::SystemDefaultLocale()); }

// Logs `text` on one line and shows it under the built-in error caption.
void ShowBuiltInMessage(const std::wstring& text, bool chinese) {
    const std::wstring caption =
        framework::FromGbk(chinese ? builtin_texts::kErrorCaptionChinese : builtin_texts::kErrorCaptionEnglish);
    LogLine({L"failed: ", framework::ReplaceAllIgnoreCase(text, L"\r\n", L" | ")});
    framework::ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

}  // namespace

void ShowStartupMessage(StartupMessage message) {
    using namespace builtin_texts;
    const bool chinese = ChineseLocale();
    const char* text = nullptr;  // GBK
    switch (message) {
    case StartupMessage::Folder: text = chinese ? kFolderMessageChinese : kFolderMessageEnglish; break;
    case StartupMessage::Open: text = chinese ? kOpenMessageChinese : kOpenMessageEnglish; break;
    case StartupMessage::Marker: text = chinese ? kMarkerMessageChinese : kMarkerMessageEnglish; break;
    case StartupMessage::Copy: text = chinese ? kCopyMessageChinese : kCopyMessageEnglish; break;
    case StartupMessage::AnotherCopy: text = chinese ? kAnotherCopyMessageChinese : kAnotherCopyMessageEnglish; break;
    }
    ShowBuiltInMessage(framework::FromGbk(text), chinese);
}

void ShowRestoreFailedMessage(const std::wstring& path, unsigned long error) {
    const bool chinese = ChineseLocale();
    const std::wstring text = framework::ReplaceAllIgnoreCase(
        framework::ReplaceAllIgnoreCase(framework::FromGbk(chinese ? builtin_texts::kRestoreFailedMessageChinese
                                                                   : builtin_texts::kRestoreFailedMessageEnglish),
                                        L"%1", path),
        L"%2", framework::SystemErrorText(error));
    ShowBuiltInMessage(text, chinese);
}

}  // namespace norix::setup
