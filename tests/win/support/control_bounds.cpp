/*
 * Compares actual window measures with designed ones. The checks are EXPECTs, so one run reports
 * every differing measure of every control in a layout instead of stopping at the first.
 */
#include "control_bounds.h"

#include <gtest/gtest.h>

namespace norix::testing {

void ExpectBounds(const framework::Control& control, const framework::Bounds& expected) {
    const framework::Bounds actual = control.GetBounds();
    EXPECT_EQ(actual.left, expected.left) << control.Name();
    EXPECT_EQ(actual.top, expected.top) << control.Name();
    EXPECT_EQ(actual.width, expected.width) << control.Name();
    EXPECT_EQ(actual.height, expected.height) << control.Name();
}

void ExpectLayout(std::initializer_list<DesignedBounds> layout) {
    for (const DesignedBounds& designed : layout) ExpectBounds(*designed.control, designed.bounds);
}

void ExpectClientSize(HWND window, int width, int height) {
    RECT client{};
    EXPECT_TRUE(::GetClientRect(window, &client));
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
}

}  // namespace norix::testing
