/*
 * Converts between UTF-16 and byte encodings through Decode and Encode, which call Windows twice:
 * once to measure, once to fill a string of that size. EncodeExactly adds a round trip for callers
 * that may not lose a character, while the lenient conversions ignore the helpers' result and
 * return whatever text came out.
 */
#include "setup/framework/text_encoding.h"

#include <windows.h>

namespace norix::setup::framework {
namespace {

bool Decode(UINT codePage, DWORD flags, std::string_view bytes, std::wstring& text) {
    text.clear();
    // Windows rejects a length of zero, so empty input is answered here as a success.
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) return false;
    text.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(codePage, flags, bytes.data(), size, &text[0], length) == length;
}

// `usedDefault` is given only where the code page allows asking: UTF-8 and
// the UTF-7 family refuse the question.
bool Encode(UINT codePage, DWORD flags, std::wstring_view text, std::string& bytes, BOOL* usedDefault) {
    bytes.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, usedDefault);
    if (length <= 0) return false;
    bytes.resize(static_cast<std::size_t>(length));
    return ::WideCharToMultiByte(codePage, flags, text.data(), size, &bytes[0], length, nullptr, usedDefault) ==
           length;
}

// Exact when nothing was replaced on the way and the bytes read back as the text.
bool EncodeExactly(UINT codePage, std::wstring_view text, std::string& bytes) {
    BOOL usedDefault = FALSE;
    const bool utf8 = codePage == CP_UTF8;
    // UTF-8 takes neither the flag nor the pointer. Elsewhere the flag keeps Windows from
    // substituting a merely similar character.
    if (!Encode(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text, bytes, utf8 ? nullptr : &usedDefault)) return false;
    if (usedDefault) return false;
    std::wstring back;
    // Catches a loss that `usedDefault` cannot report: in UTF-8 a lone surrogate 0xD800 is encoded
    // as U+FFFD, which reads back unequal.
    return Decode(codePage, 0, bytes, back) && back == text;
}

}  // namespace

std::wstring FromGbk(std::string_view gbk) {
    std::wstring text;
    Decode(kGbkCodePage, 0, gbk, text);
    return text;
}

bool DecodeGbkStrictly(std::string_view gbk, std::wstring& text) {
    // The flag makes the measuring call return 0 on invalid bytes, so `text` is left empty.
    return Decode(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk, text);
}

bool EncodeGbk(std::wstring_view text, std::string& gbk) { return EncodeExactly(kGbkCodePage, text, gbk); }

std::string ToUtf8(std::wstring_view text) {
    std::string utf8;
    Encode(CP_UTF8, 0, text, utf8, nullptr);
    return utf8;
}

std::wstring FromUtf8(std::string_view utf8) {
    std::wstring text;
    Decode(CP_UTF8, 0, utf8, text);
    return text;
}

bool EncodeAnsiExactly(std::wstring_view text, std::string& ansi) {
    return EncodeExactly(::GetACP(), text, ansi);
}

}  // namespace norix::setup::framework
