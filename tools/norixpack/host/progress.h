// A progress line on stderr for long runs: shown only when stderr is a
// terminal and the work has taken more than a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "codec/exports/codec_file.h"

namespace norixpack {

class Progress {
public:
    Progress(std::string action, long long totalBytes);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // For the codec's whole-file loops: reports how far they have read the
    // input. Null when nothing is shown, so the loops do not ask the source
    // for its position (a system call per piece) for nothing.
    const norix::codec::FileProgress* Hook() const { return enabled_ ? &hook_ : nullptr; }
    void Update(long long doneBytes);

private:
    static void Report(void* context, long long sourcePosition);

    std::string action_;
    long long totalBytes_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastShown_;
    norix::codec::FileProgress hook_;
};

// A bar on one line of stderr while norixpack setup reads and compresses a
// product: files and bytes done of the total, and the rate. Shown only on a
// terminal and once the work has taken more than a second.
class PackProgress {
public:
    PackProgress(std::uint64_t totalFiles, std::uint64_t totalBytes);
    ~PackProgress();
    PackProgress(const PackProgress&) = delete;
    PackProgress& operator=(const PackProgress&) = delete;

    // A file has been read.
    void FileRead();
    // Bytes of files whose compression is done.
    void Compressed(std::uint64_t bytes);
    // Redraws with `pending` bytes of work in hand counted as done.
    void Show(std::uint64_t pending);

private:
    std::uint64_t totalFiles_;
    std::uint64_t totalBytes_;
    std::uint64_t files_ = 0;
    std::uint64_t bytes_ = 0;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace norixpack
