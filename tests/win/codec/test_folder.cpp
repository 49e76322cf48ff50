/*
 * Gives a running test an empty directory of its own and reads and writes whole files as bytes.
 * The file helpers report no errors: a failed write is silent and a missing file reads as empty,
 * so a test that cares must ask FileExists.
 */
#include "test_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace norix::testing {

TestFolder::TestFolder() {
    // Null outside a running test, so a TestFolder has to be created within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Names of parameterized tests contain slashes, which would split the path: "Sizes/Codec"
    // becomes "Sizes_Codec".
    for (char& c : name)
        if (c == '/') c = '_';
    path_ = "C:\\norix-tests\\" + name + "\\";
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // left over from an interrupted run
    // Without an error code this throws, so no test goes on without its folder.
    std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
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

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace norix::testing
