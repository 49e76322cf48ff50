// A signed setup: the signing tool appends a certificate table behind the
// payload and points the header's security directory at it. The payload is
// then found before the table; a table anywhere else, or out of bounds, is
// no signature and the file is read as if unsigned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/payload_trailer.h"
#include "formats/pe_image.h"
#include "tests/support/pe_builder.h"

namespace norix::testing {
namespace {

using namespace norix::formats;

using norix::testing::PeBytes;

PeBytes UnsignedSetup() {
    PeBytes file = norix::testing::BuildPeImage(kMachineAmd64, false);
    const std::string data[kPayloadMemberCount] = {"product archive", "languages", "MZ library", "[brimset]\r\n"};
    std::uint64_t lengths[kPayloadMemberCount];
    for (int i = 0; i < kPayloadMemberCount; ++i) lengths[i] = data[i].size();
    const PayloadByteSink sink = [&file](const unsigned char* bytes, std::size_t size) {
        file.insert(file.end(), bytes, bytes + size);
    };
    WritePayload(lengths, [&](int i) { sink(reinterpret_cast<const unsigned char*>(data[i].data()), data[i].size()); },
                 sink);
    return file;
}

struct SignatureCase {
    const char* what;
    std::uint32_t padding;      // bytes between the payload and the table
    unsigned char paddingByte;
    std::int64_t offsetShift;   // added to the table's true offset in the directory
    std::int64_t sizeShift;     // added to the table's true size in the directory
    std::size_t cutAtEnd;       // bytes cut off the signed file
    PayloadStatus expected;
};

class SignedSetup : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignedSetup, PayloadIsFoundBeforeATableAtTheEndOnly) {
    const SignatureCase& c = GetParam();
    PeBytes file = UnsignedSetup();
    PayloadMemberLocation unsignedMembers[kPayloadMemberCount];
    ASSERT_EQ(LocatePayload(file.size(), ReaderOver(file), unsignedMembers), PayloadStatus::Ok);

    file.insert(file.end(), c.padding, c.paddingByte);
    const std::uint32_t tableOffset = static_cast<std::uint32_t>(file.size());
    const std::uint32_t tableSize = 40;
    for (std::uint32_t i = 0; i < tableSize; ++i) file.push_back(static_cast<unsigned char>(0xA0 + i));
    norix::testing::SetCertificateTable(file, static_cast<std::uint32_t>(tableOffset + c.offsetShift),
                                        static_cast<std::uint32_t>(tableSize + c.sizeShift));
    file.resize(file.size() - c.cutAtEnd);

