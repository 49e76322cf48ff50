#include "setup/install/compress.h"

namespace {

// GetProcAddress answers with a generic function pointer; the export's real type comes from the library's header.
template <typename Function>
Function ResolveExport(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

CCompress::CCompress(const std::string& libraryPath) {
    try {
        library_.Reset(::LoadLibraryA(libraryPath.c_str()));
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
