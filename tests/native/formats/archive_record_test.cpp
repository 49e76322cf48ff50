/*
 * Writes records of a name, two times and counted data into a byte vector and reads them back.
 * Append sends each record through a sink that extends the vector, and a MemoryRecordSource over
 * the same bytes feeds ReadArchiveRecordHeader. A header read leaves the source at the record's
 * data, so a caller has to read that data before asking for the next header. The damage cases cut
 * or replace the bytes of one record and expect a status that tells a clean end from a broken
 * record.
 */
#include "formats/archive_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norix::testing {
namespace {

using namespace norix::formats;

using Bytes = std::vector<unsigned char>;

// The sink holds a reference to `out`, so the vector must outlive it.
RecordByteSink SinkInto(Bytes& out) {
    return [&out](const unsigned char* data, std::size_t size) { out.insert(out.end(), data, data + size); };
}

void Append(Bytes& out, const std::string& name, std::uint64_t created, std::uint64_t written, const std::string& data) {
    ArchiveRecordHeader header{name, created, written, static_cast<std::uint32_t>(data.size())};
    WriteArchiveRecord(SinkInto(out), header, reinterpret_cast<const unsigned char*>(data.data()));
}

TEST(ArchiveRecord, LayoutIsLittleEndianFieldsInOrder) {
    Bytes out;
    Append(out, "ab", 0x0102030405060708ull, 0x1112131415161718ull, "xyz");
    // Low bytes come first, so 0x0102030405060708 is stored as 8 down to 1. Both lengths take four
    // bytes: 2 for the name, 3 for the data.
    const Bytes expected = {2, 0, 0, 0, 'a', 'b', 8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x17, 0x16, 0x15,
                            0x14, 0x13, 0x12, 0x11, 3, 0, 0, 0, 'x', 'y', 'z'};
    EXPECT_EQ(out, expected);
}

TEST(ArchiveRecord, RoundTripsRecordsIncludingEmptyData) {
    Bytes out;
    Append(out, "first.txt", 130000000000000000ull, 130000000000000001ull, "hello");
    Append(out, "empty.dat", 1, 2, "");
    Append(out, "sub\\last.bin", 3, 4, std::string("\0\1\2", 3));
    MemoryRecordSource source(out.data(), out.size());

    const struct {
        const char* name;
        std::uint64_t created, written;
        std::string data;
    } expected[] = {{"first.txt", 130000000000000000ull, 130000000000000001ull, "hello"},
                    {"empty.dat", 1, 2, ""},
                    {"sub\\last.bin", 3, 4, std::string("\0\1\2", 3)}};
    for (const auto& e : expected) {
        ArchiveRecordHeader header;
        ASSERT_EQ(ReadArchiveRecordHeader(source, 259, header), RecordStatus::Ok);
        EXPECT_EQ(header.name, e.name);
        EXPECT_EQ(header.creationTime, e.created);
        EXPECT_EQ(header.lastWriteTime, e.written);
        // With dataLength 0 this asks for a read of no bytes, which must still succeed for
        // "empty.dat".
        std::string data(header.dataLength, '\0');
        ASSERT_TRUE(source.Read(reinterpret_cast<unsigned char*>(data.data()), data.size()));
        EXPECT_EQ(data, e.data);
    }
    ArchiveRecordHeader header;
    EXPECT_EQ(ReadArchiveRecordHeader(source, 259, header), RecordStatus::End);
}

struct DamageCase {
    const char* what;
    std::size_t keep;  // bytes of the one-record archive kept
    std::string extra; // appended after them
    RecordStatus expected;
};

class DamagedRecord : public ::testing::TestWithParam<DamageCase> {};

// One record "a.txt" with 4 data bytes is 24 + 5 + 4 = 33 bytes long.
TEST_P(DamagedRecord, IsReportedBeforeAnythingIsWritten) {
    const DamageCase& c = GetParam();
    Bytes out;
    Append(out, "a.txt", 5, 6, "data");
    // A keep of 0 drops the good record, so that `extra` alone forms the archive.
    out.resize(c.keep);
    out.insert(out.end(), c.extra.begin(), c.extra.end());
    MemoryRecordSource source(out.data(), out.size());
    ArchiveRecordHeader header;
    EXPECT_EQ(ReadArchiveRecordHeader(source, 259, header), c.expected) << c.what;
}

// The fields of "a.txt" end at 4, 9, 17, 25 and 29, so keeping 25 loses just the data length, and
// keeping 32 loses one data byte, which the header read already reports. Fewer than four bytes
// count as the end. The huge name length gives Truncated, not NameTooLong, because the bytes are
// missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    ::testing::Values(DamageCase{"empty archive", 0, "", RecordStatus::End},
                      DamageCase{"three stray bytes", 0, "abc", RecordStatus::End},
                      DamageCase{"name cut short", 7, "", RecordStatus::Truncated},
                      DamageCase{"times cut short", 20, "", RecordStatus::Truncated},
                      DamageCase{"data length missing", 25, "", RecordStatus::Truncated},
                      DamageCase{"data cut short", 32, "", RecordStatus::Truncated},
                      DamageCase{"name length huge", 0, std::string("\xFF\xFF\xFF\xFF", 4) + "x",
                                 RecordStatus::Truncated},
                      DamageCase{"parent climb", 0, std::string("\x04\0\0\0..\\a", 8) + std::string(20, '\0'),
                                 RecordStatus::UnsafeName},
                      DamageCase{"empty name", 0, std::string(24, '\0'), RecordStatus::UnsafeName}));

TEST(ArchiveRecord, NameLongerThanAllowedIsRefused) {
    Bytes out;
    Append(out, std::string(10, 'n'), 0, 0, "");
    MemoryRecordSource source(out.data(), out.size());
    ArchiveRecordHeader header;
    // The record is whole and its name has 10 bytes, so only the limit of 9 can refuse it.
    EXPECT_EQ(ReadArchiveRecordHeader(source, 9, header), RecordStatus::NameTooLong);
}

TEST(ArchiveRecord, DirMembersAreRecognisedInAnyCase) {
    EXPECT_TRUE(IsDirArchiveName("bin.dir"));
    EXPECT_TRUE(IsDirArchiveName("Locale.DIR"));
    EXPECT_FALSE(IsDirArchiveName("dir"));
    EXPECT_FALSE(IsDirArchiveName("bin.dirx"));
}

}  // namespace
}  // namespace norix::testing
