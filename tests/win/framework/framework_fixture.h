// A scratch folder per test under the prefix's drive C:, and message boxes
// recorded instead of shown.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "message_box_recorder.h"
#include "test_files.h"

namespace norix::testing {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::wstring Path(const std::wstring& name) const { return folder_ / name; }

private:
    std::unique_ptr<MessageBoxRecorder> boxes_;
    ScratchFolder folder_;
};

// Windows need a display; without one (no Xvfb) the window tests are skipped.
bool HaveDisplay();

}  // namespace norix::testing
