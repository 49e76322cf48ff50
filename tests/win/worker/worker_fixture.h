// What the worker and completion tests share: a folder of their own on drive C:
// with a workspace (holding the English language file and the product archive)
// and an empty install folder, the library loaded as the session's library,
// archives built from named members, and the worker run to its end.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_view.h"
#include "test_files.h"
#include "tests/support/record_archive.h"

namespace norix::testing {

using Member = ArchiveMember;

// The compressed archive of the members, as the product archive and every
// directory archive are stored.
inline std::string DirArchive(const std::vector<Member>& members) { return ArchiveText(members); }

// The product archive as shipped: Uninstall.exe, NORIX.exe and the directory
// archives bin, locale, skin, sound and update (update holding locale.dir).
std::vector<Member> ShippedProduct();
// bin.dir's default.inf as shipped.
extern const char kProductProfile[];
// skin.dir's default.inf: a skin description without a [brimset] section.
extern const char kSkinProfile[];

// The Windows folder's selfhood.exe, where the worker copies the updater.
std::wstring WindowsUpdaterPath();

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The workspace with the English language file, and the library loaded from
    // the test's folder as the session's library: made anew after a close
    // handler has removed them.
    void PrepareWorkspace();
    // The product archive in the workspace.
    void WriteProductArchive(const std::vector<Member>& members);
    // Starts the worker and waits until its thread has ended.
    void RunWorker();

    ScratchFolder root_;     // the test's own folder
    std::wstring workspace_;  // the session's workspaceDir
    std::wstring install_;    // the session's product.installDir
    RecordingView view_;
};

}  // namespace norix::testing
