/*
 * Checks that a thread waiting for another one keeps its window painted without handling posted
 * messages. The main thread shows a form, starts a second thread and waits for it in
 * WaitWhilePainting; that thread posts a close, invalidates the window and looks for a new paint.
 * The close may reach its handler only when messages are processed after the wait.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "framework_fixture.h"
#include "setup/framework/application.h"
#include "setup/framework/form.h"
#include "setup/framework/handles.h"
#include "setup/framework/paint_wait.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;

// Lives on the main thread's stack, so it must outlast the second thread. The counter is atomic
// because both threads use it at once; painted is read after the wait.
struct Probe {
    HWND window;
    std::atomic<int>* paints;
    bool painted = false;
};

// Posts a close request, then asks for a paint and waits for it to be
// answered while the main thread waits for this thread to end.
DWORD WINAPI AskForAPaint(LPVOID context) {
    Probe& probe = *static_cast<Probe*>(context);
    ::PostMessageA(probe.window, WM_CLOSE, 0, 0);
    ::InvalidateRect(probe.window, nullptr, FALSE);
    // Gives up after ten seconds, so a missing paint fails the test instead of hanging it.
    const DWORD start = ::GetTickCount();
    while (*probe.paints == 0 && ::GetTickCount() - start < 10000) ::Sleep(10);
    probe.painted = *probe.paints > 0;
    return 0;
}

TEST(PaintWait, PaintsWhileWaitingButDispatchesNoPostedMessage) {
    if (!HaveDisplay()) GTEST_SKIP() << "windows need a display (run under xvfb-run)";
    FormDesign design;
    design.windowClass = L"TfrmPaintWaitTest";
    design.clientWidth = 442;
    design.clientHeight = 228;
    Form form(design);
    form.Show();
    App().ProcessMessages();
    std::atomic<int> paints{0};
    int closes = 0;
    // Attached after the first showing has been processed, so the paints counted come from the
    // wait.
    form.OnPaint = [&paints](Form&) { ++paints; };
    form.OnClose = [&closes](Form&, CloseAction& action) {
        ++closes;
        action = caNone;
    };

    Probe probe{form.Handle(), &paints};
    KernelHandle thread(::CreateThread(nullptr, 0, &AskForAPaint, &probe, 0, nullptr));
    ASSERT_TRUE(thread);
    WaitWhilePainting(thread.Get());

    EXPECT_TRUE(probe.painted) << "the window did not paint while its thread waited";
    EXPECT_EQ(closes, 0) << "the close request ran a handler in the middle of the wait";
    App().ProcessMessages();
    // The close was held back, not lost.
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace norix::testing
