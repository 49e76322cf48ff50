#include "setup/install/compress.h"

#include <memory>
#include <string>

#include "setup/common/clear_folder.h"
#include "setup/common/program_state.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/library_loading.h"
#include "setup/install/install_journal.h"

namespace norix::setup {

namespace {

// GetProcAddress answers with a generic function pointer; the export's real type comes from the library's header.
template <typename Function>
Function ResolveExport(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

CCompress::CCompress(const std::wstring& libraryPath) {
    try {
        // Only the file at the full path: a bare name would be searched for.
        library_.Reset(framework::LoadLibraryByFullPath(libraryPath));
        if (!library_) return;
        compressFile_ = ResolveExport<CompressFileFunction>(library_.Get(), "CompressFile");
        unCompressFile_ = ResolveExport<UnCompressFileFunction>(library_.Get(), "UnCompressFile");
        if (compressFile_ == nullptr || unCompressFile_ == nullptr) Unload();
    } catch (...) {
        Unload();
    }
}

CCompress::~CCompress() { Unload(); }

void CCompress::Unload() {
    compressFile_ = nullptr;
    unCompressFile_ = nullptr;
    library_.Reset();
}

bool CCompress::ExtractArchive(const std::wstring& archivePath, const std::wstring& destination, WorkerStop stop,
                               ExtractFailure* failureOut, DecodeRoute route) {
    ExtractFailure unused;
    return ExtractArchiveWith(unCompressFile_, archivePath, destination, stop, route,
                              failureOut != nullptr ? *failureOut : unused);
}

std::unique_ptr<CCompress> TheCompressor;

void ReleaseWorkspace() {
    TheCompressor.reset();
    try {
        const JournalResult undone = RollBackInstall();
        if (!framework::FolderEntry(WorkspaceDir).IsPrivate()) return;
        // A journal that could not put everything back stays for the next
        // run, which tries again before anything else.
        ClearFolder(WorkspaceDir, undone.complete ? L"" : kInstallJournalName);
        ::RemoveDirectoryW(WorkspaceDir.c_str());
    } catch (...) {
        // What cannot be removed stays; the setup is ending either way.
    }
}

}  // namespace norix::setup
