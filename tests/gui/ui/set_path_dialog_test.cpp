// The install path dialog driven through its window as a user would: text
// typed into the edit box, OK clicked, the real message boxes read and
// answered from a second thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_bounds.h"
#include "setup/framework/application.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_session.h"
#include "setup/ui/folder_chain.h"
#include "setup/ui/install_space.h"
#include "setup/ui/product_running.h"
#include "setup/ui/untSetPath.h"
#include "tests/gui/driver/gui_driver.h"
#include "tests/gui/ui/running_program.h"
#include "tests/gui/ui/ui_test_support.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

const char kCaption[] = "Foo Installation";

// Compared as a whole, so a list of expected boxes checks their number, order and wording at once.
struct Box {
    std::string caption;
    std::string text;
    bool operator==(const Box& other) const { return caption == other.caption && text == other.text; }
};

// GoogleTest finds this overload through the namespace of Box and uses it to print boxes in
// failure messages, so the two must stay in the same namespace.
void PrintTo(const Box& box, std::ostream* out) {
    *out << "[" << Escape(box.caption) << "] " << Escape(box.text);
}

// What one run of the dialog left behind. While `found` is false the script never ran, so the
// tests assert it before they look at the rest; `cancelOutcome` is compared only after a cancelled
// run.
struct Outcome {
    bool found = false;
    int result = -1;
    std::string editText;
    std::vector<Box> boxes;
    ExitCode cancelOutcome = ExitCode::Installed;
};

// Waits for the next message box, notes it and answers it.
bool AnswerNextBox(const std::string& answer, std::vector<Box>& seen, DWORD timeoutMs = 10000) {
    MessageBoxInfo box;
    // Limited to this process, so that a message box of another program is neither noted nor
    // answered.
    if (!WaitForMessageBox(box, timeoutMs, ::GetCurrentProcessId())) return false;
    seen.push_back({box.caption, box.text});
    AnswerMessageBox(box, answer);
    // Without this wait the next call could find the same box again and note it twice.
    WaitUntilGone(box.handle, 5000);
    return true;
}

void ClickButton(HWND dialog, const std::string& caption) { Click(FindControl(dialog, "Button", caption)); }

// Types `typed`, clicks OK and answers the boxes that follow with `answers`,
// one each; a box beyond those is noted too.
Outcome TypeAndConfirm(const std::string& typed, const std::vector<std::string>& answers) {
    TfrmSetPath dialog;
    Outcome outcome;
    // The script runs on a second thread while this one sits in the modal loop. RunModalDriven
    // joins that thread before it returns, so the boxes can be read afterwards without a lock.
    outcome.result = RunModalDriven(
        dialog, "TfrmSetPath", kCaption,
        [&](HWND window) {
            SetText(FindControl(window, "Edit", ""), typed);
            ClickButton(window, "OK");
            for (const std::string& answer : answers) {
                // When an expected box does not come, the script stops here. The list is then
                // shorter than expected, and RunModalDriven closes what is still open.
                if (!AnswerNextBox(answer, outcome.boxes)) return;
            }
            // Looks briefly for one box too many; if there is one, it makes the list longer than
            // expected. A run without such a box waits up to 700 ms here.
            AnswerNextBox("OK", outcome.boxes, 700);
        },
        &outcome.found);
    outcome.editText = ToUtf8(dialog.edtPath->Text());
    outcome.cancelOutcome = dialog.CancelOutcome();
    return outcome;
}

Box Question(const std::string& path) { return {"Question", "Create " + path + "? (" + path + ")"}; }
const Box kCreateFailed{"Error", "Create directory failed!"};
// The fixture's message 3 writes the brand as "norix" and as "NORIX"; both must come out as Foo.
const Box kProductRunning{"Error", "Foo is running; close Foo first"};
const Box kUpdaterRunning{"Error", "the Foo updater is running"};

