#include "setup/startup/startup_messages.h"

#include <windows.h>

#include "setup/common/builtin_texts.h"
#include "setup/framework/seams.h"

bool IsChineseLocale(unsigned long localeId) {
    return localeId == 0x0804 || localeId == 0x0C04 || localeId == 0x0404 || localeId == 0x1004;
}

void ShowStartupMessage(StartupMessage message) {
    using namespace builtin_texts;
    bool chinese = IsChineseLocale(framework::SystemDefaultLocale());
    const char* text = nullptr;
    switch (message) {
    case StartupMessage::Folder: text = chinese ? kFolderMessageChinese : kFolderMessageEnglish; break;
    case StartupMessage::Open: text = chinese ? kOpenMessageChinese : kOpenMessageEnglish; break;
    case StartupMessage::Marker: text = chinese ? kMarkerMessageChinese : kMarkerMessageEnglish; break;
    case StartupMessage::Copy: text = chinese ? kCopyMessageChinese : kCopyMessageEnglish; break;
    }
    const char* caption = chinese ? kErrorCaptionChinese : kErrorCaptionEnglish;
    framework::ShowMessageBox(nullptr, text, caption, MB_OK);
}
