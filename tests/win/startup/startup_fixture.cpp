/*
 * Puts the setup's program-wide session into a known state before each test and clears it again
 * afterwards, and builds payload bytes for the tests. The locale seam is a plain function pointer,
 * so the chosen locale lives in a file-level variable that SetSystemLocale changes and
 * ChosenLocale returns.
 */
#include "startup_fixture.h"

#include <fstream>
#include <iterator>

#include "setup/common/message_catalogue.h"
#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "setup/install/install_session.h"
#include "setup/install/library_binding.h"
#include "setup/startup/payload_workspace.h"
#include "setup/startup/startup_sequence.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

LCID CurrentLocale = 1033;

LCID WINAPI ChosenLocale() { return CurrentLocale; }

}  // namespace

void SetSystemLocale(LCID locale) { CurrentLocale = locale; }

std::string LengthField(std::uint32_t length) {
    std::string field(4, '\0');
    // The lowest byte goes first: 258 (0x0102) becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) field[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return field;
}

// Each length follows its member, so {"a", "bc", "", ""} gives two zero lengths, then "bc", 2,
// "a", 1 and the marker.
std::string PayloadOf(const std::array<std::string, 4>& members) {
    std::string payload;
    for (int index = 3; index >= 0; --index) {
        payload += members[index];
        payload += LengthField(static_cast<std::uint32_t>(members[index].size()));
    }
    return payload + "norix";
}

void StartupTest::SetUp() {
    boxes_ = std::make_unique<MessageBoxRecorder>();
    CurrentLocale = 1033;
    framework::SystemDefaultLocale = &ChosenLocale;
    Session().library.reset();
    ForgetMessageCatalogue();
    Session().UseWorkspace(kWorkspaceFolder);
    Session().product.brandName.clear();
    Session().product.mainExeName.clear();
    for (auto& length : Session().payloadMemberLengths) length = 0;
    RemoveTree(Session().workspaceDir);
    ASSERT_TRUE(IsFolder(scratch_.Path())) << scratch_.Path();
}

void StartupTest::TearDown() {
    Session().library.reset();
    ForgetMessageCatalogue();
    RemoveTree(kWorkspaceFolder);
    boxes_.reset();
    framework::SystemDefaultLocale = &::GetSystemDefaultLCID;
}

}  // namespace norix::testing
