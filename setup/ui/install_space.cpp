/*
 * Compares the space the install needs with what the chosen drive has free, and tells the user
 * when it falls short. CheckInstallSpace drives the rest: it has the free bytes looked up, then
 * has the message built from the two sizes. An unknown figure lets the install go on, so only a
 * known shortage blocks it.
 */
#include "setup/ui/install_space.h"

#include <windows.h>

#include "setup/common/builtin_texts.h"
#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/seams.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_session.h"

namespace norix::setup {

namespace {

// Whole tenths of a unit: rounded up, what is needed never shows as less than
// it is; rounded down, free space never shows as more.
std::wstring InUnit(std::uint64_t bytes, std::uint64_t unit, bool roundUp, const wchar_t* name) {
    // 1500 bytes in KB: rounded up, (15000 + 1023) / 1024 is 15 tenths, "1.5 KB"; rounded down,
    // 15000 / 1024 is 14 tenths, "1.4 KB".
    const std::uint64_t tenths = (bytes * 10 + (roundUp ? unit - 1 : 0)) / unit;
    return framework::DecimalText(static_cast<long long>(tenths / 10)) + L"." +
           framework::DecimalText(static_cast<long long>(tenths % 10)) + L" " + name;
}

}  // namespace

std::wstring ByteSizeText(std::uint64_t bytes, bool roundUp) {
    const std::uint64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
    // The unit is chosen before rounding, so one byte under a megabyte, rounded up, reads "1024.0
    // KB" and not "1.0 MB".
    if (bytes >= kGiB) return InUnit(bytes, kGiB, roundUp, L"GB");
    if (bytes >= kMiB) return InUnit(bytes, kMiB, roundUp, L"MB");
    return InUnit(bytes, kKiB, roundUp, L"KB");
}

std::uint64_t ParseByteCount(const std::wstring& text) {
    if (text.empty() || text.size() > 19) return 0;  // 19 digits always fit 64 bits
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        // A sign, blank or other non-digit voids the whole text, and CheckInstallSpace takes a
        // need of 0 as unknown.
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value;
}

bool FreeSpaceFor(const std::wstring& path, std::uint64_t& freeBytes) {
    std::wstring folder = path;
    while (!folder.empty() && !framework::DirectoryExists(folder)) {
        // Up one level: drop the trailing backslash, then the last name.
        if (folder.back() == L'\\') folder.pop_back();
        const std::size_t backslash = folder.find_last_of(L'\\');
        if (backslash == std::wstring::npos) return false;
        folder.resize(backslash + 1);
    }
    ULARGE_INTEGER available{};
    if (folder.empty() || !::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return false;
    freeBytes = available.QuadPart;
    return true;
}

std::wstring NoSpaceText(std::uint64_t needed, std::uint64_t freeBytes) {
    const bool chinese = builtin_texts::IsChineseLocale(framework::SystemDefaultLocale());
    const std::wstring text = framework::FromGbk(chinese ? builtin_texts::kNoSpaceMessageChinese
                                                         : builtin_texts::kNoSpaceMessageEnglish);
    return framework::ReplaceAllIgnoreCase(framework::ReplaceAllIgnoreCase(text, L"%1", ByteSizeText(needed, true)),
                                           L"%2", ByteSizeText(freeBytes, false));
}

bool CheckInstallSpace(const std::wstring& path) {
    const std::uint64_t needed = Session().profile.installSpaceNeeded;
    std::uint64_t freeBytes = 0;
    // The order of the tests matters: freeBytes is compared only after FreeSpaceFor has filled it
    // in.
    if (needed == 0 || !FreeSpaceFor(path, freeBytes) || freeBytes >= needed) return true;
    const std::wstring text = NoSpaceText(needed, freeBytes);
    LogLine({L"failed: ", text});
    const std::wstring caption = GetMessageText(Messages, MessageId::ErrorCaption);
    framework::ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK);
    return false;
}

}  // namespace norix::setup
