#include "formats/product_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace norix::formats {
namespace {

TEST(VersionNumber, TakesOneToFourNumbersBetweenDots) {
    const struct {
        const char* text;
        std::optional<VersionNumber> parsed;
    } cases[] = {
        {"2.4.1", VersionNumber{2, 4, 1, 0}},
        {"7", VersionNumber{7, 0, 0, 0}},
        {"65535.0.010.65535", VersionNumber{65535, 0, 10, 65535}},
        {"", std::nullopt},
        {"2.", std::nullopt},
        {".2", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"65536", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.-2", std::nullopt},
        {"+1", std::nullopt},
        {"2.4 beta", std::nullopt},
        {" 2.4", std::nullopt},
        {"2,4", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseVersionNumber(c.text), c.parsed) << "'" << c.text << "'";
        const std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(ParseVersionNumber(WideTextView(wide)), c.parsed) << "'" << c.text << "' as UTF-16";
    }
}

TEST(VersionOrder, ComparesNumbersPartByPart) {
    const struct {
        const char* version;
        const char* other;
        VersionOrder order;
    } cases[] = {
        {"2.4.1", "2.4.1", VersionOrder::Same},
        {"2.4", "2.4.0.0", VersionOrder::Same},
        {"2.04", "2.4", VersionOrder::Same},
        {"2.4.1", "2.4.2", VersionOrder::Older},
        {"2.9", "2.10", VersionOrder::Older},
        {"2.10", "2.9", VersionOrder::Newer},
        {"3", "2.65535.65535.65535", VersionOrder::Newer},
        {"2.4.0.1", "2.4", VersionOrder::Newer},
        {"1.0.0.1", "1.0.1", VersionOrder::Older},
        {"2.4-beta", "2.4", VersionOrder::Unknown},
        {"2.4", "", VersionOrder::Unknown},
        {"2.4", "2.4.1.0.0", VersionOrder::Unknown},
        {"v2", "v2", VersionOrder::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(ParseVersionNumber(c.version), ParseVersionNumber(c.other)), c.order)
            << c.version << " against " << c.other;
}

}  // namespace
}  // namespace norix::formats
