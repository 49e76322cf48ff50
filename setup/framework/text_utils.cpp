/*
 * Works on UTF-16 text one unit at a time without asking the locale, so results do not depend on
 * the system's language. The prefix test and the replacement share MatchesIgnoringCase, which
 * folds both sides as it compares.
 */
#include "setup/framework/text_utils.h"

namespace norix::setup::framework {
namespace {

bool IsBlankOrControl(wchar_t c) { return c <= L' '; }

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// `at` must not exceed the text's length, or the subtraction wraps around. A rest shorter than the
// pattern is refused before any character is read.
bool MatchesIgnoringCase(const std::wstring& text, size_t at, const std::wstring& pattern) {
    if (text.size() - at < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiUpper(text[at + i]) != AsciiUpper(pattern[i])) return false;
    }
    return true;
}

}  // namespace

std::wstring Trim(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::wstring UpperCase(const std::wstring& text) {
    std::wstring result = text;
    for (wchar_t& c : result) c = AsciiUpper(c);
    return result;
}

std::wstring LowerCase(const std::wstring& text) {
    std::wstring result = text;
    for (wchar_t& c : result) c = AsciiLower(c);
    return result;
}

std::wstring ReplaceAllIgnoreCase(const std::wstring& text, const std::wstring& pattern,
                                  const std::wstring& replacement) {
    // An empty pattern would match everywhere without moving `at`, and the loop would never end.
    if (pattern.empty()) return text;
    std::wstring result;
    size_t at = 0;
    while (at < text.size()) {
        if (MatchesIgnoringCase(text, at, pattern)) {
            result += replacement;
            // Continues behind the match in the source, so the replacement is not searched again:
            // "aAa" with "aa" replaced by "b" gives "ba".
            at += pattern.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

bool StartsWithIgnoreCase(const std::wstring& text, const std::wstring& prefix) {
    return MatchesIgnoringCase(text, 0, prefix);
}

std::wstring ExtractFileExt(const std::wstring& path) {
    // Whichever separator comes last decides: "C:\v1.2\setup" stops at the backslash and has no
    // extension, "a.tar.gz" gives ".gz".
    size_t dot = path.find_last_of(L".\\:");
    if (dot == std::wstring::npos || path[dot] != L'.') return L"";
    return path.substr(dot);
}

// The magnitude is negated as unsigned, because the smallest long long has no positive
// counterpart.
std::wstring DecimalText(long long value) {
    // By hand: the runtime's number formatting would bring its whole
    // formatter into the stub.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::wstring digits;
    // Runs at least once, so that 0 gives "0".
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits.insert(digits.begin(), L'-');
    return digits;
}

}  // namespace norix::setup::framework
