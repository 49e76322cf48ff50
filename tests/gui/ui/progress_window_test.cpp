// The progress window: the worker starts at the first paint only, the title
// is set then, and the worker's updates arrive in order before its close request.
#include <gtest/gtest.h>

#include <thread>

#include "control_bounds.h"
#include "setup/framework/application.h"
#include "setup/ui/untMain.h"
#include "tests/gui/ui/ui_test_support.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

// Runs the message loop for about `ms` milliseconds, so that paints and queued messages are
// handled while the test waits. The unsigned difference of tick counts stays right when the
// counter wraps to zero.
void PumpFor(DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
        framework::App().ProcessMessages();
        ::Sleep(10);
    }
}

TEST(ProgressWindow, StartsTheWorkerOnceAlthoughPaintedManyTimes) {
    SetupState state = SetupState::Shipped(0x0409);
    int starts = 0;
    // This worker only counts its calls, so `starts` tells how often the form launched one.
    TfrmMain form([&](ProgressView&) { ++starts; });
    EXPECT_EQ(form.Caption(), L"");
    form.Show();
    for (int i = 0; i < 20; ++i) {
        ::InvalidateRect(form.Handle(), nullptr, TRUE);
        ::UpdateWindow(form.Handle());
        // A new label text gives the window more to repaint, on top of the full repaint forced
        // above.
        form.Label1->SetText(L"step " + std::to_wstring(i));
        PumpFor(10);
    }
    EXPECT_EQ(starts, 1);
}

TEST(ProgressWindow, TitleIsTheBrandedInstallationCaption) {
    struct Case {
        LCID locale;
        const char* title;
    };
    // Foo安装程序 and Foo安裝程式 in GBK
    const Case cases[] = {{0x0409, "Foo Installation"},
                          {0x0804, "Foo\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2"},
                          {0x0404, "Foo\xb0\xb2\xd1\x62\xb3\xcc\xca\xbd"}};
    for (const Case& c : cases) {
        // Made before the form and alive longer than it, because it sets up the locale and the
        // brand that the title is built from.
        SetupState state = SetupState::Shipped(c.locale, L"Foo");
        TfrmMain form([](ProgressView&) {});
        form.Show();
        PumpFor(100);
        EXPECT_EQ(form.Caption(), FromGbk(c.title)) << c.locale;
    }
}

TEST(ProgressWindow, AppliesWorkerUpdatesInOrderBeforeItsCloseRequest) {
    SetupState state = SetupState::Shipped(0x0409);
    std::thread worker;
    TfrmMain form([&](ProgressView& view) {
        // The thread goes on using the view after this callback has returned, so it must be joined
        // while the form still exists.
        worker = std::thread([&view] {
            view.SetProgressMax(200);
            // The last round leaves "file 150" and position 150 of 200; the close handler must
            // find exactly these.
            for (int i = 0; i <= 150; ++i) {
                view.SetFileText(L"file " + std::to_wstring(i));
                view.SetProgressPosition(i);
            }
            view.SetStepText(L"first step");
            view.SetStepText(L"last step");
            view.SetLeftEdge(3000);
            view.RequestClose();
        });
    });
    struct Seen {
        bool closed = false;
        std::wstring step, file;
        int max = 0, position = 0, left = 0;
    } seen;
    // Copies the values at the moment of the close request. An update applied only after it would
    // leave an older value here and fail the test.
    form.OnClose = [&](framework::Form&, framework::CloseAction& action) {
        seen.closed = true;
        seen.step = form.Label1->Text();
        seen.file = form.Label2->Text();
        seen.max = form.ProgressBar1->Max();
        seen.position = form.ProgressBar1->Position();
        seen.left = form.Left();
        action = framework::caNone;
    };
    // The bar starts with a maximum of 100, so the 200 seen later can only come from the worker.
    EXPECT_EQ(form.ProgressBar1->Max(), 100);
    form.Show();
    const DWORD start = ::GetTickCount();
    while (!seen.closed && ::GetTickCount() - start < 20000) {
        framework::App().ProcessMessages();
        ::Sleep(5);
    }
    // If the worker never started, the thread is not joinable and join would throw.
    if (worker.joinable()) worker.join();
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(seen.step, L"last step");
    EXPECT_EQ(seen.file, L"file 150");
    EXPECT_EQ(seen.max, 200);
    EXPECT_EQ(seen.position, 150);
    EXPECT_EQ(seen.left, 3000);
}

TEST(ProgressWindow, IsAStayOnTopToolWindowOfTheDesignedSize) {
    SetupState state = SetupState::Fixture();
    // No worker is given, as the test only reads size, styles and bounds and never calls Show.
    TfrmMain form(nullptr);
    ExpectClientSize(form.Handle(), 442, 228);
    const LONG_PTR exStyle = ::GetWindowLongPtrA(form.Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    ExpectLayout({{form.Label1, {8, 40, 145, 13}},
                  {form.Label2, {168, 40, 257, 13}},
                  {form.ProgressBar1, {8, 104, 425, 17}}});
}

}  // namespace
}  // namespace norix::testing
