// A scratch folder per test under the prefix's drive C:, and message boxes
// recorded instead of shown.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framework_test {

struct ShownBox {
    std::string text;
    std::string caption;
};
std::vector<ShownBox>& ShownBoxes();

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return folder_ + name; }

private:
    std::string folder_;
};

// Windows need a display; without one (no Xvfb) the window tests are skipped.
bool HaveDisplay();

}  // namespace framework_test
