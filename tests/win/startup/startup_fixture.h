// What the start-up tests share: message boxes recorded instead of shown, a
// chosen system locale, the fixed workspace folder emptied before and after
// each test, and files built from bytes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "message_box_recorder.h"
#include "test_files.h"

namespace norix::testing {

void SetSystemLocale(LCID locale);


// Member 3, L3, member 2, L2, member 1, L1, member 0, L0, "norix".
std::string PayloadOf(const std::array<std::string, 4>& members);
// A length field: four bytes, little-endian.
std::string LengthField(std::uint32_t length);

// Resets the setup's program-wide state and the workspace folder around each
// test, swaps the message box and locale seams (English locale 1033 unless a
// test sets another), and offers a scratch folder for setup files.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scratch folder outside the workspace, removed after the test.
    std::wstring Scratch(const std::wstring& name) const { return scratch_ / name; }

private:
    std::unique_ptr<MessageBoxRecorder> boxes_;
    ScratchFolder scratch_;
};

}  // namespace norix::testing
