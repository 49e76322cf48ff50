// norixcpr.dll loaded by full path from the test program's folder, its four
// exports resolved by name, as the setup binds it.
#pragma once

#include <windows.h>

#include <string>

#include "codec/exports/norixcpr_api.h"

namespace norix::testing {

class NorixcprLibrary {
public:
    NorixcprLibrary();
    ~NorixcprLibrary();
    NorixcprLibrary(const NorixcprLibrary&) = delete;
    NorixcprLibrary& operator=(const NorixcprLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    const std::string& Path() const { return path_; }

    BuffCompressToBuffFunction buffCompressToBuff = nullptr;
    BuffDecompressToBuffFunction buffDecompressToBuff = nullptr;
    CompressFileFunction compressFile = nullptr;
    UnCompressFileFunction unCompressFile = nullptr;

private:
    std::string path_;
    HMODULE module_ = nullptr;
};

}  // namespace norix::testing
