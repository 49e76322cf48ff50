// What norixpack reads out of a product archive must be what the setup's
// library will unpack from it: the same streams, the same end.
#include <gtest/gtest.h>

#include <stdexcept>

#include "formats/archive_stream.h"
#include "tests/support/sample_data.h"

namespace norix::testing {
namespace {

// The rule behind the table: at least one whole stream must come first, further whole streams are
// joined to it, and zeros after a stream are ignored. Anything else behind a stream is an error,
// even a single byte.
TEST(ArchiveStream, ReadsAsTheLibraryReadsAFile) {
    const Bytes first = TextLike(120000);  // two blocks
    const Bytes second = Incompressible(7000);
    const Bytes firstStream = norix::formats::CompressArchive(first);
    const Bytes secondStream = norix::formats::CompressArchive(second);
    // Three bytes short, so the stream starts correctly but its end is incomplete.
    const Bytes cut(secondStream.begin(), secondStream.end() - 3);
    Bytes corrupt = secondStream;
    // Flips one bit in the middle, leaving the length as it was.
    corrupt[corrupt.size() / 2] ^= 0x10;

    const struct {
        const char* what;
        Bytes archive;
        bool read;
        // For two streams this is the contents of both, in their order.
        Bytes records;  // when read
    } cases[] = {
        {"one stream", firstStream, true, first},
        {"two streams back to back", Concat({firstStream, secondStream}), true, Concat({first, second})},
        {"a stream followed by zeros", Concat({secondStream, Bytes(100, 0)}), true, second},
        {"a stream followed by its signature's first byte", Concat({secondStream, Bytes{secondStream[0]}}), false, {}},
        {"a stream followed by a cut stream", Concat({secondStream, cut}), false, {}},
        {"a stream followed by a corrupt stream", Concat({firstStream, corrupt}), false, {}},
        {"a cut stream", cut, false, {}},
        {"zeros alone", Bytes(100, 0), false, {}},
        {"nothing", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.read) {
            EXPECT_EQ(norix::formats::DecompressArchive(c.archive), c.records);
        } else {
            // Data of a good first stream must not be returned when what follows it is broken; the
            // whole call throws.
            EXPECT_THROW(norix::formats::DecompressArchive(c.archive), std::runtime_error);
        }
    }
}

}  // namespace
}  // namespace norix::testing
