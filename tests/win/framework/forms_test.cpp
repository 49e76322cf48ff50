/*
 * Drives real forms and controls through their message loops and checks the results from outside,
 * through window handles, fonts, pixels and recorded message boxes. Input is mostly posted before
 * a loop starts, so ShowModal or Run finds it waiting and can end without a person at the screen.
 * Other tests pump messages themselves to see when work posted to a form runs, including work
 * posted by a second thread. Handlers record what they see in local variables, which the test
 * compares once the loop has returned.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "control_bounds.h"
#include "framework_fixture.h"
#include "setup/common/builtin_texts.h"
#include "setup/framework/application.h"
#include "setup/framework/controls.h"
#include "setup/framework/display_scale.h"
#include "setup/framework/form.h"
#include "setup/framework/panel.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;

// Shared by PathForm and the font check, so both use the same design. In Windows font terms a
// negative height is that of the characters, a positive one that of the whole cell.
const FontSpec kDialogFont{FromGbk(builtin_texts::kDialogFontName), -12, ANSI_CHARSET};

// The install path dialog's layout, as a form that a dialog class would build.
class PathForm : public Form {
public:
    // Panel2 is given the bounds that alignment should work out for it: with bevels two pixels
    // wide in all, a 386 by 210 parent leaves 382 across, and the bottom panel starts at 210 - 2 -
    // 41 = 167. A wrong alignment therefore shows as a difference from the table.
    PathForm()
        : Form(FormDesign{L"TfrmTest", L"frmTest", 386, 210, BorderStyle::Dialog, false, COLOR_BTNFACE,
                          kDialogFont, L"Caption"}),
          panel1(Add<Panel>(*this, PanelDesign{{L"Panel1", {0, 0, 386, 210}, nullptr, Align::Client},
                                               Bevel::Lowered, Bevel::Raised})),
          label1(Add<Label>(panel1, ControlDesign{L"Label1", {16, 40, 185, 13}}, L"Please select")),
          edtPath(Add<Edit>(panel1, ControlDesign{L"edtPath", {16, 80, 321, 20}}, FromGbk(builtin_texts::kInitialInstallFolder))),
          panel2(Add<Panel>(panel1, PanelDesign{{L"Panel2", {2, 167, 382, 41}, nullptr, Align::Bottom},
                                                Bevel::Raised, Bevel::Lowered})),
          bitBtn1(Add<BitBtn>(panel2, ControlDesign{L"BitBtn1", {78, 9, 75, 25}}, L"OK")),
          bitBtn2(Add<BitBtn>(panel2, ControlDesign{L"BitBtn2", {230, 9, 75, 25}}, L"Cancel", mrCancel)) {}

    // Members are initialized in the order they are declared here, whatever the constructor's list
    // says. A panel must stand before the controls placed on it, or they would be added to an
    // unbound reference.
    Panel& panel1;
    Label& label1;
    Edit& edtPath;
    Panel& panel2;
    BitBtn& bitBtn1;
    BitBtn& bitBtn2;
};

class FormsTest : public FrameworkTest {
protected:
    // The base set-up runs first, so the recorder is in place before a skip can be decided. A skip
    // raised in SetUp also keeps GoogleTest from running the test body.
    void SetUp() override {
        FrameworkTest::SetUp();
        if (!HaveDisplay()) GTEST_SKIP() << "windows need a display (run under xvfb-run)";
    }
};

std::wstring ClassOf(HWND window) {
    // Zeroed, so a failed call yields an empty string rather than stray characters.
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::wstring DesignNameOf(HWND window) {
    // The property's value is an atom number carried in a handle, not a pointer. The name is
    // looked up in the global atom table; a window without the property gives 0 and so an empty
    // name.
    auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(::GetPropW(window, L"NorixName")));
    wchar_t name[64] = {};
    if (atom) ::GlobalGetAtomNameW(atom, name, 64);
    return name;
}

// Posted, not sent: the click stays in the queue until a loop such as ShowModal's takes it out. A
// sent click would run the handler at once, before the form is modal.
void PostClick(const Control& button) { ::PostMessageW(button.Handle(), BM_CLICK, 0, 0); }

TEST_F(FormsTest, FormIsBuiltFromItsDesign) {
    PathForm form;
    ExpectClientSize(form.Handle(), 386, 210);
    EXPECT_EQ(ClassOf(form.Handle()), L"TfrmTest");
    EXPECT_EQ(form.Caption(), L"Caption");

    // Aligned panels sit inside their parent's bevels, as the design table has them.
    ExpectBounds(form.panel2, {2, 167, 382, 41});

    // The rows hold references to the form's controls, so the table must not outlive the form.
    // Panel2 expects an empty text because its design carries none.
    const struct { const Control& control; const wchar_t *windowClass, *name; std::wstring text; } cases[] = {
        {form.label1, L"Static", L"Label1", L"Please select"},
        {form.edtPath, L"Edit", L"edtPath", FromGbk(builtin_texts::kInitialInstallFolder)},
        {form.bitBtn1, L"Button", L"BitBtn1", L"OK"},
        {form.panel2, L"TPanel", L"Panel2", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassOf(c.control.Handle()), c.windowClass) << c.name;
        EXPECT_EQ(DesignNameOf(c.control.Handle()), c.name);
        EXPECT_EQ(c.control.Text(), c.text) << c.name;
    }

    LOGFONTW font{};
    auto handle = reinterpret_cast<HFONT>(::SendMessageW(form.edtPath.Handle(), WM_GETFONT, 0, 0));
    ASSERT_TRUE(::GetObjectW(handle, sizeof font, &font));
    // The design's face where the system has it, else the stand-in with the same height.
    const bool designFace = FaceInstalled(kDialogFont.name);
    EXPECT_EQ(std::wstring(font.lfFaceName), designFace ? kDialogFont.name : StandInFace());
    EXPECT_EQ(font.lfHeight, designFace ? -12 : 12);
    EXPECT_EQ(font.lfCharSet, designFace ? ANSI_CHARSET : DEFAULT_CHARSET);
}

// A face the system lacks: the stand-in, whose whole line fits where the
// design face's characters did.
TEST(Fonts, MissingFaceIsStoodInForWithTheSameLineHeight) {
    const FontSpec missing{L"No Such Face Anywhere", -12, ANSI_CHARSET};
    ASSERT_FALSE(FaceInstalled(missing.name));
    LOGFONTW font{};
    ASSERT_TRUE(::GetObjectW(AcquireFont(missing), sizeof font, &font));
    EXPECT_EQ(std::wstring(font.lfFaceName), StandInFace());
    EXPECT_TRUE(FaceInstalled(StandInFace())) << "the stand-in is a face the system has";
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, AcquireFont(missing));
    TEXTMETRICW metrics{};
    EXPECT_TRUE(::GetTextMetricsW(screen, &metrics));
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    // tmHeight is the whole cell, ascent plus descent. The limit is scaled because the font was
    // made for the display's resolution, not for design pixels.
    EXPECT_LE(metrics.tmHeight, ScaleToDisplay(12)) << "descenders would fall below a 12-pixel label";
}

TEST_F(FormsTest, ShowModalEndsWithTheResultThatClosedIt) {
    PathForm form;
    // The handler only sets the result; ending the loop and hiding the form is left to ShowModal.
    form.bitBtn1.OnClick = [&form](BitBtn&) { form.SetModalResult(mrOk); };

    PostClick(form.bitBtn1);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.edtPath.Text(), FromGbk(builtin_texts::kInitialInstallFolder));  // still readable

    // The same form is shown again, so the earlier mrOk must not linger. This button has no
    // handler: the mrCancel in its design is enough to close the form, and the close message after
    // it gives the same result.
    PostClick(form.bitBtn2);
    EXPECT_EQ(form.ShowModal(), mrCancel);

    ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST_F(FormsTest, CloseEventCanKeepAModalFormOpen) {
    PathForm form;
    int closes = 0;
    // The first close is refused with caNone, so the loop goes on to the second message, where the
    // action keeps its default and the form closes. If the refusal were ignored, closes would stop
    // at 1.
    form.OnClose = [&closes](Form&, CloseAction& action) {
        if (++closes == 1) action = caNone;
    };
    ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(closes, 2);
}

TEST_F(FormsTest, HandlerExceptionIsShownAndTheLoopGoesOn) {
    PathForm form;
    form.bitBtn1.OnClick = [](BitBtn&) { throw Exception("boom"); };
    PostClick(form.bitBtn1);
    // This second click is what ends ShowModal, so reaching mrCancel shows that the loop survived
    // the exception from the first.
    PostClick(form.bitBtn2);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    // Asserted, not just expected, because the next lines index the first box.
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].text, L"boom");
    EXPECT_EQ(RecordedBoxes()[0].caption, L"framework_test");
}

FormDesign ProgressDesign() {
    return FormDesign{L"TfrmProgressTest", L"frmMain", 442, 228, BorderStyle::ToolWindow, true, COLOR_BTNFACE,
                      FontSpec{L"MS Sans Serif", -11, DEFAULT_CHARSET}, L""};
}

// Work posted while earlier work still waits joins it: one message runs the
// whole batch, in order, and the next work after that starts a new message.
TEST_F(FormsTest, PostedWorkArrivesInBatches) {
    Form form(ProgressDesign());
    std::vector<int> arrived;
    // Empties the form's queue by hand and counts the messages from WM_APP up. Paints and other
    // system messages are dispatched too but not counted, so the result is the number of batches.
    const auto deliver = [&form] {
        int messages = 0;
        MSG message;
        while (::PeekMessageW(&message, form.Handle(), 0, 0, PM_REMOVE)) {
            if (message.message >= WM_APP) ++messages;  // the framework's own messages
            ::DispatchMessageW(&message);
        }
        return messages;
    };
    // Posting only queues here: nothing runs until deliver dispatches. The index is captured by
    // value, so each piece of work keeps its own number.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(form.Post([&arrived, i] { arrived.push_back(i); }));
    EXPECT_EQ(deliver(), 1);
    ASSERT_EQ(arrived.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(arrived[i], i);

    // The earlier batch has run, so this post must send a message of its own. If the form still
    // believed one was pending, the work would never arrive.
    ASSERT_TRUE(form.Post([&arrived] { arrived.push_back(100); }));
    EXPECT_EQ(deliver(), 1);
    EXPECT_EQ(arrived.size(), 101u);
}

// Updates of which only the latest shows: work waiting under a key is
// replaced by the key's next post, runs come at least a frame apart however
// fast a worker posts, and a close posted after an update finds it applied.
TEST_F(FormsTest, LatestWorkRunsOncePerFrameAndBeforeAClose) {
    Form form(ProgressDesign());
    // The addresses of these two serve as the keys; the letters merely label the recorded runs.
    // Both must stay alive until the last work has run.
    const char first = 'a', second = 'b';
    std::vector<std::pair<char, int>> ran;
    std::vector<ULONGLONG> runTimes;
    // The value is copied into the work, while the key is a reference to one of the two variables
    // above and not to a local of this lambda.
    const auto post = [&](const char& key, int value) {
        return form.PostLatest(&key, [&ran, &runTimes, &key, value] {
            runTimes.push_back(::GetTickCount64());
            ran.emplace_back(key, value);
        });
    };
    // Gives up after five seconds without failing by itself; the checks after each call report
    // what did not arrive. The short sleep keeps the wait from spinning.
    const auto pumpUntil = [&form](const std::function<bool()>& done) {
        const ULONGLONG start = ::GetTickCount64();
        MSG message;
        while (!done() && ::GetTickCount64() - start < 5000) {
            while (::PeekMessageW(&message, form.Handle(), 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            ::Sleep(1);
        }
    };

    // Nothing is pumped during these posts, so values 0 to 98 are replaced while waiting and 99 is
    // the one that runs, followed by the other key's 0.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(post(first, i));
    ASSERT_TRUE(post(second, 0));
    pumpUntil([&ran] { return ran.size() >= 2; });
    EXPECT_EQ(ran, (std::vector<std::pair<char, int>>{{first, 99}, {second, 0}}));

    // A worker posting for a while, as fast as it can.
    ran.clear();
    runTimes.clear();
    // The worker touches just these two atomics and the post call. The vectors need no lock,
    // because the work that fills them runs on this thread, inside pumpUntil.
    std::atomic<int> posted{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        const ULONGLONG start = ::GetTickCount64();
        while (::GetTickCount64() - start < 150) post(first, ++posted);
        // Set after the last post, so whoever sees it true also sees the final count.
        finished = true;
    });
    // Finished is read first: only then is posted final, and the comparison means the very last
    // value has run rather than one that was current for a moment.
    pumpUntil([&] { return finished && !ran.empty() && ran.back().second == posted; });
    worker.join();
    const int last = posted;
    // With fewer than two runs the loop below would have no interval to check.
    ASSERT_GE(ran.size(), 2u);
    EXPECT_LT(ran.size(), static_cast<std::size_t>(last));
    EXPECT_EQ(ran.back().second, last);
    for (std::size_t i = 1; i < ran.size(); ++i) {
        // Values may be skipped but must not repeat or run backwards.
        EXPECT_LT(ran[i - 1].second, ran[i].second);
        // The clock readings are whole milliseconds, so a full interval can read one short.
        EXPECT_GE(runTimes[i] - runTimes[i - 1], Form::kLatestWorkInterval - 1) << "run " << i;
    }

    // Posted right after a run, the update would wait for the next frame; the
    // close comes first and must find it applied.
    int atClose = -1;
    // Keeps the form open after the close, and records the last value applied by then; -1 means
    // that no close has come yet.
    form.OnClose = [&](Form&, CloseAction& action) {
        atClose = ran.back().second;
        action = caNone;
    };
    ASSERT_TRUE(post(first, last + 1));
    // Waits for a run to happen, so that the next post falls within the interval after it and has
    // to be held back.
    pumpUntil([&ran, last] { return ran.back().second == last + 1; });
    ASSERT_TRUE(post(first, last + 2));
    ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    pumpUntil([&atClose] { return atClose >= 0; });
    EXPECT_EQ(atClose, last + 2);
}

TEST_F(FormsTest, RunEndsWhenTheMainFormClosesAndPostedWorkArrivesInOrder) {
    App().Initialize();
    // The form created first becomes the main form, whose closing ends Run, so the order of these
    // two calls matters.
    Form& main = App().CreateForm<Form>(ProgressDesign());
    Form& second = App().CreateForm<Form>(FormDesign{L"TfrmSecondTest", L"frmLastChoose", 319, 213});
    ProgressBar& bar = main.Add<ProgressBar>(main, ControlDesign{L"ProgressBar1", {8, 104, 425, 17}});
    EXPECT_EQ(App().MainForm(), &main);

    int paints = 0;
    std::vector<int> arrived;
    std::thread worker;
    main.OnPaint = [&](Form& sender) {
        sender.OnPaint = nullptr;  // the first paint only
        ++paints;
        // Started from a paint, so Run is already handling messages when the worker begins to
        // post. The worker leaves the bar to the posted work, which runs on the form's own thread.
        worker = std::thread([&main, &arrived, &bar] {
            main.Post([&bar] { bar.SetMax(200); });
            for (int i = 0; i < 50; ++i) main.Post([&arrived, &bar, i] { arrived.push_back(i); bar.SetPosition(i); });
            ::PostMessageW(main.Handle(), WM_CLOSE, 0, 0);
        });
        ::InvalidateRect(sender.Handle(), nullptr, TRUE);
    };
    // Starts as true so that the check at the end also fails if the close handler never runs.
    bool secondVisibleAtClose = true;
    int barMax = 0;
    main.OnClose = [&](Form&, CloseAction&) {
        secondVisibleAtClose = second.Visible();
        // Read while the form is closing, since the bar belongs to a form that is no longer the
        // main form once Run has returned. The value 200 shows that the first posted work ran
        // before the close.
        barMax = bar.Max();
    };

    App().Run();
    // The worker must have ended before the variables it refers to go out of scope.
    worker.join();

    EXPECT_EQ(paints, 1);
    ASSERT_EQ(arrived.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(arrived[i], i);
    EXPECT_EQ(barMax, 200);
    EXPECT_FALSE(secondVisibleAtClose);
    EXPECT_EQ(App().MainForm(), nullptr);
}

TEST_F(FormsTest, MainFormKeptOpenByItsCloseEvent) {
    Form& main = App().CreateForm<Form>(ProgressDesign());
    int closes = 0;
    main.OnClose = [&closes](Form&, CloseAction& action) {
        if (++closes == 1) action = caNone;
    };
    // Both closes are posted from the first paint, when Run is under way. The first is refused, so
    // Run returning at all depends on the second being handled.
    main.OnPaint = [](Form& sender) {
        sender.OnPaint = nullptr;
        ::PostMessageW(sender.Handle(), WM_CLOSE, 0, 0);
        ::PostMessageW(sender.Handle(), WM_CLOSE, 0, 0);
    };
    App().Run();
    EXPECT_EQ(closes, 2);
}

// The columns of the control's client area, counted from its right edge,
// in which something other than its background was drawn.
int InkedColumnsFromTheRight(HWND control, int columns) {
    RECT client{};
    ::GetClientRect(control, &client);
    const int width = client.right;
    const int height = client.bottom;
    HDC screen = ::GetDC(control);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from top to bottom, so pixel (x, y) is at y * width +
    // x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel is one DWORD and rows have no padding, which the indexing below relies
    // on.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The old bitmap is kept because the new one has to be selected out of the context before it
    // can be deleted.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    // Takes the top left pixel for the background, so that corner must be free of text. The mask
    // drops the byte that holds no colour.
    const DWORD background = pixels[0] & 0xFFFFFF;
    int inked = 0;
    // The count asked for must not exceed the control's width, or x would start below zero.
    for (int x = width - columns; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if ((pixels[y * width + x] & 0xFFFFFF) != background) {
                ++inked;
                // One differing pixel is enough; going on would count the column more than once.
                break;
            }
        }
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(control, screen);
    return inked;
}

TEST_F(FormsTest, LabelsStayOnOneLineAndClipAtTheirRightEdge) {
    Form form(ProgressDesign());
    // Label2 of the progress window with a path wider than itself: wrapped at
    // its one blank, it would show "C:\Program" alone and leave the rest empty.
    Label& label = form.Add<Label>(
        form, ControlDesign{L"Label2", {168, 40, 257, 13}},
        L"C:\\Program Files\\NORIX\\update\\locale\\translations\\simplified_chinese_messages_0x0804.lng");
    const LONG_PTR style = ::GetWindowLongPtrW(label.Handle(), GWL_STYLE);
    EXPECT_EQ(style & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    form.Show();
    // Lets the label paint before its pixels are read from the window.
    App().ProcessMessages();
    // Cut off mid-word, the text reaches the edge; wrapped, the first line
    // ends short of it (after "C:\Program" on Windows, at a backslash on Wine).
    EXPECT_GE(InkedColumnsFromTheRight(label.Handle(), 16), 6) << "nothing drawn along the right edge";
}

TEST_F(FormsTest, CheckBoxAndProgressBar) {
    Form form(FormDesign{L"TfrmSecondTest", L"frmLastChoose", 319, 213});
    CheckBox& cb2 = form.Add<CheckBox>(form, ControlDesign{L"CB2", {32, 102, 272, 17}}, L"Run", true);
    ProgressBar& bar = form.Add<ProgressBar>(form, ControlDesign{L"ProgressBar1", {8, 104, 200, 17}});
    EXPECT_TRUE(cb2.Checked());
    ::SendMessageW(cb2.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(cb2.Checked());
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    // The maximum has to be raised first: a progress bar limits its position to its range, so 185
    // would be cut to the default 100.
    bar.SetMax(200);
    bar.SetPosition(185);
    EXPECT_EQ(bar.Max(), 200);
    EXPECT_EQ(bar.Position(), 185);
    // Puts the form wholly past the right edge of the screen; the position must be kept as given,
    // not pulled back into view.
    form.SetLeft(App().ScreenWidth());
    EXPECT_EQ(form.Left(), App().ScreenWidth());
}

}  // namespace
}  // namespace norix::testing
