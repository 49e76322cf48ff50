// Shows each of the setup's three windows with the texts of the system
// locale's language file and saves a picture of it, for a person to compare
// with the design: nxui_screenshots <folder> <tag> writes
// <folder>\<window>-<tag>.bmp. Exits 1 when a picture could not be taken or
// does not show what the window must (picture_checks.h).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/common/message_catalogue.h"
#include "setup/framework/application.h"
#include "setup/install/install_session.h"
#include "setup/ui/branded_text.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"
#include "setup/ui/untSetPath.h"
#include "tests/gui/driver/gui_driver.h"
#include "tests/gui/ui/picture_checks.h"
#include "tests/gui/ui/ui_test_support.h"

using namespace norix::setup;

namespace {

void Settle(DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
        framework::App().ProcessMessages();
        ::Sleep(10);
    }
}

// Saves the picture and checks in it what a broken window would change.
bool Shoot(framework::Form& form, const std::string& file) {
    form.Show();
    ::SetForegroundWindow(form.Handle());
    Settle(700);
    RECT area{};
    ::GetWindowRect(form.Handle(), &area);
    const norix::testing::ScreenPicture picture = norix::testing::CaptureScreenArea(area);
    const bool saved = norix::testing::SavePicture(picture, file);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", file.c_str());
    const std::vector<std::string> problems = norix::testing::PictureProblems(form.Handle(), picture);
    for (const std::string& problem : problems) std::printf("FAILED %s: %s\n", file.c_str(), problem.c_str());
    form.Hide();
    Settle(100);
    return saved && problems.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: nxui_screenshots <folder> <tag>\n");
        return 1;
    }
    const std::string prefix = std::string(argv[1]) + "\\";
    const std::string tag = argv[2];

    // The catalogue is read from a workspace of this program's own.
    const std::wstring workspace = norix::testing::FromUtf8("C:\\nxui_screenshots_" + tag + "\\");
    norix::testing::RemoveTree(workspace);
    ::CreateDirectoryW(workspace.c_str(), nullptr);
    for (const wchar_t* file : {L"0x0804.ini", L"0x0404.ini", L"0x0809.ini"}) {
        ::CopyFileW((norix::testing::ProgramFolder() + L"..\\lang\\" + file).c_str(), (workspace + file).c_str(), FALSE);
    }
    InstallSession session;
    session.UseWorkspace(workspace);
    session.product.brandName = L"NORIX";
    session.product.mainExeName = L"NORIX.EXE";
    framework::App().Initialize();

    bool ok = true;
    {
        TfrmSetPath dialog;
        ok &= Shoot(dialog, prefix + "frmSetPath-" + tag + ".bmp");
    }
    {
        TfrmMain progress([](ProgressView& view) {
            view.SetStepText(GetMessageText(Messages, MessageId::Decompressing));
            view.SetFileText(L"bin\\First.exe");
            view.SetProgressMax(200);
            view.SetProgressPosition(120);
        });
        ok &= Shoot(progress, prefix + "frmMain-" + tag + ".bmp");
    }
    {
        TfrmLastChoose completion;
        completion.SetCaption(GetMessageText(Messages, MessageId::FollowUpCaption));
        completion.Label1->SetText(BrandedMessage(MessageId::Installed));
        completion.CB2->SetText(BrandedMessage(MessageId::RunProductNow));
        completion.BitBtn1->SetText(GetMessageText(Messages, MessageId::FollowUpOk));
        ok &= Shoot(completion, prefix + "frmLastChoose-" + tag + ".bmp");
    }
    ForgetMessageCatalogue();
    norix::testing::RemoveTree(workspace);
    return ok ? 0 : 1;
}
