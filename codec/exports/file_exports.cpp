#include <sys/stat.h>

#include <cstdio>

#include "codec/exports/codec_file.h"
#include "codec/exports/norixcpr_api.h"
#include "codec/parallel/parallel_adapters.h"

using namespace norix::codec;

namespace {

bool IsExistingFile(const char* path) {
    if (path == nullptr) return false;
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

constexpr std::size_t kFileStreamBuffer = 64 * 1024;

void CloseIfOpen(std::FILE* file) {
    if (file != nullptr) std::fclose(file);
}

// Opens both files as the file exports do; nothing is created unless the
// source could be opened.
bool OpenPair(const char* sourcePath, const char* destinationPath, std::FILE** source,
              std::FILE** destination) {
    if (!IsExistingFile(sourcePath) || destinationPath == nullptr) return false;
    *source = std::fopen(sourcePath, "rb");
    if (*source == nullptr) return false;
    *destination = std::fopen(destinationPath, "wb");
    if (*destination == nullptr) {
        std::fclose(*source);
        *source = nullptr;
        return false;
    }
    // The C runtime's buffers are a few KB: the codec's 5000-byte pieces
    // would each cost a system call or two, and a system call costs far more
    // under Wine than the bytes it moves. Without a larger buffer the
    // runtime's own serves, so a failure here changes nothing else.
    std::setvbuf(*source, nullptr, _IOFBF, kFileStreamBuffer);
    std::setvbuf(*destination, nullptr, _IOFBF, kFileStreamBuffer);
    return true;
}

}  // namespace

extern "C" bool NORIXCPR_CALL CompressFile(const char* sourcePath, const char* destinationPath) {
    std::FILE* source = nullptr;
    std::FILE* destination = nullptr;
    if (!OpenPair(sourcePath, destinationPath, &source, &destination)) return false;
    const bool ok = CompressFileStream(source, destination) == CodecOk;
    CloseIfOpen(source);
    CloseIfOpen(destination);
    return ok;
}

extern "C" bool NORIXCPR_CALL UnCompressFile(const char* sourcePath, const char* destinationPath) {
    std::FILE* source = nullptr;
    std::FILE* destination = nullptr;
    if (!OpenPair(sourcePath, destinationPath, &source, &destination)) return false;
    // Every core: blocks are decoded in parallel with the same output and
    // result as on one thread.
    const bool ok = DecompressFileStreamParallel(source, destination, ProcessorCount());
    CloseIfOpen(source);
    CloseIfOpen(destination);
    return ok;
}
