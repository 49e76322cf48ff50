#include "formats/product_version.h"

namespace norix::formats {
namespace {

constexpr std::size_t kMaxVersionParts = 4;
constexpr std::uint32_t kMaxVersionPart = 0xFFFF;

template <typename Char>
std::optional<VersionNumber> ParseVersionOf(std::basic_string_view<Char> text) {
    VersionNumber version{};
    std::size_t part = 0;
    std::size_t at = 0;
    while (true) {
        if (part == kMaxVersionParts) return std::nullopt;
        std::uint32_t value = 0;
        std::size_t digits = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            if (value > kMaxVersionPart) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
        version[part++] = static_cast<std::uint16_t>(value);
        if (at == text.size()) return version;
        if (text[at++] != '.') return std::nullopt;
    }
}

}  // namespace

std::optional<VersionNumber> ParseVersionNumber(std::string_view text) { return ParseVersionOf(text); }

std::optional<VersionNumber> ParseVersionNumber(WideTextView text) {
    return ParseVersionOf(text);
}

VersionOrder CompareVersions(const std::optional<VersionNumber>& version, const std::optional<VersionNumber>& other) {
    if (!version || !other) return VersionOrder::Unknown;
    if (*version < *other) return VersionOrder::Older;
    return *version == *other ? VersionOrder::Same : VersionOrder::Newer;
}

}  // namespace norix::formats
