/*
 * Loads the library from the folder of the running program and binds its exports by name.
 * Construction reports no failure: after a failed load the function pointers stay null, so callers
 * check Loaded() and the pointers first. The pointers are valid only while this object lives,
 * because its destructor frees the module.
 */
#include "norixcpr_library.h"

namespace norix::testing {

namespace {

std::string FolderOfThisProgram() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Keeps the trailing separator so that a file name can follow. Without a separator npos + 1 is
    // 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

NorixcprLibrary::NorixcprLibrary() : path_(FolderOfThisProgram() + "norixcpr.dll") {
    module_ = LoadLibraryA(path_.c_str());
    if (module_ == nullptr) return;
    buffCompressToBuff = Resolve<BuffCompressToBuffFunction>(module_, "BuffCompressToBuff");
    buffDecompressToBuff = Resolve<BuffDecompressToBuffFunction>(module_, "BuffDecompressToBuff");
    compressFile = Resolve<CompressFileFunction>(module_, "CompressFile");
    unCompressFile = Resolve<UnCompressFileFunction>(module_, "UnCompressFile");
}

NorixcprLibrary::~NorixcprLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
}

}  // namespace norix::testing
