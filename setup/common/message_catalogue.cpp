#include "setup/common/message_catalogue.h"

#include <memory>

#include "setup/framework/file_utils.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/seams.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

namespace {

// Created at the first lookup on the main thread and only read afterwards.
std::unique_ptr<framework::IniFile> Catalogue;
// Where the language files lie: the workspace (UseMessageFolder).
std::wstring CatalogueFolder;

const wchar_t kFallbackText[] = L"error";

// "0x" and at least four lower-case hex digits, as the language files are
// named: 0x0804, 0x0409. (By hand: printf would bring the C library's whole
// formatter into the stub.)
std::wstring LocaleTag(unsigned long id) {
    const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring digits;
    do {
        digits.insert(digits.begin(), kDigits[id & 0xF]);
        id >>= 4;
    } while (id != 0 || digits.size() < 4);
    return L"0x" + digits;
}

}  // namespace

std::wstring LanguageTag;

void UseMessageFolder(const std::wstring& folder) {
    CatalogueFolder = folder;
    Catalogue.reset();
}

void ResolveLanguageTag() {
    try {
        unsigned long id = framework::SystemDefaultLocale();
        if (id == 0x0C04) id = 0x0404;
        if (id == 0x1004) id = 0x0804;
        LanguageTag = LocaleTag(id);
    } catch (...) {
        // LanguageTag keeps its old value; the lookup falls back to English.
    }
}

std::wstring GetMessageText(int table, int number) {
    if (!Catalogue) {
        try {
            if (LanguageTag.empty()) ResolveLanguageTag();
            std::wstring path = CatalogueFolder + LanguageTag + L".ini";
            if (!framework::FileExists(path)) path = CatalogueFolder + L"0x0809.ini";
            Catalogue = std::make_unique<framework::IniFile>(path);
        } catch (...) {
            // No catalogue yet; the next lookup tries again.
        }
    }
    if (!Catalogue) return kFallbackText;
    const char* section = nullptr;
    if (table == Messages) section = "Messages";
    if (table == Windows) section = "Windows";
    if (!section) return kFallbackText;
    std::wstring text = Catalogue->ReadString(section, std::to_string(number), kFallbackText);
    return framework::ReplaceAllIgnoreCase(text, L"\\r\\n", L"\r\n");
}

void ForgetMessageCatalogue() {
    Catalogue.reset();
    LanguageTag.clear();
}

}  // namespace norix::setup
