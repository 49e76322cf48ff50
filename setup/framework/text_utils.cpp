#include "setup/framework/text_utils.h"

namespace norix::setup::framework {
namespace {

// Compared as unsigned: a GBK lead byte is not a control character.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesIgnoringCase(const std::string& text, size_t at, const std::string& pattern) {
    if (text.size() - at < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiUpper(text[at + i]) != AsciiUpper(pattern[i])) return false;
    }
    return true;
}

}  // namespace

std::string Trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string UpperCase(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

std::string LowerCase(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = AsciiLower(c);
    return result;
}

std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& replacement) {
    if (pattern.empty()) return text;
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        if (MatchesIgnoringCase(text, at, pattern)) {
            result += replacement;
            at += pattern.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

std::string ExtractFileExt(const std::string& path) {
    size_t dot = path.find_last_of(".\\:");
    if (dot == std::string::npos || path[dot] != '.') return "";
    return path.substr(dot);
}

}  // namespace norix::setup::framework
