#include "formats/install_record_fields.h"

namespace norix::formats::record_fields {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr WideChar kEscape = '%';
constexpr WideChar kSeparator = '\\';

int HexValue(WideChar c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool NeedsEscape(WideChar c) { return c < 0x20 || c == kEscape; }

struct Names {
    const char* root[4] = {"HKCR", "HKCU", "HKLM", "HKU"};
    const char* view[2] = {"32", "64"};
    const char* type[3] = {"sz", "expand_sz", "dword"};
};
constexpr Names kNames;

template <typename Enum, std::size_t N>
std::optional<Enum> EnumOf(TextView name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (EqualsAscii(name, names[i])) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// Each component between backslashes, from `from` on, is a name: not empty,
// "." or "..", and without ':', '/' or a control character.
bool AreNameComponents(TextView path, std::size_t from) {
    if (from >= path.size()) return false;
    std::size_t start = from;
    for (std::size_t i = from; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != kSeparator) {
            const WideChar c = path[i];
            if (c == ':' || c == '/' || c < 0x20) return false;
            continue;
        }
        const TextView component = path.substr(start, i - start);
        if (component.empty() || EqualsAscii(component, ".") || EqualsAscii(component, "..")) return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

void AppendEscaped(WideText& line, TextView field) {
    for (const WideChar c : field) {
        if (!NeedsEscape(c)) {
            line += c;
            continue;
        }
        line += kEscape;
        line += static_cast<WideChar>(kHexDigits[c >> 4]);
        line += static_cast<WideChar>(kHexDigits[c & 0xF]);
    }
}

std::optional<WideText> Unescaped(TextView field) {
    WideText text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] < 0x20) return std::nullopt;
        if (field[i] != kEscape) {
            text += field[i];
            continue;
        }
        if (field.size() - i < 3) return std::nullopt;
        const int high = HexValue(field[i + 1]), low = HexValue(field[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const auto c = static_cast<WideChar>(high << 4 | low);
        if (!NeedsEscape(c)) return std::nullopt;
        text += c;
        i += 2;
    }
    return text;
}

void AppendAscii(WideText& line, const char* ascii) {
    while (*ascii != '\0') line += static_cast<WideChar>(*ascii++);
}

bool EqualsAscii(TextView text, const char* ascii) {
    std::size_t i = 0;
    for (; ascii[i] != '\0'; ++i) {
        if (i == text.size() || text[i] != static_cast<WideChar>(ascii[i])) return false;
    }
    return i == text.size();
}

void AppendDecimal(WideText& line, std::uint64_t value) {
    WideChar digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<WideChar>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) line += digits[--count];
}

void AppendHash(WideText& line, std::uint64_t hash) {
    for (int shift = 60; shift >= 0; shift -= 4) line += static_cast<WideChar>(kHexDigits[(hash >> shift) & 0xF]);
}

std::optional<std::uint64_t> DecimalOf(TextView text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const WideChar c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> HashOf(TextView text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t value = 0;
    for (const WideChar c : text) {
        const int digit = HexValue(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return value;
}

const char* RootName(RegistryRoot root) { return kNames.root[static_cast<int>(root)]; }
const char* ViewName(RegistryView view) { return kNames.view[static_cast<int>(view)]; }
const char* TypeName(RegistryValueType type) { return kNames.type[static_cast<int>(type)]; }
std::optional<RegistryRoot> RootOf(TextView name) { return EnumOf<RegistryRoot>(name, kNames.root); }
std::optional<RegistryView> ViewOf(TextView name) { return EnumOf<RegistryView>(name, kNames.view); }
std::optional<RegistryValueType> TypeOf(TextView name) { return EnumOf<RegistryValueType>(name, kNames.type); }

bool IsRecordRelativePath(TextView path) { return AreNameComponents(path, 0); }

bool IsRecordFullPath(TextView path) {
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && path[2] == kSeparator;
    if (drive) return AreNameComponents(path, 3);
    // "\\server\share\...": the server and share are names like any other,
    // which keeps out "\\?\" and "\\.\".
    const bool unc = path.size() > 2 && path[0] == kSeparator && path[1] == kSeparator;
    return unc && path.substr(2).find(kSeparator) != TextView::npos && AreNameComponents(path, 2) &&
           !EqualsAscii(path.substr(2, 1), "?");
}

bool IsRecordKeyPath(TextView path) {
    if (path.empty() || path.front() == kSeparator || path.back() == kSeparator) return false;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] == kSeparator && path[i - 1] == kSeparator) return false;
    }
    return true;
}

}  // namespace norix::formats::record_fields