    PayloadMemberLocation members[kPayloadMemberCount];
    ASSERT_EQ(LocatePayload(file.size(), ReaderOver(file), members), c.expected) << c.what;
    if (c.expected != PayloadStatus::Ok) return;
    for (int i = 0; i < kPayloadMemberCount; ++i) {
        EXPECT_EQ(members[i].offset, unsignedMembers[i].offset) << c.what << ", member " << i;
        EXPECT_EQ(members[i].length, unsignedMembers[i].length) << c.what << ", member " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignedSetup,
    ::testing::Values(SignatureCase{"table right behind the marker", 0, 0, 0, 0, 0, PayloadStatus::Ok},
                      SignatureCase{"table aligned with 7 zero bytes", 7, 0, 0, 0, 0, PayloadStatus::Ok},
                      SignatureCase{"padding that is not zero", 3, ' ', 0, 0, 0, PayloadStatus::NoEndMarker},
                      SignatureCase{"directory points past the end", 0, 0, 8, 0, 0, PayloadStatus::NoEndMarker},
                      SignatureCase{"size runs past the end", 0, 0, 0, 1, 0, PayloadStatus::NoEndMarker},
                      SignatureCase{"table overlaps the trailer", 0, 0, -3, 3, 0, PayloadStatus::NoEndMarker},
                      SignatureCase{"signed file cut short", 0, 0, 0, 0, 4, PayloadStatus::NoEndMarker},
                      SignatureCase{"offset wraps past 4 GiB", 0, 0, 0xFFFFFFF0ll, 0, 0, PayloadStatus::NoEndMarker},
                      SignatureCase{"table shorter than a certificate header", 0, 0, 36, -36, 0,
                                    PayloadStatus::NoEndMarker}));

struct IgnoredTableCase {
    const char* what;
    std::uint32_t offset;
    std::uint32_t size;
};

class IgnoredCertificateTable : public ::testing::TestWithParam<IgnoredTableCase> {};

// The unsigned file still ends in the marker: a bogus directory entry changes nothing.
TEST_P(IgnoredCertificateTable, UnsignedRulesApply) {
    PeBytes file = UnsignedSetup();
    PayloadMemberLocation expected[kPayloadMemberCount];
    ASSERT_EQ(LocatePayload(file.size(), ReaderOver(file), expected), PayloadStatus::Ok);
    const std::uint32_t size = GetParam().size == 0 ? static_cast<std::uint32_t>(file.size()) : GetParam().size;
    norix::testing::SetCertificateTable(file, GetParam().offset, size);
    PayloadMemberLocation members[kPayloadMemberCount];
    ASSERT_EQ(LocatePayload(file.size(), ReaderOver(file), members), PayloadStatus::Ok) << GetParam().what;
    EXPECT_EQ(members[0].offset, expected[0].offset) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, IgnoredCertificateTable,
                         ::testing::Values(IgnoredTableCase{"inside the image", 0x210, 16},
                                           IgnoredTableCase{"the whole file, headers included", 0, 0},
                                           IgnoredTableCase{"far past the end", 0x7FFFFFF0, 16}));

TEST(PeImage, NoImageMeansTheFileEndsThePayload) {
    PeBytes file = UnsignedSetup();
    file[0] = 'X';
    EXPECT_EQ(PayloadEnd(file.size(), ReaderOver(file)), file.size());
    PeBytes tiny = {'M', 'Z'};
    EXPECT_EQ(PayloadEnd(tiny.size(), ReaderOver(tiny)), tiny.size());
}

TEST(PeImage, ReadsMachineKindAndExports) {
    const PeBytes dll = norix::testing::BuildPeImage(kMachineI386, true, norix::testing::LibraryExports());
    PeImage image;
    ASSERT_TRUE(ReadPeImage(dll.size(), ReaderOver(dll), image));
    EXPECT_EQ(image.machine, kMachineI386);
    EXPECT_TRUE(image.isDll);
    std::vector<std::string> names;
    ASSERT_TRUE(ReadPeExportNames(dll.size(), ReaderOver(dll), image, names));
    EXPECT_EQ(names, norix::testing::LibraryExports());
}

// The well-known sum: 16-bit words with end-around carry plus the length,
// whatever pieces the bytes arrive in, the checksum field itself left out.
TEST(PeImage, ChecksumDoesNotDependOnHowTheBytesArrive) {
    PeBytes file = UnsignedSetup();
    file.push_back(0x7F);  // an odd length
    PeImage image;
    ASSERT_TRUE(ReadPeImage(file.size(), ReaderOver(file), image));
    PeChecksum whole(image.checksumFieldOffset);
    whole.Add(file.data(), file.size());
    PeChecksum pieces(image.checksumFieldOffset);
    for (std::size_t at = 0; at < file.size(); at += 3) pieces.Add(file.data() + at, std::min<std::size_t>(3, file.size() - at));
    EXPECT_EQ(whole.Finish(), pieces.Finish());
    std::uint32_t words = 0;
    for (std::size_t at = 0; at < file.size(); at += 2) {
        const bool field = at >= image.checksumFieldOffset && at < image.checksumFieldOffset + 4;
        words += field ? 0 : file[at] | (at + 1 < file.size() ? file[at + 1] << 8 : 0);
        words = (words & 0xFFFF) + (words >> 16);
    }
    EXPECT_EQ(whole.Finish(), words + file.size());
    file[image.checksumFieldOffset] ^= 0xFF;  // the field does not count
    PeChecksum changed(image.checksumFieldOffset);
    changed.Add(file.data(), file.size());
    EXPECT_EQ(changed.Finish(), whole.Finish());
}

}  // namespace
}  // namespace norix::testing
