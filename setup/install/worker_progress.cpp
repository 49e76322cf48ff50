#include "setup/install/worker_progress.h"

int SecondPassPosition(std::size_t index, std::size_t count) {
    // In floating point with the quotient first, as the bar has always moved:
    // 7 entries give 100, 114, 128, 142, 157, 171, 185.
    const double share = static_cast<double>(index) / static_cast<double>(count);
    return static_cast<int>(share * 100 + kProgressAfterArchive);
}
