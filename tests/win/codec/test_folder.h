// A fresh folder for one test under the Wine prefix's drive C:, removed with
// everything in it when the test ends.
#pragma once

#include <string>
#include <vector>

namespace norix::testing {

using Bytes = std::vector<unsigned char>;

class TestFolder {
public:
    TestFolder();  // named after the running test
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Path of `name` inside the folder (backslash separated).
    std::string operator/(const std::string& name) const { return path_ + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;  // ends with a backslash
};

void WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace norix::testing
