// A progress line on stderr for long runs: shown only when stderr is a
// terminal and the work has taken more than a second.
#pragma once

#include <chrono>
#include <string>

#include "codec/exports/codec_file.h"

namespace norixpack {

class Progress {
public:
    Progress(std::string action, long long totalBytes);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // For the codec's whole-file loops: reports how far they have read the input.
    const norix::codec::FileProgress* Hook() const { return &hook_; }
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

}  // namespace norixpack
