/*
 * Draws two kinds of progress line on stderr, each redrawn in place with a carriage return.
 * Progress is given absolute positions, directly or through the codec's hook, while PackProgress
 * adds up files and bytes itself. Both share the same timing rule, and their destructors end the
 * line only if one was drawn. Nothing here locks, so calls on one object must not overlap.
 */
#include "tools/norixpack/host/progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define NORIXPACK_ISATTY _isatty
#define NORIXPACK_FILENO _fileno
#else
#include <unistd.h>
#define NORIXPACK_ISATTY isatty
#define NORIXPACK_FILENO fileno
#endif

namespace norixpack {

namespace {
constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
}  // namespace

Progress::Progress(std::string action, long long totalBytes)
    : action_(std::move(action)),
      totalBytes_(totalBytes),
      // Redirected output stays clean; logs get no carriage-return clutter.
      enabled_(NORIXPACK_ISATTY(NORIXPACK_FILENO(stderr)) != 0),
      start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {
    // The hook carries this object's address, so the object must outlive the loop that uses the
    // hook, and a copied hook would still report here.
    hook_.report = &Progress::Report;
    hook_.context = this;
}

Progress::~Progress() {
    if (shown_) std::fprintf(stderr, "\n");
}

void Progress::Report(void* context, long long sourcePosition) {
    static_cast<Progress*>(context)->Update(sourcePosition);
}

void Progress::Update(long long doneBytes) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // Updates that come too early are dropped, not queued, so the last line drawn may stop short
    // of 100%.
    if (now - start_ < kQuietPeriod || now - lastShown_ < kRedrawInterval) return;
    lastShown_ = now;
    shown_ = true;
    const double mb = 1024.0 * 1024.0;
    // Multiplying first keeps the integer division from giving 0: 3 bytes of 12 give 300 / 12 =
    // 25. A zero total shows 100.
    const int percent = totalBytes_ > 0 ? static_cast<int>(doneBytes * 100 / totalBytes_) : 100;
    std::fprintf(stderr, "\rnorixpack: %s %3d%% (%.1f of %.1f MB)", action_.c_str(), percent,
                 doneBytes / mb, totalBytes_ / mb);
    std::fflush(stderr);
}

}  // namespace norixpack

namespace norixpack {

PackProgress::PackProgress(std::uint64_t totalFiles, std::uint64_t totalBytes)
    : totalFiles_(totalFiles),
      totalBytes_(totalBytes),
      enabled_(NORIXPACK_ISATTY(NORIXPACK_FILENO(stderr)) != 0),
      start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {}

PackProgress::~PackProgress() {
    if (shown_) std::fprintf(stderr, "\n");
}

void PackProgress::FileRead() {
    ++files_;
    // Reading a file moves only the file count; the bar follows the compressed bytes.
    Show(0);
}

void PackProgress::Compressed(std::uint64_t bytes) {
    bytes_ += bytes;
    Show(0);
}

void PackProgress::Show(std::uint64_t pending) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kQuietPeriod || now - lastShown_ < kRedrawInterval) return;
    lastShown_ = now;
    shown_ = true;
    constexpr int kWidth = 30;
    const std::uint64_t done = bytes_ + pending;
    const double fraction = totalBytes_ > 0 ? static_cast<double>(done) / static_cast<double>(totalBytes_) : 1.0;
    char bar[kWidth + 1];
    // The cast rounds down: a fraction of 0.99 gives 29 of 30 cells, so the bar fills only when
    // all bytes are done.
    for (int i = 0; i < kWidth; ++i) bar[i] = i < static_cast<int>(fraction * kWidth) ? '#' : '.';
    bar[kWidth] = '\0';
    const double mb = 1024.0 * 1024.0;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r[%s] %llu/%llu files  %.1f/%.1f MB  %.1f MB/s ", bar,
                 static_cast<unsigned long long>(files_), static_cast<unsigned long long>(totalFiles_), done / mb,
                 totalBytes_ / mb, seconds > 0 ? done / mb / seconds : 0.0);
    std::fflush(stderr);
}

}  // namespace norixpack
