// What the tests of the library's exports start from: norixcpr.dll loaded
// with all four of its exports, or the test stops at once.
#pragma once

#include <gtest/gtest.h>

#include "norixcpr_library.h"

namespace norix::testing {

class NorixcprTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dll.Loaded()) << dll.Path();
        ASSERT_NE(dll.buffCompressToBuff, nullptr);
        ASSERT_NE(dll.buffDecompressToBuff, nullptr);
        ASSERT_NE(dll.compressFile, nullptr);
        ASSERT_NE(dll.unCompressFile, nullptr);
    }

    NorixcprLibrary dll;
};

}  // namespace norix::testing
