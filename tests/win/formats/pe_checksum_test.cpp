// The PE checksum that norixpack writes and verify checks, against the one
// that Windows' image help library computes for the same file.
#include <gtest/gtest.h>
#include <windows.h>
#include <imagehlp.h>

#include <string>
#include <vector>

#include "formats/pe_image.h"
#include "tests/support/pe_builder.h"
#include "tests/win/support/test_files.h"

namespace norix::testing {
namespace {

// Parses the headers first, because the sum leaves out the checksum field's own stored value and
// so must know its offset before bytes are added. EXPECT_TRUE is used since gtest's ASSERT macros
// work only in functions returning void.
std::uint32_t OurChecksum(const std::string& file) {
    norix::formats::PeImage image;
    EXPECT_TRUE(norix::formats::ReadPeImage(file.size(), norix::formats::ReaderOver(file), image));
    norix::formats::PeChecksum checksum(image.checksumFieldOffset);
    checksum.Add(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    return checksum.Finish();
}

TEST(PeChecksum, IsWhatTheImageHelpLibraryComputes) {
    ScratchFolder scratch;
    const std::vector<unsigned char> built = BuildPeImage(norix::formats::kMachineAmd64, true, LibraryExports());
    std::string odd(built.begin(), built.end());
    odd += '\x7F';
    std::string filled = ReadBytes(ProgramFolder() + L"norixcpr.dll");
    filled.append(77, '\xA5');  // more than a payload's odd tail
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the library as built", ReadBytes(ProgramFolder() + L"norixcpr.dll")},
        {"the library with bytes behind it", filled},
        {"a small image of odd length", odd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = scratch / L"image.bin";
        // The Windows function takes a path, not memory, so each case overwrites the same scratch
        // file with the bytes that OurChecksum then sums directly.
        WriteBytes(path, c.bytes);
        DWORD headerSum = 0, computed = 0;
        ASSERT_EQ(::MapFileAndCheckSumW(path.c_str(), &headerSum, &computed), static_cast<DWORD>(CHECKSUM_SUCCESS));
        // Keeps two zeros from passing as agreement. headerSum, the value stored in the image, is
        // not compared: appended bytes change the computed sum but not the stored one.
        EXPECT_NE(computed, 0u);
        EXPECT_EQ(OurChecksum(c.bytes), computed);
    }
}

}  // namespace
}  // namespace norix::testing