TEST(SetPathDialog, ShowsBrandedCaptionsAndInitialFolder) {
    struct Case {
        LCID locale;
        const char* caption;
        const char* label;
        const char* ok;
        const char* cancel;
    };
    const Case cases[] = {
        {0x0409, "Foo Installation", "Please select a folder to install", "OK", "Cancel"},
        // Foo安装程序, 选择安装目录, 确定, 取消
        {0x0804, "Foo\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2", "\xd1\xa1\xd4\xf1\xb0\xb2\xd7\xb0\xc4\xbf\xc2\xbc",
         "\xc8\xb7\xb6\xa8", "\xc8\xa1\xcf\xfb"},
        // Foo安裝程式, 選擇安裝目錄, 確定, 取消 (stored as GBK too)
        {0x0404, "Foo\xb0\xb2\xd1\x62\xb3\xcc\xca\xbd", "\xdf\x78\x93\xf1\xb0\xb2\xd1\x62\xc4\xbf\xe4\x9b",
         "\xb4\x5f\xb6\xa8", "\xc8\xa1\xcf\xfb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        SetupState state = SetupState::Shipped(c.locale, L"Foo");
        // The texts are compared straight after construction, so the locale, brand and language
        // files must be in place before this line.
        TfrmSetPath dialog;
        // Decoded from GBK whatever the system's code page.
        EXPECT_EQ(dialog.Caption(), FromGbk(c.caption));
        EXPECT_EQ(dialog.Label1->Text(), FromGbk(c.label));
        EXPECT_EQ(dialog.BitBtn1->Text(), FromGbk(c.ok));
        EXPECT_EQ(dialog.BitBtn2->Text(), FromGbk(c.cancel));
        EXPECT_EQ(dialog.BitBtn3->Text(), L"...");
        // The initial folder is the same in all three cases, whatever the locale or the brand.
        EXPECT_EQ(dialog.edtPath->Text(), L"C:\\\u7f51\u7edc\u7535\u8bdd\\");
    }
}

TEST(SetPathDialog, BrandReplacesEveryNorixWhateverItsCase) {
    SetupState state = SetupState::Fixture(L"Foo");
    TfrmSetPath dialog;
    // The fixture writes this caption with "NORIX"; its spellings "norix" and "Norix" are covered
    // by the tests that compare the boxes for a running product and updater.
    EXPECT_EQ(dialog.Caption(), L"Foo Installation");
}

TEST(SetPathDialog, LaysOutControlsAsDesigned) {
    SetupState state = SetupState::Fixture();
    TfrmSetPath dialog;
    ExpectClientSize(dialog.Handle(), 386, 210);
    // Each entry gives left, top, width and height: Panel1 with 0, 0, 386, 210 fills the client
    // area checked above.
    ExpectLayout({
        {dialog.Panel1, {0, 0, 386, 210}},    {dialog.Label1, {16, 40, 185, 13}},
        {dialog.edtPath, {16, 80, 321, 20}},  {dialog.BitBtn3, {345, 80, 26, 22}},
        {dialog.Panel2, {2, 167, 382, 41}},   {dialog.BitBtn1, {78, 9, 75, 25}},
        {dialog.BitBtn2, {230, 9, 75, 25}},
    });
    const LONG_PTR style = ::GetWindowLongPtrW(dialog.Handle(), GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    // Tab order: the browse button, OK, Cancel, then the edit box.
    HWND order[] = {dialog.BitBtn3->Handle(), dialog.BitBtn1->Handle(), dialog.BitBtn2->Handle(),
                    dialog.edtPath->Handle()};
    // Four controls make three steps, so the loop ends one short of the array's end and `order[i +
    // 1]` stays inside it.
    for (size_t i = 0; i + 1 < sizeof order / sizeof order[0]; ++i) {
        EXPECT_EQ(::GetNextDlgTabItem(dialog.Handle(), order[i], FALSE), order[i + 1]) << i;
    }
}

TEST(SetPathDialog, NormalisesTheTypedFolderAndCreatesItOnRequest) {
    SetupState state = SetupState::Fixture();
    ScratchRoot root;
    const std::string r = root.Path();
    // `answers` holds one button for each box expected in `boxes`, in the same order. `editText`
    // is what the edit box holds after the run, and the last two lists name paths that must, or
    // must not, be folders by then.
    struct Case {
        const char* name;
        std::string prepare;  // "dir": the root exists; "file": and holds a file F
        std::string typed;
        std::vector<std::string> answers;
        std::vector<Box> boxes;
        std::string editText;
        int result;
        std::vector<std::string> foldersAfter;
        std::vector<std::string> missingAfter;
    };
    // The edit box shows the normalised path: blanks at both ends go and a closing backslash is
    // added, so r\A\B becomes r\A\B\. A doubled separator stays in the text and in the question,
    // yet the folders made are plain A and A\B. Text of blanks only becomes empty and brings no
    // box.
    const Case cases[] = {
        {"blanks around an existing folder", "dir", "  \t" + r + " \t ", {}, {}, r + "\\", framework::mrOk, {r}, {}},
        {"two missing levels and no backslash", "", r + "\\A\\B", {"Yes"}, {Question(r + "\\A\\B\\")},
         r + "\\A\\B\\", framework::mrOk, {r, r + "\\A", r + "\\A\\B"}, {}},
        {"doubled separator", "", r + "\\A\\\\B\\", {"Yes"}, {Question(r + "\\A\\\\B\\")}, r + "\\A\\\\B\\",
         framework::mrOk, {r + "\\A", r + "\\A\\B"}, {}},
        {"No to the question", "", r + "\\A", {"No"}, {Question(r + "\\A\\")}, r + "\\A\\", framework::mrCancel,
         {}, {r}},
        {"a level that is a file", "file", r + "\\F\\G\\", {"Yes", "OK"},
         {Question(r + "\\F\\G\\"), kCreateFailed}, r + "\\F\\G\\", framework::mrCancel, {r}, {r + "\\F\\G"}},
        {"blanks only", "", " \t  ", {}, {}, "", framework::mrCancel, {}, {r}},
        {"a relative name", "", "nxui_relative_folder", {"Yes", "OK"},
         {Question("nxui_relative_folder\\"), kCreateFailed}, "nxui_relative_folder\\", framework::mrCancel, {},
         {"nxui_relative_folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without the root. A folder left by the case before would already
        // exist, and the dialog would not ask whether to create it.
        RemoveTree(FromUtf8(r));
        if (!c.prepare.empty()) {
            ASSERT_TRUE(::CreateDirectoryW(FromUtf8(r).c_str(), nullptr));
        }
        if (c.prepare == "file") {
            // Opened without sharing, so the handle must be closed before the dialog meets the
            // file; it goes at the end of this block.
            framework::FileHandle file(::CreateFileW(FromUtf8(r + "\\F").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(file);
        }
        const Outcome outcome = TypeAndConfirm(c.typed, c.answers);
        ASSERT_TRUE(outcome.found);
        EXPECT_EQ(outcome.boxes, c.boxes);
        EXPECT_EQ(outcome.editText, c.editText);
        EXPECT_EQ(outcome.result, c.result);
        // A dialog still open when its script ends is closed by RunModalDriven, and that counts as
        // a cancel too. The cancel outcome then tells why the user gave up.
        if (outcome.result == framework::mrCancel) {
            // Given up at a folder that cannot be created, or plainly cancelled.
            const bool createFailed = !c.boxes.empty() && c.boxes.back() == kCreateFailed;
            EXPECT_EQ(outcome.cancelOutcome, createFailed ? ExitCode::InstallFolderUnusable : ExitCode::Cancelled);
        }
        for (const std::string& folder : c.foldersAfter) EXPECT_TRUE(IsFolder(FromUtf8(folder))) << folder;
        for (const std::string& path : c.missingAfter) EXPECT_FALSE(IsFolder(FromUtf8(path))) << path;
        // A relative name leads to the current directory, outside the scratch root, so the root's
        // clean-up would not reach it.
        RemoveTree(L"nxui_relative_folder");
    }
}

// A drive without room for the install is refused before any folder is
// made, with both sizes; what fits, and a setup whose needs are unknown, go on.
TEST(SetPathDialog, RefusesADriveWithoutRoomForTheInstall) {
    SetupState state = SetupState::Fixture();
    ScratchRoot root;
    const std::string folder = root.Path() + "\\A";
    ULARGE_INTEGER available{};
    ASSERT_TRUE(::GetDiskFreeSpaceExW(L"C:\\", &available, nullptr, nullptr));
    // 2^40 bytes, one TiB, above what is free now, so the need stays out of reach even if some
    // space is freed while the test runs.
    const std::uint64_t kTooMuch = available.QuadPart + (std::uint64_t{1} << 40);
    struct Case {
        const char* name;
        std::uint64_t needed;
        bool refused;
    };
    for (const Case& c : {Case{"more than the drive has free", kTooMuch, true}, Case{"what fits", 1, false},
                          Case{"needs that the profile does not tell", 0, false}}) {
        SCOPED_TRACE(c.name);
        RemoveTree(FromUtf8(root.Path()));
        // The session is shared by the whole program. The value goes back to 0 right after the
        // run, before an assertion can leave the test and pass it on to the next one.
        Session().profile.installSpaceNeeded = c.needed;
        // The folder does not exist, so an install that may go on is asked about its creation and
        // needs a Yes. A refused one shows the error in place of that question, which is why
        // exactly one box is expected either way.
        const Outcome outcome = TypeAndConfirm(folder, c.refused ? std::vector<std::string>{"OK"}
                                                                 : std::vector<std::string>{"Yes"});
        Session().profile.installSpaceNeeded = 0;
        ASSERT_TRUE(outcome.found);
        ASSERT_EQ(outcome.boxes.size(), 1u);
        if (!c.refused) {
            EXPECT_EQ(outcome.boxes[0], Question(folder + "\\"));
            EXPECT_EQ(outcome.result, framework::mrOk);
            continue;
        }
        // The free space may change between the reading above and the dialog's own, so only the
        // text before and after that number is compared.
        const std::string expected = "There is not enough free space on the drive: the install needs " +
                                     ToUtf8(ByteSizeText(kTooMuch, true)) + ", and only ";
        EXPECT_EQ(outcome.boxes[0].caption, "Error");
        EXPECT_EQ(outcome.boxes[0].text.substr(0, expected.size()), expected);
        const std::string ending = " are free.";
        EXPECT_EQ(outcome.boxes[0].text.substr(outcome.boxes[0].text.size() - ending.size()), ending);
        EXPECT_EQ(outcome.result, framework::mrCancel);
        EXPECT_EQ(outcome.cancelOutcome, ExitCode::InstallFolderUnusable);
        // The root was removed before the run, so it would be the first folder made on the way to
        // A.
        EXPECT_FALSE(IsFolder(FromUtf8(root.Path()))) << "no folder is made for a refused install";
    }
}

// Sizes in tenths of the largest unit below them: what is needed rounded up,
// what is free rounded down, and only plain decimal counts from the profile.
TEST(SetPathDialog, SizesAreShownRoundedTowardsCaution) {
    const std::uint64_t kMiB = 1 << 20;
    struct Case {
        std::uint64_t bytes;
        const wchar_t* up;
        const wchar_t* down;
    };
    // 241 MB and one byte give 241.1 when rounded up and 241.0 when rounded down. A single byte is
    // 0.1 KB needed but 0.0 KB free, while 1536 bytes are exactly 1.5 KB and read the same both
    // ways.
    const Case cases[] = {
        {0, L"0.0 KB", L"0.0 KB"},
        {1, L"0.1 KB", L"0.0 KB"},
        {1536, L"1.5 KB", L"1.5 KB"},
        {kMiB, L"1.0 MB", L"1.0 MB"},
        {241 * kMiB + 1, L"241.1 MB", L"241.0 MB"},
        {5 * 1024 * kMiB, L"5.0 GB", L"5.0 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteSizeText(c.bytes, true), c.up) << c.bytes;
        EXPECT_EQ(ByteSizeText(c.bytes, false), c.down) << c.bytes;
    }
    EXPECT_EQ(ParseByteCount(L"252706816"), 252706816u);
    // A refused count gives 0, the value the dialog takes as needs unknown. The twenty-digit
    // number is refused although it would fit into 64 bits.
    for (const wchar_t* bad : {L"", L"-1", L"12a", L" 12", L"12345678901234567890"}) {
        EXPECT_EQ(ParseByteCount(bad), 0u) << bad;
    }
}

TEST(SetPathDialog, RefusesWhileTheProductRuns) {
    SetupState state = SetupState::Fixture();
    ScratchRoot root;
    ASSERT_TRUE(::CreateDirectoryW(FromUtf8(root.Path()).c_str(), nullptr));
    // The session's name is NORIX.EXE, so the second spelling shows that case does not matter.
    for (const char* exeName : {"NORIX.EXE", "norix.exe"}) {
        SCOPED_TRACE(exeName);
        RunningStandIn product(root / "bin", exeName);
        ASSERT_TRUE(product.Started());
        const Outcome outcome = TypeAndConfirm(root.Path(), {"OK"});
        EXPECT_EQ(outcome.boxes, std::vector<Box>{kProductRunning});
        EXPECT_EQ(outcome.result, framework::mrCancel);
        // The user gives up at the running product: the setup's exit code says so.
        EXPECT_EQ(outcome.cancelOutcome, ExitCode::ProductRunning);
    }
}

TEST(SetPathDialog, NeverTakesTheSystemProcessForTheProduct) {
    SetupState state = SetupState::Fixture();
    ScratchRoot root;
    ASSERT_TRUE(::CreateDirectoryW(FromUtf8(root.Path()).c_str(), nullptr));
    Session().product.mainExeName = L"SYSTEM";
    {
        // Only the exact name "System" is passed over; another spelling is the product.
        RunningStandIn product(root / "lower", "system");
        ASSERT_TRUE(product.Started());
        EXPECT_EQ(TypeAndConfirm(root.Path(), {"OK"}).boxes, std::vector<Box>{kProductRunning});
    }
    RunningStandIn system(root / "upper", "System");
    ASSERT_TRUE(system.Started());
    const Outcome outcome = TypeAndConfirm(root.Path(), {});
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(outcome.result, framework::mrOk);
}

// The rules work on characters: 乗 is 81 5C in GBK, whose second byte the
// byte rules took for a backslash, and Cyrillic lies outside code page 1252.
TEST(SetPathDialog, FolderChainWorksOnCharacters) {
    ScratchRoot root;
    const std::wstring base = FromUtf8(root.Path());
    const std::wstring typed = L" " + base + L"\\\u4e57\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b \t";
    const std::wstring path = NormaliseInstallPath(typed);
    EXPECT_EQ(path, base + L"\\\u4e57\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b\\");
    ASSERT_TRUE(CreateFolderChain(path));
    // Exactly one name may appear at this level: a split inside the character would have left a
    // different or a further folder.
    EXPECT_EQ(NamesIn(base + L"\\"), std::vector<std::wstring>{L"\u4e57"});
    EXPECT_EQ(NamesIn(base + L"\\\u4e57\\"),
              std::vector<std::wstring>{L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b"});
}

// A share's server and name are its root: they are never created as folders
// of the current drive, where "\\server" alone would lead.
TEST(SetPathDialog, FolderChainOfAShareCreatesNothingOnTheCurrentDrive) {
    // A single leading backslash means the root of the current drive. This is the folder that
    // would appear if the server's name were treated as an ordinary level.
    const std::wstring strayFolder = L"\\norix-no-server";
    EXPECT_FALSE(CreateFolderChain(L"\\\\norix-no-server\\share\\new\\"));
    EXPECT_FALSE(framework::DirectoryExists(strayFolder));
    // Deepest level first, because RemoveDirectoryW removes only empty folders. This clears up
    // after a failed expectation, so that a stray folder does not fail the next run.
    for (const wchar_t* level : {L"\\norix-no-server\\share\\new", L"\\norix-no-server\\share", L"\\norix-no-server"}) {
        ::RemoveDirectoryW(level);
    }
}

TEST(SetPathDialog, TheSetupsOwnProcessIsNeverTheProduct) {
    SetupState state = SetupState::Fixture();
    ScratchRoot root;
    ASSERT_TRUE(::CreateDirectoryW(FromUtf8(root.Path()).c_str(), nullptr));
    // This test program stands for a setup saved under the brand's executable name.
    const std::string ownPath = ToUtf8(framework::App().ExeName());
    // Keeps what follows the last backslash. Without one, npos + 1 wraps to 0 and the whole text
    // is kept.
    const std::string ownName = ownPath.substr(ownPath.find_last_of('\\') + 1);
    Session().product.mainExeName = framework::UpperCase(FromUtf8(ownName));
    EXPECT_FALSE(IsProductRunning()) << "the setup took itself for the running product";
    EXPECT_EQ(TypeAndConfirm(root.Path(), {}).result, framework::mrOk);

    // The same file name in another process must count, which shows that the setup is passed over
    // as a process and not by its name.
    RunningStandIn product(root / "bin", ownName);
    ASSERT_TRUE(product.Started());
    EXPECT_TRUE(IsProductRunning()) << "another program of that name is the product";
}

TEST(SetPathDialog, RefusesWhileTheUpdaterHoldsItsMutexAndGoesOnAfterwards) {
    SetupState state = SetupState::Fixture(L"Foo");
    ScratchRoot root;
    ASSERT_TRUE(::CreateDirectoryW(FromUtf8(root.Path()).c_str(), nullptr));
    // The executable's name has nothing to do with the product's; what stops the dialog is the
    // mutex, whose name begins with the brand Foo.
    RunningStandIn updater(root / "win", "selfhood.exe", "FooUpdate20070927CreatedByKestov");
    ASSERT_TRUE(updater.Started());
    // The script must not click OK before the mutex exists, or the dialog would find no updater
    // and go on.
    ASSERT_TRUE(WaitForMutex("FooUpdate20070927CreatedByKestov", 10000));

    TfrmSetPath dialog;
    std::vector<Box> boxes;
    bool closedAfterUpdaterEnded = false;
    const int result = RunModalDriven(dialog, "TfrmSetPath", kCaption, [&](HWND window) {
        SetText(FindControl(window, "Edit", ""), root.Path());
        ClickButton(window, "OK");
        if (!AnswerNextBox("OK", boxes)) return;
        // Windows removes a mutex with its last handle. End waits for the process to go, so the
        // second OK, given to the same open dialog, finds the mutex gone.
        updater.End();
        ClickButton(window, "OK");
        // Waiting inside the script shows that the dialog closed by itself. After the script,
        // RunModalDriven would close it anyway, but as a cancel.
        closedAfterUpdaterEnded = WaitUntilGone(window, 10000);
    });
    EXPECT_EQ(boxes, std::vector<Box>{kUpdaterRunning});
    EXPECT_TRUE(closedAfterUpdaterEnded);
    EXPECT_EQ(result, framework::mrOk);
    // The probe mutex is not kept: once the dialog is done, nobody holds one.
    framework::KernelHandle probe(::OpenMutexW(SYNCHRONIZE, FALSE, L"FooUpdate20070927CreatedByKestov"));
    EXPECT_FALSE(probe);
}

TEST(SetPathDialog, CancelAndTheCloseBoxGiveCancel) {
    SetupState state = SetupState::Fixture();
    for (bool useCloseBox : {false, true}) {
        SCOPED_TRACE(useCloseBox ? "close box" : "Cancel");
        TfrmSetPath dialog;
        bool gone = false;
        const int result = RunModalDriven(dialog, "TfrmSetPath", kCaption, [&](HWND window) {
            if (useCloseBox) {
                Close(window);
            } else {
                ClickButton(window, "Cancel");
            }
            // Checked before the script ends, so that the window goes through this click or close
            // and not through the later clean-up.
            gone = WaitUntilGone(window, 10000);
        });
        EXPECT_TRUE(gone);
        EXPECT_EQ(result, framework::mrCancel);
        // Nothing was refused before the cancel, so the outcome is the plain one and not that of a
        // running product or an unusable folder.
        EXPECT_EQ(dialog.CancelOutcome(), ExitCode::Cancelled);
    }
}

}  // namespace
}  // namespace norix::testing
