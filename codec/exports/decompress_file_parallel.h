// The whole-file decompressor on several threads with the parallel decoder's
// sizes given, for the tests that make every source take the parallel path.
#pragma once

#include <cstdio>

#include "codec/exports/codec_file.h"
#include "codec/parallel/parallel_decoder.h"

namespace norix::codec::detail {

// DecompressFileStreamParallel with the parallel decoder's sizes given.
bool DecompressFileStreamTuned(std::FILE*& source, std::FILE*& destination, int threads, int* error,
                               const FileProgress* progress, const ParallelTuning& tuning);

}  // namespace norix::codec::detail
