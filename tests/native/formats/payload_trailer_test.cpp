/*
 * Locates the four members packed at the end of a setup file, and writes such a payload to find it
 * again. The file ends in the marker "norix"; in front of it stands the length of member 0, then
 * going backwards its data, the length of member 1, and so on. LocatePayload therefore walks from
 * the end to the front, and each length tells where the next field lies. The remaining tests give
 * it lengths that lead nowhere and expect a distinct status.
 */
#include "formats/payload_trailer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace norix::testing {
namespace {

using namespace norix::formats;

// The four bytes at `at` must already exist in the file, because they are overwritten and not
// inserted.
void PutLength(std::vector<unsigned char>& file, std::size_t at, std::uint32_t length) {
    unsigned char field[kPayloadLengthFieldSize];
    EncodePayloadLength(length, field);
    std::memcpy(file.data() + at, field, sizeof field);
}

// E = 1000 with L0 = 100, L1 = 20, L2 = 30, L3 = 27.
std::vector<unsigned char> WorkedExampleFile() {
    // The filler makes a length read from a wrong place come out as 0xEEEEEEEE, far more than the
    // file holds.
    std::vector<unsigned char> file(1000, 0xEE);
    std::memcpy(file.data() + 995, "norix", 5);
    PutLength(file, 991, 100);
    // Member 0 starts at 991 - 100 = 891, so the next field is at 891 - 4 = 887. The same step
    // gives 867 and 863, then 833 and 829, and the last member starts at 829 - 27 = 802.
    PutLength(file, 887, 20);
    PutLength(file, 863, 30);
    PutLength(file, 829, 27);
    return file;
}

TEST(PayloadTrailer, LocatesTheMembersOfTheWorkedExample) {
    const std::vector<unsigned char> file = WorkedExampleFile();
    PayloadMemberLocation members[kPayloadMemberCount];
    ASSERT_EQ(LocatePayload(file.size(), ReaderOver(file), members), PayloadStatus::Ok);
    const PayloadMemberLocation expected[] = {{891, 100}, {867, 20}, {833, 30}, {802, 27}};
    for (int i = 0; i < kPayloadMemberCount; ++i) {
        EXPECT_EQ(members[i].offset, expected[i].offset) << "member " << i;
        EXPECT_EQ(members[i].length, expected[i].length) << "member " << i;
    }
}

TEST(PayloadTrailer, WriterProducesTheLayoutTheParserReads) {
    const std::string data[kPayloadMemberCount] = {"product", "lang", "dll-bytes", "[brimset]"};
    // These must equal the sizes of the texts above, since the callback delivers the bytes
    // separately from the lengths.
    const std::uint64_t lengths[kPayloadMemberCount] = {7, 4, 9, 9};
    std::vector<unsigned char> file = {'M', 'Z', 0, 0};
    const PayloadByteSink sink = [&file](const unsigned char* bytes, std::size_t size) {
        file.insert(file.end(), bytes, bytes + size);
    };
    WritePayload(lengths, [&](int i) { sink(reinterpret_cast<const unsigned char*>(data[i].data()), data[i].size()); },
                 sink);
    // The payload takes 29 data bytes, four length fields of 4 and the 5-byte marker, 50 in all.
    EXPECT_EQ(file.size(), 4 + PayloadSize(lengths));

    PayloadMemberLocation members[kPayloadMemberCount];
    ASSERT_EQ(LocatePayload(file.size(), ReaderOver(file), members), PayloadStatus::Ok);
    for (int i = 0; i < kPayloadMemberCount; ++i)
        EXPECT_EQ(std::string(file.begin() + members[i].offset, file.begin() + members[i].offset + members[i].length),
                  data[i]);
    // The sink only appends, so the member found last in the backward walk is written first, right
    // behind the four bytes already there.
    EXPECT_EQ(members[ProfileMember].offset, 4u);
}

TEST(PayloadTrailer, MemberNamesInTheWorkspace) {
    EXPECT_STREQ(PayloadMemberFileName(0), "NORIXSetup.nzip");
    EXPECT_STREQ(PayloadMemberFileName(1), "Language.nzip");
    EXPECT_STREQ(PayloadMemberFileName(2), "norixcpr.dll");
    EXPECT_STREQ(PayloadMemberFileName(3), "default.ini");
    // An index past the last member gives null and not an empty name.
    EXPECT_EQ(PayloadMemberFileName(4), nullptr);
}

struct HostileCase {
    const char* what;
    std::size_t fileSize;
    std::size_t fieldAt;  // where member 0's length field goes (SIZE_MAX: none)
    std::uint32_t length0;
    PayloadStatus expected;
};

class HostileTrailer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileTrailer, IsRefusedWithoutReadingOutsideTheFile) {
    const HostileCase& c = GetParam();
    std::vector<unsigned char> file(c.fileSize, 0);
    if (c.fileSize >= 5) std::memcpy(file.data() + c.fileSize - 5, "norix", 5);
    // In a file of 20 bytes the field lies at 20 - 5 - 4 = 11, leaving 11 bytes for data. A length
    // of 12 reaches one byte too far, while 11 fits exactly but leaves no room for the field of
    // member 1.
    if (c.fieldAt != SIZE_MAX) PutLength(file, c.fieldAt, c.length0);
    PayloadMemberLocation members[kPayloadMemberCount];
    EXPECT_EQ(LocatePayload(file.size(), ReaderOver(file), members), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTrailer,
    ::testing::Values(HostileCase{"empty file", 0, SIZE_MAX, 0, PayloadStatus::NoEndMarker},
                      HostileCase{"marker only", 5, SIZE_MAX, 0, PayloadStatus::LengthUnreadable},
                      HostileCase{"length field cut short", 8, SIZE_MAX, 0, PayloadStatus::LengthUnreadable},
                      HostileCase{"zero length", 20, 11, 0, PayloadStatus::ZeroLength},
                      HostileCase{"length one past the front", 20, 11, 12, PayloadStatus::MemberBeforeStart},
                      HostileCase{"length 0xFFFFFFFF", 20, 11, 0xFFFFFFFFu, PayloadStatus::MemberBeforeStart},
                      HostileCase{"member 0 fills the file, member 1 has no field", 20, 11, 11,
                                  PayloadStatus::LengthUnreadable}));

TEST(PayloadTrailer, FileWithoutMarkerIsNotASetup) {
    std::vector<unsigned char> file(100, 'x');
    // Only the last letter differs, so all five bytes of the marker have to be compared.
    std::memcpy(file.data() + 95, "noriy", 5);
    PayloadMemberLocation members[kPayloadMemberCount];
    EXPECT_EQ(LocatePayload(file.size(), ReaderOver(file), members), PayloadStatus::NoEndMarker);
}

TEST(PayloadTrailer, DistanceBeyondSigned32BitsIsRefused) {
    // A 3 GiB file is never materialised: the reader serves the two fields the parser asks for.
    const std::uint64_t fileSize = 3ull << 30;
    // The length 0x80000000 is 2 GiB and would fit into the 3 GiB file, so the refusal rests on
    // the distance from the end. Any other read fails, which means the parser must decide after
    // this one length.
    const PayloadByteReader read = [fileSize](std::uint64_t offset, unsigned char* buffer, std::size_t size) {
        if (offset == fileSize - 5) std::memcpy(buffer, "norix", 5);
        else if (offset == fileSize - 9) {
            unsigned char field[4];
            EncodePayloadLength(0x80000000u, field);
            std::memcpy(buffer, field, 4);
        } else return false;
        return true;
    };
    PayloadMemberLocation members[kPayloadMemberCount];
    EXPECT_EQ(LocatePayload(fileSize, read, members), PayloadStatus::PayloadTooLarge);
}

TEST(PayloadTrailer, WriterRefusesEmptyAndOversizedMembers) {
    const std::uint64_t empty[kPayloadMemberCount] = {1, 0, 1, 1};
    // Each length fits in 31 bits, but the first two already add up to 2^31, so the sum must be
    // checked too.
    const std::uint64_t huge[kPayloadMemberCount] = {1u << 30, 1u << 30, 1, 1};
    EXPECT_NE(PayloadLengthProblem(empty), nullptr);
    EXPECT_NE(PayloadLengthProblem(huge), nullptr);
    const std::uint64_t fine[kPayloadMemberCount] = {1, 1, 1, 1};
    EXPECT_EQ(PayloadLengthProblem(fine), nullptr);
    // WritePayload has to check the lengths itself and throw, even if the caller never asked
    // PayloadLengthProblem.
    EXPECT_THROW(WritePayload(empty, [](int) {}, [](const unsigned char*, std::size_t) {}), std::invalid_argument);
}

}  // namespace
}  // namespace norix::testing
