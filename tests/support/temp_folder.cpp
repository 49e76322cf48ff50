#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace norix::testing {
namespace {

// "<suite>.<test>.<n>": n counts the folders made so far, since a test may
// hold several at once.
std::string TestFolderName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_';
    static int sequence = 0;
    return name + "." + std::to_string(++sequence);
}

}  // namespace

TempFolder::TempFolder(RemoveTreeFunction removeTree) : removeTree_(removeTree) {
    const std::string name = TestFolderName();
#ifdef _WIN32
    path_ = "C:\\norix-tests\\" + name + "\\";
#else
    // Natively the test programs of several build trees may run at once.
    path_ = (std::filesystem::temp_directory_path() / ("norix-" + std::to_string(getpid()) + "-" + name)).string() + "/";
#endif
    Remove();  // left over from an interrupted run
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() { Remove(); }

void TempFolder::Remove() const {
    if (removeTree_ != nullptr) {
        removeTree_(path_);
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileString(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes ReadFileBytes(const std::string& path) {
    const std::string bytes = ReadFileString(path);
    return Bytes(bytes.begin(), bytes.end());
}

void WriteFileString(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    WriteFileString(path, std::string(bytes.begin(), bytes.end()));
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace norix::testing
