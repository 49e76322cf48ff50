#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>

#include "completion_fixture.h"
#include "setup/common/program_state.h"
#include "setup/framework/seams.h"
#include "setup/install/install_worker.h"
#include "tests/gui/driver/gui_driver.h"

namespace completion_test {
namespace {

using worker_test::IsFile;
using worker_test::IsFolder;

const char kStopQuestion[] = "The installation is not yet complete, you really have to stop the installation?";
const char kStopCaption[] = "RE Revoz Izevuvuvi";
// Long enough for a started program to have written its log.
const DWORD kStartWait = 3000;

using Completion = CompletionTest;

// The worker ends while the stop question is on the screen, and its close
// request comes in through the box's message loop; the user then answers No.
int WINAPI WorkerEndsWhileAsking(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    ShownBoxes().push_back({text, caption, type});
    if (type != MB_YESNO) return IDOK;
    InstallRunning = false;
    framework::CloseAction nested = framework::caHide;
    frmMain->FormClose(*frmMain, nested);
    EXPECT_EQ(nested, framework::caNone);
    return IDNO;
}

TEST_F(Completion, NoKeepsTheWindowOpenUntilTheWorkersOwnCloseRunsTheSequence) {
    InstallRunning = true;
    answers_ = {IDNO, IDNO};

    EXPECT_EQ(CloseProgressWindow(), framework::caNone);
    EXPECT_EQ(CloseProgressWindow(), framework::caNone);
    ASSERT_EQ(ShownBoxes().size(), 2u) << "the question comes again at each attempt";
    EXPECT_EQ(ShownBoxes()[0].text, kStopQuestion);
    EXPECT_EQ(ShownBoxes()[0].caption, kStopCaption);
    EXPECT_EQ(ShownBoxes()[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_NE(TheCompressor, nullptr);
    EXPECT_TRUE(IsFolder(workspace_));

    // The worker fails and asks to close.
    FailureText = "Decompress failed!";
    InstallRunning = false;
    EXPECT_EQ(CloseProgressWindow(), framework::caHide);

    ASSERT_EQ(ShownBoxes().size(), 3u);
    EXPECT_EQ(ShownBoxes()[2].text, "Decompress failed!");
    EXPECT_EQ(ShownBoxes()[2].caption, "Error");
    EXPECT_EQ(ShownBoxes()[2].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(TheCompressor, nullptr);
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_FALSE(WasStarted(FirstRunProgram(), kStartWait));
}

TEST_F(Completion, YesStopsTheWorkerAndReportsAnEmptyFailure) {
    std::vector<worker_test::Member> product = worker_test::ShippedProduct();
    for (int i = 0; i < 8; ++i) product.push_back({"file" + std::to_string(i) + ".txt", "data"});
    WriteProductArchive(product);
    // The worker reports to the real window, slowly enough to be caught at work.
    struct SlowView : worker_test::RecordingView {
        explicit SlowView(ProgressView& window) : window_(window) {}
        void SetFileText(const std::string& text) override {
            window_.SetFileText(text);
            ::SetEvent(firstFile_);
            ::Sleep(100);
        }
        void SetStepText(const std::string& text) override { window_.SetStepText(text); }
        void RequestClose() override { window_.RequestClose(); }
        ProgressView& window_;
        HANDLE firstFile_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } view(*form_);
    StartInstallWorker(view);
    ASSERT_EQ(::WaitForSingleObject(view.firstFile_, 60000), WAIT_OBJECT_0);
    answers_ = {IDYES};

    EXPECT_EQ(CloseProgressWindow(), framework::caHide);

    EXPECT_EQ(::WaitForSingleObject(InstallThread, 0), WAIT_OBJECT_0) << "the worker must have ended";
    ::CloseHandle(view.firstFile_);
    ASSERT_EQ(ShownBoxes().size(), 2u);
    EXPECT_EQ(ShownBoxes()[0].text, kStopQuestion);
    EXPECT_EQ(ShownBoxes()[1].text, "");
    EXPECT_EQ(ShownBoxes()[1].caption, "Error");
    EXPECT_EQ(form_->Label1->Text(), "Deleting files...");
    EXPECT_EQ(TheCompressor, nullptr);
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_FALSE(dialog_->Visible());
    EXPECT_EQ(RegisteredOpenCommand(), "");
    EXPECT_FALSE(IsFile(GroupLink())) << "the shortcuts are not touched";
    EXPECT_FALSE(WasStarted(FirstRunProgram(), kStartWait));
}

TEST_F(Completion, FailureIsReportedAndNothingIsStarted) {
    FailureText = "An error ocurred when copying files, error code:5.";

    EXPECT_EQ(CloseProgressWindow(), framework::caHide);

    ASSERT_EQ(ShownBoxes().size(), 1u) << "no stop question once the worker has ended";
    EXPECT_EQ(ShownBoxes()[0].text, FailureText);
    EXPECT_EQ(ShownBoxes()[0].caption, "Error");
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_EQ(RegisteredOpenCommand(), "");
    EXPECT_FALSE(WasStarted(FirstRunProgram(), kStartWait));
}

TEST_F(Completion, CloseRequestWhileTheQuestionIsOpenIsTurnedAwayAndTheSequenceRunsOnce) {
    InstallRunning = true;
    FailureText = "Decompress failed!";
    framework::ShowMessageBox = &WorkerEndsWhileAsking;

    EXPECT_EQ(CloseProgressWindow(), framework::caHide) << "the worker has ended, so No cannot keep the window";

    ASSERT_EQ(ShownBoxes().size(), 2u);
    EXPECT_EQ(ShownBoxes()[1].text, "Decompress failed!");
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_EQ(CloseProgressWindow(), framework::caNone) << "a late close request runs nothing again";
    EXPECT_EQ(ShownBoxes().size(), 2u);
}

enum class DialogAnswer { OkChecked, OkCleared, CloseBox };

struct SuccessCase {
    const char* name;
    DialogAnswer answer;
    bool productStarted;
    bool shortcutPresent;
};

void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class CompletionSuccess : public CompletionTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(CompletionSuccess, StartsFirstRunRegistersShowsTheDialogAndRefreshesTheShortcuts) {
    const SuccessCase& c = GetParam();
    InstallSucceeded = true;
    if (c.shortcutPresent) worker_test::WriteBytes(DesktopLink(), "a link of an earlier install");

    struct Seen {
        std::string caption, text, checkBox, button;
        bool checkedAtOpen = false;
        DWORD answeredAt = 0;
    } seen;
    std::atomic<bool> answered{false};
    std::thread driver([&] {
        const HWND dialog = gui::WaitForWindow("TfrmLastChoose", "", 30000, ::GetCurrentProcessId());
        if (!dialog) return;
        seen.caption = gui::GetText(dialog);
        seen.text = dialog_->Label1->Text();
        seen.checkBox = gui::GetText(dialog_->CB2->Handle());
        seen.button = gui::GetText(dialog_->BitBtn1->Handle());
        seen.checkedAtOpen = gui::IsChecked(dialog_->CB2->Handle());
        if (c.answer == DialogAnswer::OkCleared) gui::SetChecked(dialog_->CB2->Handle(), false);
        seen.answeredAt = ::GetTickCount();
        if (c.answer == DialogAnswer::CloseBox) gui::Close(dialog);
        else gui::Click(dialog_->BitBtn1->Handle());
        answered = true;
    });
    const framework::CloseAction action = CloseProgressWindow();
    const DWORD returnedAt = ::GetTickCount();
    driver.join();

    ASSERT_TRUE(answered) << "the completion dialog did not show";
    EXPECT_EQ(action, framework::caHide);
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(seen.caption, "Choose follow-up operation");
    EXPECT_EQ(seen.text, "Foo procedures have been installed successfully.");
    EXPECT_EQ(seen.checkBox, "Run Foo procedures Immediately.");
    EXPECT_EQ(seen.button, "OK");
    EXPECT_TRUE(seen.checkedAtOpen);
    EXPECT_TRUE(WasStarted(FirstRunProgram(), kStartWait));
    EXPECT_EQ(WasStarted(Product(), kStartWait), c.productStarted);
    EXPECT_NE(RegisteredOpenCommand().find(UpdaterPath), std::string::npos) << RegisteredOpenCommand();
    EXPECT_TRUE(IsFile(GroupLink())) << "the shortcuts are refreshed on every success";
    EXPECT_FALSE(IsFolder(workspace_));
    const DWORD afterDialog = returnedAt - seen.answeredAt;
    if (c.shortcutPresent) {
        EXPECT_LT(afterDialog, 3000u) << "a link at the first test means no wait";
    } else {
        EXPECT_GE(afterDialog, 9500u) << "without a link the wait runs its ten seconds";
    }
}

INSTANTIATE_TEST_SUITE_P(
    DialogAnswers, CompletionSuccess,
    ::testing::Values(SuccessCase{"OkWithTheBoxChecked", DialogAnswer::OkChecked, true, false},
                      SuccessCase{"OkWithTheBoxCleared", DialogAnswer::OkCleared, false, false},
                      SuccessCase{"ClosedByItsCloseBox", DialogAnswer::CloseBox, false, false},
                      SuccessCase{"ShortcutAlreadyThere", DialogAnswer::OkChecked, true, true}),
    [](const ::testing::TestParamInfo<SuccessCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace completion_test
