/*
 * Checks what closing the progress window does while the worker runs, after it has failed and
 * after it has succeeded. A test either sets the worker's fields in the session by hand or starts
 * a real worker, queues answers for the message boxes and runs the close handler; then it examines
 * the outcome, the recorded boxes, the library, the workspace and the programs started. The
 * handler blocks in its boxes and dialog, so anything that must happen meanwhile comes from a hook
 * before each box or from another thread. Where a real worker reports to a window, the test thread
 * has to pump messages.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "completion_fixture.h"
#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "setup/framework/application.h"
#include "setup/framework/handles.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "tests/gui/driver/gui_driver.h"
#include "tests/support/sample_data.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {


const wchar_t kStopQuestion[] = L"The installation is not yet complete, you really have to stop the installation?";
const wchar_t kStopCaption[] = L"RE Revoz Izevuvuvi";
// Long enough for a started program to have written its log.
const DWORD kStartWait = 3000;

using Completion = CompletionTest;

TEST_F(Completion, NoKeepsTheWindowOpenUntilTheWorkersOwnCloseRunsTheSequence) {
    // Only the flag is set and no thread runs, which lets the test decide exactly when the worker
    // "ends".
    Session().worker.running = true;
    boxes_->QueueAnswer(IDNO);
    boxes_->QueueAnswer(IDNO);

    EXPECT_EQ(CloseProgressWindow(), framework::caNone);
    EXPECT_EQ(CloseProgressWindow(), framework::caNone);
    // Fatal, because the lines below index into the recorded boxes.
    ASSERT_EQ(RecordedBoxes().size(), 2u) << "the question comes again at each attempt";
    EXPECT_EQ(RecordedBoxes()[0].text, kStopQuestion);
    EXPECT_EQ(RecordedBoxes()[0].caption, kStopCaption);
    EXPECT_EQ(RecordedBoxes()[0].type, static_cast<UINT>(MB_YESNO));
    // After a No the worker may still be using the library and the workspace, so neither may be
    // released yet.
    EXPECT_NE(Session().library, nullptr);
    EXPECT_TRUE(IsFolder(workspace_));

    // The worker fails and asks to close.
    Session().worker.failureText = L"Decompress failed!";
    Session().worker.failureOutcome = ExitCode::SetupDamaged;
    // With the flag down the next close asks no question, so the third box is the failure report.
    Session().worker.running = false;
    EXPECT_EQ(CloseProgressWindow(), framework::caHide);
    EXPECT_EQ(Session().outcome, ExitCode::SetupDamaged) << "the worker's failure, not the No";

    ASSERT_EQ(RecordedBoxes().size(), 3u);
    EXPECT_EQ(RecordedBoxes()[2].text, L"Decompress failed!");
    EXPECT_EQ(RecordedBoxes()[2].caption, L"Error");
    EXPECT_EQ(RecordedBoxes()[2].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(Session().library, nullptr);
    EXPECT_FALSE(IsFolder(workspace_));
    // Waits the full time, so a program that starts late is caught too.
    EXPECT_FALSE(WasStarted(FirstRunProgram(), kStartWait));
}

TEST_F(Completion, YesStopsTheWorkerAndReportsAnEmptyFailure) {
    std::vector<Member> product = ShippedProduct();
    // The extra files leave the worker with work to do after the one it is held at.
    for (int i = 0; i < 8; ++i) product.push_back({"file" + std::to_string(i) + ".txt", "data"});
    WriteProductArchive(product);
    // The worker reports to the real window and waits at its first file until
    // the stop question is asked, so that it is caught at work.
    struct HeldView : RecordingView {
        explicit HeldView(ProgressView& window) : window_(window) {}
        // Called by the worker. Both events are manual-reset, so once the question has been asked
        // they stay set and later files pass without a wait. The time limit lets a failed test end
        // instead of hanging.
        void SetFileText(const std::wstring& text) override {
            window_.SetFileText(text);
            ::SetEvent(firstFile_.Get());
            ::WaitForSingleObject(questionAsked_.Get(), 60000);
        }
        void SetStepText(const std::wstring& text) override { window_.SetStepText(text); }
        void RequestClose() override { window_.RequestClose(); }
        ProgressView& window_;
        framework::KernelHandle firstFile_{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        framework::KernelHandle questionAsked_{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    } view(*form_);
    // Runs before the failure box as well, where setting the event again changes nothing.
    boxes_->BeforeEachBox([&view](const RecordedBox&) { ::SetEvent(view.questionAsked_.Get()); });
    StartInstallWorker(view);
    // Closing any earlier could find the worker not yet at its first file.
    ASSERT_EQ(::WaitForSingleObject(view.firstFile_.Get(), 60000), WAIT_OBJECT_0);
    boxes_->QueueAnswer(IDYES);

    EXPECT_EQ(CloseProgressWindow(), framework::caHide);
    EXPECT_EQ(Session().outcome, ExitCode::Cancelled);

    // A timeout of 0 only samples the state: the worker must have ended by the time the close
    // returned, not soon after.
    EXPECT_EQ(::WaitForSingleObject(Session().worker.thread, 0), WAIT_OBJECT_0) << "the worker must have ended";
    ASSERT_EQ(RecordedBoxes().size(), 2u);
    EXPECT_EQ(RecordedBoxes()[0].text, kStopQuestion);
    // A stop on request has no failure text, yet the error box is still shown.
    EXPECT_EQ(RecordedBoxes()[1].text, L"");
    EXPECT_EQ(RecordedBoxes()[1].caption, L"Error");
    EXPECT_EQ(form_->Label1->Text(), L"Deleting files...");
    EXPECT_EQ(Session().library, nullptr);
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_FALSE(dialog_->Visible());
    EXPECT_EQ(RegisteredOpenCommand(), L"");
    EXPECT_FALSE(IsFile(GroupLink())) << "the shortcuts are not touched";
    EXPECT_FALSE(WasStarted(FirstRunProgram(), kStartWait));
}

// No worker thread is started: the handler takes the failure text and the outcome from the session
// alone.
TEST_F(Completion, FailureIsReportedAndNothingIsStarted) {
    Session().worker.failureText = L"An error ocurred when copying files, error code:5.";
    Session().worker.failureOutcome = ExitCode::WriteFailed;

    EXPECT_EQ(CloseProgressWindow(), framework::caHide);
    EXPECT_EQ(Session().outcome, ExitCode::WriteFailed);

    ASSERT_EQ(RecordedBoxes().size(), 1u) << "no stop question once the worker has ended";
    EXPECT_EQ(RecordedBoxes()[0].text, Session().worker.failureText);
    EXPECT_EQ(RecordedBoxes()[0].caption, L"Error");
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_EQ(RegisteredOpenCommand(), L"");
    EXPECT_FALSE(WasStarted(FirstRunProgram(), kStartWait));
}

TEST_F(Completion, CloseRequestWhileTheQuestionIsOpenIsTurnedAwayAndTheSequenceRunsOnce) {
    Session().worker.running = true;
    Session().worker.failureText = L"Decompress failed!";
    // The worker ends while the stop question is on the screen, and its close
    // request comes in through the box's message loop; the user then answers No.
    boxes_->QueueAnswer(IDNO);
    boxes_->BeforeEachBox([](const RecordedBox& box) {
        // The hook also runs before the failure box; the nested close belongs to the question
        // only.
        if (box.type != MB_YESNO) return;
        Session().worker.running = false;
        framework::CloseAction nested = framework::caHide;
        frmMain->FormClose(*frmMain, nested);
        // The nested request started as caHide, so caNone shows that it was refused while the
        // outer close was still waiting for its answer.
        EXPECT_EQ(nested, framework::caNone);
    });

    // The outer close has to look at the running flag again after the answer. Going by the No
    // alone, it would keep a window open that no later request closes.
    EXPECT_EQ(CloseProgressWindow(), framework::caHide) << "the worker has ended, so No cannot keep the window";

    ASSERT_EQ(RecordedBoxes().size(), 2u);
    EXPECT_EQ(RecordedBoxes()[1].text, L"Decompress failed!");
    EXPECT_FALSE(IsFolder(workspace_));
    EXPECT_EQ(CloseProgressWindow(), framework::caNone) << "a late close request runs nothing again";
    EXPECT_EQ(RecordedBoxes().size(), 2u);
}

struct EarlyCloseCase {
    const char* name;
    int answer;
    bool heldBack;  // the worker gets no time before the close comes in, as on a loaded machine
};

// What happens depends on how the two threads interleave, so each of the four cases is repeated 15
// times, 60 rounds in all. Half of them suspend the worker for 50 ms, to let the close overtake
// it.
TEST_F(Completion, CloseRightBehindTheFirstPaintNeverReleasesWhatTheWorkerUses) {
    const EarlyCloseCase cases[] = {
        {"Yes", IDYES, false}, {"No", IDNO, false}, {"Yes, worker held back", IDYES, true}, {"No, worker held back", IDNO, true}};
    const int kRounds = 15;
    const DWORD kHeldBackMs = 50;
    for (const EarlyCloseCase& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            // The sequence of the round before deleted the workspace, so each round needs a new
            // one.
            PrepareWorkspace();
            // These bytes are no archive, so a worker that is not stopped first fails with
            // "Decompress failed!".
            WriteBytes(workspace_ + L"NORIXSetup.nzip", "the product archive");
            Session().worker.running = false;
            Session().worker.succeeded = false;
            Session().worker.failureText.clear();
            // As a real message box does, the answer comes after a message loop of
            // its own has run: the worker's updates and its close request arrive meanwhile.
            MessageBoxRecorder roundBoxes;
            roundBoxes.QueueAnswer(c.answer);
            roundBoxes.BeforeEachBox([](const RecordedBox&) { framework::App().ProcessMessages(); });

            bool completed = false;
            bool workerRanOn = false;
            std::thread holder;
            // The callback uses `form` itself, so it may run only after the constructor has
            // finished. It starts the worker and then posts the close, which therefore arrives
            // through the message loop like a user's.
            TfrmMain form([&](ProgressView& view) {
                StartInstallWorker(view);
                if (c.heldBack) {
                    // Held and let go by a thread of its own, which needs no
                    // allocation meanwhile: the worker may be stopped while it
                    // holds the heap's lock.
                    framework::KernelHandle held(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
                    const HANDLE worker = Session().worker.thread;
                    const HANDLE heldEvent = held.Get();
                    // The handles are copied because the callback's locals are gone before this
                    // thread ends. The event may be closed after the wait below, as the thread
                    // sets it once and does not touch it again.
                    holder = std::thread([worker, heldEvent, kHeldBackMs] {
                        const bool suspended = ::SuspendThread(worker) != static_cast<DWORD>(-1);
                        ::SetEvent(heldEvent);
                        ::Sleep(kHeldBackMs);
                        // Resumes only after a suspension that worked, which keeps the thread's
                        // suspend count balanced.
                        if (suspended) ::ResumeThread(worker);
                    });
                    ::WaitForSingleObject(heldEvent, INFINITE);
                }
                ::PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
            });
            // The global must name this round's window while it exists, and goes back to the
            // fixture's window before this one is destroyed.
            frmMain = &form;
            form.OnClose = [&](framework::Form& sender, framework::CloseAction& action) {
                form.FormClose(sender, action);
                // Requests that were turned away leave the stage short of Done. Later requests
                // still find it Done, so `completed` makes sure that only the first arrival there
                // is measured.
                if (TheCompletionStage != CompletionStage::Done || completed) return;
                completed = true;
                // Sampled at the moment the sequence ends. A check after the loop could miss a
                // worker that outlived the sequence by a few milliseconds.
                workerRanOn = ::WaitForSingleObject(Session().worker.thread, 0) != WAIT_OBJECT_0;
            };
            form.Show();
            const DWORD start = ::GetTickCount();
            // Bounded, so that a sequence that never finishes fails the test below instead of
            // hanging it.
            while (!completed && ::GetTickCount() - start < 30000) {
                framework::App().ProcessMessages();
                ::Sleep(1);
            }
            // Must come before the fatal assertions: returning with a joinable thread would end
            // the whole program.
            if (holder.joinable()) holder.join();
            frmMain = form_.get();

            ASSERT_TRUE(completed) << "the sequence did not run";
            EXPECT_FALSE(workerRanOn) << "the sequence ended with the worker still at work";
            EXPECT_EQ(Session().library, nullptr);
            EXPECT_FALSE(IsFolder(workspace_));
            EXPECT_FALSE(Session().worker.succeeded);
            // The question, unless the worker had failed and ended before the
            // close came in; then the failure, empty only when Yes stopped the
            // worker before it failed.
            ASSERT_FALSE(RecordedBoxes().empty());
            const RecordedBox& last = RecordedBoxes().back();
            EXPECT_EQ(last.type, static_cast<UINT>(MB_OK));
            EXPECT_EQ(last.caption, L"Error");
            // Two boxes are the question and the report, one is the report alone. After No the
            // worker runs on to its own failure, so the text is certain; after Yes the stop and
            // the failure race, and either text is right.
            if (RecordedBoxes().size() == 2) {
                EXPECT_EQ(RecordedBoxes()[0].text, kStopQuestion);
                if (c.answer == IDNO) {
                    EXPECT_EQ(last.text, L"Decompress failed!");
                } else {
                    EXPECT_TRUE(last.text.empty() || last.text == L"Decompress failed!") << last.text;
                }
            } else {
                EXPECT_EQ(RecordedBoxes().size(), 1u);
                EXPECT_EQ(last.text, L"Decompress failed!");
            }
        }
    }
}

// A product of one large file whose archive decodes for many seconds: the
// first stream holds the record's header and the first stretch of its data,
// each further stream (the same bytes every time) another stretch, which the
// library reads one after another. Gives the decoded size.
std::uint64_t WriteSlowProductArchive(const std::wstring& path, const char* name) {
    const std::uint32_t kStretch = 1 << 20;
    const std::uint32_t kStretches = 512;
    const Bytes stretch = TextLike(kStretch, 12345);

    std::vector<unsigned char> first;
    norix::formats::WriteArchiveRecord(
        [&first](const unsigned char* bytes, std::size_t size) { first.insert(first.end(), bytes, bytes + size); },
        {name, 130000000000000000ull, 131000000000000000ull, 0}, nullptr);
    // 1048576 bytes times 512 gives 536870912, that is 512 MiB.
    const std::uint64_t dataLength = std::uint64_t{kStretch} * kStretches;
    // The record was written with a length of 0. Its last four bytes are replaced by the real
    // length, low byte first: 0x20000000 becomes 00 00 00 20. This has to happen before the data
    // is appended, while the header still ends the buffer.
    for (int i = 0; i < 4; ++i) first[first.size() - 4 + i] = static_cast<unsigned char>(dataLength >> (8 * i));
    first.insert(first.end(), stretch.begin(), stretch.end());

    const std::vector<unsigned char> head = norix::formats::CompressArchive(first);
    // Compressed once and written many times, so the large archive is quick to make.
    const std::vector<unsigned char> more = norix::formats::CompressArchive(stretch);
    framework::FileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    bool ok = file && ::WriteFile(file.Get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
    // Starts at 1 because `head` already holds the first stretch; the 511 written here complete
    // the 512. The first failed write ends the loop.
    for (std::uint32_t i = 1; ok && i < kStretches; ++i) {
        ok = ::WriteFile(file.Get(), more.data(), static_cast<DWORD>(more.size()), &written, nullptr) != FALSE;
    }
    EXPECT_TRUE(ok) << path;
    // `first` holds the header and one stretch, so that stretch is taken off before all 512 are
    // added.
    return first.size() - kStretch + dataLength;
}

std::uint64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file that does not exist yet counts as size 0, so WaitForSize can also wait for it to
    // appear.
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // Widened to 64 bits before the shift; a 32-bit value cannot be shifted by 32.
    return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// Pumps the window's messages until the file has grown to at least `size`;
// gives the tick count then, or 0 when the time ran out.
DWORD WaitForSize(const std::wstring& path, std::uint64_t size, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (SizeOf(path) >= size) return ::GetTickCount();
        // The unsigned difference stays right when the tick count wraps around.
        if (::GetTickCount() - start >= timeoutMs) return 0;
        framework::App().ProcessMessages();
        ::Sleep(5);
    }
}

TEST_F(Completion, YesDuringTheDecodeEndsTheWorkerLongBeforeTheDecodeWouldHaveEnded) {
    const std::uint64_t decodedSize = WriteSlowProductArchive(workspace_ + L"NORIXSetup.nzip", "big.bin");
    const std::wstring record = install_ + L"big.bin";
    StartInstallWorker(*form_);

    // The decode's pace, from the record it writes as it goes.
    const std::uint64_t kMiB = 1 << 20;
    // The first 4 MiB are left out of the measurement, so the worker's start-up does not distort
    // the pace.
    const DWORD firstAt = WaitForSize(record, 4 * kMiB, 60000);
    ASSERT_NE(firstAt, 0u) << "the decode did not start";
    // Read again, because the file may have grown beyond the size waited for.
    const std::uint64_t firstSize = SizeOf(record);
    const DWORD secondAt = WaitForSize(record, firstSize + 8 * kMiB, 60000);
    ASSERT_NE(secondAt, 0u);
    const std::uint64_t secondSize = SizeOf(record);
    // At least 1 ms, since two readings of the coarse tick count can be equal. For example, 8 MiB
    // in 100 ms is about 83886 bytes per ms; with 500 MiB left that makes 6250 ms to go, and the
    // stop must take less than a quarter of it, about 1562 ms.
    const double bytesPerMs = static_cast<double>(secondSize - firstSize) / std::max<DWORD>(secondAt - firstAt, 1);
    const double remainingMs = static_cast<double>(decodedSize - secondSize) / bytesPerMs;

    boxes_->QueueAnswer(IDYES);
    const DWORD askedAt = ::GetTickCount();
    EXPECT_EQ(CloseProgressWindow(), framework::caHide);
    const DWORD stopMs = ::GetTickCount() - askedAt;

    EXPECT_EQ(::WaitForSingleObject(Session().worker.thread, 0), WAIT_OBJECT_0) << "the worker must have ended";
    // Measured against the decode's own pace, so that a loaded machine slows both sides.
    EXPECT_LT(stopMs, remainingMs / 4) << "the stop took " << stopMs << " ms; the decode had "
                                        << static_cast<long>(remainingMs) << " ms to go";
    // A fixed limit as well, because on a very slow decode a quarter of the remaining time could
    // be long.
    EXPECT_LT(stopMs, 5000u);
    std::printf("stop took %lu ms; the decode had %ld ms to go\n", stopMs, static_cast<long>(remainingMs));
    ASSERT_EQ(RecordedBoxes().size(), 2u);
    EXPECT_EQ(RecordedBoxes()[0].text, kStopQuestion);
    EXPECT_EQ(RecordedBoxes()[1].text, L"");
    // Neither the temporary file nor the partly written product file may stay behind.
    EXPECT_FALSE(IsFile(install_ + L".ntmp"));
    EXPECT_FALSE(IsFile(record));
    EXPECT_FALSE(IsFolder(workspace_));
}

// CloseBox leaves the check box checked, yet the product must not start: only OK confirms the
// choice.
enum class DialogAnswer { OkChecked, OkCleared, CloseBox };

// `productStarted` is what the test expects, while `shortcutPresent` is a condition it sets up
// before the close.
struct SuccessCase {
    const char* name;
    DialogAnswer answer;
    bool productStarted;
    bool shortcutPresent;
};

// GoogleTest finds this overload by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class CompletionSuccess : public CompletionTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(CompletionSuccess, StartsFirstRunRegistersShowsTheDialogAndRefreshesTheShortcuts) {
    const SuccessCase& c = GetParam();
    Session().worker.succeeded = true;
    // Plain text in place of a real link is enough, as the wait ends on the mere presence of the
    // file.
    if (c.shortcutPresent) WriteBytes(DesktopLink(), "a link of an earlier install");

    // Filled by the driver thread and read only after the join, so it needs no lock.
    struct Seen {
        std::wstring caption, text, checkBox, button;
        bool checkedAtOpen = false;
        DWORD answeredAt = 0;
    } seen;
    std::atomic<bool> answered{false};
    // CloseProgressWindow does not return until the dialog is answered, so a second thread has to
    // do that. If no dialog shows within 30 seconds the thread gives up and `answered` stays
    // false.
    std::thread driver([&] {
        const HWND dialog = WaitForWindow("TfrmLastChoose", "", 30000, ::GetCurrentProcessId());
        if (!dialog) return;
        seen.caption = FromUtf8(GetText(dialog));
        seen.text = dialog_->Label1->Text();
        seen.checkBox = FromUtf8(GetText(dialog_->CB2->Handle()));
        seen.button = FromUtf8(GetText(dialog_->BitBtn1->Handle()));
        seen.checkedAtOpen = IsChecked(dialog_->CB2->Handle());
        if (c.answer == DialogAnswer::OkCleared) SetChecked(dialog_->CB2->Handle(), false);
        // Taken before the answer is given, since the close handler may go on at once when it
        // arrives.
        seen.answeredAt = ::GetTickCount();
        if (c.answer == DialogAnswer::CloseBox) Close(dialog);
        else Click(dialog_->BitBtn1->Handle());
        answered = true;
    });
    const framework::CloseAction action = CloseProgressWindow();
    // Taken before the join, so that the end of the driver thread does not count as waiting time.
    const DWORD returnedAt = ::GetTickCount();
    driver.join();

    // Comes after the join for the same reason as above: a fatal assertion returns from the test,
    // and a thread not yet joined would end the program.
    ASSERT_TRUE(answered) << "the completion dialog did not show";
    EXPECT_EQ(action, framework::caHide);
    EXPECT_EQ(Session().outcome, ExitCode::Installed);
    EXPECT_TRUE(RecordedBoxes().empty());
    EXPECT_EQ(seen.caption, L"Choose follow-up operation");
    EXPECT_EQ(seen.text, L"Foo procedures have been installed successfully.");
    EXPECT_EQ(seen.checkBox, L"Run Foo procedures Immediately.");
    EXPECT_EQ(seen.button, L"OK");
    EXPECT_TRUE(seen.checkedAtOpen);
    EXPECT_TRUE(WasStarted(FirstRunProgram(), kStartWait));
    EXPECT_EQ(WasStarted(Product(), kStartWait), c.productStarted);
    const std::wstring openCommand = RegisteredOpenCommand();
    EXPECT_NE(openCommand.find(Session().worker.updaterPath), std::wstring::npos) << openCommand;
    EXPECT_TRUE(IsFile(GroupLink())) << "the shortcuts are refreshed on every success";
    EXPECT_FALSE(IsFolder(workspace_));
    const DWORD afterDialog = returnedAt - seen.answeredAt;
    if (c.shortcutPresent) {
        EXPECT_LT(afterDialog, 3000u) << "a link at the first test means no wait";
    } else {
        // The half second below ten leaves room for the coarse tick count.
        EXPECT_GE(afterDialog, 9500u) << "without a link the wait runs its ten seconds";
    }
}

// The names become part of the test names, so they must be unique and contain no spaces. Three of
// the four cases have no link beforehand, and each of those takes the ten seconds of the wait.
INSTANTIATE_TEST_SUITE_P(
    DialogAnswers, CompletionSuccess,
    ::testing::Values(SuccessCase{"OkWithTheBoxChecked", DialogAnswer::OkChecked, true, false},
                      SuccessCase{"OkWithTheBoxCleared", DialogAnswer::OkCleared, false, false},
                      SuccessCase{"ClosedByItsCloseBox", DialogAnswer::CloseBox, false, false},
                      SuccessCase{"ShortcutAlreadyThere", DialogAnswer::OkChecked, true, true}),
    [](const ::testing::TestParamInfo<SuccessCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace norix::testing
