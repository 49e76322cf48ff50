/*
 * Looks up an error's message in up to two attempts: in the language of the replaceable locale
 * call, then with language 0, where Windows goes through its own order of languages.
 */
#include "setup/framework/system_error.h"

#include <windows.h>

#include "setup/framework/handles.h"
#include "setup/framework/seams.h"

namespace norix::setup::framework {

namespace {

std::wstring FormatIn(unsigned long error, LANGID language) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // FormatMessageW allocates the buffer itself with LocalAlloc; the owner holds it until the
    // text has been copied out.
    const LocalMemory owner(buffer);
    if (length == 0 || buffer == nullptr) return L"";
    std::wstring text(buffer, length);
    // The system ends its texts with a line break (and sometimes a blank).
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return text;
}

}  // namespace

std::wstring SystemErrorText(unsigned long error) {
    std::wstring text = FormatIn(error, LANGIDFROMLCID(SystemDefaultLocale()));
    if (text.empty()) text = FormatIn(error, 0);
    return text;
}

}  // namespace norix::setup::framework
