#include <gtest/gtest.h>

#include "norixcpr_test.h"
#include "tests/support/sample_data.h"

namespace norix::testing {
namespace {

class BufferExports : public NorixcprTest {
protected:
    // Compresses with room to spare and returns the stream.
    Bytes Compress(const Bytes& data) {
        Bytes out(data.size() + data.size() / 50 + 600);
        unsigned int capacity = static_cast<unsigned int>(out.size());
        EXPECT_EQ(dll.buffCompressToBuff(data.data(), static_cast<unsigned int>(data.size()), out.data(), &capacity), 0);
        out.resize(capacity);
        return out;
    }

    int Decompress(const Bytes& stream, unsigned int capacity, Bytes* out) {
        out->assign(capacity, 0);
        unsigned int written = capacity;
        const int code = dll.buffDecompressToBuff(stream.data(), static_cast<unsigned int>(stream.size()),
                                                  out->data(), &written);
        if (code == 0) out->resize(written);
        return code;
    }
};

TEST_F(BufferExports, RoundTripsSeveralSizes) {
    for (std::size_t size : {std::size_t{1}, std::size_t{4999}, std::size_t{100000}, std::size_t{333333}}) {
        for (const Bytes& data : {TextLike(size), Incompressible(size)}) {
            const Bytes stream = Compress(data);
            ASSERT_GE(stream.size(), 14u);
            EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{'N', 'X', 'Q', '1'}));
            Bytes back;
            ASSERT_EQ(Decompress(stream, static_cast<unsigned int>(data.size() + stream.size()), &back), 0) << size;
            EXPECT_EQ(back, data) << size;
        }
    }
}

TEST_F(BufferExports, CompressingIncompressibleDataIntoItsOwnLengthIsOutputFull) {
    const Bytes data = Incompressible(20000);
    Bytes out(data.size());
    unsigned int capacity = static_cast<unsigned int>(out.size());
    EXPECT_EQ(dll.buffCompressToBuff(data.data(), static_cast<unsigned int>(data.size()), out.data(), &capacity), -8);
    EXPECT_EQ(capacity, data.size());
}

TEST_F(BufferExports, CapacityBelowTheSourceLengthIsAParameterError) {
    // One byte of data: its stream is far longer than the byte it holds, and a
    // capacity one below the stream's length is refused although the byte would fit.
    const Bytes stream = Compress(TextLike(1));
    Bytes out(stream.size() - 1);
    unsigned int capacity = static_cast<unsigned int>(out.size());
    EXPECT_EQ(dll.buffDecompressToBuff(stream.data(), static_cast<unsigned int>(stream.size()), out.data(), &capacity), -2);

    const Bytes data = TextLike(10000);
    capacity = static_cast<unsigned int>(data.size() - 1);
    Bytes room(data.size());
    EXPECT_EQ(dll.buffCompressToBuff(data.data(), static_cast<unsigned int>(data.size()), room.data(), &capacity), -2);
}

TEST_F(BufferExports, NullArgumentsAreParameterErrors) {
    unsigned char byte = 0;
    unsigned int capacity = 1;
    for (auto function : {dll.buffCompressToBuff, dll.buffDecompressToBuff}) {
        EXPECT_EQ(function(nullptr, 1, &byte, &capacity), -2);
        EXPECT_EQ(function(&byte, 1, nullptr, &capacity), -2);
        EXPECT_EQ(function(&byte, 1, &byte, nullptr), -2);
    }
}

TEST_F(BufferExports, DecompressionFailures) {
    const Bytes data = TextLike(50000);
    const Bytes stream = Compress(data);
    Bytes bzip2Signature = stream;
    bzip2Signature[0] = 'B';
    bzip2Signature[1] = 'Z';
    bzip2Signature[2] = 'h';
    Bytes corrupt = stream;
    corrupt[10] ^= 0xFF;  // the block CRC: the block decodes, then fails its check
    const Bytes cutShort(stream.begin(), stream.end() - 5);
    const unsigned int room = static_cast<unsigned int>(data.size() + stream.size());

    struct Case {
        const char* what;
        const Bytes& source;
        int code;
    } const cases[] = {
        {"wrong signature", bzip2Signature, -1},
        {"corrupt byte", corrupt, -1},
        {"cut short", cutShort, -7},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(Decompress(c.source, room, &out), c.code) << c.what;
    }
}

TEST_F(BufferExports, OutputOneByteShortIsOutputFull) {
    const Bytes data = TextLike(30000);
    const Bytes stream = Compress(data);
    Bytes out;
    EXPECT_EQ(Decompress(stream, static_cast<unsigned int>(data.size() - 1), &out), -8);
}

// Also for data ending in a run of 4 (or 259 = 255 + 4): the count byte 0
// after the last four equal bytes writes nothing and must still be taken.
TEST_F(BufferExports, CapacityEqualToTheDecompressedSizeIsEnough) {
    for (const std::size_t run : {std::size_t{0}, std::size_t{4}, std::size_t{5}, std::size_t{259}, std::size_t{260}}) {
        Bytes data = TextLike(30000);
        data.insert(data.end(), run, 0);
        const Bytes stream = Compress(data);
        ASSERT_LE(stream.size(), data.size());
        Bytes out;
        ASSERT_EQ(Decompress(stream, static_cast<unsigned int>(data.size()), &out), 0) << run;
        EXPECT_EQ(out, data) << run;
    }
}

TEST_F(BufferExports, BytesAfterTheFirstStreamAreIgnored) {
    const Bytes first = TextLike(3000);
    Bytes source = Compress(first);
    const Bytes second = Compress(TextLike(7000));
    source.insert(source.end(), second.begin(), second.end());
    Bytes out;
    ASSERT_EQ(Decompress(source, static_cast<unsigned int>(source.size() + 10000), &out), 0);
    EXPECT_EQ(out, first);
}

}  // namespace
}  // namespace norix::testing
