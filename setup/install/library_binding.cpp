#include "setup/install/library_binding.h"

#include <memory>
#include <string>

#include "setup/framework/library_loading.h"

namespace norix::setup {

namespace {

// GetProcAddress answers with a generic function pointer; the export's real type comes from the library's header.
template <typename Function>
Function ResolveExport(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

LibraryBinding::LibraryBinding(const std::wstring& libraryPath) {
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

LibraryBinding::~LibraryBinding() { Unload(); }

void LibraryBinding::Unload() {
    compressFile_ = nullptr;
    unCompressFile_ = nullptr;
    library_.Reset();
}

bool LibraryBinding::ExtractArchive(const std::wstring& archivePath, const std::wstring& destination, WorkerStop stop,
                                    ExtractFailure* failureOut, DecodeRoute route) {
    ExtractFailure unused;
    return ExtractArchiveWith(unCompressFile_, archivePath, destination, stop, route,
                              failureOut != nullptr ? *failureOut : unused);
}

}  // namespace norix::setup
