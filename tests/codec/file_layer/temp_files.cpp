/*
 * Gives tests a folder of their own, whole-file reads and writes, repeatable data and a reference
 * stream. The folder is named after the process and the running test, emptied on construction and
 * removed on destruction, so files must be read back while it lives. Compressed runs the encoder
 * on memory alone, which lets a test check a file against it.
 */
#include "temp_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "codec/stream/codec_stream.h"

namespace norix::testing {

TempFolder::TempFolder() {
    // Null when no test is running, so a TempFolder can only be built inside one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("norix-file-layer-" + std::to_string(getpid()) + "-" + test->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error_code, remove_all reports file system errors there instead of throwing from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::FILE* OpenWithErrorIndicator(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return nullptr;
    std::fgetc(file);
    EXPECT_NE(std::ferror(file), 0) << "reading a write-only FILE should set its error indicator";
    return file;
}

Bytes TextLike(std::size_t size) {
    static const char* const words[] = {"folder ", "stream ", "NORIX ", "the ", "block\n", "of "};
    Bytes out;
    std::uint32_t state = 7;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        // The fixed seed makes each run alike: the first state is 3429651764, its upper half
        // 52332, and 52332 % 6 picks "folder ".
        for (const char* c = words[(state >> 16) % 6]; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
    }
    out.resize(size);
    return out;
}

Bytes Compressed(const Bytes& data) {
    using namespace norix::codec;
    CodecStream stream;
    EXPECT_EQ(EncoderInit(&stream, 1, 30), CodecOk);
    Bytes out(data.size() + data.size() / 50 + 600);
    stream.nextIn = data.data();
    stream.availIn = static_cast<std::uint32_t>(data.size());
    stream.nextOut = out.data();
    stream.availOut = static_cast<std::uint32_t>(out.size());
    EXPECT_EQ(EncoderStep(&stream, CodecFinish), CodecStreamEnd);
    out.resize(stream.totalOut);
    EncoderEnd(&stream);
    return out;
}

}  // namespace norix::testing
