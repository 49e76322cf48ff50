// The completion dialog: CB2 starts checked, OK gives mrOk and the close box mrCancel.
#include <gtest/gtest.h>

#include "control_bounds.h"
#include "setup/ui/untLastChoose.h"
#include "tests/gui/driver/gui_driver.h"
#include "tests/gui/ui/ui_test_support.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// Checks the state right after construction, before anything shows the dialog. The caption is
// still empty, so a test that looks the window up by caption has to set one first.
TEST(CompletionDialog, StartsWithTheCheckBoxChecked) {
    TfrmLastChoose dialog;
    EXPECT_TRUE(dialog.CB2->Checked());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(dialog.Caption(), L"");
}

TEST(CompletionDialog, OkGivesOkAndTheCloseBoxGivesCancel) {
    struct Case {
        bool useCloseBox;
        int result;
    };
    // Each case builds its own dialog, so neither the result nor the check box state carries over
    // from the other way of closing.
    for (const Case c : {Case{false, framework::mrOk}, Case{true, framework::mrCancel}}) {
        SCOPED_TRACE(c.useCloseBox ? "close box" : "OK");
        TfrmLastChoose dialog;
        dialog.SetCaption(L"Done");
        dialog.BitBtn1->SetText(L"Fine");
        dialog.CB2->SetText(L"Run it");
        // Starts false, so the expectation after the modal run also fails if the callback never
        // reads the box.
        bool checkedWhenShown = false;
        const int result = RunModalDriven(dialog, "TfrmLastChoose", "Done", [&](HWND window) {
            // Read before the dialog is dismissed, while the window and its check box still exist.
            checkedWhenShown = IsChecked(FindControl(window, "Button", "Run it"));
            if (c.useCloseBox) {
                Close(window);
            } else {
                Click(FindControl(window, "Button", "Fine"));
            }
            WaitUntilGone(window, 10000);
        });
        EXPECT_TRUE(checkedWhenShown);
        EXPECT_EQ(result, c.result);
    }
}

TEST(CompletionDialog, LaysOutControlsAsDesigned) {
    TfrmLastChoose dialog;
    // The two stacked panels fill this height exactly: 148 + 65 = 213.
    ExpectClientSize(dialog.Handle(), 319, 213);
    const LONG_PTR style = ::GetWindowLongPtrW(dialog.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    // Rectangles are left, top, width, height: BitBtn1 is centred, as 122 + 75 + 122 = 319.
    ExpectLayout({
        {dialog.Panel1, {0, 148, 319, 65}}, {dialog.BitBtn1, {122, 21, 75, 25}},
        {dialog.Panel2, {0, 0, 319, 148}},  {dialog.CB2, {32, 102, 272, 17}},
        {dialog.Panel3, {1, 1, 317, 72}},   {dialog.Label1, {8, 32, 297, 12}},
    });
}

}  // namespace
}  // namespace norix::testing
